#include "updater/program_update.hpp"

#include <sys/stat.h>

#include "common/base64.hpp"
#include "common/files.hpp"
#include "updater/minisign.hpp"
#include "updater/temporary_file.hpp"

namespace orvane::updater {
namespace {

using common::fail_message;

common::Result<MinisignPublicKey> trusted_key(const std::string& base64) {
  const auto file = common::base64_decode_strict(base64);
  if (!file) return fail_message("clé de mise à jour intégrée illisible : ce n'est pas du Base64");
  auto key = parse_public_key(*file);
  if (!key) return fail_message("clé de mise à jour intégrée illisible : " + key.error());
  return *key;
}

common::Result<MinisignSignature> release_signature(const std::string& base64) {
  const auto file = common::base64_decode_strict(base64);
  if (!file) return fail_message("signature de la mise à jour illisible : ce n'est pas du Base64");
  auto signature = parse_signature(*file);
  if (!signature) return fail_message("signature de la mise à jour illisible : " + signature.error());
  return *signature;
}

common::Result<TemporaryFile> file_beside(const std::filesystem::path& program) {
  auto file = TemporaryFile::beside(program);
  if (file) return std::move(*file);
  if (unwritable_folder(file.error()))
    return fail_message(
        "le dossier du launcher (" + program.parent_path().string() +
        ") n'est pas modifiable par votre compte : s'il a été installé par le système, mettez-le à jour "
        "avec le gestionnaire de paquets");
  return common::fail(common::io_error(file.error(), program.parent_path()));
}

// Streams the body into `file`, within `limit` bytes. Nothing of a failed answer is kept.
common::Status download(common::HttpClient& client, const Release& release, TemporaryFile& file,
                        const DownloadProgress& progress) {
  const std::uint64_t limit = release.size.value_or(program_size_cap);
  std::uint64_t received = 0;
  std::optional<common::CommandError> stopped;
  if (progress.started) progress.started(release.size);
  const common::HttpSink sink = [&](std::span<const std::uint8_t> part) {
    if (progress.stop_requested && progress.stop_requested()) {
      stopped = common::CommandError::message("téléchargement de la mise à jour interrompu");
      return false;
    }
    received += part.size();
    if (received > limit) {
      stopped = common::CommandError::message("la mise à jour dépasse la taille annoncée (" + std::to_string(limit) +
                                              " octets)");
      return false;
    }
    if (auto written = file.write({reinterpret_cast<const char*>(part.data()), part.size()}); !written) {
      stopped = std::move(written).error();
      return false;
    }
    if (progress.received) progress.received(part.size());
    return true;
  };
  common::HttpRequest request;
  request.url = release.url;
  auto response = client.send_to(request, sink);
  if (stopped) return common::fail(std::move(*stopped));
  if (!response) return common::fail(std::move(response).error());
  if (response->status < 200 || response->status > 299)
    return common::fail(
        common::CommandError::network(common::http_status_error_text(response->status, response->final_url)));
  if (release.size && received != *release.size)
    return fail_message("téléchargement de la mise à jour incomplet : " + std::to_string(received) +
                        " octets reçus sur " + std::to_string(*release.size));
  return {};
}

}  // namespace

common::Status install_release(common::HttpClient& client, const Release& release, const UpdateTarget& target,
                               const DownloadProgress& progress) {
  if (compare_versions(release.parsed_version, target.current) <= 0)
    return fail_message("la version " + release.version + " n'est pas plus récente que celle du launcher");
  auto key = trusted_key(target.public_key_base64);
  if (!key) return common::fail(std::move(key).error());
  auto signature = release_signature(release.signature);
  if (!signature) return common::fail(std::move(signature).error());

  struct stat program {};
  if (::stat(target.program.c_str(), &program) != 0)
    return common::fail(common::io_error(common::last_system_error(), target.program));
  if (!S_ISREG(program.st_mode))
    return fail_message("le launcher n'est pas un fichier ordinaire : " + target.program.string());

  auto file = file_beside(target.program);
  if (!file) return common::fail(std::move(file).error());
  if (auto downloaded = download(client, release, *file, progress); !downloaded) return downloaded;
  if (auto verified = verify_file(*key, *signature, file->fd()); !verified)
    return fail_message("mise à jour refusée : " + verified.error());
  if (::fchmod(file->fd(), program.st_mode & 07777) != 0)
    return common::fail(common::io_error(common::last_system_error(), file->path()));
  return file->commit(target.program);
}

}  // namespace orvane::updater
