/*
 * Checks two patches that rewrite lines of the game's TOML files: one forces the early window
 * provider to orvaneboot, the other swaps loopback addresses for the configured ones. Both work in
 * place on a folder, so the tests judge them by the file afterwards: its text, its modification
 * time, its permissions or its kind. fml() and client() do the whole round of writing, patching
 * and reading for text cases, while pinned_files() runs both patches through the same file-system
 * cases.
 */
#include "launch/pinned_config.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <vector>

#include "common/files.hpp"
#include "fakes/fifo.hpp"
#include "fakes/test_dirs.hpp"

namespace orvane::launch {
namespace {

namespace fs = std::filesystem;

// The first value replaces serverAddress, the second proxyApiUrl.
const ClientAddresses addresses{"play.orvane.example", "https://api.orvane.example"};

class PinnedConfig : public ::testing::Test {
 protected:
  // The mods folder is not created here: it appears with the first jar a test puts in it.
  PinnedConfig() { fs::create_directories(dir / "config"); }

  void put(const fs::path& relative, const std::string& text) {
    fs::create_directories((dir / relative).parent_path());
    std::ofstream(dir / relative, std::ios::binary) << text;
  }
  // A missing or unreadable file gives a marker text, so a comparison fails with a clear message
  // instead of dereferencing an empty result.
  std::string read(const fs::path& relative) {
    auto text = common::read_file(dir / relative);
    return text ? *text : "<absent>";
  }
  fs::file_time_type stamp(const fs::path& relative) { return fs::last_write_time(dir / relative); }

  // Each pinned file with a text that its patch rewrites, and the patch.
  struct Pinned {
    fs::path file;
    std::string rewritten;
    std::function<void()> patch;
  };
  // The boot jar is put in place because the fml patch does nothing without one. The patches
  // capture the fixture and must not outlive the test.
  std::vector<Pinned> pinned_files() {
    put("mods/orvane-boot-1.0.jar", "");
    return {{"config/fml.toml", "earlyWindowProvider = \"fmlearlywindow\"\n", [this] { patch_fml_toml(dir.path()); }},
            {"config/vozudadezuzud-client.toml", "serverAddress = \"localhost\"\n",
             [this] { patch_client_toml(dir.path(), addresses); }}};
  }

  // Runs the fml patch on `before` with a boot jar present; the file's content after it.
  std::string fml(const std::string& before) {
    put("mods/orvane-boot-1.0.jar", "");
    put("config/fml.toml", before);
    patch_fml_toml(dir.path());
    return read("config/fml.toml");
  }
  // No boot jar is put here: the client patch does not depend on one.
  std::string client(const std::string& before) {
    put("config/vozudadezuzud-client.toml", before);
    patch_client_toml(dir.path(), addresses);
    return read("config/vozudadezuzud-client.toml");
  }

