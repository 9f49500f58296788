/*
 * Runs lists of download jobs against a fake HTTPS server and checks what reaches the disk, which
 * requests the server saw, how long the run waited between attempts and which progress events it
 * sent. A test serves or scripts answers by path, builds a JobList of URL, destination and
 * expected SHA-1, and passes it to run_download_jobs with a context from the fixture. Cases inside
 * one test share the server's request log and the temporary folder, so they use their own paths or
 * compare counts taken before and after. Handlers run on the server's side while the test thread
 * waits in the run, so the state they share is locked or copied.
 */
#include "minecraft/download_run.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

#include "common/digest.hpp"
#include "common/files.hpp"
#include "fakes/fake_app.hpp"
#include "fakes/fake_https_server.hpp"
#include "fakes/fake_sleeper.hpp"
#include "fakes/test_dirs.hpp"

namespace orvane::minecraft {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::FakeRequest;
using testing::FakeResponse;

// The tail of i % 7 letters makes sizes vary too: index 0 gives "file number 0" and index 8 gives
// "file number 8x". Tests rebuild the expected bytes from the index alone.
std::string content_of(std::size_t i) { return "file number " + std::to_string(i) + std::string(i % 7, 'x'); }

// A stream creates no folders, so the parents come first. The temporary stream closes at the end
// of its statement, which puts the bytes in the file before the caller goes on. Opening follows
// links and truncates what was there.
void write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// An unreadable file gives a text that no body in these tests equals, so a comparison fails with a
// clear message instead of reading an empty result.
std::string read(const fs::path& path) {
  auto bytes = common::read_file(path);
  return bytes ? *bytes : "<missing>";
}

// The permission bits of the file at `path`, links followed.
unsigned mode_of(const fs::path& path) {
  // The mask drops the file type and leaves the nine rwx bits. A failed stat gives 0, which
  // differs from every mode the tests expect.
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// Every file below `folder` whose name ends in ".part".
std::vector<fs::path> leftovers(const fs::path& folder) {
  // Walking a folder that does not exist throws, so callers pass the root of the temporary folder
  // and not a destination that a failed job may never have created.
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.path().extension() == ".part") found.push_back(entry.path());
  return found;
}

// GoogleTest builds a new fixture for each test, so files, requests, events and waits never carry
// over between tests, but they do add up over the cases within one.
class DownloadRun : public ::testing::Test {
 protected:
  // The context holds pointers to the platform and to the fixture's sleeper, so both must live
  // until the run has returned. The extra CA file lets the client accept the fake server's
  // certificate.
  DownloadContext context(const platform::Platform& platform = platform::linux_platform()) {
    DownloadContext context;
    context.http.extra_ca_file = testing::TestCa::shared().ca_file();
    context.sleeper = &sleeper;
    context.platform = &platform;
    return context;
  }

  // `count` files served at /f/{i}, each a job for dir/{folder}/{i}.
  JobList served(std::size_t count, const std::string& folder) {
    // The list's name comes back as `file` in the progress payloads.
    JobList list("Java");
    for (std::size_t i = 0; i < count; ++i) {
      const std::string path = "/f/" + std::to_string(i);
      // Path and body depend only on the index, so serving the same index again for another folder
      // puts the same bytes at the same URL.
      server.serve(path, 200, content_of(i));
      (void)list.add({.url = server.url(path),
                      .dest = dir / folder / std::to_string(i),
                      .sha1 = common::sha1_hex_bytes(content_of(i)),
                      .executable = false});
    }
    return list;
  }

  // Sees only what was sent to the fixture's app; a test that makes its own FakeApp must read that
  // one's events itself.
  [[nodiscard]] std::vector<std::string> progress() const {
    std::vector<std::string> payloads;
    for (const auto& [event, payload] : app.host.events()) {
      EXPECT_EQ(event, "install-progress");
      payloads.push_back(payload);
    }
    return payloads;
  }

