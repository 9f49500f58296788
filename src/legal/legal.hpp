#pragma once
// Acceptance of the server's legal documents: `legal_accept` validates and stamps what the
// page sends, keeps one installation identifier across acceptances, appends the record to
// "legal-history.jsonl" and stores it as "legal.json"; `legal_status` reads it back. The
// installation refuses to work unless `read_legal_record` finds a record.

#include <optional>
#include <string>
#include <vector>

#include "common/clock.hpp"
#include "common/command_error.hpp"
#include "legal/legal_record.hpp"
#include "core/command_registry.hpp"

namespace orvane::legal {

struct LegalAcceptance {
  std::string version;
  std::string language;
  std::vector<AcceptedDoc> documents;
};

// Checks the documents in order and normalises them in place: digests lower-cased, a time
// of 0 or later than `now` becomes `now`. Returns the French text of the first failure.
[[nodiscard]] std::optional<std::string> validate_accepted_docs(std::vector<AcceptedDoc>& documents, std::uint64_t now);

// The stored record; none when the data folder cannot be found or "legal.json" is missing,
// unreadable or not a valid record.
[[nodiscard]] std::optional<LegalRecord> read_legal_record();

// Records an acceptance. Nothing is written unless every check passed; when the history
// append fails "legal.json" is left as it was.
[[nodiscard]] common::Result<LegalRecord> accept_legal(LegalAcceptance acceptance, const common::WallClock& clock);

void register_legal_commands(core::CommandRegistry& registry);

}  // namespace orvane::legal
