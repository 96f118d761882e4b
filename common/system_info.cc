/*
 * Answers questions about the running system: the user's language as a 16-bit id taken from the
 * locale environment variables, the process's resident memory from /proc, fixed English or
 * Japanese texts for a set of error codes, and the installed font families through fontconfig.
 * Language ids and error texts come from constant tables searched linearly; font names come from
 * listing every font and picking one family name for each. No state is kept between calls.
 */
#include "common/system_info.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "common/case_fold.h"
#include "common/text_conversion.h"
#include "common/win_error.h"

namespace quorvane {
namespace {

// Names are compared exactly and case-sensitively against the part of the locale before any "." or
// "@".
struct LanguageRow {
  const char* name;  // "ll" or "ll_CC", lower-case language, upper-case country
  std::uint16_t id;
};

// A language alone stands for its main country (the first row of it).
constexpr LanguageRow kLanguages[] = {
    {"ja", 0x0411},    {"ja_JP", 0x0411}, {"en", 0x0409},    {"en_US", 0x0409}, {"en_GB", 0x0809},
    {"en_AU", 0x0C09}, {"en_CA", 0x1009}, {"en_NZ", 0x1409}, {"en_IE", 0x1809}, {"de", 0x0407},
    {"de_DE", 0x0407}, {"de_CH", 0x0807}, {"de_AT", 0x0C07}, {"fr", 0x040C},    {"fr_FR", 0x040C},
    {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C}, {"es", 0x0C0A},    {"es_ES", 0x0C0A},
    {"es_MX", 0x080A}, {"it", 0x0410},    {"it_IT", 0x0410}, {"pt", 0x0816},    {"pt_PT", 0x0816},
    {"pt_BR", 0x0416}, {"nl", 0x0413},    {"nl_NL", 0x0413}, {"nl_BE", 0x0813}, {"ru", 0x0419},
    {"pl", 0x0415},    {"cs", 0x0405},    {"sv", 0x041D},    {"da", 0x0406},    {"fi", 0x040B},
    {"nb", 0x0414},    {"no", 0x0414},    {"el", 0x0408},    {"tr", 0x041F},    {"hu", 0x040E},
    {"uk", 0x0422},    {"ko", 0x0412},    {"ko_KR", 0x0412}, {"zh", 0x0804},    {"zh_CN", 0x0804},
    {"zh_TW", 0x0404}, {"zh_HK", 0x0C04}, {"zh_SG", 0x1004}, {"th", 0x041E},    {"vi", 0x042A},
    {"id", 0x0421},    {"he", 0x040D},    {"ar", 0x0401},
};

// The answer whenever no row matches or no locale variable is set.
constexpr std::uint16_t kEnglishUnitedStates = 0x0409;

std::optional<std::uint16_t> FindLanguage(std::string_view name) {
  for (const LanguageRow& row : kLanguages) {
    if (name == row.name) return row.id;
  }
  return std::nullopt;
}

// One row per code: its English and Japanese texts, returned by ErrorText.
struct ErrorRow {
  WinError code;
  const char16_t* english;
  const char16_t* japanese;
};

// The codes this program gives the page.
constexpr ErrorRow kErrorTexts[] = {
    {kErrorSuccess, u"The operation completed successfully.", u"この操作を正しく終了しました。"},
    {kErrorInvalidFunction, u"Incorrect function.", u"ファンクションが間違っています。"},
    {kErrorFileNotFound, u"The system cannot find the file specified.",
     u"指定されたファイルが見つかりません。"},
    {kErrorPathNotFound, u"The system cannot find the path specified.",
     u"指定されたパスが見つかりません。"},
    {kErrorTooManyOpenFiles, u"The system cannot open the file.",
     u"ファイルを開くことができません。"},
    {kErrorAccessDenied, u"Access is denied.", u"アクセスが拒否されました。"},
    {kErrorInvalidHandle, u"The handle is invalid.", u"ハンドルが無効です。"},
    {kErrorNotEnoughMemory, u"Not enough memory resources are available to process this command.",
     u"このコマンドを実行するのに十分な記憶域がありません。"},
    {kErrorBadFormat, u"An attempt was made to load a program with an incorrect format.",
     u"間違った形式のプログラムを読み込もうとしました。"},
    {kErrorInvalidData, u"The data is invalid.", u"データが無効です。"},
    {kErrorOutOfMemory, u"Not enough memory resources are available to complete this operation.",
     u"この操作を完了するのに十分な記憶域がありません。"},
    {kErrorNotSameDevice, u"The system cannot move the file to a different disk drive.",
     u"別のディスク ドライブにファイルを移動できません。"},
    {kErrorWriteProtect, u"The media is write protected.",
     u"メディアは書き込み禁止になっています。"},
    {kErrorWriteFault, u"The system cannot write to the specified device.",
     u"指定されたデバイスに書き込めません。"},
    {kErrorReadFault, u"The system cannot read from the specified device.",
     u"指定されたデバイスから読み取れません。"},
    {kErrorGenFailure, u"A device attached to the system is not functioning.",
     u"システムに接続されたデバイスが機能していません。"},
    {kErrorSharingViolation,
     u"The process cannot access the file because it is being used by another process.",
     u"プロセスはファイルにアクセスできません。別のプロセスが使用中です。"},
    {kErrorHandleDiskFull, u"The disk is full.", u"ディスクがいっぱいです。"},
    {kErrorNotSupported, u"The request is not supported.", u"要求はサポートされていません。"},
    {kErrorFileExists, u"The file exists.", u"ファイルが存在します。"},
    {kErrorCannotMake, u"The directory or file cannot be created.",
     u"ディレクトリまたはファイルを作成できません。"},
    {kErrorInvalidParameter, u"The parameter is incorrect.", u"パラメーターが間違っています。"},
    {kErrorOpenFailed, u"The system cannot open the device or file specified.",
     u"指定されたデバイスまたはファイルを開くことができません。"},
    {kErrorDiskFull, u"There is not enough space on the disk.",
     u"ディスクに十分な空き領域がありません。"},
    {kErrorInvalidName, u"The filename, directory name, or volume label syntax is incorrect.",
     u"ファイル名、ディレクトリ名、またはボリューム ラベルの構文が間違っています。"},
    {kErrorDirNotEmpty, u"The directory is not empty.", u"ディレクトリが空ではありません。"},
    {kErrorAlreadyExists, u"Cannot create a file when that file already exists.",
     u"既に存在するファイルを作成することはできません。"},
    {kErrorFilenameExcedRange, u"The filename or extension is too long.",
     u"ファイル名または拡張子が長すぎます。"},
    {kErrorDirectory, u"The directory name is invalid.", u"ディレクトリ名が無効です。"},
    {kErrorCancelled, u"The operation was canceled by the user.",
     u"操作はユーザーによって取り消されました。"},
};

// Family names in fontconfig's order of languages, paired up.
std::u16string ChosenFamilyName(FcPattern* font) {
  FcChar8* name = nullptr;
  FcChar8* language = nullptr;
  const char* wanted[] = {"ja-jp", "ja", "en-us", "en"};
  std::string best;
  // Ranks run from 0 for the most wanted language; starting at the table's size means any wanted
  // language beats having none.
  int best_rank = static_cast<int>(std::size(wanted));
  std::string first;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    const std::string family(reinterpret_cast<const char*>(name));
    // The first family name is the fallback when no name carries a wanted language; it stays empty
    // when the font has no family name at all.
    if (i == 0) first = family;
    std::string lang;
    if (FcPatternGetString(font, FC_FAMILYLANG, i, &language) == FcResultMatch) {
      // Lower-cased so that a tag such as "JA-JP" still matches.
      lang = ToLower(reinterpret_cast<const char*>(language));
    }
    // Only ranks better than the current best are tried, so a later name replaces the choice only
    // with a more wanted language: names in "en" then "ja" end on the "ja" one, rank 1 over rank
    // 3.
    for (int rank = 0; rank < best_rank; ++rank) {
      if (lang == wanted[rank]) {
        best = family;
        best_rank = rank;
        break;
      }
    }
  }
  return Utf8ToWide(best.empty() ? first : best);
}

}  // namespace

