// Pieces of the end-to-end tests: a private X server, a copy of the program
// folder with a test page archive, the running program, its windows, a
// small HTTP server that records every connection, and a fixture for pages
// that report their steps in the window title.
#ifndef VELMORA_TESTS_E2E_E2E_HARNESS_H_
#define VELMORA_TESTS_E2E_E2E_HARNESS_H_

#include <gtest/gtest.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

typedef struct _XDisplay Display;

namespace velmora_e2e {

using Clock = std::chrono::steady_clock;

// Xvfb on a free display number, stopped on destruction.
class XvfbServer {
 public:
  XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  ~XvfbServer();

  bool ok() const { return !display_name_.empty(); }
  const std::string& display_name() const { return display_name_; }

 private:
  // Starts a server on display `number`; display_name_ stays empty if it fails.
  void Start(const std::string& number);

  pid_t pid_ = -1;
  std::string display_name_;
};

struct WindowInfo {
  unsigned long id = 0;
  std::string title;
  bool viewable = false;
};

// A client connection to the test's display.
class DisplayClient {
 public:
  explicit DisplayClient(const std::string& display_name);
  DisplayClient(const DisplayClient&) = delete;
  DisplayClient& operator=(const DisplayClient&) = delete;
  ~DisplayClient();

  bool ok() const { return display_ != nullptr; }
  std::vector<WindowInfo> TopLevelWindows();
  // Focuses the window and types one key (an X keysym name such as "Return").
  void PressKey(unsigned long window, const char* keysym_name);
  // Asks the window to close, as its close button does (WM_DELETE_WINDOW).
  void RequestClose(unsigned long window);

 private:
  Display* display_ = nullptr;
};

// A fresh program folder: the built program, its settings and start page,
// a page archive packed from `archive_files` with the pass phrase, and loose
// files beside it.
class ProgramFolder {
 public:
  ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;
  ~ProgramFolder();

  const std::string& path() const { return path_; }
  void WriteFile(const std::string& name, const std::string& contents);
  void RemoveFile(const std::string& name);
  void PackArchive(const std::map<std::string, std::string>& archive_files);
  // Packs a page folder of the source tree as it is (examples/first-page).
  void PackSourceFolder(const std::string& relative_path);
  // Takes a member out of the packed archive, for an archive the packer
  // would refuse to make (one without startup.js).
  void RemoveArchiveMember(const std::string& name);

 private:
  void Pack(const std::string& page_folder);

  std::string path_;
};

struct RunResult {
  bool exited = false;  // false: killed at the deadline
  int exit_code = -1;
};

// How the program is started.
struct ProgramStart {
  // A file that receives the program's standard error; empty: the test's own.
  std::string error_file;
  // True: software drawing set in the environment, as every test but one
  // wants. False: the drawing settings the program chooses for itself, as
  // when a person starts it.
  bool test_drawing = true;
  // "NAME=value" entries added to the environment.
  std::vector<std::string> environment;
};

// The program started in a folder on a display.
class RunningProgram {
 public:
  RunningProgram(const std::string& folder, const std::string& display_name,
                 const ProgramStart& start = {});
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  ~RunningProgram();

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  bool HasExited();
  // Waits for the exit; kills the program and its children at the deadline.
  RunResult Wait(std::chrono::milliseconds timeout);

 private:
  pid_t pid_ = -1;
  std::optional<RunResult> result_;
};

// Another program on the test's display beside the one under test (openbox,
// a tray), stopped on destruction.
class DisplayHelper {
 public:
  DisplayHelper(const std::string& display_name, const std::vector<std::string>& arguments);
  DisplayHelper(const DisplayHelper&) = delete;
  DisplayHelper& operator=(const DisplayHelper&) = delete;
  ~DisplayHelper();

  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

// openbox on the test's display, once it has taken the screen; null when it
// did not start or took no screen within 20 seconds.
std::unique_ptr<DisplayHelper> StartWindowManager(Display* display,
                                                  const std::string& display_name);

// Answers GET requests on 127.0.0.1 and records each request's head.
class HttpRecorder {
 public:
  HttpRecorder();
  HttpRecorder(const HttpRecorder&) = delete;
  HttpRecorder& operator=(const HttpRecorder&) = delete;
  ~HttpRecorder();

  int port() const { return port_; }
  std::vector<std::string> Requests();
  // Body for a path; anything else gets "ok". `extra_headers` are whole
  // header lines, each ending in "\r\n".
  void Serve(const std::string& path, const std::string& content_type, const std::string& body,
             const std::string& extra_headers = "");

