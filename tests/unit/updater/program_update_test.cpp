/*
 * Runs whole launcher updates against a fake HTTPS server: download, size limits, signature check
 * and replacement of the program on disk. The fixture keeps the installed program alone in its own
 * folder, so a plain listing of that folder shows any temporary file left behind. release()
 * describes a signed offer and install() tries it as a launcher of version 1.2.9. After each
 * failure the program and its folder must be as before. The remaining tests cover the sweep of old
 * downloads, stopping a stalled transfer and a folder without write access.
 */
#include "updater/program_update.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <numeric>
#include <thread>
#include <vector>

#include "common/base64.hpp"
#include "common/files.hpp"
#include "fakes/fake_https_server.hpp"
#include "fakes/minisign_tool.hpp"
#include "fakes/test_dirs.hpp"
#include "updater/temporary_file.hpp"

namespace orvane::updater {
namespace {

namespace fs = std::filesystem;
using testing::FakeHttpsServer;
using testing::MinisignKeyPair;
using namespace std::chrono_literals;

const std::string old_bytes = "#!old launcher program\n";
// 200,021 bytes in all, the size that a release states by default.
const std::string new_bytes = std::string(200'000, 'n') + "new launcher program\n";

std::string bytes_of(const fs::path& path) {
  auto bytes = common::read_file(path);
  // A failed read becomes a text that matches neither program, so the comparison fails visibly
  // instead of reading an absent value.
  return bytes ? *bytes : std::string("(unreadable)");
}

class ProgramUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder);
    ASSERT_TRUE(common::write_file_atomic(program, old_bytes));
    // A distinctive mode, so that a test can tell whether the new file took it over.
    fs::permissions(program, fs::perms(0750));
    ASSERT_TRUE(common::write_file_atomic(signed_file, new_bytes));
    server.serve("/files/launcher", 200, new_bytes, "application/octet-stream");
  }

  // A release of version 1.3.0 served by the fake hub, signed by `key` as the operator signs
  // it, or with the trusted comment `comment`.
  Release release(const MinisignKeyPair& key, std::optional<std::uint64_t> size = new_bytes.size(),
                  const std::string& comment = "orvane-launcher 1.3.0") {
    Release made;
    made.version = "1.3.0";
    made.parsed_version = *parse_semantic_version(made.version);
    made.url = server.url("/files/launcher");
    // The offer carries the whole signature file in Base64. It is made from signed_file, not from
    // what the server sends, so a case can serve other bytes under a genuine signature.
    made.signature = common::base64_encode(key.sign(signed_file, comment));
    made.size = size;
    return made;
  }

  common::Status install(const Release& offered, std::stop_token stop = {}) {
    // The fake server's certificate comes from the test authority, which has to be added for the
    // connection to be accepted.
    common::HttpOptions options;
    options.extra_ca_file = testing::TestCa::shared().ca_file();
    // The callbacks record each announced size and add up the bytes received, so tests can compare
    // both with the real length.
    return install_release(options, offered, {program, *parse_semantic_version("1.2.9"), trusted.public_key_base64()},
                           {[&](std::optional<std::uint64_t> expected) { started.push_back(expected); },
                            [&](std::uint64_t bytes) { received += bytes; }, std::move(stop)});
  }

  // The program as it was, and nothing else in its folder.
  void expect_untouched() {
    EXPECT_EQ(bytes_of(program), old_bytes);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"orvane-launcher"});
  }

  testing::TempDir dir;
  fs::path folder = dir / "bin";
  fs::path program = folder / "orvane-launcher";
  // Lies outside the program's folder, so it does not appear when that folder is listed.
  fs::path signed_file = dir / "release";
  MinisignKeyPair trusted{dir.path()};
  FakeHttpsServer server;
  std::vector<std::optional<std::uint64_t>> started;
  std::uint64_t received = 0;
};

TEST_F(ProgramUpdate, PutsTheVerifiedFileInPlaceWithTheProgramsMode) {
  // What a launcher killed during an earlier download left: it goes as well.
  ASSERT_TRUE(common::write_file_atomic(folder / ".orvane-launcher.update-Xy12Z9", "half a download"));
  const auto installed = install(release(trusted));
  ASSERT_TRUE(installed) << installed.error().display();
  EXPECT_EQ(bytes_of(program), new_bytes);
  EXPECT_EQ(fs::status(program).permissions(), fs::perms(0750));
  // One start is reported, with the size the release stated.
  EXPECT_EQ(started, (std::vector<std::optional<std::uint64_t>>{new_bytes.size()}));
  EXPECT_EQ(received, new_bytes.size());
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++entries;
  // Only the program remains: the old half download and this install's own temporary file are both
  // gone.
  EXPECT_EQ(entries, 1u);
}

