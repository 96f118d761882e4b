// Heading statistics: the marker contexts, landmarks and the choice of the
// heading form, against the plain way of computing them (every pair decoding
// its lines again and counting prefixes by their texts) on generated diaries.
#include "import/heading_statistics.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "import/heading_candidates.h"

namespace quorvane {
namespace {

// A stop test that never answers true, so every loop in the analysis runs to its end.
const std::function<bool()> kNeverStop = [] { return false; };

// Builds one FileData per text, named f0, f1 and so on, with the candidates collected from the
// whole text; tests may shorten `lines` afterwards, so that some candidates lie past the kept
// lines.
std::vector<FileData> Files(const std::vector<std::string>& texts) {
  AppearRegexSet regexes;
  std::vector<FileData> files;
  for (const std::string& text : texts) {
    FileData file;
    file.path = "f" + std::to_string(files.size());
    file.lines = SplitLines(text);
    file.headings = CollectHeadingCandidates(text, regexes, kNeverStop);
    files.push_back(std::move(file));
  }
  return files;
}

TEST(HeadingStatisticsTest, DecodeAndEditDistance) {
  // The black square is three bytes at offset 1, and the four-byte sequence starts at offset 4.
  const std::vector<CodePoint> points = DecodeUtf8("a■\xF0\x9F\x98\x80");
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[1], (CodePoint{0x25A0, 1, 3}));
  EXPECT_EQ(points[2], (CodePoint{0x1F600, 4, 4}));
  EXPECT_EQ(DecodeUtf8("\xC0\x80")[0].value, 0);  // overlong forms pass
  // 0x80 is a continuation byte and 0xF8 fits no lead pattern, so both fail at the lead byte.
  for (const char* bad : {"\x80", "\xF8\x80\x80\x80\x80"}) {
    try {
      DecodeUtf8(bad);
      ADD_FAILURE() << "decoded";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Invalid UTF-8 lead byte");
    }
  }
  // The first is cut short (three bytes announced, two present); in the second, 0x41 lacks the
  // 10xxxxxx continuation form.
  for (const char* bad : {"\xE3\x81", "\xE3\x41\x81"}) {
    try {
      DecodeUtf8(bad);
      ADD_FAILURE() << "decoded";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Invalid UTF-8");
    }
  }
  EXPECT_EQ(EditDistance("", "abc"), 3);
  EXPECT_EQ(EditDistance("kitten", "sitting"), 3);
  EXPECT_EQ(EditDistance("same", "same"), 0);
  // Both squares are three-byte sequences that differ in one byte, and the distance counts bytes.
  EXPECT_EQ(EditDistance("■", "□"), 1);  // bytes, not characters
}

TEST(HeadingStatisticsTest, MostFrequentPrefixCarriesItsFirstWholeContext) {
  using Contexts = std::vector<std::vector<std::string>>;
  // With no contexts, only the root node exists, so Best finds nothing.
  EXPECT_EQ(MostFrequentContext({}, kNeverStop), std::nullopt);
  // The node for "[" is counted by the first two contexts and was made by the first, of length 1,
  // so it wins with count 2 and run {"["}.
  EXPECT_EQ(MostFrequentContext({{"["}, {"[", "x"}, {"("}}, kNeverStop),
            (MarkerTally{2, 1, {"["}}));
  // The " " node is counted three times and was created by a context of length 2, so its run
  // length is 2 even though the third context has one element.
  EXPECT_EQ(MostFrequentContext({{" ", "■"}, {" ", "■"}, {" "}}, kNeverStop),
            (MarkerTally{3, 2, {" ", "■"}}));
  // Equal counts: the first seen wins.
  EXPECT_EQ(MostFrequentContext(Contexts{{"a"}, {"b"}}, kNeverStop), (MarkerTally{1, 1, {"a"}}));
  EXPECT_EQ(MostFrequentContext(Contexts{{"100"}, {"100"}}, kNeverStop),
            (MarkerTally{2, 1, {"100"}}));
  // The stop test answers before the first context, so the tally stays empty.
  EXPECT_EQ(MostFrequentContext(Contexts{{"a"}}, [] { return true; }), std::nullopt);
}

// Each case has one expected marker per side and the number of other candidates of the form that
// share the neighbour on that side.
TEST(HeadingStatisticsTest, MarkersOfThePartsExamples) {
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    std::string left, right;
    int leftCount, rightCount;
  } cases[] = {
      {"brackets", {"[2024/01/02]\na\n[2024/01/03]\nb", "[2024/01/04]\nc"}, "[", "]", 2, 2},
      {"alone", {"2024/01/02\na\n2024/01/03\nb"}, "\n", "\n", 1, 1},
      {"square", {"■ 2024年1月2日\nx\n■ 2024年1月3日\ny"}, "■ ", "\n", 1, 1},
      {"digit stops", {"No.12 2024/01/02\nx\nNo.13 2024/01/03\ny"}, " ", "\n", 1, 1},
  };
  for (const Case& c : cases) {
    std::vector<FileData> files = Files(c.texts);
    const TextAppears appears = AnalyzeHeadingStatistics(files, kNeverStop);
    EXPECT_EQ(appears.date.leftText, c.left) << c.name;
    EXPECT_EQ(appears.date.rightText, c.right) << c.name;
    EXPECT_EQ(appears.date.leftCount, c.leftCount) << c.name;
    EXPECT_EQ(appears.date.rightCount, c.rightCount) << c.name;
    EXPECT_EQ(appears.heading, appears.date) << c.name;
    // No time candidate exists, so `time` keeps its default pattern, whose index is -1.
    EXPECT_EQ(appears.time.regexIndex, -1) << c.name;
  }
}

