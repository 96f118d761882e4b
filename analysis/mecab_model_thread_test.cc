// The loaded dictionary shared by taggers on several threads at once, and
// loaded again when its files change; the `mecab` command is the oracle.
#include <gtest/gtest.h>
#include <mecab.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "analysis/mecab_models.h"
#include "analysis/mecab_node.h"
#include "analysis/mecab_tagger.h"
#include "analysis/testing/mecab_program_folder.h"

namespace quorvane {
namespace {

using testing::MecabProgramFolder;

// 6 threads by 8 rounds gives 48 taggers, each writing only its own slot of results and models.
constexpr int kThreads = 6;
constexpr int kRoundsPerThread = 8;

// Each line's "surface\tfeature" lines, as the command prints them.
using Tagged = std::vector<std::vector<std::string>>;

// Lines of diary-like text mixing kanji, kana, Latin letters and digits.
std::vector<std::string> SampleLines() {
  const char* const kSentences[] = {
      "今日は駅前の喫茶店でコーヒーを飲んだ。", "公園を散歩してから図書館に寄った。",
      "Tom と3時に会って report を書いた。",    "雨が降りそうなので傘を持って出かける。",
      "ｘｙｚという見慣れない言葉を見た。",     "明日の会議の資料をまとめておこう。",
      "夕飯はカレーライスとサラダだった。",     "It was good. とても楽しい一日だった。",
  };
  constexpr std::size_t kCount = sizeof kSentences / sizeof kSentences[0];
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < 120; ++i) {
    lines.push_back(std::string(kSentences[i % kCount]) + kSentences[(i * 5 + 3) % kCount] +
                    kSentences[(i * 3 + 1) % kCount]);
  }
  return lines;
}

Tagged TagLines(MeCab::Tagger& tagger, const std::vector<std::string>& lines) {
  Tagged tagged;
  for (const std::string& line : lines) {
    // The entry is added before the walk, so a line without words still gets one and entries stay
    // aligned with lines.
    std::vector<std::string>& nodes = tagged.emplace_back();
    ForEachNode(tagger, line, [&](const MeCab::Node& node) {
      // The command's lines hold only words, so start and end nodes are left out.
      if (!IsBoundaryNode(node)) {
        nodes.push_back(std::string(node.surface, node.length) + "\t" + node.feature);
      }
      return true;
    });
  }
  return tagged;
}

Tagged CommandTagged(const MecabProgramFolder& program, const std::vector<std::string>& lines) {
  Tagged tagged;
  std::string text;
  // Lines are joined by feeds with none at the end; the command gives one entry per line, which
  // the size check below confirms.
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  for (const auto& nodes : program.RunCommand(text)) {
    std::vector<std::string>& out = tagged.emplace_back();
    for (const auto& node : nodes) out.push_back(node.surface + "\t" + node.feature);
  }
  return tagged;
}

TEST(MecabModelThreadTest, TaggersOnManyThreadsShareOneModelAndAgreeWithTheCommand) {
  MecabProgramFolder program;
  const std::vector<std::string> lines = SampleLines();
  const Tagged expected = CommandTagged(program, lines);
  ASSERT_EQ(expected.size(), lines.size());

  // This tagger stays alive through the test, so every tagger made on the threads is expected to
  // get its model.
  const MecabTagger first = CreateMecabTagger(program.base());
  ASSERT_TRUE(first);
  std::vector<Tagged> results(kThreads * kRoundsPerThread);
  std::vector<const MeCab::Model*> models(kThreads * kRoundsPerThread);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRoundsPerThread; ++round) {
        // A tagger per round, as each page call makes one.
        MecabTagger tagger = CreateMecabTagger(program.base());
        // A failed creation leaves the slot's model null and result empty, so the checks below
        // fail for that slot.
        if (!tagger) continue;
        const int slot = t * kRoundsPerThread + round;
        // The tagger's deleter holds the model it was made with, so its address names the shared
        // model.
        models[slot] = tagger.get_deleter().model.get();
        results[slot] = TagLines(*tagger, lines);
      }
    });
  }
  // All threads are joined before any slot is read.
  for (std::thread& thread : threads) thread.join();
  for (std::size_t slot = 0; slot < results.size(); ++slot) {
    EXPECT_EQ(models[slot], first.get_deleter().model.get()) << "slot " << slot;
    EXPECT_TRUE(results[slot] == expected) << "slot " << slot;
  }
}

