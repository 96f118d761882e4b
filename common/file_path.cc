/*
 * Pure text operations on Windows-style paths, templated over char and char16_t. They add or strip
 * the "\\?\" prefix, turn UNC and drive paths into their extended-length form, and take a path's
 * final name and extension. Narrow and UTF-16 overloads forward to the same helpers, and nothing
 * touches the file system.
 */
#include "common/file_path.h"

namespace quorvane {
namespace {

// True only for exactly "\\?\" at the very start; "\\?" alone is too short.
template <typename Char>
bool HasLongPathPrefix(std::basic_string_view<Char> path) {
  return path.size() >= 4 && path[0] == '\\' && path[1] == '\\' &&
         path[2] == '?' && path[3] == '\\';
}

template <typename Char>
std::basic_string<Char> LongPrefix() {
  return {Char('\\'), Char('\\'), Char('?'), Char('\\')};
}

bool IsAsciiLetter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// require_letter limits the drive form to ASCII letters, so "1:\x" gets a prefix only when it is
// false.
std::u16string ExtendedLength(std::u16string_view path, bool require_letter) {
  if (path.empty() || HasLongPathPrefix(path)) return std::u16string(path);
  if (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\') {
    // Drops one of the two leading backslashes: "\\srv\share" becomes "\\?\UNC\srv\share".
    return u"\\\\?\\UNC" + std::u16string(path.substr(1));
  }
  // A separator must follow the colon. "C:x" and "C:" are drive-relative and stay unchanged.
  if (path.size() > 2 && path[1] == u':' &&
      (path[2] == u'\\' || path[2] == u'/') &&
      (!require_letter || IsAsciiLetter(path[0]))) {
    return LongPrefix<char16_t>() + std::u16string(path);
  }
  return std::u16string(path);
}

template <typename Char>
std::basic_string<Char> StripPrefix(std::basic_string_view<Char> path) {
  if (HasLongPathPrefix(path)) path.remove_prefix(4);
  return std::basic_string<Char>(path);
}

template <typename Char>
std::basic_string_view<Char> NamePart(std::basic_string_view<Char> path) {
  // Searches for either separator, so paths that mix "/" and "\" split at whichever comes last.
  const auto cut = path.find_last_of(std::basic_string_view<Char>(
      std::basic_string<Char>{Char('\\'), Char('/')}));
  if (cut == std::basic_string_view<Char>::npos) return path;
  return path.substr(cut + 1);
}

template <typename Char>
std::basic_string<Char> Extension(std::basic_string_view<Char> path) {
  // A drive ("X:") is a root name, not part of the file name.
  if (path.size() >= 2 && path[1] == Char(':') && IsAsciiLetter(path[0])) {
    path.remove_prefix(2);
  }
  std::basic_string_view<Char> name = NamePart(path);
  // The name is cut at its first colon: "a.txt:stream" gives "a.txt".
  name = name.substr(0, name.find(Char(':')));
  if (name.size() == 1 && name[0] == Char('.')) return {};
  if (name.size() == 2 && name[0] == Char('.') && name[1] == Char('.')) return {};
  const auto dot = name.rfind(Char('.'));
  // A dot at position 0 marks a name like ".profile", not an extension. A trailing dot gives an
  // empty extension: "name." has its dot at 4, and substr(5) is empty.
  if (dot == std::basic_string_view<Char>::npos || dot == 0) return {};
  return std::basic_string<Char>(name.substr(dot + 1));
}

}  // namespace

std::u16string ToLongPathW(std::u16string_view path) {
  return LongPrefix<char16_t>() + std::u16string(path);
}

std::string ToLongPathA(std::string_view path) {
  return LongPrefix<char>() + std::string(path);
}

std::u16string ToExtendedLengthPath(std::u16string_view path) {
  return ExtendedLength(path, false);
}

std::u16string ToExtendedLengthDrivePath(std::u16string_view path) {
  return ExtendedLength(path, true);
}

std::string StripLongPathPrefix(std::string_view path) { return StripPrefix(path); }

std::u16string StripLongPathPrefix(std::u16string_view path) {
  return StripPrefix(path);
}

std::u16string FileNameFromPath(std::u16string_view path) {
  return std::u16string(NamePart(path));
}

std::string FileNameFromPath(std::string_view path) {
  return std::string(NamePart(path));
}

std::u16string FileExtensionFromPath(std::u16string_view path) {
  return Extension(path);
}

std::string FileExtensionFromPath(std::string_view path) { return Extension(path); }

}  // namespace quorvane
