// A desktop that records what it was asked to open. Content types come from
// a table by path; ContentTypeIsA knows only equality and the subclasses
// listed in `subclasses`.
#ifndef VELMORA_PLATFORM_FAKE_FAKE_SHELL_OPENER_H_
#define VELMORA_PLATFORM_FAKE_FAKE_SHELL_OPENER_H_

#include <map>
#include <string>
#include <vector>

#include "platform/shell_open.h"

namespace quorvane {

class FakeShellOpener : public ShellOpener {
 public:
  bool OpenUri(const std::string& uri) override {
    opened.push_back(uri);
    return true;
  }
  bool OpenPath(const std::string& path) override {
    opened.push_back(path);
    return true;
  }
  std::string ContentTypeOf(const std::string& path) override {
    auto found = content_types.find(path);
    return found == content_types.end() ? default_content_type : found->second;
  }
  bool ContentTypeIsA(const std::string& type, const std::string& kind) override {
    if (type == kind) return true;
    auto found = subclasses.find(type);
    return found != subclasses.end() && found->second == kind;
  }

  std::vector<std::string> opened;
  std::map<std::string, std::string> content_types;
  std::string default_content_type = "text/plain";
  std::map<std::string, std::string> subclasses;  // type -> its parent
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_FAKE_FAKE_SHELL_OPENER_H_
