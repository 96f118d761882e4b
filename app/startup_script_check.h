// The packer's test of a page's start-up script: the program runs it whole
// as a classic script, and one that does not parse leaves the window unshown
// with no word anywhere, so the packer refuses it with JavaScriptCore's own
// parser (the engine the page runs on).
#ifndef VELMORA_APP_STARTUP_SCRIPT_CHECK_H_
#define VELMORA_APP_STARTUP_SCRIPT_CHECK_H_

#include <string>

namespace quorvane {

// "" when the file reads and parses as a script; otherwise what is wrong,
// naming the file and, for a syntax error, the line:
// "page/startup.js:3: SyntaxError: Unexpected token '}'". The file is read as
// the program reads it (encoding detected, CR LF as LF).
std::string CheckStartupScript(const std::string& path);

}  // namespace quorvane

#endif  // VELMORA_APP_STARTUP_SCRIPT_CHECK_H_