  // Declared first and so destroyed last, after the other members and after the locals of the test
  // body. A handler that may still be answering when its test ends must therefore own what it
  // uses.
  testing::FakeHttpsServer server;
  testing::TempDir dir;
  testing::FakeApp app;
  testing::RecordingSleeper sleeper;
};

// An event goes out at each twentieth finished job and at the last one: 45 jobs report 20, 40 and
// 45. With 20 jobs the two coincide and give one event, and an empty list gives none. Files that
// were already valid count as done like fetched ones.
TEST_F(DownloadRun, SendsProgressEveryTwentyJobsAndAtTheEnd) {
  struct Case {
    std::size_t jobs;
    bool already_present;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {0, false, {}},
      {19, false, {R"({"file":"Java","done":19,"total":19})"}},
      {20, false, {R"({"file":"Java","done":20,"total":20})"}},
      {45,
       false,
       {R"({"file":"Java","done":20,"total":45})", R"({"file":"Java","done":40,"total":45})",
        R"({"file":"Java","done":45,"total":45})"}},
      {45,
       true,
       {R"({"file":"Java","done":20,"total":45})", R"({"file":"Java","done":40,"total":45})",
        R"({"file":"Java","done":45,"total":45})"}},
  };
  int run = 0;
  for (const auto& c : cases) {
    // A new app for each case keeps the events of earlier cases out of the comparison.
    testing::FakeApp fresh;
    // Without a folder of its own, a case would find the files of the case before it already valid
    // and fetch nothing.
    const JobList list = served(c.jobs, "run" + std::to_string(run++));
    if (c.already_present)
      for (const auto& job : list.jobs()) write(job.dest, content_of(std::stoul(job.dest.filename().string())));
    // Taken after the files are written and before the run, because the log still holds the
    // requests of the earlier cases.
    const auto before = server.requests().size();
    ASSERT_TRUE(run_download_jobs(list, fresh.app, context())) << c.jobs;
    std::vector<std::string> payloads;
    for (const auto& [event, payload] : fresh.host.events()) payloads.push_back(payload);
    EXPECT_EQ(payloads, c.events) << c.jobs;
    // The destination's file name is the job's index, which is enough to work out the expected
    // bytes.
    for (const auto& job : list.jobs()) EXPECT_EQ(read(job.dest), content_of(std::stoul(job.dest.filename().string())));
    if (c.already_present) {
      EXPECT_EQ(server.requests().size(), before) << "valid files are not fetched again";
    }
  }
}

// A file is kept only if its digest matches, so "the cont" is fetched again although its name is
// right. A digest written in upper case must count as equal to the computed one, or each run would
// fetch valid files again.
TEST_F(DownloadRun, ChecksExistingFilesByDigestIgnoringCase) {
  struct Case {
    const char* name;
    std::string existing;
    bool uppercase_digest;
    bool fetched;
  };
  const Case cases[] = {
      {"valid", "the content", false, false},
      {"valid, digest in upper case", "the content", true, false},
      {"truncated", "the cont", false, true},
      {"missing", "", false, true},
  };
  server.serve("/x", 200, "the content");
  for (const auto& c : cases) {
    const fs::path dest = dir / c.name / "x.jar";
    // An empty `existing` means that no file is written at all, not that an empty one is.
    if (!c.existing.empty()) write(dest, c.existing);
    std::string digest = common::sha1_hex_bytes("the content");
    if (c.uppercase_digest)
      for (char& ch : digest) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    JobList list("Java");
    (void)list.add({.url = server.url("/x"), .dest = dest, .sha1 = digest, .executable = false});
    // All cases ask for the same URL, so only the difference tells whether this one fetched.
    const auto before = server.requests_to("/x").size();
    ASSERT_TRUE(run_download_jobs(list, app.app, context())) << c.name;
    EXPECT_EQ(read(dest), "the content") << c.name;
    EXPECT_EQ(server.requests_to("/x").size() - before, c.fetched ? 1u : 0u) << c.name;
  }
}

// What stands at the destination or at the temporary name must itself be replaced, never opened
// through. Following a link would change `outside`, and a plain open of a FIFO with no peer would
// block the run.
TEST_F(DownloadRun, ReplacesLinksAndFifosPlantedAtTheDestinationWithoutTouchingTheirTargets) {
  server.serve("/java", 200, "#!java");
  const fs::path outside = dir / "outside";
  struct Case {
    const char* name;
    std::function<void(const fs::path& dest)> plant;
  };
  const Case cases[] = {
      {"link at the temporary file", [&](const fs::path& dest) { fs::create_symlink(outside, part_path(dest)); }},
      {"link at the destination", [&](const fs::path& dest) { fs::create_symlink(outside, dest); }},
      {"FIFO at the destination", [](const fs::path& dest) { ASSERT_EQ(::mkfifo(dest.c_str(), 0644), 0); }},
  };
  ::umask(022);
  int round = 0;
  // The link's target once holds the expected content, once other content.
  for (const std::string outside_content : {"#!java", "precious"}) {
    // When the target already holds "#!java", a digest taken through the link matches. The link
    // must still give way to a regular file, so a matching digest alone is not enough to call the
    // job done.
    for (const auto& c : cases) {
      // Written again each round and narrowed to 0600, so that a write or a chmod that went
      // through the link shows in the checks below.
      write(outside, outside_content);
      ::chmod(outside.c_str(), 0600);
      // `round` runs on over both loops, giving the six combinations folders 0 to 5 and none of
      // them the remains of another.
      const fs::path dest = dir / std::to_string(round++) / "bin" / "java";
      fs::create_directories(dest.parent_path());
      c.plant(dest);
      JobList list("Java");
      (void)list.add(
          {.url = server.url("/java"), .dest = dest, .sha1 = common::sha1_hex_bytes("#!java"), .executable = true});
      const auto status = run_download_jobs(list, app.app, context());
      ASSERT_TRUE(status) << c.name << ": " << status.error().display();
      // symlink_status does not follow links, so a link left in place fails here even if its
      // target is a regular file.
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dest))) << c.name;
      EXPECT_EQ(read(dest), "#!java") << c.name;
      // Needs the umask of 022 set above: the execute bits for group and others must be present as
      // well as the owner's.
      EXPECT_EQ(mode_of(dest), 0755u) << c.name;
      EXPECT_EQ(read(outside), outside_content) << c.name;
      EXPECT_EQ(mode_of(outside), 0600u) << c.name;
      // Covers the link planted at the temporary name too, which must be gone after the run.
      EXPECT_TRUE(leftovers(dir.path()).empty()) << c.name;
    }
  }
}

