/*
 * Packs the support entries and a short identification text into one zip, in the downloads folder
 * or, without one, in the data folder. Adding an entry only registers a source: libzip pulls the
 * bytes while zip_close runs, through entry_callback, which opens, reads and closes the masking
 * reader. The identification text and the failure slot must therefore live until finish() returns,
 * and a file's read error shows up there and not when the entry is added. The order is sweep, hold
 * the folder, open, add, finish.
 */
#include "support/support_archive.hpp"

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <set>

#include "common/files.hpp"
#include "support/archive_leftovers.hpp"
#include "support/support_files.hpp"

namespace orvane::support {
namespace {

namespace fs = std::filesystem;

constexpr zip_uint16_t dos_time_midnight = 0;
constexpr zip_uint16_t dos_date_1980_01_01 = (0U << 9U) | (1U << 5U) | 1U;
// The upper 16 bits of a zip entry's external attributes hold the Unix mode: octal 0100000 marks a
// regular file and 0644 gives its permissions.
constexpr zip_uint32_t unix_regular_0644 = 0100644U << 16U;
constexpr zip_uint32_t deflate_level = 6;

// One packed file, read through the masking reader while the writer compresses it. The
// first failure is kept, so that the export reports the file's own error.
struct EntrySource {
  SupportEntry entry;
  MaskedLogReader reader;
  std::optional<common::CommandError>* failure;
  zip_error_t error{};

  EntrySource(SupportEntry file, std::span<const std::string> secrets, MaskingLimits limits,
              std::optional<common::CommandError>* first_failure)
      : entry(std::move(file)), reader(secrets, limits), failure(first_failure) {
    zip_error_init(&error);
  }
  ~EntrySource() { zip_error_fini(&error); }
  EntrySource(const EntrySource&) = delete;
  EntrySource& operator=(const EntrySource&) = delete;

  // libzip sees only a generic read error and the -1; the detailed cause travels through failure,
  // where a later error does not overwrite the first.
  zip_int64_t fail(common::CommandError cause) {
    if (!*failure) *failure = std::move(cause);
    zip_error_set(&error, ZIP_ER_READ, EIO);
    return -1;
  }
};

zip_int64_t entry_callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* source = static_cast<EntrySource*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      if (auto opened = source->reader.open(*source->entry.folder, source->entry.file, source->entry.path); !opened)
        return source->fail(std::move(opened).error());
      return 0;
    case ZIP_SOURCE_READ: {
      auto got = source->reader.read(static_cast<char*>(data), static_cast<std::size_t>(length));
      if (!got) return source->fail(std::move(got).error());
      return static_cast<zip_int64_t>(*got);
    }
    case ZIP_SOURCE_CLOSE:
      source->reader.close();
      return 0;
    case ZIP_SOURCE_STAT: {
      // The masked size is known only once read.
      auto* stat = static_cast<zip_stat_t*>(data);
      // With no field marked valid, libzip takes the size as unknown. The value returned is the
      // number of bytes filled in.
      zip_stat_init(stat);
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
      // libzip sends this command when it drops the source, after a written archive and after a
      // discarded one alike, so nothing else may delete the state once the source exists.
      delete source;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return ZIP_SOURCE_SUPPORTS_READABLE;
    default:
      zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

common::CommandError writer_error(zip_error_t* error, const fs::path& archive) {
  if (zip_error_system_type(error) == ZIP_ET_SYS && zip_error_code_system(error) != 0)
    return common::io_error({zip_error_code_system(error), std::generic_category()}, archive);
  return common::CommandError::message(zip_error_strerror(error));
}

class ZipWriter {
 public:
  explicit ZipWriter(fs::path path) : path_(std::move(path)) {}
  ~ZipWriter() {
    // zip_ is still set unless finish() succeeded, so an early return drops the unfinished archive
    // without writing it.
    if (zip_ != nullptr) zip_discard(zip_);
  }
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  common::Status open() {
    int code = 0;
    zip_ = zip_open(path_.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (zip_ != nullptr) return {};
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    auto failure = writer_error(&error, path_);
    zip_error_fini(&error);
    return common::fail(std::move(failure));
  }

  // Adds an entry from `source`, which the archive then owns (and frees on failure here).
  common::Status add(const std::string& name, zip_source_t* source) {
    const zip_int64_t index = zip_file_add(zip_, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      // The archive takes the source only when zip_file_add succeeds. Freeing it here also deletes
      // an EntrySource, through its callback.
      zip_source_free(source);
      return common::fail(writer_error(zip_get_error(zip_), path_));
    }
    const auto at = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(zip_, at, ZIP_CM_DEFLATE, deflate_level) != 0 ||
        zip_file_set_dostime(zip_, at, dos_time_midnight, dos_date_1980_01_01, 0) != 0 ||
        zip_file_set_external_attributes(zip_, at, 0, ZIP_OPSYS_UNIX, unix_regular_0644) != 0)
      return common::fail(writer_error(zip_get_error(zip_), path_));
    return {};
  }

  // The bytes are not copied, and the 0 leaves their release to the caller, so the string must
  // stay alive and unchanged until finish() returns.
  zip_source_t* buffer(const std::string& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_error_fini(&error);
    return source;
  }

  zip_source_t* function(EntrySource* state) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(entry_callback, state, &error);
    zip_error_fini(&error);
    return source;
  }

  // Writes the archive under a temporary name and renames it into place; on failure the
  // temporary file is removed.
  common::Status finish(const std::optional<common::CommandError>& entry_failure) {
    if (zip_close(zip_) == 0) {
      zip_ = nullptr;
      return {};
    }
    // After a failed close the handle is still valid and is left for the destructor to discard. An
    // entry's own error comes first, because libzip knows only the generic read error.
    auto failure = entry_failure ? *entry_failure : writer_error(zip_get_error(zip_), path_);
    return common::fail(std::move(failure));
  }

 private:
  fs::path path_;
  zip_t* zip_ = nullptr;
};

fs::file_time_type file_time(std::chrono::system_clock::time_point time) {
  return std::chrono::file_clock::from_sys(time);
}

// The target folder, created, after the work files that killed exports left in it (or in
// the data folder, where earlier exports may have written) are swept.
common::Result<fs::path> target_folder(const SupportArchiveServices& services) {
  auto data = services.data_folder();
  if (!data) return common::fail(std::move(data).error());
  fs::path folder = *data;
  if (auto downloads = services.downloads_folder()) {
    folder = std::move(*downloads);
    sweep_archive_work_files(*data);
  }
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return common::fail(common::io_error(error, folder));
  sweep_archive_work_files(folder);
  return folder;
}

// The entry's name with its secrets masked, made unique among `taken` (a name that masking
// made equal to another one gets " (2)", " (3)"… before its extension).
std::string archive_name(const std::string& name, std::span<const std::string> secrets, std::set<std::string>& taken) {
  const std::string masked = mask_line(name, secrets);
  std::string unique = masked;
  // Without a slash, rfind gives npos and adding 1 wraps to 0, the start of the name. For
  // "logs/latest.log" already taken, file_start is 5 and extension is 11, which gives "logs/latest
  // (2).log".
  const std::size_t file_start = masked.rfind('/') + 1;
  std::size_t extension = masked.rfind('.');
  // A dot in a folder's name or at the very start of the file name begins no extension, so the
  // number then goes at the end.
  if (extension == std::string::npos || extension <= file_start) extension = masked.size();
  for (int copy = 2; taken.contains(unique); ++copy)
    unique = masked.substr(0, extension) + " (" + std::to_string(copy) + ")" + masked.substr(extension);
  taken.insert(unique);
  return unique;
}

}  // namespace

std::string identification_text(const SupportArchiveInput& input,
                                const std::optional<launch::LaunchTime>& last_launch) {
  std::string text = "Orvane Valtrek launcher " ORVANE_VERSION "\n";
  if (input.player) {
    text += "Joueur : " + input.player->first + "\n";
    text += "UUID : " + input.player->second + "\n";
  }
  if (last_launch && last_launch->time_since_epoch().count() >= 0) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(last_launch->time_since_epoch()).count();
    text += "Partie lancée à " + std::to_string(seconds) + " (secondes Unix)\n";
  }
  return text;
}

