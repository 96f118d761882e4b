// Pure path-text functions: the "\\?\" long-path forms the page's Windows
// paths may carry, and the name and extension of a path. None of them
// touches the file system.
#ifndef VELMORA_COMMON_FILE_PATH_H_
#define VELMORA_COMMON_FILE_PATH_H_

#include <string>
#include <string_view>

namespace quorvane {

// "\\?\" + path, without looking at what the path already holds.
std::u16string ToLongPathW(std::u16string_view path);
std::string ToLongPathA(std::string_view path);

// The rule-based extended-length form: unchanged when empty or already
// prefixed; "\\server\share" becomes "\\?\UNC\server\share"; a drive path
// ("X:\" or "X:/") gets "\\?\"; anything else is unchanged. The Drive variant
// also requires X to be a letter.
std::u16string ToExtendedLengthPath(std::u16string_view path);
std::u16string ToExtendedLengthDrivePath(std::u16string_view path);

// The path without one leading "\\?\". Every file wrapper calls the system
// on this plain form only: trying a second spelling could reach another file.
std::string StripLongPathPrefix(std::string_view path);
std::u16string StripLongPathPrefix(std::u16string_view path);

// The text after the last "\" or "/"; the whole path when it holds neither.
std::u16string FileNameFromPath(std::u16string_view path);
std::string FileNameFromPath(std::string_view path);

// The extension of the path's file name without its dot, by the standard
// library's rules ("a.tar.gz" -> "gz", ".profile" -> "", "name." -> "");
// the name is cut at its first ":" (an alternate stream name).
std::u16string FileExtensionFromPath(std::u16string_view path);
std::string FileExtensionFromPath(std::string_view path);

}  // namespace quorvane

#endif  // VELMORA_COMMON_FILE_PATH_H_
