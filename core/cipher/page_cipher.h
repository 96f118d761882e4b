// The encrypted page format of diary files: 32 reserved bytes at the end of
// every page (a 16-byte nonce, then a 16-byte Poly1305 tag), ChaCha20 over
// the rest, the key derived with PBKDF2-HMAC-SHA256 from the 16-byte salt
// that page 1 keeps in clear in its first bytes.
#ifndef VELMORA_CORE_CIPHER_PAGE_CIPHER_H_
#define VELMORA_CORE_CIPHER_PAGE_CIPHER_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace quorvane {

inline constexpr int kPageReserve = 32;
inline constexpr int kPageSaltSize = 16;
inline constexpr int kPageKeySize = 32;
inline constexpr int kPageKdfIterations = 12345;
inline constexpr int kMinPageSize = 512;
inline constexpr int kMaxPageSize = 65536;
inline constexpr int kDefaultPageSize = 4096;

// The engine's own first 16 bytes, "SQLite format 3" with its zero byte.
extern const uint8_t kSqliteFileMagic[16];

// Engine result codes this layer hands out (the numbers of sqlite3.h).
enum PageCipherResult : int {
  kCipherOk = 0,
  kCipherNoMem = 7,
  kCipherNotFound = 12,
  kCipherEmpty = 16,
  kCipherMisuse = 21,
  kCipherAuth = 23,
  kCipherNotADatabase = 26,
};

enum PageCipherFlags : uint32_t {
  kCipherKeyDerived = 0x01,
  kCipherSaltGiven = 0x02,
  kCipherHeaderGiven = 0x04,
  kCipherPageSizeGiven = 0x08,
  kCipherSkipGiven = 0x10,
  kCipherKdfGiven = 0x20,
};

// One key of one file. Wiped when destroyed.
struct PageCipher {
  uint8_t key[kPageKeySize] = {};
  uint8_t salt[kPageSaltSize] = {};
  uint8_t header[kPageSaltSize] = {};
  uint32_t flags = 0;
  int page_size = 0;       // 0 = not known yet
  int skip = 0;            // clear bytes at the start of page 1
  int key_derivation = 1;  // 1 = PBKDF2-HMAC-SHA256, 0 = the password is the key
  int error = 0;           // 0, kCipherMisuse or kCipherAuth
  // The caller's password, kept only until the key is derived; not copied.
  const uint8_t* pending_password = nullptr;
  int pending_length = 0;

  PageCipher() = default;
  PageCipher(const PageCipher&) = default;
  PageCipher& operator=(const PageCipher&) = default;
  ~PageCipher();

  bool key_derived() const { return (flags & kCipherKeyDerived) != 0; }
};

// A fresh cipher holding the pending password, or a copy of `source` whose
// key state is kept (the pending password replaced).
std::unique_ptr<PageCipher> pageCipherNew(const uint8_t* password, int length,
                                          const PageCipher* source = nullptr);

// Looks a URI parameter of the file name up: its value, or null when absent.
using UriLookup = std::function<const char*(const char* name)>;

// Reads "name" or "hexname" (never both) into `out`, zero-filled to `maximum`
// bytes: 0 found, 12 absent, 16 empty, 21 bad, 7 no memory.
int pageCipherUriParam(const UriLookup& lookup, const char* name, int minimum, int maximum,
                       uint8_t* out);

// Applies "page_size", "skip", "kdf", "salt"/"hexsalt" and
// "header"/"hexheader" to the cipher: 0 or the failure code.
int pageCipherParseUri(PageCipher* cipher, const UriLookup& lookup);

// Derives the key from the pending password and the salt, then forgets the
// password.
void pageCipherDeriveKey(PageCipher* cipher);

// Encodes the clear page `page` (page number `page_number`, cipher's page
// size) into `out` with a fresh nonce. `page` and `out` may be the same.
void pageCipherEncodePage(const PageCipher& cipher, const uint8_t* page, uint32_t page_number,
                          uint8_t* out);

// Checks the tag of the stored page and decodes it in place. Page 1 of a
// cipher without a key takes the salt from the page and derives the key
// first. On a tag mismatch the page is left as stored, `cipher.error` becomes
// kCipherAuth and the result is false.
bool pageCipherDecodePage(PageCipher& cipher, uint8_t* page, uint32_t page_number);

// Checks whether the stored page image carries a valid tag without touching it.
bool pageCipherVerifyPage(const PageCipher& cipher, const uint8_t* page, uint32_t page_number);

// 0 when the decoded page 1 is a valid engine header, else kCipherNotADatabase.
int pageCipherCheckPage1(const uint8_t* page, int page_size);

// Derives the key from page 1 as stored at the start of a file (`size` bytes
// available) and finds the page size whose tag matches: that size, or 0 when
// none does (the cipher's error is then kCipherAuth).
int pageCipherFindPageSize(PageCipher& cipher, const uint8_t* file_start, size_t size);

}  // namespace quorvane

#endif  // VELMORA_CORE_CIPHER_PAGE_CIPHER_H_
