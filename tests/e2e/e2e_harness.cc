/*
 * Runs the program under test in a private virtual X server and reads its answers from window
 * titles. XvfbServer picks a free display number, DisplayClient and the helpers in x_properties
 * list and read windows, and ProgramFolder copies the built program into a temporary folder and
 * packs a startup script into its archive. RunningProgram spawns the program in its own process
 * group so the whole group can be killed. PageStepsTest ties these together: a test writes a
 * numbered command into command.txt, and WaitForTitleReport polls until a window title starts with
 * the tag and that step number. HttpRecorder answers HTTP requests on loopback from its own thread
 * and records them.
 */
#include "tests/e2e/e2e_harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "tests/e2e/x_properties.h"
#include "tests/main/test_folders.h"

// Spawn copies the test's environment from this list before changing it for the child.
extern char** environ;

namespace velmora_e2e {
namespace {

namespace fs = std::filesystem;

// How a helper process starts: with our environment, `environment` set over
// it and `unset` taken out; its standard error goes to `error_file` when one
// is named.
struct SpawnOptions {
  // Entries are "NAME=value"; each replaces any inherited entry with the same name.
  std::vector<std::string> environment;
  std::vector<std::string> unset;
  // When not empty, the child changes into this folder before it runs.
  std::string directory;
  // Makes the child lead a new process group whose id is its pid, which is what kill(-pid, ...)
  // later relies on.
  bool own_group = false;
  // Truncated or created with mode 0600 and opened as the child's standard error.
  std::string error_file;
};

// True only when the name is followed directly by '=': "GDK_GL" matches "GDK_GL=1" but not
// "GDK_GLX=1". The size check keeps entry[name.size()] in range.
bool NamesVariable(const std::string& entry, const std::string& name) {
  return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
         entry[name.size()] == '=';
}

// Returns the child's pid, or -1 when no child started. Each inherited entry is dropped if an
// option entry or an unset name covers it, then the option entries are appended, so DISPLAY=:0 in
// the test and DISPLAY=:123 in the options leaves only DISPLAY=:123.
pid_t Spawn(const std::vector<std::string>& arguments, const SpawnOptions& options) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    bool replaced = false;
    for (const std::string& extra : options.environment) {
      if (NamesVariable(text, extra.substr(0, extra.find('=')))) replaced = true;
    }
    for (const std::string& name : options.unset) {
      if (NamesVariable(text, name)) replaced = true;
    }
    if (!replaced) environment.push_back(text);
  }
  environment.insert(environment.end(), options.environment.begin(), options.environment.end());
  std::vector<char*> argv;
  // The pointers point into `arguments` and `environment`, which must stay alive and unresized
  // until posix_spawnp returns.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (options.own_group) {
    // Group 0 means the new group takes the child's own pid as its id.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!options.directory.empty()) {
    // The _np suffix marks a nonportable glibc extension.
    posix_spawn_file_actions_addchdir_np(&actions, options.directory.c_str());
  }
  if (!options.error_file.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.error_file.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  pid_t pid = -1;
  // A nonzero result means no child exists, so pid is forced back to -1 for the callers' pid > 0
  // checks.
  if (posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return pid;
}

// Returning 0 drops the error.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// Menus, boxes and choosers come and go while the tests read them: an error
// about a window that has just gone is no failure, and Xlib's default
// handler would end the whole test program. Set once, for every display the
// tests open.
[[maybe_unused]] const XErrorHandler kPreviousXErrorHandler = XSetErrorHandler(&IgnoreXErrors);

}  // namespace

// The condition is tested before the deadline, so a zero timeout still tests it once; between
// tests it sleeps 50 ms. Returns whether the condition became true.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Returns the first top-level window whose title starts with `prefix`, or a default-constructed
// WindowInfo when none appears in time or the program exits first.
WindowInfo WaitForTitledWindow(DisplayClient& client, RunningProgram& program,
                               const std::string& prefix, std::chrono::milliseconds timeout) {
  WindowInfo window;
  WaitFor(
      [&] {
        for (const WindowInfo& candidate : client.TopLevelWindows()) {
          if (candidate.title.rfind(prefix, 0) == 0) {
            window = candidate;
            return true;
          }
        }
        return program.HasExited();
      },
      timeout);
  return window;
}

