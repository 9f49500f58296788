/*
 * Compares our minisign verification with the minisign tool and checks how strictly key and
 * signature files are parsed. Real key pairs sign a small file, and small helpers damage single
 * lines of the resulting texts. Each signature is then judged both by our_verdict, which parses,
 * opens and verifies in turn, and by the tool itself. The parsing test needs no verdict: it feeds
 * damaged texts straight to the two parsers.
 */
#include "updater/minisign.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "common/base64.hpp"
#include "common/files.hpp"
#include "fakes/minisign_tool.hpp"
#include "fakes/test_dirs.hpp"

namespace orvane::updater {
namespace {

using testing::MinisignKeyPair;

// Our verdict: empty when the signature holds, else the text of the failure.
std::string our_verdict(const std::string& key_file, const std::string& signature_file,
                        const std::filesystem::path& file) {
  const auto key = parse_public_key(key_file);
  // The prefixes tell a text that could not be parsed from a verification that failed, whose error
  // is returned bare.
  if (!key) return "key: " + key.error();
  const auto signature = parse_signature(signature_file);
  if (!signature) return "signature: " + signature.error();
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  const auto verified = verify_file(*key, *signature, fd);
  ::close(fd);
  return verified ? std::string() : verified.error();
}

// Replaces the `index`th line (from 0) of `text`.
std::string with_line(const std::string& text, std::size_t index, const std::string& line) {
  std::size_t start = 0;
  // Each pass moves start just past the next line feed, so the text must have at least index line
  // feeds.
  for (std::size_t i = 0; i < index; ++i) start = text.find('\n', start) + 1;
  // The replaced line's own line feed is kept: putting X at index 1 of "a\nb\nc\n" gives
  // "a\nX\nc\n".
  return text.substr(0, start) + line + text.substr(text.find('\n', start));
}

std::string line_of(const std::string& text, std::size_t index) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < index; ++i) start = text.find('\n', start) + 1;
  // Returns the line without its line feed, which must be there: index 1 of "a\nb\n" starts at 2,
  // ends at 3 and gives "b".
  return text.substr(start, text.find('\n', start) - start);
}

// Holds one small file and two key pairs. Verdicts are always asked for under the trusted key, so
// the other pair serves to make signatures that must be refused.
class Minisign : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(common::write_file_atomic(file, "the launcher's new program\n")); }
  testing::TempDir dir;
  std::filesystem::path file = dir / "program";
  MinisignKeyPair trusted{dir.path()};
  MinisignKeyPair other{dir.path()};
};

