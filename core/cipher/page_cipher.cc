/*
 * Encrypts, authenticates and decodes fixed-size database pages for one key, and sets that key up
 * from URI parameters. pageCipherNew makes a PageCipher that holds a pending password, and
 * pageCipherParseUri adjusts it. The key comes from pageCipherDeriveKey, either called directly
 * or, when reading, through pageCipherDecodePage or pageCipherFindPageSize, which first take the
 * salt from the stored page 1. Each page keeps its last 32 bytes for a 16-byte nonce and a 16-byte
 * Poly1305 tag. One ChaCha20 block, at a counter seeded from the nonce and the page number, yields
 * both the MAC key and the payload key. Page 1 stores the header in its first 16 bytes, and
 * decoding puts the engine's magic back there.
 */
#include "core/cipher/page_cipher.h"

#include <cstring>
#include <string>

#include "core/cipher/chacha20.h"
#include "core/cipher/cipher_random.h"
#include "core/cipher/crypto_bytes.h"
#include "core/cipher/poly1305.h"
#include "core/cipher/sha256.h"

namespace quorvane {

// Written back over the first 16 bytes of a decoded page 1, and the source of the clear header
// prefix when no key derivation is used.
const uint8_t kSqliteFileMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                      'o', 'r', 'm', 'a', 't', ' ', '3', 0};

namespace {

// For 4096-byte pages the nonce fills bytes 4064 to 4079 and the tag fills bytes 4080 to 4095.
constexpr int kNonceOffset = kPageReserve;    // from the end of the page
constexpr int kTagOffset = kPageReserve / 2;  // from the end of the page

// v & (v - 1) clears the lowest set bit, so it is zero only for powers of two; only 512, 1024,
// ..., 65536 pass.
bool IsPowerOfTwoPageSize(long long v) {
  return v >= kMinPageSize && v <= kMaxPageSize && (v & (v - 1)) == 0;
}

// Decimal or 0x-hexadecimal integer; false when empty or not a number.
bool ParseInteger(const char* text, long long* value) {
  if (text == nullptr || *text == 0) return false;
  bool negative = false;
  const char* p = text;
  // The sign is consumed before the 0x check, so "-0x10" parses to -16.
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  int base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  if (*p == 0) return false;
  long long v = 0;
  for (; *p != 0; ++p) {
    int digit;
    if (*p >= '0' && *p <= '9') {
      digit = *p - '0';
    } else if (base == 16 && *p >= 'a' && *p <= 'f') {
      digit = *p - 'a' + 10;
    } else if (base == 16 && *p >= 'A' && *p <= 'F') {
      digit = *p - 'A' + 10;
    } else {
      return false;
    }
    // The limit is checked before the multiply, so v * 16 + 15 stays far inside long long and a
    // longer number fails instead of wrapping.
    if (v > (1LL << 40)) return false;  // far beyond any page size or skip
    v = v * base + digit;
  }
  *value = negative ? -v : v;
  return true;
}

// Returns -1 for a non-hex character, which ends a hex run in pageCipherUriParam.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The one-time block of a page: Poly1305 key, then the payload key.
void OneTimeBlock(const PageCipher& cipher, const uint8_t* nonce, uint32_t page_number,
                  uint8_t block[64]) {
  // Zeros XORed with the keystream give the keystream itself: bytes 0 to 31 are the Poly1305 key
  // and bytes 32 to 63 are the payload key.
  std::memset(block, 0, 64);
  // The four bytes after the ChaCha20 nonce, XORed with the page number, seed the counter, so the
  // same nonce on another page gives another block.
  const uint32_t counter = LoadLe32(nonce + kChaCha20NonceSize) ^ page_number;
  chacha20Xor(block, 64, cipher.key, nonce, counter);
}

// The payload runs from this counter plus 1, so it never reuses the one-time block.
uint32_t PageCounter(const uint8_t* nonce, uint32_t page_number) {
  return LoadLe32(nonce + kChaCha20NonceSize) ^ page_number;
}

int PayloadStart(const PageCipher& cipher, uint32_t page_number) {
  return page_number == 1 ? cipher.skip : 0;
}

// The tag is recomputed over all bytes before it, nonce included, and the one-time block is left
// in block for the decode that follows.
bool TagMatches(const PageCipher& cipher, const uint8_t* page, uint32_t page_number,
                uint8_t block[64]) {
  const int size = cipher.page_size;
  OneTimeBlock(cipher, page + size - kNonceOffset, page_number, block);
  uint8_t tag[kPoly1305TagSize];
  poly1305Mac(page, static_cast<uint64_t>(size - kTagOffset), block, tag);
  const bool match = ConstantTimeEqual(tag, page + size - kTagOffset, sizeof(tag));
  WipeBytes(tag, sizeof(tag));
  return match;
}

}  // namespace

