// Replaces a file as a whole: the new content goes to a temporary file in the
// target's folder, which is renamed over the target only once everything is
// on disk. A failure at any point leaves the old file as it was.
#ifndef VELMORA_COMMON_ATOMIC_FILE_WRITER_H_
#define VELMORA_COMMON_ATOMIC_FILE_WRITER_H_

#include <cstddef>
#include <string>

#include "common/file_system.h"

namespace quorvane {

class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
  // Removes the temporary file unless Commit succeeded.
  ~AtomicFileWriter();

  // Creates the temporary file. Fails (with the last error) as opening the
  // target for writing would: 3 when its folder is missing, 5 when the
  // target is a folder or a file that may not be written.
  bool Open(const std::string& path);
  bool Write(const void* data, std::size_t size);
  // The temporary file, for callers that fill or stamp it themselves.
  int fd() const { return file_.fd(); }
  // Gives the new file these permission bits instead of the old file's.
  void UseMode(unsigned mode) {
    mode_ = mode & 07777;
    keep_mode_ = true;
  }
  // Flushes to disk, gives the new file the old one's permission bits and
  // renames it over the target.
  bool Commit();
  // Flushes to disk and puts the file in place only when nothing holds the
  // target's name by then: a name taken meanwhile keeps its file and fails
  // with 183 (the new file is discarded).
  bool CommitNew();

 private:
  void Discard();
  bool PlaceWithoutReplacing();

  std::string target_;
  std::string temporary_;
  FileHandle file_;
  unsigned mode_ = 0;
  bool keep_mode_ = false;
};

}  // namespace quorvane

#endif  // VELMORA_COMMON_ATOMIC_FILE_WRITER_H_
