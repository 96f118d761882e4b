// The page's main road through a diary, in real JavaScript on real files: an
// encrypted diary is created and opened, entries with an image and an
// attachment are written, read back, counted, queried, the password changes,
// an entry is deleted and the entries are listed as text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bridge/testing/diary_script_fixture.h"

namespace quorvane {
namespace {

using testing::Base64Of;
using testing::CipherTextOf;
using testing::JsString;
using testing::Md5Hex;
using testing::ReadWholeFile;

class DiaryRoadTest : public testing::DiaryScriptTest {
 protected:
  void SetUp() override {
    DiaryScriptTest::SetUp();
    // Bytes that are no text, so a conversion anywhere would show.
    for (int i = 0; i < 5000; ++i) image_ += static_cast<char>((i * 7 + i / 256) & 0xFF);
    for (int i = 0; i < 12345; ++i) attachment_ += static_cast<char>((i * 13 + 5) & 0xFF);
    attachment_path_ = folder_.WriteFile("report.pdf", attachment_);
    Run("var firstCipher = " + JsString(CipherTextOf(u"first pass")) + ";" +
        "var secondCipher = " + JsString(CipherTextOf(u"second pass")) + ";" +
        "var attachment = {guid: 'att-1', hash: " + JsString(Md5Hex(attachment_)) + ", filepath: " +
        JsString(attachment_path_) + ", type: 'application/pdf', lowSize: 12345, highSize: 0};" +
        "var image = {guid: 'img-1', hash: " + JsString(Md5Hex(image_)) +
        ", filepath: '', filename: 'photo.png', lowSize: 5000, highSize: 0, type: 'image/png', "
        "base64: " +
        JsString(Base64Of(image_)) + "};");
  }

