// The four layouts, byte for byte, on a small diary: one file and per day,
// JSON and text, with the attachments beside them.
#include <gtest/gtest.h>

#include <string>

#include "export/testing/export_diary.h"

namespace quorvane {
namespace testing {
namespace {

// The UTF-8 mark each exported file starts with.
constexpr char kBom[] = "\xEF\xBB\xBF";

// The stored files differ in size, from 1 byte up to 20011, and are checked by hash in
// ExpectAttachments.
const std::string kPhoto = PatternBytes(5000, 1);
const std::string kEmbed = PatternBytes(20011, 2);
const std::string kNotes = PatternBytes(1, 3);
const std::string kKilo = PatternBytes(1024, 4);

class ExportLayoutTest : public ExportDiaryTest {
 protected:
  void SetUp() override {
    ExportDiaryTest::SetUp();
    // Stops when the base SetUp failed fatally, so no entries are added after a failed setup.
    if (HasFatalFailure()) return;
    // The first entry exercises every column: an image list with one valid item, one with an empty
    // guid and a bare 7, an embed in the HTML, an attachment without an extension, and properties
    // where only the second object has a name.
    AddEntry(
        {.date = "2024-01-05 08:00:00",
         .modified = "2024-01-06 10:00:00",
         .color = "#ff0000",
         .html = "<p>朝</p><div data-filename=\"図.png\" data-embed-file-guid=\"g-embed\"></div>",
         .text = "朝/a\nb",
         .image = R"([{"filename":"photo.JPG","guid":"g-img"},{"filename":"x","guid":""},7])",
         .attach = R"([{"filename":"notes","guid":"g-att"}])",
         .property = R"([{"value":1},{"name":"温度","value":21.5,"numbers":[1,2],)"
                     R"("expression":"a/b"}])"});
    // The second entry has no modified, color, html, image or property, so modified falls back to
    // its date; its attach column is not JSON, so it gets no attachments list.
    AddEntry({.date = "2024-01-05 21:30:00", .text = "b", .svg = "<svg/>", .attach = "not json"});
    // The third entry's empty image array still yields an "images" list with no items, and it
    // names g-img a second time.
    AddEntry({.date = "2024-02-01 00:00:00",
              .image = "[]",
              .attach = R"([{"filename":"empty.txt","guid":"g-zero"},)"
                        R"({"filename":"k.bin","guid":"g-1024"},)"
                        R"({"filename":"again.JPG","guid":"g-img"}])",
              .property = "[]"});
    // The second argument is the stored extension; g-att has none, so its copy is named without a
    // dot.
    StoreFile("g-img", "jpg", kPhoto);
    StoreFile("g-embed", "png", kEmbed);
    StoreFile("g-att", "", kNotes);
    StoreFile("g-zero", "txt", "");
    StoreFile("g-1024", "bin", kKilo);
  }

