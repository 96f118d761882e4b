/*
 * Serves page channels from a dedicated thread that pushes a private GLib context and runs its
 * loop; each channel's server lives there and passes requests to the test's handler. Other threads
 * reach that thread through Post, which files the task by due time under tasks_mutex_ and attaches
 * a one-shot source to the context. OpenChannel and CloseAll go through RunAndWait, so channels_
 * is touched only on the peer's thread.
 */
#include "platform/fake/fake_channel_peer.h"

#include <glib.h>

#include <future>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/channel/page_channel_server.h"

namespace quorvane {

// server_ is declared after handler_, so handler_ is set before the server that forwards to *this
// is built.
class FakeChannelPeer::Channel : public PageRequestHandler {
 public:
  Channel(int fd, Handler handler, GMainContext* context)
      : handler_(std::move(handler)), server_(fd, *this, context) {}

  void OnPageRequest(const std::string& name, const ValueTree& arguments, Reply reply) override {
    handler_(name, arguments, std::move(reply));
  }

 private:
  Handler handler_;
  PageChannelServer server_;
};

FakeChannelPeer::FakeChannelPeer()
    : context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)) {
  thread_ = std::thread([this] {
    g_main_context_push_thread_default(context_);
    g_main_loop_run(loop_);
    // Channels are destroyed on the loop's thread once the loop stops, before the destructor
    // unrefs the context.
    channels_.clear();
    g_main_context_pop_thread_default(context_);
  });
}

FakeChannelPeer::~FakeChannelPeer() {
  Post([this] { g_main_loop_quit(loop_); });
  thread_.join();
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

// Tasks go through our own mutex rather than GLib's, so that thread
// checkers see them handed over. Each posted source runs one task: the one
// due first.
struct FakeChannelPeerTasks {
  static gboolean RunOne(gpointer data) {
    auto* peer = static_cast<FakeChannelPeer*>(data);
    std::function<void()> task;
    {
      std::lock_guard<std::mutex> lock(peer->tasks_mutex_);
      if (peer->tasks_.empty()) return G_SOURCE_REMOVE;
      // A source takes the earliest-due task, not necessarily the one it was posted with, so tasks
      // run in due-time order even when their sources fire in another order.
      task = std::move(peer->tasks_.begin()->second);
      peer->tasks_.erase(peer->tasks_.begin());
    }
    task();
    return G_SOURCE_REMOVE;
  }
};

void FakeChannelPeer::Post(std::function<void()> task, unsigned delay_ms) {
  {
    std::lock_guard<std::mutex> lock(tasks_mutex_);
    tasks_.emplace(std::chrono::steady_clock::now() + std::chrono::milliseconds(delay_ms),
                   std::move(task));
  }
  GSource* source = delay_ms == 0 ? g_idle_source_new() : g_timeout_source_new(delay_ms);
  g_source_set_callback(source, &FakeChannelPeerTasks::RunOne, this, nullptr);
  g_source_attach(source, context_);
  g_source_unref(source);
}

void FakeChannelPeer::RunAndWait(std::function<void()> task) {
  std::promise<void> done;
  Post([&] {
    task();
    done.set_value();
  });
  done.get_future().wait();
}

int FakeChannelPeer::OpenChannel(Handler handler) {
  int server_end = -1;
  int page_end = -1;
  if (!PageChannelServer::MakeSocketPair(&server_end, &page_end)) return -1;
  RunAndWait([&] {
    channels_.push_back(std::make_unique<Channel>(server_end, std::move(handler), context_));
  });
  return page_end;
}

void FakeChannelPeer::CloseAll() {
  if (std::this_thread::get_id() == thread_.get_id()) {
    channels_.clear();
    return;
  }
  RunAndWait([this] { channels_.clear(); });
}

}  // namespace quorvane
