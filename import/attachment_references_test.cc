// File references in diary lines: the name expressions, the reference scan
// with written paths, and the report's in-place items.
#include "import/attachment_references.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/file_date_patterns.h"

namespace quorvane {
namespace {

const std::function<bool()> kNeverStop = [] { return false; };

std::vector<std::string> Texts(const AttachmentReferenceFinder& finder, const std::string& line) {
  std::vector<std::string> texts;
  for (const AttachmentReference& r : finder.Scan(line, kNeverStop)) {
    EXPECT_EQ(line.substr(r.start, r.end - r.start), r.text);
    texts.push_back(r.text + " -> " + finder.records()[r.record].fullPath);
  }
  return texts;
}

TEST(AttachmentReferencesTest, NamesFittingTheDatedNamingAreLeftOut) {
  const std::vector<std::string> paths = {"/d/2024-01-02.txt", "/d/2024-01-03.txt",
                                          "/d/IMG_0012.jpg"};
  const DominantResult dominant = DetectDominantPattern(paths, BuildFileDatePatterns(), 2);
  ASSERT_TRUE(dominant.ok);
  const AttachmentReferenceFinder dated(paths, {"txt"}, dominant, kNeverStop);
  EXPECT_EQ(dated.name_expressions(), std::vector<std::string>{"(\\\\|/)?(IMG_0012\\.jpg)"});
  EXPECT_EQ(dated.extensions(), std::vector<std::string>{"jpg"});
  // Without a dominant pattern every name is looked for, longest first.
  const AttachmentReferenceFinder all(paths, {"txt"}, DominantResult{}, kNeverStop);
  EXPECT_EQ(
      all.name_expressions(),
      std::vector<std::string>{"(\\\\|/)?(2024-01-02\\.txt|2024-01-03\\.txt|IMG_0012\\.jpg)"});
}

// Names in several expressions, each searched only in lines that hold one
// of its names in any ASCII case: what is found is what every expression
// would find.
TEST(AttachmentReferencesTest, NamesOfEveryExpressionAreFound) {
  std::vector<std::string> paths = {"/d/diary.txt"};
  for (int i = 0; i < 250; ++i) paths.push_back("/d/p" + std::to_string(1000 + i) + ".jpg");
  paths.push_back("/d/Mixed.JPG");
  const AttachmentReferenceFinder finder(paths, {"txt"}, DominantResult{}, kNeverStop);
  ASSERT_EQ(finder.name_expressions().size(), 3u);
  const struct Case {
    const char* line;
    std::vector<std::string> found;
  } cases[] = {
      // Expression by expression.
      {"p1000.jpg p1249.jpg p1120.jpg",
       {"p1000.jpg -> /d/p1000.jpg", "p1120.jpg -> /d/p1120.jpg", "p1249.jpg -> /d/p1249.jpg"}},
      {"x/p1249.jpg", {"p1249.jpg -> /d/p1249.jpg"}},
      {"Mixed.JPG and mixed.jpg", {"Mixed.JPG -> /d/Mixed.JPG"}},
      {"P1000.JPG", {}},  // matched in its case-folded form, but no file is called so
      {"p999.jpg", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Texts(finder, c.line), c.found) << c.line;
}

TEST(AttachmentReferencesTest, ReferencesInLines) {
  const AttachmentReferenceFinder finder(
      {"/d/diary.txt", "/d/IMG_0012.jpg", "/d/a.jpg", "/d/data.jpg", "/d/1.png", "/d/a-1.png"},
      {"txt"}, DominantResult{}, kNeverStop);
  struct Case {
    const char* line;
    std::vector<std::string> found;
  } cases[] = {
      {"see IMG_0012.jpg", {"IMG_0012.jpg -> /d/IMG_0012.jpg"}},
      {"img_0012.JPG", {}},  // found by the search, but no file has that name
      {"data.jpg", {"data.jpg -> /d/data.jpg"}},
      {"a-1.png and 1.png", {"a-1.png -> /d/a-1.png", "1.png -> /d/1.png"}},
      {"no extension here: IMG_0012", {}},
      {"diary.txt", {}},  // a line without any attachment extension is not searched
      {"diary.txt a.jpg", {"diary.txt -> /d/diary.txt", "a.jpg -> /d/a.jpg"}},
      {"other/IMG_0012.jpg", {"IMG_0012.jpg -> /d/IMG_0012.jpg"}},  // the name alone
      {"/d/IMG_0012.jpg", {"/d/IMG_0012.jpg -> /d/IMG_0012.jpg"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Texts(finder, c.line), c.found) << c.line;
}

TEST(AttachmentReferencesTest, AWrittenPathChoosesBetweenEqualNames) {
  const AttachmentReferenceFinder finder(
      {"/home/u/trip/photo.jpg", "/home/u/photos/2024/photo.jpg", "/home/u/photos/2023/photo.jpg"},
      {"txt"}, DominantResult{}, kNeverStop);
  struct Case {
    const char* line;
    std::vector<std::string> found;
  } cases[] = {
      {"[img:photos/2024/photo.jpg]", {"photos/2024/photo.jpg -> /home/u/photos/2024/photo.jpg"}},
      {"[img:Photos\\2023\\Photo.jpg]", {}},  // the name itself must be written as it is
      {"[img:Photos\\2023\\photo.jpg]",
       {"Photos\\2023\\photo.jpg -> /home/u/photos/2023/photo.jpg"}},
      {"x/photo.jpg", {"photo.jpg -> /home/u/trip/photo.jpg"}},  // equals: the first
      {"photo.jpg", {"photo.jpg -> /home/u/trip/photo.jpg"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Texts(finder, c.line), c.found) << c.line;

  const std::vector<InplaceAttachment> items =
      finder.Inplaces("[img:photos/2024/photo.jpg]", "[img:", "]", kNeverStop);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].fullpath, "/home/u/photos/2024/photo.jpg");
  EXPECT_EQ(items[0].folder, "photos/2024/photo.jpg");
  EXPECT_EQ(items[0].filename, "photo.jpg");
  EXPECT_EQ(items[0].extension, "jpg");
  EXPECT_EQ(items[0].regex, "\\[img:(photos/2024/photo\\.jpg)\\]");
  EXPECT_EQ(items[0].encode, "/home/u/photos/2024/photo.jpg");
  EXPECT_EQ(finder.Inplaces("/x/a b&c.jpg", "", "", kNeverStop).size(), 0u);
}

TEST(AttachmentReferencesTest, NamesGoAHundredToAnExpression) {
  for (const auto& [count, expressions] :
       {std::pair{250u, 3u}, std::pair{200u, 2u}, std::pair{0u, 0u}}) {
    std::vector<std::string> paths;
    for (unsigned i = 0; i < count; ++i) paths.push_back("/p/" + std::to_string(1000 + i) + ".png");
    const AttachmentReferenceFinder finder(paths, {}, DominantResult{}, kNeverStop);
    EXPECT_EQ(finder.name_expressions().size(), expressions) << count;
    if (count > 0) {
      EXPECT_EQ(Texts(finder, "1249.png " + std::to_string(999 + count) + ".png").size(),
                count == 250 ? 2u : 1u);
    }
  }
  // No attachment extension: "()" lets every line through to the names.
  const AttachmentReferenceFinder plain({"/p/notes", "/p/x.txt"}, {"txt"}, DominantResult{},
                                        kNeverStop);
  EXPECT_TRUE(plain.extensions().empty());
  EXPECT_EQ(Texts(plain, "see notes"), std::vector<std::string>{"notes -> /p/notes"});
}

TEST(AttachmentReferencesTest, MarkedUpPathsAreEscaped) {
  const AttachmentReferenceFinder finder({"/p/a b&c.jpg"}, {}, DominantResult{}, kNeverStop);
  const std::vector<InplaceAttachment> items = finder.Inplaces("<a b&c.jpg>", "<", ">", kNeverStop);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].encode, "/p/a%20b%26c.jpg");
  EXPECT_EQ(items[0].regex, "<(a b&c\\.jpg)>");
}

}  // namespace
}  // namespace quorvane