// The folder is noticed before the transfer starts: the server sees no request, and what the
// folder holds survives.
TEST_F(DownloadRun, AFolderAtTheDestinationFailsTheJobAndIsKept) {
  server.serve("/x", 200, "the content");
  const fs::path dest = dir / "x.jar";
  // Writing a file below `dest` is what turns `dest` itself into a folder.
  write(dest / "inside", "kept");
  JobList list("Java");
  (void)list.add(
      {.url = server.url("/x"), .dest = dest, .sha1 = common::sha1_hex_bytes("the content"), .executable = false});
  const auto status = run_download_jobs(list, app.app, context());
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().display(), "io: Is a directory: " + dest.string());
  EXPECT_EQ(read(dest / "inside"), "kept");
  EXPECT_TRUE(server.requests_to("/x").empty());
  EXPECT_TRUE(leftovers(dir.path()).empty());
}

// A job gets four attempts with a wait between each two. One failure means one wait and two
// requests; three failures use all three waits and the fourth request succeeds; a fourth failure
// ends the run without another wait.
TEST_F(DownloadRun, RetriesAfterTheFixedWaitsThenGivesUpWithTheLastError) {
  struct Case {
    int failures;
    bool succeeds;
  };
  const std::vector<std::chrono::milliseconds> all_waits{500ms, 2000ms, 4500ms};
  for (const Case c : {Case{1, true}, Case{3, true}, Case{4, false}}) {
    testing::RecordingSleeper waits;
    const std::string path = "/retry/" + std::to_string(c.failures);
    server.serve(path, 200, "body");
    // The case that gives up gets 503 and the others 404, so client errors are shown to be retried
    // as well as server errors.
    server.fail_first(path, c.failures, c.failures == 4 ? 503 : 404);
    JobList list("Java");
    const fs::path dest = dir / ("retry" + std::to_string(c.failures));
    (void)list.add(
        {.url = server.url(path), .dest = dest, .sha1 = common::sha1_hex_bytes("body"), .executable = false});
    DownloadContext ctx = context();
    // Replaces the fixture's sleeper, whose record would add up over the cases.
    ctx.sleeper = &waits;
    const auto status = run_download_jobs(list, app.app, ctx);
    // At most three waits are taken from the front: 4 failures give min(4, 3) = 3, since nothing
    // follows the last attempt.
    const std::vector<std::chrono::milliseconds> expected(all_waits.begin(),
                                                          all_waits.begin() + std::min(c.failures, 3));
    EXPECT_EQ(waits.waits(), expected) << c.failures;
    if (c.succeeds) {
      ASSERT_TRUE(status) << status.error().display();
      EXPECT_EQ(read(dest), "body");
    } else {
      ASSERT_FALSE(status);
      EXPECT_EQ(status.error().display(), "téléchargement impossible (HTTP status 503 Service Unavailable for url (" +
                                              server.url(path) + ")) : " + server.url(path));
      EXPECT_FALSE(fs::exists(dest));
    }
    // One request more than the failures, capped at four: 1 failure gives 2 requests, 3 give 4,
    // and 4 still give 4.
    EXPECT_EQ(server.requests_to(path).size(), static_cast<std::size_t>(std::min(c.failures + 1, 4)));
  }
}

