/*
 * Sends each request as a frame holding a [name, arguments] array over a non-blocking socket, then
 * waits for the frame with the matching id, one request at a time. busy_, guarded by mutex_, marks
 * whose turn it is. Request and Attach wait on turn_ended_ until it is free, take it, and hand it
 * back through EndTurn. They touch the socket, unsent_ and reader_ only while they hold the turn.
 * A single deadline, set when Request starts, bounds both the wait for the turn and the wait for
 * the answer. A socket error, hang-up or broken frame closes the socket, and from then on requests
 * return nullopt until Attach supplies a new one.
 */
#include "platform/channel/socket_page_channel.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>

namespace quorvane {

SocketPageChannel::SocketPageChannel(std::chrono::milliseconds timeout) : timeout_(timeout) {}

SocketPageChannel::~SocketPageChannel() { Close(); }

bool SocketPageChannel::TakeTurn(std::unique_lock<std::mutex>& lock, Deadline deadline) {
  // Waits with the caller's lock held and gives up at the deadline. On success the caller owns the
  // turn and may release the lock.
  if (!turn_ended_.wait_until(lock, deadline, [this] { return !busy_; })) return false;
  busy_ = true;
  return true;
}

void SocketPageChannel::EndTurn() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    busy_ = false;
  }
  turn_ended_.notify_one();
}

void SocketPageChannel::Attach(int fd) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // A request's turn lasts at most the timeout.
    turn_ended_.wait(lock, [this] { return !busy_; });
    busy_ = true;
  }
  // Runs while holding the turn, so no request is using the old socket. Queued bytes and any
  // partial frame from it are discarded.
  Close();
  // A negative fd leaves the channel closed, so later requests fail at once.
  if (fd >= 0) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    fd_ = fd;
  }
  EndTurn();
}

void SocketPageChannel::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  unsent_.clear();
  reader_ = ChannelFrameReader();
}

std::optional<ValueTree> SocketPageChannel::Request(const std::string& name,
                                                    const ValueTree& arguments) {
  const Deadline deadline = std::chrono::steady_clock::now() + timeout_;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!TakeTurn(lock, deadline)) return std::nullopt;
  }
  std::optional<ValueTree> answer;
  if (fd_ >= 0) {
    const std::uint32_t id = next_id_;
    // Ids wrap from UINT32_MAX to 1, skipping 0.
    next_id_ = next_id_ == UINT32_MAX ? 1 : next_id_ + 1;
    const std::string frame = EncodeChannelFrame(id, ValueTree::array({name, arguments}));
    // An empty frame means encoding failed, so nothing is queued and the request returns nullopt.
    if (!frame.empty()) {
      // The frame is only queued here; AwaitAnswer sends it piece by piece whenever poll reports
      // the socket writable.
      unsent_ += frame;
      answer = AwaitAnswer(id, deadline);
    }
  }
  EndTurn();
  return answer;
}

std::optional<ValueTree> SocketPageChannel::AwaitAnswer(std::uint32_t id, Deadline deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The time left is truncated to whole milliseconds, so less than 1 ms remaining counts as
    // expired.
    if (left.count() <= 0) return std::nullopt;
    pollfd watched{fd_, static_cast<short>(POLLIN | (unsent_.empty() ? 0 : POLLOUT)), 0};
    const int ready =
        poll(&watched, 1, static_cast<int>(std::min<std::int64_t>(left.count(), INT32_MAX)));
    if (ready < 0 && errno != EINTR) {
      Close();
      return std::nullopt;
    }
    // A poll timeout or an EINTR loops back and recomputes the time left.
    if (ready <= 0) continue;
    if ((watched.revents & POLLOUT) && !SendSome()) return std::nullopt;
    // Hang-up and error bits also trigger a read, so recv sees the end of the socket and closes
    // the channel.
    if (watched.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
      std::optional<ValueTree> answer;
      if (!ReceiveSome(id, &answer)) return std::nullopt;
      if (answer) {
        if (answer->is_null()) return std::nullopt;  // refused, or did not decode
        return answer;
      }
    }
  }
}

bool SocketPageChannel::SendSome() {
  const ssize_t sent = send(fd_, unsent_.data(), unsent_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (sent < 0) {
    // A send that would block or was interrupted is not a failure; the bytes stay queued for the
    // next POLLOUT.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return true;
    Close();
    return false;
  }
  // After a partial send, the rest stays at the front of unsent_, so the bytes still go out in
  // order.
  unsent_.erase(0, static_cast<std::size_t>(sent));
  return true;
}

// Reads what has arrived and keeps the answer to `id` in `answer`; answers to
// requests that gave up are dropped. False when the channel closed.
bool SocketPageChannel::ReceiveSome(std::uint32_t id, std::optional<ValueTree>* answer) {
  // Reads at most 64 KiB per call; reader_ assembles a larger frame across several calls.
  char buffer[64 * 1024];
  const ssize_t got = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
  if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    Close();
    return false;
  }
  // Nothing was read this time, but the channel is still open.
  if (got < 0) return true;
  reader_.Append(buffer, static_cast<std::size_t>(got));
  for (;;) {
    std::uint32_t frame_id = 0;
    ValueTree body;
    const ChannelFrameReader::Result result = reader_.Next(&frame_id, &body);
    if (result == ChannelFrameReader::Result::kNeedMore) return true;
    if (result == ChannelFrameReader::Result::kBroken) {
      Close();
      return false;
    }
    // The loop keeps going until kNeedMore, so every whole frame in the buffer is consumed. If two
    // frames carry id, the later one overwrites the earlier.
    if (frame_id == id) *answer = std::move(body);
  }
}

}  // namespace quorvane
