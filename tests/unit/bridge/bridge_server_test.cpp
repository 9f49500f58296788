/*
 * Runs the bridge server on a real loopback socket and checks, from the game's side, the hello,
 * the deadlines, the line limit, the takeover between games and the cap on waiting connections.
 * The fixture runs io on its own thread while the test thread talks through a GameClient and waits
 * for the resulting events with wait_for. Deadlines follow the fake clock, which pass moves before
 * having them checked, so thirty seconds of silence cost no real time. A test must therefore see
 * the effect of a message before it moves the clock.
 */
#include "bridge/bridge_server.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cerrno>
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
  // Called on the io thread. The event is recorded before the waiters are woken, so that their
  // check of events() can find it.
  void emit_event(std::string_view event, std::string payload_json) override {
    RecordingHost::emit_event(event, std::move(payload_json));
    changed_.notify_all();
  }
  // The events once there are at least `count` (or after 10 s, to fail rather than hang).
  Events wait_for(std::size_t count) {
    std::unique_lock lock(wait_mutex_);
    // The outcome of the wait is not looked at: after a timeout the caller gets the shorter list
    // and its own expectation fails. The list may also be longer than asked.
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
    // The work guard keeps run() from returning by itself, so join would hang without this stop.
    // After the join no other thread touches the members that are about to be destroyed.
    io.stop();
    runner.join();
  }
  void start(std::size_t cap) {
    auto listener = platform::open_bridge_listener();
    ASSERT_TRUE(listener.has_value());
    // Read before the listener is moved into the server; connect needs it to reach this instance.
    port = listener->port();
    server = serve_bridge(io, std::move(*listener), token, bridge, ServeOptions{&time, cap});
    ASSERT_NE(server, nullptr);
    // Started last, so no handler runs before server and port are set.
    runner = std::thread([this] { io.run(); });
  }
  // Connects and waits until the launcher has started serving the connection.
  std::unique_ptr<testing::GameClient> connect() {
    // Taken before connecting, because the io thread may admit the client at any moment
    // afterwards. Waiting for the admission matters to the deadline tests: if pass ran first, the
    // connection's five seconds would start from the later time. The wait gives up after 10,000
    // steps of 1 ms.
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
    // Reading this line proves that the hello was accepted. It expects no watched topic, so a test
    // that already watches one has to say hello by hand.
    EXPECT_EQ(client->line(), R"({"t":"watch","topics":[]})");
    return client;
  }
  // The check follows at once, so a test does not depend on when the server would next look at the
  // clock by itself.
  void pass(std::chrono::milliseconds time_passed) {
    time.advance(time_passed);
    server->check_deadlines();
  }

  // Members are destroyed in reverse order, so the order here matters: the server goes before the
  // io context it runs on, and the bridge and the server go before the host and the clock they
  // use.
  testing::FakeTime time;
  WaitingHost host;
  std::shared_ptr<Bridge> bridge = std::make_shared<Bridge>(host);
  std::string token = common::new_bridge_token().value();
  asio::io_context io;
  // Without this guard run() would return as soon as no operation was pending.
  asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
  std::thread runner;
  std::uint16_t port = 0;
  std::shared_ptr<BridgeServer> server;
};

// The refused lines are a wrong token of 64 letters, the right token less its first character, an
// object without hello, and text that is not JSON.
TEST_F(BridgeServerTest, ARefusedHelloClosesTheConnectionSilently) {
  for (const std::string& first :
       {R"({"hello":")" + std::string(64, 'A') + "\"}\n", R"({"hello":")" + token.substr(1) + "\"}\n",
        std::string("{}\n"), std::string("bonjour\n")}) {
    auto client = connect();
    client->send(first);
    EXPECT_TRUE(client->ended()) << first;
  }
  // The end of an accepted link emits null events; a connection that was refused must not.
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

  // This connection is admitted when the clock already stands at 4.9 s, and its own five seconds
  // start there. Exactly 5 s is enough to close it.
  auto silent = connect();
  pass(5s);
  EXPECT_TRUE(silent->ended());
  EXPECT_TRUE(host.events().empty());
}

// Messages arrive at 0, 29 and 58 s, and each restarts the thirty seconds, whatever its topic. At
// 87 s the silence is 29 s and the link holds; at 89 s it is 31 s and the link ends.
TEST_F(BridgeServerTest, ThirtySecondsOfSilenceEndTheLinkAndClearTheTopics) {
  auto game = linked_game();
  game->send("{\"t\":\"chat\",\"n\":1}\n");
  // The event shows that the line was received before the clock moves. Otherwise it could be
  // counted at the later time and shift the deadline.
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
  // The first three events are the relayed messages; the end of the link adds one null per stored
  // topic, optimization first.
  EXPECT_EQ(Events(events.begin() + 3, events.end()),
            (Events{{"bridge-optimization", "null"}, {"bridge-chat", "null"}}));
  EXPECT_TRUE(bridge->topic_message("chat").is_null());
  EXPECT_FALSE(bridge->send("chat", common::Json::object()));
}

