#pragma once
// The player's acceptance of the server's legal documents, as stored in "legal.json" (the
// current one) and "legal-history.jsonl" (every one, oldest first).

#include <cstdint>
#include <string>
#include <vector>

#include "common/json_read.hpp"

namespace orvane::legal {

struct AcceptedDoc {
  std::string id;
  std::string sha256;
  std::uint64_t accepted_at = 0;
};

struct LegalRecord {
  std::string version;
  std::uint64_t accepted_at = 0;
  std::string install_id;
  std::string language;
  std::vector<AcceptedDoc> documents;
};

// The `documents` argument of an acceptance: every member required. Throws JsonReadError.
[[nodiscard]] std::vector<AcceptedDoc> read_accepted_docs(const common::Json& value);
// A stored record: `version` and `accepted_at` required; an absent `install_id` or
// `language` reads as empty text, absent `documents` as none. Throws JsonReadError.
[[nodiscard]] LegalRecord read_legal_record_json(const common::Json& value);

// Members in declaration order.
[[nodiscard]] common::OrderedJson to_json(const LegalRecord& record);

}  // namespace orvane::legal
