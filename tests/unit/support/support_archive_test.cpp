#include "support/support_archive.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <fstream>

#include "common/files.hpp"
#include "fakes/fixed_clock.hpp"
#include "fakes/test_dirs.hpp"
#include "support/archive_leftovers.hpp"
#include "support/support_files.hpp"
#include "zip_entries.hpp"

namespace orvane::support {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::chrono::seconds now_secs{1'800'000'000};

// The DOS time and date of every central-directory entry, read from the bytes.
std::vector<std::pair<std::uint16_t, std::uint16_t>> central_dos_times(const std::string& bytes) {
  std::vector<std::pair<std::uint16_t, std::uint16_t>> times;
  const auto u16 = [&](std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8U));
  };
  for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4))
    times.emplace_back(u16(at + 12), u16(at + 14));
  return times;
}

class SupportArchive : public ::testing::Test {
 protected:
  SupportArchive() {
    fs::create_directories(root / "logs");
    fs::create_directories(root / "crash-reports");
    fs::create_directories(downloads);
  }

  void write(const fs::path& relative, const std::string& text, std::chrono::seconds age = 0s) {
    const fs::path path = root / relative;
    std::ofstream(path, std::ios::binary) << text;
    fs::last_write_time(path, std::chrono::file_clock::from_sys(clock.at) - age);
  }

  common::Result<fs::path> build(const SupportArchiveInput& input) {
    return build_support_archive(input, {.clock = clock,
                                         .launches = launches,
                                         .downloads_folder = [this]() -> std::optional<fs::path> {
                                           if (!has_downloads) return std::nullopt;
                                           return downloads;
                                         },
                                         .data_folder = [this]() -> common::Result<fs::path> { return data; }});
  }

  SupportArchiveInput signed_in() {
    return {.root = root, .secrets = {token}, .player = std::pair<std::string, std::string>{"Steve", "uuid-1"}};
  }

  testing::TempDir dir;
  fs::path root = dir / "game";
  fs::path downloads = dir / "Downloads";
  fs::path data = dir / "config" / "VozudaDezuzud";
  bool has_downloads = true;
  testing::FixedClock clock{now_secs};
  launch::LastLaunch launches;
  std::string token = "current-access-token-0123";
};

TEST_F(SupportArchive, PacksEntriesInOrderMaskedWithFixedDatesAndModes) {
  write("logs/latest.log", "joined with current-access-token-0123\n");
  write("logs/debug.log", "old --accessToken eyJhbGciOi.eyJzdWIi.c2ln\n");
  for (int i = 1; i <= 5; ++i)
    write("crash-reports/crash-" + std::to_string(i) + ".txt", "report", std::chrono::hours(i));
  write("crash-reports/crash-old.txt", "old", std::chrono::hours(24 * 8));
  write("crash-reports/crash-caps.TXT", "caps");
  fs::create_directories(root / "crash-reports" / "folder.txt");
  write("hs_err_pid42.log", "jvm");
  write("logs/hs_err_pid7.log", "misplaced");
  launches.record(root, launch::to_launch_time(std::chrono::system_clock::time_point(1'799'999'000s + 500ms)));

  const auto archive = build(signed_in());
  ASSERT_TRUE(archive) << archive.error().display();
  EXPECT_EQ(*archive, downloads / "orvane-journaux-1800000000.zip");
  const auto entries = read_zip(*archive);
  std::vector<std::string> names;
  for (const auto& entry : entries) {
    names.push_back(entry.name);
    EXPECT_EQ(entry.opsys, ZIP_OPSYS_UNIX);
    EXPECT_EQ(entry.attributes, 0100644U << 16U);
    EXPECT_EQ(entry.method, ZIP_CM_DEFLATE);
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"launcher.txt", "logs/latest.log", "logs/debug.log", "crash-reports/crash-1.txt",
                                      "crash-reports/crash-2.txt", "crash-reports/crash-3.txt", "hs_err_pid42.log"}));
  ASSERT_EQ(entries.size(), 7u);
  EXPECT_EQ(entries[0].text, "Orvane Valtrek launcher " ORVANE_VERSION
                             "\nJoueur : Steve\nUUID : uuid-1\n"
                             "Partie lancée à 1799999000 (secondes Unix)\n");
  EXPECT_EQ(entries[1].text, "joined with <masqué>\n");
  EXPECT_EQ(entries[2].text, "old --accessToken <masqué>\n");

  auto bytes = common::read_file(*archive);
  ASSERT_TRUE(bytes);
  const auto times = central_dos_times(*bytes);
  ASSERT_EQ(times.size(), 7u);
  for (const auto& [time, date] : times) {
    EXPECT_EQ(time, 0);
    EXPECT_EQ(date, (1 << 5) | 1);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(downloads), fs::directory_iterator()), 1)
      << "no temporary file is left beside the archive";
}