// A file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

std::string ReadSourceFile(const std::string& relative_path) {
  return ReadFile(quorvane::testing::SourceFolder() + "/" + relative_path);
}

// The shared script comes first in the same text; the newline keeps its last line from running
// into the page script's first.
std::string PageScript(const std::string& page) {
  return ReadSourceFile("tests/e2e/pages/common/shared.js") + "\n" +
         ReadSourceFile("tests/e2e/pages/" + page + "/startup.js");
}

// Searching resumes after the inserted text, so a replacement that contains `from` is not replaced
// again: ReplaceAll("aa", "a", "ab") gives "aba" and then "abab", and the next search starts at 4
// and stops.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// pid_ is -1 when the helper could not be started; the helper shares the test's process group.
DisplayHelper::DisplayHelper(const std::string& display_name,
                             const std::vector<std::string>& arguments)
    : pid_(Spawn(arguments, SpawnOptions{{"DISPLAY=" + display_name}, {}, "", false, ""})) {}

DisplayHelper::~DisplayHelper() {
  if (pid_ <= 0) return;
  // The helper is asked to stop and then reaped, so no zombie remains.
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

// A managing window manager sets _NET_SUPPORTING_WM_CHECK on the root window; this waits up to 20
// s for it. On failure the helper is destroyed, which stops it, and null is returned.
std::unique_ptr<DisplayHelper> StartWindowManager(Display* display,
                                                  const std::string& display_name) {
  auto manager = std::make_unique<DisplayHelper>(
      display_name, std::vector<std::string>{"openbox", "--sm-disable"});
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const bool managing =
      manager->started() &&
      WaitFor(
          [&] {
            return !ReadLongProperty(display, DefaultRootWindow(display), check, XA_WINDOW).empty();
          },
          std::chrono::seconds(20));
  if (!managing) manager.reset();
  return manager;
}

// Display numbers come from a range of their own, tried from a random point
// in it; a number whose lock file or socket shows it taken is skipped, so
// servers started side by side rarely try the same one. The one that loses a
// race exits and the next number is tried.
XvfbServer::XvfbServer() {
  // Numbers run from 100 to 999.
  constexpr int kFirstDisplay = 100;
  constexpr int kDisplays = 900;
  std::random_device random;
  const int offset = static_cast<int>(random() % kDisplays);
  for (int attempt = 0; attempt < 64 && display_name_.empty(); ++attempt) {
    // Since 7 and 900 share no factor, the 64 attempts land on 64 different numbers, wrapping at
    // the top: with offset 895 attempt 0 tries 995 and attempt 1 tries 100 + 902 % 900 = 102.
    const int number = kFirstDisplay + (offset + attempt * 7) % kDisplays;
    const std::string digits = std::to_string(number);
    std::error_code ignored;
    if (fs::exists("/tmp/.X" + digits + "-lock", ignored) ||
        fs::exists("/tmp/.X11-unix/X" + digits, ignored)) {
      continue;
    }
    // A successful Start sets display_name_, which ends the loop.
    Start(digits);
  }
}

void XvfbServer::Start(const std::string& number) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  // -displayfd on an explicit display says when the server is ready.
  const int ready_fd = dup(fds[1]);
  close(fds[1]);
  if (ready_fd < 0) {
    close(fds[0]);
    return;
  }
  // The server leads its own process group; -noreset keeps it from resetting when its last client
  // disconnects.
  pid_ = Spawn({"Xvfb", ":" + number, "-displayfd", std::to_string(ready_fd), "-screen", "0",
                "1024x768x24", "-nolisten", "tcp", "-noreset"},
               SpawnOptions{{}, {}, "", true, ""});
  // With the parent's copy closed, read returns 0 once the server exits.
  close(ready_fd);
  std::string written;
  auto deadline = Clock::now() + std::chrono::seconds(20);
  // Bytes are read one at a time, polling every 200 ms, until a newline: "123\n" gives ":123".
  while (pid_ > 0 && Clock::now() < deadline) {
    pollfd ready{fds[0], POLLIN, 0};
    if (poll(&ready, 1, 200) <= 0) continue;
    char c;
    ssize_t got = read(fds[0], &c, 1);
    if (got <= 0) break;  // the server exited: the display was taken after all
    if (c == '\n') {
      display_name_ = ":" + written;
      break;
    }
    written += c;
  }
  close(fds[0]);
  // When no number arrived within 20 s, the server is stopped and reaped, and pid_ = -1 tells the
  // destructor there is nothing to stop.
  if (display_name_.empty() && pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
}

XvfbServer::~XvfbServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

DisplayClient::DisplayClient(const std::string& display_name) {
  // display_ stays null when the server cannot be reached; every method checks it first.
  display_ = XOpenDisplay(display_name.c_str());
}

DisplayClient::~DisplayClient() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

// Lists the root window's direct children. Titles come from _NET_WM_NAME as UTF8_STRING; windows
// without it keep an empty title. viewable is true only for map state IsViewable.
std::vector<WindowInfo> DisplayClient::TopLevelWindows() {
  std::vector<WindowInfo> windows;
  if (display_ == nullptr) return windows;
  Window root = DefaultRootWindow(display_);
  Window root_return = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display_, root, &root_return, &parent, &children, &count)) return windows;
  Atom net_wm_name = XInternAtom(display_, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
  for (unsigned i = 0; i < count; ++i) {
    WindowInfo info;
    info.id = children[i];
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // The length of 4096 counts 32-bit units, so up to 16 KiB of title is read.
    if (XGetWindowProperty(display_, children[i], net_wm_name, 0, 4096, False, utf8, &type, &format,
                           &items, &after, &data) == Success &&
        data != nullptr) {
      // For this 8-bit property, items is the byte count.
      info.title.assign(reinterpret_cast<char*>(data), items);
      XFree(data);
    }
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, children[i], &attributes)) {
      info.viewable = attributes.map_state == IsViewable;
    }
    windows.push_back(info);
  }
  if (children != nullptr) XFree(children);
  return windows;
}

