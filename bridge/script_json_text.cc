#include "bridge/script_json_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/copy_value_list.h"
#include "bridge/json_text_pieces.h"
#include "common/json_string_literal.h"
#include "common/text_conversion.h"
#include "common/value_tree.h"

namespace quorvane {
namespace {

// Writes the flat list as the value tree's writer writes the tree: two
// spaces a level, each object's keys in byte order.
class JsonTextWriter {
 public:
  JsonTextWriter(const CopyValueList& copy, JsonOut& out)
      : copy_(copy), nodes_(copy.nodes()), out_(out) {}

  void Write() { Value(0, 0); }

 private:
  using Kind = CopyNode::Kind;

  // A member in the order of writing: its key and its value (the value's
  // node, or its place in a number list).
  struct Member {
    std::uint64_t prefix;  // KeyPrefix of the key, which orders most keys alone
    std::uint32_t key;
    std::uint32_t value;
  };

  // The first eight bytes of a key as one number that orders as the bytes
  // do; a shorter key is filled with zeros, which sort it first, as no key
  // holds NUL.
  static std::uint64_t KeyPrefix(std::string_view key) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
      prefix = prefix << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return prefix;
  }

  // Byte order of the keys; a key given twice in the order it was given.
  bool Before(const Member& a, const Member& b) const {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const int order = copy_.key(a.key).compare(copy_.key(b.key));
    return order < 0 || (order == 0 && a.key < b.key);
  }

  void Value(std::uint32_t index, std::size_t indent) {
    const CopyNode& node = nodes_[index];
    switch (node.kind) {
      case Kind::kNull:
        out_.Put("null");
        break;
      case Kind::kTrue:
        out_.Put("true");
        break;
      case Kind::kFalse:
        out_.Put("false");
        break;
      case Kind::kNumber:
        out_.Wrote(PutNumber(node.number, out_.Room(kNumberRoom)));
        break;
      case Kind::kString:
        String(node);
        break;
      case Kind::kArray:
      case Kind::kNumberArray:
        Elements(index, indent);
        break;
      case Kind::kObject:
      case Kind::kNumberObject:
        Members(index, indent);
        break;
    }
  }

  // A plain literal is already the text the tree writer writes.
  void String(const CopyNode& node) {
    if (node.plain) {
      out_.Put(node.literal);
    } else {
      const std::string utf8 = WideToUtf8(DecodeJsonStringLiteral(node.literal));
      out_.Wrote(PutQuoted(utf8, out_.Room(QuotedRoom(utf8.size()))));
    }
  }

  // Where an element or member starts: after a comma unless it is the
  // first, on a line of its own, indented.
  static std::size_t LineStartRoom(std::size_t indent) { return 2 + indent; }
  static char* PutLineStart(bool first, std::size_t indent, char* out) {
    if (!first) *out++ = ',';
    *out++ = '\n';
    return std::fill_n(out, indent, ' ');
  }

  void PutClose(char bracket, std::size_t indent) {
    char* out = PutLineStart(true, indent, out_.Room(LineStartRoom(indent) + 1));
    *out++ = bracket;
    out_.Wrote(out);
  }

  void Elements(std::uint32_t index, std::size_t indent) {
    const CopyNode& node = nodes_[index];
    if (node.count == 0) {
      out_.Put("[]");
      return;
    }
    out_.Put("[");
    const std::size_t inner = indent + kIndentStep;
    std::uint32_t element = index + 1;
    for (std::uint32_t i = 0; i < node.count; ++i) {
      if (node.kind == Kind::kNumberArray) {
        char* out = PutLineStart(i == 0, inner, out_.Room(LineStartRoom(inner) + kNumberRoom));
        out_.Wrote(PutNumber((*node.numbers)[i], out));
      } else {
        out_.Wrote(PutLineStart(i == 0, inner, out_.Room(LineStartRoom(inner))));
        Value(element, inner);
        element = nodes_[element].end;
      }
    }
    PutClose(']', indent);
  }

