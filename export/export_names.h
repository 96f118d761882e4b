// Where a run's files go, and the tests a name passes before a file is
// made under it. Paths are UTF-8 with "/" between folders.
#ifndef VELMORA_EXPORT_EXPORT_NAMES_H_
#define VELMORA_EXPORT_EXPORT_NAMES_H_

#include <string>
#include <string_view>

namespace quorvane {

// The output folder F exactly as the page gave it (a trailing "/" gives a
// doubled one) and the stamp text T of the run.
struct ExportNames {
  std::string folder;
  std::string stamp;

  // F + "/velmora " + T: the one-file export without its extension, which
  // is also the folder of its attachments once a "/" is added; and the base
  // folder of a per-day export.
  std::string Base() const { return folder + "/velmora " + stamp; }
  std::string OneFile(std::string_view extension) const {
    return Base() + "." + std::string(extension);
  }
  std::string BaseFolder() const { return Base() + "/"; }
  std::string DataFolder() const { return BaseFolder() + "data/"; }
};

enum class NameState { kMissing, kTaken, kUnknown };

// Whether anything (a file, a folder, a link, even a broken one) holds the
// path. kUnknown when the test itself fails for another reason than a
// missing entry (no access to a folder on the way, for instance): the
// caller treats that as a failure, never as a free name.
NameState ProbeName(const std::string& path);

// True when the text is one usable file name: not empty, not "." or "..",
// without "/" or NUL.
bool IsSingleNameComponent(std::string_view name);

}  // namespace quorvane

#endif  // VELMORA_EXPORT_EXPORT_NAMES_H_
