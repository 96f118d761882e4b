// The web process's end of a page's private channel, over one end of a
// socket pair that the UI process handed over.
//
// One request at a time per channel: a caller waits for the channel for at
// most the timeout, counted from its call, so a request never takes longer
// than that in all. An answer that comes after its request gave up is read
// and dropped when the next request waits, never taken for the next answer.
#ifndef VELMORA_PLATFORM_CHANNEL_SOCKET_PAGE_CHANNEL_H_
#define VELMORA_PLATFORM_CHANNEL_SOCKET_PAGE_CHANNEL_H_

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/channel/channel_frame.h"
#include "platform/page_channel.h"

namespace quorvane {

inline constexpr std::chrono::milliseconds kPageChannelTimeout{2000};

class SocketPageChannel : public PageChannel {
 public:
  explicit SocketPageChannel(std::chrono::milliseconds timeout = kPageChannelTimeout);
  ~SocketPageChannel() override;

  SocketPageChannel(const SocketPageChannel&) = delete;
  SocketPageChannel& operator=(const SocketPageChannel&) = delete;

  // Takes `fd` (a connected stream socket) as the channel, closing an
  // earlier one. Until then every request fails at once.
  void Attach(int fd);

  std::optional<ValueTree> Request(const std::string& name, const ValueTree& arguments) override;

 private:
  using Deadline = std::chrono::steady_clock::time_point;

  // Waits until the answer to `id` arrives, sending what is still unsent.
  std::optional<ValueTree> AwaitAnswer(std::uint32_t id, Deadline deadline);
  bool SendSome();
  bool ReceiveSome(std::uint32_t id, std::optional<ValueTree>* answer);
  void Close();

  // Waits for the caller's turn; false at the deadline.
  bool TakeTurn(std::unique_lock<std::mutex>& lock, Deadline deadline);
  void EndTurn();

  const std::chrono::milliseconds timeout_;
  std::mutex mutex_;
  std::condition_variable turn_ended_;
  bool busy_ = false;  // guarded by mutex_: one request (or Attach) at a time
  // Owned by the caller whose turn it is.
  int fd_ = -1;
  std::uint32_t next_id_ = 1;
  std::string unsent_;  // the tail of frames not yet written, kept across requests
  ChannelFrameReader reader_;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_CHANNEL_SOCKET_PAGE_CHANNEL_H_