TEST(HeadingStatisticsTest, FormsLandmarksAndBadLines) {
  {
    // No candidate in either file gives no groups, so every pattern keeps its default.
    std::vector<FileData> none = Files({"no dates here", ""});
    const TextAppears appears = AnalyzeHeadingStatistics(none, kNeverStop);
    EXPECT_EQ(appears, TextAppears{});
  }
  {
    // Only time groups exist, so the heading falls back to the time pattern; the time expression
    // is the one at index 0 here.
    std::vector<FileData> times = Files({"12:30\nlunch\n18:00\ndinner"});
    const TextAppears appears = AnalyzeHeadingStatistics(times, kNeverStop);
    EXPECT_EQ(appears.date.regexIndex, -1);
    EXPECT_EQ(appears.time.regexIndex, 0);
    EXPECT_EQ(appears.heading, appears.time);
  }
  {
    std::vector<FileData> ruled = Files({"-----\n\n2024/01/02\nx\n-----\n\n2024/01/03\ny"});
    AnalyzeHeadingStatistics(ruled, kNeverStop);
    for (const HeadingMatch& h : ruled[0].headings) EXPECT_EQ(h.landmarkLines, 1) << h.lineIndex;
    std::vector<FileData> plain = Files({"a\n2024/01/02\nb\n2024/01/03"});
    AnalyzeHeadingStatistics(plain, kNeverStop);
    for (const HeadingMatch& h : plain[0].headings) EXPECT_EQ(h.landmarkLines, 0) << h.lineIndex;
  }
  {
    // A line that is not UTF-8 counts only through the line-edge contexts.
    std::vector<FileData> bad = Files({"\xFF[2024/01/02]\n\xFF[2024/01/03]\n[2024/01/04]\n"});
    AnalyzeHeadingStatistics(bad, kNeverStop);
    // The first two lines fail to decode and so have no characters: their candidates get no
    // neighbour key, and the third candidate is alone with its "[".
    ASSERT_EQ(bad[0].headings.size(), 3u);
    EXPECT_EQ(bad[0].headings[0].leftText, "");
    EXPECT_EQ(bad[0].headings[0].rightText, "");
    EXPECT_EQ(bad[0].headings[2].leftCount, 0);
  }
  {
    // Candidates past the kept lines have lines without characters.
    std::vector<FileData> cut = Files({"[2024/01/02]\n[2024/01/03]"});
    cut[0].lines.resize(1);
    AnalyzeHeadingStatistics(cut, kNeverStop);
    EXPECT_EQ(cut[0].headings[0].leftCount, 0);
    EXPECT_EQ(cut[0].headings[1].leftText, "");
  }
}

