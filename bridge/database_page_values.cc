/*
 * Converts between the page's values and the diary layer's bind values, statement lists, file and
 * delete records, and result rows. Single values go through BindValueFromPage. The list readers
 * walk a page array, read members through the local Member helpers, and skip or default malformed
 * elements rather than fail. RowToPageValue goes the other way and builds one page object per
 * result row. The only shared state is the static empty text.
 */
#include "bridge/database_page_values.h"

#include <nlohmann/json.hpp>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "bridge/value_tree_conversion.h"

namespace quorvane {
namespace {

// Has static storage so that MemberText can return a reference to it; a local or temporary empty
// string would dangle once the function returned.
const std::u16string kEmptyText;

// The text of a string member, or the empty text.
const std::u16string& MemberText(const PageValue& object, std::string_view key) {
  const PageValue* member = object.Find(key);
  return member != nullptr && member->IsString() ? member->GetString() : kEmptyText;
}

std::string MemberUtf8(const PageValue& object, std::string_view key) {
  const PageValue* member = object.Find(key);
  return member != nullptr && member->IsString() ? member->GetStringUtf8() : std::string();
}

// A member that is absent, or a number that IsInt rejects, reads as 0 rather than being converted.
std::int32_t MemberInt(const PageValue& object, std::string_view key) {
  const PageValue* member = object.Find(key);
  return member != nullptr && member->IsInt() ? member->GetInt() : 0;
}

}  // namespace

SqlBindValue BindValueFromPage(const PageValue& value) {
  // Int is tested before Number, so a value that IsInt accepts binds as int32 and only the
  // remaining numbers bind as double. Bool is also tested before Number, so a bool never binds as
  // a number.
  if (value.IsInt()) return value.GetInt();
  if (value.IsBool()) return value.GetBool();
  if (value.IsNumber()) return value.GetDouble();
  if (value.IsString()) return value.GetStringUtf8();
  if (value.IsNull()) return nullptr;
  // Arrays, objects and any other kind give SqlUnbound, which EntryTreeFromPage's visitor ignores.
  return SqlUnbound{};
}

std::vector<SqlStatementObject> StatementObjectsFromPage(const PageValue& array) {
  std::vector<SqlStatementObject> statements;
  if (!array.IsArray()) return statements;
  for (const PageValue& element : array.GetArray()) {
    if (!element.IsObject()) continue;
    const PageValue* statement = element.Find("statement");
    if (statement == nullptr || !statement->IsString()) continue;
    SqlStatementObject object{statement->GetStringUtf8(), {}};
    const PageValue* data = element.Find("data");
    if (data != nullptr && data->IsArray()) {
      for (const PageValue& value : data->GetArray())
        object.data.push_back(BindValueFromPage(value));
    }
    statements.push_back(std::move(object));
  }
  return statements;
}

std::vector<std::string> TextsFromPage(const PageValue& array) {
  std::vector<std::string> texts;
  if (!array.IsArray()) return texts;
  for (const PageValue& element : array.GetArray()) texts.push_back(element.GetStringUtf8());
  return texts;
}

ValueTree EntryTreeFromPage(const PageValue& entry) {
  // The plain conversion comes first. The loop below overwrites only numeric members, so strings,
  // bools, nulls and nested values keep what PageValueToValueTree made of them.
  ValueTree tree = PageValueToValueTree(entry);
  if (!entry.IsObject() || entry.IsArray()) return tree;
  for (const PageValue::Member& member : entry.GetObject()) {
    std::visit(
        [&](auto&& bound) {
          using Bound = std::decay_t<decltype(bound)>;
          if constexpr (std::is_same_v<Bound, std::int32_t> || std::is_same_v<Bound, double>) {
            // For example, a member 7 is stored as int32 7 and a member 1.5 as double 1.5.
            tree[member.first] = bound;
          }
        },
        BindValueFromPage(member.second));
  }
  return tree;
}

std::vector<ArticleFileEntry> ArticleFileEntriesFromPage(const PageValue& array) {
  std::vector<ArticleFileEntry> entries;
  if (!array.IsArray()) return entries;
  for (const PageValue& element : array.GetArray()) {
    // A non-object element still adds a default entry, so the result has one entry per element and
    // positions match the input array.
    ArticleFileEntry entry;
    if (element.IsObject()) {
      entry.guid = MemberUtf8(element, "guid");
      entry.hash = MemberUtf8(element, "hash");
      entry.filepath = MemberUtf8(element, "filepath");
      entry.filename = MemberUtf8(element, "filename");
      entry.lowSize = MemberInt(element, "lowSize");
      entry.highSize = MemberInt(element, "highSize");
      entry.type = MemberText(element, "type");
      entry.base64 = MemberUtf8(element, "base64");
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<DeleteEntry> DeleteEntriesFromPage(const PageValue& array) {
  std::vector<DeleteEntry> entries;
  if (!array.IsArray()) return entries;
  for (const PageValue& element : array.GetArray()) {
    if (!element.IsObject()) continue;
    const PageValue* guid = element.Find("guid");
    if (guid == nullptr || !guid->IsString()) continue;
    // Embeds start empty, so a missing or non-array "embeds" leaves just the guid to delete.
    DeleteEntry entry{guid->GetStringUtf8(), {}};
    const PageValue* embeds = element.Find("embeds");
    if (embeds != nullptr && embeds->IsArray()) {
      for (const PageValue& embed : embeds->GetArray()) {
        if (embed.IsString()) entry.embeds.push_back(embed.GetStringUtf8());
      }
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

PageValue RowToPageValue(const SqlRow& row) {
  PageValue object = PageValue::NewObject();
  for (const SqlColumn& column : row.columns()) {
    PageValue value = std::visit(
        [](auto&& held) -> PageValue {
          using Held = std::decay_t<decltype(held)>;
          // For example, 3000000000 becomes high 0, low -1294967296 (3000000000 minus 2^32), and
          // -1 becomes high -1, low -1.
          if constexpr (std::is_same_v<Held, std::int64_t>) {
            return HighLowObject(held);
          } else if constexpr (std::is_same_v<Held, double>) {
            return PageValue::Number(held);
          } else if constexpr (std::is_same_v<Held, std::string>) {
            return PageValue::StringUtf8(held);
          } else {
            // Any other held kind becomes null.
            return PageValue::Null();
          }
        },
        column.value);
    object.Set(column.name, std::move(value));
  }
  return object;
}

}  // namespace quorvane
