// Text diaries imported through a real AppCore into real plain and encrypted
// diaries: files written here (iconv makes the other encodings), pictures in
// folders, the rows and stored contents read back, and the removal of the
// import afterwards.
#include "import/text_diary_import.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/scoped_temp_dir.h"
#include "common/shell_command_for_test.h"
#include "common/text_conversion.h"
#include "core/sql_write.h"
#include "core/task_result.h"
#include "core/testing/entry_diary.h"
#include "import/import_task_kinds.h"
#include "import/picked_files.h"
#include "import/text_diary_markup.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::DiaryKind;
using testing::OpenSslMd5;
using testing::RandomBytes;

// These are the import values passed as each request's import_value. DeleteImport is given the
// same string to remove what that import wrote, so the text and JSON imports of one diary need
// different keys.
constexpr char kTextKey[] = R"({"id":"text-1"})";
constexpr char kJsonKey[] = R"({"id":"json-1"})";

// "[2024/01/05] rest": the date between brackets opens an entry.
TextAppears BracketedDates() {
  TextAppears appears;
  // The date is the expression picked by index and capture, with "[" and "]" one each around it,
  // as in kDiary's headings.
  appears.date.regexIndex = 13;
  appears.date.regexCapture = "//";
  appears.date.leftCount = 1;
  appears.date.rightCount = 1;
  appears.date.leftText = "[";
  appears.date.rightText = "]";
  // The heading is copied only after every date field is set, so it carries the brackets too.
  appears.heading = appears.date;
  return appears;
}

// Three headings give three entries. The first picture is written with backslashes and the later
// ones with slashes, yet all must resolve to one stored file. [old/photo.jpg] has the same file
// name in another folder, so the two pictures are told apart by path. The markup line checks what
// survives into html.
const std::string kDiary =
    "[2024/01/05] 朝の散歩\n"
    "walk [photos\\2024\\photo.jpg] done\n"
    "<b>x</b> <script>alert(1)</script> <img src=x onerror=alert(1)>\n"
    "[2024/01/06]\n"
    "second [photos/2024/photo.jpg]\n"
    "[2024/01/07]\n"
    "third [photos/2024/photo.jpg] and [old/photo.jpg]\n";

// Each test runs once on a plain diary and once on an encrypted one. SetUp registers the import
// task kinds so the core can run import and delete tasks.
class TextDiaryImportTest : public testing::EntryDiaryTest {
 protected:
  void SetUp() override {
    EntryDiaryTest::SetUp();
    // Nothing more is set up when the base class skipped this kind or failed.
    if (IsSkipped() || HasFatalFailure()) return;
    RegisterImportTaskKinds(core_.task_factories());
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    // The parent folders are created first, so nested names such as in-UTF-8/photos/2024/photo.jpg
    // need only one call.
    fs::create_directories(fs::path(folder_ / name).parent_path());
    return folder_.WriteFile(name, bytes);
  }
  // `utf8` in `charset` through iconv, after `mark`.
  void WriteEncoded(const std::string& name, const std::string& utf8, const std::string& charset,
                    const std::string& mark) {
    // The target is written with the byte order mark first. iconv's output is appended with ">>",
    // so the mark stays at the start, and the UTF-8 side file is removed afterwards.
    const std::string source = Write(name + ".utf8", utf8);
    const std::string target = Write(name, mark);
    if (RunShell("iconv -f UTF-8 -t " + charset + " " + ShellQuote(source) + " >> " +
                 ShellQuote(target)) != 0)
      throw std::runtime_error("iconv failed for " + charset);
    fs::remove(source);
  }

  // Every request reads .txt files as diaries and png and jpg files as pictures, and splits with
  // BracketedDates. `sources` may join several paths with ';'.
  ImportExecuteRequest Request(const std::string& sources, const std::string& key = kTextKey) {
    ImportExecuteRequest request;
    request.user_name = u"me";
    request.path = path_;
    request.source_paths = Utf8ToWide(sources);
    request.diary_extensions = u"txt";
    request.import_value = Utf8ToWide(key);
    request.year = 2020;
    request.month = 2;
    request.day = 3;
    request.kind = u"text";
    request.dominant_result = std::make_shared<const DominantResult>();
    request.text_appears = std::make_shared<const TextAppears>(BracketedDates());
    request.image_extensions = u"png;jpg";
    return request;
  }

  // The task is started, the result is popped once the core is idle, and the error code comes back
  // with the output. The output still holds its ${...} placeholders, which the tests compare
  // literally.
  std::pair<std::int32_t, std::string> Import(const ImportExecuteRequest& request) {
    EXPECT_TRUE(core_.BeginImportExecute(request));
    const TaskResult result = PopAfterIdle();
    EXPECT_EQ(result.type, kTaskTypeImportExecute);
    return {result.error, WideToUtf8(result.text)};
  }

