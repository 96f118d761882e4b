/*
 * Converts text between UTF-16, UTF-8, UTF-32 and code-page bytes. UTF-8 and UTF-32 are handled in
 * code here, while other code pages go through glibc iconv descriptors that each thread caches by
 * code page. WideToMultiByte and CodePageToWide skip iconv for all-ASCII CP932-family text.
 * Otherwise they fetch the thread's descriptor pair and run IconvEncode or IconvDecode, which
 * convert through a fixed buffer, write "?" or U+FFFD in place of failures, and flush any shift
 * state at the end. The byte-sample tests and FormatDoubleW stand apart from the conversions.
 */
#include "common/text_conversion.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "common/utf8_decoder.h"

namespace quorvane {
namespace {

// IconvEncode hands char16_t storage to iconv as raw bytes and IconvDecode reads iconv's output
// back as char16_t, so both depend on this byte order.
static_assert(std::endian::native == std::endian::little,
              "UTF-16 text is handed to iconv as UTF-16LE");

constexpr char16_t kReplacementUnit = 0xFFFD;
constexpr char kUnmappableByte = '?';
// iconv_open returns this value on failure; every use compares against it first, so an unknown
// code page gives an empty result.
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));

bool IsAnsiCompatible(unsigned code_page) {
  return code_page == kCodePageAnsi || code_page == kCodePageOem || code_page == kCodePageShiftJis;
}

// 1252 becomes "CP1252" and 4242 becomes "CP4242"; iconv_open rejects the latter, so both
// descriptors of its pair stay kNoConverter.
std::string IconvName(unsigned code_page) {
  if (IsAnsiCompatible(code_page)) return "CP932";
  if (code_page == kCodePageUtf7) return "UTF-7";
  return "CP" + std::to_string(code_page);
}

// iconv descriptors carry conversion state, so each thread keeps its own
// pair per code page; opening them costs far more than a conversion.
class ThreadConverters {
 public:
  struct Pair {
    // Either member of a pair may be kNoConverter when iconv_open failed; the two are opened and
    // checked independently.
    iconv_t decode = kNoConverter;  // code page -> UTF-16LE
    iconv_t encode = kNoConverter;  // UTF-16LE -> code page
  };

  ThreadConverters() = default;
  ThreadConverters(const ThreadConverters&) = delete;
  ThreadConverters& operator=(const ThreadConverters&) = delete;
  // Closes only the descriptors that actually opened. Because the object is thread_local, this
  // runs at thread exit.
  ~ThreadConverters() {
    for (auto& [code_page, pair] : pairs_) {
      if (pair.decode != kNoConverter) iconv_close(pair.decode);
      if (pair.encode != kNoConverter) iconv_close(pair.encode);
    }
  }

  const Pair& For(unsigned code_page) {
    // Mapping 0 and 1 to 932 makes the three CP932 code pages share one map entry and one pair of
    // descriptors.
    if (IsAnsiCompatible(code_page)) code_page = kCodePageShiftJis;
    auto it = pairs_.find(code_page);
    if (it == pairs_.end()) {
      const std::string name = IconvName(code_page);
      Pair pair;
      pair.decode = iconv_open("UTF-16LE", name.c_str());
      pair.encode = iconv_open(name.c_str(), "UTF-16LE");
      // A pair is stored even when the opens failed, so each thread tries an unknown code page
      // only once. The returned reference stays valid across later inserts, because unordered_map
      // never moves its elements.
      it = pairs_.emplace(code_page, pair).first;
    }
    return it->second;
  }

 private:
  std::unordered_map<unsigned, Pair> pairs_;
};

ThreadConverters& Converters() {
  // Each thread gets its own descriptors, so their conversion state is never shared and no lock is
  // needed.
  thread_local ThreadConverters converters;
  return converters;
}

bool IsAscii(std::string_view bytes) {
  for (unsigned char b : bytes) {
    if (b >= 0x80) return false;
  }
  return true;
}

bool IsAscii(std::u16string_view text) {
  for (char16_t u : text) {
    if (u >= 0x80) return false;
  }
  return true;
}

// How many bytes one undecodable character takes: a well-formed but
// unassigned Shift-JIS pair is one character, so its trail byte is not read
// again as a character of its own.
size_t UndecodableLength(unsigned code_page, const char* at, size_t left) {
  if (!IsAnsiCompatible(code_page) || left < 2) return 1;
  const auto lead = static_cast<unsigned char>(at[0]);
  const auto trail = static_cast<unsigned char>(at[1]);
  const bool is_lead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
  const bool is_trail = trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
  return is_lead && is_trail ? 2 : 1;
}

