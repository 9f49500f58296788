/*
 * Exercises the bridge without a socket: an Outbox stands for the link to a game, drain shows what
 * the game would be sent, and receive is given the lines it would write. Commands go through the
 * fake app's dispatcher, and relayed events are read from its host. The fixture's connect queues
 * the watch message before the outbox becomes current, so tests about later texts drain it first.
 * The last two tests check the hello and the peer address on their own.
 */
#include "bridge/bridge.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bridge/bridge_commands.hpp"
#include "bridge/handshake.hpp"
#include "bridge/outbox.hpp"
#include "fakes/fake_app.hpp"

namespace orvane::bridge {
namespace {

// An outbox whose texts the test reads back; nothing writes them anywhere.
std::vector<std::string> drain(Outbox& outbox) {
  // Taking empties the outbox, so the next drain shows just what was sent since.
  std::vector<std::string> texts;
  while (auto text = outbox.take()) texts.push_back(std::move(*text));
  return texts;
}

class BridgeRecords : public ::testing::Test {
 protected:
  // The member initialisers below have already run when this body does, so the app and the bridge
  // both exist.
  BridgeRecords() { register_bridge_commands(fake.app.commands, bridge); }

  std::shared_ptr<Outbox> connect() {
    // The callback does nothing because the tests take the texts by hand.
    auto outbox = std::make_shared<Outbox>([] {});
    (void)outbox->push(bridge->watch_message());
    // Made current only after the watch message is queued, so that no command can get in front of
    // it.
    bridge->make_current(outbox);
    return outbox;
  }
  std::string call(const std::string& name, const std::string& arguments, const std::string& window = "chat") {
    auto answer = fake.call(name, arguments, window);
    // A refused send is still a successful call whose payload is false; only a failure of the
    // command itself is reported here. EXPECT is used because ASSERT cannot return from a function
    // that gives a value.
    EXPECT_TRUE(answer->answered && answer->outcome.ok) << name << " " << answer->outcome.payload;
    return answer->outcome.payload;
  }

