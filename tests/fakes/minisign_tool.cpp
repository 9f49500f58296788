/*
 * Drives the minisign command line tool through files in a folder that belongs to one key pair.
 * Each operation builds an argument list, runs the tool in a child process and judges it by its
 * exit status. Making keys and signing throw on a non-zero status, while minisign_accepts turns it
 * into false.
 */
#include "fakes/minisign_tool.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "common/base64.hpp"
#include "common/files.hpp"

namespace orvane::testing {
namespace {

// Together with the process id this keeps folders apart: two key pairs in process 500 get
// minisign-500-0 and minisign-500-1, even under the same scratch folder.
std::atomic<int> next_folder{0};

// Runs minisign with `args` (never through a shell), its output discarded; its exit status.
int run_minisign(const std::vector<std::string>& args) {
  // The argument array is complete before the fork, because allocating memory in the child could
  // deadlock on a lock another thread held.
  std::vector<char*> argv;
  std::string program = "minisign";
  argv.push_back(program.data());
  // execvp wants mutable char pointers, so they point into these copies, which must not change
  // once their addresses are taken.
  std::vector<std::string> copies = args;
  for (auto& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // Only async-signal-safe calls between fork and exec: other threads may hold locks.
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::execvp("minisign", argv.data());
    ::_exit(127);
  }
  int status = 0;
  // A signal can interrupt the wait, which is then started again.
  while (::waitpid(child, &status, 0) < 0) {
  }
  // A child that could not start minisign reports 127 and one killed by a signal gives -1, so
  // callers see both as failure.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string read_text(const std::filesystem::path& path) {
  auto text = common::read_file(path);
  if (!text) throw std::runtime_error("cannot read " + path.string());
  return *text;
}

}  // namespace

MinisignKeyPair::MinisignKeyPair(const std::filesystem::path& scratch)
    : folder_(scratch / ("minisign-" + std::to_string(::getpid()) + "-" + std::to_string(next_folder++))),
      public_key_(folder_ / "key.pub"),
      secret_key_(folder_ / "key.sec") {
  std::filesystem::create_directories(folder_);
  if (run_minisign({"-G", "-W", "-p", public_key_.string(), "-s", secret_key_.string()}) != 0)
    throw std::runtime_error("minisign -G failed (is Debian's minisign installed?)");
}

std::string MinisignKeyPair::public_key_file() const { return read_text(public_key_); }

std::string MinisignKeyPair::public_key_base64() const { return common::base64_encode(public_key_file()); }

std::string MinisignKeyPair::sign(const std::filesystem::path& file, const std::string& trusted_comment,
                                  bool whole_file) const {
  // Each call reuses this path, so the text is read back before returning and a later signature
  // does not disturb an earlier result.
  const auto signature = folder_ / "last.minisig";
  std::vector<std::string> args{
      "-S", "-s", secret_key_.string(), "-m", file.string(), "-x", signature.string(), "-t", trusted_comment};
  if (whole_file) args.emplace_back("-l");
  if (run_minisign(args) != 0) throw std::runtime_error("minisign -S failed for " + file.string());
  return read_text(signature);
}

bool minisign_accepts(const std::filesystem::path& public_key_path, const std::filesystem::path& file,
                      const std::string& signature_text) {
  const auto signature = file.parent_path() / (file.filename().string() + ".check.minisig");
  if (!common::write_file_atomic(signature, signature_text)) throw std::runtime_error("cannot write the signature");
  const int status =
      run_minisign({"-V", "-p", public_key_path.string(), "-m", file.string(), "-x", signature.string()});
  std::filesystem::remove(signature);
  return status == 0;
}

}  // namespace orvane::testing