// Focus is set and synced before the fake key press and release, so the keys go to `window`.
// keysym_name is an X keysym name, as "Return".
void DisplayClient::PressKey(unsigned long window, const char* keysym_name) {
  if (display_ == nullptr) return;
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  XSync(display_, False);
  KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysym_name));
  XTestFakeKeyEvent(display_, code, True, 0);
  XTestFakeKeyEvent(display_, code, False, 0);
  XSync(display_, False);
}

// Sends WM_DELETE_WINDOW in a WM_PROTOCOLS client message, the request a window manager sends for
// its close button, so the program decides how to close rather than having its window destroyed.
void DisplayClient::RequestClose(unsigned long window) {
  if (display_ == nullptr) return;
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = window;
  close.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &close);
  XSync(display_, False);
}

// mkdtemp makes a new folder with a random suffix; path_ ends in '/' so names can be appended, and
// stays empty if the folder cannot be made. Copy errors are ignored here; a missing program then
// fails to start.
ProgramFolder::ProgramFolder() {
  char pattern[] = "/tmp/velmora-e2e-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return;
  path_ = std::string(pattern) + "/";
  const std::string program = quorvane::testing::BuildFolder() + "/program/";
  for (const char* name : {"velmora", "libvelmora-page.so", "velmora-main.html", "velmora.conf"}) {
    std::error_code error;
    fs::copy_file(program + name, path_ + name, fs::copy_options::overwrite_existing, error);
  }
}

ProgramFolder::~ProgramFolder() {
  if (path_.empty()) return;
  std::error_code error;
  // Removes the folder and everything in it.
  fs::remove_all(path_, error);
}

