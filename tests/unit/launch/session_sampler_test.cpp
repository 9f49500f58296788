/*
 * Covers the telemetry of one game session: reading the stats file the game writes, reading its
 * options text, and the sampler that follows a child to its end and stores at most one JSON
 * record. The sampler tests run on one thread with fake time: each wait calls a hook that can
 * write files or end the fake child, and the sampler then looks at its game. The stats file is
 * both input and leftover, so the tests check when it is removed as well as what is read from it.
 */
#include "launch/session_sampler.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "fakes/fake_processes.hpp"
#include "fakes/fake_time.hpp"
#include "fakes/test_dirs.hpp"

namespace orvane::launch {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using common::Json;

// The eleven bins add up to 100 (10 + 20 + 30 + 40), which the reader requires. The unknown key
// `extra` does not make the text invalid.
const std::string valid_stats =
    R"({"v":1,"stutters_per_min":1.26,"fps_bins":[0,0,0,10,20,30,40,0,0,0,0],"gpu_vendor":"nvidia",)"
    R"("vram_gb":8,"fps_avg":60,"fps_low1":35,"shaders":false,"extra":true})";

class SessionFiles : public ::testing::Test {
 protected:
  // An ofstream does not create missing folders, so this one must exist before a test writes into
  // it.
  SessionFiles() { fs::create_directories(dir / "vozudadezuzud"); }
  void stats(const std::string& text) { std::ofstream(session_stats_path(dir.path()), std::ios::binary) << text; }
  testing::TempDir dir;
};

TEST_F(SessionFiles, StatsAreTakenWholeOrNotAtAll) {
  stats(valid_stats);
  const auto read = read_session_stats(dir.path());
  ASSERT_TRUE(read);
  // Only known fields come back, with `v` and `extra` dropped and the keys sorted. Stutters are
  // rounded to the nearest half: 1.26 doubled is 2.52, which rounds to 3 and gives 1.5.
  EXPECT_EQ(read->dump(), R"({"fps_avg":60,"fps_bins":[0,0,0,10,20,30,40,0,0,0,0],"fps_low1":35,)"
                          R"("gpu_vendor":"nvidia","shaders":false,"stutters_per_min":1.5,"vram_gb":8})");
  // Each pair spoils one fragment of the valid text, so the refusal comes from that change alone.
  // The third case has ten bins that still add up to 100, the fourth has eleven that add up to 99,
  // and the sixth adds up to 100 but holds a number written as 50.0.
  const std::pair<std::string, std::string> refused[] = {
      {R"("v":1)", R"("v":2)"},
      {R"("v":1)", R"("v":1.0)"},
      {"[0,0,0,10,20,30,40,0,0,0,0]", "[0,0,10,20,30,40,0,0,0,0]"},
      {"[0,0,0,10,20,30,40,0,0,0,0]", "[0,0,0,10,20,30,39,0,0,0,0]"},
      {"[0,0,0,10,20,30,40,0,0,0,0]", "[101,0,0,0,0,0,0,0,0,0,0]"},
      {"[0,0,0,10,20,30,40,0,0,0,0]", "[50.0,50,0,0,0,0,0,0,0,0,0]"},
      {R"("nvidia")", R"("NVIDIA")"},
      {R"("fps_avg":60)", R"("fps_avg":62)"},
      {R"("vram_gb":8,)", R"("vram_gb":48,)"},
      {R"("vram_gb":8,)", ""},
      {"1.26", "600.4"},
  };
  for (const auto& [from, to] : refused) {
    std::string text = valid_stats;
    text.replace(text.find(from), from.size(), to);
    stats(text);
    EXPECT_FALSE(read_session_stats(dir.path())) << text;
  }
  std::string null_vram = valid_stats;
  // The 11 is the length of the replaced text, key, colon and digit included. A null `vram_gb` is
  // accepted, while the missing key in the table above is refused.
  null_vram.replace(null_vram.find(R"("vram_gb":8)"), 11, R"("vram_gb":null)");
  stats(null_vram);
  EXPECT_TRUE(read_session_stats(dir.path()));
  std::string low = valid_stats;
  low.replace(low.find("1.26"), 4, "1.24");
  stats(low);
  EXPECT_EQ((*read_session_stats(dir.path()))["stutters_per_min"], 1.0);
  // JSON allows trailing spaces, so the size is the only reason for this refusal.
  stats(valid_stats + std::string(5000 - valid_stats.size(), ' '));
  EXPECT_FALSE(read_session_stats(dir.path())) << "over 4096 bytes, even when valid";
}

TEST(GameOptionsText, KeysRangesAndTheLaterLine) {
  // The fields of GameOptions stand in the order GUI scale, render distance, maximum fps, graphics
  // mode. A line ending in a carriage return and newline reads like the others.
  EXPECT_EQ(read_game_options_text("maxFps:260\nguiScale:0\r\ngraphicsMode:3\nrenderDistance:64\n"),
            (GameOptions{0, 64, 260, 3}));
  EXPECT_EQ(read_game_options_text("maxFps:0\nrenderDistance:1\nguiScale:-1\ngraphicsMode:4\n"), GameOptions{});
  // A space before the key makes the line unknown, whereas spaces around the value and a plus sign
  // are accepted. The last line needs no newline.
  EXPECT_EQ(read_game_options_text(" maxFps:60\nrenderDistance: 12   \nguiScale:+2"), (GameOptions{2, 12, {}, {}}));
  // The later line wins even when its value cannot be read, so 60 is not kept as a fallback.
  EXPECT_EQ(read_game_options_text("maxFps:60\nmaxFps:fast\n"), GameOptions{});
  std::string late(500, '\n');
  EXPECT_EQ(read_game_options_text(late + "maxFps:60\n"), GameOptions{}) << "only the first 500 lines count";
}

class Sampler : public ::testing::Test {
 protected:
  Sampler() { fs::create_directories(dir / "vozudadezuzud"); }

