/*
 * Drives AppHandler directly with fake browser views, a fake message box list and a fake run loop,
 * calling its BrowserClient hooks in the order a browser would. StartMain creates and commits the
 * main view, and OpenPopup pairs OnBeforePopup with OnAfterCreated under the pending popup name.
 * The tests cover when the start-up script and startup() run, the main browser's single
 * navigation, trust passed down the creator chain, the popup register with its name displacement,
 * closing and quitting, error pages, and page messages dispatched only by exact name and argument
 * types.
 */
#include "host/app_handler.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "platform/fake/fake_browser_view.h"
#include "platform/fake/fake_message_boxes.h"
#include "platform/fake/fake_run_loop.h"

namespace quorvane {
namespace {

const std::string kFolder = "/opt/velmora/";
const std::string kStartPage = "file:///opt/velmora/velmora-main.html";

class AppHandlerTest : public ::testing::Test {
 protected:
  AppHandlerTest() { handler_ = MakeHandler(u"startupScript();"); }

  // The fake records every path it is asked for and fills the text only when result is 0; a
  // nonzero result (the tests use 30) makes the start-up script fail.
  std::unique_ptr<AppHandler> MakeHandler(std::u16string script, int result = 0) {
    HostEnvironment environment;
    environment.exe_folder = kFolder;
    environment.load_text = [this, script, result](const std::string& path, std::u16string* text) {
      loaded_paths_.push_back(path);
      if (result == 0) *text = script;
      return result;
    };
    return std::make_unique<AppHandler>(environment, boxes_, loop_);
  }

  // The main view, created and committed on its start page.
  FakeBrowserView& StartMain() {
    // A null creator on the first view makes it trusted and leaves the start-up script waiting for
    // the commit below; this response is the main browser's first, so it passes.
    handler_->OnAfterCreated(main_, nullptr);
    EXPECT_TRUE(handler_->OnMainFrameResponse(main_, kStartPage));
    handler_->OnLoadCommitted(main_);
    return main_;
  }

  FakeBrowserView& OpenPopup(FakeBrowserView& creator, FakeBrowserView& popup) {
    // OnBeforePopup adds a register entry under the pending name (empty unless set);
    // OnAfterCreated puts the view into the first entry with that name and tells the main page.
    handler_->OnBeforePopup(creator);
    handler_->OnAfterCreated(popup, &creator);
    return popup;
  }

  void Send(FakeBrowserView& sender, const std::string& name, const ValueTree& arguments) {
    handler_->OnPageMessage(sender, name, arguments);
  }