TEST(HeadingStatisticsTest, ChoiceByMembersThenScores) {
  // Candidates are added by hand with only the fields that grouping reads; the grouping key is
  // index, capture, leftCount and rightCount.
  std::vector<FileData> files(1);
  auto add = [&](int index, const char* capture, int left, int score) {
    HeadingMatch h;
    h.regexIndex = index;
    h.regexCapture = capture;
    h.leftCount = left;
    h.score = score;
    files[0].headings.push_back(h);
  };
  // Indexes 17 and 13 each form a two-member group with a score sum of 20; 13 wins on its best
  // score, 11 against 10, and 16 loses on members despite its 50.
  add(17, "//", 0, 10);
  add(17, "//", 0, 10);
  add(16, "--", 0, 50);  // fewer members
  add(13, "//", 0, 11);
  add(13, "//", 0, 9);  // same members and sum as 17: the larger best score wins
  // Both time groups have one member, sum 5 and best 5, so the first seen, with leftCount 0, wins.
  add(0, ":", 0, 5);
  add(0, ":", 1, 5);  // another group by its counts; equal in all: the first wins
  const TextAppears appears = ChooseHeadingForm(files, kNeverStop);
  EXPECT_EQ(appears.date.regexIndex, 13);
  EXPECT_EQ(appears.time.regexIndex, 0);
  EXPECT_EQ(appears.time.leftCount, 0);
  EXPECT_EQ(appears.heading, appears.date);
}

// --- The statistics computed the plain way, as an oracle. ---