// The password belongs to the caller, so it is only dropped here, not wiped.
PageCipher::~PageCipher() {
  WipeBytes(key, sizeof(key));
  WipeBytes(salt, sizeof(salt));
  WipeBytes(header, sizeof(header));
  pending_password = nullptr;
  pending_length = 0;
}

std::unique_ptr<PageCipher> pageCipherNew(const uint8_t* password, int length,
                                          const PageCipher* source) {
  // A copy keeps the source's key, salt, header, flags and sizes, so an already derived key stays
  // usable.
  auto cipher =
      source != nullptr ? std::make_unique<PageCipher>(*source) : std::make_unique<PageCipher>();
  cipher->error = 0;
  cipher->pending_password = password;
  cipher->pending_length = length;
  return cipher;
}

// The plain form is copied as raw bytes. The hex form takes two digits per byte, up to the first
// non-hex character or 2 * maximum digits, and an odd last digit fills a high nibble: "AbC" gives
// 0xab, 0xc0, then zeros.
int pageCipherUriParam(const UriLookup& lookup, const char* name, int minimum, int maximum,
                       uint8_t* out) {
  std::string hex_name = std::string("hex") + name;
  const char* plain = lookup(name);
  const char* hex = lookup(hex_name.c_str());
  if (plain != nullptr && hex != nullptr) return kCipherMisuse;
  if (minimum > maximum || maximum <= 0) return kCipherMisuse;
  if (plain != nullptr) {
    const size_t length = std::strlen(plain);
    if (length == 0) return kCipherEmpty;
    if (length < static_cast<size_t>(minimum) || length > static_cast<size_t>(maximum)) {
      return kCipherMisuse;
    }
    // Zero-fills all of maximum so a short value leaves nothing behind; out must hold maximum
    // bytes.
    std::memset(out, 0, static_cast<size_t>(maximum));
    std::memcpy(out, plain, length);
    return kCipherOk;
  }
  if (hex != nullptr) {
    int digits = 0;
    while (digits < 2 * maximum && HexDigit(hex[digits]) >= 0) ++digits;
    // With minimum 1, "a" gives one digit, fewer than two, and is misuse.
    if (digits < 2 * minimum) return digits == 0 ? kCipherEmpty : kCipherMisuse;
    std::memset(out, 0, static_cast<size_t>(maximum));
    for (int i = 0; i < digits; ++i) {
      const int v = HexDigit(hex[i]);
      out[i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? v << 4 : v);
    }
    return kCipherOk;
  }
  return kCipherNotFound;
}

