#include "minecraft/download_job.hpp"

#include <algorithm>
#include <string_view>

#include "common/json_write.hpp"
#include "core/app.hpp"

namespace orvane::minecraft {
namespace {

// Whether lexical normalisation could change the path: a "." or ".." component or a run of
// separators. Most destinations have none, and normalising thousands costs milliseconds.
bool needs_normalising(std::string_view path) {
  if (path.find("//") != std::string_view::npos) return true;
  for (std::size_t at = 0; at <= path.size();) {
    const std::size_t end = std::min(path.find('/', at), path.size());
    const std::string_view component = path.substr(at, end - at);
    if (component == "." || component == "..") return true;
    at = end + 1;
  }
  return false;
}

}  // namespace

bool JobList::add(DownloadJob job) {
  if (needs_normalising(job.dest.native())) job.dest = job.dest.lexically_normal();
  if (!dests_.insert(job.dest.native()).second) return false;
  jobs_.push_back(std::move(job));
  return true;
}

std::vector<DownloadJob> JobList::jobs() const {
  std::vector<DownloadJob> kept;
  kept.reserve(jobs_.size());
  for (const DownloadJob& job : jobs_) {
    const std::string& dest = job.dest.native();
    const bool is_a_part = dest.ends_with(".part") && dests_.contains(dest.substr(0, dest.size() - 5));
    if (!is_a_part) kept.push_back(job);
  }
  return kept;
}

std::filesystem::path part_path(const std::filesystem::path& dest) {
  std::filesystem::path part = dest;
  part += ".part";
  return part;
}

void emit_install_progress(core::App& app, const InstallProgress& progress) {
  common::OrderedJson payload;
  payload["file"] = progress.file;
  payload["done"] = progress.done;
  payload["total"] = progress.total;
  try {
    app.host.emit_event(install_progress_event, common::write_compact(payload));
  } catch (...) {
    // The page may be gone; progress is only informative.
  }
}

}  // namespace orvane::minecraft