  // boxes_ and loop_ come before handler_, which keeps references to them; members are destroyed
  // in reverse order, so both outlive it.
  FakeMessageBoxes boxes_;
  FakeRunLoop loop_;
  std::vector<std::string> loaded_paths_;
  std::unique_ptr<AppHandler> handler_;
  FakeBrowserView main_{1, kStartPage};
};

TEST_F(AppHandlerTest, StartupScriptRunsAtCommitAndStartupOnceAtTheFirstFinish) {
  handler_->OnAfterCreated(main_, nullptr);
  EXPECT_TRUE(main_.scripts.empty());  // nothing before the start page commits
  handler_->OnLoadCommitted(main_);
  ASSERT_EQ(loaded_paths_, std::vector<std::string>{"/opt/velmora/velmora-source.dat?startup.js:"});
  EXPECT_EQ(main_.scripts, std::vector<std::string>{"startupScript();"});
  // The first commit cleared the pending flag, so a second commit loads nothing.
  handler_->OnLoadCommitted(main_);
  EXPECT_EQ(loaded_paths_.size(), 1u);

  handler_->OnLoadFinished(main_);
  EXPECT_EQ(main_.scripts.back(), "startup();");
  FakeBrowserView popup(2, "file:///opt/velmora/popup.html");
  OpenPopup(main_, popup);
  // startup() goes only with the first finish of any view; the flag is not kept per view.
  handler_->OnLoadFinished(popup);
  handler_->OnLoadFinished(main_);
  EXPECT_TRUE(popup.scripts.empty());
  EXPECT_EQ(std::count(main_.scripts.begin(), main_.scripts.end(), "startup();"), 1);
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(AppHandlerTest, UnreadableStartupScriptShowsTheBoxAndClosesEverything) {
  // Replaced before any view exists, so the failing loader is the one the first commit uses.
  handler_ = MakeHandler(u"", 30);
  StartMain();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].owner, nullptr);
  EXPECT_EQ(boxes_.shown[0].caption, "Error");
  EXPECT_EQ(boxes_.shown[0].text, "起動ファイルの読み込みに失敗しました。\nFailed to read the startup file.");
  EXPECT_EQ(boxes_.shown[0].type, kMessageBoxOk);
  // CloseAllBrowsers closes the main view, the only one registered, and the script never runs.
  EXPECT_EQ(main_.close_count, 1);
  EXPECT_TRUE(main_.scripts.empty());
}

TEST_F(AppHandlerTest, OnlyTheFirstMainFrameNavigationOfTheMainBrowserPasses) {
  StartMain();
  // StartMain's response was number 1; every later main-frame response of the main browser is
  // refused, the start page included, while popups are not counted.
  EXPECT_FALSE(handler_->OnMainFrameResponse(main_, "file:///opt/velmora/other.html"));
  EXPECT_FALSE(handler_->OnMainFrameResponse(main_, kStartPage));
  FakeBrowserView popup(2);
  OpenPopup(main_, popup);
  EXPECT_TRUE(handler_->OnMainFrameResponse(popup, "file:///opt/velmora/a.html"));
  EXPECT_TRUE(handler_->OnMainFrameResponse(popup, "file:///opt/velmora/b.html"));
}

TEST_F(AppHandlerTest, TrustFollowsTheCreatorChainAndTheMainFrame) {
  StartMain();
  ASSERT_FALSE(main_.page_states.empty());
  EXPECT_TRUE(main_.page_states.back().trusted);
  EXPECT_FALSE(main_.page_states.back().online);

  FakeBrowserView trusted_popup(2, "about:blank");
  OpenPopup(main_, trusted_popup);
  EXPECT_TRUE(handler_->GetPageState(trusted_popup).trusted);

  // A popup that went to the network is untrusted for good, and so is
  // everything it opens, even on the program's own pages.
  FakeBrowserView network(3, "about:blank");
  OpenPopup(main_, network);
  // Committing an address outside the program folder drops the view from the trusted set and
  // pushes the new state; coming back to a program page restores nothing.
  network.uri = "http://127.0.0.1:8080/page.html";
  handler_->OnLoadCommitted(network);
  EXPECT_FALSE(network.page_states.back().trusted);
  network.uri = "file:///opt/velmora/popup.html";
  handler_->OnLoadCommitted(network);
  EXPECT_FALSE(handler_->GetPageState(network).trusted);
  FakeBrowserView child(4, "file:///opt/velmora/popup.html");
  // Trust is taken from the creator at creation, so the child of an untrusted popup is untrusted
  // whatever its address.
  OpenPopup(network, child);
  EXPECT_FALSE(handler_->GetPageState(child).trusted);

  // A second view that no page made is not the start page's.
  FakeBrowserView stray(5, kStartPage);
  // A null creator again, but the first view's pending flag was already cleared by the main view.
  handler_->OnAfterCreated(stray, nullptr);
  EXPECT_FALSE(handler_->GetPageState(stray).trusted);
}

TEST_F(AppHandlerTest, FramesTakeNoDocumentThatSandboxesItsScriptsAway) {
  StartMain();
  EXPECT_TRUE(handler_->OnFrameResponse(main_, "http://127.0.0.1/a.html", ""));
  EXPECT_TRUE(handler_->OnFrameResponse(main_, "http://127.0.0.1/a.html", "sandbox allow-scripts"));
  // Only the third policy sandboxes without allow-scripts.
  EXPECT_FALSE(handler_->OnFrameResponse(main_, "http://127.0.0.1/a.html", "default-src *, sandbox"));
}

TEST_F(AppHandlerTest, AForeignDocumentFoundByTheWebProcessEndsAViewsTrust) {
  StartMain();
  // start_page_only is true only for the main browser.
  EXPECT_TRUE(main_.page_states.back().start_page_only);
  // A popup whose top-level document a network frame made: its address
  // looks like the program's, the web process tells otherwise.
  FakeBrowserView popup(2, "data:text/html,x");
  OpenPopup(main_, popup);
  EXPECT_TRUE(handler_->GetPageState(popup).trusted);
  EXPECT_FALSE(handler_->GetPageState(popup).start_page_only);
  // Only a trusted view loses trust and gets a fresh page state here; for an untrusted one the
  // call pushes nothing.
  handler_->OnForeignDocument(popup);
  EXPECT_FALSE(popup.page_states.back().trusted);
  FakeBrowserView child(3, "file:///opt/velmora/popup.html");
  OpenPopup(popup, child);
  EXPECT_FALSE(handler_->GetPageState(child).trusted);
  // The others keep theirs.
  EXPECT_TRUE(handler_->GetPageState(main_).trusted);
}

TEST_F(AppHandlerTest, PopupsAreRegisteredUnderTheNameTheMainPageGave) {
  StartMain();
  handler_->set_next_popup_name(u"{guid-1}");
  FakeBrowserView first(2), second(3);
  OpenPopup(main_, first);
  // No birth step is set, so both scale arguments are 1.0.
  EXPECT_EQ(main_.scripts.back(), "onAppCreatePopupWindow(\"{guid-1}\", 1.000000, 1.000000);");
  EXPECT_EQ(handler_->FindBrowserByName(u"{guid-1}"), &first);
  // The same pending name again: the new popup takes the first entry's place.
  OpenPopup(main_, second);
  EXPECT_EQ(handler_->FindBrowserByName(u"{guid-1}"), &second);
  EXPECT_EQ(handler_->window_register().size(), 3u);
  EXPECT_EQ(handler_->browsers().size(), 3u);

  handler_->OnBeforeClose(second);
  EXPECT_EQ(main_.scripts.back(), "onAppPopupClose(\"{guid-1}\");");
  // The first {guid-1} entry is now the viewless one, so the lookup finds no browser.
  EXPECT_EQ(handler_->FindBrowserByName(u"{guid-1}"), nullptr);
  EXPECT_EQ(loop_.quit_count, 0);
  // The entry the second request made, left without a browser, goes with
  // the displaced first popup: closing every window ends the run.
  handler_->OnBeforeClose(main_);
  // Closing main tells first with an empty name; the viewless entry still keeps the register
  // non-empty.
  EXPECT_EQ(loop_.quit_count, 0);
  // first has no entry of its own; its close removes the entry marked with its id, the register
  // empties and Quit runs.
  handler_->OnBeforeClose(first);
  EXPECT_EQ(loop_.quit_count, 1);
  EXPECT_TRUE(handler_->browsers().empty());
  EXPECT_TRUE(handler_->window_register().empty());
}

TEST_F(AppHandlerTest, ClosingTheMainBrowserFirstTellsTheNextWithAnEmptyName) {
  StartMain();
  // A named popup gets its own entry; with the default empty name it would take the main window's
  // entry, which is also unnamed.
  handler_->set_next_popup_name(u"p");
  FakeBrowserView popup(2);
  OpenPopup(main_, popup);
  EXPECT_TRUE(handler_->IsMainBrowser(main_));
  // The popup is now the front of the browser list, so it becomes the main browser and gets the
  // closed main entry's empty name.
  handler_->OnBeforeClose(main_);
  EXPECT_EQ(popup.scripts.back(), "onAppPopupClose(\"\");");
  EXPECT_TRUE(handler_->IsMainBrowser(popup));
  handler_->OnBeforeClose(popup);
  EXPECT_FALSE(handler_->IsMainBrowser(popup));
  EXPECT_EQ(loop_.quit_count, 1);
}

TEST_F(AppHandlerTest, TheMainWindowsCloseButtonAsksThePage) {
  StartMain();
  FakeBrowserView popup(2);
  OpenPopup(main_, popup);
  // The main window stays open while every page gets onAppClose() and decides; a popup's request
  // is simply allowed.
  EXPECT_FALSE(handler_->OnCloseRequested(main_));
  EXPECT_EQ(main_.scripts.back(), "onAppClose();");
  EXPECT_TRUE(handler_->OnCloseRequested(popup));
}

TEST_F(AppHandlerTest, FailedLoadsShowTheEscapedErrorPageUnlessAborted) {
  StartMain();
  FakeBrowserView popup(2);
  OpenPopup(main_, popup);
  handler_->OnLoadFailed(popup, "file:///opt/velmora/<b>.html", "Not found", 303, false);
  ASSERT_EQ(popup.error_pages.size(), 1u);
  EXPECT_EQ(popup.error_page_uris[0], "file:///opt/velmora/<b>.html");
  // The failing address is HTML-escaped in the page text, and the page is shown under the
  // unescaped address.
  EXPECT_NE(popup.error_pages[0].find("&lt;b&gt;.html with error Not found (303)"), std::string::npos);
  handler_->OnLoadFailed(popup, "file:///x", "cancelled", 302, true);
  EXPECT_EQ(popup.error_pages.size(), 1u);
}

TEST_F(AppHandlerTest, TheMainBrowserNeverShowsAnErrorPage) {
  // The error page would be a second main-frame document.
  StartMain();
  handler_->OnLoadFailed(main_, "file:///opt/velmora/missing.html", "Not found", 1, false);
  EXPECT_TRUE(main_.error_pages.empty());
}

TEST_F(AppHandlerTest, TitlesGoToTheViewsWindow) {
  StartMain();
  // The title reaches the window unchanged, non-ASCII text included.
  handler_->OnTitleChanged(main_, "日記");
  EXPECT_EQ(main_.window.title, "日記");
}

TEST_F(AppHandlerTest, WindowVisibilityAndAlphaCheckTheirArguments) {
  StartMain();
  FakeWindow& window = main_.window;
  Send(main_, "SetWindowVisible", ValueTree::array({1}));
  EXPECT_TRUE(handler_->shown_once());  // marked before the test fails
  EXPECT_FALSE(window.visible);
  // An integer is not a bool, two arguments are too many and names are matched exactly, so none of
  // these calls shows the window.
  Send(main_, "SetWindowVisible", ValueTree::array({true, true}));
  EXPECT_FALSE(window.visible);
  Send(main_, "setwindowvisible", ValueTree::array({true}));
  EXPECT_FALSE(window.visible);
  Send(main_, "SetWindowVisible", ValueTree::array({true}));
  EXPECT_TRUE(window.visible);
  EXPECT_EQ(window.show_count, 1);
  Send(main_, "SetWindowVisible", ValueTree::array({false}));
  EXPECT_FALSE(window.visible);
  window.maximized = true;
  Send(main_, "SetWindowVisible", ValueTree::array({true}));
  // Showing a window that is maximized maximizes it again.
  EXPECT_EQ(window.maximize_count, 1);

  window.opacity = 0.0;
  // Only an integer from 0 to 255 is taken: out of range, a float, a string, 2^32 - 1 and no
  // argument all leave the opacity as it was.
  for (const ValueTree& bad : {ValueTree::array({256}), ValueTree::array({-1}), ValueTree::array({128.0}),
                               ValueTree::array({"128"}), ValueTree::array({4294967295LL}), ValueTree::array()}) {
    Send(main_, "SetWindowAlpha", bad);
    EXPECT_EQ(window.opacity, 0.0) << bad.dump();
  }
  Send(main_, "SetWindowAlpha", ValueTree::array({255}));
  EXPECT_EQ(window.opacity, 1.0);
  Send(main_, "SetWindowAlpha", ValueTree::array({0}));
  EXPECT_EQ(window.opacity, 0.0);

  // A popup's alpha command acts on the popup's window; visibility always on the main one.
  FakeBrowserView popup(2);
  OpenPopup(main_, popup);
  Send(popup, "SetWindowAlpha", ValueTree::array({51}));
  // The popup's own window: 51 / 255 = 0.2.
  EXPECT_DOUBLE_EQ(popup.window.opacity, 0.2);
  Send(popup, "SetWindowVisible", ValueTree::array({false}));
  // Visibility sent from a popup hides the main window; the popup's window stays hidden.
  EXPECT_FALSE(window.visible);
  EXPECT_FALSE(popup.window.visible);
}

TEST_F(AppHandlerTest, ConnectOnlineTakesOnlyABoolAndTellsEveryPage) {
  StartMain();
  FakeBrowserView popup(2);
  OpenPopup(main_, popup);
  // An integer and the lowercase name are both refused; a popup may send it, and every browser
  // gets the new state.
  Send(main_, "ConnectOnline", ValueTree::array({1}));
  Send(main_, "connectonline", ValueTree::array({true}));
  EXPECT_FALSE(handler_->online_allowed());
  Send(popup, "ConnectOnline", ValueTree::array({true}));
  EXPECT_TRUE(handler_->online_allowed());
  EXPECT_TRUE(main_.page_states.back().online);
  EXPECT_TRUE(popup.page_states.back().online);
  Send(main_, "ConnectOnline", ValueTree::array({false}));
  EXPECT_FALSE(popup.page_states.back().online);
}

TEST_F(AppHandlerTest, ExecuteJavaScriptRunsInTheSendersPage) {
  StartMain();
  FakeBrowserView popup(2);
  OpenPopup(main_, popup);
  size_t main_scripts = main_.scripts.size();
  Send(popup, "ExecuteJavaScript", ValueTree::array({"x = 1;"}));
  EXPECT_EQ(popup.scripts.back(), "x = 1;");
  // A number or a second argument is refused, and nothing reaches the main page.
  Send(popup, "ExecuteJavaScript", ValueTree::array({1}));
  Send(popup, "ExecuteJavaScript", ValueTree::array({"a", "b"}));
  EXPECT_EQ(popup.scripts.size(), 1u);
  EXPECT_EQ(main_.scripts.size(), main_scripts);
}

TEST_F(AppHandlerTest, CloseClosesEveryBrowserAndQuitsWhateverItsArguments) {
  StartMain();
  handler_->set_next_popup_name(u"p");
  FakeBrowserView popup(2);
  OpenPopup(main_, popup);
  // Extra arguments are ignored; the check allows more than one quit.
  Send(main_, "Close", ValueTree::array({1, "ignored"}));
  EXPECT_EQ(main_.close_count, 1);
  EXPECT_EQ(popup.close_count, 1);
  EXPECT_GE(loop_.quit_count, 1);
}

TEST_F(AppHandlerTest, UnknownNamesAreDroppedSilently) {
  StartMain();
  size_t scripts = main_.scripts.size();
  // Names are matched exactly, so an unknown name, an empty one, a trailing space, an App_ prefix
  // and other case are all dropped without effect.
  for (const char* name : {"InsertImage", "", "Close ", "App_Close", "CLOSE"}) {
    Send(main_, name, ValueTree::array());
  }
  EXPECT_EQ(main_.scripts.size(), scripts);
  EXPECT_EQ(main_.close_count, 0);
  EXPECT_EQ(loop_.quit_count, 0);
}

}  // namespace
}  // namespace quorvane