 private:
  void Loop();

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> requests_;
  struct Page {
    std::string content_type;
    std::string body;
    std::string extra_headers;
  };
  std::map<std::string, Page> pages_;
  std::thread thread_;
};

// Polls `condition` every 50 ms until it holds or the timeout passes.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// The first top-level window whose title starts with `prefix`; id 0 when the
// program exited or the timeout passed first.
WindowInfo WaitForTitledWindow(DisplayClient& client, RunningProgram& program,
                               const std::string& prefix, std::chrono::milliseconds timeout);

// Waits for a page's report of `step`: the title "<tag><step>:<report>" of
// one of its windows, shown or not, also inside a window manager's frame.
// Gives the report, or "<no report; title ...>" at the deadline or once the
// program exited. `window`, when given, gets the window that last carried
// the tag.
std::string WaitForTitleReport(Display* display, RunningProgram& program, const std::string& tag,
                               const std::string& step, std::chrono::milliseconds timeout,
                               unsigned long* window = nullptr);

// Hands a page the command for `step`: "<step>:<command>" in command.txt of
// the program folder.
void SendStep(ProgramFolder& folder, int step, const std::string& command);

// A case that drives the program on a page packed from one start-up script.
// The page reports step N in its window title as "<tag>N:<report>" and reads
// the command for step N from command.txt in the program folder as
// "N:<command>". Windows and atoms are X11's ids (Window, Atom).
class PageStepsTest : public ::testing::Test {
 protected:
  // Starts the program on the page in tests/e2e/pages/<page>/ and connects
  // to the display. Call under ASSERT_NO_FATAL_FAILURE.
  void StartPage(const std::string& page, const std::string& tag);
  // Connects to the display first, so that openbox (when asked for) manages
  // the program's windows from the start; writes `files` (name to contents)
  // into the program folder; then starts the program on the page and waits
  // for its "ready" report.
  void ConnectAndStartPage(const std::string& page, const std::string& tag,
                           bool with_window_manager,
                           const std::map<std::string, std::string>& files = {});
  void TearDown() override;

  // The page's report for `step`, or what the title was at the deadline.
  virtual std::string Report(int step, std::chrono::milliseconds timeout);
  // The same for a report the page gives under a name of its own ("3k").
  std::string Report(const std::string& step, std::chrono::milliseconds timeout);
  // Sends the command for `step` and waits `command_timeout_` for its report.
  std::string Run(int step, const std::string& command);
  // The same for the step after `step_`.
  std::string RunNext(const std::string& command);
  // The step after `step_` for pages that read "<name>:<JSON arguments>";
  // Send does not wait for the report.
  std::string Run(const std::string& name, const std::string& arguments = "[]");
  void Send(const std::string& name, const std::string& arguments = "[]");

  unsigned long Intern(const char* name);
  // The 32-bit items of a property (longs, as Xlib hands them).
  std::vector<long> Property(unsigned long window, unsigned long name, unsigned long type);
  std::string Title(unsigned long window);
  // The client window whose title starts with `prefix`, also inside a
  // window manager's frame.
  std::optional<unsigned long> FindWindow(const std::string& prefix);

  XvfbServer xvfb_;
  std::unique_ptr<DisplayHelper> window_manager_;
  ProgramFolder folder_;
  std::unique_ptr<RunningProgram> program_;
  Display* display_ = nullptr;
  // The page's main window: the one that carried the last title with its tag.
  unsigned long main_window_ = 0;
  // The last step RunNext, Send or Run with a name sent.
  int step_ = 0;
  std::chrono::milliseconds command_timeout_{20000};
  // Added to the program's environment ("NAME=value").
  std::vector<std::string> program_environment_;

 private:
  void Connect();
  // Packs the page, writes `files` beside it and starts the program.
  void Launch(const std::string& page, const std::map<std::string, std::string>& files);

  std::string tag_;
};

// A file's bytes; "" when it cannot be read.
std::string ReadFile(const std::string& path);
std::string ReadSourceFile(const std::string& relative_path);
// The start-up script of the page in tests/e2e/pages/<page>/, after what
// every page shares (tests/e2e/pages/common/shared.js).
std::string PageScript(const std::string& page);
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

}  // namespace velmora_e2e

#endif  // VELMORA_TESTS_E2E_E2E_HARNESS_H_
