// A diary exported as JSON with its files and imported into a fresh diary:
// the texts, dates, properties and file bytes arrive as they left, the
// files under new guids that the entries' markup and lists name.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/string_util.h"
#include "core/sql_query.h"
#include "export/testing/export_diary.h"
#include "import/appear_records.h"
#include "import/import_records.h"
#include "import/import_task_kinds.h"

namespace quorvane {
namespace testing {
namespace {

// Three file contents whose sizes run from one byte to 70000. StoredOnce finds each one by its MD5
// in the fresh diary, so the three must hash differently.
const std::string kPicture = PatternBytes(3000, 21);
const std::string kEmbed = PatternBytes(1, 22);
const std::string kMemo = PatternBytes(70000, 23);

// Uppercase hex, two digits per byte with the high nibble first, so the bytes 0x0A 0xFF become
// "0AFF". This matches the uppercase text that SQLite's hex() gives a blob, which StoredOnce
// compares it with.
std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : bytes) hex += {kDigits[c >> 4], kDigits[c & 15]};
  return hex;
}

// Fills the source diary (diary_) with entries and files and opens a second, empty diary, fresh_,
// for each import to fill. The suite runs once for each ExportDiaryKind parameter.
class ExportRoundTripTest : public ExportDiaryTest {
 protected:
  void SetUp() override {
    ExportDiaryTest::SetUp();
    // Stops before any entry is added when the base SetUp failed fatally.
    if (HasFatalFailure()) return;
    // Registers the import task kinds on the core's task factories before any test begins an
    // import or an analysis.
    RegisterImportTaskKinds(core_.task_factories());
    // This entry fills every field. Its markup names i1 by an img data-guid and e1 by an embed
    // guid. Its text holds a newline, quotes, a backslash and a slash. Its property list mixes a
    // string, a number with a numbers array and an expression, and a boolean.
    AddEntry({.date = "2024-03-01 09:15:00",
              .modified = "2024-03-02 10:00:00",
              .color = "#123456",
              .html = "<p>本文</p><img data-guid=\"i1\" src=\"x\">"
                      "<div data-filename=\"埋め込み.pdf\" data-embed-file-guid=\"e1\"></div>",
              .text = "日記の本文\n二行目 \"quote\" \\ back/slash",
              .svg = "<svg><path d=\"M0 0\"/></svg>",
              .image = R"([{"filename":"photo.png","guid":"i1"}])",
              .attach = R"([{"filename":"memo.txt","guid":"a1"}])",
              .property = R"([{"name":"天気","value":"晴れ"},)"
                          R"({"name":"temp","value":21.5,"numbers":[1,2.5],"expression":"x/2"},)"
                          R"({"name":"done","value":true}])"});
    // An entry with empty text and nothing else. The text round trip filters it out with `text <>
    // ''`.
    AddEntry({.date = "2024-03-01 22:00:00", .modified = "2024-03-01 22:00:00", .text = ""});
    // Sets property to an explicit "[]", where the other entries may leave it NULL. The first test
    // reads NULL as "[]" through ifnull.
    AddEntry({.date = "2024-03-05 07:00:00",
              .modified = "2024-03-05 07:00:00",
              .html = "朝",
              .text = "朝",
              .property = "[]"});
    // Stores each file under the guid its entry lists, with a stored type. The imported image list
    // shows "i1.png" rather than the listed "photo.png", while the attach list keeps "memo.txt".
    StoreFile("i1", "png", kPicture);
    StoreFile("e1", "pdf", kEmbed);
    StoreFile("a1", "txt", kMemo);
    // The third argument depends on the kind: u"other" for the encrypted run and empty for the
    // plain one.
    fresh_.emplace(core_, folder_, GetParam() == ExportDiaryKind::kEncrypted ? u"other" : u"",
                   "fresh.db");
    ASSERT_TRUE(fresh_->created());
  }
  void TearDown() override {
    ExportDiaryTest::TearDown();
    // Closes the fresh diary after the base TearDown, since the fixture opened it on top of the
    // base's own diary.
    SQLClose(core_, fresh_->path());
  }

  // Returns the first column of each row as text. A column that is not a string becomes "<null>",
  // which is why queries append `|| ''` to counts. A failed query gives the single row "<failed>",
  // so the comparison fails and shows it.
  std::vector<std::string> Rows(const std::u16string& diary, const std::string& sql) {
    std::vector<std::string> rows;
    const auto selected = SQLSelect(core_, diary, sql);
    if (!selected) return {"<failed>"};
    for (const SqlRow& row : *selected) {
      const SqlValue& value = row.columns()[0].value;
      rows.push_back(std::holds_alternative<std::string>(value) ? std::get<std::string>(value)
                                                                : "<null>");
    }
    return rows;
  }

