/*
 * Prints a French notice to standard error and returns 1, ignoring its arguments.
 */
#include "lib/run.hpp"

#include <cstdio>

namespace orvane::lib {

int run(int /*argc*/, char** /*argv*/) {
  std::fputs("Orvane Valtrek " ORVANE_VERSION " : la fenêtre du launcher n'est pas encore disponible dans cette version\n",
             stderr);
  return 1;
}

}  // namespace orvane::lib
