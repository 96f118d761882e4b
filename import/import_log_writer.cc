/*
 * Turns one imported entry into a row of import_logs. InsertImportLog gives the entry a fresh
 * guid, builds the property JSON with PropertiesJson and each file list with FileRefsJson, then
 * binds all fourteen placeholders of one INSERT. Each JSON builder takes the same stop callback;
 * when it fires, the builder still closes the brackets it opened, so a cut-short build is still
 * well-formed JSON.
 */
#include "import/import_log_writer.h"

#include <sqlite3.h>

#include <cmath>

#include "common/guid.h"
#include "common/stored_literal.h"
#include "common/string_util.h"
#include "common/text_conversion.h"
#include "core/sql_statement.h"

namespace quorvane {
namespace {

constexpr StoredLiteral kInsertImportLog(
    "INSERT INTO import_logs(date, modified, guid, user, import, color, html, text, svg, image, "
    "image_count, attach, attach_count, property) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?);");

// A JSON string literal of UTF-8 text, escaped as the page's own writer does.
std::string JsonString(const std::string& text) {
  // Escaping works on the wide form, so the text is widened before EscapeJsonW and narrowed again
  // after it; the quotes go around the escaped result.
  return "\"" + WideToUtf8(EscapeJsonW(Utf8ToWide(text))) + "\"";
}

std::string JsonNumber(double value) {
  // NaN and infinities have no JSON spelling, so they become null; a numberValue of 1.0/0.0 writes
  // "value":null.
  return std::isfinite(value) ? WideToUtf8(FormatDoubleW(value)) : std::string("null");
}

}  // namespace

std::string FileRefsJson(const std::vector<ArticleFileRef>& refs,
                         const std::function<bool()>& stop) {
  std::string json = "[";
  for (const ArticleFileRef& ref : refs) {
    if (stop()) break;
    // The string starts as "[" alone, so a size above 1 means an object is already written and a
    // comma must come first.
    if (json.size() > 1) json += ",";
    json += "{\"filename\":" + JsonString(ref.filename) + ",\"guid\":" + JsonString(ref.guid) + "}";
  }
  return json + "]";
}

std::string PropertiesJson(const std::vector<ArticleProperty>& properties,
                           const std::function<bool()>& stop) {
  std::string json = "[";
  for (const ArticleProperty& property : properties) {
    if (stop()) break;
    if (json.size() > 1) json += ",";
    json += "{\"name\":" + JsonString(property.name);
    // The chain keeps one value even if several are set: text beats bool, bool beats number. A
    // property with none of them gets no "value" key at all.
    if (property.textValue) {
      json += ",\"value\":" + JsonString(*property.textValue);
    } else if (property.boolValue) {
      json += *property.boolValue ? ",\"value\":true" : ",\"value\":false";
    } else if (property.numberValue) {
      json += ",\"value\":" + JsonNumber(*property.numberValue);
    }
    if (!property.numbers.empty()) {
      json += ",\"numbers\":[";
      // Stop can end the numbers early; the closing "]" below is still appended.
      for (std::size_t i = 0; i < property.numbers.size() && !stop(); ++i) {
        if (i > 0) json += ",";
        json += JsonNumber(property.numbers[i]);
      }
      json += "]";
    }
    if (property.expression) json += ",\"expression\":" + JsonString(*property.expression);
    json += "}";
  }
  return json + "]";
}

bool InsertImportLog(sqlite3* db, Article& article, const ImportLogOwner& owner,
                     const std::function<bool()>& stop) {
  // The new guid replaces whatever guid the article was read with, and the caller sees it
  // afterwards.
  article.guid = WideToUtf8(NewGuidString());
  const std::string property = PropertiesJson(article.property, stop);
  SqlStatement insert(db, DecodeLiteral(kInsertImportLog));
  // If preparing fails, nothing is bound or written and the result is false.
  if (!insert.ok()) return false;
  insert.BindText(1, article.date);
  insert.BindText(2, article.modified);
  insert.BindText(3, article.guid);
  insert.BindText(4, owner.user);
  insert.BindText(5, owner.descriptor);
  insert.BindText(6, article.color);
  insert.BindText(7, article.html);
  insert.BindText(8, article.text);
  if (article.svg.empty()) {
    insert.BindNull(9);
  } else {
    insert.BindText(9, article.svg);
  }
  int index = 10;
  // Images fill placeholders 10 (JSON) and 11 (count), attachments 12 and 13, as index advances by
  // two.
  for (const std::vector<ArticleFileRef>* refs : {&article.images, &article.attachments}) {
    if (refs->empty()) {
      insert.BindNull(index);
    } else {
      insert.BindText(index, FileRefsJson(*refs, stop));
    }
    // The count is bound even for an empty list, so an empty list stores NULL with a count of 0.
    insert.BindInt64(index + 1, static_cast<std::int64_t>(refs->size()));
    index += 2;
  }
  insert.BindText(14, property);
  return insert.StepRetryingBusy() == SQLITE_DONE;
}

}  // namespace quorvane
