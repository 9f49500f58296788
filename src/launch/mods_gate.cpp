/*
 * Brings the mods-folder scan into the form a launch uses: two lists of names that decide whether
 * the player is refused, and a report text for the attestation. A scan that fails is passed on as
 * an error, so it cannot be mistaken for an unchanged folder.
 */
#include "launch/mods_gate.hpp"

#include "installation/mods_scan.hpp"

namespace orvane::launch {
namespace {

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) text += (i > 0 ? ", " : "") + names[i];
  return text;
}

}  // namespace

std::optional<std::string> mods_modified_message(const ModsScan& scan) {
  if (scan.altered.empty() && scan.added.empty()) return std::nullopt;
  std::string message = "Lancement bloqué : le dossier mods a été modifié.";
  // With altered = {a.jar, b.jar} and nothing added, only this sentence follows, ending in "a.jar,
  // b.jar.".
  if (!scan.altered.empty()) message += " Fichiers altérés (« Vérifier et réparer ») : " + joined(scan.altered) + ".";
  if (!scan.added.empty()) message += " Mods ajoutés (« Retirer les mods ajoutés ») : " + joined(scan.added) + ".";
  return message;
}

common::Result<ModsScan> scan_mods_folder(const install_record::InstallRecord& record) {
  auto scan = installation::scan_mods_integrity(record);
  if (!scan) return common::fail(std::move(scan).error());
  return ModsScan{.altered = std::move(scan->altered),
                  .added = std::move(scan->added),
                  .report_json = installation::integrity_report_to_json(scan->report)};
}

}  // namespace orvane::launch