std::uint16_t LanguageIdFromLocale(std::string_view locale) {
  // "ll_CC.codeset@modifier": the codeset and modifier play no part.
  const auto end = locale.find_first_of(".@");
  // "de_AT.UTF-8@euro" becomes "de_AT"; with neither "." nor "@", find_first_of gives npos and the
  // whole locale is kept.
  const std::string_view name = locale.substr(0, end);
  if (auto id = FindLanguage(name)) return *id;
  // Falls back to the language alone: "fr_LU" has no row, so "fr" is looked up. A name without "_"
  // is looked up again unchanged.
  if (auto id = FindLanguage(name.substr(0, name.find('_')))) return *id;
  // "C", "POSIX" and an empty locale end here.
  return kEnglishUnitedStates;
}

std::uint16_t UserLanguageId() {
  // The first set, non-empty variable decides alone; if it names no known language the result is
  // the fallback, not the next variable.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return LanguageIdFromLocale(value);
  }
  return kEnglishUnitedStates;
}

std::optional<std::uint64_t> ResidentMemoryBytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t total_pages = 0;
  std::uint64_t resident_pages = 0;
  // The first two fields of statm are the total and resident sizes in pages; a missing or
  // unreadable file gives nullopt.
  if (!(statm >> total_pages >> resident_pages)) return std::nullopt;
  const long page = ::sysconf(_SC_PAGESIZE);
  if (page <= 0) return std::nullopt;
  return resident_pages * static_cast<std::uint64_t>(page);
}

std::u16string ErrorText(std::uint32_t code, bool japanese) {
  for (const ErrorRow& row : kErrorTexts) {
    // The text ends in CRLF; an unknown code gives an empty string without one.
    if (row.code == code) return std::u16string(japanese ? row.japanese : row.english) + u"\r\n";
  }
  return u"";
}

std::vector<std::u16string> GetFontFamilies() {
  std::vector<std::u16string> names;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return names;
  FcPattern* pattern = FcPatternCreate();
  // An empty pattern matches every font, and only the family names and their languages are
  // fetched.
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, nullptr);
  FcFontSet* fonts = (pattern && objects) ? FcFontList(config, pattern, objects) : nullptr;
  if (fonts != nullptr) {
    names.reserve(static_cast<std::size_t>(fonts->nfont));
    for (int i = 0; i < fonts->nfont; ++i) {
      std::u16string name = ChosenFamilyName(fonts->fonts[i]);
      if (!name.empty()) names.push_back(std::move(name));
    }
    // Names were already copied by ChosenFamilyName, so the set can be destroyed here.
    FcFontSetDestroy(fonts);
  }
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  // Several fonts can share a family name, so the sorted list is made unique; sorting is by UTF-16
  // unit value.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace quorvane
