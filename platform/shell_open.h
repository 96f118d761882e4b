// Handing a file or an address to the program the desktop opens it with.
#ifndef VELMORA_PLATFORM_SHELL_OPEN_H_
#define VELMORA_PLATFORM_SHELL_OPEN_H_

#include <string>

namespace quorvane {

class ShellOpener {
 public:
  virtual ~ShellOpener() = default;

  // Launches the default handler of the URI; false when none started.
  virtual bool OpenUri(const std::string& uri) = 0;
  // The same for a local path.
  virtual bool OpenPath(const std::string& path) = 0;
  // The file's content type as the desktop's type database reads it (from
  // its name and its first bytes); empty when it cannot be read.
  virtual std::string ContentTypeOf(const std::string& path) = 0;
  // Whether `type` is `kind` or a subclass of it.
  virtual bool ContentTypeIsA(const std::string& type, const std::string& kind) = 0;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_SHELL_OPEN_H_