// The order page_size, skip, kdf, salt, header matters because later checks read what earlier ones
// set. An absent parameter keeps the current value, which a copy relies on.
int pageCipherParseUri(PageCipher* cipher, const UriLookup& lookup) {
  long long page_size_param = -1;
  // A page_size that is not a number counts as absent, and a negative one is ignored.
  if (const char* v = lookup("page_size"); v != nullptr && !ParseInteger(v, &page_size_param)) {
    page_size_param = -1;
  }
  if (page_size_param > 0) {
    // The current size is accepted again even if it is not a power of two.
    if (page_size_param != cipher->page_size && !IsPowerOfTwoPageSize(page_size_param)) {
      return kCipherMisuse;
    }
    cipher->page_size = static_cast<int>(page_size_param);
    cipher->flags |= kCipherPageSizeGiven;
  } else if (page_size_param == 0) {
    // Zero leaves the size for pageCipherFindPageSize to find.
    cipher->page_size = 0;
    cipher->flags &= ~kCipherPageSizeGiven;
  }

  long long skip = 0;
  const char* skip_text = lookup("skip");
  const bool skip_parsed = skip_text != nullptr && ParseInteger(skip_text, &skip);
  // The skip is a signed 32-bit offset into page 1: a larger number would
  // wrap to a negative one.
  const bool skip_fits = skip_parsed && skip >= 0 && skip <= INT32_MAX;
  if (skip_fits) {
    cipher->skip = static_cast<int>(skip);
    cipher->flags |= kCipherSkipGiven;
  } else {
    // Only an empty skip clears the given flag; an unparseable one keeps an earlier given skip.
    if (skip_text != nullptr && *skip_text == 0) cipher->flags &= ~kCipherSkipGiven;
    if ((cipher->flags & kCipherSkipGiven) == 0) cipher->skip = 0;
  }
  // For example, skip=2048 with page_size=1024 fails.
  if ((skip_parsed && !skip_fits) || (page_size_param > 0 && cipher->skip > page_size_param)) {
    return kCipherMisuse;
  }

  const char* kdf = lookup("kdf");
  if (kdf != nullptr && *kdf == 0) {
    cipher->flags &= ~kCipherKdfGiven;
  } else if (kdf != nullptr) {
    // "none" makes the password the key itself, so it must be exactly 32 bytes.
    if (std::strcmp(kdf, "none") != 0 || cipher->pending_length != kPageKeySize) {
      return kCipherMisuse;
    }
    cipher->flags |= kCipherKdfGiven;
    cipher->key_derivation = 0;
  }
  if ((kdf == nullptr || *kdf == 0) && (cipher->flags & kCipherKdfGiven) == 0) {
    cipher->key_derivation = 1;
  }

  uint8_t value[kPageSaltSize];
  int rc = pageCipherUriParam(lookup, "salt", 1, kPageSaltSize, value);
  if (rc == kCipherOk) {
    // A salt only matters for a key that is still to be derived.
    if (cipher->pending_password == nullptr) return kCipherMisuse;
    std::memcpy(cipher->salt, value, sizeof(value));
    cipher->flags |= kCipherSaltGiven;
  } else if (rc == kCipherEmpty) {
    cipherRandomBytes(cipher->salt, kPageSaltSize);
    cipher->flags &= ~kCipherSaltGiven;
  } else if (rc == kCipherNotFound) {
    // An absent salt keeps the salt of a copy that already has a derived key or a given salt;
    // otherwise a fresh salt is drawn.
    if ((cipher->flags & (kCipherKeyDerived | kCipherSaltGiven)) == 0) {
      cipherRandomBytes(cipher->salt, kPageSaltSize);
    }
  } else {
    return rc;
  }
  if (cipher->key_derivation == 0 && (cipher->flags & kCipherSaltGiven) != 0) {
    return kCipherMisuse;
  }

  rc = pageCipherUriParam(lookup, "header", 1, kPageSaltSize, value);
  if (rc == kCipherOk) {
    // Under PBKDF2 a reader takes the salt from page 1's first bytes, and a custom header replaces
    // those bytes, so the salt must come from the URI.
    if (cipher->key_derivation != 0 && (cipher->flags & kCipherSaltGiven) == 0) {
      return kCipherMisuse;
    }
    std::memcpy(cipher->header, value, sizeof(value));
    cipher->flags |= kCipherHeaderGiven;
    return kCipherOk;
  }
  if (rc != kCipherEmpty && rc != kCipherNotFound) return rc;
  if (rc == kCipherEmpty) cipher->flags &= ~kCipherHeaderGiven;
  if ((cipher->flags & kCipherHeaderGiven) == 0) {
    if (cipher->key_derivation != 0) {
      std::memcpy(cipher->header, cipher->salt, kPageSaltSize);
    } else {
      // Keeps min(skip, 16) bytes of the magic and fills the rest at random; with skip=6 the
      // header starts with "SQLite".
      const int keep = cipher->skip < kPageSaltSize ? cipher->skip : kPageSaltSize;
      std::memcpy(cipher->header, kSqliteFileMagic, static_cast<size_t>(keep));
      cipherRandomBytes(cipher->header + keep, static_cast<uint64_t>(kPageSaltSize - keep));
    }
  }
  return kCipherOk;
}

// Reads cipher->salt, so it must run once the salt is final; afterwards the password pointer is
// gone.
void pageCipherDeriveKey(PageCipher* cipher) {
  if (cipher->key_derivation == 0) {
    std::memset(cipher->key, 0, sizeof(cipher->key));
    // Shorter passwords are zero-padded, longer ones are cut at 32 bytes, and a negative length
    // copies nothing.
    const int n = cipher->pending_length < kPageKeySize ? cipher->pending_length : kPageKeySize;
    if (n > 0) std::memcpy(cipher->key, cipher->pending_password, static_cast<size_t>(n));
  } else {
    pbkdf2HmacSha256(cipher->pending_password,
                     static_cast<uint64_t>(cipher->pending_length < 0 ? 0 : cipher->pending_length),
                     cipher->salt, kPageSaltSize, kPageKdfIterations, cipher->key, kPageKeySize);
  }
  cipher->flags |= kCipherKeyDerived;
  cipher->pending_password = nullptr;
  cipher->pending_length = 0;
}