TEST_F(SupportArchive, WithNobodySignedInOnlyTheVersionLine) {
  write("logs/debug.log", "current-access-token-0123");
  has_downloads = false;
  const auto archive = build({.root = root, .secrets = {}, .player = std::nullopt});
  ASSERT_TRUE(archive) << archive.error().display();
  EXPECT_EQ(archive->parent_path(), data) << "without Downloads the data folder is created and used";
  const auto entries = read_zip(*archive);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].text, "Orvane Valtrek launcher " ORVANE_VERSION "\n");
  EXPECT_EQ(entries[1].name, "logs/debug.log");
  EXPECT_EQ(entries[1].text, "current-access-token-0123");
}

TEST_F(SupportArchive, NothingToShareCreatesNothing) {
  write("crash-reports/crash-old.txt", "old", std::chrono::hours(24 * 8));
  fs::create_symlink(dir / "elsewhere.log", root / "logs" / "latest.log");
  has_downloads = false;
  const auto archive = build(signed_in());
  ASSERT_FALSE(archive);
  EXPECT_EQ(archive.error().display(), "aucun journal à partager");
  EXPECT_FALSE(fs::exists(data));
}

TEST_F(SupportArchive, AFileThatCannotBeReadFailsTheExportAndLeavesNoArchive) {
  write("logs/latest.log", "fine");
  write("crash-reports/crash-1.txt", "report");
  ASSERT_EQ(::chmod((root / "crash-reports" / "crash-1.txt").c_str(), 0), 0);
  if (::access((root / "crash-reports" / "crash-1.txt").c_str(), R_OK) == 0) GTEST_SKIP() << "running as root";
  const auto archive = build(signed_in());
  ASSERT_FALSE(archive);
  EXPECT_TRUE(archive.error().display().starts_with("io: ")) << archive.error().display();
  EXPECT_TRUE(fs::is_empty(downloads));
}

TEST_F(SupportArchive, AnArchiveThatCannotBeWrittenFailsWithItsCause) {
  write("logs/latest.log", "fine");
  fs::create_directories(downloads / "orvane-journaux-1800000000.zip");
  const auto archive = build(signed_in());
  ASSERT_FALSE(archive);
  EXPECT_FALSE(archive.error().display().empty());
  EXPECT_EQ(std::distance(fs::directory_iterator(downloads), fs::directory_iterator()), 1);
}

TEST_F(SupportArchive, LeavesOutFoldersLinkedOutOfTheInstallation) {
  const fs::path outside = dir / "outside";
  fs::create_directories(outside / "logs");
  fs::create_directories(outside / "reports");
  std::ofstream(outside / "logs" / "latest.log") << "private log";
  std::ofstream(outside / "reports" / "crash-1.txt") << "private report";
  fs::last_write_time(outside / "reports" / "crash-1.txt", std::chrono::file_clock::from_sys(clock.at));
  fs::remove(root / "logs");
  fs::remove(root / "crash-reports");
  fs::create_directory_symlink(outside / "logs", root / "logs");
  fs::create_directory_symlink(outside / "reports", root / "crash-reports");
  write("hs_err_pid42.log", "jvm");
  // The installation folder itself may be reached through a link: the player chose it.
  fs::create_directory_symlink(root, dir / "game-link");

  const auto archive = build({.root = dir / "game-link", .secrets = {}, .player = std::nullopt});
  ASSERT_TRUE(archive) << archive.error().display();
  std::vector<std::string> names;
  for (const auto& entry : read_zip(*archive)) names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{"launcher.txt", "hs_err_pid42.log"}));
}