std::u16string IconvDecode(iconv_t cd, unsigned code_page, std::string_view bytes) {
  std::u16string out;
  // Resets the shift state, since the descriptor is reused by every call on this thread and a
  // UTF-7 conversion may have ended mid-sequence.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  char16_t buffer[512];
  bool flushed = false;
  while (!flushed) {
    char* out_ptr = reinterpret_cast<char*>(buffer);
    size_t out_left = sizeof(buffer);
    size_t rc;
    if (in_left > 0) {
      rc = iconv(cd, &in, &in_left, &out_ptr, &out_left);
    } else {
      // Ends a stateful encoding's pending sequence.
      rc = iconv(cd, nullptr, nullptr, &out_ptr, &out_left);
      // The flush is repeated only while the buffer was too small for its output.
      flushed = rc != static_cast<size_t>(-1) || errno != E2BIG;
    }
    out.append(buffer, (sizeof(buffer) - out_left) / sizeof(char16_t));
    // On success or a full buffer (E2BIG), the produced units have already been appended, so the
    // loop simply goes round again; once in_left reaches 0 the next pass flushes.
    if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
    if (errno == EILSEQ && in_left > 0) {
      out.push_back(kReplacementUnit);
      const size_t skipped = UndecodableLength(code_page, in, in_left);
      in += skipped;
      in_left -= skipped;
    } else if (errno == EINVAL && in_left > 0) {
      // A sequence cut off by the end of the input.
      out.push_back(kReplacementUnit);
      // Clearing in_left sends the next pass to the flush branch.
      in_left = 0;
    } else {
      // Any other error ends the conversion, keeping whatever was converted so far.
      break;
    }
  }
  return out;
}

std::string IconvEncode(iconv_t cd, std::u16string_view text) {
  std::string out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  const char16_t* unit = text.data();
  const char16_t* const end = text.data() + text.size();
  char buffer[1024];
  bool flushed = false;
  while (!flushed) {
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(unit));
    size_t in_left = static_cast<size_t>(end - unit) * sizeof(char16_t);
    char* out_ptr = buffer;
    size_t out_left = sizeof(buffer);
    size_t rc;
    if (in_left > 0) {
      rc = iconv(cd, &in, &in_left, &out_ptr, &out_left);
      // in_left is in bytes, so the position is recomputed in units; with 10 units and 6 bytes
      // left, unit becomes end - 3, the unit iconv stopped at.
      unit = end - in_left / sizeof(char16_t);
    } else {
      rc = iconv(cd, nullptr, nullptr, &out_ptr, &out_left);
      flushed = rc != static_cast<size_t>(-1) || errno != E2BIG;
    }
    out.append(buffer, sizeof(buffer) - out_left);
    if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
    if ((errno == EILSEQ || errno == EINVAL) && unit < end) {
      // Unmappable character, lone surrogate, or a high surrogate at the end:
      // one "?" for the whole character.
      out.push_back(kUnmappableByte);
      const bool pair = unit + 1 < end && IsHighSurrogate(unit[0]) && IsLowSurrogate(unit[1]);
      unit += pair ? 2 : 1;
    } else {
      break;
    }
  }
  return out;
}

// find returns npos when there is no NUL, and substr then keeps the whole text.
std::string_view UpToNul(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

std::u16string_view UpToNul(std::u16string_view text) { return text.substr(0, text.find(u'\0')); }

}  // namespace

std::u16string Utf8ToWide(std::string_view bytes) {
  std::u16string out;
  // UTF-8 never has fewer bytes than UTF-16 has units, so this reservation is always enough.
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t i = 0;
  while (i < bytes.size()) {
    if (p[i] < 0x80) {
      out.push_back(p[i++]);
      continue;
    }
    const Utf8Sequence seq = DecodeUtf8Sequence(p + i, bytes.size() - i);
    i += seq.length;
    if (!seq.valid) {
      out.push_back(kReplacementUnit);
    } else if (seq.code_point >= 0x10000) {
      // For U+1F600, v is 0xF600, which gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
      const char32_t v = seq.code_point - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(seq.code_point));
    }
  }
  return out;
}

std::string WideToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // The inverse of Utf8ToWide: 0xD83D followed by 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200
      // = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
      c = kReplacementUnit;
    }
    AppendUtf8(c, out);
  }
  return out;
}

std::string WideToMultiByte(std::u16string_view text, unsigned code_page) {
  if (code_page == kCodePageUtf8) return WideToUtf8(text);
  if (text.empty()) return {};
  // Every unit below 0x80 is written as the byte of the same value, without going through iconv.
  if (IsAnsiCompatible(code_page) && IsAscii(text)) return std::string(text.begin(), text.end());
  const iconv_t cd = Converters().For(code_page).encode;
  if (cd == kNoConverter) return {};
  return IconvEncode(cd, text);
}

std::u16string CodePageToWide(std::string_view bytes, unsigned code_page) {
  if (code_page == kCodePageUtf8) return Utf8ToWide(bytes);
  if (bytes.empty()) return {};
  if (IsAnsiCompatible(code_page) && IsAscii(bytes)) {
    return std::u16string(bytes.begin(), bytes.end());
  }
  const iconv_t cd = Converters().For(code_page).decode;
  if (cd == kNoConverter) return {};
  return IconvDecode(cd, code_page, bytes);
}

