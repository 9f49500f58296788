// The program that the real-window update test publishes as a new launcher. Run in place
// of the launcher, it writes "{pid} {arguments}" to the file named by
// $ORVANE_STAND_IN_MARK and then waits to be ended.

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* mark = std::getenv("ORVANE_STAND_IN_MARK");
  if (mark == nullptr) return 2;
  const std::string temporary = std::string(mark) + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "w");
  if (file == nullptr) return 1;
  std::fprintf(file, "%d", static_cast<int>(::getpid()));
  for (int i = 1; i < argc; ++i) std::fprintf(file, " %s", argv[i]);
  std::fclose(file);
  std::rename(temporary.c_str(), mark);
  while (true) ::pause();
}
