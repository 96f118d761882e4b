/*
 * Tests option building and tagger creation against program folders laid out by the test helper,
 * then FeatureFields and ForEachNode on real parses. The folders vary in which dictionary file is
 * missing, whether the base folder has blanks, whether the dictionary is EUC-JP, and whether a
 * user dictionary is present or damaged. NounsOf reads the base forms of nouns through
 * ForEachNode.
 */
#include "analysis/mecab_tagger.h"

#include <gtest/gtest.h>
#include <mecab.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analysis/mecab_node.h"
#include "analysis/testing/mecab_program_folder.h"
#include "common/text_conversion.h"

// The analyser leaks the dictionaries it had opened when a later one (the
// damaged user dictionary below) fails to load; that is the library's, not
// ours.
extern "C" const char* __lsan_default_suppressions();
// LeakSanitizer reads this string at start and skips any leak whose stack passes through the named
// library.
extern "C" const char* __lsan_default_suppressions() { return "leak:libmecab.so\n"; }

namespace quorvane {
namespace {

using testing::MecabProgramFolder;

// The base forms of the nouns of `text`.
std::vector<std::string> NounsOf(MeCab::Tagger& tagger, const std::string& text) {
  std::vector<std::string> nouns;
  ForEachNode(tagger, text, [&](const MeCab::Node& node) {
    const FeatureFields fields(node);
    // Field 6 is read without the length check the page functions make.
    if (fields.Is(kPartOfSpeechField, kNoun)) nouns.emplace_back(fields[kBaseFormField]);
    return true;
  });
  return nouns;
}

TEST(MecabTaggerArgumentsTest, ResourceFileAndDictionaryFolderInOrder) {
  MecabProgramFolder program;
  std::optional<std::vector<std::string>> arguments = MecabTaggerArguments(program.base());
  ASSERT_TRUE(arguments);
  // No user dictionary exists here, so no "-u" follows.
  EXPECT_EQ(*arguments, (std::vector<std::string>{"-r", program.resource_file(), "-d",
                                                  program.dictionary_folder()}));
  EXPECT_EQ(MecabPathsUnder("/p/").user_dictionary, "/p/MeCab/dic/ipadic/user.dic");
}

TEST(MecabTaggerArgumentsTest, EachMissingFileGivesNoTagger) {
  for (const char* missing : {"sys.dic", "unk.dic", "char.bin", "matrix.bin", "dicrc"}) {
    SCOPED_TRACE(missing);
    // Each pass lays out the folder without one dictionary file; both the options and the tagger
    // must fail.
    MecabProgramFolder program("program", testing::kUtf8Dictionary, missing);
    EXPECT_FALSE(MecabTaggerArguments(program.base()));
    EXPECT_FALSE(CreateMecabTagger(program.base()));
  }
  MecabProgramFolder program;
  std::filesystem::remove(program.resource_file());
  EXPECT_FALSE(CreateMecabTagger(program.base()));
  EXPECT_FALSE(CreateMecabTagger(program.temp().path() + "nothing/"));
  // An empty base makes relative paths under the working directory, where no "MeCab" folder is
  // expected.
  EXPECT_FALSE(CreateMecabTagger(""));
}

TEST(MecabTaggerArgumentsTest, BaseFolderWithoutItsSlashFindsNothing) {
  MecabProgramFolder program;
  std::string base = program.base();
  // Without its "/" the base runs into "MeCab/…" and names paths that do not exist.
  base.pop_back();
  EXPECT_FALSE(MecabTaggerArguments(base));
  EXPECT_TRUE(CreateMecabTagger(program.base()));
}

TEST(MecabTaggerTest, BaseFolderWithBlanksLoads) {
  // A blank and a "-d x" in the folder name check that each path stays one argument.
  MecabProgramFolder program("Program Files/My Diary -d x");
  MecabTagger tagger = CreateMecabTagger(program.base());
  ASSERT_TRUE(tagger);
  EXPECT_EQ(NounsOf(*tagger, "東京の天気"), (std::vector<std::string>{"東京", "天気"}));
}

TEST(MecabTaggerTest, EucJpDictionaryGivesNoTagger) {
  MecabProgramFolder program("program", testing::kEucJpDictionary);
  std::optional<std::vector<std::string>> arguments = MecabTaggerArguments(program.base());
  ASSERT_TRUE(arguments);
  // The analyser itself loads it; its texts would be read as EUC-JP.
  std::vector<std::string> storage = {"mecab"};
  storage.insert(storage.end(), arguments->begin(), arguments->end());
  std::vector<char*> argv;
  // The pointers reach into `storage`, which must outlive the createTagger call.
  for (std::string& argument : storage) argv.push_back(argument.data());
  std::unique_ptr<MeCab::Tagger> raw(
      MeCab::createTagger(static_cast<int>(argv.size()), argv.data()));
  // The analyser accepts the EUC-JP dictionary, so the null below comes from the UTF-8 check of
  // the shared model.
  ASSERT_TRUE(raw);
  EXPECT_FALSE(CreateMecabTaggerWith(*arguments));
}

TEST(MecabTaggerTest, UserDictionaryIsLoadedWhenPresent) {
  MecabProgramFolder program;
  // One line of the dictionary's CSV source: surface, context ids, cost, then the feature fields.
  program.AddUserDictionary(
      "ヴェルモラ島,1285,1285,3000,名詞,固有名詞,地域,一般,*,*,ヴェルモラ島,ヴェルモラトウ,"
      "ヴェルモラトー\n");
  const std::string folder = program.dictionary_folder();
  std::optional<std::vector<std::string>> arguments = MecabTaggerArguments(program.base());
  ASSERT_TRUE(arguments);
  EXPECT_EQ(*arguments, (std::vector<std::string>{"-r", program.resource_file(), "-d", folder, "-u",
                                                  folder + "/user.dic"}));
  MecabTagger tagger = CreateMecabTagger(program.base());
  ASSERT_TRUE(tagger);
  // The user entry is read as one proper noun; the particle and the verb are not nouns.
  EXPECT_EQ(NounsOf(*tagger, "ヴェルモラ島に行く"), (std::vector<std::string>{"ヴェルモラ島"}));

  // A damaged user dictionary is refused by the analyser: no tagger.
  std::filesystem::remove(folder + "/user.dic");
  // A replaced file makes the shared model load again, as analysis/mecab_models.h describes, and
  // this load fails.
  MecabProgramFolder::WriteText(folder + "/user.dic", "not a dictionary");
  EXPECT_FALSE(CreateMecabTagger(program.base()));
}

TEST(MecabNodeTest, FieldsSurfaceAndUnknownWords) {
  MecabProgramFolder program;
  MecabTagger tagger = CreateMecabTagger(program.base());
  ASSERT_TRUE(tagger);
  std::vector<std::u16string> surfaces;
  std::vector<std::string> bases;
  int boundaries = 0;
  // The full-width Latin run is unknown to the dictionary and comes as one node; "犬" is a known
  // noun.
  ForEachNode(*tagger, "ｘｙｚｚｙ犬", [&](const MeCab::Node& node) {
    if (IsBoundaryNode(node)) {
      ++boundaries;
      return true;
    }
    const FeatureFields fields(node);
    surfaces.push_back(NodeSurface(node));
    // Guards the index, since an unknown word's feature may be short.
    bases.emplace_back(fields.size() > kBaseFormField ? fields[kBaseFormField] : "<short>");
    return true;
  });
  EXPECT_EQ(boundaries, 2);
  ASSERT_EQ(surfaces.size(), 2u);
  EXPECT_EQ(surfaces[0], u"ｘｙｚｚｙ");
  EXPECT_EQ(surfaces[1], u"犬");
  // A word the dictionary lacks has no base form.
  EXPECT_EQ(bases[0], "*");
  EXPECT_EQ(bases[1], "犬");
}

TEST(FeatureFieldsTest, SplitsAsTheProgramSplitsTexts) {
  struct Case {
    const char* feature;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"名詞,一般,*,*,*,*,犬,イヌ,イヌ",
       {"名詞", "一般", "*", "*", "*", "*", "犬", "イヌ", "イヌ"}},
      {"a,,b", {"a", "", "b"}},
      {"a,b,", {"a", "b"}},
      {",", {""}},
      {"", {""}},
      {"0,1,2,3,4,5,6,7,8,9,10,11,12,13",
       {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"}},
  };
  for (const Case& c : cases) {
    // Zeroed apart from the feature, since FeatureFields reads only that.
    MeCab::Node node{};
    node.feature = c.feature;
    const FeatureFields fields(node);
    std::vector<std::string> actual;
    for (std::size_t i = 0; i < fields.size(); ++i) actual.emplace_back(fields[i]);
    EXPECT_EQ(actual, c.fields) << c.feature;
    EXPECT_TRUE(fields.Is(0, c.fields[0]));
    // One past the last field is out of range for both Is and Wide.
    EXPECT_FALSE(fields.Is(fields.size(), ""));
    EXPECT_EQ(fields.Wide(fields.size()), u"");
  }
}

}  // namespace
}  // namespace quorvane