// Single documents are fetched without a job list but follow the same schedule, and a final
// failure carries the same text as a failed job, with the kind `message`.
TEST_F(DownloadRun, DocumentFetchesRetryTheSameWay) {
  auto client = common::HttpClient::create(context().http);
  ASSERT_TRUE(client);
  server.serve("/doc", 200, "document");
  server.fail_first("/doc", 3, 500);
  auto body = fetch_bytes_with_retry(*client, server.url("/doc"), sleeper);
  ASSERT_TRUE(body) << body.error().display();
  EXPECT_EQ(*body, "document");
  // Checked before the second fetch, which goes through the same sleeper and adds its own waits.
  EXPECT_EQ(sleeper.waits(), (std::vector<std::chrono::milliseconds>{500ms, 2000ms, 4500ms}));

  auto missing = fetch_bytes_with_retry(*client, server.url("/none"), sleeper);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), common::CommandError::Kind::message);
  EXPECT_EQ(missing.error().display(), "téléchargement impossible (HTTP status 404 Not Found for url (" +
                                           server.url("/none") + ")) : " + server.url("/none"));
  EXPECT_EQ(server.requests_to("/none").size(), 4u);
}

// The body is compared with the digest before it takes the destination's name, so a mismatch
// creates no new file and leaves an older one as it was.
TEST_F(DownloadRun, ADigestMismatchLeavesNothingBehind) {
  server.serve("/bad", 200, "what the server has");
  const fs::path fresh = dir / "v" / "fresh.jar";
  const fs::path kept = dir / "v" / "kept.jar";
  // These bytes match neither the expected digest nor the served body, so the job has to fetch,
  // and placing the wrong body would show.
  write(kept, "an older file");
  for (const fs::path& dest : {fresh, kept}) {
    JobList list("Java");
    (void)list.add({.url = server.url("/bad"),
                    .dest = dest,
                    .sha1 = common::sha1_hex_bytes("what we expect"),
                    .executable = false});
    const auto status = run_download_jobs(list, app.app, context());
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().display(), "SHA-1 invalide : " + server.url("/bad"));
  }
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_EQ(read(kept), "an older file");
  EXPECT_TRUE(leftovers(dir.path()).empty());
  EXPECT_TRUE(sleeper.waits().empty()) << "a wrong body is not retried";
  EXPECT_TRUE(progress().empty());
}