  // An import of what `folder` holds into the fresh diary, without a date
  // pattern.
  ImportExecuteRequest ImportFrom(const std::string& folder) {
    ImportExecuteRequest request;
    request.user_name = u"me";
    request.path = fresh_->path();
    // The export folder becomes the import's source, in wide characters.
    request.source_paths = Utf8ToWide(folder);
    request.dominant_result = std::make_shared<const DominantResult>();
    return request;
  }

  // Returns false when the task cannot start or leaves no result. WaitIdle comes first so the
  // result is in place before it is popped.
  bool RunImport(const ImportExecuteRequest& request, TaskResult& result) {
    if (!core_.BeginImportExecute(request)) return false;
    WaitIdle();
    return core_.PopTaskResult(result);
  }

  // The export in `folder` imported as JSON.
  bool ImportJson(const std::string& folder, TaskResult& result) {
    ImportExecuteRequest request = ImportFrom(folder);
    request.diary_extensions = u"json";
    request.kind = u"json";
    // The JSON import passes -1 for year, month and day. The text import below passes the
    // 2001-02-03 it was analysed with instead.
    request.year = request.month = request.day = -1;
    return RunImport(request, result);
  }

  // The guid of the fresh diary's one file holding `bytes`, checked whole
  // and counted `referred` times; "" when there is not exactly one.
  std::string StoredOnce(const std::string& bytes, int referred) {
    // Looks the file up by its MD5 hash column. On failure the EXPECT prints the hash, so the
    // missing content can be named.
    const std::vector<std::string> guid =
        Rows(fresh_->path(), "SELECT guid FROM files WHERE hash = '" + OpenSslMd5Hex(bytes) + "'");
    EXPECT_EQ(guid.size(), 1u) << OpenSslMd5Hex(bytes);
    if (guid.size() != 1) return "";
    // Checks the blob inside SQL by comparing hex(blob) with Hex(bytes), because Rows returns text
    // only. The reference count is appended as text, so one whole file counted once reads
    // "same|1".
    EXPECT_EQ(Rows(fresh_->path(), "SELECT (CASE WHEN hex(blob) = '" + Hex(bytes) +
                                       "' THEN 'same' ELSE 'differs' END) || '|' || referred "
                                       "FROM files WHERE guid = '" +
                                       guid[0] + "'"),
              (std::vector<std::string>{"same|" + std::to_string(referred)}))
        << guid[0];
    return guid[0];
  }

  std::optional<StoredFilesDiary> fresh_;
};

TEST_P(ExportRoundTripTest, AnExportedDiaryImportsWhole) {
  const std::string out = NewOutputFolder();
  // Exports every entry as JSON, with no date range.
  ASSERT_EQ(Export(out, {.format = "json"}).status, 0);

  TaskResult result;
  ASSERT_TRUE(ImportJson(out, result));
  EXPECT_EQ(result.error, 0) << WideToUtf8(result.text);
  // Three entries are in the source, so the summary must report three successes and no failures.
  EXPECT_TRUE(WideToUtf8(result.text).ends_with("${Succeed}: 3 /   ${Fail}: 0"));

  // Compares each column row by row in date order. All three dates differ, so both diaries list
  // the rows in the same order.
  for (const char* column : {"date", "modified", "text", "svg"}) {
    const std::string sql = std::string("SELECT ") + column + " FROM logs ORDER BY date";
    EXPECT_EQ(Rows(fresh_->path(), sql), Rows(diary_->path(), sql)) << column;
  }
  // Compares properties after parsing, so only their values count and not how they are spelled. A
  // NULL property in the source counts as an empty list.
  const std::vector<std::string> sources =
      Rows(diary_->path(), "SELECT ifnull(property, '[]') FROM logs ORDER BY date");
  const std::vector<std::string> imported =
      Rows(fresh_->path(), "SELECT property FROM logs ORDER BY date");
  ASSERT_EQ(imported.size(), sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    EXPECT_EQ(ValueTree::parse(imported[i]), ValueTree::parse(sources[i])) << i;
  }

  // Each file once, with its bytes, counted once; the entry names it by the
  // new guid, in its list and in its markup.
  std::map<std::string, std::string> new_guid;
  // Each file is referred to by exactly one entry, so each must be stored once and counted once.
  for (const auto& [old_guid, bytes] :
       std::map<std::string, std::string>{{"i1", kPicture}, {"e1", kEmbed}, {"a1", kMemo}}) {
    new_guid[old_guid] = StoredOnce(bytes, 1);
  }
  // The image list takes the exported name, guid plus stored type ("i1.png"), while the attach
  // list below keeps the user's "memo.txt".
  EXPECT_EQ(
      Rows(fresh_->path(), "SELECT image FROM logs WHERE image IS NOT NULL"),
      (std::vector<std::string>{R"([{"filename":"i1.png","guid":")" + new_guid["i1"] + R"("}])"}));
  EXPECT_EQ(Rows(fresh_->path(), "SELECT attach FROM logs WHERE attach IS NOT NULL"),
            (std::vector<std::string>{R"([{"filename":"memo.txt","guid":")" + new_guid["a1"] +
                                      R"("}])"}));
  // Builds the expected markup from the source markup. The quotes are included in each replacement
  // so that only the quoted attribute values change and not any other text holding the same
  // letters.
  std::string html = Rows(diary_->path(), "SELECT html FROM logs ORDER BY date LIMIT 1")[0];
  ReplaceAll(html, "\"i1\"", "\"" + new_guid["i1"] + "\"");
  ReplaceAll(html, "\"e1\"", "\"" + new_guid["e1"] + "\"");
  EXPECT_EQ(Rows(fresh_->path(), "SELECT html FROM logs ORDER BY date LIMIT 1")[0], html);
}

