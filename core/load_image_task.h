// Loading one stored file for the page (task type 6): its content as base64
// (images) or decoded as text, handed to the page in slices over several
// pops, since the content can be large.
#ifndef VELMORA_CORE_LOAD_IMAGE_TASK_H_
#define VELMORA_CORE_LOAD_IMAGE_TASK_H_

#include <cstdint>
#include <string>

#include "core/task.h"
#include "core/task_requests.h"

struct sqlite3;

namespace quorvane {

// The most a pop hands out of a loaded file's content.
inline constexpr std::uint64_t kImageSliceBytes = 1024;

class LoadImageTask : public Task {
 public:
  explicit LoadImageTask(LoadImageRequest request);

  // Status 0 with the content; 2 when the database is not open; 110 when no
  // row has the guid or reading failed.
  void Run(TaskManagerAbstract* core) override;

  // The next slice, the content's size and the position after the slice;
  // false until the last slice is out.
  bool FillResult(TaskResult& result) override;

  // Guid and user name (not the database: the same image asked from another
  // diary is taken as in hand).
  TaskKey Key() const override { return {.text = guid_, .second_text = user_name_}; }

  // Puts up to `max_bytes` of the content from the hand-out position into
  // `slice` and returns the new position. A slice never ends inside a UTF-8
  // character: it ends before it, and the next slice starts with it. At the
  // end of the content `slice` is left untouched.
  std::uint64_t GetNextSlice(std::string& slice, std::uint64_t max_bytes);

  const std::string& content() const { return content_; }
  const std::u16string& file_type() const { return file_type_; }

 private:
  // SQLite's code of the reading; `found` is set when a row was read.
  int ReadAsBase64(TaskManagerAbstract* core, sqlite3* db, bool* found);
  int ReadAsText(TaskManagerAbstract* core, sqlite3* db, bool* found);

  std::u16string path_;
  std::u16string guid_;
  std::u16string user_name_;
  std::u16string further_text_;  // kept with the task, never read
  bool text_mode_;
  std::u16string file_type_;
  std::string content_;
  std::uint64_t position_ = 0;
};

}  // namespace quorvane

#endif  // VELMORA_CORE_LOAD_IMAGE_TASK_H_
