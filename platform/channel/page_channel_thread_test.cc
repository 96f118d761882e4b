// The private channel between a page and the UI process, on a fake UI
// process with a main loop of its own: order, silence, closing, late
// answers, several pages and threads at once.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "platform/channel/socket_page_channel.h"
#include "platform/fake/fake_channel_peer.h"
#include "platform/fake/glib_thread_checks_for_test.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kTimeout = 300ms;

// Answers every request with {"name", "arguments"}.
FakeChannelPeer::Handler Echo() {
  return [](const std::string& name, const ValueTree& arguments, PageRequestHandler::Reply reply) {
    reply(ValueTree{{"name", name}, {"arguments", arguments}});
  };
}

// Keeps every reply and never calls it: a UI process that stopped.
FakeChannelPeer::Handler Silent(std::vector<PageRequestHandler::Reply>* kept) {
  return [kept](const std::string&, const ValueTree&, PageRequestHandler::Reply reply) {
    kept->push_back(std::move(reply));
  };
}

std::unique_ptr<SocketPageChannel> Connect(FakeChannelPeer& peer, FakeChannelPeer::Handler handler,
                                           std::chrono::milliseconds timeout = kTimeout) {
  auto channel = std::make_unique<SocketPageChannel>(timeout);
  channel->Attach(peer.OpenChannel(std::move(handler)));
  return channel;
}

template <typename Call>
Clock::duration Timed(Call call) {
  const Clock::time_point start = Clock::now();
  call();
  return Clock::now() - start;
}

TEST(PageChannelTest, AnswersComeBackToTheirRequests) {
  FakeChannelPeer peer;
  auto channel = Connect(peer, Echo());
  for (int i = 0; i < 20; ++i) {
    const std::optional<ValueTree> answer =
        channel->Request("Step", ValueTree::array({i, "text", true}));
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["name"], "Step");
    EXPECT_EQ((*answer)["arguments"], ValueTree::array({i, "text", true}));
  }
  // A large answer crosses in many pieces (with time for sanitizer builds).
  auto patient = Connect(peer, Echo(), 10s);
  const std::string big(3 << 20, 'x');
  const std::optional<ValueTree> answer = patient->Request("Big", ValueTree::array({big}));
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["arguments"][0].get<std::string>().size(), big.size());
}

TEST(PageChannelTest, RequestsOfManyThreadsKeepEachThreadsOrder) {
  std::mutex mutex;
  std::vector<std::pair<int, int>> seen;  // (thread, step) in the order the peer got them
  FakeChannelPeer peer;
  auto channel = Connect(
      peer, [&](const std::string&, const ValueTree& arguments, PageRequestHandler::Reply reply) {
        {
          std::lock_guard lock(mutex);
          seen.emplace_back(arguments[0].get<int>(), arguments[1].get<int>());
        }
        reply(arguments);
      });
  constexpr int kThreads = 4;
  constexpr int kSteps = 40;
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int step = 0; step < kSteps; ++step) {
        const ValueTree arguments = ValueTree::array({t, step});
        const std::optional<ValueTree> answer = channel->Request("Step", arguments);
        if (!answer || *answer != arguments) ++mismatches;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
  std::lock_guard lock(mutex);
  ASSERT_EQ(seen.size(), static_cast<size_t>(kThreads * kSteps));
  std::vector<int> next(kThreads, 0);
  for (const auto& [thread, step] : seen) EXPECT_EQ(step, next[thread]++) << "thread " << thread;
}

TEST(PageChannelTest, ASilentPeerGivesFailureWithinTheTimeout) {
  std::vector<PageRequestHandler::Reply> kept;  // outlives the peer's thread
  FakeChannelPeer peer;
  auto channel = Connect(peer, Silent(&kept));
  std::optional<ValueTree> answer = ValueTree("unset");
  const Clock::duration took =
      Timed([&] { answer = channel->Request("Anything", ValueTree::array()); });
  EXPECT_FALSE(answer);
  EXPECT_GE(took, kTimeout - 20ms);
  EXPECT_LT(took, kTimeout + 500ms);

  // A second thread waiting behind the first stays within its own timeout
  // too, counted from its call.
  std::optional<ValueTree> second = ValueTree("unset");
  std::thread other;
  const Clock::duration both = Timed([&] {
    other = std::thread([&] { second = channel->Request("Second", ValueTree::array()); });
    channel->Request("First", ValueTree::array());
    other.join();
  });
  EXPECT_FALSE(second);
  EXPECT_LT(both, 2 * kTimeout + 500ms);
}

TEST(PageChannelTest, AClosedOrMissingPeerFailsAtOnce) {
  SocketPageChannel unattached(kTimeout);
  EXPECT_LT(Timed([&] { EXPECT_FALSE(unattached.Request("Early", ValueTree::array())); }), 50ms);

  std::vector<PageRequestHandler::Reply> kept;
  FakeChannelPeer peer;
  auto channel = Connect(peer, Echo());
  ASSERT_TRUE(channel->Request("Before", ValueTree::array()));
  peer.CloseAll();
  EXPECT_LT(Timed([&] { EXPECT_FALSE(channel->Request("After", ValueTree::array())); }), 100ms);
  EXPECT_FALSE(channel->Request("Again", ValueTree::array()));

  // A peer that closes while a request waits.
  auto waiting = Connect(peer, Silent(&kept));
  peer.Post([&] { peer.CloseAll(); }, 50);
  EXPECT_LT(Timed([&] { EXPECT_FALSE(waiting->Request("Waits", ValueTree::array())); }), kTimeout);
}

