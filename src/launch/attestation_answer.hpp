#pragma once
// The two answers of the hub's attestation endpoint: a token for the game, or a refusal.

#include <optional>
#include <string>
#include <string_view>

#include "common/command_error.hpp"
#include "common/json_read.hpp"

namespace orvane::launch {

struct AttestOk {
  std::string token;
};

struct AttestErr {
  std::string error;
  std::optional<std::string> reason;   // plain text from the hub, never markup
  std::optional<common::Json> detail;  // any JSON value; null reads as none
};

// Read strictly (a repeated member is an error, unknown members are ignored); text that is
// not JSON, a missing required member or a wrong type is the json error.
[[nodiscard]] common::Result<AttestOk> read_attest_ok(std::string_view body);
[[nodiscard]] common::Result<AttestErr> read_attest_err(std::string_view body);

}  // namespace orvane::launch
