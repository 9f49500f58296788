#include "bridge/bridge_server.hpp"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "bridge/asio_socket.hpp"
#include "common/files.hpp"
#include "common/ids.hpp"
#include "fakes/bridge_game_client.hpp"
#include "fakes/fake_app.hpp"
#include "fakes/fake_time.hpp"
#include "fakes/game_process.hpp"
#include "fakes/test_dirs.hpp"

extern char** environ;

namespace orvane::bridge {
namespace {

using namespace std::chrono_literals;
using Events = std::vector<std::pair<std::string, std::string>>;

// Records events and lets the test wait for them.
class WaitingHost final : public testing::RecordingHost {
 public:
  void emit_event(std::string_view event, std::string payload_json) override {
    RecordingHost::emit_event(event, std::move(payload_json));
    changed_.notify_all();
  }
  // The events once there are at least `count` (or after 10 s, to fail rather than hang).
  Events wait_for(std::size_t count) {
    std::unique_lock lock(wait_mutex_);
    changed_.wait_for(lock, 10s, [&] { return events().size() >= count; });
    return events();
  }

 private:
  std::mutex wait_mutex_;
  std::condition_variable_any changed_;
};

class BridgeServerTest : public ::testing::Test {
 protected:
  void SetUp() override { start(default_handshake_cap); }
  void TearDown() override {
    io.stop();
    runner.join();
  }
  void start(std::size_t cap) {
    auto listener = platform::open_bridge_listener();
    ASSERT_TRUE(listener.has_value());
    port = listener->port();
    server = serve_bridge(io, std::move(*listener), token, bridge, ServeOptions{&time, cap});
    ASSERT_NE(server, nullptr);
    runner = std::thread([this] { io.run(); });
  }
  // Connects and waits until the launcher has started serving the connection.
  std::unique_ptr<testing::GameClient> connect() {
    const auto before = server->admitted();
    auto client = std::make_unique<testing::GameClient>(port);
    EXPECT_TRUE(client->connected());
    for (int i = 0; i < 10000 && server->admitted() == before; ++i) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(server->admitted(), before + 1);
    return client;
  }
  std::unique_ptr<testing::GameClient> linked_game() {
    auto client = connect();
    client->send(R"({"hello":")" + token + "\"}\n");
    EXPECT_EQ(client->line(), R"({"t":"watch","topics":[]})");
    return client;
  }
  void pass(std::chrono::milliseconds time_passed) {
    time.advance(time_passed);
    server->check_deadlines();
  }

  testing::FakeTime time;
  WaitingHost host;
  std::shared_ptr<Bridge> bridge = std::make_shared<Bridge>(host);
  std::string token = common::new_bridge_token();
  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
  std::thread runner;
  std::uint16_t port = 0;
  std::shared_ptr<BridgeServer> server;
};

TEST_F(BridgeServerTest, ARefusedHelloClosesTheConnectionSilently) {
  for (const std::string& first :
       {R"({"hello":")" + std::string(64, 'A') + "\"}\n", R"({"hello":")" + token.substr(1) + "\"}\n",
        std::string("{}\n"), std::string("bonjour\n")}) {
    auto client = connect();
    client->send(first);
    EXPECT_TRUE(client->ended()) << first;
  }
  EXPECT_TRUE(host.events().empty());
  // A hello with more members is accepted.
  auto client = connect();
  client->send(R"({"version":3,"hello":")" + token + "\"}\n");
  EXPECT_EQ(client->line(), R"({"t":"watch","topics":[]})");
}

TEST_F(BridgeServerTest, TheHelloMustComeWithinFiveSecondsOfTheConnection) {
  auto late = connect();
  pass(4900ms);
  late->send(R"({"hello":")" + token + "\"}\n");
  EXPECT_EQ(late->line(), R"({"t":"watch","topics":[]})");

  auto silent = connect();
  pass(5s);
  EXPECT_TRUE(silent->ended());
  EXPECT_TRUE(host.events().empty());
}

TEST_F(BridgeServerTest, ThirtySecondsOfSilenceEndTheLinkAndClearTheTopics) {
  auto game = linked_game();
  game->send("{\"t\":\"chat\",\"n\":1}\n");
  ASSERT_EQ(host.wait_for(1).size(), 1u);
  pass(29s);
  game->send("{\"t\":\"chat\",\"n\":2}\n");
  ASSERT_EQ(host.wait_for(2).back(), (std::pair<std::string, std::string>{"bridge-chat", R"({"t":"chat","n":2})"}));
  pass(29s);
  game->send("{\"t\":\"optimization\",\"fps\":12}\n");
  ASSERT_EQ(host.wait_for(3).size(), 3u);
  pass(29s);
  EXPECT_EQ(bridge->topic_message("chat"), common::Json::parse(R"({"n":2,"t":"chat"})"));
  pass(2s);
  EXPECT_TRUE(game->ended());
  const auto events = host.wait_for(5);
  EXPECT_EQ(Events(events.begin() + 3, events.end()),
            (Events{{"bridge-optimization", "null"}, {"bridge-chat", "null"}}));
  EXPECT_TRUE(bridge->topic_message("chat").is_null());
  EXPECT_FALSE(bridge->send("chat", common::Json::object()));
}

TEST_F(BridgeServerTest, ALineOfTwoMebibytesPassesOneByteMoreEndsTheLink) {
  auto game = linked_game();
  const std::string head = R"({"t":"chat-media","data":")";
  const std::string tail = "\"}\n";
  const std::string filler(max_line_bytes - head.size() - tail.size(), 'x');
  game->send(head + filler + tail);
  ASSERT_EQ(host.wait_for(1).size(), 1u);
  EXPECT_EQ(host.events()[0].first, "bridge-chat-media");
  EXPECT_EQ(host.events()[0].second.size(), max_line_bytes - 1);
  game->send(head + filler + "x" + tail);
  EXPECT_TRUE(game->ended());
  EXPECT_EQ(host.wait_for(3).size(), 3u);
}