common::Result<fs::path> build_support_archive(const SupportArchiveInput& input,
                                               const SupportArchiveServices& services) {
  // The entries are listed first, so an export with nothing to share returns before target_folder
  // creates or sweeps a folder.
  const auto entries = support_entries(input.root, file_time(services.clock.now()));
  if (entries.empty()) return common::fail_message("aucun journal à partager");

  const std::uint64_t seconds = common::unix_now_secs(services.clock);
  auto folder = target_folder(services);
  if (!folder) return common::fail(std::move(folder).error());
  const fs::path archive = *folder / ("orvane-journaux-" + std::to_string(seconds) + ".zip");

  // Held only after the sweep in target_folder, which this shared lock would block, and declared
  // before writer so that it is released after the writer is destroyed. An empty result does not
  // stop the export.
  const auto in_use = hold_export_folder(*folder);
  ZipWriter writer(archive);
  if (auto opened = writer.open(); !opened) return common::fail(std::move(opened).error());
  std::optional<launch::LaunchTime> launched;
  if (auto last = services.launches.get()) launched = last->started;
  const std::string identification = identification_text(input, launched);
  if (auto added = writer.add("launcher.txt", writer.buffer(identification)); !added)
    return common::fail(std::move(added).error());

  std::optional<common::CommandError> entry_failure;
  // "launcher.txt" is taken from the start, so an entry whose masked name is the same becomes
  // "launcher (2).txt" and does not replace the identification text.
  std::set<std::string> names{"launcher.txt"};
  for (const auto& entry : entries) {
    const std::string name = archive_name(entry.name, input.secrets, names);
    // Ownership moves in steps: the state is deleted here only if no source was made; after that
    // the source owns it, and add() hands the source to the archive or frees it.
    auto* state = new EntrySource(entry, input.secrets, services.limits, &entry_failure);
    zip_source_t* source = writer.function(state);
    if (source == nullptr) {
      delete state;
      return common::fail_message("archive : source impossible pour " + name);
    }
    if (auto added = writer.add(name, source); !added) return common::fail(std::move(added).error());
  }
  if (auto finished = writer.finish(entry_failure); !finished) return common::fail(std::move(finished).error());
  return archive;
}

}  // namespace orvane::support
