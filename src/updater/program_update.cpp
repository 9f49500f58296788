/*
 * Replaces the launcher's program file with a newer signed release. `install_release` first makes
 * the checks that need no download: version, key, signature format, signed comment and size. It
 * then downloads into a temporary file beside the program, verifies it through its open
 * descriptor, gives it the program's mode and commits it. Each failure returns before the commit,
 * so the order of these steps is what keeps an unverified file from taking the program's place.
 */
#include "updater/program_update.hpp"

#include <sys/stat.h>

#include "common/base64.hpp"
#include "common/files.hpp"
#include "updater/minisign.hpp"
#include "updater/temporary_file.hpp"

namespace orvane::updater {
namespace {

using common::fail_message;

// Two layers of Base64: this one wraps the whole two-line key file, and `parse_public_key` decodes
// the key line inside it.
common::Result<MinisignPublicKey> trusted_key(const std::string& base64) {
  const auto file = common::base64_decode_strict(base64);
  if (!file) return fail_message("clé de mise à jour intégrée illisible : ce n'est pas du Base64");
  auto key = parse_public_key(*file);
  if (!key) return fail_message("clé de mise à jour intégrée illisible : " + key.error());
  return *key;
}

// As with the key, the outer Base64 holds the complete four-line signature file.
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
  // A folder the user may not write to is told apart from other errors, because the remedy
  // differs: the message names the folder and points to the package manager.
  if (unwritable_folder(file.error()))
    return fail_message(
        "le dossier du launcher (" + program.parent_path().string() +
        ") n'est pas modifiable par votre compte : s'il a été installé par le système, mettez-le à jour "
        "avec le gestionnaire de paquets");
  return common::fail(common::io_error(file.error(), program.parent_path()));
}

// The signed comment names the release it was made for; a file signed for another version
// (an older build offered as a newer one) is refused. Checked before the download, and
// authenticated with the file by `verify_file` before anything is replaced.
common::Status check_signed_version(const MinisignSignature& signature, const Release& release) {
  // The texts must be equal to the last character: version "1.4.0" needs exactly "orvane-launcher
  // 1.4.0".
  if (signature.trusted_comment == expected_trusted_comment(release.version)) return {};
  return fail_message("mise à jour refusée : le fichier signé n'est pas celui de la version " + release.version +
                      " annoncée (commentaire de confiance attendu : « " + expected_trusted_comment(release.version) +
                      " »)");
}

// The most bytes the download may bring: the stated size, never above the cap.
common::Result<std::uint64_t> download_limit(const Release& release) {
  // With no stated size the cap alone bounds the transfer. A size equal to the cap passes; one
  // byte more is refused before anything is fetched.
  if (!release.size) return program_size_cap;
  if (*release.size > program_size_cap)
    return fail_message("la mise à jour annonce " + std::to_string(*release.size) + " octets, plus que la limite de " +
                        std::to_string(program_size_cap) + " octets");
  return *release.size;
}

}  // namespace

// Releases have to be signed with exactly this comment; changing the wording here makes the
// launcher refuse those signed with the old one.
std::string expected_trusted_comment(std::string_view version) { return "orvane-launcher " + std::string(version); }

common::Status install_release(const common::HttpOptions& options, const Release& release, const UpdateTarget& target,
                               const DownloadProgress& progress) {
  // An equal version is refused as well, so the same release is not installed again.
  if (compare_versions(release.parsed_version, target.current) <= 0)
    return fail_message("la version " + release.version + " n'est pas plus récente que celle du launcher");
  auto key = trusted_key(target.public_key_base64);
  if (!key) return common::fail(std::move(key).error());
  auto signature = release_signature(release.signature);
  if (!signature) return common::fail(std::move(signature).error());
  if (auto named = check_signed_version(*signature, release); !named) return named;
  const auto limit = download_limit(release);
  if (!limit) return common::fail(limit.error());

  struct stat program {};
  // Done before the download, so a missing program costs no transfer; the mode read here is
  // applied to the new file later. A symbolic link is followed, so the type and mode are those of
  // the file it leads to.
  if (::stat(target.program.c_str(), &program) != 0)
    return common::fail(common::io_error(common::last_system_error(), target.program));
  if (!S_ISREG(program.st_mode))
    return fail_message("le launcher n'est pas un fichier ordinaire : " + target.program.string());

  // Cleaning comes before this run creates its own temporary file, which must not be among what is
  // removed.
  remove_leftovers_beside(target.program);
  auto file = file_beside(target.program);
  if (!file) return common::fail(std::move(file).error());
  if (auto downloaded = download_update(options, release.url, release.size, *limit, *file, progress); !downloaded)
    return downloaded;
  // Reads through the descriptor, not the path, so the file checked is the one held open here.
  // `verify_file` starts at offset 0, wherever the download left the position.
  if (auto verified = verify_file(*key, *signature, file->fd()); !verified)
    return fail_message("mise à jour refusée : " + verified.error());
  // The mask drops the file-type bits and keeps the permissions: 0100755 becomes 0755. Without
  // this step the new program would keep the temporary file's mode and might not be executable.
  if (::fchmod(file->fd(), program.st_mode & 07777) != 0)
    return common::fail(common::io_error(common::last_system_error(), file->path()));
  // Must stay last: by now the content is verified and the mode is set.
  return file->commit(target.program);
}

}  // namespace orvane::updater
