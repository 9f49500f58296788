/*
 * Lists the jars of the mods folder, hashes them in parallel and sorts out which ones the install
 * record does not know or knows with another hash. The same pass over the sorted jars builds the
 * JSON report, so it covers unchanged jars too. A listing or hashing failure ends the scan without
 * a result.
 */
#include "launch/interim_mods_scan.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "common/digest.hpp"
#include "common/files.hpp"
#include "common/json_write.hpp"
#include "common/text.hpp"

namespace orvane::launch {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t hashing_threads = 16;

struct Jar {
  std::string name;
  fs::path path;
  std::string sha256;
};

common::Result<std::vector<Jar>> list_jars(const fs::path& mods) {
  std::error_code error;
  if (!fs::is_directory(mods, error)) return common::fail_message("dossier mods introuvable, relancez l'installation");
  std::vector<Jar> jars;
  fs::directory_iterator it(mods, error);
  for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    std::error_code type_error;
    // An entry whose type cannot be read is skipped. "Foo.JAR" is accepted, but its name keeps its
    // case for the record lookup.
    if (!it->is_regular_file(type_error) || !common::ascii_lowercase(name).ends_with(".jar")) continue;
    jars.push_back({name, it->path(), {}});
  }
  // Catches both a folder that could not be opened and a listing that broke off, so a partial list
  // is not returned.
  if (error) return common::fail(common::io_error(error, mods));
  // Directory order is unspecified; sorting makes the same jars give the same report text.
  std::sort(jars.begin(), jars.end(), [](const Jar& a, const Jar& b) { return a.name < b.name; });
  return jars;
}

common::Status hash_all(std::vector<Jar>& jars) {
  std::atomic<std::size_t> next{0};
  std::mutex failure_mutex;
  std::optional<common::CommandError> failure;
  const auto work = [&] {
    // The atomic counter gives each index to one thread, so the digests are written to separate
    // elements without a lock. After a failure the remaining jars are still hashed, and the first
    // recorded error is kept.
    for (std::size_t i = next++; i < jars.size(); i = next++) {
      auto digest = common::file_digest_hex(jars[i].path, common::DigestKind::sha256);
      if (digest) {
        jars[i].sha256 = std::move(*digest);
        continue;
      }
      const std::lock_guard lock(failure_mutex);
      if (!failure) failure = std::move(digest).error();
    }
  };
  {
    std::vector<std::jthread> threads;
    // Counting starts at 1 because the calling thread works too: 3 jars start 2 threads, 40 start
    // 15. Leaving the block joins them, which must happen before `failure` is read.
    for (std::size_t t = 1; t < std::min(hashing_threads, jars.size()); ++t) threads.emplace_back(work);
    work();
  }
  if (failure) return common::fail(std::move(*failure));
  return {};
}

}  // namespace

common::Result<ModsScan> interim_scan_mods_integrity(const install_record::InstallRecord& record) {
  auto jars = list_jars(record.root / "mods");
  if (!jars) return common::fail(std::move(jars).error());
  if (auto hashed = hash_all(*jars); !hashed) return common::fail(std::move(hashed).error());
  ModsScan scan;
  common::OrderedJson mods = common::OrderedJson::array();
  for (const Jar& jar : *jars) {
    const auto entry = record.files.find("mods/" + jar.name);
    if (entry == record.files.end()) {
      scan.added.push_back(jar.name);
    } else if (!common::equals_ignoring_case(entry->second.sha256, jar.sha256)) {
      scan.altered.push_back(jar.name);
    }
    common::OrderedJson mod = common::OrderedJson::object();
    mod["name"] = jar.name;
    mod["sha256"] = jar.sha256;
    mods.push_back(std::move(mod));
  }
  common::OrderedJson report = common::OrderedJson::object();
  report["pack"] = record.modpack_version.value_or("");
  report["mods"] = std::move(mods);
  scan.report_json = common::write_compact(report);
  return scan;
}

}  // namespace orvane::launch