struct Plain {
  // An index outside the kept lines, or a line that is not UTF-8, gives no code points, matching
  // how the analysis treats such lines.
  static std::vector<CodePoint> DecodeOrNothing(const FileData& file, std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(file.lines.size())) return {};
    try {
      return DecodeUtf8(file.lines[static_cast<std::size_t>(index)]);
    } catch (const std::runtime_error&) {
      return {};
    }
  }
  // A linear scan that gives the same index as the binary search of DecodedLine::IndexAt.
  static std::size_t CharAt(const std::vector<CodePoint>& cps, std::int64_t offset) {
    std::size_t i = 0;
    while (i < cps.size() && cps[i].byteOffset < offset) ++i;
    return i;
  }
  static std::string Text(const FileData& file, std::int32_t line, const CodePoint& cp) {
    return file.lines[static_cast<std::size_t>(line)].substr(
        static_cast<std::size_t>(cp.byteOffset), static_cast<std::size_t>(cp.byteLength));
  }
  // Prefix keys as texts, first insertion wins ties.
  static std::optional<MarkerTally> Tally(const std::vector<std::vector<std::string>>& contexts) {
    struct Entry {
      int count;
      std::size_t order;
      std::vector<std::string> run;
    };
    std::map<std::string, Entry> table;
    for (const auto& c : contexts) {
      std::string key;
      for (std::size_t n = 1; n <= c.size(); ++n) {
        key = "[";
        for (std::size_t k = 0; k < n; ++k) key += (k ? "|" : "") + c[k];
        key += "]";
        auto [it, fresh] = table.try_emplace(key, Entry{0, table.size(), c});
        ++it->second.count;
      }
    }
    const Entry* best = nullptr;
    for (const auto& [key, e] : table) {
      if (!best || e.count > best->count || (e.count == best->count && e.order < best->order))
        best = &e;
    }
    if (!best) return std::nullopt;
    return MarkerTally{best->count, static_cast<std::int32_t>(best->run.size()), best->run};
  }

  // Compares every candidate with every other candidate of its form in every non-empty file,
  // decoding both lines again for each pair: the quadratic work that FillMarkers and FillLandmarks
  // avoid.
  static void Run(std::vector<FileData>& files) {
    for (std::size_t f = 0; f < files.size(); ++f) {
      if (files[f].lines.empty()) continue;
      for (HeadingMatch& o : files[f].headings) {
        std::vector<std::vector<std::string>> left, right, votes;
        // The lines of every same-form candidate; only those of file f are looked up, as the walls
        // that stop a landmark walk.
        std::set<std::pair<std::size_t, std::int32_t>> places;
        for (std::size_t g = 0; g < files.size(); ++g) {
          for (const HeadingMatch& w : files[g].headings) {
            if (w.regexIndex == o.regexIndex && w.regexCapture == o.regexCapture)
              places.insert({g, w.lineIndex});
          }
        }
        for (std::size_t g = 0; g < files.size(); ++g) {
          if (files[g].lines.empty()) continue;
          for (const HeadingMatch& w : files[g].headings) {
            if (&w == &o || w.regexIndex != o.regexIndex || w.regexCapture != o.regexCapture)
              continue;
            const auto a = DecodeOrNothing(files[f], o.lineIndex);
            const auto b = DecodeOrNothing(files[g], w.lineIndex);
            std::vector<std::string> l, r;
            // The edge context needs both candidates at the edge; when only o is there, the walk
            // below has zero steps and adds nothing.
            if (o.start == 0 && w.start == 0) {
              l = {"\n"};
            } else if (!a.empty() && !b.empty()) {
              const std::size_t ia = CharAt(a, o.start), ib = CharAt(b, w.start);
              for (std::size_t j = 0; j < std::min(ia, ib); ++j) {
                const CodePoint& x = a[ia - 1 - j];
                if (x.value != b[ib - 1 - j].value || (x.value >= '0' && x.value <= '9')) break;
                l.push_back(Text(files[f], o.lineIndex, x));
              }
            }
            if (o.endToLineEnd == 0 && w.endToLineEnd == 0) {
              r = {"\n"};
            } else if (!a.empty() && !b.empty()) {
              const std::size_t ia = CharAt(a, o.end), ib = CharAt(b, w.end);
              for (std::size_t j = 0; j < std::min(a.size() - ia, b.size() - ib); ++j) {
                const CodePoint& x = a[ia + j];
                if (x.value != b[ib + j].value || (x.value >= '0' && x.value <= '9')) break;
                r.push_back(Text(files[f], o.lineIndex, x));
              }
            }
            // Empty contexts are dropped, so a tally's count is the number of partners that share
            // o's neighbour.
            if (!l.empty()) left.push_back(l);
            if (!r.empty()) right.push_back(r);
            // Landmark votes are taken only between candidates of the same file.
            if (g != f) continue;
            auto line = [&](std::int32_t i) -> std::string {
              if (i < 0 || i >= static_cast<std::int32_t>(files[f].lines.size())) return "";
              return files[f].lines[static_cast<std::size_t>(i)];
            };
            if (o.lineIndex == 0 && w.lineIndex == 0) {
              votes.push_back({"100"});
              continue;
            }
            for (int k = 1; k <= 10; ++k) {
              const std::int32_t la = o.lineIndex - k, lb = w.lineIndex - k;
              // Stops at a heading line of the form or before the file's start, as
              // VotesForLandmark does.
              if (places.count({f, la}) || places.count({f, lb}) || la < 0 || lb < 0) break;
              const std::string sa = line(la), sb = line(lb);
              if (sa.empty()) {
                if (sb.empty()) {
                  votes.push_back({"100"});
                  break;
                }
              } else if (!sb.empty()) {
                // The similarity is exactly 100 only when the distance is 0, which is the same
                // test as equal interned line ids.
                const double longer = static_cast<double>(std::max(sa.size(), sb.size()));
                if ((1.0 - EditDistance(sa, sb) / longer) * 100.0 == 100.0) {
                  votes.push_back({"100"});
                  break;
                }
              }
            }
          }
        }
        // The left context was collected walking outwards, so it is reversed to read in line
        // order.
        if (auto t = Tally(left)) {
          o.leftCount = t->count, o.leftRunLength = t->runLength;
          o.leftText.clear();
          for (auto it = t->run.rbegin(); it != t->run.rend(); ++it) o.leftText += *it;
        }
        if (auto t = Tally(right)) {
          o.rightCount = t->count, o.rightRunLength = t->runLength;
          o.rightText.clear();
          for (const std::string& s : t->run) o.rightText += s;
        }
        // Every vote is the one-element context {"100"}, so any vote gives a run length of 1; with
        // no vote the field keeps its value.
        if (auto t = Tally(votes)) o.landmarkLines = t->runLength;
      }
    }
  }
};

