/*
 * Answers App_GetExePath from the handler's exe_folder_cache, and asks the system only while that
 * cache is empty.
 */
#include "bridge/dispatcher_functions.h"

#include "bridge/app_v8_handler.h"
#include "common/exe_folder.h"
#include "common/text_conversion.h"

namespace quorvane {

PageValue GetExePath(AppCall& call) {
  std::u16string& cache = call.handler->exe_folder_cache();
  if (cache.empty()) cache = Utf8ToWide(GetExeFolder());
  return PageValue::String(cache);
}

}  // namespace quorvane
