// Entries and their stored files, the settings, the user name and the text
// listing of entries.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "bridge/database_handlers.h"
#include "bridge/database_page_values.h"
#include "bridge/value_tree_conversion.h"
#include "core/app_core.h"
#include "core/article_writer.h"
#include "core/attachment_save.h"
#include "core/entry_text_output.h"
#include "core/sql_query.h"
#include "core/sql_write.h"
#include "core/task_requests.h"

namespace quorvane {
namespace {

// The file lists of the synchronous writer: an element that is not an object
// names no file and is left out.
std::vector<ArticleFileEntry> FileObjectsFromPage(const PageValue& array) {
  PageValue objects = PageValue::NewArray();
  for (const PageValue& element : array.GetArray()) {
    if (element.IsObject()) objects.Append(element);
  }
  return ArticleFileEntriesFromPage(objects);
}

}  // namespace

PageValue AppSQLWriteArticle(AppCall& call) {
  return PageValue::Bool(
      SQLWriteArticle(*call.core, call.String(0), EntryTreeFromPage(call.Value(1)), call.Utf8(2),
                      FileObjectsFromPage(call.Value(3)), FileObjectsFromPage(call.Value(4))));
}

// Only queues the deletion; the page learns its outcome from the task's result.
PageValue AppSQLDeleteArticle(AppCall& call) {
  call.core->SQLDeleteArticle({.path = call.String(0),
                               .entries = DeleteEntriesFromPage(call.Value(1)),
                               .tag = call.String(2),
                               .priority = call.Bool(3)});
  return PageValue();
}

PageValue AppSQLGetExistFileGUIDList(AppCall& call) {
  std::optional<std::vector<std::string>> guids =
      SQLGetExistFileGUIDList(*call.core, call.String(0),
                              FileDescriptorsFromValueTree(PageValueToValueTree(call.Value(1))));
  if (!guids) return PageValue::Null();
  PageValue array = PageValue::NewArray();
  for (const std::string& guid : *guids) array.Append(PageValue::StringUtf8(guid));
  return array;
}

PageValue AppSQLSaveAttachToFile(AppCall& call) {
  return PageValue::Bool(
      SQLSaveAttachToFile(*call.core, call.String(0), call.String(1), call.String(2)));
}

PageValue AppSQLSaveState(AppCall& call) {
  return PageValue::Int(
      static_cast<std::int32_t>(SQLSaveState(*call.core, call.String(0), call.Utf8(1))));
}

PageValue AppSQLRenameUserName(AppCall& call) {
  return PageValue::Bool(SQLRenameUserName(*call.core, call.String(0), call.Utf8(1)));
}

PageValue AppSQLOutputToTextFile(AppCall& call) {
  return PageValue::Bool(SQLOutputToTextFile(*call.core, call.String(0), call.Utf8(1),
                                             call.String(2), call.Utf8(3),
                                             PageValueToValueTree(call.Value(4))));
}

}  // namespace quorvane
