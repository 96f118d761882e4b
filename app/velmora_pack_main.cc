// velmora-pack SETTINGS_FILE PAGE_FOLDER ARCHIVE
//
// Packs a page folder into the encrypted page archive. The pass phrase is
// the base64-decoded "archive_passphrase" of the settings file, which the
// environment variable VELMORA_ARCHIVE_PASSPHRASE overrides as it does for
// the program. It is taken from nowhere else (never from the arguments, which
// every user of the machine can read), handed to no other process, never
// printed, and wiped when the archive is written.
#include <cstdio>
#include <string>

#include "app/page_archive_packer.h"
#include "common/archive_passphrase.h"
#include "common/secure_wipe.h"
#include "common/zip_traditional_cipher.h"

int main(int argc, char** argv) {
  using namespace quorvane;
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: velmora-pack SETTINGS_FILE PAGE_FOLDER ARCHIVE\n"
                 "  The pass phrase is the settings file's %s (base64), or %s.\n",
                 kArchivePassphraseKey, kArchivePassphraseEnvironment);
    return 2;
  }
  const std::string settings = argv[1];
  std::string cipher_text = GetArchiveCipherText(settings);
  if (cipher_text.empty()) {
    std::fprintf(stderr, "velmora-pack: no %s in %s, and %s is not set\n", kArchivePassphraseKey,
                 settings.c_str(), kArchivePassphraseEnvironment);
    return 1;
  }
  PackResult result;
  {
    const ArchivePassword password(cipher_text);
    SecureWipe(cipher_text);
    if (password.get() == nullptr) {
      std::fprintf(stderr, "velmora-pack: %s is not the base64 text of a pass phrase\n",
                   kArchivePassphraseKey);
      return 1;
    }
    result = PackPageFolder(argv[2], argv[3], password.get());
  }
  if (!result.ok) {
    std::fprintf(stderr, "velmora-pack: %s\n", result.error.c_str());
    return 1;
  }
  return 0;
}
