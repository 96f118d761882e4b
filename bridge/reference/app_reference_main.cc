// velmora-app-reference DESCRIPTIONS DETAILS REFERENCE
//
// Regenerates the generated part of the page author's reference (REFERENCE,
// the Markdown file) from the bridge's tables, the descriptions file and the
// details file. Prints what does not fit and changes nothing when they
// disagree.
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/app_function_details.h"
#include "bridge/app_function_reference.h"

namespace {

// Reads the whole file in binary mode, so the bytes, line endings included, reach the parsers and
// the comparison unchanged. It returns false only when the file cannot be opened.
bool ReadFile(const char* path, std::string& contents) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream buffer;
  buffer << in.rdbuf();
  contents = buffer.str();
  return true;
}

}  // namespace

// The exit status is 2 on wrong usage and 1 on unreadable input, any description or detail
// problem, missing enclosing lines or a failed write. It is 0 when the reference is already
// current or was rewritten.
int main(int argc, char** argv) {
  using namespace quorvane;
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s DESCRIPTIONS DETAILS REFERENCE\n", argv[0]);
    return 2;
  }
  const char* reference = argv[3];
  std::string text;
  std::string details_text;
  std::string document;
  if (!ReadFile(argv[1], text) || !ReadFile(argv[2], details_text) ||
      !ReadFile(reference, document)) {
    std::fprintf(stderr, "%s: cannot read %s, %s or %s\n", argv[0], argv[1], argv[2], reference);
    return 1;
  }
  std::vector<std::string> problems;
  const AppFunctionDescriptions descriptions = ParseAppFunctionDescriptions(text, problems);
  for (std::string& problem : CheckAppFunctionDescriptions(descriptions))
    problems.push_back(problem);
  for (const std::string& problem : problems)
    std::fprintf(stderr, "%s: %s\n", argv[1], problem.c_str());
  std::vector<std::string> detail_problems;
  const AppFunctionDetails details = ParseAppFunctionDetails(details_text, detail_problems);
  // Details are checked against the parsed descriptions, so the descriptions are parsed first. The
  // problems of both files are printed before giving up, so one run reports them all.
  for (std::string& problem : CheckAppFunctionDetails(details, descriptions))
    detail_problems.push_back(problem);
  for (const std::string& problem : detail_problems)
    std::fprintf(stderr, "%s: %s\n", argv[2], problem.c_str());
  if (!problems.empty() || !detail_problems.empty()) return 1;

  const std::optional<std::string> updated =
      WithGeneratedPart(document, AppFunctionReferencePart(descriptions, details));
  if (!updated) {
    std::fprintf(stderr, "%s: the lines that enclose the generated part are missing\n",
                 reference);
    return 1;
  }
  // An unchanged reference is not reopened, so its file is left untouched and nothing is printed.
  if (*updated == document) return 0;
  // The file is opened only now, after every check has passed, because trunc empties it at once.
  std::ofstream out(reference, std::ios::binary | std::ios::trunc);
  out << *updated;
  if (!out.flush()) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], reference);
    return 1;
  }
  std::printf("%s: updated\n", reference);
  return 0;
}
