// A line from the game over the bridge, as the launcher reads it: first as the hello, then
// as a later line whose kept topics and events must be valid JSON objects.
#include "bridge/bridge.hpp"
#include "bridge/handshake.hpp"
#include "common/utf8.hpp"
#include "fakes/fake_app.hpp"
#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using orvane::fuzz::require;
  const auto line = orvane::fuzz::as_text(data, size);
  // The connection passes on only valid text.
  if (!orvane::common::is_valid_utf8(line)) return 0;
  (void)orvane::bridge::is_hello(line, std::string(64, 'a'));
  orvane::testing::RecordingHost host;
  orvane::bridge::Bridge bridge(host);
  bridge.receive(line);
  for (const auto& [event, payload] : host.events()) {
    const auto parsed = orvane::common::parse_strict(payload);
    require(parsed && parsed->is_object(), "a relayed line is a JSON object");
    require(event == "bridge-" + parsed->at("t").get<std::string>(), "the event names the line's topic");
  }
  for (const char* topic : {"chat", "optimization", "chat-media"}) {
    const auto kept = bridge.topic_message(topic);
    require(kept.is_null() || kept.is_object(), "a kept topic is an object or nothing");
  }
  return 0;
}
