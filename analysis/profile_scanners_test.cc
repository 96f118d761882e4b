#include "analysis/profile_scanners.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

using Found = std::vector<std::u16string>;

Found Tags(std::u16string_view text) {
  Found found;
  ForEachProfileTag(text, [&](std::u16string_view tag) { found.emplace_back(tag); });
  return found;
}

Found Guids(std::u16string_view html) {
  Found found;
  ForEachEmbedGuid(html, [&](std::u16string_view guid) { found.emplace_back(guid); });
  return found;
}

TEST(ProfileScannersTest, TagsEndAtScriptWhiteSpace) {
  EXPECT_EQ(Tags(u"#a\u3000#b\u00A0#c\uFEFF#d\u2028#e"),
            (Found{u"#a", u"#b", u"#c", u"#d", u"#e"}));
  // The white space after a tag is consumed: "# #x" has "#" alone, then #x.
  EXPECT_EQ(Tags(u"# #x ##y"), (Found{u"#x", u"##y"}));
}

TEST(ProfileScannersTest, EmbedAttributeAnywhereInTheElement) {
  EXPECT_EQ(Guids(u"< div\tid='a' data-embed-file-guid\n=\n'G1' x>"), Found{u"G1"});
  // The last attribute of the element that completes a match is read.
  EXPECT_EQ(Guids(u"<div data-embed-file-guid=\"A\" data-embed-file-guid=\"B\">"), Found{u"B"});
  EXPECT_EQ(Guids(u"<div data-embed-file-guid=\"A\" data-embed-file-guid=\"B\"<>"), Found{});
  // A value may hold angle brackets; the rest of the element may not.
  EXPECT_EQ(Guids(u"<div data-embed-file-guid=\"a>b\">"), Found{u"a>b"});
}

// Entries of a megabyte: a backtracking engine would recurse per character.
TEST(ProfileScannersTest, LongInputs) {
  const std::u16string run(1 << 20, u'a');
  EXPECT_EQ(Tags(u"#" + run + u" #" + run), (Found{u"#" + run, u"#" + run}));
  EXPECT_EQ(Guids(u"<div " + std::u16string(1 << 20, u' ') + u"data-embed-file-guid='" + run +
                  u"' " + run + u">"),
            Found{run});
  EXPECT_EQ(Guids(std::u16string(1 << 16, u'<') + u"div "), Found{});
}

}  // namespace
}  // namespace quorvane
