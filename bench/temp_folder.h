// Scratch folders for the benchmarks.
#ifndef VELMORA_BENCH_TEMP_FOLDER_H_
#define VELMORA_BENCH_TEMP_FOLDER_H_

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace quorvane::bench {

// A new empty folder under the system's temporary folder, with a "/" at the
// end; the process ends when none can be made.
inline std::string TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) abort();
  return pattern + "/";
}

}  // namespace quorvane::bench

#endif  // VELMORA_BENCH_TEMP_FOLDER_H_
