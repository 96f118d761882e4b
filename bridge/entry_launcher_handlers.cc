/*
 * Connects the page's background launchers to the context's AppCore. Each handler copies its
 * positional arguments into the matching request struct and returns, as a page boolean, whatever
 * the core's Begin method answered. AppBeginLoadTextFile chooses between a short and a long
 * argument layout according to the call's form.
 */
#include "bridge/entry_launcher_handlers.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "bridge/database_page_values.h"
#include "bridge/value_tree_conversion.h"
#include "core/app_core.h"
#include "core/task_requests.h"

namespace quorvane {

PageValue AppBeginWriteArticle(AppCall& call) {
  // The entry is converted once and shared as const. Arguments three to six each become their own
  // file-entry list in the request.
  return PageValue::Bool(call.core->BeginWriteArticle({
      .path = call.String(0),
      .entry = std::make_shared<const ValueTree>(PageValueToValueTree(call.Value(1))),
      .guid = call.Utf8(2),
      .removed_files = ArticleFileEntriesFromPage(call.Value(3)),
      .further_files = ArticleFileEntriesFromPage(call.Value(4)),
      .attachments = ArticleFileEntriesFromPage(call.Value(5)),
      .embedded_files = ArticleFileEntriesFromPage(call.Value(6)),
      .tag = call.String(7),
      .priority = call.Bool(8),
  }));
}

PageValue AppBeginLoadLog(AppCall& call) {
  return PageValue::Bool(call.core->BeginLoadLog({
      .year = call.Int(0),
      .month = call.Int(1),
      .day = call.Int(2),
      .path = call.String(3),
      .second_text = call.String(4),
      .load_as = call.String(5),
      .tag = call.String(6),
      .priority = call.Bool(7),
  }));
}

PageValue AppBeginLoadImage(AppCall& call) {
  return PageValue::Bool(call.core->BeginLoadImage({
      .path = call.String(0),
      .guid = call.String(1),
      .user_name = call.String(2),
      .read_flag = call.Bool(3),
      .text = call.String(4),
      .priority = call.Bool(5),
  }));
}

PageValue AppBeginSaveAttach(AppCall& call) {
  return PageValue::Bool(call.core->BeginSaveAttach({
      .path = call.String(0),
      .guid = call.String(1),
      .destination = call.String(2),
      .unused_text = call.String(3),
      .priority = call.Bool(4),
  }));
}

PageValue AppBeginLoadTextFile(AppCall& call) {
  LoadTextFileRequest request;
  request.path = call.String(0);
  // Form 0 is the four-argument layout. It fixes the mode to load and leaves password, member and
  // target at their defaults.
  if (call.form == 0) {
    request.as_json = call.Bool(1);
    request.mode = u"load";
    request.tag = call.String(2);
    request.priority = call.Bool(3);
  } else {
    // In the long form, the second argument fills password and the third fills member.
    request.password = call.String(1);
    request.member = call.String(2);
    request.as_json = call.Bool(3);
    request.target = call.String(4);
    request.mode = call.String(5);
    request.tag = call.String(6);
    request.priority = call.Bool(7);
  }
  return PageValue::Bool(call.core->BeginLoadTextFile(std::move(request)));
}

}  // namespace quorvane