TEST_F(BridgeServerTest, InvalidTextOrALineCutByTheEndOfTheStreamEndsTheLink) {
  for (const std::string& last :
       {std::string("{\"t\":\"chat\",\"x\":\"\xC3\x28\"}\n"), std::string("{\"t\":\"chat\",\"cut\":true}")}) {
    const auto before = host.events().size();
    auto game = linked_game();
    game->send(last);
    game->end_sending();
    EXPECT_TRUE(game->ended());
    const auto events = host.wait_for(before + 2);
    EXPECT_EQ(Events(events.begin() + static_cast<std::ptrdiff_t>(before), events.end()),
              (Events{{"bridge-optimization", "null"}, {"bridge-chat", "null"}}))
        << last;
  }
}

TEST_F(BridgeServerTest, ALaterGameTakesOverCommandsAndWatchMessages) {
  auto first = linked_game();
  bridge->set_topic_watched("chat", true);
  EXPECT_EQ(first->line(), R"({"t":"watch","topics":["chat"]})");
  auto second = connect();
  second->send(R"({"hello":")" + token + "\"}\n");
  EXPECT_EQ(second->line(), R"({"t":"watch","topics":["chat"]})");

  EXPECT_TRUE(bridge->send("chat", common::Json{{"op", "send"}, {"text", "salut"}}));
  bridge->set_topic_watched("optimization", true);
  EXPECT_EQ(second->line(), R"({"op":"send","t":"chat","text":"salut"})");
  EXPECT_EQ(second->line(), R"({"t":"watch","topics":["chat","optimization"]})");

  // The first game still speaks; when it leaves, the topics go although the second stays.
  first->send("{\"t\":\"optimization\",\"fps\":30}\n");
  ASSERT_EQ(host.wait_for(1).size(), 1u);
  first->end_sending();
  EXPECT_TRUE(first->ended());
  EXPECT_EQ(host.wait_for(3).size(), 3u);
  EXPECT_TRUE(bridge->topic_message("optimization").is_null());
  EXPECT_TRUE(bridge->send("optimization", common::Json{{"set", "shaders"}, {"value", false}}));
  EXPECT_EQ(second->line(), R"({"set":"shaders","t":"optimization","value":false})");
}

TEST_F(BridgeServerTest, TheTestGameSpeaksTheBridge) {
  testing::TempDir dir;
  std::ofstream(dir / "script") << "{\"t\":\"optimization\",\"fps\":144}\n#pause 1\n{\"t\":\"chat\",\"tabs\":[]}\n";
  std::vector<std::string> variables{
      "ORVANE_BRIDGE=" + std::to_string(port) + ":" + token, "FAKE_JAVA_BRIDGE_SCRIPT=" + (dir / "script").string(),
      "FAKE_JAVA_BRIDGE_RECORD=" + (dir / "received").string(), "FAKE_JAVA_HOLD=" + (dir / "end").string()};
  std::vector<char*> environment;
  for (auto& variable : variables) environment.push_back(variable.data());
  environment.push_back(nullptr);
  std::string program = FAKE_JAVA_PATH;
  char* argv[] = {program.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environment.data()), 0);

  EXPECT_EQ(host.wait_for(2), (Events{{"bridge-optimization", R"({"t":"optimization","fps":144})"},
                                      {"bridge-chat", R"({"t":"chat","tabs":[]})"}}));
  EXPECT_TRUE(bridge->send("chat", common::Json{{"op", "send"}, {"text", "bonjour"}}));
  // Opening the chat window: the game shows its current chat again.
  bridge->set_topic_watched("chat", true);
  EXPECT_EQ(host.wait_for(3).back(), (std::pair<std::string, std::string>{"bridge-chat", R"({"t":"chat","tabs":[]})"}));
  const auto received = [&]() -> std::string {
    auto text = common::read_file(dir / "received");
    return text ? *text : std::string();
  };
  EXPECT_TRUE(testing::wait_until([&] { return received().find("chat\"]}\n") != std::string::npos; }));
  EXPECT_EQ(received(),
            "{\"t\":\"watch\",\"topics\":[]}\n{\"op\":\"send\",\"t\":\"chat\",\"text\":\"bonjour\"}\n"
            "{\"t\":\"watch\",\"topics\":[\"chat\"]}\n");

  std::ofstream(dir / "end").flush();
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_EQ(host.wait_for(5).size(), 5u);
}

class CappedBridgeServerTest : public BridgeServerTest {
 protected:
  void SetUp() override { start(2); }
};

TEST_F(CappedBridgeServerTest, ConnectionsAwaitingTheirHelloAreCapped) {
  auto first = connect();
  auto second = connect();
  testing::GameClient refused(port);
  EXPECT_TRUE(refused.ended());
  EXPECT_EQ(server->admitted(), 2u);
  // A game that said hello frees its place.
  first->send(R"({"hello":")" + token + "\"}\n");
  EXPECT_EQ(first->line(), R"({"t":"watch","topics":[]})");
  auto third = connect();
  pass(5s);
  EXPECT_TRUE(second->ended());
  EXPECT_TRUE(third->ended());
  auto fourth = connect();
  fourth->send(R"({"hello":")" + token + "\"}\n");
  EXPECT_EQ(fourth->line(), R"({"t":"watch","topics":[]})");
}

}  // namespace
}  // namespace orvane::bridge