TEST_F(SupportArchive, MasksTokensInEntryNamesAndKeepsTheNamesApart) {
  write("crash-reports/crash-eyJhbGciOi.eyJzdWIi.c2lnMQ.txt", "first");
  write("crash-reports/crash-eyJhbGciOi.eyJzdWIi.c2lnMg.txt", "second", 1h);
  write("hs_err_pid42-current-access-token-0123.log", "jvm");
  const auto archive = build(signed_in());
  ASSERT_TRUE(archive) << archive.error().display();
  std::vector<std::string> names;
  for (const auto& entry : read_zip(*archive)) names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{"launcher.txt", "crash-reports/crash-<masqué>",
                                             "crash-reports/crash-<masqué> (2)", "hs_err_pid42-<masqué>.log"}));
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  return names;
}

TEST_F(SupportArchive, RemovesTheWorkFilesThatKilledExportsLeft) {
  write("logs/latest.log", "fine");
  fs::create_directories(data);
  std::ofstream(downloads / "orvane-journaux-1799999999.zip.Ab3dE9") << "partial";
  std::ofstream(data / "orvane-journaux-1700000000.zip.zzzzzz") << "partial";
  const std::vector<std::string> kept{"notes.zip.abcdef", "orvane-journaux-1.zip.abc", "orvane-journaux-1799999999.zip",
                                      "orvane-journaux-2.zip.LINKED"};
  for (const auto& name : kept) std::ofstream(downloads / name) << "kept";
  fs::remove(downloads / "orvane-journaux-2.zip.LINKED");
  fs::create_symlink(dir / "elsewhere", downloads / "orvane-journaux-2.zip.LINKED");

  ASSERT_TRUE(build(signed_in()));
  auto expected = kept;
  expected.emplace_back("orvane-journaux-1800000000.zip");
  std::ranges::sort(expected);
  EXPECT_EQ(names_in(downloads), expected);
  EXPECT_TRUE(fs::is_empty(data)) << "the data folder, where earlier exports may have written, is swept too";
}

TEST_F(SupportArchive, KeepsTheWorkFileOfAnExportThatHoldsItsFolder) {
  write("logs/latest.log", "fine");
  std::ofstream(downloads / "orvane-journaux-1799999999.zip.Ab3dE9") << "being written";
  const auto other_export = hold_export_folder(downloads);
  ASSERT_TRUE(other_export);
  ASSERT_TRUE(build(signed_in()));
  EXPECT_EQ(names_in(downloads),
            (std::vector<std::string>{"orvane-journaux-1799999999.zip.Ab3dE9", "orvane-journaux-1800000000.zip"}));
}

TEST(SupportFiles, CollectsTheThreeNewestOfTheTestNewestFirst) {
  testing::TempDir dir;
  const auto now = std::chrono::file_clock::now();
  for (const auto& [name, age] : std::vector<std::pair<std::string, std::chrono::hours>>{
           {"a.txt", 3h}, {"b.txt", 1h}, {"c.txt", 2h}, {"d.txt", 5h}, {"e.log", 0h}}) {
    std::ofstream(dir / name) << name;
    fs::last_write_time(dir / name, now - age);
  }
  fs::create_symlink(dir / "b.txt", dir / "link.txt");
  auto folder = common::open_folder(dir.path());
  ASSERT_TRUE(folder);
  const auto files = collect_support_files(*folder, now - 4h, [](std::string_view n) { return n.ends_with(".txt"); });
  std::vector<std::string> names;
  for (const auto& file : files) names.push_back(file.name);
  EXPECT_EQ(names, (std::vector<std::string>{"b.txt", "c.txt", "a.txt"}));
}

}  // namespace
}  // namespace orvane::support
