#include "analysis/mecab_tagger.h"

#include <mecab.h>
#include <sys/stat.h>

#include <string_view>

#include "common/case_fold.h"

namespace quorvane {
namespace {

constexpr std::string_view kResourceFile = "MeCab/etc/mecabrc";
constexpr std::string_view kDictionaryFolder = "MeCab/dic/ipadic";
constexpr std::string_view kUserDictionary = "MeCab/dic/ipadic/user.dic";
constexpr std::string_view kDictionaryFiles[] = {"sys.dic", "unk.dic", "char.bin", "matrix.bin",
                                                 "dicrc"};

// Whether anything (file or folder, through links) is there.
bool PathExists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

bool IsUtf8Charset(const char* charset) {
  if (charset == nullptr) return false;
  return EqualsIgnoreCase(charset, "utf-8") || EqualsIgnoreCase(charset, "utf8");
}

}  // namespace

MecabPaths MecabPathsUnder(std::string_view base_folder) {
  const std::string base(base_folder);
  return {base + std::string(kResourceFile), base + std::string(kDictionaryFolder),
          base + std::string(kUserDictionary)};
}

std::optional<std::vector<std::string>> MecabTaggerArguments(std::string_view base_folder) {
  const MecabPaths paths = MecabPathsUnder(base_folder);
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

void MecabTaggerDeleter::operator()(MeCab::Tagger* tagger) const { delete tagger; }

MecabTagger CreateMecabTaggerWith(const std::vector<std::string>& arguments) {
  std::vector<std::string> storage;
  storage.reserve(arguments.size() + 1);
  storage.push_back("mecab");
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : storage) argv.push_back(argument.data());
  argv.push_back(nullptr);
  MecabTagger tagger(MeCab::createTagger(static_cast<int>(storage.size()), argv.data()));
  if (!tagger || tagger->dictionary_info() == nullptr) return nullptr;
  for (const MeCab::DictionaryInfo* info = tagger->dictionary_info(); info != nullptr;
       info = info->next) {
    if (!IsUtf8Charset(info->charset)) return nullptr;
  }
  return tagger;
}

MecabTagger CreateMecabTagger(std::string_view base_folder) {
  std::optional<std::vector<std::string>> arguments = MecabTaggerArguments(base_folder);
  if (!arguments) return nullptr;
  return CreateMecabTaggerWith(*arguments);
}

}  // namespace quorvane