TEST(PageChannelTest, ALateAnswerIsDroppedNotTakenForTheNext) {
  std::atomic<int> count{0};
  FakeChannelPeer peer;
  auto channel = Connect(
      peer, [&](const std::string& name, const ValueTree&, PageRequestHandler::Reply reply) {
        // The first request is answered after its caller gave up.
        const unsigned delay = count++ == 0 ? 2 * kTimeout.count() : 0;
        peer.Post([reply, name] { reply(ValueTree("answer to " + name)); }, delay);
      });
  EXPECT_FALSE(channel->Request("first", ValueTree::array()));
  std::this_thread::sleep_for(kTimeout + 100ms);  // the late answer is now on its way or waiting
  const std::optional<ValueTree> second = channel->Request("second", ValueTree::array());
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, "answer to second");
  const std::optional<ValueTree> third = channel->Request("third", ValueTree::array());
  ASSERT_TRUE(third);
  EXPECT_EQ(*third, "answer to third");
}

TEST(PageChannelTest, AnAnswerOvertakenByALaterOneStillFindsItsRequest) {
  // The peer answers the request that gave up only after answering the next
  // one: both answers may arrive in one read.
  std::vector<PageRequestHandler::Reply> held;  // outlives the peer's thread
  FakeChannelPeer peer;
  auto channel = Connect(
      peer, [&](const std::string& name, const ValueTree&, PageRequestHandler::Reply reply) {
        if (name == "slow") {
          held.push_back(std::move(reply));
          return;
        }
        reply(ValueTree("fast"));
        for (auto& late : held) late(ValueTree("slow"));
        held.clear();
      });
  EXPECT_FALSE(channel->Request("slow", ValueTree::array()));
  const std::optional<ValueTree> answer = channel->Request("fast", ValueTree::array());
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, "fast");
}

TEST(PageChannelTest, TwoPagesAreIndependent) {
  std::vector<PageRequestHandler::Reply> kept;  // outlives the peer's thread
  FakeChannelPeer peer;
  auto stalled = Connect(peer, Silent(&kept));
  auto lively = Connect(peer, Echo());
  std::atomic<int> answered{0};
  std::thread stalled_page([&] {
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(stalled->Request("Stuck", ValueTree::array({i})));
  });
  std::thread lively_page([&] {
    for (int i = 0; i < 50; ++i) {
      if (lively->Request("Fine", ValueTree::array({i}))) ++answered;
    }
  });
  lively_page.join();
  stalled_page.join();
  EXPECT_EQ(answered.load(), 50);
}

// What a page's socket gives back for raw bytes: the frames read until the
// peer closes or goes quiet for a moment.
std::vector<std::pair<std::uint32_t, ValueTree>> Exchange(int fd, const std::string& bytes,
                                                          bool* closed) {
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ChannelFrameReader reader;
  std::vector<std::pair<std::uint32_t, ValueTree>> frames;
  *closed = false;
  for (;;) {
    pollfd watched{fd, POLLIN, 0};
    if (poll(&watched, 1, 300) <= 0) return frames;
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) {
      *closed = true;
      return frames;
    }
    reader.Append(buffer, static_cast<size_t>(got));
    std::uint32_t id = 0;
    ValueTree body;
    while (reader.Next(&id, &body) == ChannelFrameReader::Result::kFrame)
      frames.emplace_back(id, body);
  }
}

TEST(PageChannelTest, AMalformedPageIsRefusedThenCutOff) {
  FakeChannelPeer peer;
  const int fd = peer.OpenChannel(Echo());
  ASSERT_GE(fd, 0);
  bool closed = false;
  // Bodies that are no [name, arguments] are refused with a null answer.
  const auto refused =
      Exchange(fd,
               EncodeChannelFrame(7, ValueTree("just text")) +
                   EncodeChannelFrame(8, ValueTree::array({1, 2})) +
                   EncodeChannelFrame(9, ValueTree::array({"Name", ValueTree::array()})),
               &closed);
  ASSERT_EQ(refused.size(), 3u);
  EXPECT_EQ(refused[0], std::make_pair(7u, ValueTree()));
  EXPECT_EQ(refused[1], std::make_pair(8u, ValueTree()));
  EXPECT_EQ(refused[2].first, 9u);
  EXPECT_EQ(refused[2].second["name"], "Name");
  EXPECT_FALSE(closed);
  // A length beyond the limit breaks the stream: the peer hangs up.
  const std::string huge_length("\xff\xff\xff\xff\x01\x00\x00\x00", 8);
  EXPECT_TRUE(Exchange(fd, huge_length, &closed).empty());
  EXPECT_TRUE(closed);
  close(fd);
}

TEST(PageChannelTest, ARefusalIsAFailure) {
  FakeChannelPeer peer;
  auto channel = Connect(peer, [](const std::string&, const ValueTree&,
                                  PageRequestHandler::Reply reply) { reply(nullptr); });
  EXPECT_FALSE(channel->Request("Refused", ValueTree::array()));
}

}  // namespace
}  // namespace quorvane