  // The stored files, as md5sum sees the copies in `folder`.
  void ExpectAttachments(const std::string& folder) {
    // g-zero is checked apart below, since it has no bytes to hash.
    const std::pair<const char*, const std::string*> files[] = {{"g-img.jpg", &kPhoto},
                                                                {"g-embed.png", &kEmbed},
                                                                {"g-att", &kNotes},
                                                                {"g-1024.bin", &kKilo}};
    for (const auto& [name, bytes] : files) {
      EXPECT_EQ(Md5sumOf(folder + name), OpenSslMd5Hex(*bytes)) << name;
    }
    EXPECT_EQ(ScopedTempDir::ReadFile(folder + "g-zero.txt"), "");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "g-zero.txt"));
  }
};

// The items of the first entry's lists, shared by both JSON layouts.
const std::string kImages =
    "    \"images\": [\n      {\n        \"filename\": \"photo.JPG\",\n"
    "        \"extension\": \"JPG\",\n        \"guid\": \"g-img\"\n      }\n    ]";
// The embed comes from the div in the HTML, its extension png from the filename; like images, it
// has a line feed after the brace.
const std::string kEmbeds =
    "    \"embeds\": [\n      {\n        \"filename\": \"図.png\",\n"
    "        \"extension\": \"png\",\n        \"guid\": \"g-embed\"\n      }\n    ]";
// Attachments open an item without a line feed, so "{" and the filename key share a line; notes
// has no dot, so its extension is empty.
const std::string kAttachments =
    "    \"attachments\": [\n      {        \"filename\": \"notes\",\n"
    "        \"extension\": \"\",\n        \"guid\": \"g-att\"\n      }\n    ]";
// All three items appear, g-img included, since the list text keeps repeats; only the guid set,
// and so the copied files, holds g-img once.
const std::string kThirdAttachments =
    "    \"attachments\": ["
    "\n      {        \"filename\": \"empty.txt\",\n        \"extension\": \"txt\",\n"
    "        \"guid\": \"g-zero\"\n      },"
    "\n      {        \"filename\": \"k.bin\",\n        \"extension\": \"bin\",\n"
    "        \"guid\": \"g-1024\"\n      },"
    "\n      {        \"filename\": \"again.JPG\",\n        \"extension\": \"JPG\",\n"
    "        \"guid\": \"g-img\"\n      }\n    ]";
// The nameless first object is dropped; value, numbers and expression keep their stored order and
// compact dump, so [1,2] has no space and "a/b" keeps its slash unescaped.
const std::string kProperties =
    "      {\n        \"name\": \"温度\",\n        \"value\": 21.5,\n"
    "        \"numbers\": [1,2],\n        \"expression\": \"a/b\"\n      }";
// Every string value goes through the escaper, so / becomes \/ and quotes become \", as here and
// in the text "朝\/a\nb".
const std::string kHtml =
    "\"<p>朝<\\/p><div data-filename=\\\"図.png\\\" data-embed-file-guid=\\\"g-embed\\\">"
    "<\\/div>\"";

TEST_P(ExportLayoutTest, OneFileJson) {
  const std::string out = NewOutputFolder();
  // The four tests spell the format in different cases and all expect success.
  const ExportOutcome outcome = Export(out, {.format = "json", .one_file = true});
  EXPECT_EQ(outcome.status, 0);
  const std::string name = RunName(out, ".json");
  ASSERT_FALSE(name.empty());
  // g-img is copied and logged once though two entries name it; the attachment lines come in the
  // sorted order of their guids.
  EXPECT_EQ(outcome.text,
            "========== ${Exporting} ==========\n\n"
            "---------- ${StartAsJson}\n"
            "  + [${Succeed}] <2024-01-05 08:00:00>\n"
            "  + [${Succeed}] <2024-01-05 21:30:00>\n"
            "  + [${Succeed}] <2024-02-01 00:00:00>\n"
            "\n"
            "---------- ${WriteAttachments}\n"
            "  + [${Succeed}] g-1024.bin\n"
            "  + [${Succeed}] g-att\n"
            "  + [${Succeed}] g-embed.png\n"
            "  + [${Succeed}] g-img.jpg\n"
            "  + [${Succeed}] g-zero.txt\n"
            "\n"
            "========== ${Complete} ==========\n"
            "  ${Succeed}: 3 /   ${Fail}: 0 /   ${Exclude}: 0");
  // In the one-file layout the lists come as images, attachments, embeds; svg is null when absent,
  // color "" and property [] when the column gives nothing.
  const std::string expected = std::string(kBom) + "[" +
                               "\n  {\n"
                               "    \"date\": \"2024-01-05 08:00:00\",\n"
                               "    \"modified\": \"2024-01-06 10:00:00\",\n"
                               "    \"color\": \"#ff0000\",\n"
                               "    \"text\": \"朝\\/a\\nb\",\n"
                               "    \"html\": " +
                               kHtml +
                               ",\n"
                               "    \"svg\": null,\n" +
                               kImages + ",\n" + kAttachments + ",\n" + kEmbeds +
                               ",\n    \"property\": [\n" + kProperties +
                               "\n    ]\n"
                               "  },"
                               "\n  {\n"
                               "    \"date\": \"2024-01-05 21:30:00\",\n"
                               "    \"modified\": \"2024-01-05 21:30:00\",\n"
                               "    \"color\": \"\",\n"
                               "    \"text\": \"b\",\n"
                               "    \"html\": null,\n"
                               "    \"svg\": \"<svg\\/>\",\n"
                               "    \"property\": []\n"
                               "  },"
                               "\n  {\n"
                               "    \"date\": \"2024-02-01 00:00:00\",\n"
                               "    \"modified\": \"2024-02-01 00:00:00\",\n"
                               "    \"color\": \"\",\n"
                               "    \"text\": null,\n"
                               "    \"html\": null,\n"
                               "    \"svg\": null,\n"
                               "    \"images\": [\n    ],\n" +
                               kThirdAttachments +
                               ",\n"
                               "    \"property\": []\n"
                               "  }"
                               "\n]";
  EXPECT_EQ(ScopedTempDir::ReadFile(out + "/" + name), expected);

  // An independent reader agrees on the values.
  EXPECT_EQ(CommandOutput("python3 -c " +
                          ShellQuote("import json,sys\n"
                                     "d = json.load(open(sys.argv[1], encoding='utf-8-sig'))\n"
                                     "print(len(d), d[0]['text'] == '朝/a\\nb', d[0]['html'][:6],"
                                     " d[0]['property'][0]['numbers'], d[1]['svg'],"
                                     " d[2]['attachments'][2]['guid'])") +
                          " " + ShellQuote(out + "/" + name)),
            "3 True <p>朝</ [1, 2] <svg/> g-img\n");

  // Drops the five characters of ".json" to get the folder the attachments are copied into.
  const std::string stem = name.substr(0, name.size() - 5);
  EXPECT_EQ(Tree(out), (std::vector<std::string>{name, stem + "/", stem + "/g-1024.bin",
                                                 stem + "/g-att", stem + "/g-embed.png",
                                                 stem + "/g-img.jpg", stem + "/g-zero.txt"}));
  ExpectAttachments(out + "/" + stem + "/");
}

TEST_P(ExportLayoutTest, PerDayJson) {
  const std::string out = NewOutputFolder();
  const ExportOutcome outcome = Export(out, {.format = "Json", .one_file = false});
  EXPECT_EQ(outcome.status, 0);
  // Without an extension RunName gives the base folder with its trailing slash, so paths below are
  // built as base + "2024-01/".
  const std::string base = RunName(out);
  ASSERT_FALSE(base.empty());
  // Each day file gets a "+ name" line and a blank line after its entries; the extra blank line
  // before the attachments comes from the run's final line.
  EXPECT_EQ(outcome.text,
            "========== ${Exporting} ==========\n\n"
            "---------- ${StartAsJson}\n"
            "+ 2024-01-05.json\n"
            "  + [${Succeed}] <2024-01-05 08:00:00>\n"
            "  + [${Succeed}] <2024-01-05 21:30:00>\n"
            "\n"
            "+ 2024-02-01.json\n"
            "  + [${Succeed}] <2024-02-01 00:00:00>\n"
            "\n"
            "\n"
            "---------- ${WriteAttachments}\n"
            "  + [${Succeed}] g-1024.bin\n"
            "  + [${Succeed}] g-att\n"
            "  + [${Succeed}] g-embed.png\n"
            "  + [${Succeed}] g-img.jpg\n"
            "  + [${Succeed}] g-zero.txt\n"
            "\n"
            "========== ${Complete} ==========\n"
            "  ${Succeed}: 3 /   ${Fail}: 0 /   ${Exclude}: 0");
  const std::string folder = out + "/" + base;
  // Unlike the one-file layout, the lists come as images, embeds, attachments, a NULL color is
  // null, and svg and property appear only when present, so entry two ends at its svg.
  EXPECT_EQ(ScopedTempDir::ReadFile(folder + "2024-01/2024-01-05.json"),
            std::string(kBom) + "[" +
                "\n  {\n"
                "    \"date\": \"2024-01-05 08:00:00\",\n"
                "    \"modified\": \"2024-01-06 10:00:00\",\n"
                "    \"color\": \"#ff0000\",\n"
                "    \"text\": \"朝\\/a\\nb\",\n"
                "    \"html\": " +
                kHtml + ",\n" + kImages + ",\n" + kEmbeds + ",\n" + kAttachments +
                ",\n    \"property\": [\n" + kProperties +
                "\n    ]"
                "\n  },"
                "\n  {\n"
                "    \"date\": \"2024-01-05 21:30:00\",\n"
                "    \"modified\": \"2024-01-05 21:30:00\",\n"
                "    \"color\": null,\n"
                "    \"text\": \"b\",\n"
                "    \"html\": null,\n"
                "    \"svg\": \"<svg\\/>\""
                "\n  }"
                "\n]");
  // The empty property array gives no property line at all, while the empty image array still
  // gives an empty list.
  EXPECT_EQ(ScopedTempDir::ReadFile(folder + "2024-02/2024-02-01.json"),
            std::string(kBom) + "[" +
                "\n  {\n"
                "    \"date\": \"2024-02-01 00:00:00\",\n"
                "    \"modified\": \"2024-02-01 00:00:00\",\n"
                "    \"color\": null,\n"
                "    \"text\": null,\n"
                "    \"html\": null,\n"
                "    \"images\": [\n    ],\n" +
                kThirdAttachments +
                "\n  }"
                "\n]");
  EXPECT_EQ(CommandOutput("python3 -c " +
                          ShellQuote("import json,sys\n"
                                     "for f in sys.argv[1:]:\n"
                                     "  d = json.load(open(f, encoding='utf-8-sig'))\n"
                                     "  print(len(d), [e['date'] for e in d])") +
                          " " + ShellQuote(folder + "2024-01/2024-01-05.json") + " " +
                          ShellQuote(folder + "2024-02/2024-02-01.json")),
            "2 ['2024-01-05 08:00:00', '2024-01-05 21:30:00']\n"
            "1 ['2024-02-01 00:00:00']\n");
  // Per-day attachments go to the data folder under the run's base folder.
  ExpectAttachments(folder + "data/");
}

TEST_P(ExportLayoutTest, OneFileText) {
  const std::string out = NewOutputFolder();
  const ExportOutcome outcome = Export(out, {.format = "TEXT", .one_file = true});
  EXPECT_EQ(outcome.status, 0);
  // The text layouts count two entries and copy no attachments, so no attachment section is
  // logged.
  EXPECT_EQ(outcome.text,
            "========== ${Exporting} ==========\n\n"
            "---------- ${StartAsText}\n"
            "  + [${Succeed}] <2024-01-05 08:00:00>\n"
            "  + [${Succeed}] <2024-01-05 21:30:00>\n"
            "\n"
            "========== ${Complete} ==========\n"
            "  ${Succeed}: 2 /   ${Fail}: 0 /   ${Exclude}: 0");
  const std::string name = RunName(out, ".txt");
  ASSERT_FALSE(name.empty());
  // The one-file text export makes only the .txt file, with no folder beside it.
  EXPECT_EQ(Tree(out), std::vector<std::string>{name});
  EXPECT_EQ(ScopedTempDir::ReadFile(out + "/" + name),
            std::string(kBom) +
                "--- 2024-01-05 08:00:00 ---\n朝/a\nb\n\n"
                "--- 2024-01-05 21:30:00 ---\nb\n\n");
}

TEST_P(ExportLayoutTest, PerDayText) {
  const std::string out = NewOutputFolder();
  const ExportOutcome outcome = Export(out, {.format = "text", .one_file = false});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.text,
            "========== ${Exporting} ==========\n\n"
            "---------- ${StartAsText}\n"
            "+ 2024-01-05.txt\n"
            "  + [${Succeed}] <2024-01-05 08:00:00>\n"
            "  + [${Succeed}] <2024-01-05 21:30:00>\n"
            "\n"
            "+ 2024-02-01.txt\n"
            "\n"
            "========== ${Complete} ==========\n"
            "  ${Succeed}: 2 /   ${Fail}: 0 /   ${Exclude}: 0");
  const std::string base = RunName(out);
  ASSERT_FALSE(base.empty());
  // 2024-02/ is present with no day file in it.
  EXPECT_EQ(Tree(out),
            (std::vector<std::string>{base, base + "2024-01/", base + "2024-01/2024-01-05.txt",
                                      base + "2024-02/"}));
  EXPECT_EQ(ScopedTempDir::ReadFile(out + "/" + base + "2024-01/2024-01-05.txt"),
            std::string(kBom) +
                "--- 2024-01-05 08:00:00 ---\n朝/a\nb\n\n"
                "--- 2024-01-05 21:30:00 ---\nb\n\n");
}

// Every test runs on both a plain and an encrypted diary and expects the same bytes from each.
INSTANTIATE_TEST_SUITE_P(Diaries, ExportLayoutTest,
                         ::testing::Values(ExportDiaryKind::kPlain, ExportDiaryKind::kEncrypted),
                         ExportDiaryKindName);

}  // namespace
}  // namespace testing
}  // namespace quorvane
