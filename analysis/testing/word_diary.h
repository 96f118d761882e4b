// Real encrypted diaries for the word-analysis tests: a program folder with
// the analyser's files, whose user dictionary adds made-up nouns with chosen
// base forms, and an AppCore in which the diaries are open.
#ifndef VELMORA_ANALYSIS_TESTING_WORD_DIARY_H_
#define VELMORA_ANALYSIS_TESTING_WORD_DIARY_H_

#include <stdio.h>

#include <string>
#include <vector>

#include "analysis/testing/mecab_program_folder.h"
#include "common/cipher_text.h"
#include "common/text_conversion.h"
#include "core/app_core.h"
#include "core/data_source.h"
#include "core/database_connection.h"
#include "core/testing/temp_diary.h"

namespace quorvane {
namespace testing {

// Surfaces whose base forms differ from them, so that tests can place two
// nouns side by side that the system dictionary would read as one word:
//   トキオ 東京, ガクエン 大学, ヴィジュ Visual, スタジ Studio.
inline constexpr char kWordTestNouns[] =
    "トキオ,1285,1285,500,名詞,固有名詞,地域,一般,*,*,東京,トウキョウ,トーキョー\n"
    "ガクエン,1285,1285,500,名詞,一般,*,*,*,*,大学,ダイガク,ダイガク\n"
    "ヴィジュ,1285,1285,500,名詞,一般,*,*,*,*,Visual,ビジュアル,ビジュアル\n"
    "スタジ,1285,1285,500,名詞,一般,*,*,*,*,Studio,スタジオ,スタジオ\n";

class WordDiaries {
 public:
  WordDiaries() { program_.AddUserDictionary(kWordTestNouns); }
  ~WordDiaries() {
    for (const std::u16string& path : opened_) SQLClose(core_, path);
  }

  // An encrypted diary `name` with one entry per text (guid "g<i>"), open in
  // core(); its data source.
  DataSource Create(const std::string& name, const std::vector<std::string>& texts) {
    const std::u16string path = Utf8ToWide(program_.temp() / name);
    std::vector<SqlStatementObject> statements = DiarySchemaStatements();
    for (std::size_t i = 0; i < texts.size(); ++i) {
      statements.push_back({"INSERT INTO logs(date, guid, user, text, html) VALUES(?, ?, ?, ?, ?);",
                            {EntryDate(i), "g" + std::to_string(i), std::string("me"), texts[i],
                             "<p>" + texts[i] + "</p>"}});
    }
    if (!SQLCreate(core_, path, WideBytesToBase64(u"pass"), statements, true, 1000)) return {};
    opened_.push_back(path);
    return {path, WideBytesToBase64(u"pass"), u"me"};
  }

  // An encrypted diary `name` filled by `rows` (statements on the empty
  // schema), open in core(); its data source.
  DataSource CreateWithRows(const std::string& name, const std::vector<SqlStatementObject>& rows) {
    const std::u16string path = Utf8ToWide(program_.temp() / name);
    std::vector<SqlStatementObject> statements = DiarySchemaStatements();
    statements.insert(statements.end(), rows.begin(), rows.end());
    if (!SQLCreate(core_, path, WideBytesToBase64(u"pass"), statements, true, 1000)) return {};
    opened_.push_back(path);
    return {path, WideBytesToBase64(u"pass"), u"me"};
  }

  // A data source for a diary that is not open.
  DataSource Closed() const { return {Utf8ToWide(program_.temp() / "closed.db"), u"", u"me"}; }

  AppCore& core() { return core_; }
  const std::string& folder() const { return program_.base(); }
  const MecabProgramFolder& program() const { return program_; }

 private:
  // One entry a day from 2020-01-01 (28-day months are enough here).
  static std::string EntryDate(std::size_t i) {
    char date[32];
    snprintf(date, sizeof date, "2020-%02zu-%02zu 12:00:00", 1 + i / 28 % 12, 1 + i % 28);
    return date;
  }

  MecabProgramFolder program_;
  AppCore core_;
  std::vector<std::u16string> opened_;
};

}  // namespace testing
}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_TESTING_WORD_DIARY_H_