  std::int32_t DeleteImport(const std::string& key) {
    EXPECT_TRUE(core_.BeginDeleteImport({.path = path_, .import_value = Utf8ToWide(key)}));
    const TaskResult result = PopAfterIdle();
    EXPECT_EQ(result.type, kTaskTypeDeleteImport);
    return result.error;
  }

  struct Row {
    std::string date, text, html, image;
  };
  // Rows are ordered by date, then rowid, so equal dates keep their insertion order. A NULL image
  // reads as "", and a failed select gives an empty list.
  std::vector<Row> Rows() {
    std::vector<Row> rows;
    const auto selected = SQLSelect(core_, path_,
                                    "SELECT date, text, html, ifnull(image, '') AS image FROM "
                                    "logs ORDER BY date, rowid");
    if (!selected) return rows;
    for (const SqlRow& row : *selected) {
      rows.push_back(
          {std::get<std::string>(*row.Find("date")), std::get<std::string>(*row.Find("text")),
           std::get<std::string>(*row.Find("html")), std::get<std::string>(*row.Find("image"))});
    }
    return rows;
  }
  // The stored file is found by the MD5 of its bytes. One character is cut from each end, because
  // Column returns values quoted, as "'mine'" shows further down. Zero or several rows give "<N
  // rows>", so the mismatch is readable.
  std::string GuidOfContent(const std::string& bytes) {
    const std::vector<std::string> guids =
        Column("SELECT guid FROM files WHERE hash = '" + OpenSslMd5(bytes) + "'");
    return guids.size() == 1 ? guids[0].substr(1, guids[0].size() - 2)
                             : "<" + std::to_string(guids.size()) + " rows>";
  }
  std::int32_t Referred(const std::string& guid) {
    return Count("SELECT referred FROM files WHERE guid = '" + guid + "'");
  }
  // A failed statement fails the test and shows its SQL.
  void Exec(const std::string& sql, std::vector<SqlBindValue> values = {}) {
    ASSERT_TRUE(SQLExeStatement(core_, path_, {{sql, std::move(values)}}, true)) << sql;
  }

  // Two contents that are both named photo.jpg in their folders; only their hashes tell the stored
  // files apart.
  const std::string photo_ = RandomBytes(4000, 7);  // photos/2024/photo.jpg
  const std::string old_ = RandomBytes(2500, 8);    // old/photo.jpg
};

std::string Element(const std::string& name, const std::string& guid) {
  return ImageElement(name, guid);
}

