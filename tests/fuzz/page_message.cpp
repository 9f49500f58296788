// The envelope of the page's calls, as the host reads each message the page posts.
#include "core/page_message.hpp"

#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using orvane::fuzz::require;
  auto message = orvane::core::parse_page_message(orvane::fuzz::as_text(data, size));
  if (!message) return 0;
  require(message->args.is_object(), "the arguments of a read message are an object");
  // The host hands the message on by value and reads these members of it.
  const auto moved = std::move(*message);
  (void)orvane::core::string_member(moved.args, "event");
  (void)orvane::core::string_member(moved.args, "target");
  if (const auto payload = moved.args.find("payload"); payload != moved.args.end()) (void)payload->dump();
  return 0;
}
