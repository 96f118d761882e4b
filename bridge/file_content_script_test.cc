// Loading and saving file contents from real JavaScript: texts in several
// encodings (made by iconv), archive members (made by zip), JSON, base64 and
// digests (checked against the system's tools), and the save functions.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bridge/testing/script_install.h"
#include "common/base64.h"
#include "common/exe_folder.h"
#include "common/scoped_temp_dir.h"
#include "common/shell_command_for_test.h"
#include "platform/webkit/jsc/jsc_test_context.h"

namespace quorvane {
namespace {

// A JavaScript string literal of a UTF-8 text.
std::string Js(const std::string& text) { return nlohmann::json(text).dump(); }

// Encodes raw bytes with the program's own encoder. The tests use it for archive passwords after
// ":" and for image data.
std::string Base64(std::string_view bytes) {
  std::string text;
  Base64Encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), text);
  return text;
}

// What a command prints, without its last line break.
std::string CommandOutput(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    // Reads until fread returns 0, which happens at end of output or on an error.
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
    pclose(pipe);
  }
  // Only one trailing line break is removed, which is what base64 -w0 and the md5sum pipeline end
  // with.
  if (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

class FileContentScriptTest : public ::testing::Test {
 protected:
  // Each test gets a fresh context with the App_ functions installed, so globals set by one test
  // do not reach another.
  FileContentScriptTest() { InstallPageBridge(context_.get(), nullptr); }

  // Eval gives the answer as plain text (a string unquoted), while EvalJson gives JSON, so strings
  // come back quoted and null comes back as null.
  std::string Eval(const std::string& code) { return context_.Evaluate(code); }
  std::string EvalJson(const std::string& code) { return context_.EvaluateJson(code); }

  // `utf8` converted by iconv into `encoding`, behind `prefix` bytes.
  std::string Encoded(const std::string& name, const std::string& utf8, const std::string& encoding,
                      const std::string& prefix = "") {
    // The UTF-8 source is written first. iconv then converts it into a sibling file, and the
    // prefix bytes plus the converted bytes go under the plain name, whose path is returned.
    const std::string source = dir_.WriteFile(name + ".utf8", utf8);
    const std::string converted = dir_ / (name + ".iconv");
    // An EXPECT rather than an ASSERT: a failed iconv is reported, but the remaining cases still
    // run.
    EXPECT_EQ(RunShell("iconv -f UTF-8 -t " + encoding + " " + ShellQuote(source) + " > " + ShellQuote(converted)),
              0);
    return dir_.WriteFile(name, prefix + ScopedTempDir::ReadFile(converted));
  }

  JscTestContext context_;
  ScopedTempDir dir_;
};

TEST_F(FileContentScriptTest, LoadTextDecodesEachEncodingAndTurnsCrLfIntoLf) {
  const std::string text = "日本語の日記\r\nsecond line\r\n";
  const std::string expected = "日本語の日記\nsecond line\n";
  // A mark is either put before iconv's bytes or encoded by iconv itself.
  struct Case {
    const char* encoding;
    const char* prefix;
    bool mark_through_iconv;
  } cases[] = {
      {"UTF-8", "", false},         {"UTF-8", "\xEF\xBB\xBF", false}, {"UTF-16LE", "\xFF\xFE", false},
      {"UTF-16BE", "\xFE\xFF", false}, {"UTF-16LE", "", false},           {"UTF-16BE", "", false},
      {"CP932", "", false},         {"UTF-7", "", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A non-empty prefix string counts as a mark, just as an encoded one does.
    const bool marked = *c.prefix || c.mark_through_iconv;
    SCOPED_TRACE(std::string(c.encoding) + (marked ? " with mark" : ""));
    // U+FEFF is put before the UTF-8 text, so iconv writes the mark in the target encoding itself.
    const std::string source = (c.mark_through_iconv ? "\uFEFF" : "") + text;
    // The counter gives each case its own file name, so no case overwrites another's file.
    const std::string path = Encoded("text" + std::to_string(n++), source, c.encoding, c.prefix);
    // Both loaders must give the same text, with every CRLF turned into LF, whatever the encoding
    // or mark.
    EXPECT_EQ(EvalJson("App_LoadText(" + Js(path) + ")"), Js(expected));
    EXPECT_EQ(EvalJson("App_LoadCSS(" + Js(path) + ")"), Js(expected));
  }
}

TEST_F(FileContentScriptTest, LoadTextReadsArchiveMembers) {
  const std::string pass = "diary pass phrase";
  dir_.WriteFile("startup.js", "var x = 1;\r\n");
  dir_.WriteFile("style.css", "body { color: red }");
  // plain.zip is unencrypted and holds style.css. velmora-source.dat is encrypted with the pass
  // phrase and holds both files.
  ASSERT_EQ(RunShell("cd " + ShellQuote(dir_.path()) + " && zip -q plain.zip style.css && zip -q -P " +
                     ShellQuote(pass) + " velmora-source.dat startup.js style.css"),
            0);
  const std::string plain = dir_ / "plain.zip";
  const std::string locked = dir_ / "velmora-source.dat";

  // A path of the form archive?member reads that member of the archive.
  EXPECT_EQ(EvalJson("App_LoadText(" + Js(plain + "?style.css") + ")"), Js("body { color: red }"));
  // Member names match without regard to case.
  EXPECT_EQ(EvalJson("App_LoadCSS(" + Js(plain + "?STYLE.CSS") + ")"), Js("body { color: red }"));
  // For a locked archive the base64 password follows a colon. The member's CRLF is turned into LF
  // as well.
  EXPECT_EQ(EvalJson("App_LoadText(" + Js(locked + "?startup.js:" + Base64(pass)) + ")"), Js("var x = 1;\n"));
  // A wrong password gives null, the same answer as a missing member.
  EXPECT_EQ(EvalJson("App_LoadText(" + Js(locked + "?startup.js:" + Base64("wrong")) + ")"), "null");
  EXPECT_EQ(EvalJson("App_LoadText(" + Js(plain + "?missing.css") + ")"), "null");
  // App_LoadCSS reports failure with undefined, because its handler returns an empty value instead
  // of null.
  EXPECT_EQ(Eval("App_LoadCSS(" + Js(plain + "?missing.css") + ") === undefined"), "true");

  // An empty password after ":" is the built-in pass phrase, here from the
  // environment; the page finds the archive through the program folder.
  ASSERT_EQ(setenv("VELMORA_ARCHIVE_PASSPHRASE", Base64(pass).c_str(), 1), 0);
  // The program folder and the environment variable are process-wide, so both are reset right
  // after the check.
  SetExeFolder(dir_.path());
  EXPECT_EQ(EvalJson("App_LoadText(App_GetExePath() + 'velmora-source.dat?startup.js:')"), Js("var x = 1;\n"));
  SetExeFolder("");
  unsetenv("VELMORA_ARCHIVE_PASSPHRASE");

  // The byte loader takes plain files only.
  EXPECT_EQ(EvalJson("App_LoadTextBytes(" + Js(plain + "?style.css") + ", -1)"), "null");
}

TEST_F(FileContentScriptTest, LoadTextBytesReadsUpToTheLimit) {
  const std::string path = dir_.WriteFile("long.txt", "0123456789abcdefghij\r\nend");
  // The limit counts bytes of the file, so 10 bytes give the first ten characters. Both -1 and a
  // limit past the end give the whole text with CRLF turned into LF.
  EXPECT_EQ(EvalJson("App_LoadTextBytes(" + Js(path) + ", 10)"), Js("0123456789"));
  EXPECT_EQ(EvalJson("App_LoadTextBytes(" + Js(path) + ", -1)"), Js("0123456789abcdefghij\nend"));
  EXPECT_EQ(EvalJson("App_LoadTextBytes(" + Js(path) + ", 1000)"), Js("0123456789abcdefghij\nend"));
  // A cut inside a character keeps only the whole ones.
  const std::string japanese = dir_.WriteFile("japanese.txt", "日本語");
  // Each of the three characters takes 3 bytes in UTF-8. A 7-byte limit ends 1 byte into the third
  // character, so only two characters come back.
  EXPECT_EQ(EvalJson("App_LoadTextBytes(" + Js(japanese) + ", 7)"), Js("日本"));
  EXPECT_EQ(EvalJson("App_LoadTextBytes(" + Js(dir_ / "missing.txt") + ", -1)"), "null");
}

TEST_F(FileContentScriptTest, MissingFilesGiveEachLoadersFailureValue) {
  const std::string missing = Js(dir_ / "missing.txt");
  EXPECT_EQ(Eval("App_LoadCSS(" + missing + ") === undefined"), "true");
  EXPECT_EQ(Eval("App_LoadText(" + missing + ") === null"), "true");
  EXPECT_EQ(Eval("App_LoadJson(" + missing + ") === null"), "true");
  EXPECT_EQ(Eval("App_GetFileBase64(" + missing + ") === undefined"), "true");
  EXPECT_EQ(Eval("App_LoadBase64Image(" + missing + ") === undefined"), "true");
  // The MD5 handler turns a failed digest into an empty string rather than null.
  EXPECT_EQ(EvalJson("App_GetMD5(" + missing + ")"), "\"\"");
}

TEST_F(FileContentScriptTest, LoadJsonGivesTheParsedValue) {
  struct Case {
    const char* file_text;
    const char* expected;
  } cases[] = {
      {"true", "true"},
      {"{\"b\": [1, 2.5, \"x\", null, {\"c\": false}], \"a\": \"日記\"}",
       R"({"a":"日記","b":[1,2.5,"x",null,{"c":false}]})"},
      {"\xEF\xBB\xBF[\r\n1\r\n]", "[1]"},
      {"{\"a\": 1,}", "null"},
      {"not json", "null"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file_text);
    const std::string path = dir_.WriteFile("value" + std::to_string(n++) + ".json", c.file_text);
    EXPECT_EQ(EvalJson("App_LoadJson(" + Js(path) + ")"), c.expected);
  }
}

TEST_F(FileContentScriptTest, Base64AndDigestAgreeWithTheSystemTools) {
  std::string bytes;
  // Fills 5000 bytes whose values run over the whole 0 to 255 range, including zero and high
  // bytes.
  for (int i = 0; i < 5000; ++i) bytes.push_back(static_cast<char>((i * 7919) & 0xFF));
  const std::string path = dir_.WriteFile("image.bin", bytes);
  const std::string expected_base64 = CommandOutput("base64 -w0 " + ShellQuote(path));
  const std::string expected_md5 = CommandOutput("md5sum " + ShellQuote(path) + " | cut -c1-32");
  ASSERT_EQ(expected_md5.size(), 32u);
  // Proves the system tools ran: 5000 bytes encode to 6668 base64 characters, and the digest has
  // 32 hex characters.
  ASSERT_GT(expected_base64.size(), 6000u);
  // Comparing with == inside EXPECT_TRUE keeps the long base64 strings out of any failure message.
  EXPECT_TRUE(Eval("App_GetFileBase64(" + Js(path) + ")") == expected_base64);
  // App_LoadBase64Image is served by the same handler as App_GetFileBase64.
  EXPECT_TRUE(Eval("App_LoadBase64Image(" + Js(path) + ")") == expected_base64);
  EXPECT_EQ(Eval("App_GetMD5(" + Js(path) + ")"), expected_md5);
  const std::string empty = dir_.WriteFile("empty.bin", "");
  // An empty file still gets a full 32-character digest, not the empty string a missing file gets.
  EXPECT_EQ(Eval("App_GetMD5(" + Js(empty) + ")"), "d41d8cd98f00b204e9800998ecf8427e");
  // An empty file gives an empty string, not the undefined that a missing file gives.
  EXPECT_EQ(EvalJson("App_GetFileBase64(" + Js(empty) + ")"), "\"\"");
}

TEST_F(FileContentScriptTest, SaveTextWritesAMarkAndUtf8AndMakesFolders) {
  // The three folders a, b and c do not exist yet, so the save has to make them.
  const std::string path = dir_ / "a/b/c/note.txt";
  // 0 is the success code that the handler passes through from the save.
  EXPECT_EQ(Eval("App_SaveText(" + Js(path) + ", '日記\\nline', false)"), "0");
  EXPECT_EQ(ScopedTempDir::ReadFile(path), "\xEF\xBB\xBF日記\nline");
  EXPECT_EQ(Eval("App_SaveText(" + Js(path) + ", 'second', true)"), "0");
  EXPECT_EQ(ScopedTempDir::ReadFile(path), "\xEF\xBB\xBFsecond");
  EXPECT_EQ(ScopedTempDir::ReadFile(path + ".backup"), "");
  // A folder on the way that cannot be made.
  EXPECT_EQ(Eval("App_SaveText('/proc/velmora-none/x.txt', 'x', false)"), "82");
  // The target is a folder: the open fails with its code, the folder stays.
  const std::string folder = dir_ / "a/b";
  // Any non-zero code is accepted here, since the exact code comes from the failed open.
  EXPECT_NE(Eval("App_SaveText(" + Js(folder) + ", 'x', true)"), "0");
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(FileContentScriptTest, SaveJsonWritesNestedArraysAndPlainLessThan) {
  const std::string path = dir_ / "settings.json";
  EXPECT_EQ(Eval("App_SaveJson(" + Js(path) +
                 ", {list: [[1, [2, [3, 'a<b']]], [], {deep: [true, null, 1.5]}], name: '日記', n: 4294967295},"
                 " false)"),
            "0");
  const std::string saved = ScopedTempDir::ReadFile(path);
  // Guarantees at least three bytes, so the substr(3) calls below cannot throw.
  ASSERT_GE(saved.size(), 3u);
  EXPECT_EQ(saved.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(saved.find("a<b"), std::string::npos);
  // The < sign is written as itself, not escaped.
  EXPECT_EQ(saved.find("\\u003C"), std::string::npos);
  // Parsing both sides compares values, so spacing and key order in the file do not matter.
  EXPECT_EQ(nlohmann::json::parse(saved.substr(3)),
            nlohmann::json::parse(R"({"list": [[1, [2, [3, "a<b"]]], [], {"deep": [true, null, 1.5]}],
                                      "name": "日記", "n": -1})"));
  // Read back through the page's own loader.
  EXPECT_EQ(EvalJson("App_LoadJson(" + Js(path) + ").list[0][1][1][1]"), "\"a<b\"");

  // An array is an object too.
  EXPECT_EQ(Eval("App_SaveJson(" + Js(path) + ", [1, [2]], true)"), "0");
  EXPECT_EQ(nlohmann::json::parse(ScopedTempDir::ReadFile(path).substr(3)), nlohmann::json::parse("[1, [2]]"));
}

TEST_F(FileContentScriptTest, SaveJsonOfASelfReferencingObjectWritesNothing) {
  const std::string path = dir_.WriteFile("keep.json", "previous");
  // The object reaches itself both through a key and through an array element. SaveJsonHandler
  // answers 11, its bad-format code, and writes nothing.
  EXPECT_EQ(Eval("(function () { var o = {name: 'loop', list: [1]}; o.self = o; o.list.push(o);"
                 " return App_SaveJson(" + Js(path) + ", o, false); })()"),
            "11");
  EXPECT_EQ(Eval("(function () { var a = []; a.push(a);"
                 " return App_SaveJson(" + Js(path) + ", a, true); })()"),
            "11");
  EXPECT_EQ(ScopedTempDir::ReadFile(path), "previous");
  // Nesting beyond the limit is refused the same way.
  EXPECT_EQ(Eval("(function () { var v = []; for (var i = 0; i < 100000; ++i) v = [v];"
                 " return App_SaveJson(" + Js(path) + ", v, false); })()"),
            "11");
  EXPECT_EQ(ScopedTempDir::ReadFile(path), "previous");
  // The same object twice, side by side, is no loop.
  EXPECT_EQ(Eval("(function () { var o = {a: 1}; return App_SaveJson(" + Js(path) + ", [o, o], false); })()"),
            "0");
}

// The object is read once, by the engine's copy, whether its values come
// one by one or as one number list.
TEST_F(FileContentScriptTest, SaveJsonRunsEachGetterOnce) {
  const std::string path = dir_ / "getters.json";
  for (int keys : {3, 40}) {
    SCOPED_TRACE(keys);
    // The read counter must equal the number of keys, for both 3 and 40, so the expected answer
    // looks like "0/3".
    EXPECT_EQ(Eval("(function () { var reads = 0, o = {};"
                   " for (var i = 0; i < " +
                   std::to_string(keys) +
                   "; i++)"
                   "   Object.defineProperty(o, 'k' + i, {enumerable: true, get: function () { "
                   "reads++; return 1; }});"
                   " return App_SaveJson(" +
                   Js(path) + ", o, false) + '/' + reads; })()"),
              "0/" + std::to_string(keys));
  }
}

TEST_F(FileContentScriptTest, SaveJsonOfKeysThatCannotBeCarriedWritesNothing) {
  const std::string path = dir_.WriteFile("keep.json", "previous");
  // Each value holds an uncarriable key: a NUL, a lone high surrogate, or a lone low surrogate, at
  // the top level, nested in an object, or inside an array.
  for (const char* value : {"{'a\\0b': 1, '\\uD800': 2, ok: 3}", "{ok: {'\\uDC00': 1}}", "[{'x\\0': 1}]"}) {
    EXPECT_EQ(Eval("App_SaveJson(" + Js(path) + ", " + value + ", false)"), "11") << value;
    EXPECT_EQ(ScopedTempDir::ReadFile(path), "previous") << value;
  }
  // A page that replaced Object.keys saves what it passed.
  EXPECT_EQ(Eval("(function () { var keys = Object.keys; Object.keys = function () { throw 1; };"
                 " try { return App_SaveJson(" + Js(path) + ", {a: 1, b: 2}, false); }"
                 " finally { Object.keys = keys; } })()"),
            "0");
  // substr(3) skips the byte order mark before parsing.
  EXPECT_EQ(nlohmann::json::parse(ScopedTempDir::ReadFile(path).substr(3)), nlohmann::json::parse(R"({"a":1,"b":2})"));
}

// Names are matched without regard to case. Any other name, even an empty one, goes to the
// Shift_JIS writer, which takes no mark flag, so "Shift_JIS" with true writes no mark.
TEST_F(FileContentScriptTest, SaveTextWithEncodeChoosesTheWriterByName) {
  struct Case {
    const char* encoding;
    bool bom;
    const char* text;
    std::string bytes;
  } cases[] = {
      {"utf-16le", true, "aあ", std::string("\xFF\xFE" "a\0\x42\x30", 6)},
      {"UTF-16BE", true, "aあ", std::string("\xFE\xFF\0a\x30\x42", 6)},
      {"Utf-16Be", false, "a", std::string("\0a", 2)},
      {"UTF-8", true, "", "\xEF\xBB\xBF"},
      {"utf-8", false, "日", "日"},
      {"Shift_JIS", true, "日記", "\x93\xFA\x8B\x4C"},
      {"", false, "a日", "a\x93\xFA"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    const std::string path = dir_ / ("encoded" + std::to_string(n++) + ".txt");
    EXPECT_EQ(Eval("App_SaveTextWithEncode(" + Js(path) + ", " + Js(c.text) + ", " + Js(c.encoding) + ", " +
                   (c.bom ? "true" : "false") + ")"),
              "true");
    EXPECT_EQ(ScopedTempDir::ReadFile(path), c.bytes);
  }
  // No folders are made.
  EXPECT_EQ(Eval("App_SaveTextWithEncode(" + Js(dir_ / "none/x.txt") + ", 'x', 'UTF-8', false)"), "false");
}

TEST_F(FileContentScriptTest, SaveBase64ImageWritesTheBytesOrNothing) {
  const std::string path = dir_ / "pictures/image.png";
  // The decoded bytes are written, and no backup file is made.
  EXPECT_EQ(Eval("App_SaveBase64Image(" + Js(path) + ", " + Js(Base64("\x89PNG\r\n")) + ")"), "0");
  EXPECT_EQ(ScopedTempDir::ReadFile(path), "\x89PNG\r\n");
  EXPECT_FALSE(std::filesystem::exists(path + ".backup"));
  // Both a non-base64 character and a non-ASCII character give the same code, and the earlier file
  // is left as it was.
  EXPECT_EQ(Eval("App_SaveBase64Image(" + Js(path) + ", 'AAAA*AAA')"), "29");
  EXPECT_EQ(Eval("App_SaveBase64Image(" + Js(path) + ", 'QUJD\\u00e9')"), "29");
  EXPECT_EQ(ScopedTempDir::ReadFile(path), "\x89PNG\r\n");
}

TEST_F(FileContentScriptTest, BadCallsDoNothing) {
  const std::string path = Js(dir_ / "bad.txt");
  // Each call is malformed: a missing argument, an extra argument, a wrong type, a non-integer
  // limit, or null where an object is needed.
  const std::string calls[] = {
      "App_SaveText(" + path + ", 'x')",
      "App_SaveText(" + path + ", 'x', 1)",
      "App_SaveText(" + path + ", 1, true)",
      "App_SaveJson(" + path + ", 'text', false)",
      "App_SaveJson(" + path + ", null, false)",
      "App_SaveJson(" + path + ", {}, false, 1)",
      "App_SaveTextWithEncode(" + path + ", 'x', 'UTF-8')",
      "App_SaveTextWithEncode(" + path + ", 'x', 8, true)",
      "App_SaveBase64Image(" + path + ", 1)",
      "App_LoadText()",
      "App_LoadText(" + path + ", 1)",
      "App_LoadTextBytes(" + path + ", 1.5)",
      "App_LoadTextBytes(" + path + ")",
      "App_GetMD5(1)",
      "App_LoadIcon()",
      "App_GetIconBase64(" + path + ", 1)",
  };
  for (const std::string& call : calls) {
    SCOPED_TRACE(call);
    // The try block turns a throw into 'threw', so each call must return undefined without
    // throwing.
    EXPECT_EQ(Eval("(function () { try { return " + call + " === undefined; } catch (e) { return 'threw'; } })()"),
              "true");
  }
  // None of the refused calls may have created the file.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "bad.txt"));
}

}  // namespace
}  // namespace quorvane