  void Members(std::uint32_t index, std::size_t indent) {
    const CopyNode& node = nodes_[index];
    if (node.count == 0) {
      out_.Put("{}");
      return;
    }
    // This object's members go on top of the shared list and come off it
    // when it is written; members of objects inside it go above them.
    const std::size_t base = members_.size();
    const bool numbers = node.kind == Kind::kNumberObject;
    // Grown once for a large object rather than doubling as it fills.
    if (members_.capacity() < base + node.count)
      members_.reserve(std::max(base + node.count, 2 * members_.capacity()));
    std::uint32_t value = index + 1;
    for (std::uint32_t i = 0; i < node.count; ++i) {
      const std::uint32_t key = node.first_key + i;
      members_.push_back({KeyPrefix(copy_.key(key)), key, numbers ? i : value});
      if (!numbers) value = nodes_[value].end;
    }
    const std::size_t top = members_.size();
    SortMembers(members_.data() + base, members_.data() + top);

    out_.Put("{");
    const std::size_t inner = indent + kIndentStep;
    bool first = true;
    for (std::size_t i = base; i < top; ++i) {
      const Member member = members_[i];
      const std::string_view key = copy_.key(member.key);
      // A key given twice keeps its last value.
      if (i + 1 < top && copy_.key(members_[i + 1].key) == key) continue;
      const std::size_t room = LineStartRoom(inner) + QuotedRoom(key.size()) + 2;
      char* out = PutLineStart(first, inner, out_.Room(room + (numbers ? kNumberRoom : 0)));
      first = false;
      out = PutText(": ", PutKey(member.key, out));
      if (numbers) {
        out_.Wrote(PutNumber((*node.numbers)[member.value], out));
      } else {
        out_.Wrote(out);
        Value(member.value, inner);
      }
    }
    members_.resize(base);
    PutClose('}', indent);
  }

  char* PutKey(std::uint32_t index, char* out) const {
    const std::string_view key = copy_.key(index);
    if (!copy_.plain_key(index)) return PutQuoted(key, out);
    *out++ = '"';
    out = PutText(key, out);
    *out++ = '"';
    return out;
  }

  // Sorts [begin, end) by Before. Many members are sorted by their key
  // prefixes a byte at a time, from the last byte, skipping the bytes all
  // of them share; that keeps the order where prefixes are equal, so only
  // runs of one prefix need their whole keys compared.
  void SortMembers(Member* begin, Member* end) {
    auto before = [this](const Member& a, const Member& b) { return Before(a, b); };
    if (std::is_sorted(begin, end, before)) return;
    const auto count = static_cast<std::size_t>(end - begin);
    if (count < kRadixSortMinMembers) {
      std::sort(begin, end, before);
      return;
    }
    std::vector<std::array<std::size_t, 256>> places(8);  // per byte, per value
    for (const Member* m = begin; m != end; ++m) {
      for (int byte = 0; byte < 8; ++byte) ++places[byte][(m->prefix >> (8 * byte)) & 0xFF];
    }
    scratch_.resize(count);
    Member* from = begin;
    Member* to = scratch_.data();
    for (int byte = 0; byte < 8; ++byte) {
      std::array<std::size_t, 256>& place = places[byte];
      if (place[(begin->prefix >> (8 * byte)) & 0xFF] == count) continue;
      std::size_t next = 0;
      for (std::size_t& p : place) next += std::exchange(p, next);
      for (const Member* m = from; m != from + count; ++m)
        to[place[(m->prefix >> (8 * byte)) & 0xFF]++] = *m;
      std::swap(from, to);
    }
    if (from != begin) std::copy(from, from + count, begin);
    for (Member* run = begin; run != end;) {
      Member* run_end = run + 1;
      while (run_end != end && run_end->prefix == run->prefix) ++run_end;
      if (run_end - run > 1) std::sort(run, run_end, before);
      run = run_end;
    }
  }

  static constexpr std::size_t kIndentStep = 2;
  static constexpr std::size_t kRadixSortMinMembers = 256;

  const CopyValueList& copy_;
  const std::vector<CopyNode>& nodes_;
  JsonOut& out_;
  std::vector<Member> members_;
  std::vector<Member> scratch_;  // room for the radix sort
};

}  // namespace

bool ReadScriptJsonText(const ScriptValue& value, std::string* json, std::size_t max_values) {
  json->clear();
  ScriptValue::NumberLists number_lists;
  const std::string text = value.ReadCopyText(max_values, kValueTreeMaxDepth, &number_lists);
  CopyValueList copy;
  if (!copy.Read(text, number_lists)) return false;
  std::size_t numbers = 0;
  for (const std::vector<double>& list : number_lists) numbers += list.size();
  // Room for most texts at once: the copy's own characters, and some more
  // for each value's indentation and each number's digits.
  JsonOut out(json, text.size() + (copy.nodes().size() + numbers) * 16);
  JsonTextWriter(copy, out).Write();
  out.Finish();
  return true;
}

}  // namespace quorvane
