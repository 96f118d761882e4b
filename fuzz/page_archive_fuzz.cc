// The page archive reader on an archive whose bytes are the input, for the
// member and password that the input's first line gives as an archive path
// gives them ("member:password", the password as base64 text). A member is
// read as text only where it also copies out whole; a copy that fails leaves
// nothing behind, and one that succeeds leaves the member alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/archive_reader.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvane;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t line_end = input.find('\n');
  if (line_end == std::string_view::npos) return 0;
  ArchivePath parts;
  if (!SplitArchivePath("page.dat?" + std::string(input.substr(0, line_end)), &parts)) {
    std::abort();
  }
  const fuzz::MemoryFile archive(data + line_end + 1, size - line_end - 1);

  std::u16string text;
  const WinError read = ReadArchiveMemberText(archive.path(), parts.password, parts.member, &text);
  if (read != kErrorSuccess && read != kErrorReadFault) std::abort();

  static const fuzz::ScratchFolder scratch;
  const std::filesystem::path destination = scratch.path() / "member";
  std::error_code error;
  std::filesystem::remove(destination, error);
  const bool copied =
      CopyFromFileOrArchive(archive.path(), parts.password, parts.member, destination.string());
  // Text is refused beyond what a copy refuses (UTF-32, UTF-7, a size cap),
  // never the other way.
  if (read == kErrorSuccess && !copied) std::abort();
  std::size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path(), error)) {
    if (entry.path() != destination) std::abort();  // a temporary file left behind
    ++entries;
  }
  if (entries != (copied ? 1u : 0u)) std::abort();
  return 0;
}
