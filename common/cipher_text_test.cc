#include "common/cipher_text.h"

#include <gtest/gtest.h>

#include <string>

#include "common/text_conversion.h"

namespace quorvane {
namespace {

TEST(CipherTextTest, AsciiPasswordsRoundTrip) {
  for (const std::u16string password : {u"", u"a", u"pass word!", u"P@ssw0rd~\\", u"xyzzy1234"}) {
    const std::u16string cipher = EncodeBase64W(password);
    EXPECT_EQ(DecodeBase64W(cipher), password) << WideToUtf8(password);
  }
  EXPECT_EQ(EncodeBase64W(u"foobar"), u"Zm9vYmFy");
  EXPECT_EQ(WideBytesToBase64(u"fo"), u"Zm8=");
  EXPECT_EQ(EncodeBase64W(u""), u"");
}

TEST(CipherTextTest, OnlyTheLowByteOfEachUnitTravels) {
  // U+65E5 travels as 0xE5, U+0161 as 0x61 ("a").
  EXPECT_EQ(EncodeBase64W(u"\u65e5"), u"5Q==");
  EXPECT_EQ(DecodeBase64W(EncodeBase64W(u"\u0161b")), u"ab");
  // Bytes that are CP932 lead and trail bytes come back as one character.
  EXPECT_EQ(DecodeBase64W(EncodeBase64W(u"\u0093\u00fa")), u"\u65e5");
  // A lone CP932 lead byte comes back as U+FFFD.
  EXPECT_EQ(DecodeBase64W(EncodeBase64W(u"\u0093")), u"\uFFFD");
}

TEST(CipherTextTest, StopsAtTheFirstNul) {
  const std::u16string with_nul(u"ab\0cd", 5);
  EXPECT_EQ(EncodeBase64W(with_nul), EncodeBase64W(u"ab"));
  EXPECT_EQ(DecodeBase64W(u"YQBi"), u"a");  // decoded bytes "a\0b"
  EXPECT_EQ(DecodeBase64W(std::u16string(u"Zm9v\0Zm9v", 9)), u"foo");
}

TEST(CipherTextTest, UndecodableCipherTextIsAnEmptyPassword) {
  EXPECT_EQ(DecodeBase64W(u"Zm9"), u"");
  EXPECT_EQ(DecodeBase64W(u"Zm 9v"), u"");
  EXPECT_EQ(DecodeBase64W(u"\u65e5\u65e5\u65e5\u65e5"), u"");
  EXPECT_EQ(DecodeStoredLiteral(u"Zm-_"), u"");
  EXPECT_EQ(DecodeBase64W(std::u16string(u"Zg\xD800=", 4)), u"");
}

TEST(CipherTextTest, ClearAndShrinkGivesTheStorageBack) {
  std::u16string password(200, u'x');
  ClearAndShrinkW(password);
  EXPECT_TRUE(password.empty());
  EXPECT_LT(password.capacity(), 200u);
}

}  // namespace
}  // namespace quorvane
