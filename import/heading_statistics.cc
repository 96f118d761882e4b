#include "import/heading_statistics.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "import/appear_regexes.h"

namespace quorvane {
namespace {

// Asks a stop test only every so many steps of a long loop: the test takes
// the task mutex, and a loop step here costs a few nanoseconds.
class ThrottledCancel {
 public:
  explicit ThrottledCancel(const std::function<bool()>& cancel) : cancel_(cancel) {}
  bool Now() {
    if (!stopped_ && cancel_ && cancel_()) stopped_ = true;
    return stopped_;
  }
  bool Step() {
    if (++steps_ % 1024 == 0) return Now();
    return stopped_;
  }
  bool stopped() const { return stopped_; }

 private:
  const std::function<bool()>& cancel_;
  std::uint64_t steps_ = 0;
  bool stopped_ = false;
};

// Counts of every prefix of the contexts added, as a tree whose paths are
// the contexts. Each node remembers the context that created it and that
// context's length.
class PrefixTally {
 public:
  using Token = std::int64_t;

  void Clear() {
    nodes_.clear();
    nodes_.push_back({});
  }
  // One context, element by element; `id` names it for the caller.
  void Begin(std::size_t id) {
    at_ = 0;
    length_ = 0;
    id_ = id;
    created_from_ = nodes_.size();
  }
  void Push(Token token) {
    std::size_t child = nodes_[at_].firstChild;
    while (child != 0 && nodes_[child].token != token) child = nodes_[child].nextSibling;
    if (child == 0) {
      child = nodes_.size();
      Node node;
      node.token = token;
      node.nextSibling = nodes_[at_].firstChild;
      node.contextId = id_;
      nodes_.push_back(node);
      nodes_[at_].firstChild = child;
    }
    ++nodes_[child].count;
    at_ = child;
    ++length_;
  }
  void End() {
    for (std::size_t i = created_from_; i < nodes_.size(); ++i) nodes_[i].runLength = length_;
  }

  struct Winner {
    std::int32_t count;
    std::int32_t runLength;
    std::size_t contextId;
  };
  // Highest count; of equal counts the node made first.
  std::optional<Winner> Best() const {
    std::optional<Winner> best;
    for (std::size_t i = 1; i < nodes_.size(); ++i) {
      if (!best || nodes_[i].count > best->count)
        best = Winner{nodes_[i].count, nodes_[i].runLength, nodes_[i].contextId};
    }
    return best;
  }

 private:
  struct Node {
    Token token = 0;
    std::size_t firstChild = 0;  // 0: none (the root is never a child)
    std::size_t nextSibling = 0;
    std::int32_t count = 0;
    std::int32_t runLength = 0;
    std::size_t contextId = 0;
  };
  std::vector<Node> nodes_{1};
  std::size_t at_ = 0;
  std::int32_t length_ = 0;
  std::size_t id_ = 0;
  std::size_t created_from_ = 0;
};

// The token that stands for a line edge; code points are never negative.
constexpr PrefixTally::Token kLineEdge = -1;

bool IsAsciiDigitPoint(std::int32_t value) { return value >= '0' && value <= '9'; }

// One line decoded once: its code points and where each starts.
struct DecodedLine {
  std::vector<std::int32_t> values;
  std::vector<std::int64_t> offsets;  // plus the line length at the end
  std::string_view bytes;

