#include "analysis/mecab_models.h"

#include <mecab.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <string_view>

#include "common/case_fold.h"

namespace quorvane {
namespace {

// The files a dictionary folder ("-d") holds that the analyser reads.
constexpr std::string_view kDictionaryFiles[] = {"sys.dic", "unk.dic", "char.bin", "matrix.bin",
                                                 "dicrc"};

// Fewer option sets than this are kept; a program uses one.
constexpr std::size_t kMaxKeptModels = 8;

// What tells one version of a file from another; all zero when it is missing.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long modified_seconds = 0;
  long modified_nanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return {};
  return {info.st_dev, info.st_ino, info.st_size, static_cast<long long>(info.st_mtim.tv_sec),
          info.st_mtim.tv_nsec};
}

// The files named by the options: the resource file, each dictionary
// folder's files and the user dictionaries.
std::vector<std::string> FilesNamedBy(const std::vector<std::string>& arguments) {
  std::vector<std::string> files;
  for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    const std::string& value = arguments[i + 1];
    if (option == "-r" || option == "-u") {
      files.push_back(value);
    } else if (option == "-d") {
      for (std::string_view name : kDictionaryFiles)
        files.push_back(value + "/" + std::string(name));
    }
  }
  return files;
}

std::vector<FileStamp> StampsOf(const std::vector<std::string>& files) {
  std::vector<FileStamp> stamps;
  stamps.reserve(files.size());
  for (const std::string& file : files) stamps.push_back(StampOf(file));
  return stamps;
}

bool IsUtf8Charset(const char* charset) {
  if (charset == nullptr) return false;
  return EqualsIgnoreCase(charset, "utf-8") || EqualsIgnoreCase(charset, "utf8");
}

std::shared_ptr<MeCab::Model> LoadModel(const std::vector<std::string>& arguments) {
  std::vector<std::string> storage;
  storage.reserve(arguments.size() + 1);
  storage.push_back("mecab");
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : storage) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::shared_ptr<MeCab::Model> model(
      MeCab::createModel(static_cast<int>(storage.size()), argv.data()), MeCab::deleteModel);
  if (!model || model->dictionary_info() == nullptr) return nullptr;
  for (const MeCab::DictionaryInfo* info = model->dictionary_info(); info != nullptr;
       info = info->next) {
    if (!IsUtf8Charset(info->charset)) return nullptr;
  }
  return model;
}

struct KeptModel {
  std::vector<std::string> files;
  std::vector<FileStamp> stamps;
  std::shared_ptr<MeCab::Model> model;
};

struct ModelStore {
  std::mutex mutex;
  std::map<std::vector<std::string>, KeptModel> models;
};

ModelStore& Store() {
  static ModelStore* store = new ModelStore();  // never destroyed: taggers may outlive exit
  return *store;
}

}  // namespace

std::shared_ptr<MeCab::Model> SharedMecabModel(const std::vector<std::string>& arguments) {
  ModelStore& store = Store();
  // Loading under the lock: threads asking for the same dictionary wait for
  // the one load instead of each making its own.
  std::lock_guard lock(store.mutex);
  auto kept = store.models.find(arguments);
  if (kept != store.models.end()) {
    if (StampsOf(kept->second.files) == kept->second.stamps) return kept->second.model;
    store.models.erase(kept);
  }
  std::vector<std::string> files = FilesNamedBy(arguments);
  // Stamped before loading: a file changed during the load is loaded again
  // on the next request.
  std::vector<FileStamp> stamps = StampsOf(files);
  std::shared_ptr<MeCab::Model> model = LoadModel(arguments);
  if (!model) return nullptr;
  if (store.models.size() >= kMaxKeptModels) store.models.clear();
  store.models[arguments] = {std::move(files), std::move(stamps), model};
  return model;
}

}  // namespace quorvane
