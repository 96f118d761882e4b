// A libsoup HTTP server on 127.0.0.1 for the download tests, on a thread of
// its own. Each path behaves in one way (see Route) and every request is
// counted with the time it arrived.
#ifndef VELMORA_EXPORT_TESTING_LOCAL_JSON_SERVER_H_
#define VELMORA_EXPORT_TESTING_LOCAL_JSON_SERVER_H_

#include <libsoup/soup.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorvane {
namespace testing {

class LocalJsonServer {
 public:
  using Clock = std::chrono::steady_clock;

  // Blocks until Serve has either published a port or marked failure, so Url is usable as soon as
  // construction returns.
  LocalJsonServer() {
    thread_ = std::thread([this] { Serve(); });
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [this] { return port_ != 0 || failed_; });
  }

  ~LocalJsonServer() {
    // After a failed listen Serve never runs the loop and ends by itself, so joining is enough.
    if (failed_) {
      thread_.join();
      return;
    }
    // g_main_loop_quit is queued on the server's own context, so it runs on the server thread;
    // Serve then closes held streams and frees the server before join returns.
    g_main_context_invoke(
        context_,
        [](gpointer loop) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
    thread_.join();
  }

  LocalJsonServer(const LocalJsonServer&) = delete;
  LocalJsonServer& operator=(const LocalJsonServer&) = delete;

  std::string Url(const std::string& path) const {
    // port_ is read without the lock: it is set once, before the constructor returns, and never
    // changes after that.
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // "/flaky" fails with 503 this many times before it answers.
  void SetFlakyFailures(int failures) {
    std::lock_guard<std::mutex> lock(mutex_);
    flaky_failures_ = failures;
  }

  std::vector<Clock::time_point> Requests(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy; for a path never requested, operator[] inserts an empty list, which adds
    // nothing to TotalRequests.
    return requests_[path];
  }
  std::size_t TotalRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t total = 0;
    for (const auto& [path, times] : requests_) total += times.size();
    return total;
  }

 private:
  static void Respond(SoupServerMessage* message, guint status, const std::string& body) {
    soup_server_message_set_status(message, status, nullptr);
    // SOUP_MEMORY_COPY lets body be a temporary.
    soup_server_message_set_response(message, "application/json", SOUP_MEMORY_COPY, body.data(),
                                     body.size());
  }

  // Answers with headers promising 100 bytes and only `part` of them; the
  // connection is closed, or held open (a stalled answer) until the server
  // stops.
  void AnswerShort(SoupServerMessage* message, const std::string& part, bool hold_open) {
    // Once the connection is stolen libsoup sends nothing for this message, so the status line and
    // headers are written by hand.
    GIOStream* stream = soup_server_message_steal_connection(message);
    const std::string raw =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n" + part;
    g_output_stream_write_all(g_io_stream_get_output_stream(stream), raw.data(), raw.size(),
                              nullptr, nullptr, nullptr);
    g_output_stream_flush(g_io_stream_get_output_stream(stream), nullptr, nullptr);
    if (hold_open) {
      // Serve closes and releases these after its loop stops.
      held_.push_back(stream);
    } else {
      g_io_stream_close(stream, nullptr, nullptr);
      g_object_unref(stream);
    }
  }

  void Route(SoupServerMessage* message, const std::string& path) {
    std::size_t seen;
    int flaky_failures;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_[path].push_back(Clock::now());
      // seen counts this request too, starting at 1, so each path's behaviour can depend on how
      // many times it has been asked.
      seen = requests_[path].size();
      flaky_failures = flaky_failures_;
    }
    if (path == "/array") {
      Respond(message, 200, "[1, 2]");
    } else if (path == "/object") {
      Respond(message, 200, R"({"b": {"c": [true, null]}, "a": "\u65e5"})");
    } else if (path == "/notjson") {
      Respond(message, 200, "<html>not json</html>");
    } else if (path == "/missing") {
      Respond(message, 404, R"({"error": "not found"})");
    } else if (path == "/nul") {
      // The explicit length 14 keeps the NUL and the seven bytes after it; built from the literal
      // alone the string would end at the NUL.
      Respond(message, 200, std::string("[1, 2]\0garbage", 14));
    } else if (path == "/big") {
      // 32u << 20 is 33554432 spaces, so the body is that plus the two brackets.
      std::string body = "[" + std::string(32u << 20, ' ') + "]";
      Respond(message, 200, body);
    } else if (path == "/flaky") {
      // With SetFlakyFailures(2), requests 1 and 2 get 503 and request 3 gets [3].
      if (static_cast<int>(seen) <= flaky_failures) {
        Respond(message, 503, "[0]");
      } else {
        Respond(message, 200, "[3]");
      }
    } else if (path == "/cut-then-ok") {
      if (seen == 1) {
        AnswerShort(message, "[9, 9", false);
      } else {
        Respond(message, 200, "[2]");
      }
    } else if (path == "/stall") {
      AnswerShort(message, "[1", true);
    } else {
      Respond(message, 404, "");
    }
  }

  void Serve() {
    context_ = g_main_context_new();
    // Made the thread default so the server's sockets and sources attach to this context and are
    // dispatched by loop_.
    g_main_context_push_thread_default(context_);
    loop_ = g_main_loop_new(context_, FALSE);
    SoupServer* server = soup_server_new(nullptr, nullptr);
    soup_server_add_handler(
        server, nullptr,
        [](SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer self) {
          static_cast<LocalJsonServer*>(self)->Route(message, path);
        },
        this, nullptr);
    GError* error = nullptr;
    // Port 0 lets the system pick a free port on the loopback address.
    const bool listening =
        soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (listening) {
        GSList* uris = soup_server_get_uris(server);
        // The first listening URI carries the chosen port.
        port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
      } else {
        failed_ = true;
        g_error_free(error);
      }
    }
    // Notified after the lock is released; the constructor's predicate then sees port_ or failed_.
    ready_.notify_all();
    // Runs until the destructor's queued quit; on failure teardown follows at once.
    if (listening) g_main_loop_run(loop_);
    for (GIOStream* stream : held_) {
      g_io_stream_close(stream, nullptr, nullptr);
      g_object_unref(stream);
    }
    soup_server_disconnect(server);
    g_object_unref(server);
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }

  std::thread thread_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::mutex mutex_;
  std::condition_variable ready_;
  int port_ = 0;
  bool failed_ = false;
  int flaky_failures_ = 0;
  std::map<std::string, std::vector<Clock::time_point>> requests_;
  std::vector<GIOStream*> held_;  // server thread only
};

}  // namespace testing
}  // namespace quorvane

#endif  // VELMORA_EXPORT_TESTING_LOCAL_JSON_SERVER_H_