// Each encoding imports from its own folder. The delete at the end of each pass empties logs and
// files, and the next pass's Referred counts depend on that.
TEST_P(TextDiaryImportTest, EntriesInEveryEncodingWithPicturesToldApartByTheirPaths) {
  struct Encoding {
    const char* charset;
    const char* mark;
  };
  // The UTF-16 files get their byte order marks; UTF-8 and CP932 are written without one.
  const Encoding encodings[] = {
      {"UTF-8", ""}, {"UTF-16LE", "\xFF\xFE"}, {"UTF-16BE", "\xFE\xFF"}, {"CP932", ""}};
  for (const Encoding& encoding : encodings) {
    SCOPED_TRACE(encoding.charset);
    const std::string in = std::string("in-") + encoding.charset + "/";
    WriteEncoded(in + "diary.txt", kDiary, encoding.charset, encoding.mark);
    Write(in + "photos/2024/photo.jpg", photo_);
    Write(in + "old/photo.jpg", old_);
    const auto [error, output] = Import(Request(folder_ / in));
    EXPECT_EQ(error, 0);
    // Three entries succeed. Two attachments are written, one per distinct content, though both
    // are named photo.jpg. The summary counts entries, not pictures.
    EXPECT_EQ(output,
              "========== ${Importing} ==========\n\n---------- ${StartAsText}\n+ diary.txt\n"
              "  + [${Succeed}] <2024-01-05 00:00:00>\n  + [${Succeed}] <2024-01-06 00:00:00>\n"
              "  + [${Succeed}] <2024-01-07 00:00:00>\n\n---------- ${WriteAttachments}\n"
              "  + [${Succeed}] photo.jpg\n  + [${Succeed}] photo.jpg\n\n"
              "========== ${Complete} ==========\n  ${Succeed}: 3 /   ${Fail}: 0");

    const std::string p = GuidOfContent(photo_);
    const std::string o = GuidOfContent(old_);
    // photos/2024/photo.jpg is mentioned once in each of the three entries (the first time with
    // backslashes), so it has 3 references. old/photo.jpg is mentioned once, so it has 1.
    EXPECT_EQ(Referred(p), 3);
    EXPECT_EQ(Referred(o), 1);
    EXPECT_EQ(Blob(p), photo_);
    EXPECT_EQ(Blob(o), old_);
    const std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].date, "2024-01-05 00:00:00");
    // The heading line loses only "[2024/01/05]", which leaves a leading space. Each mention goes
    // with its brackets, leaving two spaces in "walk  done". The markup line stays exactly as
    // typed.
    EXPECT_EQ(rows[0].text,
              " 朝の散歩\nwalk  done\n<b>x</b> <script>alert(1)</script> "
              "<img src=x onerror=alert(1)>");
    // In the html, lines join with "<br />" and the mention becomes an image element. <b> stays,
    // while the "<" of <script> and <img> is escaped.
    EXPECT_EQ(rows[0].html, " 朝の散歩<br />walk " + Element("photo.jpg", p) +
                                " done<br /><b>x</b> &lt;script>alert(1)&lt;/script> "
                                "&lt;img src=x onerror=alert(1)>");
    EXPECT_EQ(rows[0].image, R"([{"filename":"photo.jpg","guid":")" + p + R"("}])");
    EXPECT_EQ(rows[1].date, "2024-01-06 00:00:00");
    EXPECT_EQ(rows[1].text, "second ");
    EXPECT_EQ(rows[1].html, "second " + Element("photo.jpg", p));
    // The two mentions in the third entry map to two guids, in the order they appear.
    EXPECT_EQ(rows[2].text, "third  and ");
    EXPECT_EQ(rows[2].html, "third " + Element("photo.jpg", p) + " and " + Element("photo.jpg", o));
    EXPECT_EQ(rows[2].image, R"([{"filename":"photo.jpg","guid":")" + p +
                                 R"("},{"filename":"photo.jpg","guid":")" + o + R"("}])");

    // Removing the import must leave no entry and no stored file behind.
    EXPECT_EQ(DeleteImport(kTextKey), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM logs"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM files"), 0);
  }
}

// The names are built to trip a naive rewrite. a$&b.jpg holds "$&", which is a whole-match
// reference in regex replacement text. q"x.jpg holds a quote that could end an attribute. a.jpg is
// the tail of data.jpg.
TEST_P(TextDiaryImportTest, NamesThatLookLikeMarkupOrReplacementsKeepTheirElementsWhole) {
  const std::string names[] = {"a$&b.jpg", "q\"x.jpg", "a.jpg", "data.jpg"};
  for (std::size_t i = 0; i < std::size(names); ++i) {
    // Each file gets its own size and second argument, so the hashes differ. The guid lambda below
    // rebuilds the same bytes from the same arguments.
    Write("in/" + names[i], RandomBytes(100 + i, static_cast<unsigned>(20 + i)));
  }
  Write("in/diary.txt",
        "[2024/03/01]\nsee a$&b.jpg here\nsee q\"x.jpg here\nsee a.jpg and data.jpg here\n");
  const auto [error, output] = Import(Request(folder_ / "in"));
  ASSERT_EQ(error, 0) << output;
  const std::vector<Row> rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  auto guid = [&](std::size_t i) { return GuidOfContent(RandomBytes(100 + i, 20 + i)); };
  EXPECT_EQ(rows[0].html, "see " + Element("a$&b.jpg", guid(0)) + " here<br />see " +
                              Element("q\"x.jpg", guid(1)) + " here<br />see " +
                              Element("a.jpg", guid(2)) + " and " + Element("data.jpg", guid(3)) +
                              " here");
  // Inside the attribute, "&" and '"' are html-escaped, so a name cannot close the attribute
  // early.
  EXPECT_NE(rows[0].html.find(R"(data-original-filename="a$&amp;b.jpg")"), std::string::npos);
  EXPECT_NE(rows[0].html.find(R"(data-original-filename="q&quot;x.jpg")"), std::string::npos);
  // Without brackets, the bare names are what the text loses.
  EXPECT_EQ(rows[0].text, "see  here\nsee  here\nsee  and  here");
}

