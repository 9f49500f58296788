#pragma once
// Running benchmark children and measuring each: wall time, CPU time and peak memory of
// the child processes alone, not of the benchmark that generated and serves the world.

#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace orvane::bench {

struct Measure {
  double wall = 0;  // seconds
  double cpu = 0;   // user + system seconds
  long peak_kib = 0;
  bool ok = false;

  Measure& operator+=(const Measure& other);
};

// Peak memory of a child counts the memory of whoever spawned it (Linux keeps the high-water
// mark across exec), so children are spawned by a small helper forked before the world is
// generated: construct it first. Each `run` starts the commands side by side (with `env`
// added to the environment) and waits for all; the peak is the largest child's.
class Spawner {
 public:
  Spawner();
  ~Spawner();
  Spawner(const Spawner&) = delete;
  Spawner& operator=(const Spawner&) = delete;

  Measure run(const std::vector<std::vector<std::string>>& commands, const std::vector<std::string>& env = {});

 private:
  pid_t pid_ = -1;
  std::FILE* requests_ = nullptr;
  std::FILE* answers_ = nullptr;
};

void write_text(const std::filesystem::path& path, const std::string& text);
void print(const char* what, const Measure& measure);

}  // namespace orvane::bench