void ProgramFolder::WriteFile(const std::string& name, const std::string& contents) {
  // Parent folders are made first, so names like "out/x.bin" work; an existing file is
  // overwritten.
  fs::create_directories(fs::path(path_ + name).parent_path());
  std::ofstream(path_ + name, std::ios::binary) << contents;
}

void ProgramFolder::RemoveFile(const std::string& name) {
  std::error_code error;
  fs::remove(path_ + name, error);
}

// The files are staged under ".archive/" inside the folder, packed into the archive, and the
// staging folder removed again.
void ProgramFolder::PackArchive(const std::map<std::string, std::string>& archive_files) {
  std::string staging = path_ + ".archive/";
  for (const auto& [name, contents] : archive_files) WriteFile(".archive/" + name, contents);
  Pack(staging);
  std::error_code error;
  fs::remove_all(staging, error);
}

void ProgramFolder::PackSourceFolder(const std::string& relative_path) {
  Pack(quorvane::testing::SourceFolder() + "/" + relative_path);
}

// The build's own packer, with the settings file of this folder.
void ProgramFolder::Pack(const std::string& page_folder) {
  // Arguments are the folder's settings file, the folder to pack and the archive to write, each in
  // single quotes for the shell.
  std::string command = "'" + quorvane::testing::BuildFolder() + "/app/velmora-pack' '" + path_ +
                        "velmora.conf' '" + page_folder + "' '" + path_ + "velmora-source.dat'";
  EXPECT_EQ(std::system(command.c_str()), 0) << "the packer refused " << page_folder;
}

void ProgramFolder::RemoveArchiveMember(const std::string& name) {
  // Removes one member from the archive with the zip tool; a nonzero exit fails the test.
  const std::string command = "zip -q -d '" + path_ + "velmora-source.dat' '" + name + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// Runs the folder's program with the folder as working directory in its own process group.
// Environment entries are added in order: fixed ones, the start's own, the drawing choice, then
// the display.
RunningProgram::RunningProgram(const std::string& folder, const std::string& display_name,
                               const ProgramStart& start) {
  // No accessibility bus to wait for.
  SpawnOptions options{{"GDK_BACKEND=x11", "NO_AT_BRIDGE=1"}, {}, folder, true, start.error_file};
  options.environment.insert(options.environment.end(), start.environment.begin(),
                             start.environment.end());
  if (start.test_drawing) {
    // Software drawing.
    options.environment.push_back("LIBGL_ALWAYS_SOFTWARE=1");
    options.environment.push_back("WEBKIT_DISABLE_COMPOSITING_MODE=1");
  } else {
    // The drawing settings the program chooses for itself.
    options.unset = {"GDK_GL", "WEBKIT_DISABLE_COMPOSITING_MODE"};
  }
  if (display_name.empty()) {
    // Empty values leave the program without any display to connect to.
    options.environment.push_back("DISPLAY=");
    options.environment.push_back("WAYLAND_DISPLAY=");
  } else {
    options.environment.push_back("DISPLAY=" + display_name);
  }
  pid_ = Spawn({folder + "velmora"}, options);
}

// Wait(0) tests once; a program still running is killed with its group and reaped.
RunningProgram::~RunningProgram() { Wait(std::chrono::milliseconds(0)); }

// The first observed exit is cached in result_, so later calls answer without waitpid. WNOHANG
// makes the check return at once.
bool RunningProgram::HasExited() {
  if (result_) return true;
  if (pid_ <= 0) return true;
  int status = 0;
  pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done != pid_) return false;
  RunResult result;
  result.exited = WIFEXITED(status);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result_ = result;
  // WebKit's helper processes follow their parent; make sure of it.
  kill(-pid_, SIGKILL);
  return true;
}