std::string WideToOem(std::u16string_view text) {
  return WideToMultiByte(UpToNul(text), kCodePageOem);
}

std::u16string AnsiToWide(std::string_view bytes) {
  return CodePageToWide(UpToNul(bytes), kCodePageAnsi);
}

std::string CodePageToUtf8(std::string_view bytes, unsigned code_page) {
  // Returns the input without reading it as UTF-8, so invalid bytes pass through unchanged.
  if (code_page == kCodePageUtf8) return std::string(bytes);
  return WideToUtf8(CodePageToWide(bytes, code_page));
}

std::string ShiftJisToUtf8(std::string_view bytes) {
  return CodePageToUtf8(bytes, kCodePageShiftJis);
}

std::string Utf8ToCodePage(std::string_view bytes, unsigned code_page) {
  if (code_page == kCodePageUtf8) return std::string(bytes);
  return WideToMultiByte(Utf8ToWide(bytes), code_page);
}

std::string Utf8ToShiftJis(std::string_view bytes) {
  return Utf8ToCodePage(bytes, kCodePageShiftJis);
}

// Little-endian "A\0" gives 0x0041. The condition i + 1 < size stops before an odd last byte.
std::u16string Utf16FromBytes(std::string_view bytes, bool big_endian) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    text.push_back(big_endian ? char16_t(first << 8 | second) : char16_t(second << 8 | first));
  }
  return text;
}

std::u32string Utf8ToUtf32(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  ForEachUtf32(bytes, [&](char32_t c) { out.push_back(c); });
  return out;
}

// Each branch masks the value into the bits its form has room for: 0x7FFFFFFF takes the four-byte
// branch, keeps its low 21 bits and is written as F7 BF BF BF.
std::string Utf32ToUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (c <= 0x7F) {
      out.push_back(static_cast<char>(c));
    } else if (c <= 0x7FF) {
      out.push_back(static_cast<char>(0xC0 | ((c >> 6) & 0x1F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c <= 0xFFFF) {
      out.push_back(static_cast<char>(0xE0 | ((c >> 12) & 0x0F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | ((c >> 18) & 0x07)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::u32string Utf8ToU32String(std::string_view bytes) {
  // Cutting at the first NUL before decoding means a malformed sequence after a NUL does not
  // throw.
  bytes = UpToNul(bytes);
  std::u32string out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t i = 0;
  while (i < bytes.size()) {
    const Utf8Sequence seq = DecodeUtf8Sequence(p + i, bytes.size() - i);
    if (!seq.valid) throw std::range_error("bad conversion");
    out.push_back(seq.code_point);
    i += seq.length;
  }
  return out;
}

bool LooksLikeUtf16Le(const ByteSample& sample) {
  if (sample.size() < 2) return false;
  size_t zeros = 0;
  for (size_t i = 1; i < sample.size(); i += 2) zeros += sample[i] == 0;
  // With 10 bytes the threshold is 2, so 3 zeros count as UTF-16 and 2 do not.
  return zeros > sample.size() / 5;
}

bool LooksLikeUtf16Be(const ByteSample& sample) {
  if (sample.size() < 2) return false;
  size_t zeros = 0;
  for (size_t i = 0; i < sample.size(); i += 2) zeros += sample[i] == 0;
  return zeros > sample.size() / 5;
}

bool IsValidUtf8Sample(ByteSample& sample) {
  const size_t n = sample.size();
  if (n == 0) return true;
  // How many trailing bytes each try leaves out, and whether the sample is
  // long enough for that try.
  const struct {
    size_t dropped;
    bool allowed;
  } tries[] = {{0, true}, {1, n >= 2}, {2, n > 2}, {3, n >= 4}};
  for (const auto& attempt : tries) {
    if (!attempt.allowed) continue;
    if (IsStrictUtf8(sample.data(), n - attempt.dropped)) {
      sample.resize(n - attempt.dropped);
      return true;
    }
  }
  return false;
}

bool LooksLikeUtf8(std::u16string_view text) {
  std::int64_t pending = 0;
  for (char16_t unit : text) {
    const unsigned low = unit & 0xFF;
    if ((low & 0x80) == 0) {
      pending = 0;
    } else if ((low & 0xE0) == 0xC0) {
      pending = 1;
    } else if ((low & 0xF0) == 0xE0) {
      pending = 2;
    } else if ((low & 0xF8) == 0xF0) {
      pending = 3;
    } else if ((low & 0xC0) == 0x80) {
      --pending;
    } else {
      return false;
    }
  }
  return pending == 0;
}

std::u16string FormatDoubleW(double value) {
  // Wide enough for the largest finite double in fixed notation.
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
  return std::u16string(buffer, result.ptr);
}

}  // namespace quorvane