TEST_P(TextDiaryImportTest, WithoutADateSourceAnEntryIsSkippedAndAFileThatCannotBeReadSaysSo) {
  Write("in/a.txt", "before any heading\n[2024/02/02] one\n");
  Write("in/b.txt", "");
  Write("in/c.txt", "no heading at all\n");
  // A picked path that names nothing (gone before the import ran).
  const auto [error, output] = Import(Request(folder_ / "in" + ";" + folder_ / "d.txt"));
  EXPECT_EQ(error, 0);
  // a.txt's line before the heading makes a headingless entry with no date, which is skipped
  // silently. The empty b.txt and the headingless c.txt add no entry. The missing d.txt is
  // reported as failed, yet the summary's Fail stays 0.
  EXPECT_EQ(output,
            "========== ${Importing} ==========\n\n---------- ${StartAsText}\n"
            "+ a.txt\n  + [${Succeed}] <2024-02-02 00:00:00>\n\n+ b.txt\n\n+ c.txt\n\n"
            "+ d.txt\n  - [${Fail}] d.txt\n\n"
            "========== ${Complete} ==========\n  ${Succeed}: 1 /   ${Fail}: 0");
}

// A text import and a JSON import into a diary that already stores some of
// their files; removing both puts every count back where it was.
TEST_P(TextDiaryImportTest, RemovingImportsRestoresTheCountsOfSharedFiles) {
  // This row has old_'s size and hash and a reference count of 1, and stands for a file the diary
  // already stores.
  Exec(
      "INSERT INTO files(guid, type, size, hash, referred, blob) VALUES('stored-old', 'jpg', ?, "
      "?, 1, ?);",
      {static_cast<std::int32_t>(old_.size()), OpenSslMd5(old_), std::string("")});
  Exec("UPDATE files SET blob = zeroblob(size);");
  Exec(
      "INSERT INTO files(guid, type, size, hash, referred, blob) VALUES('stored-x', 'pdf', 1, "
      "'00', 1, x'00');");
  // The user's own entry (import NULL) refers to stored-old through its image list and to stored-x
  // through an embed element. That makes both counts of 1 correct before either import.
  Exec(
      "INSERT INTO logs(date, modified, guid, user, import, html, text, image, property) "
      "VALUES('2000-01-01 00:00:00', '2000-01-01 00:00:00', 'mine', 'me', NULL, "
      "'<div data-filename=\"x.pdf\" data-embed-file-guid=\"stored-x\"></div>', 'mine', "
      "'[{\"filename\":\"photo.jpg\",\"guid\":\"stored-old\"}]', '[]');");
  // This snapshot of the files table is compared again once both imports are removed.
  const std::vector<std::string> before = FileRows();

  Write("in/diary.txt", kDiary);
  Write("in/photos/2024/photo.jpg", photo_);
  Write("in/old/photo.jpg", old_);
  ASSERT_EQ(Import(Request(folder_ / "in")).first, 0);
  // old/photo.jpg matches stored-old by hash, so its one mention raises the count from 1 to 2.
  EXPECT_EQ(Referred("stored-old"), 2);

  Write("json/export.json",
        nlohmann::json::array(
            {{{"guid", "e1"},
              {"date", "2023-04-05 10:11:12"},
              {"text", "embeds"},
              {"html", R"(<div data-filename="x.pdf" data-embed-file-guid="stored-x"></div>)"}}})
            .dump());
  ImportExecuteRequest json = Request(folder_ / "json", kJsonKey);
  json.kind = u"json";
  json.diary_extensions = u"json";
  ASSERT_EQ(Import(json).first, 0);
  // The JSON entry's embed of stored-x raises that count from 1 to 2.
  EXPECT_EQ(Referred("stored-x"), 2);

  // Removing the text import leaves the own entry and the JSON entry, 2 rows in all. photo_'s
  // file, used only by the text import, is removed with it.
  EXPECT_EQ(DeleteImport(kTextKey), 0);
  EXPECT_EQ(Count("SELECT count(*) FROM logs"), 2);
  EXPECT_EQ(GuidOfContent(photo_), "<0 rows>");
  EXPECT_EQ(DeleteImport(kJsonKey), 0);
  EXPECT_EQ(Column("SELECT guid FROM logs"), (std::vector<std::string>{"'mine'"}));
  EXPECT_EQ(FileRows(), before);
}

// A time pattern whose index names no expression splits nothing and removes
// nothing: the heading keeps its clock time in the text.
TEST_P(TextDiaryImportTest, APatternOutsideTheListRemovesNothing) {
  Write("in/diary.txt", "[2024/01/05] 10:30 walk\nmore\n");
  ImportExecuteRequest request = Request(folder_ / "in");
  TextAppears appears = BracketedDates();
  appears.time.regexIndex = 999;
  appears.time.leftText = " ";
  request.text_appears = std::make_shared<const TextAppears>(appears);
  ASSERT_EQ(Import(request).first, 0);
  const std::vector<Row> rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  // The date still comes from the brackets, with the time left at midnight.
  EXPECT_EQ(rows[0].date, "2024-01-05 00:00:00");
  EXPECT_EQ(rows[0].text, " 10:30 walk\nmore");
}

