/*
 * Parses the two minisign text files into fixed-size fields and checks an open file against them.
 * Both parsers split the text into lines, decode the Base64, check the exact decoded length and
 * only then cut the fields out by offset. `verify_file` compares the key ids, builds the message
 * that the signature's form calls for, checks the file's signature and last the global one, which
 * binds the trusted comment. The first failure ends the work and is returned as a text.
 */
#include "updater/minisign.hpp"

#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "common/base64.hpp"
#include "common/ed25519.hpp"

namespace orvane::updater {
namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment: ";
constexpr std::string_view trusted_prefix = "trusted comment: ";
// 65536 bytes per read; hashing a file holds one such block in memory, whatever the file's size.
constexpr std::size_t read_block = 1 << 16;

// The lines of `text`, which may end with one line feed.
std::vector<std::string_view> lines_of(std::string_view text) {
  // One line feed at most is dropped: "a\nb\n" gives two lines, while "a\nb\n\n" gives three, the
  // last empty, and so fails a parser's line count. A carriage return stays in its line.
  if (text.ends_with('\n')) text.remove_suffix(1);
  std::vector<std::string_view> lines;
  while (true) {
    const auto end = text.find('\n');
    // The pieces are views into the caller's text, which must outlive them. For the last line
    // `end` is npos, and substr then takes all that remains.
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

// Copies exactly N bytes without checking, so `from` must hold at least that many; the parsers
// test the decoded length first.
template <std::size_t N>
void copy_bytes(std::string_view from, std::array<std::uint8_t, N>& to) {
  std::memcpy(to.data(), from.data(), N);
}

// Hands every block of the file open at `fd` to `take`, from offset 0 on.
template <class Take>
common::Expected<void, std::string> read_blocks(int fd, Take take) {
  std::vector<char> block(read_block);
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(fd, block.data(), block.size(), offset);
    // An interrupted read brought nothing, so it is repeated at the same offset.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0)
      return common::Unexpected(std::string("lecture du fichier téléchargé impossible : ") + std::strerror(errno));
    if (got == 0) return {};
    take(std::string_view(block.data(), static_cast<std::size_t>(got)));
    // Advancing by what was really read, not by the block size, lets a short read continue without
    // a gap. Only a read of 0 bytes means the end.
    offset += got;
  }
}

// The whole-file form needs the entire content in memory, since the signature check takes its
// message in one piece.
common::Expected<std::string, std::string> read_all(int fd) {
  std::string bytes;
  if (auto read = read_blocks(fd, [&](std::string_view part) { bytes += part; }); !read)
    return common::Unexpected(std::move(read).error());
  return bytes;
}

common::Expected<std::string, std::string> blake2b512_of(int fd) {
  // The pointer frees the context on every way out, including the failures below.
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_blake2b512(), nullptr) != 1)
    return common::Unexpected(std::string("BLAKE2b-512 indisponible"));
  auto read =
      read_blocks(fd, [&](std::string_view part) { EVP_DigestUpdate(context.get(), part.data(), part.size()); });
  if (!read) return common::Unexpected(std::move(read).error());
  // The digest stays as 64 raw bytes, not hexadecimal text, because the raw bytes are what the
  // signature covers.
  std::string digest(64, '\0');
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), reinterpret_cast<unsigned char*>(digest.data()), &length) != 1 || length != 64)
    return common::Unexpected(std::string("BLAKE2b-512 indisponible"));
  return digest;
}

std::string_view as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

common::Expected<MinisignPublicKey, std::string> parse_public_key(std::string_view file_text) {
  const auto lines = lines_of(file_text);
  if (lines.size() != 2 || !lines[0].starts_with(untrusted_prefix))
    return common::Unexpected(
        std::string("un fichier de clé publique minisign a deux lignes, un commentaire puis la clé"));
  const auto decoded = common::base64_decode_strict(lines[1]);
  // 42 is 2 bytes of algorithm, 8 of key id and 32 of key; the fixed offsets below rest on this
  // test.
  if (!decoded || decoded->size() != 42)
    return common::Unexpected(std::string("ligne de clé qui n'est pas une clé minisign"));
  // A key has this one mark whichever form its signatures take; "ED" is accepted in signatures
  // only.
  if (!decoded->starts_with("Ed")) return common::Unexpected(std::string("algorithme de clé inconnu"));
  MinisignPublicKey key;
  copy_bytes(std::string_view(*decoded).substr(2, 8), key.key_id);
  copy_bytes(std::string_view(*decoded).substr(10, 32), key.key);
  return key;
}

