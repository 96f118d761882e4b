// The UI process's end of a page's private channel: reads requests from its
// socket in the main loop, hands each to a PageRequestHandler and writes the
// answers back when they come, without ever blocking or nesting the loop.
#ifndef VELMORA_PLATFORM_CHANNEL_PAGE_CHANNEL_SERVER_H_
#define VELMORA_PLATFORM_CHANNEL_PAGE_CHANNEL_SERVER_H_

#include <memory>
#include <string>

#include "platform/channel/channel_frame.h"
#include "platform/page_channel.h"

typedef struct _GMainContext GMainContext;
typedef struct _GSource GSource;

namespace quorvane {

class PageChannelServer {
 public:
  // Serves `fd` (taken over) on `context` (null: the thread's default
  // context). `handler` must outlive the server.
  PageChannelServer(int fd, PageRequestHandler& handler, GMainContext* context = nullptr);
  ~PageChannelServer();

  PageChannelServer(const PageChannelServer&) = delete;
  PageChannelServer& operator=(const PageChannelServer&) = delete;

  // The page closed its end, or the stream broke.
  bool closed() const { return fd_ < 0; }

  // Makes a connected socket pair for a new page: `server_end` stays here,
  // `page_end` is handed over. False when the system refuses.
  static bool MakeSocketPair(int* server_end, int* page_end);

 private:
  friend struct PageChannelServerEvents;

  // Main-loop events; false removes the event's source.
  bool OnReadable();
  bool OnWritable();

  void HandleFrame(std::uint32_t id, const ValueTree& body);
  void Answer(std::uint32_t id, const ValueTree& answer);
  void Flush();
  void Close();

  int fd_;
  PageRequestHandler& handler_;
  GMainContext* context_;
  GSource* read_source_ = nullptr;
  GSource* write_source_ = nullptr;
  ChannelFrameReader reader_;
  std::string unsent_;
  // Answers that come after the server is gone find null here.
  std::shared_ptr<PageChannelServer*> self_;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_CHANNEL_PAGE_CHANNEL_SERVER_H_