  testing::TempDir dir;
};

// A name needs more than the bare prefix before ".jar", and upper and lower case differ in both
// prefix and extension.
TEST(BootModJar, PrefixesAndExtensionCount) {
  EXPECT_TRUE(is_boot_mod_jar("orvane-boot-1.0.jar"));
  EXPECT_TRUE(is_boot_mod_jar("orvaneboot-2.jar"));
  EXPECT_FALSE(is_boot_mod_jar("orvane-boot.jar"));
  EXPECT_FALSE(is_boot_mod_jar("orvaneboot.jar"));
  EXPECT_FALSE(is_boot_mod_jar("Orvane-boot-1.0.jar"));
  EXPECT_FALSE(is_boot_mod_jar("orvane-boot-1.0.zip"));
  EXPECT_FALSE(is_boot_mod_jar("orvane-boot-1.0.JAR"));
}

TEST_F(PinnedConfig, FmlTomlEdits) {
  struct Case {
    const char* before;
    const char* after;
  };
  // A rewrite turns CRLF into LF, drops the indentation of the replaced line and ends the file
  // with a newline. Without the key, the line is appended after trailing blank lines are dropped,
  // and an empty file gains an empty first line. The key is matched as a prefix, so
  // earlyWindowProviderX is replaced too, and a repeated key is replaced at each place.
  const Case cases[] = {
      {"a = 1\r\n    earlyWindowProvider = \"fmlearlywindow\"\r\nb = 2",
       "a = 1\nearlyWindowProvider = \"orvaneboot\"\nb = 2\n"},
      {"a = 1\n\n \n", "a = 1\nearlyWindowProvider = \"orvaneboot\"\n"},
      {"", "\nearlyWindowProvider = \"orvaneboot\"\n"},
      {"earlyWindowProviderX = 3\n", "earlyWindowProvider = \"orvaneboot\"\n"},
      {"earlyWindowProvider=\"x\"\nearlyWindowProvider = \"y\"\n",
       "earlyWindowProvider = \"orvaneboot\"\nearlyWindowProvider = \"orvaneboot\"\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(fml(c.before), c.after) << c.before;
}

TEST_F(PinnedConfig, FmlTomlAlreadyPinnedIsNotWritten) {
  // The indentation, trailing spaces and CRLF would all be lost in a rewrite; a line that already
  // has the right value must not trigger one.
  const std::string pinned = "x = 1\r\n  earlyWindowProvider = \"orvaneboot\"  \r\n";
  put("mods/orvaneboot-1.jar", "");
  put("config/fml.toml", pinned);
  const auto before = stamp("config/fml.toml");
  patch_fml_toml(dir.path());
  EXPECT_EQ(read("config/fml.toml"), pinned);
  // The time also catches a write that put the same bytes back.
  EXPECT_EQ(stamp("config/fml.toml"), before);
}

TEST_F(PinnedConfig, FmlTomlLeftAloneWithoutBootJarOrFileOrValidText) {
  // Neither name counts as a boot jar: the first has nothing after the prefix, the second starts
  // with a capital.
  put("mods/orvane-boot.jar", "");
  put("mods/Orvaneboot-1.jar", "");
  put("config/fml.toml", "a = 1\n");
  patch_fml_toml(dir.path());
  EXPECT_EQ(read("config/fml.toml"), "a = 1\n");

  fs::remove(dir / "config/fml.toml");
  // Now the jar is valid, so the missing file alone is what stops the patch.
  put("mods/orvaneboot-1.jar", "");
  patch_fml_toml(dir.path());
  EXPECT_FALSE(fs::exists(dir / "config/fml.toml")) << "never created";

  // The byte 0xFF never occurs in UTF-8, so the text is invalid and has to stay as it is, byte for
  // byte.
  const std::string invalid = "a = \xff\n";
  EXPECT_EQ(fml(invalid), invalid);
}

TEST_F(PinnedConfig, ClientLoopbackValuesAreReplaced) {
  // Case, port, brackets and missing spaces make no difference. The host is compared by its
  // beginning, so localhost.example.net is replaced as well.
  const char* replaced[] = {
      "serverAddress = \"127.0.0.1\"", "serverAddress = \"localhost:25565\"",
      "serverAddress = \"LOCALHOST\"", "serverAddress = \"[::1]:25565\"",
      "serverAddress = \"::1\"",       "serverAddress=localhost.example.net",
  };
  for (const char* line : replaced)
    EXPECT_EQ(client(std::string(line) + "\n"), "serverAddress = \"play.orvane.example\"\n") << line;
  EXPECT_EQ(client("proxyApiUrl = \"http://127.0.0.1:8080\"\n"), "proxyApiUrl = \"https://api.orvane.example\"\n");
  // Unlike the fml patch, this one keeps the line's indentation; the comment after the value is
  // lost.
  EXPECT_EQ(client("[net]\r\n\t  proxyApiUrl = \"localhost\" # dev\r\nother = 1"),
            "[net]\n\t  proxyApiUrl = \"https://api.orvane.example\"\nother = 1\n");
}

TEST_F(PinnedConfig, ClientOtherValuesAreNotWritten) {
  // The CRLF endings reveal any write, since a rewrite would make them LF. Left alone are foreign
  // hosts, an empty value, single quotes, a longer key, a commented line and invalid UTF-8.
  const char* kept[] = {
      "serverAddress = \"play.other.example\"\r\n",
      "serverAddress = \"\"\r\n",
      "serverAddress = '127.0.0.1'\r\n",
      "serverAddressOld = \"127.0.0.1\"\r\n",
      "# serverAddress = \"127.0.0.1\"\r\n",
      "serverAddress = \"127.0.0.1\"\xff\r\n",
  };
  for (const char* text : kept) EXPECT_EQ(client(text), text) << text;
  fs::remove(dir / "config/vozudadezuzud-client.toml");
  patch_client_toml(dir.path(), addresses);
  EXPECT_FALSE(fs::exists(dir / "config/vozudadezuzud-client.toml"));
}

TEST_F(PinnedConfig, ARewriteKeepsTheFilePermissionBits) {
  for (const auto& pinned : pinned_files()) {
    // Modes 0600 and 0666: under a common umask of 022 a newly created file would get 0644, which
    // differs from both.
    for (const fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                                 fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                     fs::perms::group_write | fs::perms::others_read | fs::perms::others_write}) {
      // The previous round left the file patched, so the original text is put back to force
      // another rewrite.
      put(pinned.file, pinned.rewritten);
      fs::permissions(dir / pinned.file, mode);
      pinned.patch();
      // Proves that a write took place; without one the mode would be unchanged anyway.
      EXPECT_NE(read(pinned.file), pinned.rewritten) << pinned.file;
      EXPECT_EQ(fs::status(dir / pinned.file).permissions(), mode) << pinned.file;
    }
  }
}

// A link is neither replaced nor written through, and a FIFO, a folder or a file over 1 MiB
// is left alone without waiting.
TEST_F(PinnedConfig, AnythingButARegularFileOfTextIsLeftAlone) {
  for (const auto& pinned : pinned_files()) {
    const fs::path path = dir / pinned.file;
    // The target holds text the patch would change, so writing through the link would show.
    put("elsewhere.toml", pinned.rewritten);
    fs::create_symlink(dir / "elsewhere.toml", path);
    pinned.patch();
    EXPECT_TRUE(fs::is_symlink(path)) << pinned.file;
    EXPECT_EQ(read("elsewhere.toml"), pinned.rewritten) << pinned.file;
    fs::remove(path);

    // The first line alone would be rewritten; the padding of 1,048,576 spaces takes the file past
    // the limit.
    const std::string large = pinned.rewritten + "#" + std::string(1 << 20, ' ') + "\n";
    put(pinned.file, large);
    pinned.patch();
    // A plain truth check keeps a failure from printing more than a mebibyte of text.
    EXPECT_TRUE(read(pinned.file) == large) << pinned.file << " was rewritten";
    fs::remove(path);

    fs::create_directory(path);
    pinned.patch();
    EXPECT_TRUE(fs::is_directory(path)) << pinned.file;
    fs::remove(path);

    testing::make_fifo(path);
    // Opening the FIFO in the ordinary way would block, so the patch has to return without doing
    // that.
    EXPECT_TRUE(testing::returns_despite_fifo(pinned.patch, {path})) << pinned.file;
    EXPECT_TRUE(fs::is_fifo(path)) << pinned.file;
    fs::remove(path);
  }
}

}  // namespace
}  // namespace orvane::launch
