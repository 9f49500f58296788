/*
 * Judges names by their text alone, without looking at the disk. The two path checks share one
 * walk over the components and differ only in whether "." may pass.
 */
#include "minecraft/names.hpp"

#include <algorithm>

namespace orvane::minecraft {
namespace {

// Where `char` is signed, the bytes of an accented letter are negative and would compare below
// 0x20; the cast keeps them from counting as control characters.
bool has_control(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

// The shared part of the path checks; `allow_dot` lets "." components through.
bool is_relative_below(std::string_view path, bool allow_dot) {
  if (path.empty() || path.front() == '/' || has_control(path)) return false;
  if (path.find_first_of("\\:") != std::string_view::npos) return false;
  // Takes one component per turn: "a/../b" passes "a", then is refused at "..". Empty components,
  // as in "a//b", pass.
  while (true) {
    const auto slash = path.find('/');
    const std::string_view component = path.substr(0, slash);
    if (component == ".." || (!allow_dot && component == ".")) return false;
    if (slash == std::string_view::npos) return true;
    path.remove_prefix(slash + 1);
  }
}

}  // namespace

bool is_plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string_view::npos &&
         !has_control(name);
}

bool is_safe_relative_path(std::string_view path) { return is_relative_below(path, false); }

bool is_safe_runtime_key(std::string_view key) { return is_relative_below(key, true); }

bool is_sha1_hex(std::string_view text) {
  return text.size() == 40 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

}  // namespace orvane::minecraft