TEST(MecabModelThreadTest, ThreadsAskingAtOnceGetTheSameModel) {
  MecabProgramFolder program("shared at once");
  // The arguments are read once and handed to every thread unchanged, so all ask for the same key.
  const std::vector<std::string> arguments = *MecabTaggerArguments(program.base());
  std::vector<std::shared_ptr<MeCab::Model>> models(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // All threads ask at once; the store loads under its lock, so they wait for one load.
    threads.emplace_back([&, t] { models[t] = SharedMecabModel(arguments); });
  }
  for (std::thread& thread : threads) thread.join();
  ASSERT_TRUE(models[0]);
  // shared_ptr equality compares the pointers: every thread got the same model object.
  for (const auto& model : models) EXPECT_EQ(model, models[0]);
}

// The surfaces of the line's words.
std::vector<std::string> Surfaces(MeCab::Tagger& tagger, const std::string& line) {
  std::vector<std::string> surfaces;
  ForEachNode(tagger, line, [&](const MeCab::Node& node) {
    if (!IsBoundaryNode(node)) surfaces.emplace_back(node.surface, node.length);
    return true;
  });
  return surfaces;
}

TEST(MecabModelThreadTest, ChangedUserDictionaryIsLoadedAgainWhileOldTaggersGoOn) {
  MecabProgramFolder program;
  program.AddUserDictionary(
      "ヴェルモラ島,1285,1285,3000,名詞,固有名詞,地域,一般,*,*,ヴェルモラ島,ヴェルモラトウ,"
      "ヴェルモラトー\n");
  const std::string line = "ヴェルモラ島とクォルヴァ湾に行く";
  MecabTagger before = CreateMecabTagger(program.base());
  ASSERT_TRUE(before);
  const std::vector<std::string> surfaces_before = Surfaces(*before, line);
  ASSERT_FALSE(surfaces_before.empty());
  EXPECT_EQ(surfaces_before[0], "ヴェルモラ島");
  // The second name is not yet in the user dictionary, so it is not read as one word.
  EXPECT_EQ(std::count(surfaces_before.begin(), surfaces_before.end(), "クォルヴァ湾"), 0);
  // The tagger is released before its dictionary file is rewritten.
  before.reset();

  // Both words now: the same path, rewritten in place.
  program.AddUserDictionary(
      "ヴェルモラ島,1285,1285,3000,名詞,固有名詞,地域,一般,*,*,ヴェルモラ島,ヴェルモラトウ,"
      "ヴェルモラトー\n"
      "クォルヴァ湾,1285,1285,3000,名詞,固有名詞,地域,一般,*,*,クォルヴァ湾,クォルヴァワン,"
      "クォルヴァワン\n");
  MecabTagger after = CreateMecabTagger(program.base());
  ASSERT_TRUE(after);
  const std::vector<std::string> expected = {"ヴェルモラ島", "と", "クォルヴァ湾", "に", "行く"};
  EXPECT_EQ(Surfaces(*after, line), expected);

  // Replaced by another file: a tagger made before keeps its own model.
  const std::string user_dictionary = program.dictionary_folder() + "/user.dic";
  // Renaming and copying gives the path a new inode even with the same contents, so the stamp
  // differs again.
  std::filesystem::rename(user_dictionary, user_dictionary + ".old");
  std::filesystem::copy_file(user_dictionary + ".old", user_dictionary);
  MecabTagger replaced = CreateMecabTagger(program.base());
  ASSERT_TRUE(replaced);
  EXPECT_NE(replaced.get_deleter().model, after.get_deleter().model);
  // `after` still holds its own model through its deleter and keeps giving the same words.
  EXPECT_EQ(Surfaces(*after, line), expected);
  EXPECT_EQ(Surfaces(*replaced, line), expected);
}

}  // namespace
}  // namespace quorvane
