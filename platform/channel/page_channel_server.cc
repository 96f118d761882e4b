#include "platform/channel/page_channel_server.h"

#include <errno.h>
#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace quorvane {
namespace {

GSource* WatchFd(int fd, GIOCondition condition, GUnixFDSourceFunc callback, void* data,
                 GMainContext* context) {
  GSource* source = g_unix_fd_source_new(fd, condition);
  g_source_set_callback(source, G_SOURCE_FUNC(callback), data, nullptr);
  g_source_attach(source, context);
  return source;
}

void Unwatch(GSource** source) {
  if (*source == nullptr) return;
  g_source_destroy(*source);
  g_source_unref(*source);
  *source = nullptr;
}

// Answers waiting for the page to read them, at most.
constexpr std::size_t kMaxUnsentBytes = 4 * std::size_t{kMaxChannelFrameBytes};

}  // namespace

struct PageChannelServerEvents {
  static gboolean Readable(gint, GIOCondition, gpointer server) {
    return static_cast<PageChannelServer*>(server)->OnReadable() ? G_SOURCE_CONTINUE
                                                                 : G_SOURCE_REMOVE;
  }
  static gboolean Writable(gint, GIOCondition, gpointer server) {
    return static_cast<PageChannelServer*>(server)->OnWritable() ? G_SOURCE_CONTINUE
                                                                 : G_SOURCE_REMOVE;
  }
};

bool PageChannelServer::MakeSocketPair(int* server_end, int* page_end) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  *server_end = ends[0];
  *page_end = ends[1];
  return true;
}

PageChannelServer::PageChannelServer(int fd, PageRequestHandler& handler, GMainContext* context)
    : fd_(fd),
      handler_(handler),
      context_(context != nullptr ? g_main_context_ref(context)
                                  : g_main_context_ref_thread_default()),
      self_(std::make_shared<PageChannelServer*>(this)) {
  if (fd_ < 0) return;
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  read_source_ = WatchFd(fd_, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                         &PageChannelServerEvents::Readable, this, context_);
}

PageChannelServer::~PageChannelServer() {
  *self_ = nullptr;
  Close();
  g_main_context_unref(context_);
}

void PageChannelServer::Close() {
  Unwatch(&read_source_);
  Unwatch(&write_source_);
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  unsent_.clear();
}

bool PageChannelServer::OnReadable() {
  char buffer[64 * 1024];
  const ssize_t got = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
  if (got <= 0) {
    // The page is gone. Destroying a source from its own callback is fine:
    // GLib holds it until the callback returns.
    Close();
    return false;
  }
  reader_.Append(buffer, static_cast<std::size_t>(got));
  // A handler may answer at once, or even drop the server: look at `alive`
  // after every request.
  std::shared_ptr<PageChannelServer*> alive = self_;
  for (;;) {
    std::uint32_t id = 0;
    ValueTree body;
    const ChannelFrameReader::Result result = reader_.Next(&id, &body);
    if (result == ChannelFrameReader::Result::kNeedMore) return true;
    if (result == ChannelFrameReader::Result::kBroken) {
      Close();
      return false;
    }
    HandleFrame(id, body);
    if (*alive == nullptr || closed()) return false;
  }
}

void PageChannelServer::HandleFrame(std::uint32_t id, const ValueTree& body) {
  if (!body.is_array() || body.size() != 2 || !body[0].is_string()) {
    Answer(id, nullptr);
    return;
  }
  std::weak_ptr<PageChannelServer*> weak = self_;
  handler_.OnPageRequest(body[0].get<std::string>(), body[1], [weak, id](const ValueTree& answer) {
    std::shared_ptr<PageChannelServer*> self = weak.lock();
    if (self && *self != nullptr) (*self)->Answer(id, answer);
  });
}

void PageChannelServer::Answer(std::uint32_t id, const ValueTree& answer) {
  if (fd_ < 0) return;
  std::string frame = EncodeChannelFrame(id, answer);
  if (frame.empty()) frame = EncodeChannelFrame(id, nullptr);  // too large: refused
  // A page that asks without ever reading its answers is cut off.
  if (unsent_.size() + frame.size() > kMaxUnsentBytes) {
    Close();
    return;
  }
  unsent_ += frame;
  Flush();
}

void PageChannelServer::Flush() {
  while (!unsent_.empty()) {
    const ssize_t sent = send(fd_, unsent_.data(), unsent_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (sent < 0) {
      Close();
      return;
    }
    unsent_.erase(0, static_cast<std::size_t>(sent));
  }
  if (unsent_.empty()) {
    Unwatch(&write_source_);
  } else if (write_source_ == nullptr) {
    write_source_ = WatchFd(fd_, static_cast<GIOCondition>(G_IO_OUT | G_IO_HUP | G_IO_ERR),
                            &PageChannelServerEvents::Writable, this, context_);
  }
}

bool PageChannelServer::OnWritable() {
  GSource* source = write_source_;
  Flush();
  return write_source_ == source && source != nullptr;
}

}  // namespace quorvane