TEST_F(DownloadRun, FetchesOnlyOverHttpAndHttpsRedirectsIncluded) {
  const fs::path outside = dir / "outside.txt";
  // The digest in each job is that of this file, so a client that read it through a file URL would
  // pass the check and place a copy.
  write(outside, "local file");
  server.redirect("/to-file", "file://" + outside.string());
  server.redirect("/to-ftp", "ftp://127.0.0.1/x");
  // The first and last URLs name the other scheme directly; the middle two start on HTTPS and
  // reach it through a redirect, so checking only the first URL would not be enough.
  const std::string urls[] = {"file://" + outside.string(), server.url("/to-file"), server.url("/to-ftp"),
                              "gopher://127.0.0.1/x"};
  for (const std::string& url : urls) {
    JobList list("Java");
    const fs::path dest = dir / "fetched";
    (void)list.add({.url = url, .dest = dest, .sha1 = common::sha1_hex_bytes("local file"), .executable = false});
    const auto status = run_download_jobs(list, app.app, context());
    ASSERT_FALSE(status) << url;
    EXPECT_TRUE(status.error().display().starts_with("téléchargement impossible (")) << status.error().display();
    EXPECT_FALSE(fs::exists(dest)) << url;
  }
  EXPECT_TRUE(leftovers(dir.path()).empty());
}

// All 40 jobs share one URL but have their own destinations, so each makes its own request and the
// handler can count them in one place.
TEST_F(DownloadRun, KeepsSixteenRequestsInFlight) {
  std::mutex mutex;
  std::condition_variable arrived;
  int in_flight = 0;
  int most = 0;
  bool released = false;
  // Each request waits until sixteen are in flight together, so the most ever seen is the
  // client's limit and not an accident of timing.
  server.on("GET", "/slot", [&](const FakeRequest&) {
    // Handlers run at the same time and share the counters. Waiting on the condition gives up this
    // lock, which lets the other requests in to be counted.
    std::unique_lock lock(mutex);
    most = std::max(most, ++in_flight);
    // Stays true once set, so the 24 requests after the first sixteen pass straight through.
    if (in_flight >= 16) released = true;
    arrived.notify_all();
    // The time limit matters when fewer than sixteen ever arrive: the handlers then go on and the
    // test fails on the count instead of hanging.
    arrived.wait_for(lock, 5s, [&] { return released; });
    // Counted down before the answer leaves, so the request that takes over the freed slot is not
    // counted on top of this one.
    --in_flight;
    return FakeResponse{.status = 200, .body = "same", .headers = {}};
  });
  JobList list("Minecraft : ressources");
  for (int i = 0; i < 40; ++i)
    (void)list.add({.url = server.url("/slot"),
                    .dest = dir / std::to_string(i),
                    .sha1 = common::sha1_hex_bytes("same"),
                    .executable = false});
  ASSERT_TRUE(run_download_jobs(list, app.app, context()));
  EXPECT_EQ(most, 16);
  EXPECT_EQ(server.requests_to("/slot").size(), 40u);
  // The remote port tells connections apart: 40 requests from at most 16 ports means that
  // connections were used more than once.
  std::set<int> connections;
  for (const auto& request : server.requests_to("/slot")) connections.insert(request.remote_port);
  EXPECT_LE(connections.size(), 16u) << "connections are reused between files";
}

