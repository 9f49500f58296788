#include "assembly/launcher_tokens.hpp"

#include <gtest/gtest.h>

#include "fakes/fake_app.hpp"

namespace orvane::assembly {
namespace {

TEST(ProductTokens, GathersTheSessionTheBridgeAndTheHandedTokens) {
  testing::FakeApp fake;
  launch::HandedTokens handed;
  const ProductTokens tokens(fake.app, handed);
  EXPECT_TRUE(tokens.tokens().empty());

  fake.app.session.store(core::MinecraftSession{"Steve", "uuid-1", "access-token"});
  fake.app.bridge_endpoint = core::BridgeEndpoint{4242, std::string(64, 'b')};
  for (std::size_t i = 0; i <= launch::HandedTokens::most_kept; ++i) handed.add("attestation-" + std::to_string(i));
  const auto all = tokens.tokens();
  ASSERT_EQ(all.size(), 2 + launch::HandedTokens::most_kept);
  EXPECT_EQ(all[0], "access-token");
  EXPECT_EQ(all[1], std::string(64, 'b'));
  EXPECT_EQ(all[2], "attestation-1") << "the oldest beyond the bound goes";
  EXPECT_EQ(all.back(), "attestation-" + std::to_string(launch::HandedTokens::most_kept));
}

}  // namespace
}  // namespace orvane::assembly
