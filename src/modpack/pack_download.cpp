/*
 * Fetches one pack file over HTTP with retries and puts it in place once its SHA-256 agrees with
 * the manifest. One Download serves all attempts, and each attempt measures the ".part" file
 * again, so bytes kept from a failed attempt become the next range offset. Response bytes go
 * through a PartFile, which hashes and writes them together and is closed before the digest is
 * compared and the rename made. The stop token is checked before each attempt and in both request
 * callbacks.
 */
#include "modpack/pack_download.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>
#include <span>

#include "common/digest.hpp"
#include "common/files.hpp"
#include "common/settings.hpp"
#include "common/text.hpp"
#include "minecraft/download_job.hpp"

namespace orvane::modpack {
namespace fs = std::filesystem;
using common::CommandError;
using common::fail;

namespace {

// The ".part" file of one request: opened when the answer's body starts, fed to SHA-256 as
// it is written.
class PartFile {
 public:
  explicit PartFile(fs::path path) : path_(std::move(path)) {}
  // The object owns the descriptor, and a copy would close it a second time.
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;
  ~PartFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  // Resuming reads the bytes already there into the digest and writes after them; otherwise
  // the file is created or truncated.
  bool open(bool resume) {
    if (resume) {
      // Opened for reading too, because hash_existing reads to the end through this same
      // descriptor, which leaves the position where the new bytes belong. Without O_CREAT, a
      // ".part" that has vanished since it was measured is an error, not a file missing its start.
      fd_ = ::open(path_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
      if (fd_ < 0 || !hash_existing()) return fail_with(common::last_system_error());
    } else {
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
      if (fd_ < 0) return fail_with(common::last_system_error());
    }
    return true;
  }
  [[nodiscard]] bool is_open() const noexcept { return fd_ >= 0; }

  bool append(std::span<const std::uint8_t> bytes) {
    // The digest takes the whole block while write may accept only part: of 65536 bytes with 40000
    // written, the loop goes on with 25536. If a write fails the digest is ahead of the file, but
    // error_ is then set and finish gives no digest.
    hasher_.update(bytes);
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0)
        return fail_with(written < 0 ? common::last_system_error() : std::make_error_code(std::errc::no_space_on_device));
      bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
  }

  // Closes the file and gives its digest, or the io error of any write or of the close.
  [[nodiscard]] common::Result<std::string> finish() {
    // Clearing fd_ before the close keeps the destructor from closing the same number again. A
    // close error counts too, since a delayed write failure can first show there.
    const int fd = std::exchange(fd_, -1);
    if (fd >= 0 && ::close(fd) != 0 && !error_) error_ = common::last_system_error();
    if (error_) return fail(common::io_error(error_, path_));
    return hasher_.hex();
  }

  [[nodiscard]] const std::error_code& error() const noexcept { return error_; }

