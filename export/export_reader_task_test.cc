// Exported JSON read back by the import's own reader: every entry field the
// reader knows survives both layouts, and every file an entry names lies
// beside the export under its guid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/testing/export_diary.h"
#include "import/article_from_json.h"
#include "import/article_json_reader.h"

namespace quorvane {
namespace testing {
namespace {

// Stored-file bodies built from different size and seed arguments, so each differs from the others
// and a swapped copy fails its MD5 check.
const std::string kImage = PatternBytes(3000, 11);
const std::string kEmbed = PatternBytes(1, 12);
const std::string kMemo = PatternBytes(70000, 13);

// The callback returns true for every item so loading runs to the end. A failed load is reported
// with the loader's message, but the items read so far are still returned.
std::vector<Article> ReadArticles(const std::string& file) {
  std::vector<Article> articles;
  JsonLoadResult result;
  LoadArticleJsonItems(result, file, true, nullptr, [&](ValueTree& item) {
    articles.push_back(ArticleFromJson(item));
    return true;
  });
  EXPECT_TRUE(result.ok) << result.message;
  return articles;
}

// The articles the reader must yield, in date order. A property value maps by its JSON type: a
// string to textValue, a number to numberValue with its numbers and expression, a bool to
// boolValue. The image type keeps the file name's extension as written (PNG), while the stored
// file is png.
std::vector<Article> ExpectedArticles() {
  Article first;
  first.date = "2024-03-01 09:15:00";
  first.modified = "2024-03-02 10:00:00";
  first.color = "#123456";
  first.text = "日記の本文\n二行目 \"quote\" \\ back/slash\t\x01";
  first.html = "<p>本文</p><div data-filename=\"埋め込み.pdf\" data-embed-file-guid=\"e1\"></div>";
  first.svg = "<svg><path d=\"M0 0\"/></svg>";
  first.images = {{"写真.PNG", "PNG", "i1"}};
  first.embeds = {{"埋め込み.pdf", "pdf", "e1"}};
  first.attachments = {{"memo.txt", "txt", "a1"}};
  ArticleProperty weather;
  weather.name = "天気";
  weather.textValue = "晴れ";
  ArticleProperty temperature;
  temperature.name = "temp";
  temperature.numberValue = 21.5;
  temperature.numbers = {1, 2.5};
  temperature.expression = "x/2";
  ArticleProperty done;
  done.name = "done";
  done.boolValue = true;
  first.property = {weather, temperature, done};

  Article second;  // every column but the date NULL
  second.date = "2024-03-01 22:00:00";
  second.modified = second.date;

  Article third;  // a text without HTML gives the text as HTML as well
  third.date = "2024-03-05 07:00:00";
  third.modified = third.date;
  third.text = "朝";
  third.html = "朝";
  return {first, second, third};
}

class ExportReaderTest : public ExportDiaryTest {
 protected:
  void SetUp() override {
    ExportDiaryTest::SetUp();
    if (HasFatalFailure()) return;
    // Its text holds quotes, a backslash, a tab and a control byte that JSON must escape. Its HTML
    // names the embed e1, which ExpectedArticles lists under embeds.
    AddEntry({.date = "2024-03-01 09:15:00",
              .modified = "2024-03-02 10:00:00",
              .color = "#123456",
              .html = "<p>本文</p><div data-filename=\"埋め込み.pdf\" "
                      "data-embed-file-guid=\"e1\"></div>",
              .text = "日記の本文\n二行目 \"quote\" \\ back/slash\t\x01",
              .svg = "<svg><path d=\"M0 0\"/></svg>",
              .image = R"([{"filename":"写真.PNG","guid":"i1"}])",
              .attach = R"([{"filename":"memo.txt","guid":"a1"}])",
              .property = R"([{"name":"天気","value":"晴れ"},)"
                          R"({"name":"temp","value":21.5,"numbers":[1,2.5],"expression":"x/2"},)"
                          R"({"name":"done","value":true}])"});
    // Only the date is given; the modified time reads back equal to the date.
    AddEntry({.date = "2024-03-01 22:00:00"});
    // An empty property list reads back the same as the NULL one of the second entry.
    AddEntry({.date = "2024-03-05 07:00:00", .text = "朝", .property = "[]"});
    StoreFile("i1", "png", kImage);
    StoreFile("e1", "pdf", kEmbed);
    StoreFile("a1", "txt", kMemo);
  }

  // Each stored file must lie beside the export as guid.type, with the MD5 of the bytes stored.
  void ExpectFilesBeside(const std::string& folder) {
    EXPECT_EQ(Md5sumOf(folder + "i1.png"), OpenSslMd5Hex(kImage));
    EXPECT_EQ(Md5sumOf(folder + "e1.pdf"), OpenSslMd5Hex(kEmbed));
    EXPECT_EQ(Md5sumOf(folder + "a1.txt"), OpenSslMd5Hex(kMemo));
  }
};

TEST_P(ExportReaderTest, OneFileReadsBack) {
  const std::string out = NewOutputFolder();
  ASSERT_EQ(Export(out, {.format = "json"}).status, 0);
  const std::string name = RunName(out, ".json");
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(ReadArticles(out + "/" + name), ExpectedArticles());
  // Dropping the 5 characters of ".json" gives the attachment folder, which is the one-file name
  // without its extension plus "/".
  ExpectFilesBeside(out + "/" + name.substr(0, name.size() - 5) + "/");
}

TEST_P(ExportReaderTest, PerDayReadsBack) {
  const std::string out = NewOutputFolder();
  ASSERT_EQ(Export(out, {.format = "json", .one_file = false}).status, 0);
  // RunName without an extension yields the run's folder name ending in "/", so the month folder
  // and data/ follow it directly.
  const std::string base = out + "/" + RunName(out);
  // Day files sit in month folders. 2024-03-01 holds the first two entries and 2024-03-05 the
  // third, so joining them in that order gives the expected list.
  std::vector<Article> articles = ReadArticles(base + "2024-03/2024-03-01.json");
  for (Article& article : ReadArticles(base + "2024-03/2024-03-05.json")) {
    articles.push_back(std::move(article));
  }
  EXPECT_EQ(articles, ExpectedArticles());
  ExpectFilesBeside(base + "data/");
}

// Each test runs on a plain diary and on an encrypted one.
INSTANTIATE_TEST_SUITE_P(Diaries, ExportReaderTest,
                         ::testing::Values(ExportDiaryKind::kPlain, ExportDiaryKind::kEncrypted),
                         ExportDiaryKindName);

}  // namespace
}  // namespace testing
}  // namespace quorvane
