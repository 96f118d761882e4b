// The streaming entry reader over small files made here: which objects are
// items, the range before the JSON, every failure message, cancellation; and
// the entry made of one item.
#include "import/article_json_reader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "common/scoped_temp_dir.h"
#include "import/article_from_json.h"
#include "import/json_range.h"

namespace quorvane {
namespace {

// Pairs the reader's result with the items the callback received, in the order they were handed
// over, so a test can compare both the count and the contents.
struct Outcome {
  JsonLoadResult result;
  std::vector<ValueTree> items;
};

// Always reads with range detection on and accepts every item by moving it out, so itemCount must
// equal items.size() whenever nothing was refused.
Outcome Load(const std::string& path, const std::atomic<bool>* cancel = nullptr) {
  Outcome outcome;
  LoadArticleJsonItems(outcome.result, path, true, cancel, [&](ValueTree& item) {
    outcome.items.push_back(std::move(item));
    return true;
  });
  return outcome;
}

TEST(ArticleJsonReaderTest, ItemsAndMessagesOfSmallFiles) {
  // Three hundred nested arrays pass the 256-level limit named in the failure message below, so
  // the deep case checks that the object closed before the deep part is still handed over.
  const std::string deep = std::string(300, '[') + std::string(300, ']');
  // The expected dumps show keys in sorted order, as "date" before "guid" in the first case,
  // whatever order the file had.
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    std::vector<std::string> items;  // each item dumped
    std::string message;             // a prefix of the message
  } cases[] = {
      {"export.json",
       R"([{"guid":"a","date":"2020-01-02 03:04:05"},{"guid":"b"}])",
       true,
       {R"({"date":"2020-01-02 03:04:05","guid":"a"})", R"({"guid":"b"})"},
       ""},
      // A data file of a social network: script in front, a semicolon after.
      {"tweets.js",
       "window.YTD.tweets.part0 = [{\"tweet\":{\"created_at\":\"Wed Oct 10 20:19:24 +0000 "
       "2018\"}},\n"
       "{\"tweet\":{\"full_text\":\"x\"},\"date\":\"2019-01-01\"}];\n{\"after\":1}",
       true,
       {R"({"tweet":{"created_at":"Wed Oct 10 20:19:24 +0000 2018"}})",
        R"({"date":"2019-01-01","tweet":{"full_text":"x"}})"},
       ""},
      {"one.json",
       R"(  {"guid":"x","images":[{"guid":"g"}]} trailing)",
       true,
       {R"({"guid":"x","images":[{"guid":"g"}]})"},
       ""},
      // The root object comes last, its items handed out already.
      {"items.json",
       R"({"items":[{"n":1},{"n":2},3],"name":"n"})",
       true,
       {R"({"n":1})", R"({"n":2})", R"({"items":[3],"name":"n"})"},
       ""},
      {"nested-items.json",
       R"({"a":{"items":[{"n":1}]}})",
       true,
       {R"({"n":1})", R"({"a":{"items":[]}})"},
       ""},
      {"arrays.json", R"([[{"a":1}],[{"b":2}],1,"x"])", true, {}, ""},
      {"empty-array.json", "[]", true, {}, ""},
      {"empty.json", "", false, {}, "No JSON object/array start token found in file."},
      {"text.json",
       "just \"text\", no brackets",
       false,
       {},
       "No JSON object/array start token found in file."},
      {"open.json",
       R"([{"a":1},{"b":"]")",
       false,
       {},
       "Could not find the end of the first JSON object/array in file."},
      {"mismatch.json", "[}", false, {}, "Invalid JSON-like structure: mismatched bracket."},
      // A bracket quoted in the prefix starts the range; the parse then fails.
      {"quoted-prefix.js", "f('[', 1)]", false, {}, "Parse error at byte 2"},
      {"empty-key.json",
       R"([{"a":1},{"":1}])",
       false,
       {R"({"a":1})"},
       "Invalid JSON structure: value in object without key."},
      {"comma.json",
       R"([{"a":1},{"b":2},])",
       false,
       {R"({"a":1})", R"({"b":2})"},
       "Parse error at byte "},
      {"deep.json",
       R"([{"a":1},)" + deep + "]",
       false,
       {R"({"a":1})"},
       "Invalid JSON structure: nested deeper than 256 levels."},
      {"binary.json", std::string("\x00\x01[\xff\xfe]", 6), false, {}, "Parse error at byte "},
      {"comment.json", "[/* c */{\"a\":1}]", false, {}, "Parse error at byte "},
  };
  ScopedTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // WriteFile returns the path of the file it wrote, which is what the reader takes.
    const Outcome outcome = Load(dir.WriteFile(c.name, c.bytes));
    EXPECT_EQ(outcome.result.ok, c.ok);
    // With no cancel flag and a callback that accepts everything, no case, failing or not, may
    // report cancellation.
    EXPECT_FALSE(outcome.result.cancelled);
    // Failing cases can still have items: in empty-key.json the first object is handed over before
    // the empty key stops the parse, so the count is 1 and ok is false.
    EXPECT_EQ(outcome.result.itemCount, c.items.size());
    std::vector<std::string> dumped;
    for (const ValueTree& item : outcome.items) dumped.push_back(item.dump());
    EXPECT_EQ(dumped, c.items);
    // Only a prefix is compared because parse errors end with a byte offset that the table does
    // not fix; an empty prefix matches anything, hence the exact check below.
    EXPECT_EQ(outcome.result.message.substr(0, c.message.size()), c.message)
        << outcome.result.message;
    if (c.message.empty()) {
      EXPECT_EQ(outcome.result.message, "");
    }
  }
  // A path that does not exist fails before any range detection, with the full path in the
  // message.
  const Outcome missing = Load(dir / "missing.json");
  EXPECT_EQ(missing.result.message, "Failed to open file: " + (dir / "missing.json"));
  EXPECT_FALSE(missing.result.ok);
}

