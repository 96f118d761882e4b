// A temporary program folder laid out like the build's (MeCab/etc/mecabrc,
// MeCab/dic/ipadic pointing at Debian's UTF-8 IPA dictionary), and the
// `mecab` command on the same files as the independent tagger of tests.
#ifndef VELMORA_ANALYSIS_TESTING_MECAB_PROGRAM_FOLDER_H_
#define VELMORA_ANALYSIS_TESTING_MECAB_PROGRAM_FOLDER_H_

#include <stdio.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/scoped_temp_dir.h"
#include "common/shell_command_for_test.h"
#include "common/string_util.h"

namespace quorvane {
namespace testing {

inline constexpr char kUtf8Dictionary[] = "/var/lib/mecab/dic/ipadic-utf8";
inline constexpr char kEucJpDictionary[] = "/var/lib/mecab/dic/ipadic";

class MecabProgramFolder {
 public:
  // The base folder is a folder `name` inside a fresh temporary folder (it may
  // hold blanks). With `missing_file`, the dictionary folder holds links to
  // every file of `dictionary` but that one; otherwise it links the folder.
  explicit MecabProgramFolder(std::string_view name = "program",
                              std::string dictionary = kUtf8Dictionary,
                              std::string_view missing_file = {})
      : base_(temp_ / name + "/") {
    namespace fs = std::filesystem;
    fs::create_directories(base_ + "MeCab/etc");
    fs::create_directories(base_ + "MeCab/dic");
    WriteText(base_ + "MeCab/etc/mecabrc", "dicdir = $(rcpath)/../dic/ipadic\n");
    const std::string folder = dictionary_folder();
    if (missing_file.empty()) {
      fs::create_directory_symlink(dictionary, folder);
    } else {
      fs::create_directories(folder);
      for (const auto& entry : fs::directory_iterator(dictionary)) {
        if (entry.path().filename() == missing_file) continue;
        fs::create_symlink(entry.path(), folder + "/" + entry.path().filename().string());
      }
    }
  }

  // Ends in "/".
  const std::string& base() const { return base_; }
  std::string resource_file() const { return base_ + "MeCab/etc/mecabrc"; }
  std::string dictionary_folder() const { return base_ + "MeCab/dic/ipadic"; }
  const ScopedTempDir& temp() const { return temp_; }

  // Compiles `csv` (lines in the dictionary's source format) into
  // MeCab/dic/ipadic/user.dic with the system's dictionary compiler; the
  // dictionary folder becomes a folder of links for it.
  void AddUserDictionary(std::string_view csv) const {
    namespace fs = std::filesystem;
    const std::string folder = dictionary_folder();
    if (fs::is_symlink(folder)) {
      const fs::path target = fs::read_symlink(folder);
      fs::remove(folder);
      fs::create_directories(folder);
      for (const auto& entry : fs::directory_iterator(target)) {
        fs::create_symlink(entry.path(), folder + "/" + entry.path().filename().string());
      }
    }
    const std::string source = temp_ / "user.csv";
    WriteText(source, csv);
    if (RunShell("/usr/lib/mecab/mecab-dict-index -d " + ShellQuote(kUtf8Dictionary) + " -u " +
                 ShellQuote(folder + "/user.dic") + " -f utf-8 -t utf-8 " + ShellQuote(source) +
                 " > /dev/null 2>&1") != 0) {
      throw std::runtime_error("mecab-dict-index failed");
    }
  }

  // What the `mecab` command prints for `text` (a line break is added at its
  // end) with this folder's files: one list of {surface, feature} per input
  // line (each ends at its "EOS").
  struct CommandNode {
    std::string surface;
    std::string feature;
  };
  std::vector<std::vector<CommandNode>> RunCommand(const std::string& text) const {
    const std::string input = temp_ / "mecab-input.txt";
    WriteText(input, text + "\n");
    // The input buffer must hold the longest line: the command splits a
    // longer one.
    const std::string command = "mecab -r " + ShellQuote(resource_file()) + " -d " +
                                ShellQuote(dictionary_folder()) + " -b " +
                                std::to_string(text.size() + 65536) + " < " + ShellQuote(input);
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run mecab");
    std::string output;
    char buffer[65536];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      output.append(buffer, got);
    if (pclose(pipe) != 0) throw std::runtime_error("mecab failed");
    std::vector<std::vector<CommandNode>> lines(1);
    for (const std::string& line : Split(output, "\n")) {
      if (line == "EOS") {
        lines.emplace_back();
        continue;
      }
      const std::size_t tab = line.find('\t');
      if (tab == std::string::npos) continue;
      lines.back().push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    lines.pop_back();  // after the last "EOS"
    return lines;
  }

  static void WriteText(const std::string& path, std::string_view text) {
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot write " + path);
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
  }

 private:
  ScopedTempDir temp_;
  std::string base_;
};

}  // namespace testing
}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_TESTING_MECAB_PROGRAM_FOLDER_H_
