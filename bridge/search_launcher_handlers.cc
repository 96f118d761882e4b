/*
 * Binds the page's three search calls to AppCore: each handler reads its arguments by position,
 * turns the first into data sources through ToDataSources, passes them as one request to the
 * matching Begin launcher and returns an empty page value.
 */
#include "bridge/search_launcher_handlers.h"

#include "bridge/argument_adapter.h"
#include "core/app_core.h"
#include "core/task_requests.h"

namespace quorvane {

PageValue AppBeginSearch(AppCall& call) {
  call.core->BeginSearch({
      .sources = ToDataSources(call.Value(0)),
      .statement = call.Utf8(1),
      .priority = call.Bool(2),
  });
  return {};
}

PageValue AppBeginSearchFile(AppCall& call) {
  call.core->BeginSearchFile({
      .sources = ToDataSources(call.Value(0)),
      .paths = call.String(1),
      .priority = call.Bool(2),
  });
  return {};
}

PageValue AppBeginSearchWord(AppCall& call) {
  // The eight arguments fill the request in the page's order; user_name and key are read by
  // String, the other texts by Utf8.
  call.core->BeginSearchWord({
      .sources = ToDataSources(call.Value(0)),
      .guid = call.Utf8(1),
      .date = call.Utf8(2),
      .user_name = call.String(3),
      .condition = call.Utf8(4),
      .forward = call.Bool(5),
      .key = call.String(6),
      .priority = call.Bool(7),
  });
  return {};
}

}  // namespace quorvane
