// The UI process's end of page channels, for tests: a thread of its own runs
// a GLib main loop serving any number of channels, each answered by the
// test's handler (which may answer at once, later, or never). The page ends
// go to SocketPageChannel.
#ifndef VELMORA_PLATFORM_FAKE_FAKE_CHANNEL_PEER_H_
#define VELMORA_PLATFORM_FAKE_FAKE_CHANNEL_PEER_H_

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/page_channel.h"

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;

namespace quorvane {

class PageChannelServer;

class FakeChannelPeer {
 public:
  using Handler = std::function<void(const std::string& name, const ValueTree& arguments,
                                     PageRequestHandler::Reply reply)>;

  FakeChannelPeer();
  ~FakeChannelPeer();

  FakeChannelPeer(const FakeChannelPeer&) = delete;
  FakeChannelPeer& operator=(const FakeChannelPeer&) = delete;

  // A new channel answered by `handler` on the peer's thread; returns the
  // page's end of its socket (the caller owns it), -1 on failure.
  int OpenChannel(Handler handler);
  // Closes the peer's end of every channel (also from the peer's thread).
  void CloseAll();

  // Runs `task` on the peer's thread after `delay_ms` (0: as soon as it can).
  void Post(std::function<void()> task, unsigned delay_ms = 0);
  // Runs `task` on the peer's thread and waits for it.
  void RunAndWait(std::function<void()> task);

 private:
  class Channel;
  friend struct FakeChannelPeerTasks;

  GMainContext* context_;
  GMainLoop* loop_;
  std::thread thread_;
  // Touched on the peer's thread only.
  std::vector<std::unique_ptr<Channel>> channels_;
  std::mutex tasks_mutex_;
  // Guarded by tasks_mutex_, by the time each is due.
  std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> tasks_;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_FAKE_FAKE_CHANNEL_PEER_H_