TEST_F(DownloadRun, TheFirstFailureCancelsTransfersInFlightAndStartsNoMore) {
  // Added first so that it is sure of one of the sixteen slots. The next fifteen held jobs fill
  // the others, and the last five of the twenty must never start.
  JobList list("Java");
  (void)list.add(
      {.url = server.url("/gone"), .dest = dir / "gone", .sha1 = common::sha1_hex_bytes("x"), .executable = false});
  for (int i = 0; i < 20; ++i) {
    const std::string path = "/held/" + std::to_string(i);
    server.never_answer(path);
    (void)list.add({.url = server.url(path),
                    .dest = dir / "held" / std::to_string(i),
                    .sha1 = common::sha1_hex_bytes("x"),
                    .executable = false});
  }
  // The failing job answers only once the fifteen other slots hold a request, so that the
  // failure finds transfers in flight. Held requests are never answered: the run can only
  // return by cancelling them.
  server.on("GET", "/gone", [&](const FakeRequest&) {
    // Sixteen requests are this one and the fifteen held ones. The deadline ends the wait if fewer
    // arrive, and the count of started jobs then fails.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (server.requests().size() < 16 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    return FakeResponse{.status = 404, .body = "", .headers = {}};
  });

  const auto status = run_download_jobs(list, app.app, context());
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().display(), "téléchargement impossible (HTTP status 404 Not Found for url (" +
                                          server.url("/gone") + ")) : " + server.url("/gone"));
  std::size_t started = 0;
  // Each held job has its own path, so adding up their requests counts the jobs that started,
  // without the failing one.
  for (int i = 0; i < 20; ++i) started += server.requests_to("/held/" + std::to_string(i)).size();
  EXPECT_EQ(started, 15u) << "the fifteen in flight were cancelled; jobs after the sixteenth never start";
  EXPECT_TRUE(leftovers(dir.path()).empty());
  EXPECT_TRUE(progress().empty());
}

