#include "assembly/startup.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "assembly/wiring.hpp"
#include "core/deep_link.hpp"
#include "core/runtime.hpp"
#include "desktop/window_events.hpp"
#include "fakes/bridge_game_client.hpp"
#include "fakes/fake_app.hpp"

namespace orvane::assembly {
namespace {

const std::vector<std::string> schemes{"orvane"};

TEST(DeepLinkOfACommandLine, IsTakenOnlyFromOneLoneLinkArgument) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> link;
  };
  const Case cases[] = {
      {{"/usr/bin/orvane-launcher", "orvane://support/logs?ticket=12"}, "orvane://support/logs?ticket=12"},
      {{"launcher", "ORVANE://support/logs"}, "ORVANE://support/logs"},
      {{"launcher", "orvane:support"}, "orvane:support"},
      {{"launcher", "orvane://support/logs?ticket=12", "extra"}, std::nullopt},
      {{"launcher"}, std::nullopt},
      {{}, std::nullopt},
      {{"launcher", "https://orvane-valtrek.fr"}, std::nullopt},
      {{"launcher", "orvanex://support"}, std::nullopt},
      {{"launcher", "--automation"}, std::nullopt},
      {{"launcher", "orvane"}, std::nullopt},
      {{"launcher", "://support"}, std::nullopt},
      {{"launcher", "orvane://support/logs?ticket=1 2"}, std::nullopt},
      {{"launcher", "1orvane://x"}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::link_from_command_line(c.args, schemes), c.link) << (c.args.size() > 1 ? c.args[1] : "(none)");
  }
}

TEST(SecondStart, DeliversALoneLinkBeforeShowingTheLauncher) {
  testing::FakeApp fake;
  const std::vector<std::string> args{"launcher", "orvane://support/logs?ticket=12"};
  on_second_instance(fake.app, args, "/tmp", schemes);
  ASSERT_EQ(fake.host.events().size(), 1u);
  EXPECT_EQ(fake.host.events()[0].first, "deep-link://new-url");
  EXPECT_EQ(fake.host.events()[0].second, R"(["orvane://support/logs?ticket=12"])");
  EXPECT_EQ(fake.host.window_calls(), std::vector<std::string>{"show main"});
}

TEST(SecondStart, ShowsTheLauncherWithoutALink) {
  testing::FakeApp fake;
  const std::vector<std::string> args{"launcher", "orvane://support/logs?ticket=12", "extra"};
  on_second_instance(fake.app, args, "/tmp", schemes);
  EXPECT_TRUE(fake.host.events().empty());
  EXPECT_EQ(fake.host.window_calls(), std::vector<std::string>{"show main"});
}

TEST(CloseRequest, HidesMainOnlyWithTrayAndCloseToTray) {
  struct Case {
    const char* label;
    bool tray;
    bool close_to_tray;
    bool prevented;
  };
  const Case cases[] = {
      {"main", true, true, true},  {"main", false, true, false},        {"main", true, false, false},
      {"chat", true, true, false}, {"optimization", true, true, false},
  };
  for (const auto& c : cases) {
    testing::FakeApp fake;
    fake.app.tray_created = c.tray;
    fake.app.close_to_tray = [&c] { return c.close_to_tray; };
    const auto outcome =
        desktop::handle_window_event(fake.app, c.label, core::WindowEvent{core::WindowEventKind::close_requested});
    EXPECT_EQ(outcome.prevent_close, c.prevented) << c.label << " tray=" << c.tray << " pref=" << c.close_to_tray;
    EXPECT_EQ(fake.host.window_calls().size(), c.prevented ? 1u : 0u);
  }
}

TEST(BridgeListener, OpensOnLoopbackWithAFreshTokenEachStart) {
  testing::FakeApp first;
  testing::FakeApp second;
  open_bridge(first.app);
  open_bridge(second.app);
  ASSERT_TRUE(first.app.bridge_endpoint && second.app.bridge_endpoint);
  const auto& endpoint = *first.app.bridge_endpoint;
  EXPECT_NE(endpoint.port, 0);
  ASSERT_EQ(endpoint.token.size(), 64u);
  EXPECT_EQ(endpoint.token.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(endpoint.token, second.app.bridge_endpoint->token);
  EXPECT_NE(endpoint.port, second.app.bridge_endpoint->port);

  // The listener accepts connections on 127.0.0.1 at the recorded port.
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(endpoint.port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(client);
}

TEST(GameBridge, TheStartUpServesTheGameOnTheRuntime) {
  testing::RecordingHost host;
  testing::SwitchedGame game;
  auto tasks = core::make_runtime();
  {
    core::App app(host, *tasks, game);
    wire_bridge(app, std::make_shared<bridge::Bridge>(host));
    open_bridge(app);
    ASSERT_TRUE(app.bridge_endpoint.has_value());
    EXPECT_FALSE(app.bridge_listener.has_value()) << "the accept loop took the listener over";
    testing::GameClient client(app.bridge_endpoint->port);
    client.send(R"({"hello":")" + app.bridge_endpoint->token + "\"}\n");
    EXPECT_EQ(client.line(), R"({"t":"watch","topics":[]})");
    // A tool window built: the game hears that its topic is watched.
    app.set_topic_watched("optimization", true);
    EXPECT_EQ(client.line(), R"({"t":"watch","topics":["optimization"]})");
    tasks.reset();
  }
}

}  // namespace
}  // namespace orvane::assembly
