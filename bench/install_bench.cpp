// Installation speed on loopback: installs a generated Minecraft version from the fake world
// into a fresh folder, then runs again over the installed folder, and measures beside each
// the reference the targets compare with:
//   - first run: `curl --parallel --parallel-max 16` fetching the same files from the same
//     server, then `sha1sum` checking them (target: within 1.5x);
//   - second run: the same files hashed by 16 `sha1sum` processes (target: within 1.2x).
// Every measured program runs as a child process, so its wall time, CPU time and peak
// memory are its own and not the fake server's.
//
// Usage: install_bench [small|realistic] [--keep]   (small is what CI runs)
// --keep holds the server and the work folder until Enter is pressed, and prints how to run
// the installation again over the installed folder (for profiling).

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "common/http_client.hpp"
#include "common/settings.hpp"
#include "fakes/fake_app.hpp"
#include "fakes/fake_https_server.hpp"
#include "fakes/fake_mojang.hpp"
#include "fakes/test_dirs.hpp"
#include "install_record/install_record.hpp"
#include "minecraft/install_minecraft.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace orvane;

struct Measure {
  double wall = 0;  // seconds
  double cpu = 0;   // user + system seconds
  long peak_kib = 0;
  bool ok = false;

  Measure& operator+=(const Measure& other) {
    wall += other.wall;
    cpu += other.cpu;
    peak_kib = std::max(peak_kib, other.peak_kib);
    ok = ok && other.ok;
    return *this;
  }
};

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extra_env) {
  std::vector<char*> argv;
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env_text(extra_env);
  for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
    std::perror(args[0].c_str());
    std::exit(2);
  }
  return pid;
}

// Runs the commands side by side and waits for all; the peak is the largest child's.
Measure run_all(const std::vector<std::vector<std::string>>& commands, const std::vector<std::string>& env = {}) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<pid_t> pids;
  for (const auto& command : commands) pids.push_back(spawn(command, env));
  Measure measure;
  measure.ok = true;
  for (const pid_t pid : pids) {
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    measure.cpu += seconds(usage.ru_utime) + seconds(usage.ru_stime);
    measure.peak_kib = std::max(measure.peak_kib, usage.ru_maxrss);
    measure.ok = measure.ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  measure.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return measure;
}

// Peak memory of a child counts the memory of whoever spawned it (Linux keeps the high-water
// mark across exec), so children are spawned by a small helper forked before the world is
// generated. It reads one request per line: {"commands": [[argv...]...], "env": [...]}, and
// answers one line: {"wall", "cpu", "peak_kib", "ok"}.
class Spawner {
 public:
  Spawner() {
    int to_child[2];
    int from_child[2];
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) std::exit(2);
    pid_ = ::fork();
    if (pid_ < 0) std::exit(2);
    if (pid_ == 0) {
      ::close(to_child[1]);
      ::close(from_child[0]);
      serve(to_child[0], from_child[1]);
      ::_exit(0);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    requests_ = ::fdopen(to_child[1], "w");
    answers_ = ::fdopen(from_child[0], "r");
  }
  ~Spawner() {
    std::fclose(requests_);
    std::fclose(answers_);
    ::waitpid(pid_, nullptr, 0);
  }
  Spawner(const Spawner&) = delete;
  Spawner& operator=(const Spawner&) = delete;

  Measure run(const std::vector<std::vector<std::string>>& commands, const std::vector<std::string>& env = {}) {
    const std::string request = nlohmann::json{{"commands", commands}, {"env", env}}.dump() + "\n";
    std::fputs(request.c_str(), requests_);
    std::fflush(requests_);
    const auto answer = nlohmann::json::parse(read_line(answers_));
    return {
        .wall = answer.at("wall"), .cpu = answer.at("cpu"), .peak_kib = answer.at("peak_kib"), .ok = answer.at("ok")};
  }

 private:
  static std::string read_line(std::FILE* in) {
    std::string line;
    for (int c = std::fgetc(in); c != EOF && c != '\n'; c = std::fgetc(in)) line += static_cast<char>(c);
    return line;
  }

  static void serve(int in_fd, int out_fd) {
    std::FILE* in = ::fdopen(in_fd, "r");
    std::FILE* out = ::fdopen(out_fd, "w");
    for (std::string line = read_line(in); !line.empty(); line = read_line(in)) {
      const auto request = nlohmann::json::parse(line);
      const Measure m = run_all(request.at("commands").get<std::vector<std::vector<std::string>>>(),
                                request.at("env").get<std::vector<std::string>>());
      const std::string answer =
          nlohmann::json{{"wall", m.wall}, {"cpu", m.cpu}, {"peak_kib", m.peak_kib}, {"ok", m.ok}}.dump() + "\n";
      std::fputs(answer.c_str(), out);
      std::fflush(out);
    }
  }

  pid_t pid_ = -1;
  std::FILE* requests_ = nullptr;
  std::FILE* answers_ = nullptr;
};

// The child: one installation into `root` with the settings of $ORVANE_SETTINGS.
int install_into(const std::string& root, const std::string& version) {
  auto client = common::http_client();
  if (!client) {
    std::cerr << client.error().display() << "\n";
    return 1;
  }
  testing::FakeApp app;
  auto record = install_record::new_install_record(root);
  auto java = minecraft::install_minecraft(*client, version, record, app.app, minecraft::standard_download_context());
  if (!java) {
    std::cerr << "install: " << java.error().display() << "\n";
    return 1;
  }
  return 0;
}

