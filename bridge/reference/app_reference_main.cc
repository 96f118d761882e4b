// velmora-app-reference DESCRIPTIONS REFERENCE
//
// Regenerates the tables of the page author's reference (REFERENCE, the
// Markdown file) from the bridge's tables and the descriptions file. Prints
// what does not fit and changes nothing when the two disagree.
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/app_function_reference.h"

namespace {

bool ReadFile(const char* path, std::string& contents) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream buffer;
  buffer << in.rdbuf();
  contents = buffer.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quorvane;
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DESCRIPTIONS REFERENCE\n", argv[0]);
    return 2;
  }
  std::string text;
  std::string document;
  if (!ReadFile(argv[1], text) || !ReadFile(argv[2], document)) {
    std::fprintf(stderr, "%s: cannot read %s or %s\n", argv[0], argv[1], argv[2]);
    return 1;
  }
  std::vector<std::string> problems;
  const AppFunctionDescriptions descriptions = ParseAppFunctionDescriptions(text, problems);
  for (std::string& problem : CheckAppFunctionDescriptions(descriptions))
    problems.push_back(problem);
  for (const std::string& problem : problems)
    std::fprintf(stderr, "%s: %s\n", argv[1], problem.c_str());
  if (!problems.empty()) return 1;

  const std::optional<std::string> updated =
      WithGeneratedPart(document, AppFunctionReferenceTables(descriptions));
  if (!updated) {
    std::fprintf(stderr, "%s: the lines that enclose the generated part are missing\n", argv[2]);
    return 1;
  }
  if (*updated == document) return 0;
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << *updated;
  if (!out.flush()) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  std::printf("%s: updated\n", argv[2]);
  return 0;
}