TEST_F(ProgramUpdate, AFailureLeavesTheProgramAndItsFolderAsTheyWere) {
  const MinisignKeyPair other{dir.path()};
  struct Case {
    const char* name;
    // A function and not a ready release, because some cases also change what the server sends
    // just before the install.
    std::function<Release()> offered;
    const char* failure;
  };
  const Case cases[] = {
      {"signed by another key", [&] { return release(other); },
       "mise à jour refusée : signature faite avec une autre clé"},
      // The running build, validly signed for its own version, offered as a newer one.
      {"signed for another version", [&] { return release(trusted, new_bytes.size(), "orvane-launcher 1.2.9"); },
       "mise à jour refusée : le fichier signé n'est pas celui de la version 1.3.0 annoncée (commentaire de "
       "confiance attendu : « orvane-launcher 1.3.0 »)"},
      {"signed with minisign's default comment",
       [&] { return release(trusted, new_bytes.size(), "timestamp:1760000000\tfile:orvane-launcher"); },
       "mise à jour refusée : le fichier signé n'est pas celui de la version 1.3.0"},
      {"signed for a version that only begins the same",
       [&] { return release(trusted, new_bytes.size(), "orvane-launcher 1.3.0.1"); },
       "mise à jour refusée : le fichier signé n'est pas celui de la version 1.3.0"},
      {"stating more than the cap", [&] { return release(trusted, std::uint64_t{1'000'000'000'000}); },
       "la mise à jour annonce 1000000000000 octets, plus que la limite de 536870912 octets"},
      {"altered on the way",
       [&] {
         // The last letter is swapped and the length stays the same, so the size check cannot
         // notice and the signature has to.
         server.serve("/files/launcher", 200, new_bytes.substr(0, new_bytes.size() - 2) + "X\n");
         return release(trusted);
       },
       "mise à jour refusée : signature invalide : le fichier téléchargé est altéré ou incomplet"},
      {"cut short", [&] { return release(trusted, new_bytes.size() + 10); },
       "téléchargement de la mise à jour incomplet"},
      {"cut short, no size stated",
       [&] {
         server.serve("/files/launcher", 200, new_bytes.substr(0, 1000));
         return release(trusted, std::nullopt);
       },
       "mise à jour refusée : signature invalide"},
      {"longer than stated", [&] { return release(trusted, 1000); }, "la mise à jour dépasse la taille annoncée"},
      {"not found",
       [&] {
         server.serve("/files/launcher", 404, "gone");
         return release(trusted);
       },
       "réseau: HTTP status 404"},
      {"not newer",
       [&] {
         Release older = release(trusted);
         // The same version as the running launcher, so this shows that equal is not newer.
         older.version = "1.2.9";
         older.parsed_version = *parse_semantic_version("1.2.9");
         return older;
       },
       "la version 1.2.9 n'est pas plus récente que celle du launcher"},
      {"signature that is not Base64",
       [&] {
         Release broken = release(trusted);
         // An exclamation mark is outside the Base64 alphabet, so the signature cannot be decoded.
         broken.signature += "!";
         return broken;
       },
       "signature de la mise à jour illisible"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to come before c.offered(), which may replace this answer; afterwards it would undo the
    // case's own setup.
    server.serve("/files/launcher", 200, new_bytes, "application/octet-stream");
    const auto installed = install(c.offered());
    ASSERT_FALSE(installed);
    // Only the beginning is compared, since some messages go on with more detail.
    EXPECT_TRUE(installed.error().display().starts_with(c.failure)) << installed.error().display();
    expect_untouched();
  }
}

// Only the leftovers of downloads whose launcher is gone: a download still running holds
// the lock of its file, and nothing that merely looks alike is touched.
TEST_F(ProgramUpdate, TheSweepRemovesUnheldDownloadsBesideTheProgramOnly) {
  const fs::path outside = dir / "outside";
  ASSERT_TRUE(common::write_file_atomic(outside, "not ours"));
  // The first two names fit the pattern but are a link and a folder, not plain files. The others
  // miss it by the length or characters of the six-character ending, by the program's name or by
  // the leading dot.
  const std::vector<std::string> kept = {
      ".orvane-launcher.update-Link01", ".orvane-launcher.update-Dir001", ".orvane-launcher.update-toolong",
      ".orvane-launcher.update-ab-12",  ".other.update-AbC123",           "orvane-launcher.update-AbC123"};
  // The link points outside the folder, so the last check can show that the sweep did not reach
  // through it.
  fs::create_symlink(outside, folder / kept[0]);
  fs::create_directory(folder / kept[1]);
  // Starts at 2 because the first two names were just made as a link and a folder.
  for (std::size_t at = 2; at < kept.size(); ++at) ASSERT_TRUE(common::write_file_atomic(folder / kept[at], "x"));
  for (const char* name : {".orvane-launcher.update-AbC123", ".orvane-launcher.update-000000"})
    ASSERT_TRUE(common::write_file_atomic(folder / name, "a killed download"));
  // Stays in scope to the end of the test, so its lock is still held while the sweep runs.
  auto live = TemporaryFile::beside(program);
  ASSERT_TRUE(live);

  remove_leftovers_beside(program);

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::vector<std::string> expected = kept;
  expected.push_back("orvane-launcher");
  expected.push_back(live->path().filename().string());
  // A directory is listed in no fixed order, so both lists are sorted before they are compared.
  std::sort(names.begin(), names.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  EXPECT_EQ(bytes_of(outside), "not ours");
}

// Closing the launcher stops its download: a server that sends nothing must not hold the
// install until the transfer's stall limit.
TEST_F(ProgramUpdate, AStopEndsADownloadThatReceivesNothing) {
  server.never_answer("/files/stalled");
  Release offered = release(trusted);
  offered.url = server.url("/files/stalled");
  std::stop_source stop;
  // The install blocks while the server is silent, so it runs on its own thread and this one can
  // ask for the stop.
  auto installing = std::async(std::launch::async, [&] { return install(offered, stop.get_token()); });
  // Waits up to ten seconds for the request to arrive, so that the stop hits a transfer under way
  // and not one yet to begin.
  for (const auto limit = std::chrono::steady_clock::now() + 10s;
       server.requests_to("/files/stalled").empty() && std::chrono::steady_clock::now() < limit;)
    std::this_thread::sleep_for(5ms);
  ASSERT_EQ(server.requests_to("/files/stalled").size(), 1u);
  stop.request_stop();
  ASSERT_EQ(installing.wait_for(10s), std::future_status::ready) << "still waiting for the stalled transfer";
  const auto installed = installing.get();
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().display(), "téléchargement de la mise à jour interrompu");
  expect_untouched();
}

// A folder the player may not write: the program of a system package. Root writes
// anywhere, so as root the install runs in a child that became an ordinary user.
TEST_F(ProgramUpdate, AFolderThePlayerCannotWriteIsSaidPlainly) {
  // Signed while the folders still have their usual modes and before the fork, so the child only
  // has to install.
  const Release offered = release(trusted);
  fs::permissions(folder, fs::perms(0555));
  // The child may run as another user, who must be able to pass through the outer folder to reach
  // the program.
  fs::permissions(dir.path(), fs::perms(0755));
  int answer[2];
  ASSERT_EQ(::pipe(answer), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child reports through the pipe and leaves by _exit, so no destructor runs there and the
  // temporary folder stays for the parent.
  if (child == 0) {
    ::close(answer[0]);
    // The group goes first, because once the user id is given up the process may no longer change
    // its group. Exit code 3 makes the parent's status check fail.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    const auto installed = install(offered);
    // An install that wrongly succeeds sends an empty text, which the parent's comparison then
    // rejects.
    const std::string text = installed ? std::string() : installed.error().display();
    (void)!::write(answer[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(answer[1]);
  std::string text;
  char buffer[512];
  // Reading ends when no write end is open any more, which is why the parent closed its own copy
  // before this loop.
  for (ssize_t got; (got = ::read(answer[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(got));
  ::close(answer[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Restored before the assertions, which may end the test early, so that the folder can still be
  // cleaned up.
  fs::permissions(folder, fs::perms(0755));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(text, "le dossier du launcher (" + folder.string() +
                      ") n'est pas modifiable par votre compte : s'il a été installé par le système, mettez-le à jour "
                      "avec le gestionnaire de paquets");
  expect_untouched();
  // The folder is checked before anything is downloaded, so the server saw no request.
  EXPECT_TRUE(server.requests_to("/files/launcher").empty());
}

}  // namespace
}  // namespace orvane::updater
