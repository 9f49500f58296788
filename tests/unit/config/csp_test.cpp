/*
 * Checks how script digests are merged into a content security policy and how a digest is written
 * as a source. Uniform digests from digest_of give predictable bytes, while a real hash covers the
 * usual path.
 */
#include "config/csp.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "config/app_context.hpp"

namespace orvane::config {
namespace {

common::Sha256 digest_of(std::uint8_t fill) {
  common::Sha256 digest{};
  digest.fill(fill);
  return digest;
}

TEST(SecurityPolicy, AddsScriptSrcWithSelfAndOneSourcePerDigest) {
  const std::vector<common::Sha256> digests{common::sha256("console.log(1)")};
  const auto policy = policy_with_script_digests(configured_security_policy(), digests);
  EXPECT_EQ(policy, configured_security_policy() + "; script-src 'self' " + digest_source(digests[0]));
  EXPECT_EQ(digest_source(digests[0]).substr(0, 8), "'sha256-");
  // Eight characters of opening quote and prefix, 44 of Base64 for 32 bytes, and the closing
  // quote: 53.
  EXPECT_EQ(digest_source(digests[0]).size(), 8u + 44u + 1u);
}

TEST(SecurityPolicy, CompletesAnExistingScriptSrcWithoutRepeatingSources) {
  const std::vector<common::Sha256> digests{digest_of(0), digest_of(0xff)};
  // The directive name matches in any case and comes out in lower case, with stray spaces and the
  // last semicolon gone.
  EXPECT_EQ(policy_with_script_digests("default-src 'self';SCRIPT-SRC https://cdn.example  ;", digests),
            "default-src 'self'; script-src https://cdn.example 'self' " + digest_source(digests[0]) + " " +
                digest_source(digests[1]));
  EXPECT_EQ(policy_with_script_digests("script-src 'self'", std::vector<common::Sha256>{digest_of(1)}),
            "script-src 'self' " + digest_source(digest_of(1)));
}

TEST(SecurityPolicy, StaysAsConfiguredWithoutDigests) {
  EXPECT_EQ(policy_with_script_digests(configured_security_policy(), {}), configured_security_policy());
}

TEST(SecurityPolicy, EncodesTheDigestInStandardBase64) {
  // Three bytes 0xfb give +/v7; ten such groups leave two bytes, which become +/s=.
  EXPECT_EQ(digest_source(digest_of(0xfb)), "'sha256-+/v7+/v7+/v7+/v7+/v7+/v7+/v7+/v7+/v7+/v7+/s='");
}

}  // namespace
}  // namespace orvane::config
