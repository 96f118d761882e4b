// The small English page that replaces a failed load.
#ifndef VELMORA_HOST_ERROR_PAGE_H_
#define VELMORA_HOST_ERROR_PAGE_H_

#include <string>
#include <string_view>

namespace quorvane {

// The address and the error text are HTML-escaped, so neither can add markup.
std::string BuildLoadErrorPage(std::string_view failed_url, std::string_view error_text,
                               int error_code);

}  // namespace quorvane

#endif  // VELMORA_HOST_ERROR_PAGE_H_