  SamplerServices services() {
    // One fake serves as sleeper and clock, so the sampler's waits are what moves the time it
    // measures. The callbacks capture by reference, so a test can change `peak` or `consent`
    // between sessions.
    return SamplerServices{.sleeper = time,
                           .clock = time,
                           .game = game,
                           .working_set = [&](platform::ProcessId) { return peak; },
                           .consent = [&] { return consent; },
                           .store_record = [&](Json record) { records.push_back(std::move(record)); },
                           .start_thread =
                               [](std::function<void()> body) {
                                 // The body runs to its end inside this call, so the records can
                                 // be checked as soon as the sampler's start returns.
                                 body();
                                 return true;
                               },
                           .poll = 1s,
                           .sample_every = 30s};
  }

  // Launches a child that runs for `length` and samples it, polled every second.
  void run_session(std::chrono::seconds length) {
    const auto start = time.now();
    sampling.child_number = testing::store_child(game, sampling.process);
    processes.children[sampling.process] = {platform::ChildPoll::State::running, 0};
    // The member hook is moved into this closure, so it serves one session and a test sets it
    // again for the next. It runs before the child is ended, so a stats file written at the last
    // wait is there when the sampler sees the end.
    time.on_wait = [this, start, length, writes = std::move(on_wait)] {
      if (writes) writes();
      if (time.now() - start >= length) processes.children[sampling.process] = {platform::ChildPoll::State::ended, 0};
    };
    start_session_sampler(sampling, services());
  }