// On timeout the whole group is killed, the leader reaped, and a default RunResult recorded; a
// program that never started also gives a default RunResult.
RunResult RunningProgram::Wait(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return RunResult{};
  if (!WaitFor([this] { return HasExited(); }, timeout)) {
    kill(-pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    result_ = RunResult{};
  }
  return *result_;
}

// Port 0 lets the kernel choose a free loopback port, which getsockname then reads. If bind or
// listen fails, no thread is started.
HttpRecorder::HttpRecorder() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  int yes = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listener_, 16) != 0) {
    return;
  }
  socklen_t length = sizeof(address);
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Loop(); });
}

HttpRecorder::~HttpRecorder() {
  // Loop sees stop_ within one 100 ms poll; joining before closing keeps Loop from polling a
  // closed socket.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) close(listener_);
}

std::vector<std::string> HttpRecorder::Requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy, taken under the lock the serving thread also holds.
  return requests_;
}

// A later call for the same path replaces the earlier page. Each extra header line must end in
// "\r\n", since Content-Length follows directly.
void HttpRecorder::Serve(const std::string& path, const std::string& content_type,
                         const std::string& body, const std::string& extra_headers) {
  std::lock_guard<std::mutex> lock(mutex_);
  pages_[path] = {content_type, body, extra_headers};
}

// Serves one request per connection: it reads until the blank line ending the headers or 5 s,
// never reads a body, records the head and answers with the registered page or "ok".
void HttpRecorder::Loop() {
  while (!stop_) {
    pollfd ready{listener_, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    std::string head;
    char buffer[4096];
    auto deadline = Clock::now() + std::chrono::seconds(5);
    while (head.find("\r\n\r\n") == std::string::npos && Clock::now() < deadline) {
      pollfd readable{connection, POLLIN, 0};
      if (poll(&readable, 1, 100) <= 0) continue;
      ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
      if (got <= 0) break;
      head.append(buffer, static_cast<size_t>(got));
    }
    std::string path;
    if (size_t space = head.find(' '); space != std::string::npos) {
      // The path lies between the first two spaces: "GET /a?b=1 HTTP/1.1" gives "/a?b=1", looked
      // up below as "/a".
      path = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
    }
    Page served{"text/plain", "ok", ""};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(head);
      auto page = pages_.find(path.substr(0, path.find('?')));
      if (page != pages_.end()) served = page->second;
    }
    std::string response =
        "HTTP/1.1 200 OK\r\nContent-Type: " + served.content_type +
        "\r\nAccess-Control-Allow-Origin: *\r\nConnection: close\r\n" + served.extra_headers +
        "Content-Length: " + std::to_string(served.body.size()) + "\r\n\r\n" + served.body;
    // MSG_NOSIGNAL keeps a client that already hung up from raising SIGPIPE.
    send(connection, response.data(), response.size(), MSG_NOSIGNAL);
    close(connection);
  }
}

// Starts the program before connecting and waits for no report.
void PageStepsTest::StartPage(const std::string& page, const std::string& tag) {
  tag_ = tag;
  ASSERT_TRUE(xvfb_.ok()) << "Xvfb did not start";
  // ASSERT in a helper returns only from the helper; ASSERT_NO_FATAL_FAILURE stops this caller
  // too.
  ASSERT_NO_FATAL_FAILURE(Launch(page, {}));
  ASSERT_NO_FATAL_FAILURE(Connect());
}

// Connects first so a window manager can be running before the program's window appears, then
// waits up to 60 s for step 0 to report "ready".
void PageStepsTest::ConnectAndStartPage(const std::string& page, const std::string& tag,
                                        bool with_window_manager,
                                        const std::map<std::string, std::string>& files) {
  tag_ = tag;
  ASSERT_TRUE(xvfb_.ok()) << "Xvfb did not start";
  ASSERT_NO_FATAL_FAILURE(Connect());
  if (with_window_manager) {
    window_manager_ = StartWindowManager(display_, xvfb_.display_name());
    ASSERT_TRUE(window_manager_) << "openbox did not start";
  }
  ASSERT_NO_FATAL_FAILURE(Launch(page, files));
  ASSERT_EQ(Report(0, std::chrono::seconds(60)), "ready");
}