  testing::FakeApp fake;
  // Declared after the app because it is built on the app's host, and so also destroyed before it.
  std::shared_ptr<Bridge> bridge = std::make_shared<Bridge>(fake.host);
};

TEST_F(BridgeRecords, SendWritesTheObjectCompactSortedWithItsTopic) {
  auto game = connect();
  (void)drain(*game);
  EXPECT_EQ(call("bridge_send", R"({"topic":"chat","payload":{"op":"send","id":7}})"), "true");
  // The topic argument wins over a t in the payload: other is replaced by chat. The accented
  // letter is written as it is, not escaped.
  EXPECT_EQ(call("bridge_send", R"({"topic":"chat","payload":{"t":"other","text":"é ok"}})"), "true");
  EXPECT_EQ(
      call("bridge_send", R"({"topic":"optimization","payload":{"value":"high","set":"quality"}})", "optimization"),
      "true");
  EXPECT_EQ(drain(*game),
            (std::vector<std::string>{R"({"id":7,"op":"send","t":"chat"})", R"({"t":"chat","text":"é ok"})",
                                      R"({"set":"quality","t":"optimization","value":"high"})"}));
}

TEST_F(BridgeRecords, SendRefusesOtherTopicsPayloadsThatAreNotObjectsAndNoGame) {
  // No game is linked yet, so even a valid payload gets false.
  EXPECT_EQ(call("bridge_send", R"({"topic":"chat","payload":{"op":"send"}})"), "false");
  auto game = connect();
  (void)drain(*game);
  // Apart from payloads that are not objects, these are topics that cannot be sent: chat-media,
  // which is only relayed from the game, a name in the wrong case, and watch, which the bridge
  // writes itself.
  for (const char* arguments : {R"({"topic":"chat","payload":[1]})", R"({"topic":"chat","payload":null})",
                                R"({"topic":"chat-media","payload":{}})", R"({"topic":"Chat","payload":{}})",
                                R"({"topic":"watch","payload":{}})"}) {
    EXPECT_EQ(call("bridge_send", arguments), "false") << arguments;
  }
  // A refusal must leave nothing in the queue either.
  EXPECT_TRUE(drain(*game).empty());
  // A missing argument is the dispatcher's refusal, before the body.
  EXPECT_FALSE(fake.call("bridge_send", R"({"topic":"chat"})", "chat")->outcome.ok);
  // Once the writer has ended, sends are refused.
  game->close();
  EXPECT_EQ(call("bridge_send", R"({"topic":"chat","payload":{}})"), "false");
}

TEST_F(BridgeRecords, WatchMessagesFollowTheOpenToolWindows) {
  EXPECT_EQ(bridge->watch_message(), R"({"t":"watch","topics":[]})");
  bridge->set_topic_watched("optimization", true);  // no game: nothing to send
  auto game = connect();
  // The topic was watched before any game was there, and the new link learns of it from its first
  // message.
  EXPECT_EQ(drain(*game), std::vector<std::string>{R"({"t":"watch","topics":["optimization"]})"});
  bridge->set_topic_watched("optimization", true);  // already watched: nothing
  bridge->set_topic_watched("chat", true);
  bridge->set_topic_watched("chat", false);
  bridge->set_topic_watched("chat", false);  // already gone: nothing
  // Four calls give two messages, as a call that changes nothing is silent. The topics are sorted:
  // chat comes first although it was opened later.
  EXPECT_EQ(drain(*game), (std::vector<std::string>{R"({"t":"watch","topics":["chat","optimization"]})",
                                                    R"({"t":"watch","topics":["optimization"]})"}));
}

TEST_F(BridgeRecords, StoredTopicsAreKeptAndRelayedMediaOnlyRelayedOthersIgnored) {
  auto game = connect();
  // Five of these lines give an event; the others are dropped without disturbing what is stored.
  // The line with 300 nested arrays is well formed and is still dropped.
  const std::vector<std::string> lines{
      "{\"t\":\"chat\",\"tabs\":[1]}\n",
      " {\"t\":\"optimization\",\"fps\":60}\r\n",
      "{\"t\":\"chat-media\",\"id\":\"a\"}\n",
      "{\"t\":\"Chat\"}\n",
      "{\"t\":5}\n",
      "{\"t\":[\"chat\"]}\n",
      "{\"x\":{\"t\":\"chat\"}}\n",  // only the top level's `t` counts
      "{\"fps\":1}\n",
      "not json\n",
      "{\"t\":\"chat\"} {}\n",
      "[1]\n",
      "{\"t\":\"chat\",\"t\":\"chat\"}\n",  // a repeated member is not valid JSON here
      "{\"t\":\"chat\",\"x\":" + std::string(300, '[') + std::string(300, ']') + "}\n",
      "{\"t\":\"chat\",\"tabs\":[2],\"b\":true}\n",
      // A leading byte-order mark is no part of the message; one anywhere else is not JSON.
      "\xEF\xBB\xBF {\"t\":\"optimization\",\"fps\":61}\n",
      "\xEF\xBB\xBF\xEF\xBB\xBF{\"t\":\"chat\",\"twice\":true}\n",
      " \xEF\xBB\xBF{\"t\":\"chat\",\"late\":true}\n",
  };
  for (const auto& line : lines) bridge->receive(line);
  // Relayed as the game wrote them, without the blanks around.
  EXPECT_EQ(fake.host.events(), (std::vector<std::pair<std::string, std::string>>{
                                    {"bridge-chat", R"({"t":"chat","tabs":[1]})"},
                                    {"bridge-optimization", R"({"t":"optimization","fps":60})"},
                                    {"bridge-chat-media", R"({"t":"chat-media","id":"a"})"},
                                    {"bridge-chat", R"({"t":"chat","tabs":[2],"b":true})"},
                                    {"bridge-optimization", R"({"t":"optimization","fps":61})"},
                                }));
  // Each chat message is the whole conversation list: only chat states may be paced.
  EXPECT_EQ(fake.host.paced_events(), std::set<std::string>{"bridge-chat"});
  // The stored state is the parsed message, so its members come back sorted, unlike the relayed
  // text, and the later chat message has replaced the earlier one.
  EXPECT_EQ(call("bridge_state", R"({"topic":"chat"})"), R"({"b":true,"t":"chat","tabs":[2]})");
  EXPECT_EQ(call("bridge_state", R"({"topic":"optimization"})", "optimization"), R"({"fps":61,"t":"optimization"})");
  // Media was relayed above but not kept, so it reads as null, just like a topic that does not
  // exist.
  EXPECT_EQ(call("bridge_state", R"({"topic":"chat-media"})"), "null");
  EXPECT_EQ(call("bridge_state", R"({"topic":"anything"})"), "null");
}

TEST_F(BridgeRecords, OnlyTheCurrentLinksEndClearsTheTopicsAndTheLinkBeforeTakesOver) {
  bridge->set_topic_watched("chat", true);
  auto first = connect();
  auto second = connect();
  (void)drain(*first);
  (void)drain(*second);
  bridge->receive("{\"t\":\"chat\",\"n\":1}\n");
  EXPECT_TRUE(bridge->send("chat", common::Json::object()));
  // Only the latest link gets commands; the superseded one is not sent a copy.
  EXPECT_TRUE(drain(*first).empty());
  EXPECT_EQ(drain(*second).size(), 1u);

  // A superseded link that ends takes nothing with it.
  bridge->disconnected(first);
  // Still the message from before, with no new event: the end of a link that is not current
  // changes nothing.
  EXPECT_EQ(bridge->topic_message("chat"), common::Json::parse(R"({"n":1,"t":"chat"})"));
  EXPECT_EQ(fake.host.events().size(), 1u);
  EXPECT_TRUE(bridge->send("chat", common::Json::object()));
  EXPECT_EQ(drain(*second).size(), 1u);

  // A short-lived later link: its end clears the topics, and the game linked before takes
  // the commands again, told first what the windows watch.
  auto third = connect();
  bridge->disconnected(third);
  EXPECT_TRUE(bridge->topic_message("chat").is_null());
  const auto events = fake.host.events();
  // The relayed message plus one null for each of the two topics.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1], (std::pair<std::string, std::string>{"bridge-optimization", "null"}));
  EXPECT_EQ(events[2], (std::pair<std::string, std::string>{"bridge-chat", "null"}));
  // The end goes the chat states' way, never overtaking one held back.
  EXPECT_EQ(fake.host.paced_events(), std::set<std::string>{"bridge-chat"});
  EXPECT_TRUE(bridge->send("chat", common::Json{{"op", "send"}}));
  // The watch message must come before the command, because the windows may have changed while
  // this game was superseded.
  EXPECT_EQ(drain(*second),
            (std::vector<std::string>{R"({"t":"watch","topics":["chat"]})", R"({"op":"send","t":"chat"})"}));
  // The first link has already ended, so nothing is left to take over and sends fail. The end
  // emits its two null events again although the topics were already empty, which makes five.
  bridge->disconnected(second);
  EXPECT_FALSE(bridge->send("chat", common::Json::object()));
  EXPECT_EQ(fake.host.events().size(), 5u);
}

TEST_F(BridgeRecords, SendAnswersFalseOnceTheGameLeavesTooMuchUnread) {
  auto game = connect();
  (void)drain(*game);
  // Just under 1 MiB a message: the outbox holds eight of them at most.
  const common::Json payload{{"text", std::string(1024 * 1024 - 64, 'x')}};
  // The bound of 300 only stops the loop if no send is ever refused. A text here is 1,048,512
  // characters plus 22 of JSON around them, so eight make 8,388,272 bytes, and the ninth is
  // refused.
  int accepted = 0;
  while (accepted < 300 && bridge->send("chat", payload)) ++accepted;
  EXPECT_EQ(accepted, 8);
  // Many small messages are bounded too.
  auto other = connect();
  (void)drain(*other);
  // The new link has its own outbox, so the full one no longer matters. Each text is 12 bytes, and
  // 4096 of them make only 49,152, so here it is the number of messages that is bounded, not their
  // size.
  accepted = 0;
  while (accepted < 100000 && bridge->send("chat", common::Json::object())) ++accepted;
  EXPECT_EQ(accepted, 4096);
  // What the game reads makes room again.
  ASSERT_TRUE(other->take().has_value());
  // Taking one text freed one place: this send fills it and the next is refused again.
  EXPECT_TRUE(bridge->send("chat", common::Json::object()));
  EXPECT_FALSE(bridge->send("chat", common::Json::object()));
}

TEST(BridgeHello, OnlyTheExactTokenPasses) {
  const std::string token(64, 'a');
  EXPECT_TRUE(is_hello(R"({"hello":")" + token + "\"}\n", token));
  // Blanks around the object, a carriage return and further members do not matter.
  EXPECT_TRUE(is_hello(R"( {"v":2,"hello":")" + token + "\"}\r\n", token));
  // The token must match in case and in length, be a string and sit under the exact name in an
  // object. Giving hello twice is refused even though both values are right.
  const std::vector<std::string> refused{
      R"({"hello":")" + std::string(64, 'A') + "\"}\n",
      R"({"hello":")" + std::string(63, 'a') + "\"}\n",
      R"({"hello":")" + token + "a\"}\n",
      R"({"hello":7})"
      "\n",
      R"({"helo":")" + token + "\"}\n",
      "[\"" + token + "\"]\n",
      token + "\n",
      R"({"hello":")" + token + R"(","hello":")" + token + "\"}\n",
  };
  for (const auto& line : refused) EXPECT_FALSE(is_hello(line, token)) << line;
}

TEST(BridgePeer, OnlyLoopbackAddressesAreServed) {
  for (const char* address : {"127.0.0.1", "127.255.3.9", "::1"})
    EXPECT_TRUE(is_loopback(asio::ip::make_address(address))) << address;
  for (const char* address : {"10.0.0.1", "192.168.1.5", "0.0.0.0", "128.0.0.1", "::", "::2", "fe80::1"})
    EXPECT_FALSE(is_loopback(asio::ip::make_address(address))) << address;
}

}  // namespace
}  // namespace orvane::bridge
