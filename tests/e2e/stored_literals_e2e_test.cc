// The built program and its page extension hold their file names and the
// task results' keys only in the stored form, never as plain text.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/main/test_folders.h"

namespace velmora_e2e {
namespace {

// The file as it would ship: without the debugging sections, whose type
// and member names say nothing about what the code stores.
std::string ShippedProgramFile(const char* name) {
  const std::string source = quorvane::testing::BuildFolder() + "/program/" + name;
  char folder[] = "/tmp/velmora-strip-XXXXXX";
  if (mkdtemp(folder) == nullptr) return "";
  const std::string stripped = std::string(folder) + "/" + name;
  std::string bytes;
  if (std::system(("strip --strip-debug -o '" + stripped + "' '" + source + "'").c_str()) != 0)
    return bytes;
  std::FILE* file = std::fopen(stripped.c_str(), "rb");
  if (file == nullptr) return bytes;
  char buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    bytes.append(buffer, got);
  std::fclose(file);
  std::remove(stripped.c_str());
  std::remove(folder);
  return bytes;
}

// Where `text` stands in `bytes` not followed by a letter, digit or
// underscore: a key that merely begins another word ("imageTypeCount", a
// profile key stored plainly) is not the key itself.
std::size_t FindWhole(const std::string& bytes, const std::string& text) {
  for (std::size_t at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + 1)) {
    const std::size_t end = at + text.size();
    if (end == bytes.size()) return at;
    const unsigned char next = static_cast<unsigned char>(bytes[end]);
    if (!std::isalnum(next) && next != '_') return at;
  }
  return std::string::npos;
}

TEST(StoredLiteralsE2eTest, PlainTextsAppearInNeitherBinary) {
  // Assembled at run time so that this program holds none of them either;
  // each is distinctive enough not to come from a library's own strings.
  const std::string texts[] = {
      std::string("velmora-main") + ".html",
      std::string(".back") + "up",
      std::string("base64") + "Position",
      std::string("base64") + "Size",
      std::string("search") + "Result",
      std::string("elapsed") + "Time",
      std::string("popup") + "Guid",
      std::string("result") + "List",
      std::string("json") + "Text",
      std::string("image") + "Type",
      std::string("load") + "As",
      std::string("word") + "List",
  };
  for (const char* name : {"velmora", "libvelmora-page.so"}) {
    const std::string bytes = ShippedProgramFile(name);
    ASSERT_GT(bytes.size(), 100000u) << name;
    for (const std::string& text : texts)
      EXPECT_EQ(FindWhole(bytes, text), std::string::npos) << text << " in " << name;
  }
}

}  // namespace
}  // namespace velmora_e2e
