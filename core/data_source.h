// The page's description of one diary database, as the search and analysis
// launchers receive it.
#ifndef VELMORA_CORE_DATA_SOURCE_H_
#define VELMORA_CORE_DATA_SOURCE_H_

#include <string>

namespace quorvane {

struct DataSource {
  // The path under which the database is open: the key of GetDatabase,
  // compared character for character.
  std::u16string file;
  // The password as the page holds it (base64 text), passed on unchanged.
  std::u16string cipher;
  std::u16string userName;

  bool operator==(const DataSource&) const = default;
};

}  // namespace quorvane

#endif  // VELMORA_CORE_DATA_SOURCE_H_
