// The arguments of each task launcher of AppCore, as the bridge converted
// them from the page. The launcher reads only its key and priority; the rest
// goes unchanged to the factory that the task's kind registered (see
// task_factories.h). Each record names the task type it launches.
#ifndef VELMORA_CORE_TASK_REQUESTS_H_
#define VELMORA_CORE_TASK_REQUESTS_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/value_tree.h"
#include "core/data_source.h"
#include "core/task_type.h"

namespace quorvane {

// Records of the import that travel with an import execution; the core only
// carries them.
struct DominantResult;
struct TextAppears;

// One file an entry refers to, as the page describes it for an entry write.
struct ArticleFileEntry {
  std::string guid;
  std::string hash;
  std::string filepath;
  std::string filename;
  std::int32_t lowSize = 0;
  std::int32_t highSize = 0;
  std::u16string type;
  std::string base64;
};

// One entry to delete: its guid and the guids of the files its HTML embeds.
struct DeleteEntry {
  std::string guid;
  std::vector<std::string> embeds;
};

struct WriteArticleRequest {
  static constexpr TaskType kType = kTaskTypeWriteArticle;
  std::u16string path;
  std::shared_ptr<const ValueTree> entry;
  std::string guid;
  std::vector<ArticleFileEntry> removed_files;
  std::vector<ArticleFileEntry> further_files;
  std::vector<ArticleFileEntry> attachments;
  std::vector<ArticleFileEntry> embedded_files;
  std::u16string tag;
  bool priority = false;
};

struct SaveAttachRequest {
  static constexpr TaskType kType = kTaskTypeSaveAttach;
  std::u16string path;
  std::u16string guid;
  std::u16string destination;
  std::u16string unused_text;  // the page passes it; the save does not use it
  bool priority = false;
};

struct LoadTextFileRequest {
  static constexpr TaskType kType = kTaskTypeLoadTextFile;
  std::u16string path;  // the key of an equal task
  std::u16string password;
  std::u16string member;
  bool as_json = false;
  std::u16string target;
  std::u16string mode;
  std::u16string tag;
  bool priority = false;
};

struct LoadLogRequest {
  static constexpr TaskType kType = kTaskTypeLoadLog;
  std::int32_t year = 0;  // year, month, day and path: the key of an equal task
  std::int32_t month = 0;
  std::int32_t day = 0;
  std::u16string path;
  std::u16string second_text;  // kept with the task; the load does not use it
  std::u16string load_as;
  std::u16string tag;
  bool priority = false;
};

struct LoadImageRequest {
  static constexpr TaskType kType = kTaskTypeLoadImage;
  std::u16string path;
  std::u16string guid;  // guid and user name: the key of an equal task
  std::u16string user_name;
  bool read_flag = false;
  std::u16string text;
  bool priority = false;
};

struct DeleteArticleRequest {
  static constexpr TaskType kType = kTaskTypeDeleteArticle;
  std::u16string path;
  std::vector<DeleteEntry> entries;
  std::u16string tag;
  bool priority = false;
};

struct SearchRequest {
  static constexpr TaskType kType = kTaskTypeSearch;
  std::vector<DataSource> sources;
  std::string statement;
  bool priority = false;  // queue position only
};

struct SearchFileRequest {
  static constexpr TaskType kType = kTaskTypeSearchFile;
  std::vector<DataSource> sources;
  std::u16string paths;   // joined by ";"
  bool priority = false;  // queue position only
};

struct DownloadJsonRequest {
  static constexpr TaskType kType = kTaskTypeDownloadJson;
  std::u16string url;
  std::u16string user_agent;
  std::int64_t timeout_ms = 0;
  std::int64_t attempts = 0;
  std::int32_t pause_ms = 0;
};

struct InputEmulateRequest {
  static constexpr TaskType kType = kTaskTypeInputEmulate;
  std::shared_ptr<const ValueTree> events;
};

struct AutoCompleteRequest {
  static constexpr TaskType kType = kTaskTypeAutoComplete;
  std::string mecab_folder;
  std::string text;
  std::vector<DataSource> sources;
  std::string statement;
  std::int64_t most_candidates = 0;
  std::int64_t longest_completion = 0;
};

struct RelatedWordsRequest {
  static constexpr TaskType kType = kTaskTypeRelatedWords;
  std::string mecab_folder;
  std::string text;
  std::vector<DataSource> sources;
  std::string statement;
  std::u16string query;  // the key
  std::int64_t most_words = 0;
  std::int64_t longest_word = 0;
};

struct UserProfileRequest {
  static constexpr TaskType kType = kTaskTypeUserProfile;
  std::u16string path;
  std::vector<std::u16string> emoji;
  std::string mecab_folder;
};

struct TrendWordsRequest {
  static constexpr TaskType kType = kTaskTypeTrendWords;
  std::string mecab_folder;
  std::vector<DataSource> sources;
  std::string statement;
  std::int64_t smallest_count = 0;
  std::int64_t most_words = 0;
  std::int64_t longest_word = 0;
  std::u16string tag;
  bool priority = false;
};

struct WordGraphRequest {
  static constexpr TaskType kType = kTaskTypeWordGraph;
  std::u16string key;
  std::u16string text;
  std::vector<DataSource> sources;
  std::int64_t distance_limit = 0;
  std::int64_t most_words = 0;
  std::int64_t longest_word = 0;
  std::string condition;
  std::string mecab_folder;
  bool priority = false;
};

struct RecentTagsRequest {
  static constexpr TaskType kType = kTaskTypeRecentTags;
  std::u16string key;
  std::vector<DataSource> sources;
  std::int64_t most_first = 0;
  std::int64_t most_second = 0;
  std::int64_t longest_word = 0;
  std::string condition;
  std::string mecab_folder;
  bool priority = false;
};

struct RescueUserEnumerationRequest {
  static constexpr TaskType kType = kTaskTypeRescueUserEnumeration;
  std::u16string tag;
  std::u16string main_file_name;
  std::u16string suffixes;  // joined by ";"
};

struct ImportAnalysisRequest {
  static constexpr TaskType kType = kTaskTypeImportAnalysis;
  std::u16string paths;       // joined by ";"
  std::u16string extensions;  // joined by ";"
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  std::int32_t single_file_limit = 0;
  std::int32_t multi_file_limit = 0;
  std::int32_t report_line_limit = 0;
  bool priority = false;
};

struct ImportExecuteRequest {
  static constexpr TaskType kType = kTaskTypeImportExecute;
  std::u16string user_name;
  std::u16string path;
  std::u16string source_paths;      // files and folders, joined by ";"
  std::u16string diary_extensions;  // without the dot, joined by ";"
  std::u16string import_value;
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  std::u16string kind;
  std::shared_ptr<const DominantResult> dominant_result;
  std::shared_ptr<const TextAppears> text_appears;  // null when absent
  bool month_day_order = false;
  std::u16string image_extensions;    // without the dot, joined by ";"
  std::u16string keyword_color_path;  // a JSON file or an archive member
  bool priority = false;
};

struct DeleteImportRequest {
  static constexpr TaskType kType = kTaskTypeDeleteImport;
  std::u16string path;
  std::u16string import_value;
  bool priority = false;
};

struct ExportRequest {
  static constexpr TaskType kType = kTaskTypeExport;
  std::u16string path;
  std::u16string folder;
  std::u16string format;
  std::u16string earliest;
  std::u16string latest;
  std::vector<std::u16string> required_words;
  std::vector<std::u16string> excluded_words;
  bool one_file = false;
  bool priority = false;
};

struct SearchWordRequest {
  static constexpr TaskType kType = kTaskTypeSearchWord;
  std::vector<DataSource> sources;
  std::string guid;
  std::string date;
  std::u16string user_name;
  std::string condition;
  bool forward = false;
  std::u16string key;
  bool priority = false;
};

struct GetArticleCategoryRequest {
  static constexpr TaskType kType = kTaskTypeGetArticleCategory;
  std::u16string key;
  std::vector<DataSource> sources;
  std::u16string guid;
  std::u16string user_name;
  std::string mecab_folder;
  bool priority = false;
};

}  // namespace quorvane

#endif  // VELMORA_CORE_TASK_REQUESTS_H_
