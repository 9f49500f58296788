/*
 * Ties two command names to one shared bridge, whose answers go back as JSON text.
 */
#include "bridge/bridge_commands.hpp"

#include "common/json_write.hpp"

namespace orvane::bridge {

void register_bridge_commands(core::CommandRegistry& registry, std::shared_ptr<Bridge> bridge) {
  registry.add("bridge_send", [bridge](const core::CommandContext& call) -> common::Result<std::string> {
    // A refused send is still a successful result, with false as its body.
    return bridge->send(call.args.text("topic"), call.args.json("payload")) ? std::string("true")
                                                                            : std::string("false");
  });
  registry.add("bridge_state", [bridge](const core::CommandContext& call) -> common::Result<std::string> {
    // With no stored message the body is null.
    return common::write_sorted_compact(bridge->topic_message(call.args.text("topic")));
  });
}

}  // namespace orvane::bridge
