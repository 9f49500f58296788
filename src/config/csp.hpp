#pragma once
// The security policy sent with each document: the configured policy with `script-src`
// completed from the script digests of the asset table.

#include <span>
#include <string>
#include <string_view>

#include "common/digest.hpp"

namespace orvane::config {

// "'sha256-" + standard Base64 of the digest + "'".
[[nodiscard]] std::string digest_source(const common::Sha256& digest);

// `configured` is directives separated by ";" (each a name and its sources separated by
// spaces). With at least one digest, `script-src` gets `'self'` (when missing) and one
// source per digest, in order; the directive is added when the policy has none. Without
// digests the policy is returned with its directives joined by "; ". Directive names are
// compared without regard to case.
[[nodiscard]] std::string policy_with_script_digests(std::string_view configured,
                                                     std::span<const common::Sha256> script_digests);

}  // namespace orvane::config