void PageStepsTest::Connect() {
  display_ = XOpenDisplay(xvfb_.display_name().c_str());
  ASSERT_NE(display_, nullptr);
}

void PageStepsTest::Launch(const std::string& page,
                           const std::map<std::string, std::string>& files) {
  // The script and files are written before the program starts, so it finds them at start-up.
  folder_.PackArchive({{"startup.js", PageScript(page)}});
  for (const auto& [name, contents] : files) folder_.WriteFile(name, contents);
  ProgramStart start;
  start.environment = program_environment_;
  program_ = std::make_unique<RunningProgram>(folder_.path(), xvfb_.display_name(), start);
  ASSERT_TRUE(program_->started());
}

void PageStepsTest::TearDown() {
  if (display_ != nullptr) XCloseDisplay(display_);
  // Stops a program that is still running.
  if (program_) program_->Wait(std::chrono::milliseconds(0));
}

std::string PageStepsTest::Report(int step, std::chrono::milliseconds timeout) {
  return Report(std::to_string(step), timeout);
}

std::string PageStepsTest::Report(const std::string& step, std::chrono::milliseconds timeout) {
  return WaitForTitleReport(display_, *program_, tag_, step, timeout, &main_window_);
}

// Writes the command and waits up to command_timeout_ for that step's report.
std::string PageStepsTest::Run(int step, const std::string& command) {
  SendStep(folder_, step, command);
  return Report(step, command_timeout_);
}

// Each call uses a step number one higher than the last, so an older report cannot match.
std::string PageStepsTest::RunNext(const std::string& command) { return Run(++step_, command); }

std::string PageStepsTest::Run(const std::string& name, const std::string& arguments) {
  return RunNext(name + ":" + arguments);
}

// Uses the next step number like RunNext but does not wait for a report.
void PageStepsTest::Send(const std::string& name, const std::string& arguments) {
  SendStep(folder_, ++step_, name + ":" + arguments);
}

unsigned long PageStepsTest::Intern(const char* name) { return XInternAtom(display_, name, False); }

std::vector<long> PageStepsTest::Property(unsigned long window, unsigned long name,
                                          unsigned long type) {
  return ReadLongProperty(display_, window, name, type);
}

std::string PageStepsTest::Title(unsigned long window) { return ReadWindowTitle(display_, window); }

std::optional<unsigned long> PageStepsTest::FindWindow(const std::string& prefix) {
  // A window id of 0 means none was found.
  if (Window window = FindWindowTitledAnyway(display_, prefix)) return window;
  return std::nullopt;
}

std::string WaitForTitleReport(Display* display, RunningProgram& program, const std::string& tag,
                               const std::string& step, std::chrono::milliseconds timeout,
                               unsigned long* window) {
  // With tag "e2e:diary:" and step "3" the prefix is "e2e:diary:3:", and a title
  // "e2e:diary:3:done" returns "done".
  const std::string prefix = tag + step + ":";
  std::string last;
  WaitFor(
      [&] {
        // Several windows may carry the tag; the one with this step's report
        // first.
        Window found = FindWindowTitledAnyway(display, prefix);
        // Falling back to any tagged window lets the failure text show the title last seen.
        if (found == 0) found = FindWindowTitledAnyway(display, tag);
        if (found != 0) {
          if (window != nullptr) *window = found;
          last = ReadWindowTitle(display, found);
        }
        return last.rfind(prefix, 0) == 0 || program.HasExited();
      },
      timeout);
  // Without the prefix, the last title read is returned inside "<no report; title ...>".
  return last.rfind(prefix, 0) == 0 ? last.substr(prefix.size())
                                    : "<no report; title " + last + ">";
}

void SendStep(ProgramFolder& folder, int step, const std::string& command) {
  // The file holds one command at a time, as "4:open:x"; each step overwrites the last.
  folder.WriteFile("command.txt", std::to_string(step) + ":" + command);
}

}  // namespace velmora_e2e
