// Path records of picked files, the lookup of a referred name and the
// written-path match.
#include "import/path_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

const std::function<bool()> kNeverStop = [] { return false; };

TEST(PathRecordTest, RecordsCarryNameFoldedSegmentsAndExtensionLongestNameFirst) {
  const std::vector<PathRecord> records =
      BuildPathRecords({"/home/u/Diary/a.txt", "/home/u/Photos/IMG_0012.JPG", "c:\\win\\b.png",
                        "/x/noext", "/home/u/Ｐhotos/cc.jpg"},
                       kNeverStop);
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0].fileName, "IMG_0012.JPG");
  EXPECT_EQ(records[0].fullPath, "/home/u/Photos/IMG_0012.JPG");
  EXPECT_EQ(records[0].segments,
            (std::vector<std::string>{"img_0012.jpg", "photos", "u", "home", ""}));
  EXPECT_EQ(records[0].extension, "JPG");
  EXPECT_EQ(records[1].fileName, "cc.jpg");
  EXPECT_EQ(records[1].segments[1], "ｐhotos");  // full-width capitals fold too
  // Equal lengths keep their order.
  EXPECT_EQ(records[2].fileName, "a.txt");
  EXPECT_EQ(records[3].fileName, "b.png");  // a backslash ends a folder name too
  EXPECT_EQ(records[3].extension, "png");
  EXPECT_EQ(records[4].fileName, "noext");
  EXPECT_EQ(records[4].extension, "");
}

TEST(PathRecordTest, BuildingStopsWhenAsked) {
  int asked = 0;
  const std::vector<PathRecord> records =
      BuildPathRecords({"/a/1.jpg", "/a/2.jpg", "/a/3.jpg"}, [&] { return ++asked > 2; });
  EXPECT_EQ(records.size(), 2u);
}

TEST(PathRecordTest, ReferredNameIsTheWholeFileNameExactFirstThenTheOneCaseVariant) {
  const std::vector<PathRecord> records =
      BuildPathRecords({"/d/a-1.png", "/d/1.png", "/e/1.png", "/d/IMG.jpg", "/x/g.PNG", "/x/g.png",
                        "/x/h.Jpg", "/x/写真.TXT"},
                       kNeverStop);
  struct Case {
    const char* name;
    const char* path;  // null: nothing found
  } cases[] = {
      {"1.png", "/d/1.png"},  // not "a-1.png", the longer name sorted first
      {"a-1.png", "/d/a-1.png"}, {"IMG.jpg", "/d/IMG.jpg"},
      {"img.JPG", "/d/IMG.jpg"},  // the only name equal ignoring case
      {"1.PNG", nullptr},         // two case variants: neither is chosen
      {"g.PNG", "/x/g.PNG"},      // an exact name wins over its variants
      {"g.png", "/x/g.png"},     {"g.Png", nullptr},
      {"h.jpg", "/x/h.Jpg"},     {"写真.txt", "/x/写真.TXT"},
      {"寫真.TXT", nullptr},  // only ASCII letters fold
      {"1.pn", nullptr},         {"", nullptr},
      {"/d/1.png", nullptr},
  };
  for (const Case& c : cases) {
    const PathRecord* found = FindReferredRecord(records, c.name, kNeverStop);
    EXPECT_EQ(found == nullptr ? "<none>" : found->fullPath, c.path ? c.path : "<none>") << c.name;
  }
  int asked = 0;
  EXPECT_EQ(FindReferredRecord(records, "h.jpg", [&] { return ++asked > 1; }), nullptr);
}

TEST(PathRecordTest, FoldKeepsLengthAndTouchesOnlyLatinCapitals) {
  EXPECT_EQ(FoldPathCase("ABC xyz Ｚ日本"), "abc xyz ｚ日本");
  EXPECT_EQ(FoldPathCase("\xEF\xBC"), "\xEF\xBC");  // cut sequence left alone
  EXPECT_EQ(FoldPathCase("Ａ").size(), std::string("Ａ").size());
}

TEST(PathRecordTest, WrittenPathMatchesSegmentsInnermostFirst) {
  const std::vector<std::string> segments =
      BuildPathRecords({"/home/u/Photos/2024/Photo.jpg"}, kNeverStop)[0].segments;
  struct Case {
    std::string line;
    std::int64_t end;  // -1: end of line
    std::string text;
    std::int64_t count;
  } cases[] = {
      {"see photos/2024/photo.jpg", -1, "photos/2024/photo.jpg", 3},
      {"see PHOTOS\\2024\\Photo.JPG here", 25, "PHOTOS\\2024\\Photo.JPG", 3},
      {"2024/photo.jpg", -1, "2024/photo.jpg", 2},
      {"x/2024/photo.jpg", -1, "2024/photo.jpg", 2},
      {"photo.jpg", -1, "photo.jpg", 1},
      {"2024 photo.jpg", -1, "photo.jpg", 1},  // no separator before the name
      {"/home/u/photos/2024/photo.jpg", -1, "/home/u/photos/2024/photo.jpg", 6},
      {"other.jpg", -1, "", 0},
      {"photo.jpg", 5, "", 0},
      {"photo.jpg", 99, "", 0},
      {"", -1, "", 0},
  };
  for (const Case& c : cases) {
    const std::int64_t end = c.end < 0 ? static_cast<std::int64_t>(c.line.size()) : c.end;
    const PathSuffixMatch m = MatchPathSegmentsEndingAt(segments, end, c.line, kNeverStop);
    EXPECT_EQ(m.text, c.text) << c.line;
    EXPECT_EQ(m.length, static_cast<std::int64_t>(c.text.size())) << c.line;
    EXPECT_EQ(m.count, c.count) << c.line;
  }
  // A stop keeps what was matched before it.
  int asked = 0;
  const PathSuffixMatch stopped =
      MatchPathSegmentsEndingAt(segments, 21, "photos/2024/photo.jpg", [&] { return ++asked > 2; });
  EXPECT_EQ(stopped.text, "2024/photo.jpg");
  EXPECT_EQ(stopped.count, 2);
}

}  // namespace
}  // namespace quorvane
