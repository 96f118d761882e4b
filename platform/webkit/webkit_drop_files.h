// The files of the last drag that entered one of the program's web views.
//
// A hook on GTK's "drag-data-received" watches every web view without
// taking part: WebKit's own drop handling, and the page's drop events, go on
// as before. A new drag (another drag context) replaces what was kept; a
// drag without a URI list keeps no files.
#ifndef VELMORA_PLATFORM_WEBKIT_WEBKIT_DROP_FILES_H_
#define VELMORA_PLATFORM_WEBKIT_WEBKIT_DROP_FILES_H_

#include <string>
#include <vector>

#include "platform/drag_source.h"

typedef struct _GdkDragContext GdkDragContext;
typedef struct _GSignalInvocationHint GSignalInvocationHint;
typedef struct _GValue GValue;

namespace quorvane {

class WebKitDropFiles : public DroppedFiles {
 public:
  WebKitDropFiles();
  ~WebKitDropFiles() override;

  WebKitDropFiles(const WebKitDropFiles&) = delete;
  WebKitDropFiles& operator=(const WebKitDropFiles&) = delete;

  std::vector<std::string> LastDragPaths() const override { return paths_; }

 private:
  static int OnDataReceived(GSignalInvocationHint*, unsigned count, const GValue* values,
                            void* self);

  unsigned signal_id_ = 0;
  unsigned long hook_id_ = 0;
  GdkDragContext* drag_ = nullptr;  // referenced, so the address is not reused
  std::vector<std::string> paths_;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_WEBKIT_WEBKIT_DROP_FILES_H_