TEST(HeadingStatisticsTest, SameResultsAsComparingEveryPairPlainly) {
  // Each "%" becomes a random digit from 1 to 9; the pieces mix dates, times, a line that is not
  // UTF-8, rules, blank lines and repeated lines.
  const std::vector<std::string> pieces = {"[2024/01/0%]",
                                           "■ 2024年1月%日",
                                           "No.% 2024/01/0%",
                                           "%:30",
                                           "x 2024/01/0% y",
                                           "-----",
                                           "",
                                           "text",
                                           "\xFF 2024/01/0%",
                                           "## 2024-01-0%",
                                           "[2024/01/0%] (%:00)",
                                           "same line",
                                           "  [2024/01/0%]"};
  // A fixed seed gives the same diaries on every run.
  std::mt19937 random(12345);
  for (int round = 0; round < 60; ++round) {
    std::vector<std::string> texts;
    const int file_count = 1 + static_cast<int>(random() % 3);
    for (int f = 0; f < file_count; ++f) {
      std::string text;
      const int lines = static_cast<int>(random() % 25);
      for (int i = 0; i < lines; ++i) {
        std::string piece = pieces[random() % pieces.size()];
        for (char& c : piece) {
          if (c == '%') c = static_cast<char>('1' + random() % 9);
        }
        text += piece + "\n";
      }
      texts.push_back(text);
    }
    std::vector<FileData> fast = Files(texts);
    // Drop the last line of one file, so that candidates lie past the kept lines.
    if (!fast[0].lines.empty()) fast[0].lines.pop_back();
    // The copy is taken before the analysis, so both ways start from the same candidates.
    std::vector<FileData> plain = fast;
    const TextAppears appears = AnalyzeHeadingStatistics(fast, kNeverStop);
    Plain::Run(plain);
    for (std::size_t f = 0; f < fast.size(); ++f)
      ASSERT_EQ(fast[f].headings, plain[f].headings) << "round " << round << " file " << f;
    // The choice made from the oracle's statistics must equal the one returned by the analysis.
    EXPECT_EQ(appears, ChooseHeadingForm(plain, kNeverStop)) << round;
  }
}

TEST(HeadingStatisticsTest, StopLeavesWhatWasFilledAndStillChooses) {
  const std::string text = "[2024/01/02]\n[2024/01/03]\n[2024/01/04]\n";
  std::vector<FileData> at_once = Files({text});
  // The first stop check answers true, so no candidate is collected, and the choice also breaks
  // before its first file.
  EXPECT_EQ(AnalyzeHeadingStatistics(at_once, [] { return true; }), TextAppears{});
  EXPECT_EQ(at_once[0].headings[0].leftText, "");
  // Stopped after the markers: they stay, and the choice, asking the same
  // stopped test, chooses nothing.
  std::vector<FileData> later = Files({text});
  int asked = 0;
  // Call 1, before the first file, answers false. FillMarkers asks only every 1024 steps, so it
  // never asks here. The first call in FillLandmarks is call 2, which answers true, and the
  // choice's own call answers true again.
  EXPECT_EQ(AnalyzeHeadingStatistics(later, [&] { return ++asked > 1; }), TextAppears{});
  EXPECT_EQ(later[0].headings[2].leftText, "[");
}

}  // namespace
}  // namespace quorvane
