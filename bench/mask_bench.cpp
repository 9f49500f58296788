// Masking throughput of the support archive's log reader, on one core, on an ordinary game
// log and on lines built to be slow (a JWT shape, a flag or a secret's start over and over,
// runs that never break, a sparse file), and the whole export of an ordinary log.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/clock.hpp"
#include "launch/crash_detection.hpp"
#include "support/log_masking.hpp"
#include "support/support_archive.hpp"

namespace {

namespace fs = std::filesystem;
using orvane::support::MaskedLogReader;

constexpr std::size_t log_bytes = std::size_t{32} << 20;
constexpr std::size_t long_line = std::size_t{1} << 20;

// Three parts joined by dots, 962 characters in all. It must stay above `secrets`, which copies
// it: globals in one file are initialised in order of definition.
const std::string access_token = "eyJhbGciOiJSUzI1NiJ9." + std::string(600, 'Q') + "." + std::string(340, 'S');
const std::vector<std::string> secrets{access_token, std::string(64, 'b'), "attestation-token-0123456789"};

// The process id keeps benchmarks running at the same time out of each other's folder, which
// `mask_file` deletes when it is done.
fs::path bench_folder() { return fs::temp_directory_path() / ("orvane-mask-bench-" + std::to_string(::getpid())); }

// Writes `log_bytes` of text made of `line` (given its number) over and over.
fs::path write_log(const std::function<std::string(std::size_t)>& line) {
  fs::create_directories(bench_folder() / "logs");
  const fs::path path = bench_folder() / "logs" / "latest.log";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::size_t written = 0;
  // Stops after the line that reaches `log_bytes`, so the file can be larger by up to one line.
  for (std::size_t number = 0; written < log_bytes; ++number) {
    const std::string text = line(number);
    out << text;
    written += text.size();
  }
  return path;
}

// Game-log lines: loading messages, warnings with class names and versions, stack traces,
// and now and then a command line or an address with a token.
std::string ordinary_line(std::size_t number) {
  // The generator lives on between calls, so a second log in the same process continues the
  // sequence and is not a copy of the first.
  static std::mt19937 draw(7);
  // The offsets of 10 keep each field at two digits: hours 10 to 23, minutes 10 to 59, seconds 10
  // to 58.
  const std::string time = "[" + std::to_string(10 + number % 14) + ":" + std::to_string(10 + number % 50) + ":" +
                           std::to_string(10 + number % 49) + "] ";
  switch (draw() % 8) {
    case 0:
      return time + "[Render thread/INFO]: Loaded " + std::to_string(draw() % 5000) + " recipes\n";
    case 1:
      return time + "[Worker-Main-" + std::to_string(draw() % 16) +
             "/WARN]: Unable to parse net.neoforged.fml.loading.moddiscovery version 1.21.1-" +
             std::to_string(draw() % 100) + ".2 (mod orvane_core)\n";
    case 2:
    case 3:
      return "\tat net.minecraft.world.level.Level.tick(Level.java:" + std::to_string(draw() % 900) +
             ") ~[client-1.21.1-20240808.144430-srg.jar%23200!/:?] {re:classloading,pl:accesstransformer:B}\n";
    case 4:
      // Needs both this draw (1 in 8) and this line number (1 in 64), so about one line in 512
      // carries the token.
      if (number % 64 == 4) return time + "[main/INFO]: [--username, Steve, --accessToken, " + access_token + "]\n";
      return time + "[main/INFO]: Connecting to play.orvane.example, 25565\n";
    case 5:
      if (number % 64 == 5) return time + "[HttpClient/DEBUG]: Authorization: Bearer%20eyJh.eyJzdWIi.c2ln+dXJl==\n";
      return time + "[Sound Library Loader/INFO]: Sound engine started, 255 channels\n";
    default:
      return time + "[Render thread/INFO]: Reloading ResourceManager: vanilla, mod_resources, orvane_textures.zip\n";
  }
}

// Takes over the log at `path`: the whole bench folder is removed at the end, so each call needs a
// newly written file.
void mask_file(benchmark::State& state, const fs::path& path) {
  std::vector<char> buffer(64 * 1024);
  std::size_t size = 0;
  for (auto _ : state) {
    // A new reader for each pass, since the previous one has been read to its end.
    MaskedLogReader reader(secrets);
    if (!reader.open(path)) state.SkipWithError("the log cannot be opened");
    for (;;) {
      auto got = reader.read(buffer.data(), buffer.size());
      // A read error ends the pass just as the end of the log does.
      if (!got || *got == 0) break;
      benchmark::DoNotOptimize(buffer.data());
    }
    size = fs::file_size(path);
  }
  // Counts at most `log_bytes` per pass, even where the last line took the file past it.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::min(size, log_bytes)));
  fs::remove_all(bench_folder());
}

// Repeats whole pieces only and stays under 1 MiB: an 8-character piece stops at 1,048,568
// characters, plus the line break.
std::string repeated(const std::string& piece) {
  std::string line;
  while (line.size() + piece.size() < long_line) line += piece;
  return line + "\n";
}

// The log is written while the arguments are evaluated, before the timed loop starts. The same
// holds for the benchmarks below that call `write_log`.
void BM_MaskOrdinaryLog(benchmark::State& state) { mask_file(state, write_log(ordinary_line)); }

void BM_MaskJwtShapes(benchmark::State& state) {
  const std::string line = repeated("eyJ.a.b ");
  mask_file(state, write_log([&](std::size_t) { return line; }));
}

void BM_MaskFlagValues(benchmark::State& state) {
  const std::string line = repeated("--accessToken=x ");
  mask_file(state, write_log([&](std::size_t) { return line; }));
}

void BM_MaskDotlessJwtStarts(benchmark::State& state) {
  // There is no dot anywhere, so many token starts appear but none gets a second part.
  const std::string line = repeated("eyJeyJeyJ");
  mask_file(state, write_log([&](std::size_t) { return line; }));
}

void BM_MaskSecretStarts(benchmark::State& state) {
  // Drops the token's last character, so a comparison with the secret agrees for 961 characters
  // and fails on the space.
  const std::string line = repeated(access_token.substr(0, access_token.size() - 1) + " ");
  mask_file(state, write_log([&](std::size_t) { return line; }));
}

void BM_MaskSeparatorsAfterFlags(benchmark::State& state) {
  // 64 separators follow each flag, and then comes the next flag instead of an ordinary value.
  const std::string line = repeated("--accessToken" + std::string(64, ';'));
  mask_file(state, write_log([&](std::size_t) { return line; }));
}

void BM_MaskSparseLog(benchmark::State& state) {
  fs::create_directories(bench_folder() / "logs");
  const fs::path path = bench_folder() / "logs" / "latest.log";
  std::ofstream(path, std::ios::binary | std::ios::trunc).close();
  // Extending the empty file makes it read as 32 MiB of zero bytes with no line break; file
  // systems with sparse files store no data for it.
  fs::resize_file(path, log_bytes);
  mask_file(state, path);
}

void BM_ExportOrdinaryLog(benchmark::State& state) {
  // Writes below `bench_folder()`, which is the root given to the export.
  write_log(ordinary_line);
  const fs::path downloads = bench_folder() / "Downloads";
  const orvane::launch::LastLaunch launches;
  for (auto _ : state) {
    auto archive = orvane::support::build_support_archive(
        {.root = bench_folder(), .secrets = secrets, .player = std::nullopt},
        {.clock = orvane::common::system_wall_clock(),
         .launches = launches,
         .downloads_folder = [&] { return std::optional<fs::path>(downloads); },
         .data_folder = [&]() -> orvane::common::Result<fs::path> { return downloads; }});
    if (!archive) state.SkipWithError("the export failed");
    // Removed inside the timed loop, so each pass starts without the previous archive; the removal
    // counts towards the time.
    fs::remove_all(downloads);
  }
  // The rate refers to the log's size, not the archive's.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log_bytes));
  fs::remove_all(bench_folder());
}

}  // namespace

BENCHMARK(BM_MaskOrdinaryLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskJwtShapes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskFlagValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskDotlessJwtStarts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskSecretStarts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskSeparatorsAfterFlags)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskSparseLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportOrdinaryLog)->Unit(benchmark::kMillisecond);
