/*
 * Finds a tagger's files under a base folder and makes taggers from the shared model.
 * MecabTaggerArguments checks with stat that every required file exists before it builds an option
 * list. CreateMecabTaggerWith asks SharedMecabModel for the model and gives the tagger a deleter
 * holding a share of it. The model therefore outlives every tagger made from it.
 */
#include "analysis/mecab_tagger.h"

#include <mecab.h>
#include <sys/stat.h>

#include <string_view>

#include "analysis/mecab_models.h"

namespace quorvane {
namespace {

constexpr std::string_view kResourceFile = "MeCab/etc/mecabrc";
constexpr std::string_view kDictionaryFolder = "MeCab/dic/ipadic";
constexpr std::string_view kUserDictionary = "MeCab/dic/ipadic/user.dic";
// Checked in this order, after the resource file and the folder.
constexpr std::string_view kDictionaryFiles[] = {"sys.dic", "unk.dic", "char.bin", "matrix.bin",
                                                 "dicrc"};

// Whether anything (file or folder, through links) is there.
bool PathExists(const std::string& path) {
  struct stat info;
  // Any stat failure, such as no such path or no permission, counts as absent.
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

MecabPaths MecabPathsUnder(std::string_view base_folder) {
  // Plain concatenation: "/p/" gives "/p/MeCab/etc/mecabrc", but "/p" would give
  // "/pMeCab/etc/mecabrc".
  const std::string base(base_folder);
  return {base + std::string(kResourceFile), base + std::string(kDictionaryFolder),
          base + std::string(kUserDictionary)};
}

std::optional<std::vector<std::string>> MecabTaggerArguments(std::string_view base_folder) {
  const MecabPaths paths = MecabPathsUnder(base_folder);
  // The first missing path ends the check with no options.
  if (!PathExists(paths.resource_file)) return std::nullopt;
  if (!PathExists(paths.dictionary_folder)) return std::nullopt;
  for (std::string_view name : kDictionaryFiles) {
    if (!PathExists(paths.dictionary_folder + "/" + std::string(name))) return std::nullopt;
  }
  // Short (8.3) path forms are the paths themselves here. The options go as
  // separate arguments, so that a folder holding a blank stays one path.
  std::vector<std::string> arguments = {"-r", paths.resource_file, "-d", paths.dictionary_folder};
  if (PathExists(paths.user_dictionary)) {
    arguments.push_back("-u");
    arguments.push_back(paths.user_dictionary);
  }
  return arguments;
}

// Runs before the deleter, and with it the model share, is destroyed, so the tagger always goes
// before its model.
void MecabTaggerDeleter::operator()(MeCab::Tagger* tagger) const { delete tagger; }

MecabTagger CreateMecabTaggerWith(const std::vector<std::string>& arguments) {
  std::shared_ptr<MeCab::Model> model = SharedMecabModel(arguments);
  if (!model) return nullptr;
  // A model can exist yet still yield no tagger: both failures give null.
  MeCab::Tagger* tagger = model->createTagger();
  if (tagger == nullptr) return nullptr;
  // The model share moves into the deleter and lives exactly as long as the tagger.
  return MecabTagger(tagger, MecabTaggerDeleter{std::move(model)});
}

MecabTagger CreateMecabTagger(std::string_view base_folder) {
  std::optional<std::vector<std::string>> arguments = MecabTaggerArguments(base_folder);
  if (!arguments) return nullptr;
  return CreateMecabTaggerWith(*arguments);
}

}  // namespace quorvane
