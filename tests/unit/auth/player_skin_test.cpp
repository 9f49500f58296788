/*
 * Follows the player_skin command from the stored session to a data URL: the UUID gives the
 * profile path, the profile's textures property is decoded from Base64, the skin address in it is
 * checked, and the image is fetched and encoded. The helpers for ids, addresses and images are
 * also called directly for their boundary values. A payload of null means that there is no skin to
 * show, while a failure carries its message. A test that expects requests must sign in first,
 * since without a session the command asks the server nothing.
 */
#include "auth/player_skin.hpp"

#include <gtest/gtest.h>

#include "common/base64.hpp"
#include "fakes/accounts_world.hpp"

namespace orvane::auth {
namespace {

using testing::AccountsWorld;
using testing::FakeAccounts;
using testing::FakeRequest;
using testing::FakeResponse;

constexpr const char* profile_path = "/session/minecraft/profile/0123abcd456789ef0123456789abcdef";

// The profile answers these properties, the textures given as their JSON before Base64.
void profile_answers(AccountsWorld& world, const std::string& properties_json, int status = 200) {
  // Takes the place of the world's usual profile answer. The handler keeps copies because it runs
  // after this function has returned, when the referenced string may be gone.
  world.server.on("GET", profile_path, [properties_json, status](const FakeRequest&) {
    return FakeResponse{
        status, R"({"id":"x","properties":)" + properties_json + "}", {{"Content-Type", "application/json"}}};
  });
}

// The textures are JSON inside Base64 inside JSON. The Base64 alphabet has neither quotes nor
// backslashes, so the value can be pasted between quotes without escaping.
std::string textures_prop(const std::string& textures_json) {
  return R"({"name":"textures","value":")" + common::base64_encode(textures_json) + R"("})";
}

TEST(PlayerSkin, GivesTheSkinAsAPngDataUrl) {
  AccountsWorld world;
  // Without a session the answer is null rather than a failure, and no request leaves.
  EXPECT_EQ(world.run("player_skin").payload, "null");
  EXPECT_TRUE(world.server.requests().empty());

  world.sign_in();
  const auto skin = world.run("player_skin");
  ASSERT_TRUE(skin.ok) << skin.payload;
  // The payload is JSON, so the quotes around the address are part of the expected text.
  EXPECT_EQ(skin.payload, "\"data:image/png;base64," + common::base64_encode(FakeAccounts::skin_png()) + "\"");
  EXPECT_EQ(world.count(profile_path), 1u);
  EXPECT_EQ(world.count(FakeAccounts::skin_path), 1u);  // fetched over https
}

// Hyphens go and the letters keep their case, as EF shows. The count must be exact: the second id
// has 31 digits and gives nothing.
TEST(PlayerSkin, TheProfileIdIsTheUuidsHexDigits) {
  EXPECT_EQ(profile_id_digits("0123abcd-4567-89EF-0123-456789abcdef"), "0123abcd456789EF0123456789abcdef");
  EXPECT_FALSE(profile_id_digits("0123abcd-4567-89ef-0123-456789abcde"));
  AccountsWorld world;
  // Stored directly, bypassing sign_in, to get a UUID that is too short. It has to be refused
  // before any request is sent.
  world.fake.app.session.store(core::MinecraftSession{.name = "n", .uuid = "123", .access_token = "t"});
  EXPECT_EQ(world.run("player_skin").payload, "UUID invalide");
  EXPECT_TRUE(world.server.requests().empty());
}

// An http address is rewritten to https. The scheme must open the text, and the host must match
// exactly, case included, and be followed by a slash.
TEST(PlayerSkin, OnlyAnAddressOnTheSkinHostIsFetched) {
  const std::string host = "textures.example";
  EXPECT_EQ(usable_skin_url("http://textures.example/a.png", host), "https://textures.example/a.png");
  EXPECT_EQ(usable_skin_url("https://textures.example/", host), "https://textures.example/");
  EXPECT_FALSE(usable_skin_url("https://textures.example", host));
  // The slash after the host is what rules this out: a plain prefix comparison would accept any
  // longer name that begins with the host.
  EXPECT_FALSE(usable_skin_url("https://textures.example.evil/a.png", host));
  EXPECT_FALSE(usable_skin_url("https://TEXTURES.example/a.png", host));
  // A matching address further inside the text does not count.
  EXPECT_FALSE(usable_skin_url("ftp://x/http://textures.example/a.png", host));
}

TEST(PlayerSkin, TheImageMustBeAPngWithinItsSizeBounds) {
  // These four bytes are all that is checked of the format, so the bare signature already passes
  // as an image.
  const std::string signature("\x89PNG", 4);
  EXPECT_TRUE(acceptable_skin(signature));
  EXPECT_FALSE(acceptable_skin(signature.substr(0, 3)));
  // The bound is inclusive: 4 + (skin_max_bytes - 4) is exactly the maximum, and the next line is
  // one byte over it.
  EXPECT_TRUE(acceptable_skin(signature + std::string(skin_max_bytes - 4, 'x')));
  EXPECT_FALSE(acceptable_skin(signature + std::string(skin_max_bytes - 3, 'x')));
  EXPECT_FALSE(acceptable_skin("GIF89a........"));

  AccountsWorld world;
  world.sign_in();
  // The same bounds through the whole command: an image of the maximum size is shown, one several
  // times larger gives null.
  world.server.serve(FakeAccounts::skin_path, 200, signature + std::string(skin_max_bytes - 4, 'x'), "image/png");
  EXPECT_NE(world.run("player_skin").payload, "null");
  world.server.serve(FakeAccounts::skin_path, 200, signature + std::string(4 * skin_max_bytes, 'x'), "image/png");
  EXPECT_EQ(world.run("player_skin").payload, "null");
  // The declared type says PNG but the bytes do not, and the bytes decide.
  world.server.serve(FakeAccounts::skin_path, 200, "\xFF\xD8\xFF\xE0 jpeg", "image/png");
  EXPECT_EQ(world.run("player_skin").payload, "null");
}

TEST(PlayerSkin, TheSizeCapStopsTheDownloadWhateverTheStatus) {
  // The text is compared as a prefix. A 404 stays a failure that names its status, while 300 and
  // 200 come to null.
  const std::pair<int, const char*> cases[] = {
      {404, "réseau: HTTP status 404 Not Found"},
      {300, "null"},
      {200, "null"},
  };
  for (const auto& [status, shown] : cases) {
    SCOPED_TRACE(status);
    AccountsWorld world;
    world.sign_in();
    world.server.on("GET", FakeAccounts::skin_path, [status](const FakeRequest&) {
      // The body has no end, so a download that waited for the whole of it before measuring would
      // not return.
      return FakeResponse{.status = status, .body = "\x89PNG" + std::string(4096, 'x'), .headers = {}, .endless = true};
    });
    const auto skin = world.run("player_skin");
    EXPECT_TRUE(skin.payload.starts_with(shown)) << skin.payload;
  }
}

TEST(PlayerSkin, ProfileAnswersGiveNullOrTheirFailure) {
  struct Case {
    std::string properties;
    int status;
    std::string shown;  // a prefix
  };
  // An absent or null SKIN is an ordinary answer and gives null, as does an address on another
  // host. A structure that breaks the expected shape is a failure instead: SKIN without url, or
  // decoded JSON without textures, fails as json, and a property without value already fails while
  // the profile itself is read.
  const Case cases[] = {
      {"[]", 200, "null"},
      {R"([{"name":"other","value":"x"}])", 200, "null"},
      {"[" + textures_prop(R"({"textures":{}})") + "]", 200, "null"},
      {"[" + textures_prop(R"({"textures":{"SKIN":null,"CAPE":{"url":"x"}}})") + "]", 200, "null"},
      {"[" + textures_prop(R"({"textures":{"SKIN":{"url":"https://elsewhere.example/a.png"}}})") + "]", 200, "null"},
      {"[" + textures_prop(R"({"textures":{}})") + "," + textures_prop(R"({"textures":{"SKIN":{"url":"x"}}})") + "]",
       200, "null"},  // only the first "textures" counts
      {R"([{"name":"textures","value":"e30"}])", 200, "Base64 invalide"},
      {"[" + textures_prop(R"({"textures":{"SKIN":{}}})") + "]", 200, "json: "},
      {"[" + textures_prop(R"({"other":1})") + "]", 200, "json: "},
      {R"([{"name":"textures"}])", 200, "réseau: error decoding response body"},
      {"[]", 404, "réseau: HTTP status 404 Not Found"},
  };
  for (const auto& c : cases) {
    AccountsWorld world;
    world.sign_in();
    profile_answers(world, c.properties, c.status);
    const auto skin = world.run("player_skin");
    EXPECT_TRUE(skin.payload.starts_with(c.shown)) << c.properties << " -> " << skin.payload;
    // In none of these cases may the image be requested, whether the outcome is null or a failure.
    EXPECT_EQ(world.count(FakeAccounts::skin_path), 0u) << c.properties;
  }

  // An empty answer with a success status is a decoding failure, not a player without a skin.
  AccountsWorld empty;
  empty.sign_in();
  empty.server.on("GET", profile_path, [](const FakeRequest&) { return FakeResponse{204, "", {}}; });
  EXPECT_TRUE(empty.run("player_skin").payload.starts_with("réseau: error decoding response body"));
}

}  // namespace
}  // namespace orvane::auth
