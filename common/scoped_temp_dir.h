// A fresh folder under $TMPDIR (or /tmp), removed with everything in it when
// the object goes away. For tests.
#ifndef VELMORA_COMMON_SCOPED_TEMP_DIR_H_
#define VELMORA_COMMON_SCOPED_TEMP_DIR_H_

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace quorvane {

class ScopedTempDir {
 public:
  ScopedTempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/velmora-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
  }
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;
  ~ScopedTempDir() {
    Clear();
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }

  // Removes everything inside the folder; the folder stays.
  void Clear() const {
    std::error_code ec;
    // Folders a test made read-only must be writable again to be emptied.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0700);
    }
    for (const auto& entry : std::filesystem::directory_iterator(path_, ec)) {
      std::error_code ignored;
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }

  // The folder, ending in "/".
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + std::string(name); }

  // Writes `bytes` to the file `name` inside the folder and returns its path.
  std::string WriteFile(std::string_view name, std::string_view bytes) const {
    const std::string file = *this / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file);
    return file;
  }

  // The file's bytes; empty when it cannot be read.
  static std::string ReadFile(const std::string& file) {
    std::string bytes;
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return bytes;
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;) {
      bytes.append(chunk, got);
    }
    std::fclose(in);
    return bytes;
  }

 private:
  std::string path_;
};

}  // namespace quorvane

#endif  // VELMORA_COMMON_SCOPED_TEMP_DIR_H_
