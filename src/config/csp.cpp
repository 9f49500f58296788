/*
 * Extends a content security policy with the digests of the page's scripts. The text is parsed
 * into directives, script-src is found or created and completed, and the list is written back in
 * its original order. Rewriting also normalises the policy: directive names become lowercase, runs
 * of blanks shrink to one space and empty directives vanish.
 */
#include "config/csp.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

#include "common/base64.hpp"
#include "common/text.hpp"

namespace orvane::config {
namespace {

struct Directive {
  std::string name;
  std::vector<std::string> sources;
};

std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) ++i;
    std::size_t end = i;
    while (end < text.size() && std::isspace(static_cast<unsigned char>(text[end])) == 0) ++end;
    if (end > i) words.emplace_back(text.substr(i, end - i));
    i = end;
  }
  return words;
}

std::vector<Directive> parse_policy(std::string_view policy) {
  std::vector<Directive> directives;
  std::size_t start = 0;
  // "<=" together with the clamp to the size handles the last directive without a semicolon: for
  // "a b; c", start goes 0, 4, then 7, which is past the size of 6 and ends the loop.
  while (start <= policy.size()) {
    const std::size_t semicolon = std::min(policy.find(';', start), policy.size());
    auto words = split_words(policy.substr(start, semicolon - start));
    if (!words.empty()) {
      Directive directive;
      directive.name = common::ascii_lowercase(words.front());
      directive.sources.assign(words.begin() + 1, words.end());
      directives.push_back(std::move(directive));
    }
    start = semicolon + 1;
  }
  return directives;
}

void add_source(Directive& directive, const std::string& source) {
  // Keeps a source from being listed twice when the configured policy already has it.
  if (std::find(directive.sources.begin(), directive.sources.end(), source) == directive.sources.end()) {
    directive.sources.push_back(source);
  }
}

}  // namespace

std::string digest_source(const common::Sha256& digest) {
  // The single quotes are part of the policy syntax; without them a browser would not read the
  // value as a digest.
  return "'sha256-" + common::base64_encode(std::span<const std::uint8_t>(digest)) + "'";
}

std::string policy_with_script_digests(std::string_view configured, std::span<const common::Sha256> script_digests) {
  auto directives = parse_policy(configured);
  if (!script_digests.empty()) {
    // Takes the first script-src, which is also the one browsers honour when a directive is
    // repeated.
    auto script = std::find_if(directives.begin(), directives.end(),
                               [](const Directive& d) { return d.name == "script-src"; });
    if (script == directives.end()) {
      directives.push_back({"script-src", {}});
      // push_back may move the directives to new storage, so the iterator is taken afresh.
      script = directives.end() - 1;
    }
    // A script-src replaces default-src for scripts instead of adding to it, so the page's own
    // origin has to be named again.
    add_source(*script, "'self'");
    for (const auto& digest : script_digests) add_source(*script, digest_source(digest));
  }
  std::string policy;
  for (const auto& directive : directives) {
    if (!policy.empty()) policy += "; ";
    policy += directive.name;
    for (const auto& source : directive.sources) policy += " " + source;
  }
  return policy;
}

}  // namespace orvane::config