  testing::TempDir dir;
  testing::FakeTime time;
  testing::FakeProcesses processes;
  RunningGame game{processes};
  SessionSampling sampling{42, 0, 6144, dir.path(), "1.0.0"};
  // Three GiB in bytes, which the record shows as `ram_peak_gb` 3.0.
  std::optional<std::uint64_t> peak = std::uint64_t{3} << 30U;
  bool consent = true;
  // Runs at each of the sampler's waits, before its game is looked at.
  std::function<void()> on_wait;
  std::vector<Json> records;
};

TEST_F(Sampler, DurationsRoundToFiveMinutesAndShortSessionsLeaveNothing) {
  // Minutes go to the nearest multiple of five: 120 s is 2 minutes and gives 0, 180 s is 3 and
  // gives 5, 419 s is just under 7 and gives 5, 480 s is 8 and gives 10. A record with 0 is still
  // stored; only below 120 s is there none.
  const std::pair<int, int> sessions[] = {{120, 0}, {180, 5}, {419, 5}, {480, 10}};
  for (const auto& [seconds, minutes] : sessions) {
    records.clear();
    run_session(std::chrono::seconds(seconds));
    ASSERT_EQ(records.size(), 1u) << seconds;
    EXPECT_EQ(records[0]["duration_min"], minutes) << seconds;
  }
  records.clear();
  std::ofstream(session_stats_path(dir.path())) << valid_stats;
  run_session(119s);
  EXPECT_TRUE(records.empty());
  EXPECT_FALSE(fs::exists(session_stats_path(dir.path()))) << "removed all the same";
}

TEST_F(Sampler, TheRecordCarriesMemoryStatsAndOptions) {
  std::ofstream(dir / "options.txt") << "maxFps:120\nguiScale:3\n";
  // Allocated memory is divided by 1024 and rounded to the nearest half: 4864 gives 4.75 and then
  // 5.0, while 4800 further down gives 4.6875 and then 4.5.
  sampling.ram_mb = 4864;
  run_session(600s);
  ASSERT_EQ(records.size(), 1u);
  // With no stats file, `fps` is null rather than absent, and so are the options that options.txt
  // does not set.
  EXPECT_EQ(records[0].dump(), R"({"duration_min":10,"fps":null,"graphics":null,"gui_scale":3,"max_fps":120,)"
                               R"("pack":"1.0.0","ram_alloc_gb":5.0,"ram_peak_gb":3.0,"render_distance":null})");
  sampling.ram_mb = 4800;
  // The game writes its stats while it runs (the launch removed any older file).
  on_wait = [this] { std::ofstream(session_stats_path(dir.path())) << valid_stats; };
  run_session(600s);
  EXPECT_FALSE(fs::exists(session_stats_path(dir.path())));
  EXPECT_EQ(records[1]["ram_alloc_gb"], 4.5);
  EXPECT_EQ(records[1]["fps"]["fps_avg"], 60);
}

TEST_F(Sampler, NoConsentNoProcessOrAWithdrawalLeaveNoRecord) {
  std::ofstream(session_stats_path(dir.path())) << valid_stats;
  consent = false;
  run_session(600s);
  EXPECT_FALSE(fs::exists(session_stats_path(dir.path()))) << "a leftover stats file goes at every launch";
  consent = true;
  peak.reset();
  run_session(600s);
  // Nothing clears `records` between the two runs, so this covers both the session without consent
  // and the one whose memory could never be read.
  EXPECT_TRUE(records.empty());
}

// The first game ends and a second one is launched before the first's sampler looks again:
// the first session ends with its own game, and the stats file the second game writes stays
// for the second's sampler.
TEST_F(Sampler, ALaunchRightAfterTheEndOfAGameLeavesThatSessionItsOwnLengthAndNotTheLatersStats) {
  const auto start = time.now();
  sampling.child_number = testing::store_child(game, 7);
  sampling.process = 7;
  processes.children[7] = {platform::ChildPoll::State::running, 0};
  bool relaunched = false;
  time.on_wait = [&] {
    const auto at = time.now() - start;
    if (at >= 600s && !relaunched) {
      relaunched = true;
      processes.children[7] = {platform::ChildPoll::State::ended, 0};
      // This question also records the end of child 7 before child 8 is stored. A failed ASSERT
      // inside the lambda would leave only the lambda, not the test.
      ASSERT_FALSE(game.is_game_running());  // the launch's own check
      (void)testing::store_child(game, 8);
      processes.children[8] = {platform::ChildPoll::State::running, 0};
      std::ofstream(session_stats_path(dir.path())) << valid_stats;
    }
    // The second game ends at 1200 s, so a sampler that followed the wrong child would still stop,
    // but would report 20 minutes instead of 10.
    if (at >= 1200s) processes.children[8] = {platform::ChildPoll::State::ended, 0};
  };
  telemetry_session_thread(sampling, services());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["duration_min"], 10);
  EXPECT_EQ(records[0]["fps"], nullptr) << "the first game's stats went with the second launch";
  EXPECT_TRUE(fs::exists(session_stats_path(dir.path()))) << "the second game's stats stay for its own sampler";
}

}  // namespace
}  // namespace orvane::launch