 private:
  bool hash_existing() {
    std::array<std::uint8_t, 65536> block{};
    for (;;) {
      const ssize_t got = ::read(fd_, block.data(), block.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return false;
      if (got == 0) return true;
      hasher_.update(std::span(block.data(), static_cast<std::size_t>(got)));
    }
  }
  bool fail_with(std::error_code error) {
    if (!error_) error_ = error;
    return false;
  }

  fs::path path_;
  int fd_ = -1;
  common::Hasher hasher_{common::DigestKind::sha256};
  std::error_code error_;
};

// How an attempt ended without a file: `final` failures end the download at once.
struct AttemptFailure {
  CommandError error;
  bool final = false;
};
using AttemptResult = common::Expected<std::string, AttemptFailure>;

AttemptResult attempt_failed(CommandError error, bool final = false) {
  return common::Unexpected(AttemptFailure{std::move(error), final});
}

// Gives 0 for a missing file, a symbolic link or anything else that is not a regular file, and 0
// makes the request ask for the whole file without a range.
std::uint64_t size_of(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

bool digest_matches(const std::string& computed, const std::string& expected) {
  return computed.size() == expected.size() && common::equals_ignoring_case(computed, expected);
}

class Download {
 public:
  Download(common::HttpClient& client, const SyncJob& job, const PackHosts& hosts, std::stop_token stop)
      : client_(client), job_(job), hosts_(hosts), stop_(std::move(stop)), part_(minecraft::part_path(job.dest)) {}

  [[nodiscard]] AttemptResult attempt() {
    std::uint64_t offset = size_of(part_);
    for (;;) {
      PartFile file(part_);
      auto answer = request(job_.file.url, offset, file);
      // The host compared is that of the answer's final_url, not of the job's URL, and the second
      // request keeps the path and query of that final URL.
      if (answer && answer->status == 404 && url_host(answer->final_url) == hosts_.edge)
        answer = request(replace_url_host(answer->final_url, hosts_.media), offset, file);
      // The file's error is reported ahead of the request's: a failed open or write makes the
      // callback return false, and only the PartFile knows why.
      if (file.error()) return attempt_failed(common::io_error(file.error(), part_));
      if (!answer) return attempt_failed(std::move(answer).error());
      // With 500 bytes in the ".part" of a 500-byte file, the range starts past the end and the
      // answer is 416, yet nothing is missing. The offset test also bounds the loop: after the
      // deletion the offset is 0, and a further 416 is an ordinary error.
      if (answer->status == 416 && offset > 0) {
        if (auto whole = common::file_digest_hex(part_, common::DigestKind::sha256);
            whole && digest_matches(*whole, job_.file.sha256))
          return put_in_place(*whole);
        ::unlink(part_.c_str());
        offset = 0;
        continue;
      }
      if (answer->status >= 400 && answer->status <= 599)
        return attempt_failed(CommandError::network(common::http_status_error_text(answer->status, answer->final_url)));
      // An answer that never started a body has left the file unopened; opening it here gives
      // finish an empty file or the resumed bytes to digest. The result is not tested because a
      // failure stays in error_ and finish returns it.
      if (!file.is_open()) file.open(offset > 0 && answer->status == 206);
      auto digest = file.finish();
      if (!digest) return attempt_failed(std::move(digest).error());
      // A file with the wrong digest is deleted before the attempt ends; otherwise the next one
      // would resume after bytes that can never give the right digest.
      if (digest_matches(*digest, job_.file.sha256)) return put_in_place(*digest);
      ::unlink(part_.c_str());
      return attempt_failed(CommandError::message("hash invalide pour " + job_.file.path));
    }
  }

 private:
  common::Result<common::HttpResponse> request(const std::string& url, std::uint64_t offset, PartFile& file) {
    common::HttpRequest request{.method = "GET",
                                .url = url,
                                .headers = {},
                                .body = {},
                                .range_from = offset > 0 ? std::optional(offset) : std::nullopt,
                                .on_body_start = [&](long status) {
                                  // Only a 206 continues the existing bytes. A 200 to a range
                                  // request carries the file from its start, so the ".part" is
                                  // truncated first.
                                  return !stop_.stop_requested() && file.open(offset > 0 && status == 206);
                                }};
    return client_.send_to(
        request, [&](std::span<const std::uint8_t> bytes) { return !stop_.stop_requested() && file.append(bytes); });
  }

  // A destination that cannot be replaced (a folder in its place) ends the download; the
  // verified ".part" goes too, so that nothing of it stays behind.
  AttemptResult put_in_place(const std::string& digest) {
    if (::rename(part_.c_str(), job_.dest.c_str()) != 0) {
      // The error is taken from errno before unlink, which could overwrite it.
      auto failure = attempt_failed(common::io_error(common::last_system_error(), job_.dest), true);
      ::unlink(part_.c_str());
      return failure;
    }
    return digest;
  }

  common::HttpClient& client_;
  const SyncJob& job_;
  const PackHosts& hosts_;
  std::stop_token stop_;
  fs::path part_;
};

std::size_t authority_start(std::string_view url) {
  const auto scheme_end = url.find("://");
  return scheme_end == std::string_view::npos ? std::string_view::npos : scheme_end + 3;
}

std::size_t authority_end(std::string_view url, std::size_t start) {
  const auto end = url.find_first_of("/?#", start);
  return end == std::string_view::npos ? url.size() : end;
}

}  // namespace

PackHosts pack_hosts_from_settings() {
  const auto settings = common::current_settings();
  return {settings->mod_cdn_edge, settings->mod_cdn_media};
}

std::chrono::milliseconds pack_wait_before_attempt(int attempt) {
  // Meant for attempts 2 and 3 only: any number but 2 gives 4500 ms.
  return attempt == 2 ? std::chrono::milliseconds(1500) : std::chrono::milliseconds(4500);
}

std::string url_host(std::string_view url) {
  const auto start = authority_start(url);
  if (start == std::string_view::npos) return {};
  std::string_view authority = url.substr(start, authority_end(url, start) - start);
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  return std::string(authority);
}

std::string replace_url_host(std::string_view url, std::string_view host) {
  const auto start = authority_start(url);
  if (start == std::string_view::npos) return std::string(url);
  return std::string(url.substr(0, start)) + std::string(host) + std::string(url.substr(authority_end(url, start)));
}

common::Result<std::string> download_modpack_file(common::HttpClient& client, const SyncJob& job,
                                                  const PackHosts& hosts, common::Sleeper& sleeper,
                                                  std::stop_token stop) {
  std::error_code error;
  fs::create_directories(job.dest.parent_path(), error);
  if (error) return fail(common::io_error(error, job.dest.parent_path()));

  Download download(client, job, hosts, stop);
  CommandError last;
  for (int attempt = 1; attempt <= pack_attempts; ++attempt) {
    if (attempt > 1) sleeper.sleep_for(pack_wait_before_attempt(attempt), stop);
    if (stop.stop_requested()) return common::fail_message("téléchargement abandonné : " + job.file.path);
    auto done = download.attempt();
    if (done) return std::move(*done);
    if (done.error().final) return fail(std::move(done).error().error);
    last = std::move(done).error().error;
  }
  return fail(std::move(last));
}

}  // namespace orvane::modpack
