// Setting up the morphological analyser: where its files lie under a base
// folder, which must exist, and the options its tagger is made with.
//
// There is no long-lived tagger: each analysis makes its own (once per call
// of a page function, once per database pass of a task), uses it on one
// thread and lets its owner delete it on every way out. The dictionaries
// behind the taggers are loaded once and shared (analysis/mecab_models.h).
#ifndef VELMORA_ANALYSIS_MECAB_TAGGER_H_
#define VELMORA_ANALYSIS_MECAB_TAGGER_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MeCab {
class Model;
class Tagger;
}  // namespace MeCab

namespace quorvane {

// The files under a base folder (UTF-8, ending in "/"; the names are
// appended directly, so a folder without its "/" finds nothing).
struct MecabPaths {
  std::string resource_file;      // base + "MeCab/etc/mecabrc"
  std::string dictionary_folder;  // base + "MeCab/dic/ipadic"
  std::string user_dictionary;    // base + "MeCab/dic/ipadic/user.dic"
};
MecabPaths MecabPathsUnder(std::string_view base_folder);

// The options of the tagger for a base folder, one element per argument
// after the program name: "-r" resource file, "-d" dictionary folder, then
// "-u" user dictionary when that file exists. Nothing when the resource file,
// the dictionary folder or one of its files "sys.dic", "unk.dic", "char.bin",
// "matrix.bin", "dicrc" is missing (tested in that order).
std::optional<std::vector<std::string>> MecabTaggerArguments(std::string_view base_folder);

// Owns a tagger and a share of the model it was made from; deleting it ends
// the life of every node it handed out, then lets go of the model.
struct MecabTaggerDeleter {
  std::shared_ptr<MeCab::Model> model;
  void operator()(MeCab::Tagger* tagger) const;
};
using MecabTagger = std::unique_ptr<MeCab::Tagger, MecabTaggerDeleter>;

// A tagger made with `arguments` (as MecabTaggerArguments gives them), or
// null when the analyser refuses them or a dictionary it loaded is not in
// UTF-8 (the texts handed to it are).
MecabTagger CreateMecabTaggerWith(const std::vector<std::string>& arguments);

// Both steps: null when a file is missing or no tagger can be made.
MecabTagger CreateMecabTagger(std::string_view base_folder);

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_MECAB_TAGGER_H_
