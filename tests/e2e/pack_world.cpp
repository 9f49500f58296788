// The fake installation world as a process of its own, for the real-window tests: the
// Mojang side, the hub with a signed manifest of three pack files, the NeoForge repository
// and the mod file host on 127.0.0.1 with the test CA. Writes the matching $ORVANE_SETTINGS
// file, says "ready" and serves until its standard input closes.
//   pack_world <settings file to write>

#include <cstdio>
#include <iostream>
#include <string>

#include "common/files.hpp"
#include "fakes/fake_pack_world.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pack_world <settings file>\n");
    return 2;
  }
  orvane::testing::FakePackWorld world{FAKE_JAVA_PATH};
  world.hub.publish(
      world.manifest("1.0.0", {world.cdn_file("mods/a.jar", "mod a"), world.cdn_file("mods/b.jar", "mod b"),
                               world.cdn_file("config/a.toml", "a = 1", "config")}));
  if (auto written = orvane::common::write_file_atomic(argv[1], world.settings_json()); !written) {
    std::fprintf(stderr, "pack_world: %s\n", written.error().display().c_str());
    return 1;
  }
  std::cout << "ready" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}