INSTANTIATE_TEST_SUITE_P(Diaries, TextDiaryImportTest,
                         ::testing::Values(DiaryKind::kPlain, DiaryKind::kEncrypted),
                         testing::DiaryKindName);

// The stage alone on a temporary database of the test's own, whose rows a
// trigger refuses to change: the mentions cannot be put in, so the import
// must fail rather than keep entries without their pictures.
TEST(TextDiaryImportStageTest, ARefusedRewriteFailsTheStage) {
  // One pass with a table that takes updates, one with a trigger that aborts every UPDATE. Entries
  // are inserted either way (succeeded is 2 both times), so only the later rewrite of the mentions
  // can fail.
  for (const bool refuse : {false, true}) {
    SCOPED_TRACE(refuse);
    ScopedTempDir dir;
    dir.WriteFile("diary.txt", "[2024/01/05]\nsee [photo.jpg]\n[2024/01/06]\nand [photo.jpg]\n");
    dir.WriteFile("photo.jpg", "jpeg bytes");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // This table has the columns of the import_logs table the stage writes into.
    std::string sql =
        "CREATE TABLE import_logs(date TEXT, modified TEXT, guid TEXT, user TEXT, import JSON, "
        "color TEXT, html TEXT, text TEXT, svg TEXT, image TEXT, image_count INTEGER, "
        "attach TEXT, attach_count INTEGER, property JSON);";
    if (refuse) {
      sql += "CREATE TRIGGER t BEFORE UPDATE ON import_logs BEGIN SELECT RAISE(ABORT, 'no'); END;";
    }
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    ImportChoices choices;
    choices.owner = {"me", "key"};
    choices.diary_extensions = {"txt"};
    choices.image_extensions = {"jpg"};
    const std::vector<std::string> files = CollectPickedFiles(Utf8ToWide(std::string(dir.path())));
    ImportContents contents({});
    ImportCounts counts;
    std::u16string output;
    // The output sink collects the lines for the failure message. The stop callback never stops
    // the stage.
    TextDiaryImport stage(
        choices, BracketedDates(), db, files, contents, counts,
        [&](std::u16string line) { output += line; }, [] { return false; });
    EXPECT_EQ(stage.Run(), !refuse) << WideToUtf8(output);
    EXPECT_EQ(counts.succeeded, 2u);
    sqlite3_stmt* select = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM import_logs WHERE html LIKE '%<img%'",
                                 -1, &select, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(select), SQLITE_ROW);
    // With the trigger, neither of the two rows holds an image element, because every rewrite was
    // refused.
    EXPECT_EQ(sqlite3_column_int(select, 0), refuse ? 0 : 2);
    sqlite3_finalize(select);
    sqlite3_close(db);
  }
}

// Tag names match in any case, and br passes in all three forms. A tag with attributes has only
// its opening "<" escaped, so the later "</b>" still stays. A bare "<" is escaped. "</b/>" fails,
// since a slash before ">" is allowed only in a start tag. "&", ">" and '"' pass unchanged.
TEST(TextLineToHtmlTest, KeepsOnlyPlainInlineTagsAndBreaks) {
  const std::pair<const char*, const char*> cases[] = {
      {"<b>x</b>", "<b>x</b>"},
      {"<B>x</B> <span>y</span> <br> <br/> <br />", "<B>x</B> <span>y</span> <br> <br/> <br />"},
      {"<script>a</script>", "&lt;script>a&lt;/script>"},
      {"<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)>"},
      {"<b onclick=x>y</b>", "&lt;b onclick=x>y</b>"},
      {"<iframe>", "&lt;iframe>"},
      {"a < b <", "a &lt; b &lt;"},
      {"</b/>", "&lt;/b/>"},
      {"& > \"", "& > \""},
  };
  for (const auto& [text, html] : cases) EXPECT_EQ(TextLineToHtml(text), html) << text;
}

// The backslash and the tab are first written as "\\" and "\t". Html escaping then turns '"', "<",
// ">" and "&" into entities.
TEST(ImageElementTest, EscapesNamesAsTextThenForHtml) {
  EXPECT_EQ(ImageElement("a\\b\t\"<c>&.jpg", "g-1"),
            "<img src=\"\" style=\"max-width: 100%; object-fit: contain;\" "
            "data-original-filename=\"a\\\\b\\t&quot;&lt;c&gt;&amp;.jpg\" data-guid=\"g-1\">");
}

}  // namespace
}  // namespace quorvane
