/*
 * Tests the trust rules against fixed tables. The tables cover which file: URLs fall inside the
 * program folder, and which documents count as the program's given their creator, frame history
 * and origins. They also cover which Content-Security-Policy values sandbox script away, and which
 * main-frame addresses a trusted view may hold. Each table is run by a loop that prints the row's
 * URL, policy or label when the row fails.
 */
#include "host/document_trust.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

// The program folder for every test; it ends in "/", which IsFileUrlInFolder requires before any
// URL can match.
const std::string kFolder = "/opt/velmora/";

TEST(DocumentTrustTest, FileUrlsMustStayInsideTheProgramFolder) {
  struct Case {
    const char* url;
    bool inside;
  };
  // Rows cover a case-insensitive scheme, the localhost host, query and fragment stripping, and
  // percent escapes. The folder itself is not inside, since the normalized path must be longer
  // than the base. "%2e%2e" decodes to ".." before dot segments are removed, so it climbs out of
  // the folder and fails. "%00", "%zz" and a truncated "%2" make decoding fail.
  const Case cases[] = {
      {"file:///opt/velmora/velmora-main.html", true},
      {"file:///opt/velmora/pages/popup.html?x=1#top", true},
      {"FILE:///opt/velmora/a.html", true},
      {"file://localhost/opt/velmora/a.html", true},
      {"file:///opt/velmora/a%20b.html", true},
      {"file:///opt/velmora/", false},
      {"file:///opt/velmora", false},
      {"file:///opt/velmora-other/a.html", false},
      {"file:///opt/velmora/../etc/passwd", false},
      {"file:///opt/velmora/%2e%2e/etc/passwd", false},
      {"file:///opt/velmora/sub/%2E%2E/%2e%2e/x.html", false},
      {"file:///opt/velmora/a%00.html", false},
      {"file:///opt/velmora/a%zz.html", false},
      {"file:///opt/velmora/a%2", false},
      {"file://evil.example/opt/velmora/a.html", false},
      {"http://127.0.0.1/opt/velmora/a.html", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsFileUrlInFolder(c.url, kFolder), c.inside) << c.url;
  }
  // An empty folder, or one not starting with "/", rejects every URL before the URL is looked at.
  EXPECT_FALSE(IsFileUrlInFolder("file:///a.html", ""));
  EXPECT_FALSE(IsFileUrlInFolder("file:///a/b.html", "relative/"));
}

