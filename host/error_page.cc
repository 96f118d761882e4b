/*
 * Builds the failed-load page; only the address and error text are escaped, since to_string of an
 * int yields just digits and a sign.
 */
#include "host/error_page.h"

#include "common/string_util.h"

namespace quorvane {

std::string BuildLoadErrorPage(std::string_view failed_url, std::string_view error_text,
                               int error_code) {
  return "<html><body bgcolor=\"white\"><h2>Failed to load URL " + EscapeHtml(failed_url) +
         " with error " + EscapeHtml(error_text) + " (" + std::to_string(error_code) +
         ").</h2></body></html>";
}

}  // namespace quorvane