  // The index of the first character at or after a byte offset.
  std::size_t IndexAt(std::int64_t offset) const {
    return static_cast<std::size_t>(std::lower_bound(offsets.begin(), offsets.end() - 1, offset) -
                                    offsets.begin());
  }
  std::size_t size() const { return values.size(); }
  std::string_view Char(std::size_t i) const {
    return bytes.substr(static_cast<std::size_t>(offsets[i]),
                        static_cast<std::size_t>(offsets[i + 1] - offsets[i]));
  }
};

DecodedLine Decode(std::string_view line) {
  DecodedLine decoded;
  try {
    for (const CodePoint& cp : DecodeUtf8(line)) {
      decoded.values.push_back(cp.value);
      decoded.offsets.push_back(cp.byteOffset);
    }
    decoded.bytes = line;
  } catch (const std::runtime_error&) {
    decoded.values.clear();
    decoded.offsets.clear();
  }
  decoded.offsets.push_back(static_cast<std::int64_t>(decoded.bytes.size()));
  return decoded;
}

// A candidate with what the comparison needs of it.
struct Member {
  std::size_t file;
  HeadingMatch* match;
  const DecodedLine* line;
  std::size_t startChar;  // character index where the match starts
  std::size_t endChar;    // character index just after it
};

// Mirror images of one walk: to the left of the match or to its right.
enum class Side { kLeft, kRight };

bool AtLineEdge(const Member& m, Side side) {
  return side == Side::kLeft ? m.match->start == 0 : m.match->endToLineEnd == 0;
}

// What a pair's context on one side starts with: the line edge when the
// match touches it, else the character next to the match. None when the
// candidate can share no context on that side (no characters, or a digit,
// at which every walk stops).
std::optional<PrefixTally::Token> NeighbourKey(const Member& m, Side side) {
  if (AtLineEdge(m, side)) return kLineEdge;
  const DecodedLine& line = *m.line;
  std::size_t next;
  if (side == Side::kLeft) {
    if (m.startChar == 0) return std::nullopt;
    next = m.startChar - 1;
  } else {
    if (m.endChar >= line.size()) return std::nullopt;
    next = m.endChar;
  }
  const std::int32_t value = line.values[next];
  if (IsAsciiDigitPoint(value)) return std::nullopt;
  return value;
}

// The length of the pair's context: equal characters walked outwards from
// both matches, up to a difference, a digit or the shorter side's end.
std::size_t ContextLength(const Member& o, const Member& w, Side side) {
  if (AtLineEdge(o, side)) return 1;
  const DecodedLine& a = *o.line;
  const DecodedLine& b = *w.line;
  const std::size_t steps = side == Side::kLeft
                                ? std::min(o.startChar, w.startChar)
                                : std::min(a.size() - o.endChar, b.size() - w.endChar);
  std::size_t n = 0;
  for (; n < steps; ++n) {
    const std::size_t ia = side == Side::kLeft ? o.startChar - 1 - n : o.endChar + n;
    const std::size_t ib = side == Side::kLeft ? w.startChar - 1 - n : w.endChar + n;
    if (a.values[ia] != b.values[ib] || IsAsciiDigitPoint(a.values[ia])) break;
  }
  return n;
}

// The markers of every candidate of one form on one side.
//
// Compared with one candidate o, every other candidate's context is either
// the line edge (when both touch that edge) or a run of o's own characters
// outwards from its match, so all of o's contexts are prefixes of one
// sequence. Counting every prefix of them, the one-element prefix is counted
// by every context and was made first, so it wins: the tally's count is the
// number of candidates whose context is not empty (those whose neighbouring
// character, or edge, equals o's) and its run is the context shared with
// the first of them. That is computed here per neighbour instead of per pair.
void FillMarkers(const std::vector<Member>& members, Side side, ThrottledCancel& stop) {
  std::unordered_map<PrefixTally::Token, std::vector<std::size_t>> by_neighbour;
  std::vector<std::optional<PrefixTally::Token>> keys(members.size());
  for (std::size_t i = 0; i < members.size(); ++i) {
    keys[i] = NeighbourKey(members[i], side);
    if (keys[i]) by_neighbour[*keys[i]].push_back(i);
  }
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (stop.Step()) return;
    if (!keys[i]) continue;
    const std::vector<std::size_t>& same = by_neighbour[*keys[i]];
    if (same.size() < 2) continue;
    const Member& o = members[i];
    const Member& first = members[same[0] != i ? same[0] : same[1]];
    const std::size_t length = ContextLength(o, first, side);
    std::string text;
    if (AtLineEdge(o, side)) {
      text = "\n";
    } else {
      const std::size_t from = side == Side::kLeft ? o.startChar - length : o.endChar;
      for (std::size_t c = from; c < from + length; ++c) text.append(o.line->Char(c));
    }
    HeadingMatch& h = *o.match;
    const auto count = static_cast<std::int32_t>(same.size() - 1);
    if (side == Side::kLeft) {
      h.leftCount = count, h.leftRunLength = static_cast<std::int32_t>(length);
      h.leftText = std::move(text);
    } else {
      h.rightCount = count, h.rightRunLength = static_cast<std::int32_t>(length);
      h.rightText = std::move(text);
    }
  }
}

std::string FormKey(const HeadingMatch& h) {
  return std::to_string(h.regexIndex) + ":" + h.regexCapture;
}

// Lines of one file: interned, so that equal lines compare as equal numbers;
// a line outside the kept lines is the empty line.
class LineIds {
 public:
  explicit LineIds(const std::vector<std::string>& lines) : ids_(lines.size()) {
    std::unordered_map<std::string_view, std::int32_t> known;
    known.emplace(std::string_view(), 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      ids_[i] = known.emplace(lines[i], static_cast<std::int32_t>(known.size())).first->second;
    }
  }
  // 0 is the empty line.
  std::int32_t At(std::int64_t index) const {
    if (index < 0 || index >= static_cast<std::int64_t>(ids_.size())) return 0;
    return ids_[static_cast<std::size_t>(index)];
  }