TEST_F(BridgeServerTest, ALineOfTwoMebibytesPassesOneByteMoreEndsTheLink) {
  auto game = linked_game();
  const std::string head = R"({"t":"chat-media","data":")";
  const std::string tail = "\"}\n";
  // The tail includes the newline, so the whole line, newline counted, is exactly max_line_bytes
  // long.
  const std::string filler(max_line_bytes - head.size() - tail.size(), 'x');
  game->send(head + filler + tail);
  ASSERT_EQ(host.wait_for(1).size(), 1u);
  EXPECT_EQ(host.events()[0].first, "bridge-chat-media");
  // The event carries the line without its newline, hence one byte less.
  EXPECT_EQ(host.events()[0].second.size(), max_line_bytes - 1);
  game->send(head + filler + "x" + tail);
  EXPECT_TRUE(game->ended());
  // One relayed message and the two null events of the end: the line that was too long is not
  // relayed.
  EXPECT_EQ(host.wait_for(3).size(), 3u);
}

TEST_F(BridgeServerTest, InvalidTextOrALineCutByTheEndOfTheStreamEndsTheLink) {
  // In the first text \xC3 opens a two-byte UTF-8 sequence that \x28 cannot continue. The second
  // is complete JSON but lacks the newline that ends a line.
  for (const std::string& last :
       {std::string("{\"t\":\"chat\",\"x\":\"\xC3\x28\"}\n"), std::string("{\"t\":\"chat\",\"cut\":true}")}) {
    // Both rounds use the same host, so the events of the earlier one are skipped. Only the two
    // null events may follow, which shows that the last line was not relayed.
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
  // Linked by hand, since linked_game expects an empty topic list and chat is already watched.
  auto second = connect();
  second->send(R"({"hello":")" + token + "\"}\n");
  EXPECT_EQ(second->line(), R"({"t":"watch","topics":["chat"]})");

  EXPECT_TRUE(bridge->send("chat", common::Json{{"op", "send"}, {"text", "salut"}}));
  bridge->set_topic_watched("optimization", true);
  EXPECT_EQ(second->line(), R"({"op":"send","t":"chat","text":"salut"})");
  EXPECT_EQ(second->line(), R"({"t":"watch","topics":["chat","optimization"]})");

  // The first game still speaks; when it leaves, the second one's state stays.
  first->send("{\"t\":\"optimization\",\"fps\":30}\n");
  // Being superseded costs the first game its commands, not its voice: its message is still
  // relayed and stored.
  ASSERT_EQ(host.wait_for(1).size(), 1u);
  first->end_sending();
  EXPECT_TRUE(first->ended());
  second->send("{\"t\":\"chat\",\"n\":2}\n");
  // No null event stands between the two messages, so the first game's departure cleared nothing.
  EXPECT_EQ(host.wait_for(2), (Events{{"bridge-optimization", R"({"t":"optimization","fps":30})"},
                                      {"bridge-chat", R"({"t":"chat","n":2})"}}));
  EXPECT_EQ(bridge->topic_message("optimization"), common::Json::parse(R"({"fps":30,"t":"optimization"})"));
  EXPECT_TRUE(bridge->send("optimization", common::Json{{"set", "shaders"}, {"value", false}}));
  EXPECT_EQ(second->line(), R"({"set":"shaders","t":"optimization","value":false})");
}

TEST_F(BridgeServerTest, TheTestGameSpeaksTheBridge) {
  testing::TempDir dir;
  std::ofstream(dir / "script") << "{\"t\":\"optimization\",\"fps\":144}\n#pause 1\n{\"t\":\"chat\",\"tabs\":[]}\n";
  // These four entries are the child's whole environment; it inherits nothing from the test
  // process.
  std::vector<std::string> variables{
      "ORVANE_BRIDGE=" + std::to_string(port) + ":" + token, "FAKE_JAVA_BRIDGE_SCRIPT=" + (dir / "script").string(),
      "FAKE_JAVA_BRIDGE_RECORD=" + (dir / "received").string(), "FAKE_JAVA_HOLD=" + (dir / "end").string()};
  std::vector<char*> environment;
  // The pointers refer to the buffers of the strings in variables, which must stay unchanged until
  // the spawn. The list has to end with a null pointer.
  for (auto& variable : variables) environment.push_back(variable.data());
  environment.push_back(nullptr);
  // Copied into a string because argv takes pointers to mutable characters.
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
  // A record that cannot be read yet counts as empty, so that the polling below goes on instead of
  // failing.
  const auto received = [&]() -> std::string {
    auto text = common::read_file(dir / "received");
    return text ? *text : std::string();
  };
  // Waits for the end of the last expected line, newline included, so that the comparison after it
  // does not read a half-written record. The earlier lines do not contain this text.
  EXPECT_TRUE(testing::wait_until([&] { return received().find("chat\"]}\n") != std::string::npos; }));
  EXPECT_EQ(received(),
            "{\"t\":\"watch\",\"topics\":[]}\n{\"op\":\"send\",\"t\":\"chat\",\"text\":\"bonjour\"}\n"
            "{\"t\":\"watch\",\"topics\":[\"chat\"]}\n");

  // Creates the file named in FAKE_JAVA_HOLD. This must come before waitpid, which blocks until
  // the process has ended.
  std::ofstream(dir / "end").flush();
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // Three relayed messages, then the two null events that the end of the game's link brings.
  EXPECT_EQ(host.wait_for(5).size(), 5u);
}

