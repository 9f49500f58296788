/*
 * Compares the jars directly inside the mods folder with the install record, and collects their
 * digests for a report. The scan goes in stages: list the names, sort them, hash them on several
 * threads, then class each jar on the calling thread as added, altered or as recorded. An entry
 * that is neither a regular file nor a link to one is left out, but a jar that cannot be read
 * fails the whole scan.
 */
#include "installation/mods_scan.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <memory>
#include <optional>
#include <thread>

#include "common/digest.hpp"
#include "common/files.hpp"
#include "common/json_write.hpp"
#include "common/text.hpp"

namespace orvane::installation {
namespace fs = std::filesystem;
using common::fail;
using common::fail_message;

namespace {

// Lets a `unique_ptr` own the folder handle, so each early return of the scan closes it.
struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// Jars are hashed on up to this many threads: the launch waits for the scan.
constexpr std::size_t hashing_threads = 16;

enum class Kind { skipped, file, linked_file };

struct Jar {
  std::string raw;  // the name as the folder gives it
  Kind kind = Kind::skipped;
  // Empty until `hash_all` has run, and still empty afterwards when the read failed.
  std::optional<std::string> digest;
};

// What an entry is, without opening it; links are followed only to learn their target's type.
Kind kind_of(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return Kind::skipped;
  if (S_ISREG(info.st_mode)) return Kind::file;
  // A broken link fails the `stat` and is skipped. On success `info` describes the target, no
  // longer the link.
  if (!S_ISLNK(info.st_mode) || ::stat(path.c_str(), &info) != 0) return Kind::skipped;
  return S_ISREG(info.st_mode) ? Kind::linked_file : Kind::skipped;
}

// SHA-256 of a regular file, read in 64 KiB blocks; O_NONBLOCK keeps a file swapped for a
// FIFO meanwhile from blocking the open.
std::optional<std::string> hash_jar(const fs::path& path, bool follow) {
  // For a jar listed as a plain file, `O_NOFOLLOW` makes the open fail if a link has taken its
  // place since.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (follow ? 0 : O_NOFOLLOW));
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::optional<std::string> digest;
  // Asks about the file actually opened, not about the name, which may lead elsewhere by now.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    common::Hasher hasher(common::DigestKind::sha256);
    std::array<std::uint8_t, 65536> block{};
    for (;;) {
      const ssize_t got = ::read(fd, block.data(), block.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      if (got == 0) {
        // Set only at the end of the file, so a read error midway gives no digest instead of the
        // digest of a part.
        digest = hasher.hex();
        break;
      }
      hasher.update(std::span(block.data(), static_cast<std::size_t>(got)));
    }
  }
  ::close(fd);
  return digest;
}

// Each jar's digest, none for one that could not be read.
void hash_all(const fs::path& folder, std::vector<Jar>& jars) {
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < jars.size(); i = next++) {
      jars[i].digest = hash_jar(folder / jars[i].raw, jars[i].kind == Kind::linked_file);
    }
  };
  // Declared after `next` and `work`, so the threads are joined before the things they use are
  // destroyed.
  std::vector<std::jthread> helpers;
  // The calling thread takes a share: 20 jars start 15 helpers, a single jar none.
  for (std::size_t t = 1; t < std::min(hashing_threads, jars.size()); ++t) helpers.emplace_back(work);
  work();
}

// Each list is sorted by its own text. A name altered by the UTF-8 conversion can sort differently
// from its raw form, so the same index in `added` and `added_on_disk` need not mean the same jar.
void sort_all(ModsScan& scan) {
  std::ranges::sort(scan.added);
  std::ranges::sort(scan.added_on_disk);
  std::ranges::sort(scan.altered);
  std::ranges::sort(scan.report.mods, {}, &ModDigest::name);
}

}  // namespace

common::Result<ModsScan> scan_mods_integrity(const install_record::InstallRecord& record) {
  const fs::path folder = record.root / "mods";
  errno = 0;
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) {
    if (errno == ENOENT) return fail_message("dossier mods introuvable, relancez l'installation");
    return fail(common::io_error(common::last_system_error(), folder));
  }
  std::vector<Jar> jars;
  for (;;) {
    // `readdir` returns null both at the end and on an error, and only `errno` tells them apart.
    // It is cleared before each call because the calls made for the previous entry may have set
    // it.
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) return fail(common::io_error(common::last_system_error(), folder));
      break;
    }
    std::string raw = entry->d_name;
    // "A.JAR" is taken, while a disabled copy such as "a.jar.disabled" is passed over.
    if (!common::ascii_lowercase(raw).ends_with(".jar")) continue;
    const Kind kind = kind_of(folder / raw);
    if (kind != Kind::skipped) jars.push_back({std::move(raw), kind, std::nullopt});
  }
  // In byte order, so that the first unreadable jar named is the same at every run.
  std::ranges::sort(jars, {}, &Jar::raw);
  hash_all(folder, jars);

  ModsScan scan;
  // A record without a version gives an empty text.
  scan.report.pack = record.modpack_version.value_or("");
  for (auto& jar : jars) {
    const std::string name = common::utf8_lossy(jar.raw);
    if (!jar.digest) return fail_message("lecture impossible : mods/" + name);
    // Record keys are relative to the root, so "a.jar" is looked up as "mods/a.jar".
    const auto recorded = record.files.find("mods/" + name);
    // A linked jar counts as added even when the record lists its name. The `end()` test must come
    // before the category is read through the iterator.
    if (jar.kind == Kind::linked_file || recorded == record.files.end() ||
        recorded->second.category != install_record::FileCategory::mod) {
      scan.added.push_back(name);
      scan.added_on_disk.push_back(jar.raw);
    } else if (!common::equals_ignoring_case(recorded->second.sha256, *jar.digest)) {
      scan.altered.push_back(name);
    }
    // Every jar that was hashed goes into the report, the added and altered ones included.
    scan.report.mods.push_back({name, std::move(*jar.digest)});
  }
  sort_all(scan);
  return scan;
}

std::string integrity_report_to_json(const IntegrityReport& report) {
  common::OrderedJson mods = common::OrderedJson::array();
  for (const auto& mod : report.mods) mods.push_back(common::OrderedJson{{"name", mod.name}, {"sha256", mod.sha256}});
  common::OrderedJson document = common::OrderedJson::object();
  document["pack"] = report.pack;
  document["mods"] = std::move(mods);
  return common::write_compact(document);
}

}  // namespace orvane::installation