// The page is copied first so the steps below work whether or not out and page are the same
// buffer.
void pageCipherEncodePage(const PageCipher& cipher, const uint8_t* page, uint32_t page_number,
                          uint8_t* out) {
  const int size = cipher.page_size;
  if (out != page) std::memcpy(out, page, static_cast<size_t>(size));
  uint8_t* nonce = out + size - kNonceOffset;
  // A fresh nonce on every call, so rewriting a page never reuses a keystream.
  cipherRandomBytes(nonce, kPageReserve / 2);
  uint8_t block[64];
  OneTimeBlock(cipher, nonce, page_number, block);
  const int start = PayloadStart(cipher, page_number);
  // Encrypts bytes start to size - 32; a skip reaching the reserved tail encrypts nothing.
  if (start < size - kPageReserve) {
    chacha20Xor(out + start, static_cast<uint64_t>(size - kPageReserve - start), block + 32, nonce,
                PageCounter(nonce, page_number) + 1);
  }
  // The header goes in after encryption, so those bytes are stored in clear, yet the tag still
  // covers them.
  if (page_number == 1) std::memcpy(out, cipher.header, kPageSaltSize);
  poly1305Mac(out, static_cast<uint64_t>(size - kTagOffset), block, out + size - kTagOffset);
  WipeBytes(block, sizeof(block));
}

bool pageCipherVerifyPage(const PageCipher& cipher, const uint8_t* page, uint32_t page_number) {
  uint8_t block[64];
  const bool match = TagMatches(cipher, page, page_number, block);
  WipeBytes(block, sizeof(block));
  return match;
}

bool pageCipherDecodePage(PageCipher& cipher, uint8_t* page, uint32_t page_number) {
  const int size = cipher.page_size;
  // On a first read without a key, the salt is the stored first 16 bytes unless one was given,
  // matching what encoding writes.
  if (page_number == 1 && !cipher.key_derived()) {
    if ((cipher.flags & kCipherSaltGiven) == 0) std::memcpy(cipher.salt, page, kPageSaltSize);
    if ((cipher.flags & kCipherHeaderGiven) == 0) {
      std::memcpy(cipher.header, cipher.salt, kPageSaltSize);
    }
    pageCipherDeriveKey(&cipher);
  }
  uint8_t block[64];
  // The tag is checked before any byte changes, so a rejected page stays as stored.
  if (!TagMatches(cipher, page, page_number, block)) {
    WipeBytes(block, sizeof(block));
    cipher.error = kCipherAuth;
    return false;
  }
  const uint8_t* nonce = page + size - kNonceOffset;
  const int start = PayloadStart(cipher, page_number);
  if (start < size - kPageReserve) {
    chacha20Xor(page + start, static_cast<uint64_t>(size - kPageReserve - start), block + 32, nonce,
                PageCounter(nonce, page_number) + 1);
  }
  if (page_number == 1) std::memcpy(page, kSqliteFileMagic, kPageSaltSize);
  WipeBytes(block, sizeof(block));
  return true;
}

// The page must carry the magic, a page size of 1 (meaning 65536) or a power of two from 512 to
// 32768, the fixed bytes 64, 32, 32 at offsets 21 to 23, and a 3.x version number at offset 96.
int pageCipherCheckPage1(const uint8_t* page, int page_size) {
  // The checks read bytes up to offset 99.
  if (page_size < 100) return kCipherNotADatabase;
  if (std::memcmp(page, kSqliteFileMagic, sizeof(kSqliteFileMagic)) != 0) {
    return kCipherNotADatabase;
  }
  const int stored = page[16] << 8 | page[17];
  const bool size_ok =
      stored == 1 || (stored >= kMinPageSize && stored <= 32768 && (stored & (stored - 1)) == 0);
  if (!size_ok) return kCipherNotADatabase;
  if (page[21] != 64 || page[22] != 32 || page[23] != 32) return kCipherNotADatabase;
  const uint32_t version = LoadBe32(page + 96);
  if (version < 3000000 || version > 3999999) return kCipherNotADatabase;
  return kCipherOk;
}

// Only the true size puts the nonce and tag where the writer put them, so only that size verifies.
// A 2048-byte page 1 fails at 512 and 1024 and matches at 2048; sizes beyond size are never tried.
int pageCipherFindPageSize(PageCipher& cipher, const uint8_t* file_start, size_t size) {
  if (!cipher.key_derived()) {
    if ((cipher.flags & kCipherSaltGiven) == 0) {
      std::memcpy(cipher.salt, file_start, kPageSaltSize);
    }
    if ((cipher.flags & kCipherHeaderGiven) == 0) {
      std::memcpy(cipher.header, cipher.salt, kPageSaltSize);
    }
    pageCipherDeriveKey(&cipher);
  }
  const int saved = cipher.page_size;
  for (int p = kMinPageSize; p <= kMaxPageSize && static_cast<size_t>(p) <= size; p *= 2) {
    cipher.page_size = p;
    if (pageCipherVerifyPage(cipher, file_start, 1)) return p;
  }
  // Restores the earlier size, not the last one tried.
  cipher.page_size = saved;
  cipher.error = kCipherAuth;
  return 0;
}

}  // namespace quorvane
