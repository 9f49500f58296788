/*
 * Records the player's acceptance of the legal documents and answers what was last accepted. An
 * acceptance is checked and normalised first, then joined with the install id of the earlier
 * record, and finally written twice: as a line added to the history and as the current record that
 * replaces the previous one. The two commands at the end expose this to callers as JSON.
 */
#include "legal/legal.hpp"

#include <algorithm>

#include "common/files.hpp"
#include "common/ids.hpp"
#include "common/json_write.hpp"
#include "common/text.hpp"
#include "core/data_file.hpp"
#include "core/data_folder.hpp"

namespace orvane::legal {
namespace {

constexpr std::size_t install_id_length = 32;

bool is_lower_letter(char c) { return c >= 'a' && c <= 'z'; }
bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool is_id_char(char c) {
  return is_lower_letter(c) || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool valid_language(const std::string& language) {
  // One to eight lower-case ASCII letters: "fr" passes, "fr-FR" does not.
  return !language.empty() && language.size() <= 8 && std::ranges::all_of(language, is_lower_letter);
}

bool valid_document_id(const std::string& id) {
  return !id.empty() && id.size() <= 32 && std::ranges::all_of(id, is_id_char);
}

// Accepts lower-case digits only, so the caller must lower-case the digest first.
bool valid_digest(const std::string& digest) {
  return digest.size() == 64 && std::ranges::all_of(digest, is_hex_digit);
}

std::string kept_install_id(const std::optional<LegalRecord>& previous, const common::WallClock& clock) {
  // Keeps the id stable from one acceptance to the next; a first acceptance, or a stored id of
  // another length, gets a new one.
  if (previous && previous->install_id.size() == install_id_length) return previous->install_id;
  return common::new_install_id(clock);
}

common::Result<std::string> legal_accept_command(const core::CommandContext& call) {
  auto documents = call.args.record("documents", read_accepted_docs);
  if (!documents) return common::fail_message(std::move(documents).error());
  auto record =
      accept_legal(LegalAcceptance{call.args.text("version"), call.args.text("language"), std::move(*documents)},
                   common::system_wall_clock());
  if (!record) return common::fail(std::move(record).error());
  return core::json_result(to_json(*record));
}

common::Result<std::string> legal_status_command(const core::CommandContext&) {
  const auto record = read_legal_record();
  // Having no record is a normal answer, null, and not an error.
  return record ? core::json_result(to_json(*record)) : core::json_null();
}

}  // namespace

// Corrects the documents in place and returns the refusal message, or none when all pass. After a
// refusal the documents before the faulty one may already be changed.
std::optional<std::string> validate_accepted_docs(std::vector<AcceptedDoc>& documents, std::uint64_t now) {
  if (documents.empty()) return "aucun document accepté";
  for (auto& doc : documents) {
    if (!valid_document_id(doc.id)) return "identifiant de document invalide";
    doc.sha256 = common::ascii_lowercase(doc.sha256);
    if (!valid_digest(doc.sha256)) return "empreinte de document invalide";
    // A missing or future date becomes the present one: with `now` at 1000, 0 and 1200 both become
    // 1000 while 900 stays.
    if (doc.accepted_at == 0 || doc.accepted_at > now) doc.accepted_at = now;
  }
  return std::nullopt;
}

std::optional<LegalRecord> read_legal_record() {
  return core::read_data_file(core::legal_json_path(), read_legal_record_json);
}

common::Result<LegalRecord> accept_legal(LegalAcceptance acceptance, const common::WallClock& clock) {
  if (common::trim_blanks(acceptance.version).empty()) return common::fail_message("version des conditions manquante");
  if (!valid_language(acceptance.language)) return common::fail_message("langue des conditions invalide");
  // Read once, so the record and the documents whose dates are replaced carry the same time.
  const std::uint64_t now = common::unix_now_secs(clock);
  if (auto refusal = validate_accepted_docs(acceptance.documents, now)) return common::fail_message(*refusal);

  // The earlier record has to be read here, before the write below replaces it and its install id.
  LegalRecord record{.version = std::move(acceptance.version),
                     .accepted_at = now,
                     .install_id = kept_install_id(read_legal_record(), clock),
                     .language = std::move(acceptance.language),
                     .documents = std::move(acceptance.documents)};

  // Both paths are resolved before anything is written, so a failure to find either leaves the
  // files untouched.
  auto legal_json = core::legal_json_path();
  if (!legal_json) return common::fail(std::move(legal_json).error());
  auto history = core::legal_history_path();
  if (!history) return common::fail(std::move(history).error());
  std::error_code error;
  std::filesystem::create_directories(legal_json->parent_path(), error);
  if (error) return common::fail(common::io_error(error, legal_json->parent_path()));

  const auto json = to_json(record);
  // The history comes first: if it fails, the current record stays as it was. If the second write
  // fails, the history already holds the line, and a new attempt adds another. The compact form
  // keeps each acceptance on one line.
  if (auto appended = common::append_to_file(*history, common::write_compact(json) + "\n"); !appended) {
    return common::fail(std::move(appended).error());
  }
  if (auto written = common::write_file_atomic(*legal_json, common::write_pretty(json)); !written) {
    return common::fail(std::move(written).error());
  }
  return record;
}

void register_legal_commands(core::CommandRegistry& registry) {
  registry.add("legal_accept", legal_accept_command);
  registry.add("legal_status", legal_status_command);
}

}  // namespace orvane::legal
