#include "host/document_trust.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

const std::string kFolder = "/opt/velmora/";

TEST(DocumentTrustTest, FileUrlsMustStayInsideTheProgramFolder) {
  struct Case {
    const char* url;
    bool inside;
  };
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
  EXPECT_FALSE(IsFileUrlInFolder("file:///a.html", ""));
  EXPECT_FALSE(IsFileUrlInFolder("file:///a/b.html", "relative/"));
}

TEST(DocumentTrustTest, ScriptMadeDocumentsNeedLocalOriginsAllTheWayUp) {
  const std::vector<std::string> top_level;
  const std::vector<std::string> in_program_page = {"null"};
  const std::vector<std::string> in_program_frames = {"file://", "null"};
  // A data: or sandboxed frame made by a network page inside the program's
  // page: its own origin is opaque, the network page is among its ancestors.
  const std::vector<std::string> in_network_frame = {"http://127.0.0.1:8000", "null"};
  const std::vector<std::string> under_network_frame = {"null", "https://example.com", "null"};
  struct Case {
    const char* url;
    const char* origin;
    const std::vector<std::string>& ancestors;
    bool program;
  };
  const Case cases[] = {
      {"about:blank", "file://", top_level, true},
      {"about:srcdoc", "null", in_program_page, true},
      {"data:text/html,<p>x", "null", in_program_frames, true},
      {"blob:null/1234", "null", in_program_page, true},
      {"about:blank", "http://example.com", in_program_page, false},
      {"about:srcdoc", "https://example.com", top_level, false},
      {"data:text/html,<p>x", "null", in_network_frame, false},
      {"about:srcdoc", "null", in_network_frame, false},
      {"about:blank", "null", under_network_frame, false},
      {"about:blank", "", top_level, false},
      {"about:blankx", "null", top_level, false},
      {"http://127.0.0.1:8000/", "null", in_program_page, false},
      {"file:///etc/x.html", "file://", top_level, false},
      {"file:///opt/velmora/x.html", "", top_level, true},
      {"file:///opt/velmora/x.html", "null", in_program_frames, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsProgramDocument(c.url, c.origin, c.ancestors, kFolder), c.program)
        << c.url << " " << c.origin << " under " << c.ancestors.size();
  }
}

TEST(DocumentTrustTest, MainFrameAddressesOfATrustedView) {
  EXPECT_TRUE(IsProgramUrl("file:///opt/velmora/velmora-main.html", kFolder));
  EXPECT_TRUE(IsProgramUrl("about:blank", kFolder));
  EXPECT_FALSE(IsProgramUrl("https://example.com/", kFolder));
  EXPECT_FALSE(IsProgramUrl("file:///tmp/x.html", kFolder));
}

}  // namespace
}  // namespace quorvane
