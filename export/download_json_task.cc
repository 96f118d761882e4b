/*
 * Downloads a JSON document with libsoup and parses it into the task's result. Run makes up to
 * attempts_ tries, each skipped while the shared online flag is false, and pauses between them
 * while watching for a cancel request. Each try builds a fresh GET for an http or https URL, with
 * its own main context and session on the worker thread; the StopWatch is armed with the
 * cancellable so that a time-out or a cancellation aborts the send and the reads. A body is
 * accepted only from a 2xx answer within kDownloadBodyLimit, and a cancelled run, an empty body or
 * a parse failure leaves the result unset for FillResult.
 */
#include "export/download_json_task.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <thread>
#include <utility>

#include "common/text_conversion.h"
#include "core/task_manager_abstract.h"
#include "core/task_result.h"
#include "export/json_merge.h"
#include "export/stop_watch.h"

namespace quorvane {
namespace {

constexpr std::chrono::milliseconds kDefaultTimeout{60000};
// Reads go in 64 KiB pieces; the size limit is checked after each piece, before it is appended.
constexpr gsize kReadChunk = 64 * 1024;

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};

// Only http and https go out; anything else (file:, data:, a typo) fails.
GObjectPtr<SoupMessage> NewRequest(const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr);
  if (uri == nullptr) return nullptr;
  const char* scheme = g_uri_get_scheme(uri);
  GObjectPtr<SoupMessage> message;
  if (scheme != nullptr &&
      (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0) &&
      g_uri_get_host(uri) != nullptr && *g_uri_get_host(uri) != '\0') {
    message.reset(soup_message_new_from_uri(SOUP_METHOD_GET, uri));
  }
  g_uri_unref(uri);
  return message;
}

// The whole body of a 2xx answer, read within the limit; nothing otherwise.
std::optional<std::string> ReadAnswer(SoupSession* session, SoupMessage* message,
                                      GCancellable* cancellable, StopWatch& watch) {
  GError* error = nullptr;
  GObjectPtr<GInputStream> stream(soup_session_send(session, message, cancellable, &error));
  std::unique_ptr<GError, ErrorFree> error_owner(error);
  if (stream == nullptr) return std::nullopt;
  const guint status = soup_message_get_status(message);
  if (status < 200 || status > 299) return std::nullopt;
  const goffset declared =
      soup_message_headers_get_content_length(soup_message_get_response_headers(message));
  // A declared length over the limit fails before any byte is read; the read loop checks again
  // because the header may be absent or wrong.
  if (declared > static_cast<goffset>(kDownloadBodyLimit)) return std::nullopt;

  std::string body;
  std::string chunk(kReadChunk, '\0');
  for (;;) {
    watch.Touch();
    GError* read_error = nullptr;
    const gssize got =
        g_input_stream_read(stream.get(), chunk.data(), chunk.size(), cancellable, &read_error);
    if (read_error != nullptr) g_error_free(read_error);
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    if (body.size() + static_cast<std::size_t>(got) > kDownloadBodyLimit) return std::nullopt;
    body.append(chunk.data(), static_cast<std::size_t>(got));
  }
  g_input_stream_close(stream.get(), nullptr, nullptr);
  return body;
}

}  // namespace

DownloadJsonTask::DownloadJsonTask(DownloadJsonRequest request,
                                   std::shared_ptr<const std::atomic<bool>> online)
    : Task(kTaskTypeDownloadJson),
      url_(WideToUtf8(request.url)),
      user_agent_(WideToUtf8(request.user_agent)),
      // The page's 32-bit number is the time-out; none or a negative one
      // would block for ever.
      timeout_(static_cast<std::int32_t>(request.timeout_ms) > 0
                   ? std::chrono::milliseconds(static_cast<std::int32_t>(request.timeout_ms))
                   : kDefaultTimeout),
      attempts_(static_cast<std::uint64_t>(request.attempts)),
      pause_(std::max<std::int32_t>(request.pause_ms, 0)),
      online_(std::move(online)) {}

bool DownloadJsonTask::FillResult(TaskResult& result) {
  result.json = result_;
  return true;
}

void DownloadJsonTask::Run(TaskManagerAbstract* core) {
  std::optional<std::string> body;
  StopWatch watch([this, core] { return core->IsCancelRequested(this); });
  for (std::uint64_t attempt = 0; attempt < attempts_; ++attempt) {
    // Cancellation is checked before each try and, through Pause, between tries; the pause is
    // skipped after the last try.
    if (core->IsCancelRequested(this)) return;
    body = Attempt(watch);
    if (body) break;
    if (attempt + 1 < attempts_ && !Pause(*core)) return;
  }
  // A run cancelled during its last try leaves result_ unset even if a body arrived.
  if (core->IsCancelRequested(this)) return;
  if (body && !body->empty()) {
    if (std::optional<ValueTree> document = ParseJsonDocument(*body)) {
      result_ = std::make_shared<const ValueTree>(std::move(*document));
    }
  }
}

std::optional<std::string> DownloadJsonTask::Attempt(StopWatch& watch) {
  if (online_ == nullptr || !online_->load()) return std::nullopt;
  GObjectPtr<SoupMessage> message = NewRequest(url_);
  if (message == nullptr) return std::nullopt;

  // The session and its sockets belong to this worker alone.
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  std::optional<std::string> body;
  {
    // The session's own timeouts are 0, which libsoup treats as none, so the only time limit is
    // the one the watch applies through the cancellable.
    GObjectPtr<SoupSession> session(
        SOUP_SESSION(g_object_new(SOUP_TYPE_SESSION, "user-agent", user_agent_.c_str(), "timeout",
                                  0u, "idle-timeout", 0u, nullptr)));
    GObjectPtr<GCancellable> cancellable(g_cancellable_new());
    watch.Arm(cancellable.get(), timeout_);
    body = ReadAnswer(session.get(), message.get(), cancellable.get(), watch);
    watch.Disarm();
    soup_session_abort(session.get());
  }
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return body;
}

bool DownloadJsonTask::Pause(TaskManagerAbstract& core) {
  const auto end = std::chrono::steady_clock::now() + pause_;
  for (;;) {
    if (core.IsCancelRequested(this)) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return true;
    // Sleeps in slices no longer than the watch's poll interval, so a cancel request is noticed
    // within one interval even during a long pause.
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(end - now, StopWatch::kPollInterval));
  }
}

}  // namespace quorvane
