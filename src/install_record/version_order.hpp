#pragma once
// The order of pack versions, for the downgrade guard of an installation. Versions are
// compared as lists of numbers; anything after the first '-' (a pre-release tag) is ignored,
// so "1.2.0-beta" and "1.2.0" are equal.

#include <cstdint>
#include <string_view>
#include <vector>

namespace orvane::install_record {

// The numbers of the text before its first '-', split at '.'. A piece of decimal digits,
// optionally after one '+', is its value; any other piece, or one above 2^64 - 1, is 0.
// Never empty.
[[nodiscard]] std::vector<std::uint64_t> parse_version_numbers(std::string_view version);

// True when `a` comes before `b`: the first differing number decides; a list that is a
// leading part of the other is the smaller one; equal lists are not less.
[[nodiscard]] bool version_less_than(std::string_view a, std::string_view b);

}  // namespace orvane::install_record