 private:
  std::vector<std::int32_t> ids_;
};

// Whether a same-form candidate of the same file votes for a landmark above
// o: walking up both at once, the first pair of lines that are both empty
// or identical, before another heading of the form or the file's start.
bool VotesForLandmark(std::int32_t o_line, std::int32_t w_line, const LineIds& ids,
                      const std::vector<bool>& places) {
  if (o_line == 0 && w_line == 0) return true;
  auto taken = [&](std::int32_t line) {
    return line >= 0 && static_cast<std::size_t>(line) < places.size() &&
           places[static_cast<std::size_t>(line)];
  };
  for (std::int32_t k = 1; k <= 10; ++k) {
    const std::int32_t a = o_line - k, b = w_line - k;
    if (taken(a) || taken(b) || a < 0 || b < 0) return false;
    const std::int32_t line_a = ids.At(a), line_b = ids.At(b);
    if (line_a == 0) {
      if (line_b == 0) return true;
    } else if (line_b != 0 && line_a == line_b) {
      return true;
    }
  }
  return false;
}

// landmarkLines of the candidates of one form, file by file: 1 when any
// other candidate votes (more votes change nothing), else 0.
void FillLandmarks(const std::vector<Member>& members, const std::vector<FileData>& files,
                   ThrottledCancel& stop) {
  for (std::size_t begin = 0, end; begin < members.size(); begin = end) {
    const std::size_t file = members[begin].file;
    end = begin;
    std::vector<bool> places;
    while (end < members.size() && members[end].file == file) {
      const auto line = static_cast<std::size_t>(members[end].match->lineIndex);
      if (places.size() <= line) places.resize(line + 1, false);
      places[line] = true;
      ++end;
    }
    const LineIds ids(files[file].lines);
    for (std::size_t i = begin; i < end; ++i) {
      if (stop.Now()) return;
      HeadingMatch& o = *members[i].match;
      o.landmarkLines = 0;
      // A heading of the form right above blocks every walk at once.
      if (o.lineIndex > 0 && places[static_cast<std::size_t>(o.lineIndex - 1)]) continue;
      for (std::size_t k = begin; k < end && !stop.Step(); ++k) {
        if (k != i && VotesForLandmark(o.lineIndex, members[k].match->lineIndex, ids, places)) {
          o.landmarkLines = 1;
          break;
        }
      }
    }
  }
}

}  // namespace

std::vector<CodePoint> DecodeUtf8(std::string_view text) {
  std::vector<CodePoint> points;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length;
    std::int32_t value;
    if (lead < 0x80) {
      length = 1, value = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, value = lead & 0x07;
    } else {
      throw std::runtime_error("Invalid UTF-8 lead byte");
    }
    if (i + length > text.size()) throw std::runtime_error("Invalid UTF-8");
    for (std::size_t k = 1; k < length; ++k) {
      const auto follow = static_cast<unsigned char>(text[i + k]);
      if ((follow & 0xC0) != 0x80) throw std::runtime_error("Invalid UTF-8");
      value = (value << 6) | (follow & 0x3F);
    }
    points.push_back({value, static_cast<std::int64_t>(i), static_cast<std::int64_t>(length)});
    i += length;
  }
  return points;
}

std::int32_t EditDistance(std::string_view a, std::string_view b) {
  if (a.empty()) return static_cast<std::int32_t>(b.size());
  if (b.empty()) return static_cast<std::int32_t>(a.size());
  std::vector<std::int32_t> previous(b.size() + 1), current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = static_cast<std::int32_t>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = static_cast<std::int32_t>(i);
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::int32_t substitute = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitute});
    }
    std::swap(previous, current);
  }
  return previous[b.size()];
}

