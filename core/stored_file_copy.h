// One stored file copied out of a diary by a connection of its own, for a
// drag out of the program: the diary is opened and keyed as the page's
// connections are, read in one read transaction and closed again.
#ifndef VELMORA_CORE_STORED_FILE_COPY_H_
#define VELMORA_CORE_STORED_FILE_COPY_H_

#include <string>
#include <string_view>

namespace quorvane {

// Writes the blob of the files row of `guid` to `fd`. `path` is UTF-8, the
// password its cipher text (empty: a plain diary). False when the diary does
// not open with it, no row has that guid, or a read or a write fails; the key
// bytes are wiped either way.
bool CopyStoredFileToDescriptor(const std::string& path, std::u16string_view cipher_text,
                                const std::string& guid, int fd);

}  // namespace quorvane

#endif  // VELMORA_CORE_STORED_FILE_COPY_H_
