/*
 * Tests the start page check on real files in a fresh temporary folder. It covers the template's
 * shape, the page shipped in the resources, one-character changes that must fail, other encodings
 * of the same text that must pass, and a missing page or folder. Pages are written as raw bytes,
 * and the other encodings are produced by the iconv command.
 */
#include "host/start_page.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/main/test_folders.h"

namespace quorvane {
namespace {

// The template as saved by an editor, in UTF-8.
const char kTemplateUtf8[] =
    "<!DOCTYPE html>\n"
    "<html lang=\"ja\" xmlns=\"http://www.w3.org/1999/xhtml\">\n"
    "<head>\n"
    "    <meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />\n"
    "</head>\n"
    "\n"
    "<body>\n"
    "    <!-- 注意: このファイルを書き換えると正常に起動できなくなる可能性があります -->\n"
    "    <!-- Note: Modifying this file may prevent normal startup. -->\n"
    "</body>\n"
    "</html>\n";

class StartPageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's and creates the folder. The trailing slash is added because
    // CheckStartPageFile appends the file name directly.
    char pattern[] = "/tmp/velmora-start-page-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = std::string(pattern) + "/";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  void Write(const std::string& bytes) {
    // Binary mode keeps the line ends exactly as given.
    std::ofstream(folder_ + StartPageFileName(), std::ios::binary) << bytes;
  }
  // Re-encodes the file with the iconv command, as another editor would save it.
  void Reencode(const std::string& encoding) {
    std::string page = folder_ + StartPageFileName();
    // iconv writes to a second file that then replaces the page, since a shell redirect into the
    // file being read would empty it first.
    std::string command = "iconv -f UTF-8 -t " + encoding + " '" + page + "' > '" + page + ".x' && mv '" +
                          page + ".x' '" + page + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  std::string folder_;
};

TEST(StartPageTest, TemplateIsElevenLinesEachEndingInALineFeed) {
  std::u16string text = StartPageTemplate();
  // Eleven lines give eleven line feeds, the last at the very end.
  EXPECT_EQ(std::count(text.begin(), text.end(), u'\n'), 11);
  EXPECT_EQ(text.back(), u'\n');
  EXPECT_EQ(text.find(u'\r'), std::u16string::npos);
  EXPECT_TRUE(IsStartPageIntact(text));
}

TEST_F(StartPageFileTest, TheShippedPagePasses) {
  // The shipped page must equal the UTF-8 template byte for byte, and must then pass the check as
  // written.
  std::ifstream shipped(testing::SourceFolder() + "/resources/velmora-main.html", std::ios::binary);
  std::stringstream contents;
  contents << shipped.rdbuf();
  std::string bytes = contents.str();
  EXPECT_EQ(bytes, kTemplateUtf8);
  Write(bytes);
  EXPECT_TRUE(CheckStartPageFile(folder_));
}

TEST_F(StartPageFileTest, AnyChangedCharacterFails) {
  std::string page = kTemplateUtf8;
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string copy = page;
    copy.replace(copy.find(from), from.size(), to);
    return copy;
  };
  // Puts a carriage return before every line feed: the same lines with CR LF ends.
  std::string crlf;
  for (char c : page) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  // Each case differs from the template in one thing: CR LF ends, an extra or a missing final line
  // feed, an inserted space, letter case, punctuation, a tab for spaces, or an empty file.
  const std::string cases[] = {
      crlf,
      page + "\n",
      page.substr(0, page.size() - 1),
      replaced("注意", "注 意"),
      replaced("<body>", "<BODY>"),
      replaced("prevent normal startup.", "prevent normal startup!"),
      replaced("    <meta", "\t<meta"),
      "",
  };
  for (const std::string& bytes : cases) {
    Write(bytes);
    EXPECT_FALSE(CheckStartPageFile(folder_)) << bytes;
  }
}

TEST_F(StartPageFileTest, OtherEncodingsPassWhenTheTextIsTheSame) {
  // The UTF-8 byte order mark must be taken as the encoding's mark, not as text.
  Write(std::string("\xEF\xBB\xBF") + kTemplateUtf8);
  EXPECT_TRUE(CheckStartPageFile(folder_)) << "UTF-8 with mark";
  Write(kTemplateUtf8);
  Reencode("UTF-16");  // little-endian with its mark
  EXPECT_TRUE(CheckStartPageFile(folder_)) << "UTF-16";
  Write(kTemplateUtf8);
  // Shift-JIS has no mark; the check passes only because the file decodes to the same text,
  // Japanese line included.
  Reencode("SHIFT_JIS");
  EXPECT_TRUE(CheckStartPageFile(folder_)) << "Shift-JIS";
}

TEST_F(StartPageFileTest, AMissingPageOrFolderFails) {
  // The folder exists but holds no page.
  EXPECT_FALSE(CheckStartPageFile(folder_));
  EXPECT_FALSE(CheckStartPageFile(""));
  // A directory with the page's name cannot be read as a file.
  std::filesystem::create_directory(folder_ + StartPageFileName());
  EXPECT_FALSE(CheckStartPageFile(folder_));
}

}  // namespace
}  // namespace quorvane
