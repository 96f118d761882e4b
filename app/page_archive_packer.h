// Packing a page folder into the program's page archive (velmora-source.dat).
//
// Every regular file below the folder becomes a member named by its path
// inside the folder ("/" between folders), deflated and enciphered with the
// traditional PKWARE cipher that the program's archive reader opens. No other
// process is started: the pass phrase stays in this one. The archive is
// written under a temporary name beside its place and put there only when
// whole, so a failure leaves an earlier archive as it was. A folder without
// startup.js at its top, or whose startup.js does not parse, is refused
// before anything is written.
#ifndef VELMORA_APP_PAGE_ARCHIVE_PACKER_H_
#define VELMORA_APP_PAGE_ARCHIVE_PACKER_H_

#include <cstddef>
#include <string>

namespace quorvane {

struct PackResult {
  bool ok = false;
  std::size_t members = 0;
  std::string error;  // what failed, naming the file; never the password
};

// `password` is the NUL-terminated pass phrase (not empty).
PackResult PackPageFolder(const std::string& folder, const std::string& archive,
                          const char* password);

}  // namespace quorvane

#endif  // VELMORA_APP_PAGE_ARCHIVE_PACKER_H_