common::Expected<MinisignSignature, std::string> parse_signature(std::string_view file_text) {
  const auto lines = lines_of(file_text);
  // The count is tested first, so `lines[2]` is not touched in a shorter file.
  if (lines.size() != 4 || !lines[0].starts_with(untrusted_prefix) || !lines[2].starts_with(trusted_prefix))
    return common::Unexpected(
        std::string("un fichier de signature minisign a quatre lignes : commentaire, signature, commentaire de "
                    "confiance, signature "
                    "globale"));
  const auto signature = common::base64_decode_strict(lines[1]);
  // 74 is 2 bytes of form, 8 of key id and 64 of signature.
  if (!signature || signature->size() != 74)
    return common::Unexpected(std::string("ligne de signature qui n'est pas une signature minisign"));
  MinisignSignature parsed;
  // The case of the second letter alone tells the two forms apart, so the comparison must stay
  // case-sensitive.
  if (signature->starts_with("Ed")) {
    parsed.form = SignedForm::whole_file;
  } else if (signature->starts_with("ED")) {
    parsed.form = SignedForm::prehashed;
  } else {
    return common::Unexpected(std::string("algorithme de signature inconnu"));
  }
  copy_bytes(std::string_view(*signature).substr(2, 8), parsed.key_id);
  copy_bytes(std::string_view(*signature).substr(10, 64), parsed.signature);
  // Kept without its prefix, because the global signature covers the comment in that shape.
  parsed.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
  const auto global = common::base64_decode_strict(lines[3]);
  if (!global || global->size() != 64)
    return common::Unexpected(std::string("ligne de signature globale qui n'est pas une signature Ed25519"));
  copy_bytes(*global, parsed.global_signature);
  return parsed;
}

std::string key_id_text(const KeyId& id) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  // The bytes are walked backwards, but within a byte the high half comes first: 01 02 03 04 05 06
  // 07 08 reads "0807060504030201".
  for (auto byte = id.rbegin(); byte != id.rend(); ++byte) {
    text.push_back(digits[*byte >> 4]);
    text.push_back(digits[*byte & 0xf]);
  }
  return text;
}

common::Expected<void, std::string> verify_file(const MinisignPublicKey& key, const MinisignSignature& signature,
                                                int fd) {
  // The id only tells which key was meant and proves nothing by itself. Comparing it first names a
  // wrong key clearly and spares reading the file.
  if (key.key_id != signature.key_id)
    return common::Unexpected("signature faite avec une autre clé (" + key_id_text(signature.key_id) + ", " +
                              key_id_text(key.key_id) + " attendue)");
  // From here on both forms share one path: the message is either the digest or the file's own
  // bytes.
  auto message = signature.form == SignedForm::prehashed ? blake2b512_of(fd) : read_all(fd);
  if (!message) return common::Unexpected(std::move(message).error());
  if (common::ed25519_verify(key.key, as_text(signature.signature), *message) != common::Ed25519Check::valid)
    return common::Unexpected(std::string("signature invalide : le fichier téléchargé est altéré ou incomplet"));
  // The global message is the 64 raw signature bytes followed directly by the comment. The check
  // above says nothing about the comment; without this one it could be altered while the file
  // still passed, and callers that rely on its text would be misled.
  std::string global_message(as_text(signature.signature));
  global_message += signature.trusted_comment;
  if (common::ed25519_verify(key.key, as_text(signature.global_signature), global_message) !=
      common::Ed25519Check::valid)
    return common::Unexpected(std::string("signature invalide : le commentaire de confiance a été altéré"));
  return {};
}

}  // namespace orvane::updater