// The export names each file by its stored type ("p1.png") while the
// entry's reference keeps the user's extension ("A.PNG"): the import finds
// the file whatever the case of either, and each file arrives once, whole,
// counted for every entry that refers to it.
TEST_P(ExportRoundTripTest, FilesWithCapitalExtensionsComeBackWhole) {
  const std::string picture = PatternBytes(5000, 31);
  const std::string photo = PatternBytes(4000, 32);
  const std::string note = PatternBytes(300, 33);
  // Entry one lists p1 as an image named "A.PNG" and b1 as an attachment named "b.Jpg". Its markup
  // refers to p1 and to c1, whose embed carries "c.TXT".
  AddEntry({.date = "2024-06-01 08:00:00",
            .html = "<img data-guid=\"p1\" src=\"x\">"
                    "<div data-filename=\"c.TXT\" data-embed-file-guid=\"c1\"></div>",
            .text = "one",
            .image = R"([{"filename":"A.PNG","guid":"p1"}])",
            .attach = R"([{"filename":"b.Jpg","guid":"b1"}])"});
  // Entry two refers to the same three files in other roles: b1 in a single-quoted img and in its
  // image list, p1 as an embed, and c1 in its attach list. Each file is therefore referred to by
  // two entries.
  AddEntry({.date = "2024-06-02 08:00:00",
            .html = "<img data-guid='b1'><div data-filename=\"A.PNG\" data-embed-file-guid=\"p1\">"
                    "</div>",
            .text = "two",
            .image = R"([{"filename":"b.Jpg","guid":"b1"}])",
            .attach = R"([{"filename":"c.TXT","guid":"c1"}])"});
  StoreFile("p1", "png", picture);
  StoreFile("b1", "jpg", photo);
  StoreFile("c1", "txt", note);
  const std::string out = NewOutputFolder();
  // The date range keeps only the two June entries, so SetUp's March entries and their files are
  // left out of the export.
  ASSERT_EQ(Export(out, {.format = "json", .from = "2024-06-01", .to = "2024-06-03"}).status, 0);

  TaskResult result;
  ASSERT_TRUE(ImportJson(out, result));
  EXPECT_EQ(result.error, 0) << WideToUtf8(result.text);

  std::map<std::string, std::string> new_guid;
  for (const auto& [old_guid, bytes] :
       std::map<std::string, std::string>{{"p1", picture}, {"b1", photo}, {"c1", note}}) {
    new_guid[old_guid] = StoredOnce(bytes, 2);
  }
  // Exactly three files proves that no file was stored twice and that none of SetUp's files
  // arrived.
  EXPECT_EQ(Rows(fresh_->path(), "SELECT count(*) || '' FROM files"),
            (std::vector<std::string>{"3"}));
  // Concatenates the two lists so that one row covers both. The image lists show the exported
  // names (p1.png, b1.jpg), while the attach lists keep "b.Jpg" and "c.TXT".
  EXPECT_EQ(Rows(fresh_->path(), "SELECT image || '|' || attach FROM logs ORDER BY date"),
            (std::vector<std::string>{
                R"([{"filename":"p1.png","guid":")" + new_guid["p1"] + R"("}]|)" +
                    R"([{"filename":"b.Jpg","guid":")" + new_guid["b1"] + R"("}])",
                R"([{"filename":"b1.jpg","guid":")" + new_guid["b1"] + R"("}]|)" +
                    R"([{"filename":"c.TXT","guid":")" + new_guid["c1"] + R"("}])"}));
  // The guids are replaced in both quote styles, while the data-filename values stay exactly as
  // written.
  EXPECT_EQ(Rows(fresh_->path(), "SELECT html FROM logs ORDER BY date"),
            (std::vector<std::string>{
                "<img data-guid=\"" + new_guid["p1"] +
                    "\" src=\"x\"><div data-filename=\"c.TXT\" data-embed-file-guid=\"" +
                    new_guid["c1"] + "\"></div>",
                "<img data-guid='" + new_guid["b1"] +
                    "'><div data-filename=\"A.PNG\" data-embed-file-guid=\"" + new_guid["p1"] +
                    "\"></div>"}));
}

