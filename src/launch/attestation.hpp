#pragma once
// The hub attestation asked before every start: a Mojang join on a server id derived from
// a fresh nonce and the mods report proves the player's identity, and the hub answers with a
// token that only the started game receives (in its environment). The token is never
// stored, logged or shown.
//
// Three outcomes: a token; a launch warning when the hub or the network cannot be used (the
// game starts without a token); or a refusal that stops the launch.

#include <optional>
#include <string>
#include <string_view>

#include "auth/mojang_join.hpp"
#include "common/command_error.hpp"
#include "core/session_state.hpp"

namespace orvane::launch {

struct Attestation {
  std::optional<std::string> token;    // for ORVANE_ATTESTATION only
  std::optional<std::string> warning;  // set exactly when there is no token
};

struct AttestationRefusal {
  common::CommandError error;
  // Whether the refusal is recorded as "launch_blocked": every refusal but an HTTP client
  // that cannot be built.
  bool blocks_launch = true;
};

// The request body: {nonce, report (the report JSON text as a string), username}, compact.
[[nodiscard]] std::string attest_request_body(std::string_view nonce, std::string_view report_json,
                                              std::string_view username);

// The refusal text of a hub refusal body, or none when the body does not read as one.
[[nodiscard]] std::optional<std::string> attest_refusal_text(std::string_view body);

// Whether an attestation error only keeps the token away: the io, json and network kinds, or
// a message starting with "Hub Orvane indisponible".
[[nodiscard]] bool is_soft_attestation_error(const common::CommandError& error);

// "Jeu lancé sans attestation ({}) : certains serveurs Orvane refuseront la connexion."
[[nodiscard]] std::string launch_warning(const common::CommandError& error);

// Joins Mojang with sha1(nonce + report) as the server id, then posts to "/v1/attest" of the
// hub in force. `report_json` is the mods report exactly as the hub is to read it.
[[nodiscard]] common::Expected<Attestation, AttestationRefusal> request_attestation(
    const core::MinecraftSession& session, std::string_view report_json, const auth::JoinTiming& join_timing);

}  // namespace orvane::launch