TEST(DocumentTrustTest, ScriptMadeDocumentsNeedAProgramCreatorAndACleanFrame) {
  using C = DocumentCreator;
  // No ancestors, as for a view's top-level document; all_of over an empty list is true, so only
  // the origin and the creator decide.
  const std::vector<std::string> top_level;
  const std::vector<std::string> in_program_page = {"file://"};
  // A "null" ancestor counts as local, so a frame below a sandboxed program frame still passes the
  // ancestor check.
  const std::vector<std::string> in_sandboxed_program_frame = {"null", "file://"};
  // A data: or sandboxed frame made by a network page inside the program's
  // page: its own origin is opaque, the network page is among its ancestors.
  const std::vector<std::string> in_network_frame = {"http://127.0.0.1:8000", "file://"};
  struct Case {
    const char* what;
    const char* url;
    const char* origin;
    // Binds to the named vectors above, which outlive the table.
    const std::vector<std::string>& ancestors;
    bool top;
    C creator;
    bool tainted;
    // Only matters for a top-level document that is not a program file, since the folder check
    // runs first.
    bool start_page_only;
    bool program;
  };
  // Tainted or foreign rows fail at the first check even with local origins, as "data: under a
  // sandboxed network page" shows: its ancestors all look local, yet creator kForeign refuses it.
  // A program file passes with creator kNone because the folder check comes before any creator
  // requirement.
  const Case cases[] = {
      {"program's data: frame", "data:text/html,<p>x", "null", in_program_page, false, C::kProgram, false, false, true},
      {"program's srcdoc", "about:srcdoc", "file://", in_program_page, false, C::kProgram, false, false, true},
      {"program's sandboxed srcdoc", "about:srcdoc", "null", in_program_page, false, C::kProgram, false, false, true},
      {"program's blank frame", "about:blank", "file://", in_program_page, false, C::kProgram, false, false, true},
      {"program's blob: frame", "blob:file:///1234", "file://", in_program_page, false, C::kProgram, false, false, true},
      {"frame in a program sandbox", "about:blank", "null", in_sandboxed_program_frame, false, C::kProgram, false, false, true},
      {"program's blank popup", "about:blank", "file://", top_level, true, C::kProgram, false, false, true},
      {"program's data: popup", "data:text/html,x", "null", top_level, true, C::kProgram, false, false, true},
      // A network frame that navigated itself: the frame is tainted.
      {"data: after a network page", "data:text/html,x", "null", in_program_page, false, C::kProgram, true, false, false},
      {"blank after a network page", "about:blank", "file://", in_program_page, false, C::kProgram, true, false, false},
      {"srcdoc after a network page", "about:srcdoc", "file://", in_program_page, false, C::kProgram, true, false, false},
      {"program file after a network page", "file:///opt/velmora/a.html", "file://", in_program_page, false, C::kProgram, true, false, false},
      // Made by a foreign document, or by nobody the web process knows.
      {"data: under a sandboxed network page", "data:text/html,x", "null", in_sandboxed_program_frame, false, C::kForeign, false, false, false},
      {"data: under a network page", "data:text/html,x", "null", in_network_frame, false, C::kForeign, false, false, false},
      {"data: popup of a network page", "data:text/html,x", "null", top_level, true, C::kForeign, false, false, false},
      {"blank popup of a network page", "about:blank", "http://127.0.0.1:8000", top_level, true, C::kForeign, false, false, false},
      {"data: popup opened without opener", "data:text/html,x", "null", top_level, true, C::kNone, false, false, false},
      {"frame of an unknown parent", "about:srcdoc", "file://", in_program_page, false, C::kNone, false, false, false},
      // Origins still refuse what the creator would let through.
      {"network origin", "about:blank", "http://example.com", in_program_page, false, C::kProgram, false, false, false},
      {"network ancestor", "data:text/html,x", "null", in_network_frame, false, C::kProgram, false, false, false},
      {"empty origin", "about:blank", "", top_level, true, C::kProgram, false, false, false},
      {"not script-made", "http://127.0.0.1:8000/", "null", in_program_page, false, C::kProgram, false, false, false},
      {"about:blankx", "about:blankx", "null", in_program_page, false, C::kProgram, false, false, false},
      {"file outside the folder", "file:///etc/x.html", "file://", top_level, true, C::kProgram, false, false, false},
      // The main view keeps its start page: nothing script-made on top.
      {"blank on the start page's view", "about:blank", "file://", top_level, true, C::kProgram, false, true, false},
      {"start page", "file:///opt/velmora/velmora-main.html", "file://", top_level, true, C::kNone, false, true, true},
      {"program file, no creator", "file:///opt/velmora/x.html", "", top_level, true, C::kNone, false, false, true},
      {"program frame under a network page", "file:///opt/velmora/x.html", "file://", in_network_frame, false, C::kForeign, false, false, false},
      {"program file a network page opened", "file:///opt/velmora/x.html", "file://", top_level, true, C::kForeign, false, false, false},
      {"program file the program opened", "file:///opt/velmora/x.html", "file://", top_level, true, C::kProgram, false, false, true},
  };
  // Each row fills a fresh DocumentFacts, so no row's values carry into the next.
  for (const Case& c : cases) {
    DocumentFacts facts;
    facts.url = c.url;
    facts.origin = c.origin;
    facts.ancestor_origins = c.ancestors;
    facts.top_level = c.top;
    facts.creator = c.creator;
    facts.frame_tainted = c.tainted;
    facts.start_page_only = c.start_page_only;
    EXPECT_EQ(IsProgramDocument(facts, kFolder), c.program) << c.what;
  }
}

TEST(DocumentTrustTest, PoliciesThatSandboxScriptsAway) {
  struct Case {
    const char* policy;
    bool scriptless;
  };
  // Each comma-separated policy is judged alone, and any one that sandboxes without allow-scripts
  // makes the document scriptless. So "sandbox allow-scripts, sandbox allow-forms" is true. Within
  // a policy only the first sandbox directive counts. Names and tokens must match in full, case
  // aside: "sandboxed" is no sandbox, and "allow-scriptsx" is no allow-scripts.
  const Case cases[] = {
      {"", false},
      {"default-src 'self'", false},
      {"sandbox", true},
      {"SANDBOX", true},
      {"sandbox allow-forms allow-top-navigation", true},
      {"sandbox allow-scripts", false},
      {"sandbox allow-forms  allow-scripts", false},
      {"sandbox\tallow-scripts", false},
      {"default-src *; sandbox allow-popups", true},
      {"sandbox allow-scripts; sandbox", false},  // the first directive counts
      {"default-src *, sandbox", true},           // two policies, each enforced
      {"sandbox allow-scripts, sandbox allow-forms", true},
      {"sandboxed", false},
      {"script-src 'none'", false},
      {"sandbox allow-scriptsx", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SandboxesAwayScripts(c.policy), c.scriptless) << c.policy;
  }
}

// A folder file or any script-made address passes with no check of who made it; a network address
// or a file outside the folder fails.
TEST(DocumentTrustTest, MainFrameAddressesOfATrustedView) {
  EXPECT_TRUE(IsProgramUrl("file:///opt/velmora/velmora-main.html", kFolder));
  EXPECT_TRUE(IsProgramUrl("about:blank", kFolder));
  EXPECT_FALSE(IsProgramUrl("https://example.com/", kFolder));
  EXPECT_FALSE(IsProgramUrl("file:///tmp/x.html", kFolder));
}

}  // namespace
}  // namespace quorvane
