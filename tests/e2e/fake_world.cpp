// The fake account world as a process of its own, for the real-window tests: serves
// Microsoft, Xbox Live, XSTS, Minecraft services, Mojang and the hub on 127.0.0.1 with the
// test CA, writes the matching $ORVANE_SETTINGS file, says "ready" and serves until its
// standard input closes. The hub grants every attestation the token "e2e-attestation".
//   fake_world <settings file to write>

#include <cstdio>
#include <iostream>
#include <string>

#include "common/files.hpp"
#include "fakes/fake_accounts.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fake_world <settings file>\n");
    return 2;
  }
  orvane::testing::FakeHttpsServer server;
  const orvane::testing::FakeAccounts accounts(server);
  server.on("POST", "/v1/attest", [](const orvane::testing::FakeRequest&) {
    return orvane::testing::FakeResponse{200, R"({"token":"e2e-attestation"})", {{"Content-Type", "application/json"}}};
  });
  if (auto written = orvane::common::write_file_atomic(argv[1], accounts.settings_json()); !written) {
    std::fprintf(stderr, "fake_world: %s\n", written.error().display().c_str());
    return 1;
  }
  std::cout << "ready" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}
