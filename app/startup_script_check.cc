/*
 * Checks that a start-up script file parses as a classic script, without running it, and returns
 * an empty string on success or a message naming the file and, when the parser reports one, the
 * line.
 */
#include "app/startup_script_check.h"

#include <jsc/jsc.h>

#include "common/file_system.h"
#include "common/text_conversion.h"
#include "common/text_file_loader.h"

namespace quorvane {

std::string CheckStartupScript(const std::string& path) {
  std::u16string text;
  if (LoadTextFile(path, &text, kReadWholeFile) != 0) return "cannot read " + path;
  // JavaScriptCore takes UTF-8 with a byte length, so the loaded UTF-16 text is converted first.
  const std::string script = WideToUtf8(text);

  JSCContext* context = jsc_context_new();
  JSCException* exception = nullptr;
  const JSCCheckSyntaxResult result =
      jsc_context_check_syntax(context, script.data(), static_cast<gssize>(script.size()),
                               JSC_CHECK_SYNTAX_MODE_SCRIPT, path.c_str(), 1, &exception);
  std::string error;
  if (result != JSC_CHECK_SYNTAX_RESULT_SUCCESS) {
    error = path;
    if (exception != nullptr) {
      error += ":" + std::to_string(jsc_exception_get_line_number(exception));
      char* message = jsc_exception_to_string(exception);
      error += ": ";
      error += message != nullptr ? message : "does not parse";
      // g_free accepts null, so the message is freed on both branches.
      g_free(message);
    } else {
      error += ": does not parse";
    }
  }
  if (exception != nullptr) g_object_unref(exception);
  // The context is released on every path; error stays empty when parsing succeeded.
  g_object_unref(context);
  return error;
}

}  // namespace quorvane
