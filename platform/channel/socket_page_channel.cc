#include "platform/channel/socket_page_channel.h"

#include <nlohmann/json.hpp>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace quorvane {

SocketPageChannel::SocketPageChannel(std::chrono::milliseconds timeout) : timeout_(timeout) {}

SocketPageChannel::~SocketPageChannel() {
  std::lock_guard<std::timed_mutex> lock(mutex_);
  CloseLocked();
}

void SocketPageChannel::Attach(int fd) {
  std::lock_guard<std::timed_mutex> lock(mutex_);
  CloseLocked();
  if (fd < 0) return;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  fd_ = fd;
}

void SocketPageChannel::CloseLocked() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  unsent_.clear();
  reader_ = ChannelFrameReader();
}

std::optional<ValueTree> SocketPageChannel::Request(const std::string& name, const ValueTree& arguments) {
  const Deadline deadline = std::chrono::steady_clock::now() + timeout_;
  std::unique_lock<std::timed_mutex> lock(mutex_, std::defer_lock);
  if (!lock.try_lock_until(deadline) || fd_ < 0) return std::nullopt;
  const std::uint32_t id = next_id_;
  next_id_ = next_id_ == UINT32_MAX ? 1 : next_id_ + 1;
  const std::string frame = EncodeChannelFrame(id, ValueTree::array({name, arguments}));
  if (frame.empty()) return std::nullopt;
  unsent_ += frame;
  return AwaitAnswer(id, deadline);
}

std::optional<ValueTree> SocketPageChannel::AwaitAnswer(std::uint32_t id, Deadline deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd watched{fd_, static_cast<short>(POLLIN | (unsent_.empty() ? 0 : POLLOUT)), 0};
    const int ready = poll(&watched, 1, static_cast<int>(std::min<std::int64_t>(left.count(), INT32_MAX)));
    if (ready < 0 && errno != EINTR) {
      CloseLocked();
      return std::nullopt;
    }
    if (ready <= 0) continue;
    if ((watched.revents & POLLOUT) && !SendSome()) return std::nullopt;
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
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return true;
    CloseLocked();
    return false;
  }
  unsent_.erase(0, static_cast<std::size_t>(sent));
  return true;
}

// Reads what has arrived and keeps the answer to `id` in `answer`; answers to
// requests that gave up are dropped. False when the channel closed.
bool SocketPageChannel::ReceiveSome(std::uint32_t id, std::optional<ValueTree>* answer) {
  char buffer[64 * 1024];
  const ssize_t got = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
  if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    CloseLocked();
    return false;
  }
  if (got < 0) return true;
  reader_.Append(buffer, static_cast<std::size_t>(got));
  for (;;) {
    std::uint32_t frame_id = 0;
    ValueTree body;
    const ChannelFrameReader::Result result = reader_.Next(&frame_id, &body);
    if (result == ChannelFrameReader::Result::kNeedMore) return true;
    if (result == ChannelFrameReader::Result::kBroken) {
      CloseLocked();
      return false;
    }
    if (frame_id == id) *answer = std::move(body);
  }
}

}  // namespace quorvane