std::optional<MarkerTally> MostFrequentContext(
    const std::vector<std::vector<std::string>>& contexts, const std::function<bool()>& cancel) {
  std::unordered_map<std::string, PrefixTally::Token> tokens;
  PrefixTally tally;
  tally.Clear();
  for (std::size_t c = 0; c < contexts.size(); ++c) {
    if (cancel && cancel()) break;
    if (contexts[c].empty()) continue;
    tally.Begin(c);
    for (const std::string& element : contexts[c]) {
      tally.Push(
          tokens.emplace(element, static_cast<PrefixTally::Token>(tokens.size())).first->second);
    }
    tally.End();
  }
  const std::optional<PrefixTally::Winner> winner = tally.Best();
  if (!winner) return std::nullopt;
  const std::vector<std::string>& run = contexts[winner->contextId];
  return MarkerTally{winner->count, winner->runLength, run};
}

TextAppears AnalyzeHeadingStatistics(std::vector<FileData>& files,
                                     const std::function<bool()>& cancel) {
  ThrottledCancel stop(cancel);
  // Each line holding a candidate decoded once.
  std::vector<std::map<std::int32_t, DecodedLine>> decoded(files.size());
  std::vector<std::string> form_keys;
  std::unordered_map<std::string, std::vector<Member>> forms;
  for (std::size_t f = 0; f < files.size() && !stop.Now(); ++f) {
    FileData& file = files[f];
    if (file.lines.empty()) continue;
    for (std::size_t i = 0; i < file.headings.size(); ++i) {
      HeadingMatch& h = file.headings[i];
      auto [it, fresh] = decoded[f].try_emplace(h.lineIndex);
      if (fresh) {
        const bool kept =
            h.lineIndex >= 0 && static_cast<std::size_t>(h.lineIndex) < file.lines.size();
        it->second =
            Decode(kept ? std::string_view(file.lines[static_cast<std::size_t>(h.lineIndex)])
                        : std::string_view());
      }
      const DecodedLine& line = it->second;
      Member member{f, &h, &line, line.IndexAt(h.start), line.IndexAt(h.end)};
      auto [form, new_form] = forms.try_emplace(FormKey(h));
      if (new_form) form_keys.push_back(form->first);
      form->second.push_back(member);
    }
  }

  for (const std::string& key : form_keys) {
    const std::vector<Member>& members = forms[key];
    FillMarkers(members, Side::kLeft, stop);
    FillMarkers(members, Side::kRight, stop);
    FillLandmarks(members, files, stop);
    if (stop.stopped()) break;
  }
  return ChooseHeadingForm(files, cancel);
}

TextAppears ChooseHeadingForm(const std::vector<FileData>& files,
                              const std::function<bool()>& cancel) {
  struct Group {
    AppearPattern pattern;
    std::int32_t members = 0;
    std::int64_t scoreSum = 0;
    std::int32_t scoreMax = 0;
  };
  std::vector<Group> groups;
  std::unordered_map<std::string, std::size_t> by_key;
  bool stopped = false;
  for (const FileData& file : files) {
    if (stopped || (cancel && cancel())) break;
    for (const HeadingMatch& h : file.headings) {
      const std::string key = std::to_string(h.regexIndex) + ":" + h.regexCapture + ":" +
                              std::to_string(h.leftCount) + ":" + std::to_string(h.rightCount);
      auto [it, fresh] = by_key.try_emplace(key, groups.size());
      if (fresh) {
        Group group;
        group.pattern = {h.regexIndex, h.regexCapture, h.leftCount,
                         h.rightCount, h.leftText,     h.rightText};
        group.scoreMax = h.score;
        groups.push_back(std::move(group));
      }
      Group& group = groups[it->second];
      ++group.members;
      group.scoreSum += h.score;
      group.scoreMax = std::max(group.scoreMax, h.score);
    }
  }
  auto choose = [&](bool time) -> const Group* {
    const Group* best = nullptr;
    for (const Group& g : groups) {
      if ((g.pattern.regexIndex == kTimeRegexIndex) != time) continue;
      if (best == nullptr || g.members > best->members ||
          (g.members == best->members &&
           (g.scoreSum > best->scoreSum ||
            (g.scoreSum == best->scoreSum && g.scoreMax > best->scoreMax))))
        best = &g;
    }
    return best;
  };
  TextAppears appears;
  const Group* date = choose(false);
  const Group* time = choose(true);
  if (date != nullptr) appears.date = date->pattern;
  if (time != nullptr) appears.time = time->pattern;
  appears.heading = date != nullptr ? appears.date : appears.time;
  return appears;
}

}  // namespace quorvane
