/*
 * Measures child processes through a helper forked in the `Spawner` constructor. `Spawner::run`
 * writes a JSON line to one pipe; in the helper, `serve` parses it, `run_all` starts and reaps the
 * commands, and the figures return as a JSON line on the other pipe. Requests and answers strictly
 * alternate, so one `Spawner` handles one run at a time. Closing the request pipe ends the helper.
 */
#include "child_runs.hpp"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

extern char** environ;

namespace orvane::bench {
namespace {

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extra_env) {
  std::vector<char*> argv;
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // `env_text` must be complete before `envp` takes pointers into it, because growing the vector
  // moves the strings.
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

// Wall time runs from before the first spawn until the last child is reaped, CPU time is summed,
// and one failed child makes `ok` false. An empty command list gives `ok` true.
Measure run_all(const std::vector<std::vector<std::string>>& commands, const std::vector<std::string>& env) {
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

// End of file and a blank line both give an empty string, which `serve` takes as the end of
// requests.
std::string read_line(std::FILE* in) {
  std::string line;
  for (int c = std::fgetc(in); c != EOF && c != '\n'; c = std::fgetc(in)) line += static_cast<char>(c);
  return line;
}

// The helper's loop: one request per line, {"commands": [[argv...]...], "env": [...]}, one
// answer per line, {"wall", "cpu", "peak_kib", "ok"}.
void serve(int in_fd, int out_fd) {
  std::FILE* in = ::fdopen(in_fd, "r");
  std::FILE* out = ::fdopen(out_fd, "w");
  for (std::string line = read_line(in); !line.empty(); line = read_line(in)) {
    const auto request = nlohmann::json::parse(line);
    const Measure m = run_all(request.at("commands").get<std::vector<std::vector<std::string>>>(),
                              request.at("env").get<std::vector<std::string>>());
    // `dump()` escapes line breaks inside strings, so the added "\n" is the only one and marks the
    // end of the message.
    const std::string answer =
        nlohmann::json{{"wall", m.wall}, {"cpu", m.cpu}, {"peak_kib", m.peak_kib}, {"ok", m.ok}}.dump() + "\n";
    std::fputs(answer.c_str(), out);
    // Without the flush the answer would stay in the buffer while the parent blocks in
    // `read_line`.
    std::fflush(out);
  }
}

}  // namespace

Measure& Measure::operator+=(const Measure& other) {
  wall += other.wall;
  cpu += other.cpu;
  peak_kib = std::max(peak_kib, other.peak_kib);
  ok = ok && other.ok;
  return *this;
}

Spawner::Spawner() {
  int to_child[2];
  int from_child[2];
  if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) std::exit(2);
  pid_ = ::fork();
  if (pid_ < 0) std::exit(2);
  // The helper must drop its copy of the request pipe's write end, or it would never see end of
  // file. `_exit` leaves the stdio buffers and exit handlers inherited from the parent alone.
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

Spawner::~Spawner() {
  // Closing the requests comes before the wait: the helper leaves its loop only at end of file.
  std::fclose(requests_);
  std::fclose(answers_);
  ::waitpid(pid_, nullptr, 0);
}

Measure Spawner::run(const std::vector<std::vector<std::string>>& commands, const std::vector<std::string>& env) {
  const std::string request = nlohmann::json{{"commands", commands}, {"env", env}}.dump() + "\n";
  std::fputs(request.c_str(), requests_);
  std::fflush(requests_);
  // If the helper has died, the line is empty and `parse` throws.
  const auto answer = nlohmann::json::parse(read_line(answers_));
  return {.wall = answer.at("wall"), .cpu = answer.at("cpu"), .peak_kib = answer.at("peak_kib"), .ok = answer.at("ok")};
}

void write_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

void print(const char* what, const Measure& m) {
  std::printf("  %-44s wall %8.3f s   cpu %8.3f s   peak %8.1f MiB   %s\n", what, m.wall, m.cpu,
              static_cast<double>(m.peak_kib) / 1024.0, m.ok ? "ok" : "FAILED");
}

}  // namespace orvane::bench
