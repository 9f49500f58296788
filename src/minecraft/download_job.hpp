#pragma once
// Game files to bring onto the disk, and the progress event the installation sends while it
// does so.

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

namespace orvane::core {
struct App;
}

namespace orvane::minecraft {

struct DownloadJob {
  std::string url;
  std::filesystem::path dest;
  // Expected SHA-1 in hexadecimal, compared ignoring ASCII case.
  std::string sha1;
  // Made executable (0755) on platforms that set the bit, whether fetched or already valid.
  bool executable = false;
};

// The jobs of one stage with its progress label. No two jobs share a destination: the
// destinations are compared after lexical normalisation ("bin/./x" is "bin/x"), and the
// first job for a destination stays.
class JobList {
 public:
  explicit JobList(std::string label) : label_(std::move(label)) {}

  // False when the job was left out because its destination is already taken.
  bool add(DownloadJob job);

  // The jobs in order of addition, without any whose destination is another job's
  // temporary file ("x.part" beside a job for "x"): each job owns its temporary file.
  [[nodiscard]] std::vector<DownloadJob> jobs() const;
  [[nodiscard]] const std::string& label() const noexcept { return label_; }

 private:
  std::string label_;
  std::vector<DownloadJob> jobs_;
  std::unordered_set<std::string> dests_;  // normalised, native spelling
};

// The temporary file of a destination: the same folder, the file name followed by ".part".
[[nodiscard]] std::filesystem::path part_path(const std::filesystem::path& dest);

// Payload of "install-progress".
struct InstallProgress {
  std::string file;  // stage label or file name
  std::uint64_t done = 0;
  std::uint64_t total = 0;
};

inline constexpr const char* install_progress_event = "install-progress";

// Sends "install-progress" with {"file", "done", "total"} in that order to the front end;
// a failure to send is ignored. Safe from any thread.
void emit_install_progress(core::App& app, const InstallProgress& progress);

}  // namespace orvane::minecraft
