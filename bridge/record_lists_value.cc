#include "bridge/record_lists_value.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "common/text_conversion.h"

namespace quorvane {
namespace {

// Reads the members' texts in order, each by its bytes, so that a text that
// is not whole UTF-8 reads as each member alone would.
class MemberReader {
 public:
  explicit MemberReader(const RecordLists& lists) : lists_(lists) {}

  std::u16string Next() {
    const std::uint32_t end = member_ < lists_.ends.size() ? lists_.ends[member_++] : units_;
    const std::size_t from = byte_;
    const std::string_view text = lists_.text;
    // Up to the next byte that would begin a unit past the member's end (so
    // the continuation bytes of its last character are its own).
    while (byte_ < text.size()) {
      const std::uint32_t width = Utf16UnitsBegunBy(static_cast<unsigned char>(text[byte_]));
      if (units_ + width > end) break;
      units_ += width;
      ++byte_;
    }
    return Utf8ToWide(text.substr(from, byte_ - from));
  }

 private:
  const RecordLists& lists_;
  std::size_t member_ = 0;
  std::size_t byte_ = 0;
  std::uint32_t units_ = 0;
};

}  // namespace

PageValue RecordListsValue(const RecordLists& lists) {
  MemberReader reader(lists);
  PageValue result = PageValue::NewArray();
  for (const std::uint32_t size : lists.list_sizes) {
    PageValue records = PageValue::NewArray();
    for (std::uint32_t i = 0; i < size; ++i) {
      PageValue record = PageValue::NewObject();
      for (const std::string& key : lists.keys) record.Set(key, PageValue::String(reader.Next()));
      records.Append(std::move(record));
    }
    result.Append(std::move(records));
  }
  return result;
}

}  // namespace quorvane