// The range scan reads 64 KiB blocks: an escape split between two blocks, and
// brackets and escaped quotes inside strings, do not end the range.
TEST(ArticleJsonReaderTest, StringsAcrossBlocksKeepTheirEscapes) {
  ScopedTempDir dir;
  // The backslash sits at each chosen offset: 65535 and 131071 put it on the last byte of the
  // first and second 64 KiB block, so the quote it escapes opens the next block; 65534 and 65536
  // sit next to the boundary.
  for (std::size_t backslash_at : {65535u, 65534u, 65536u, 131071u}) {
    // The prefix is 9 bytes long, which is why the expected text below has backslash_at - 9
    // closing brackets.
    std::string json = "x=[{\"t\":\"";
    // Brackets inside the string must not close the range, even though they outnumber the opening
    // ones.
    json += std::string(backslash_at - json.size(), ']');
    // After the backslash come an escaped quote, "}]", an escaped backslash and the real closing
    // quote, then a second object whose string holds "[", an escaped quote and "{".
    json += "\\\"}]\\\\\"},{\"u\":\"[\\\"{\"}]";
    // Guards the arithmetic: the filler brings the string to exactly backslash_at bytes, so the
    // backslash lands on the chosen offset.
    ASSERT_EQ(json[backslash_at], '\\');
    const Outcome outcome = Load(dir.WriteFile("split.js", json));
    EXPECT_TRUE(outcome.result.ok) << backslash_at << " " << outcome.result.message;
    ASSERT_EQ(outcome.items.size(), 2u);
    const std::string text = outcome.items[0]["t"];
    // The value has its escapes decoded: backslash_at - 9 brackets, then a quote, "}]" and a
    // single backslash.
    EXPECT_EQ(text, std::string(backslash_at - 9, ']') + "\"}]\\");
    EXPECT_EQ(outcome.items[1]["u"], "[\"{");
  }
}

// Damaged copies of an export (bytes changed, removed, doubled, the file cut):
// the reader never fails where the JSON library accepts the detected range,
// and never succeeds where it refuses it. A bounded, seeded run.
TEST(ArticleJsonReaderTest, DamagedFilesAgreeWithTheLibrary) {
  // A valid export with a script prefix and a trailing semicolon, holding an escaped quote and
  // brackets inside a string, a nested array that is not an item, a tweet object and an items
  // object, so damage can hit each construct.
  const std::string original =
      "var data = [{\"guid\":\"a\",\"text\":\"x \\\" "
      "[y]\",\"property\":[{\"name\":\"n\",\"value\":1.5}]},"
      "{\"tweet\":{\"full_text\":\"{}\",\"created_at\":\"Wed Oct 10 20:19:24 +0000 "
      "2018\"}},[1,2,{\"b\":null}],"
      "{\"items\":[{\"c\":true},{\"d\":false}]}];";
  // Mostly bytes that change JSON structure; sizeof minus one leaves out the terminating NUL.
  constexpr char kAlphabet[] = "{}[]\",:\\ 0aeflnrtu-";
  // A fixed seed makes every run damage the file the same way, so a failure can be reproduced.
  std::mt19937 random(20240501);
  ScopedTempDir dir;
  for (int round = 0; round < 600; ++round) {
    std::string bytes = original;
    // One to three edits; truncation can empty the string, and the emptiness check then ends the
    // edits before random() % bytes.size() would divide by zero.
    for (int edits = 1 + static_cast<int>(random() % 3); edits > 0 && !bytes.empty(); --edits) {
      const std::size_t at = random() % bytes.size();
      switch (random() % 4) {
        case 0:
          bytes[at] = kAlphabet[random() % (sizeof kAlphabet - 1)];
          break;
        case 1:
          bytes.erase(at, 1);
          break;
        case 2:
          // Doubles the byte at the position.
          bytes.insert(at, 1, bytes[at]);
          break;
        default:
          // Cuts the file at the position, dropping everything from there on.
          bytes.resize(at);
          break;
      }
    }
    const std::string path = dir.WriteFile("damaged.js", bytes);
    const Outcome outcome = Load(path);
    std::string message;
    // Detection is run on its own over the same file; when it finds nothing, the reader must fail
    // with the very same message.
    const JsonRange range = DetectJsonRange(path, nullptr, &message);
    if (!range.found) {
      EXPECT_FALSE(outcome.result.ok) << bytes;
      EXPECT_EQ(outcome.result.message, message);
      continue;
    }
    // The range is half-open, so the library's verdict on exactly those bytes is the reference.
    const std::string text = bytes.substr(range.start, range.end - range.start);
    const bool accepted = ValueTree::accept(text);
    // The reader's own structure checks (an empty key) stop where the
    // library would read on.
    if (outcome.result.message.rfind("Invalid JSON structure", 0) == 0) continue;
    // For everything else, success must match the library's acceptance in both directions.
    EXPECT_EQ(outcome.result.ok, accepted) << text << "\n" << outcome.result.message;
  }
}

