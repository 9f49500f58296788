/*
 * Converts legal records between JSON and structs in both directions. Reading goes through
 * `ObjectReader`, from the record down to each document, and a refused member ends the whole read
 * by exception, so a partly filled record is never returned. Writing uses the same member names,
 * so `read_legal_record_json` can read back what `to_json` produced.
 */
#include "legal/legal_record.hpp"

namespace orvane::legal {
namespace {

using common::Json;
using common::ObjectReader;

AcceptedDoc read_accepted_doc(const Json& value) {
  const ObjectReader object(value, "a document object");
  return AcceptedDoc{.id = object.required("id", common::read_string),
                     .sha256 = object.required("sha256", common::read_string),
                     .accepted_at = object.required("accepted_at", common::read_u64)};
}

}  // namespace

std::vector<AcceptedDoc> read_accepted_docs(const Json& value) { return common::read_list(value, read_accepted_doc); }

LegalRecord read_legal_record_json(const Json& value) {
  const ObjectReader object(value, "a legal record object");
  return LegalRecord{
      .version = object.required("version", common::read_string),
      .accepted_at = object.required("accepted_at", common::read_u64),
      .install_id = object.defaulted("install_id", common::read_string, std::string()),
      .language = object.defaulted("language", common::read_string, std::string()),
      .documents = object.defaulted("documents", read_accepted_docs, std::vector<AcceptedDoc>()),
  };
}

common::OrderedJson to_json(const LegalRecord& record) {
  // Starts as an explicit array so that a record without documents is written as [] and not as
  // null.
  common::OrderedJson documents = common::OrderedJson::array();
  for (const auto& doc : record.documents) {
    documents.push_back({{"id", doc.id}, {"sha256", doc.sha256}, {"accepted_at", doc.accepted_at}});
  }
  // Each inner pair starts with text, which makes the JSON library build an object from the list.
  return {{"version", record.version},
          {"accepted_at", record.accepted_at},
          {"install_id", record.install_id},
          {"language", record.language},
          {"documents", std::move(documents)}};
}

}  // namespace orvane::legal
