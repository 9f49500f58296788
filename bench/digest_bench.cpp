// Hashing throughput of a large file, the hot path of checking an installation.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "common/digest.hpp"

namespace {

// Writes whole 64 KiB blocks, so a size that is not a multiple is rounded up; the 64 MiB used here
// is exactly 1024 blocks. The fixed seed gives the same bytes on each run.
std::filesystem::path make_file(std::size_t size) {
  const auto path = std::filesystem::temp_directory_path() / ("orvane-bench-" + std::to_string(::getpid()) + ".bin");
  std::ofstream out(path, std::ios::binary);
  std::mt19937_64 random(42);
  std::string block(1 << 16, '\0');
  for (std::size_t written = 0; written < size; written += block.size()) {
    for (auto& c : block) c = static_cast<char>(random());
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  // `out` is closed on return, so the caller hashes a fully flushed file.
  return path;
}

// Making and removing the file stay outside the timed loop. The file has just been written, so
// hashing normally reads it from the page cache rather than the disk.
void hash_file(benchmark::State& state, orvane::common::DigestKind kind) {
  const std::size_t size = 64u << 20;
  const auto path = make_file(size);
  for (auto _ : state) {
    auto digest = orvane::common::file_digest_hex(path, kind);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
  std::filesystem::remove(path);
}

void BM_Sha1File(benchmark::State& state) { hash_file(state, orvane::common::DigestKind::sha1); }
void BM_Sha256File(benchmark::State& state) { hash_file(state, orvane::common::DigestKind::sha256); }

}  // namespace

BENCHMARK(BM_Sha1File)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha256File)->Unit(benchmark::kMillisecond);