TEST(ArticleJsonReaderTest, WithoutRangeTheWholeFileIsParsed) {
  ScopedTempDir dir;
  JsonLoadResult result;
  // With no range the leading "x = " is parsed as JSON and fails at once; a null callback is
  // allowed.
  LoadArticleJsonItems(result, dir.WriteFile("a.js", "x = [{\"a\":1}]"), false, nullptr, nullptr);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message.rfind("Parse error at byte 1", 0), 0u) << result.message;
  // The same result object is reused: the second call overwrites ok, and with a null callback both
  // objects, the empty one included, are counted.
  LoadArticleJsonItems(result, dir.WriteFile("b.json", "[{\"a\":1},{}]"), false, nullptr, nullptr);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.itemCount, 2u);
}

TEST(ArticleJsonReaderTest, CancelFlagAndCallbackStopTheReading) {
  ScopedTempDir dir;
  const std::string path = dir.WriteFile("three.json", R"([{"n":1},{"n":2},{"n":3}])");
  // A flag that is already set stops the reading before any item is handed over.
  std::atomic<bool> cancel{true};
  Outcome before = Load(path, &cancel);
  EXPECT_TRUE(before.result.cancelled);
  EXPECT_FALSE(before.result.ok);
  EXPECT_EQ(before.result.message, "Parsing canceled.");
  EXPECT_TRUE(before.items.empty());

  // Set while the first item is handed over: the next event stops.
  cancel = false;
  JsonLoadResult during;
  int seen = 0;
  LoadArticleJsonItems(during, path, true, &cancel, [&](ValueTree&) {
    ++seen;
    cancel = true;
    return true;
  });
  EXPECT_TRUE(during.cancelled);
  EXPECT_EQ(during.message, "Parsing canceled.");
  // The first item still counts because the callback accepted it; the flag is seen at the next
  // parser event, before the second item closes.
  EXPECT_EQ(during.itemCount, 1u);
  EXPECT_EQ(seen, 1);

  JsonLoadResult refused;
  LoadArticleJsonItems(refused, path, true, nullptr,
                       [&](ValueTree& item) { return item["n"] != 2; });
  EXPECT_TRUE(refused.cancelled);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.message, "Parsing canceled by item callback.");
  // The refused item is not counted, only the one accepted before it.
  EXPECT_EQ(refused.itemCount, 1u);
}