// Reads one part of the analysis report, giving each missing field a default. A missing regexIndex
// becomes -1, the value the test below rejects for the date part.
AppearPattern PatternFromReport(const nlohmann::json& part) {
  AppearPattern pattern;
  pattern.regexIndex = part.value("regexIndex", -1);
  pattern.regexCapture = part.value("regexCapture", "");
  pattern.leftCount = part.value("leftCount", 0);
  pattern.rightCount = part.value("rightCount", 0);
  pattern.leftText = part.value("leftText", "");
  pattern.rightText = part.value("rightText", "");
  return pattern;
}

// Exported as text, analysed as the page does, and imported with the
// heading form the analysis found: the same texts (the blank line after each
// entry aside) under the same dates.
TEST_P(ExportRoundTripTest, ATextExportImportsWithItsTextsAndDates) {
  // Adds texts with markup-like characters and an ampersand, leading spaces and an inner blank
  // line, dated just before and just after midnight.
  AddEntry({.date = "2024-04-10 23:59:58", .text = "三行の\n日記\n<b>太字</b> & more"});
  AddEntry({.date = "2025-12-31 00:00:01", .text = "  indented\n\nafter a blank line"});
  const std::string out = NewOutputFolder();
  ASSERT_EQ(Export(out, {.format = "text"}).status, 0);

  // Analyses the export the way the page does, with the fallback date 2001-02-03 and the limits
  // given.
  ASSERT_TRUE(core_.BeginImportAnalysis({.paths = Utf8ToWide(out),
                                         .extensions = u"txt;json",
                                         .year = 2001,
                                         .month = 2,
                                         .day = 3,
                                         .single_file_limit = 102400,
                                         .multi_file_limit = 30720,
                                         .report_line_limit = 100}));
  WaitIdle();
  TaskResult analysis;
  ASSERT_TRUE(core_.PopTaskResult(analysis));
  ASSERT_EQ(analysis.error, 0);
  const nlohmann::json report = nlohmann::json::parse(WideToUtf8(analysis.jsonText));
  ASSERT_EQ(report["type"], "text");
  const nlohmann::json& appears = report["appears"];
  // Takes the heading form from the top level of "appears" and the date and time forms from its
  // parts.
  TextAppears chosen{PatternFromReport(appears), PatternFromReport(appears["date"]),
                     PatternFromReport(appears["time"])};
  // Stops and prints the report when the analysis found no date form.
  ASSERT_NE(chosen.date.regexIndex, -1) << appears.dump();

  ImportExecuteRequest request = ImportFrom(out);
  request.diary_extensions = u"txt";
  request.kind = u"text";
  // Passes the same fallback date the analysis used.
  request.year = 2001, request.month = 2, request.day = 3;
  request.text_appears = std::make_shared<const TextAppears>(chosen);
  request.image_extensions = u"png;jpg";
  TaskResult result;
  ASSERT_TRUE(RunImport(request, result));
  EXPECT_EQ(result.error, 0) << WideToUtf8(result.text);

  // Lists "date|text" for each entry with nonempty text. Trailing newlines are removed so that the
  // blank line the text export adds after each entry does not count.
  auto entries = [&](const std::u16string& diary) {
    const auto rows =
        SQLSelect(core_, diary, "SELECT date, text FROM logs WHERE text <> '' ORDER BY date");
    std::vector<std::string> list;
    if (!rows) return list;
    for (const SqlRow& row : *rows) {
      std::string text = std::get<std::string>(*row.Find("text"));
      while (!text.empty() && text.back() == '\n') text.pop_back();
      list.push_back(std::get<std::string>(*row.Find("date")) + "|" + text);
    }
    return list;
  };
  const std::vector<std::string> sources = entries(diary_->path());
  // SetUp's two entries with text plus the two added here make four. The entry with empty text is
  // filtered out.
  ASSERT_EQ(sources.size(), 4u);
  EXPECT_EQ(entries(fresh_->path()), sources);
}

// Runs each test once on a plain diary and once on an encrypted one.
INSTANTIATE_TEST_SUITE_P(Diaries, ExportRoundTripTest,
                         ::testing::Values(ExportDiaryKind::kPlain, ExportDiaryKind::kEncrypted),
                         ExportDiaryKindName);

}  // namespace
}  // namespace testing
}  // namespace quorvane