// The platform in the context decides, not the machine the test runs on: the Windows platform
// leaves the file at 0644.
TEST_F(DownloadRun, MarksExecutablesOnlyWherePlatformsUseTheBit) {
  server.serve("/java", 200, "#!java");
  struct Case {
    const platform::Platform& platform;
    bool present_before;
    mode_t mode;
  };
  const Case cases[] = {
      {platform::linux_platform(), false, 0755},
      {platform::linux_platform(), true, 0755},
      {platform::windows_platform(), false, 0644},
  };
  ::umask(022);
  int n = 0;
  for (const auto& c : cases) {
    const fs::path dest = dir / std::to_string(n++) / "bin" / "java";
    // Written without execute bits but with the right bytes, so the run has to set the mode even
    // on a file it finds valid.
    if (c.present_before) write(dest, "#!java");
    JobList list("Java");
    (void)list.add(
        {.url = server.url("/java"), .dest = dest, .sha1 = common::sha1_hex_bytes("#!java"), .executable = true});
    ASSERT_TRUE(run_download_jobs(list, app.app, context(c.platform)));
    struct stat info {};
    ASSERT_EQ(::stat(dest.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, c.mode) << c.platform.os_name << " " << c.present_before;
  }
}

// Bytes that differ at every offset of a large file, so that a piece put in the wrong place
// shows.
std::string large_content(std::size_t size) {
  // The i / 251 term matters. i * 7 alone repeats every 256 bytes, so every 1 MiB piece would be
  // the same and swapped pieces would go unnoticed. With it, offset 0 holds 0 and offset 1048576
  // holds 81 (1048576 / 251 = 4177, and 4177 % 256 = 81).
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
  return bytes;
}

// Also the length of one range, as the expected headers show: bytes 0 to 1048575.
constexpr std::size_t mib = 1024 * 1024;

TEST_F(DownloadRun, FetchesALargeFileInRangesAndChecksTheWholeDigest) {
  // 3158073 bytes: three full ranges and a last one of 12345 bytes, which ends at offset 3158072
  // because both ends of a range count.
  const std::string content = large_content(3 * mib + 12345);
  server.serve("/big", 200, content, "application/octet-stream");
  struct Case {
    const char* name;
    std::string sha1;
    bool placed;
  };
  const Case cases[] = {{"right digest", common::sha1_hex_bytes(content), true},
                        {"wrong digest", common::sha1_hex_bytes("something else"), false}};
  for (const auto& c : cases) {
    const fs::path dest = dir / c.name / "big.jar";
    JobList list("Java");
    (void)list.add({.url = server.url("/big"), .dest = dest, .sha1 = c.sha1, .executable = false});
    const auto before = server.requests_to("/big").size();
    const auto status = run_download_jobs(list, app.app, context());
    // Ranges may arrive in any order, which a multiset ignores, while it still shows one that was
    // asked twice.
    std::multiset<std::string> ranges;
    const auto requests = server.requests_to("/big");
    // Skips the requests of the case before, which used the same URL.
    for (auto r = requests.begin() + static_cast<std::ptrdiff_t>(before); r != requests.end(); ++r)
      ranges.insert(r->header("Range"));
    EXPECT_EQ(ranges, (std::multiset<std::string>{"bytes=0-1048575", "bytes=1048576-2097151", "bytes=2097152-3145727",
                                                  "bytes=3145728-3158072"}))
        << c.name;
    if (c.placed) {
      ASSERT_TRUE(status) << status.error().display();
      // Compared inside EXPECT_TRUE so that a failure does not print megabytes of bytes.
      EXPECT_TRUE(read(dest) == content) << "the ranges are put together in order";
    } else {
      ASSERT_FALSE(status);
      EXPECT_EQ(status.error().display(), "SHA-1 invalide : " + server.url("/big"));
      EXPECT_FALSE(fs::exists(dest));
    }
  }
  EXPECT_TRUE(leftovers(dir.path()).empty());
  EXPECT_TRUE(sleeper.waits().empty());
}

// A 200 answer to a range request carries the whole file and must be taken as such, not as the
// piece asked for. Refusing the first range costs one request in all, so the other ranges must
// wait until the first answer shows that ranges work.
TEST_F(DownloadRun, TakesTheWholeFileFromAServerThatIgnoresRanges) {
  // Larger than what the network thread holds for a job before it pauses that transfer.
  const std::string content = large_content(9 * mib + 99);
  struct Case {
    const char* name;
    // Whether the server honours a range starting at this offset.
    std::function<bool(const std::string& range)> honours;
    std::size_t requests;
  };
  const Case cases[] = {
      {"never", [](const std::string&) { return false; }, 1},
      {"only the first", [](const std::string& range) { return range.starts_with("bytes=0-"); }, 10},
  };
  for (const auto& c : cases) {
    // `c` refers to the array element itself, so the pointer difference is the case's index. A
    // copy in the loop would break this.
    const std::string path = "/ignoring/" + std::to_string(&c - cases);
    // By value: the server may still be answering a range the run dropped once this ends.
    server.on("GET", path, [honours = c.honours, content](const FakeRequest& request) {
      // In the second case nine full ranges and one of 99 bytes make ten requests. Only the first
      // gets a partial answer; the others get the whole file, and the result must still be right.
      if (honours(request.header("Range"))) return testing::ranged_answer(request, 200, content, "text/plain");
      return FakeResponse{.status = 200, .body = content, .headers = {}};
    });
    const fs::path dest = dir / c.name;
    JobList list("Java");
    (void)list.add(
        {.url = server.url(path), .dest = dest, .sha1 = common::sha1_hex_bytes(content), .executable = false});
    const auto status = run_download_jobs(list, app.app, context());
    ASSERT_TRUE(status) << c.name << ": " << status.error().display();
    EXPECT_TRUE(read(dest) == content) << c.name;
    EXPECT_EQ(server.requests_to(path).size(), c.requests) << c.name;
  }
  EXPECT_TRUE(leftovers(dir.path()).empty());
}

// Only the second of three pieces is disturbed. A refused range is asked again whole; one cut
// after 1000 bytes goes on at 1048576 + 1000 = 1049576, keeping what had arrived.
TEST_F(DownloadRun, RetriesAFailedRangeFromWhereItStopped) {
  const std::string content = large_content(3 * mib);
  const std::string second = "bytes=1048576-2097151";
  struct Case {
    const char* name;
    int failures;                    // of the second range
    bool cut_short;                  // the first answer to it sends only its first 1000 bytes
    std::vector<std::string> asked;  // ranges of the second piece, in order
  };
  const Case cases[] = {
      {"fails once", 1, false, {second, second}},
      {"cut short", 0, true, {second, "bytes=1049576-2097151"}},
      {"fails four times", 4, false, {second, second, second, second}},
  };
  for (const auto& c : cases) {
    const std::string path = "/retry-range/" + std::to_string(&c - cases);
    // Shared with the server's handler, which may still be answering a range that the run
    // gave up on after this case has ended.
    struct Script {
      std::mutex mutex;
      int failures_left;
      bool cut;
    };
    const auto script = std::make_shared<Script>();
    script->failures_left = c.failures;
    script->cut = c.cut_short;
    server.on("GET", path, [script, content, second](const FakeRequest& request) {
      FakeResponse answer = testing::ranged_answer(request, 200, content, "text/plain");
      const std::lock_guard lock(script->mutex);
      if (request.header("Range") == second && script->failures_left > 0) {
        --script->failures_left;
        return FakeResponse{.status = 503, .body = "busy", .headers = {}};
      }
      // The exchange clears the flag as it reads it, so only the first answer to this range is
      // shortened.
      if (request.header("Range") == second && std::exchange(script->cut, false)) answer.body.resize(1000);
      return answer;
    });
    testing::RecordingSleeper waits;
    DownloadContext ctx = context();
    ctx.sleeper = &waits;
    const fs::path dest = dir / c.name;
    JobList list("Java");
    (void)list.add(
        {.url = server.url(path), .dest = dest, .sha1 = common::sha1_hex_bytes(content), .executable = false});
    const auto status = run_download_jobs(list, app.app, ctx);
    // The prefix "bytes=104" matches the starts 1048576 and 1049576 and leaves out those of the
    // other pieces, 0 and 2097152.
    std::vector<std::string> asked;
    for (const auto& request : server.requests_to(path))
      if (request.header("Range").starts_with("bytes=104")) asked.push_back(request.header("Range"));
    EXPECT_EQ(asked, c.asked) << c.name;
    if (c.failures < 4) {
      ASSERT_TRUE(status) << c.name << ": " << status.error().display();
      EXPECT_TRUE(read(dest) == content) << c.name;
      // A transfer that breaks off counts as a failed attempt just as a 503 does, so both cases
      // wait once.
      EXPECT_EQ(waits.waits(), std::vector<std::chrono::milliseconds>{500ms}) << c.name;
    } else {
      ASSERT_FALSE(status);
      EXPECT_EQ(status.error().display(), "téléchargement impossible (HTTP status 503 Service Unavailable for url (" +
                                              server.url(path) + ")) : " + server.url(path));
      EXPECT_EQ(waits.waits(), (std::vector<std::chrono::milliseconds>{500ms, 2000ms, 4500ms})) << c.name;
      EXPECT_FALSE(fs::exists(dest));
    }
  }
  EXPECT_TRUE(leftovers(dir.path()).empty());
  EXPECT_TRUE(progress().size() == 2u) << "one event for each placed file, none for the failed one";
}

// An empty file has no first byte, so no range of it can be satisfied. The run must fall back to a
// plain request instead of failing, and then place a file of size 0.
TEST_F(DownloadRun, AnEmptyFileIsAskedAgainWithoutARange) {
  server.serve("/empty", 200, "");
  const fs::path dest = dir / "empty";
  JobList list("Java");
  (void)list.add({.url = server.url("/empty"), .dest = dest, .sha1 = common::sha1_hex_bytes(""), .executable = false});
  const auto status = run_download_jobs(list, app.app, context());
  ASSERT_TRUE(status) << status.error().display();
  EXPECT_TRUE(fs::is_regular_file(dest));
  EXPECT_EQ(fs::file_size(dest), 0u);
  const auto requests = server.requests_to("/empty");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].header("Range"), "bytes=0-1048575");
  EXPECT_EQ(requests[1].header("Range"), "");
}

}  // namespace
}  // namespace orvane::minecraft