// Each case is judged by minisign itself as well: what it accepts we accept, what it
// refuses we refuse.
TEST_F(Minisign, AgreesWithMinisignOnEveryCase) {
  struct Case {
    const char* name;
    std::function<std::string()> signature;  // the signature file, made after the file is final
    std::function<void()> after_signing;     // a change to the file once signed
    const char* failure;                     // empty when the signature holds
  };
  const std::string comment = "timestamp:1760000000\tfile:program";
  // A third argument of true asks for the whole-file form instead of the prehashed one. The
  // altered files cover both a longer file, with one byte appended, and one of equal length, whose
  // final line feed became an exclamation mark. Where the trusted comment is changed, the file's
  // own signature still holds, so only the check on the comment can refuse it.
  const Case cases[] = {
      {"prehashed (ED)", [&] { return trusted.sign(file, comment); }, {}, ""},
      {"whole file (Ed)", [&] { return trusted.sign(file, comment, true); }, {}, ""},
      {"another key", [&] { return other.sign(file, comment); }, {}, "signature faite avec une autre clé"},
      {"altered file, ED", [&] { return trusted.sign(file, comment); },
       [&] { ASSERT_TRUE(common::append_to_file(file, "x")); }, "le fichier téléchargé est altéré ou incomplet"},
      {"altered file, Ed", [&] { return trusted.sign(file, comment, true); },
       [&] { ASSERT_TRUE(common::write_file_atomic(file, "the launcher's new program!")); },
       "le fichier téléchargé est altéré ou incomplet"},
      {"altered trusted comment",
       [&] { return with_line(trusted.sign(file, comment), 2, "trusted comment: timestamp:1760000000\tfile:other"); },
       {},
       "le commentaire de confiance a été altéré"},
      {"signature of another file under the same key",
       [&] {
         // The decoy has its own path, so the file under test stays unchanged and only the
         // signature belongs elsewhere.
         const auto decoy = dir / "decoy";
         EXPECT_TRUE(common::write_file_atomic(decoy, "something else"));
         return trusted.sign(decoy, comment);
       },
       {},
       "le fichier téléchargé est altéré ou incomplet"},
      {"truncated signature",
       [&] { return trusted.sign(file, comment).substr(0, 150); },
       {},
       "signature: un fichier de signature minisign a quatre lignes"},
      {"signature line cut short",
       [&] {
         const std::string signed_text = trusted.sign(file, comment);
         // A signature line is 74 bytes, or 100 Base64 characters. Its first 96 are still valid
         // Base64 but decode to 72 bytes, so the length check is what refuses it.
         return with_line(signed_text, 1, line_of(signed_text, 1).substr(0, 96));
       },
       {},
       "signature: ligne de signature qui n'est pas une signature minisign"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier case may have altered the file, so it is restored before this case signs it.
    ASSERT_TRUE(common::write_file_atomic(file, "the launcher's new program\n"));
    const std::string signature = c.signature();
    if (c.after_signing) c.after_signing();
    const std::string verdict = our_verdict(trusted.public_key_file(), signature, file);
    if (std::string(c.failure).empty()) {
      EXPECT_EQ(verdict, "");
    } else {
      EXPECT_TRUE(verdict.starts_with(c.failure) || verdict.find(c.failure) != std::string::npos) << verdict;
    }
    // The tool must judge after the alteration, so that both verdicts concern the same bytes.
    EXPECT_EQ(testing::minisign_accepts(trusted.public_key_path(), file, signature), verdict.empty());
  }
}

TEST_F(Minisign, ReadsTheFormsStrictly) {
  const std::string key = trusted.public_key_file();
  ASSERT_TRUE(parse_public_key(key));
  const std::string key_line = line_of(key, 1);
  // The decoded bytes let a case change the algorithm mark and encode again, so that the Base64
  // stays valid and only the mark is wrong.
  const auto decoded_key = common::base64_decode_strict(key_line);
  ASSERT_TRUE(decoded_key);
  // Each text breaks one rule of a form that was accepted just above. The short key keeps 40
  // characters, which decode cleanly to 30 bytes instead of the 42 a key needs.
  for (const std::string& bad : {
           key + "\n",                                                               // a second final line feed
           key + "extra\n",                                                          // a third line
           "comment: x\n" + key_line + "\n",                                         // not an untrusted comment
           with_line(key, 1, key_line + " "),                                        // space after the Base64
           with_line(key, 1, key_line.substr(0, 40)),                                // too short
           with_line(key, 1, common::base64_encode("Ex" + decoded_key->substr(2))),  // another algorithm
       }) {
    EXPECT_FALSE(parse_public_key(bad)) << bad;
  }

  const std::string signature = trusted.sign(file, "t");
  ASSERT_TRUE(parse_signature(signature));
  const auto decoded_signature = common::base64_decode_strict(line_of(signature, 1));
  ASSERT_TRUE(decoded_signature);
  // Here the lines broken are the trusted comment's prefix, the algorithm mark and the last
  // signature, whose 84 characters decode to 63 bytes instead of 64. A surplus line feed is
  // refused as well.
  for (const std::string& bad : {
           with_line(signature, 2, "trusted: t"),
           with_line(signature, 1, common::base64_encode("EX" + decoded_signature->substr(2))),
           with_line(signature, 3, line_of(signature, 3).substr(0, 84)),
           signature + "\n",
       }) {
    EXPECT_FALSE(parse_signature(bad)) << bad;
  }
  const auto parsed = parse_signature(signature);
  const auto parsed_key = parse_public_key(key);
  EXPECT_EQ(parsed->form, SignedForm::prehashed);
  EXPECT_EQ(parsed->trusted_comment, "t");
  // Equal ids tie a signature to its key before any cryptography is done.
  EXPECT_EQ(parsed->key_id, parsed_key->key_id);
  // minisign names its key by this id in the public-key file's comment.
  // minisign writes the id as a number, without leading zeros.
  std::string id = key_id_text(parsed_key->key_id);
  // The limit of size minus one keeps a digit when the id is all zeros: "00AB" becomes "AB", and
  // "0000" becomes "0", not an empty text.
  id.erase(0, std::min(id.find_first_not_of('0'), id.size() - 1));
  EXPECT_TRUE(line_of(key, 0).ends_with(" " + id)) << line_of(key, 0);
}

}  // namespace
}  // namespace orvane::updater