  std::string image_;
  std::string attachment_;
  std::string attachment_path_;
};

TEST_F(DiaryRoadTest, EncryptedDiaryFromCreationToTextListing) {
  // Created encrypted, closed, then found locked and opened only with its password.
  EXPECT_EQ(Run("App_SQLIsLocked(diary)"), "false") << "no file yet";
  EXPECT_EQ(Run("App_SQLCreate(diary, firstCipher, schema, true, 1000)"), "true");
  EXPECT_EQ(Run("App_SQLClose(diary)"), "true");
  EXPECT_EQ(Run("App_SQLIsLocked(diary)"), "true");
  EXPECT_EQ(Run("App_SQLIsRightPassword(diary, 'wrong')"), "false");
  EXPECT_EQ(Run("App_SQLIsRightPassword(diary, 'first pass')"), "true");
  EXPECT_EQ(Run("App_SQLOpen(diary, secondCipher, false, 1000)"), "false");
  EXPECT_EQ(Run("App_SQLGetCount(diary, 'SELECT COUNT(*) FROM logs')"), "0")
      << "nothing stayed open";
  EXPECT_EQ(Run("App_SQLOpen(diary, firstCipher, false, 1000)"), "true");

  // Three entries: one written at once with an attachment, one by a task with
  // an image, one at once on another day sharing the attachment's content.
  EXPECT_EQ(Run("App_SQLWriteArticle(diary, {date: '2024-03-05 08:00:00', guid: 'e1', user: 'me',"
                " text: 'morning walk', html: '<p>morning walk</p>',"
                " attach: '[{\"filename\":\"report.pdf\",\"guid\":\"att-1\"}]', attach_count: 1},"
                " '', [], [attachment])"),
            "true");
  EXPECT_EQ(Run("App_BeginWriteArticle(diary, {date: '2024-03-05 21:00:00', guid: 'e2', user: 'me',"
                " text: 'evening rain', html: '<p>evening rain</p>',"
                " image: '[{\"filename\":\"photo.png\",\"guid\":\"img-1\"}]', image_count: 1,"
                " property: '{\"mood\":\"tired\"}'},"
                " '', [], [image], [], [], 'write-2', false)"),
            "true");
  EXPECT_EQ(Json("var r = popTask(); [r.type, r.error, r.tag, r.filepath === diary]"),
            R"([2,0,"write-2",true])");
  EXPECT_EQ(Run("App_SQLWriteArticle(diary, {date: '2024-03-07 12:00:00', guid: 'e3', user: 'me',"
                " text: 'long walk', html: '<p>long walk</p>',"
                " attach: '[{\"filename\":\"copy.pdf\",\"guid\":\"att-1\"}]', attach_count: 1,"
                " property: '{\"steps\":9000,\"mood\":\"calm\"}'},"
                " '', [], [attachment])"),
            "true");

  // Read back by date through the task, and by a query.
  EXPECT_EQ(Run("App_BeginLoadLog(2024, 3, 5, diary, '', 'as-day', 'load-1', false)"), "true");
  EXPECT_EQ(
      Json("var r = popTask();"
           "[r.type, r.error, r.loadAs, r.tag, r.year, r.month, r.day,"
           " r.json.map(function (e) { return e.guid + '@' + e.date; })]"),
      R"([5,0,"as-day","load-1",2024,3,5,["e1@2024-03-05 08:00:00","e2@2024-03-05 21:00:00"]])");
  EXPECT_EQ(
      Json("App_SQLSelect(diary, \"SELECT guid, text FROM logs WHERE DATE(date) = '2024-03-05' "
           "ORDER BY date\")"),
      R"([{"guid":"e1","text":"morning walk"},{"guid":"e2","text":"evening rain"}])");

  // Counting.
  EXPECT_EQ(Run("App_SQLGetCount(diary, 'SELECT COUNT(*) FROM logs')"), "3");
  EXPECT_EQ(Run("App_SQLIsThereCountedData(diary, 'SELECT guid FROM logs', 3)"), "true");
  EXPECT_EQ(Run("App_SQLIsThereCountedData(diary, 'SELECT guid FROM logs', 4)"), "false");
  EXPECT_EQ(Json("App_SQLEnumData(diary)"), R"(["2024-03-05","2024-03-07"])");
  EXPECT_EQ(Run("App_SQLGetNextDate(diary, 2024, 3, 5, 'walk', true)"), "2024-03-07");
  EXPECT_EQ(Run("App_SQLGetNextDate(diary, 2024, 3, 7, 'rain', false)"), "2024-03-05");
  EXPECT_EQ(Run("App_SQLIsGUIDExists(diary, 'e2', 'logs')"), "true");
  EXPECT_EQ(Run("App_SQLIsGUIDExists(diary, 'e9', 'logs')"), "false");

  // Rows with 64-bit integers as {high, low}; the stored files were counted
  // and the shared content stored once.
  EXPECT_EQ(Json("App_SQLSelect(diary, 'SELECT guid, size, referred FROM files ORDER BY guid')"),
            R"([{"guid":"att-1","size":{"high":0,"low":12345},"referred":{"high":0,"low":2}},)"
            R"({"guid":"img-1","size":{"high":0,"low":5000},"referred":{"high":0,"low":1}}])");
  EXPECT_EQ(Json("var big = App_SQLSelectFirstAppear(diary, 'SELECT 3000000000 AS big, -1 AS minus,"
                 " x\\'00\\' AS bytes, NULL AS empty, 1.5 AS half');"
                 "[big, big.big.high * 4294967296 + (big.big.low >>> 0)]"),
            R"([{"big":{"high":0,"low":-1294967296},"minus":{"high":-1,"low":-1},"empty":null,)"
            R"("half":1.5},3000000000])");
  EXPECT_EQ(Json("App_SQLGetData(diary, ['SELECT COUNT(*) AS n FROM logs',"
                 " \"SELECT guid FROM logs WHERE guid = 'none'\"])"),
            R"([{"n":{"high":0,"low":3}},null])")
      << "the second slot stays unset";

  // The stored files come back out.
  EXPECT_EQ(Json("App_SQLGetExistFileGUIDList(diary, [{hash: attachment.hash, lowSize: 12345, "
                 "highSize: 0},"
                 " {hash: attachment.hash, lowSize: 12346, highSize: 0}])"),
            R"(["att-1",""])");
  EXPECT_EQ(Run("App_SQLSaveAttachToFile(diary, 'att-1', dir + 'out/sub/report.pdf')"), "true");
  EXPECT_EQ(ReadWholeFile(folder_ / "out/sub/report.pdf"), attachment_);
  EXPECT_EQ(Run("App_BeginSaveAttach(diary, 'img-1', dir + 'out/photo.png', 'unused', true)"),
            "true");
  EXPECT_EQ(Json("var r = popTask(); [r.type, r.error, r.filepath === diary]"), "[3,0,true]");
  EXPECT_EQ(ReadWholeFile(folder_ / "out/photo.png"), image_);
  EXPECT_EQ(Run("App_BeginLoadImage(diary, 'img-1', 'me', false, 'kept', false)"), "true");
  EXPECT_EQ(
      Run("App_TestWaitIdle();"
          "var pieces = '', last = null, count = 0;"
          "do { last = App_PopTask(); pieces += last.base64; count++; }"
          " while (last.base64Position < last.base64Size);"
          "[last.type, last.error, last.guid, last.userName, last.imageType, count].join('|')"),
      "6|0|img-1|me|image/png|7");
  EXPECT_EQ(Run("pieces"), Base64Of(image_));

  // Settings and the user name.
  EXPECT_EQ(Run("App_SQLSaveState(diary, '{\"theme\":\"dark\"}')"), "0");
  EXPECT_EQ(Json("App_SQLSelectFirstAppear(diary, 'SELECT settings_json FROM settings')"),
            R"({"settings_json":"{\"theme\":\"dark\"}"})");
  EXPECT_EQ(Run("App_SQLRenameUserName(diary, 'O\\'Brien')"), "true");
  EXPECT_EQ(Json("App_SQLGetData(diary, ['SELECT DISTINCT user FROM logs'])"),
            R"([{"user":"O'Brien"}])");

  // A new password: the old one no longer opens the diary.
  EXPECT_EQ(Run("App_SQLSetPassword(diary, 'second pass')"), "true");
  EXPECT_EQ(Run("App_SQLClose(diary)"), "true");
  EXPECT_EQ(Run("App_SQLIsRightPassword(diary, 'first pass')"), "false");
  EXPECT_EQ(Run("App_SQLOpen(diary, firstCipher, false, 1000)"), "false");
  EXPECT_EQ(Run("App_SQLOpen(diary, secondCipher, false, 1000)"), "true");
  EXPECT_EQ(Run("App_SQLGetCount(diary, 'SELECT COUNT(*) FROM logs')"), "3");

  // Deleting the first entry releases one reference of the shared content.
  EXPECT_EQ(Run("App_SQLDeleteArticle(diary, [{guid: 'e1', embeds: []}], 'delete-1', false)"),
            "undefined");
  EXPECT_EQ(Json("var r = popTask(); [r.type, r.error, r.tag]"), R"([8,0,"delete-1"])");
  EXPECT_EQ(Run("App_SQLGetCount(diary, 'SELECT COUNT(*) FROM logs')"), "2");
  EXPECT_EQ(Json("App_SQLSelect(diary, 'SELECT guid, referred FROM files ORDER BY guid')"),
            R"([{"guid":"att-1","referred":{"high":0,"low":1}},)"
            R"({"guid":"img-1","referred":{"high":0,"low":1}}])");

  // The entries as text: listed properties first, then the others by name.
  EXPECT_EQ(
      Run("App_SQLOutputToTextFile(diary, 'SELECT DATE(date) AS date, text, property FROM logs "
          "ORDER BY date', dir + 'export/diary.txt', '$date $text\\n$[property]  $name=$value\\n"
          "$[property end]', [{name: 'mood', alias: 'Mood'}])"),
      "true");
  EXPECT_EQ(ReadWholeFile(folder_ / "export/diary.txt"),
            "\xEF\xBB\xBF"
            "2024-03-05 evening rain\n  mood=tired\n"
            "2024-03-07 long walk\n  mood=calm\n  steps=9000\n");

  // The page closes its diaries and shuts the engine down; a later page opens again.
  EXPECT_EQ(Run("App_SQLClose(diary)"), "true");
  EXPECT_EQ(Run("App_SQLShutdown()"), "undefined");
  EXPECT_EQ(Run("App_SQLOpen(diary, secondCipher, false, 1000)"), "true");
  EXPECT_EQ(Run("App_SQLGetCount(diary, 'SELECT COUNT(*) FROM logs')"), "2");
}

}  // namespace
}  // namespace quorvane