TEST(ArticleFromJsonTest, ReadsExportAndPostKeys) {
  const ValueTree item = ValueTree::parse(R"({
    "guid": "g1", "modified": "2020-01-03 00:00:00", "color": "#ff0000", "svg": "<svg/>",
    "tweet": {"created_at": "Wed Oct 10 20:19:24 +0000 2018", "full_text": "post <b>x</b> &amp; &lt;"},
    "date": "2020-01-02 03:04:05",
    "images": [{"guid": "i1", "extension": "png", "filename": "a.png"}, {"guid": "i2", "extension": "jpg"},
               {"extension": "png"}, {"guid": "i3", "extension": 5}, "x"],
    "embeds": [{"guid": "e1", "extension": "txt", "filename": 7}],
    "attachments": {"guid": "not a list"},
    "property": [
      {"name": "温度", "value": 21.5, "numbers": [1, 2.5, "x", 4294967301], "expression": "a+b"},
      {"name": "my name", "value": 1}, {"name": "a.b", "value": 1}, {"name": "", "value": true},
      {"name": "big", "value": 3000000000}, {"name": "t", "value": "text"}, {"name": "none", "value": null},
      {"value": 1}, 5
    ]
  })");
  const Article article = ArticleFromJson(item);
  EXPECT_EQ(article.guid, "g1");
  // Both "date" and tweet.created_at are present; the top-level one is taken.
  EXPECT_EQ(article.date, "2020-01-02 03:04:05");  // the top-level date wins
  EXPECT_EQ(article.modified, "2020-01-03 00:00:00");
  EXPECT_EQ(article.color, "#ff0000");
  EXPECT_EQ(article.svg, "<svg/>");
  EXPECT_EQ(article.text, "post <b>x</b> &amp; &lt;");
  // The HTML form escapes angle brackets but leaves ampersands and the entities already in the
  // text as they are.
  EXPECT_EQ(article.html, "post &lt;b&gt;x&lt;/b&gt; &amp; &lt;");
  // Image entries need a string guid and a string extension: the one without a guid, the one with
  // a numeric extension and the bare string are dropped, and a missing filename becomes empty.
  EXPECT_EQ(article.images,
            (std::vector<ArticleFileRef>{{"a.png", "png", "i1"}, {"", "jpg", "i2"}}));
  // A filename that is not a string is read as empty; it is no reason to drop the entry.
  EXPECT_EQ(article.embeds, (std::vector<ArticleFileRef>{{"", "txt", "e1"}}));
  // An attachments value that is not an array yields no attachments.
  EXPECT_TRUE(article.attachments.empty());
  // Of nine properties four are dropped: "my name" and "a.b" fail the name rule, one has no name
  // and one is not an object.
  ASSERT_EQ(article.property.size(), 5u);
  EXPECT_EQ(article.property[0].name, "温度");
  EXPECT_EQ(article.property[0].numberValue, 21.5);
  // Non-numbers in the list are skipped, and 4294967301 wraps to 5, since 4294967301 - 4294967296
  // = 5.
  EXPECT_EQ(article.property[0].numbers, (std::vector<double>{1, 2.5, 5}));
  EXPECT_EQ(article.property[0].expression, "a+b");
  EXPECT_EQ(article.property[1].name, "");
  EXPECT_EQ(article.property[1].boolValue, true);
  // 3000000000 - 4294967296 = -1294967296.
  EXPECT_EQ(article.property[2].numberValue, -1294967296.0);  // the low 32 bits, signed
  EXPECT_EQ(article.property[3].textValue, "text");
  // A null value sets none of the three optional values.
  EXPECT_FALSE(article.property[4].textValue || article.property[4].numberValue ||
               article.property[4].boolValue);
}

TEST(ArticleFromJsonTest, PlainTextBecomesHtmlWithoutTags) {
  struct Case {
    std::string json;
    std::string text;
    std::string html;
  } cases[] = {
      {R"({"text": "<script>alert(1)</script> a &amp; b"})", "<script>alert(1)</script> a &amp; b",
       "&lt;script&gt;alert(1)&lt;/script&gt; a &amp; b"},
      {R"({"text": "<b>t</b>", "html": "<b>t</b>"})", "<b>t</b>", "<b>t</b>"},
      {R"({"tweet": {"full_text": "a<b", "createdAt": "2021"}})", "a<b", "a&lt;b"},
      {R"({"tweet": "not an object", "text": 5, "html": null})", "", ""},
  };
  for (const Case& c : cases) {
    const Article article = ArticleFromJson(ValueTree::parse(c.json));
    EXPECT_EQ(article.text, c.text) << c.json;
    EXPECT_EQ(article.html, c.html) << c.json;
  }
  // The camel-case createdAt key of a tweet is read as the date when no top-level date exists.
  EXPECT_EQ(ArticleFromJson(ValueTree::parse(R"({"tweet": {"createdAt": "2021"}})")).date, "2021");
  // A root that is not an object gives a default-constructed entry.
  EXPECT_EQ(ArticleFromJson(ValueTree::parse("[1]")), Article{});
}

TEST(ArticleFromJsonTest, PropertyNames) {
  // Spaces, dots, control characters and ASCII punctuation make a name invalid.
  for (const char* bad :
       {"my name", "a.b", "a\tb", "a\r", "a\nb", "x!", "~", "{", "@", "`", "a/b"}) {
    EXPECT_FALSE(IsValidPropertyName(bad)) << bad;
  }
  // The empty name and non-ASCII letters are accepted.
  for (const char* good : {"", "温度", "abc123", "ÄÖ", "名前"})
    EXPECT_TRUE(IsValidPropertyName(good)) << good;
}

}  // namespace
}  // namespace quorvane
