// The page decoder on a page image from the input: pages damaged anywhere,
// read at the wrong size or number, with the seeds' password, a wrong one or
// any raw key. Every outcome is an error that leaves the page as stored, or
// a page whose tag the key authenticates and that encodes and decodes back
// to itself.
//
// The input: a byte choosing the key, a byte choosing the page size (or
// finding it as opening a diary does), a byte choosing the page number, one
// for the clear bytes of page 1, then 32 bytes of a raw key; the rest is the
// image, as stored in a file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/cipher/page_cipher.h"
#include "fuzz/fuzz_input.h"

namespace {

using namespace quorvane;

// The seeds' images are the start of diaries that the stock sqlite3 shell
// wrote through the cipher extension ("file:d.db?vfs=velmora_cipher&key="
// this password "&salt=" this salt, page sizes 1024 and 4096; one with
// "kdf=none&skip=24&page_size=512" and the raw key 00 01 .. 1f).
const std::string kSeedPassword = "velmora fuzz seed";
const std::string kSeedSalt = "page cipher seed";

// A cipher holding the key that the password gives with the seeds' salt.
// The derivation is deliberately slow, so each password's key is derived
// once; a page of a diary with another salt is a page under another key.
PageCipher PasswordCipher(const std::string& password) {
  static std::map<std::string, std::unique_ptr<PageCipher>> derived;
  auto found = derived.find(password);
  if (found == derived.end()) {
    auto cipher = pageCipherNew(reinterpret_cast<const std::uint8_t*>(password.data()),
                                static_cast<int>(password.size()));
    if (pageCipherParseUri(cipher.get(), [&](const char* name) -> const char* {
          return std::strcmp(name, "salt") == 0 ? kSeedSalt.c_str() : nullptr;
        }) != kCipherOk) {
      std::abort();
    }
    pageCipherDeriveKey(cipher.get());
    found = derived.emplace(password, std::move(cipher)).first;
  }
  return *found->second;
}

// A cipher whose key will be the 32 bytes given ("kdf=none"), with `skip`
// clear bytes at the start of page 1; keyed on its first page 1, as opening
// a diary keys it.
PageCipher RawKeyCipher(const std::uint8_t* key, int skip) {
  const std::string skip_text = std::to_string(skip);
  auto cipher = pageCipherNew(key, kPageKeySize);
  const int rc = pageCipherParseUri(cipher.get(), [&](const char* name) -> const char* {
    if (std::strcmp(name, "kdf") == 0) return "none";
    if (std::strcmp(name, "skip") == 0) return skip_text.c_str();
    return nullptr;
  });
  if (rc != kCipherOk) std::abort();
  return *cipher;
}

// Decodes `image` as page `number` and checks what came of it.
void DecodeAndCheck(PageCipher& cipher, const std::vector<std::uint8_t>& image,
                    std::uint32_t number) {
  if (!cipher.key_derived() && number != 1) pageCipherDeriveKey(&cipher);
  std::vector<std::uint8_t> page = image;
  cipher.error = 0;
  const bool decoded = pageCipherDecodePage(cipher, page.data(), number);
  if (decoded != pageCipherVerifyPage(cipher, image.data(), number)) std::abort();
  if (!decoded) {
    if (page != image || cipher.error != kCipherAuth) std::abort();
    return;
  }
  if (number == 1) pageCipherCheckPage1(page.data(), cipher.page_size);
  // Encoded again (a fresh nonce), the page decodes to the same bytes.
  std::vector<std::uint8_t> again(page.size());
  pageCipherEncodePage(cipher, page.data(), number, again.data());
  if (!pageCipherDecodePage(cipher, again.data(), number)) std::abort();
  const std::size_t payload = page.size() - kPageReserve;
  if (std::memcmp(again.data(), page.data(), payload) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Choices choices(data, size);
  const std::size_t key_choice = choices.Pick(3);
  const std::size_t size_choice = choices.Pick(10);  // 0: found, else 512 << (n - 1)
  const std::size_t number_choice = choices.Pick(4);
  const int skip = static_cast<int>(choices.Pick(64));
  std::uint8_t raw_key[kPageKeySize] = {};
  for (std::uint8_t& byte : raw_key) byte = static_cast<std::uint8_t>(choices.Pick(256));
  const std::string_view rest = choices.rest();
  const std::vector<std::uint8_t> file(rest.begin(), rest.end());
  if (file.size() < kPageSaltSize) return 0;  // not even page 1's clear bytes

  PageCipher cipher;
  switch (key_choice) {
    case 0:
      cipher = PasswordCipher(kSeedPassword);
      break;
    case 1:
      cipher = PasswordCipher("a wrong password");
      break;
    default:
      cipher = RawKeyCipher(raw_key, skip);
      break;
  }

  if (size_choice == 0) {
    // As opening a diary keys it: the size whose page 1 tag matches.
    const int found = pageCipherFindPageSize(cipher, file.data(), file.size());
    if (found == 0) {
      if (cipher.error != kCipherAuth) std::abort();
      return 0;
    }
    if (static_cast<std::size_t>(found) > file.size()) std::abort();
    DecodeAndCheck(cipher, std::vector<std::uint8_t>(file.begin(), file.begin() + found), 1);
    return 0;
  }
  // A size given: the image cut or padded to it, as a short read leaves it.
  cipher.page_size = kMinPageSize << (size_choice - 1);
  if (cipher.page_size > kMaxPageSize) cipher.page_size = kMaxPageSize;
  std::vector<std::uint8_t> image(static_cast<std::size_t>(cipher.page_size), 0);
  std::memcpy(image.data(), file.data(), std::min(file.size(), image.size()));
  const std::uint32_t numbers[] = {1, 2, 3, 0xFFFFFFFFu};
  DecodeAndCheck(cipher, image, numbers[number_choice]);
  return 0;
}
