// Stored literals: SQL, script snippets, object keys, file names, markup and
// patterns are kept in the executable only as base64 of base64 of their text,
// and decoded afresh at every use.
//
// Write them readable in the source; the encoding happens at compile time:
//
//   Exec(db, DecodeLiteral(StoredLiteral("BEGIN TRANSACTION")));
//   object[DecodeLiteralW(StoredLiteral(u"filepath"))] = ...;
//
//   constexpr StoredLiteral kSelectVersion("SELECT version FROM settings");
//   ... DecodeLiteral(kSelectVersion) ...
//
// A literal must be ASCII; anything else does not compile. Texts shown to the
// user, exception texts and Japanese texts are never stored literals. Macros
// that keep their argument's source text (assert, gtest's EXPECT_*) would put
// the plain text back into the executable: decode into a variable first.
#ifndef VELMORA_COMMON_STORED_LITERAL_H_
#define VELMORA_COMMON_STORED_LITERAL_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane {

namespace stored_literal_internal {

constexpr std::size_t EncodedSize(std::size_t size) { return (size + 2) / 3 * 4; }

template <typename Char>
constexpr void Encode(const Char* in, std::size_t size, Char* out) {
  constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::size_t o = 0;
  for (std::size_t i = 0; i < size; i += 3) {
    const unsigned b0 = static_cast<unsigned>(in[i]);
    const unsigned b1 = i + 1 < size ? static_cast<unsigned>(in[i + 1]) : 0;
    const unsigned b2 = i + 2 < size ? static_cast<unsigned>(in[i + 2]) : 0;
    out[o++] = static_cast<Char>(kAlphabet[b0 >> 2]);
    out[o++] = static_cast<Char>(kAlphabet[(b0 & 3) << 4 | b1 >> 4]);
    out[o++] = static_cast<Char>(i + 1 < size ? kAlphabet[(b1 & 15) << 2 | b2 >> 6] : '=');
    out[o++] = static_cast<Char>(i + 2 < size ? kAlphabet[b2 & 63] : '=');
  }
}

}  // namespace stored_literal_internal

// The stored form of an ASCII string literal, computed by the compiler.
// Char is char for narrow literals and char16_t for wide ones.
template <typename Char, std::size_t N>
class StoredLiteral {
 public:
  static constexpr std::size_t kTextSize = N - 1;
  static constexpr std::size_t kOnceSize = stored_literal_internal::EncodedSize(kTextSize);
  static constexpr std::size_t kStoredSize = stored_literal_internal::EncodedSize(kOnceSize);

  consteval StoredLiteral(const Char (&text)[N]) {  // NOLINT: implicit by design
    for (std::size_t i = 0; i < kTextSize; ++i) {
      if (static_cast<unsigned>(text[i]) >= 0x80) throw "a stored literal must be ASCII";
    }
    Char once[kOnceSize + 1] = {};
    stored_literal_internal::Encode(text, kTextSize, once);
    stored_literal_internal::Encode(once, kOnceSize, stored_);
  }

  constexpr std::basic_string_view<Char> stored() const { return {stored_, kStoredSize}; }

 private:
  Char stored_[kStoredSize + 1] = {};
};

template <typename Char, std::size_t N>
StoredLiteral(const Char (&)[N]) -> StoredLiteral<Char, N>;

// Base64-decodes the stored text twice; empty when either pass fails. NUL
// bytes of the decoded text are kept.
std::string DecodeLiteral(std::string_view stored);

// DecodeStoredLiteral twice (each pass stops at a NUL); empty when either
// pass fails.
std::u16string DecodeLiteralW(std::u16string_view stored);

template <std::size_t N>
std::string DecodeLiteral(const StoredLiteral<char, N>& literal) {
  return DecodeLiteral(literal.stored());
}

template <std::size_t N>
std::u16string DecodeLiteralW(const StoredLiteral<char16_t, N>& literal) {
  return DecodeLiteralW(literal.stored());
}

}  // namespace quorvane

#endif  // VELMORA_COMMON_STORED_LITERAL_H_
