// Opening addresses and files with the desktop's default programs (GIO).
#ifndef VELMORA_PLATFORM_GTK_GIO_SHELL_OPENER_H_
#define VELMORA_PLATFORM_GTK_GIO_SHELL_OPENER_H_

#include "platform/shell_open.h"

namespace quorvane {

class GioShellOpener : public ShellOpener {
 public:
  bool OpenUri(const std::string& uri) override;
  bool OpenPath(const std::string& path) override;
  std::string ContentTypeOf(const std::string& path) override;
  bool ContentTypeIsA(const std::string& type, const std::string& kind) override;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_GTK_GIO_SHELL_OPENER_H_