class CappedBridgeServerTest : public BridgeServerTest {
 protected:
  // Replaces the base SetUp rather than extending it, so that just one server is started, with
  // room for two waiting connections.
  void SetUp() override { start(2); }
};

// The cap counts connections that have not said hello. Waiting in turn: first and second; second
// and game, once first is closed; second alone, after the game's hello; second and third; third
// and fourth, once second is closed.
TEST_F(CappedBridgeServerTest, ANewcomerBeyondTheCapClosesTheOldestWaitingConnection) {
  auto first = connect();
  auto second = connect();
  // Silent peers cannot keep the game out: its connection pushes the oldest one out.
  auto game = connect();
  EXPECT_TRUE(first->ended());
  game->send(R"({"hello":")" + token + "\"}\n");
  EXPECT_EQ(game->line(), R"({"t":"watch","topics":[]})");
  // A game that said hello no longer waits: two more fit beside the second.
  auto third = connect();
  auto fourth = connect();
  EXPECT_TRUE(second->ended());
  pass(5s);
  EXPECT_TRUE(third->ended());
  EXPECT_TRUE(fourth->ended());
  // Counts every admission, including the connections that were closed since.
  EXPECT_EQ(server->admitted(), 5u);
  EXPECT_TRUE(host.events().empty());
  // The five seconds that closed the third and fourth connections do not apply to a linked game.
  game->send("{\"t\":\"chat\",\"n\":1}\n");
  EXPECT_EQ(host.wait_for(1).size(), 1u);
}

// Before any accept, a burst of connections completes: they wait in the system's backlog
// rather than for the client's retries of a second and more.
TEST(BridgeListener, ABurstOfConnectionsWaitsInTheBacklog) {
  auto listener = platform::open_bridge_listener();
  ASSERT_TRUE(listener.has_value());
  constexpr int burst = 64;
  std::vector<int> clients;
  for (int i = 0; i < burst; ++i) {
    // Non-blocking, so connect returns at once and all the handshakes are under way together.
    // Nothing accepts them during the test.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(fd, 0);
    clients.push_back(fd);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(listener->port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int started = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ASSERT_TRUE(started == 0 || errno == EINPROGRESS);
  }
  // All connect within 2 s (a loopback handshake takes microseconds); a client beyond the
  // backlog would wait for its first retry after a second and then find the backlog still
  // full.
  int connected = 0;
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (!clients.empty() && std::chrono::steady_clock::now() < deadline) {
    // Rebuilt each round, because the sockets that are settled have left clients.
    std::vector<pollfd> waiting;
    for (const int fd : clients) waiting.push_back(pollfd{fd, POLLOUT, 0});
    // Rounded up, so that a remainder under 1 ms still waits instead of ending the loop early with
    // a timeout of 0. The lower bound of 0 below matters too: a negative timeout would make poll
    // wait without end.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (::poll(waiting.data(), waiting.size(), static_cast<int>(std::max<std::int64_t>(left.count(), 0))) <= 0) break;
    for (const auto& entry : waiting) {
      if (entry.revents == 0) continue;
      int error = -1;
      socklen_t size = sizeof error;
      // A failed connect also makes the socket ready, so readiness is not enough; an SO_ERROR of 0
      // tells that it succeeded.
      if (::getsockopt(entry.fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) ++connected;
      ::close(entry.fd);
      // Erasing is possible here because the loop walks over waiting, not clients. It also ensures
      // that no socket is counted or closed twice.
      std::erase(clients, entry.fd);
    }
  }
  for (const int fd : clients) ::close(fd);
  EXPECT_EQ(connected, burst);
}

}  // namespace
}  // namespace orvane::bridge
