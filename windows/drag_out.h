// Dragging one stored attachment out of the program as a file.
//
// The drag offers the file by URI. Only when a drop target asks for it is the
// attachment's blob read from the diary (a connection of its own) and written
// as a file of the page's name, mode 0600, in a private folder (0700) of this
// process. The folder is emptied when the next drag starts and removed when
// the program ends, so attachments do not linger in the clear.
#ifndef VELMORA_WINDOWS_DRAG_OUT_H_
#define VELMORA_WINDOWS_DRAG_OUT_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/drag_source.h"

namespace quorvane {

// Reads stored files out of a diary; the program connects it to the core.
class AttachmentFiles {
 public:
  virtual ~AttachmentFiles() = default;

  // Opens the diary at `database_path` with the password's cipher text and
  // writes the blob of the files row of `guid` to `fd`. False when the diary
  // cannot be opened, there is no such row, or reading or writing fails.
  virtual bool WriteStoredFile(const std::string& database_path, const std::string& cipher_text,
                               const std::string& guid, int fd) = 0;
};

// A name the dropped file can take: one path component of 1 to 255 bytes,
// neither "." nor "..", without "/" or NUL.
bool IsDragFileName(std::string_view name);

class DragOut {
 public:
  // The private folder is made under `parent` (normally $XDG_RUNTIME_DIR)
  // when the first drag starts.
  DragOut(AttachmentFiles& files, DragSource& source, std::string parent);
  ~DragOut();

  DragOut(const DragOut&) = delete;
  DragOut& operator=(const DragOut&) = delete;

  // The "BeginDrag" row. False when no drag starts: a refused name, no
  // private folder, or the drag source could not start.
  bool Begin(const std::string& database_path, const std::string& cipher_text,
             const std::string& guid, const std::string& file_name);

  // The private folder, empty until the first drag.
  const std::string& folder() const { return folder_; }

 private:
  struct Request {
    std::string database_path;
    std::string cipher_text;
    std::string guid;
    std::string file_name;
    std::optional<std::string> written;  // the file once a target asked
  };

  bool MakeFolder();
  void EmptyFolder();
  void ForgetRequest();
  std::optional<std::string> ProvideFile();

  AttachmentFiles& files_;
  DragSource& source_;
  std::string parent_;
  std::string folder_;
  std::optional<Request> request_;
};

}  // namespace quorvane

#endif  // VELMORA_WINDOWS_DRAG_OUT_H_