void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

void print(const char* what, const Measure& m) {
  std::printf("  %-44s wall %8.3f s   cpu %8.3f s   peak %8.1f MiB   %s\n", what, m.wall, m.cpu,
              static_cast<double>(m.peak_kib) / 1024.0, m.ok ? "ok" : "FAILED");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--install-into") == 0) return install_into(argv[2], argv[3]);
  const std::string size = argc > 1 ? argv[1] : "small";
  const bool keep = argc > 2 && std::strcmp(argv[2], "--keep") == 0;
  if ((size != "small" && size != "realistic") || (argc > 2 && !keep) || argc > 3) {
    std::cerr << "usage: install_bench [small|realistic] [--keep]\n";
    return 2;
  }

  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Spawner spawner;
  testing::FakeHttpsServer server;
  const auto generation_start = std::chrono::steady_clock::now();
  const testing::FakeMojang world(
      server, size == "small" ? testing::FakeMojangOptions::small() : testing::FakeMojangOptions::realistic());
  const auto& platform = platform::linux_platform();
  const auto files = world.files_for(platform);
  std::uint64_t bytes = 0;
  for (const auto& file : files) bytes += file.size;
  std::printf("install_bench %s: %zu files, %.1f MiB (world generated in %.1f s)\n", size.c_str(), files.size(),
              static_cast<double>(bytes) / 1024.0 / 1024.0,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - generation_start).count());

  const testing::TempDir work;
  const common::Settings settings = world.point(common::built_in_settings());
  write_text(work / "settings.json", nlohmann::json{{"mojang_version_manifest", settings.mojang_version_manifest},
                                                    {"mojang_launcher_meta", settings.mojang_launcher_meta},
                                                    {"mojang_assets", settings.mojang_assets},
                                                    {"ca_file", settings.ca_file->string()}}
                                         .dump());
  const std::vector<std::string> env = {"ORVANE_SETTINGS=" + (work / "settings.json").string()};
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string install_root = (work / "install").string();
  const std::string& version = world.options().version_id;

  // The reference's inputs: every document and file, and the digests of the files.
  std::string curl_config;
  std::string sums;
  int document = 0;
  for (const auto& url : world.document_urls(platform))
    curl_config += "url = \"" + url + "\"\noutput = \"" +
                   (work / "reference" / "documents" / std::to_string(document++)).string() + "\"\n";
  for (const auto& file : files) {
    curl_config += "url = \"" + file.url + "\"\noutput = \"" + (work / "reference" / file.dest).string() + "\"\n";
    sums += file.sha1 + "  " + (work / "reference" / file.dest).string() + "\n";
  }
  write_text(work / "curl.config", curl_config);
  write_text(work / "reference.sha1", sums);
  std::vector<std::vector<std::string>> hashers;
  constexpr std::size_t processes = 16;
  for (std::size_t p = 0; p < processes; ++p) {
    std::string part;
    for (std::size_t i = p; i < files.size(); i += processes)
      part += files[i].sha1 + "  " + (fs::path(install_root) / files[i].dest).string() + "\n";
    const fs::path list = work / ("installed-" + std::to_string(p) + ".sha1");
    write_text(list, part);
    if (!part.empty()) hashers.push_back({"sha1sum", "--quiet", "-c", list.string()});
  }

  std::printf("first run (nothing installed):\n");
  const Measure first = spawner.run({{self, "--install-into", install_root, version}}, env);
  print("install", first);
  Measure reference = spawner.run(
      {{"curl", "--parallel", "--parallel-max", "16", "--cacert", settings.ca_file->string(), "--create-dirs", "--fail",
        "--silent", "--show-error", "--no-progress-meter", "--config", (work / "curl.config").string()}});
  print("curl --parallel --parallel-max 16", reference);
  const Measure check = spawner.run({{"sha1sum", "--quiet", "-c", (work / "reference.sha1").string()}});
  print("sha1sum of the fetched files", check);
  reference += check;
  print("reference (curl + sha1sum)", reference);

  std::printf("second run (everything installed):\n");
  const Measure second = spawner.run({{self, "--install-into", install_root, version}}, env);
  print("install", second);
  const Measure hashing = spawner.run(hashers);
  print("16 sha1sum processes", hashing);

  const double first_ratio = first.wall / reference.wall;
  const double second_ratio = second.wall / hashing.wall;
  std::printf("ratios: first run %.2fx the reference (target <= 1.5), second run %.2fx the hashing (target <= 1.2)%s\n",
              first_ratio, second_ratio,
              size == "small" ? "; the targets are for the realistic size, where fixed costs do not dominate" : "");
  if (keep) {
    std::printf("kept %s; again: ORVANE_SETTINGS=%s %s --install-into %s %s\n", work.path().c_str(),
                (work / "settings.json").c_str(), self.c_str(), install_root.c_str(), version.c_str());
    std::printf("press Enter to stop the server and remove the folder\n");
    std::fflush(stdout);
    (void)std::getchar();
  }
  return first.ok && second.ok && reference.ok && hashing.ok ? 0 : 1;
}
