/*
 * Rebuilds the start page's exact text from stored lines and compares a page file's decoded text
 * with it, code unit by code unit. The file name and most lines are stored literals, decoded on
 * every call. The sixth line is empty, and the Japanese line is kept as plain text. Any error
 * while reading counts as a changed page.
 */
#include "host/start_page.h"

#include <exception>

#include "common/file_system.h"
#include "common/stored_literal.h"
#include "common/text_file_loader.h"

namespace quorvane {
namespace {

constexpr StoredLiteral kStartPageFileNameStored("velmora-main.html");

constexpr StoredLiteral kLine1 = u"<!DOCTYPE html>";
constexpr StoredLiteral kLine2 = u"<html lang=\"ja\" xmlns=\"http://www.w3.org/1999/xhtml\">";
constexpr StoredLiteral kLine3 = u"<head>";
constexpr StoredLiteral kLine4 =
    u"    <meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />";
constexpr StoredLiteral kLine5 = u"</head>";
constexpr StoredLiteral kLine7 = u"<body>";
// Kept as plain text: the stored form holds ASCII only.
constexpr std::u16string_view kLine8 =
    u"    <!-- 注意: このファイルを書き換えると正常に起動できなくなる可能性があります -->";
constexpr StoredLiteral kLine9 = u"    <!-- Note: Modifying this file may prevent normal startup. -->";
constexpr StoredLiteral kLine10 = u"</body>";
constexpr StoredLiteral kLine11 = u"</html>";

}  // namespace

std::u16string StartPageTemplate() {
  // Entries are in page order. The loop gives each one line feed, so the text ends in a line feed
  // and holds no carriage return.
  const std::u16string lines[] = {
      DecodeLiteralW(kLine1), DecodeLiteralW(kLine2), DecodeLiteralW(kLine3),
      DecodeLiteralW(kLine4), DecodeLiteralW(kLine5), std::u16string(),
      DecodeLiteralW(kLine7), std::u16string(kLine8), DecodeLiteralW(kLine9),
      DecodeLiteralW(kLine10), DecodeLiteralW(kLine11),
  };
  std::u16string text;
  for (const std::u16string& line : lines) {
    text += line;
    text += u'\n';
  }
  return text;
}

// The template is rebuilt on each call. A file with CR LF ends, an extra final line feed or no
// final line feed differs from it.
bool IsStartPageIntact(std::u16string_view text) { return text == StartPageTemplate(); }

bool CheckStartPageFile(const std::string& folder) {
  // With an empty folder the path would be the bare file name; that case is refused instead.
  if (folder.empty()) return false;
  // The loader of text files folds CR LF into LF; the check must see the
  // line ends as saved, so it decodes the bytes itself.
  try {
    return IsStartPageIntact(ReadAndDecodeTextFile(folder + StartPageFileName(), kReadWholeFile));
  } catch (const std::exception&) {
    return false;
  }
}

std::string StartupFailureText() {
  // One text for the box, Japanese first and English second.
  return "起動ファイルの読み込みに失敗しました。\nFailed to read the startup file.";
}

std::string StartPageFileName() { return DecodeLiteral(kStartPageFileNameStored); }

}  // namespace quorvane
