#pragma once
// The rules that find a secret in a piece of log text, each in one pass over it (the time
// grows with the text's length alone, whatever the text holds):
//
// - a given secret: every occurrence, from left to right without overlap;
// - the value of "--accessToken": after the flag comes any separator (anything but a letter,
//   a digit, "_" or "-", which would make it another word), then the value, up to the next
//   break byte (see `is_break_byte`): the form in which the game's command line is logged,
//   whatever joins the two;
// - a JWT: inside a run of Base64 characters (either alphabet, "=" padding) and dots, from any
//   "eyJ" (the encoding of a JSON object's opening) that starts at least three dot-separated
//   parts, the second not empty, to the end of the run (its trailing dots left out). It may
//   be glued to the word before it ("Bearer_eyJ…", "session.eyJ…", "%20eyJ…", "\u003deyJ…").
//
// A token never holds a break byte, so text cut right after one never cuts a token.

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::support {

inline constexpr std::string_view mask_text = "<masqué>";

// White space, a control, any byte of a non-ASCII character, or one of " ' ( ) , ; < > [ \ ]
// ` { | }: the bytes that end the value of "--accessToken" and that no JWT holds.
[[nodiscard]] bool is_break_byte(char c);

// Where `secret` (not empty) first occurs in `text` from `from`, or npos; linear in the text
// whatever the secret holds.
[[nodiscard]] std::size_t find_secret(std::string_view text, std::string_view secret, std::size_t from = 0);

// Appends `text` with every occurrence of `secret` (not empty) replaced by the mask.
void append_without_secret(std::string& out, std::string_view text, std::string_view secret);
// The same up to the end of the last occurrence only, which it answers (0 without one).
[[nodiscard]] std::size_t append_through_last_secret(std::string& out, std::string_view text, std::string_view secret);

// Appends `text` with the values of "--accessToken" and the JWTs replaced by the mask.
// `after_flag` carries a flag across a cut: on entry, whether the text before ended with the
// flag and separators (its value then starts this text); on return, whether this text does.
// A line feed ends a flag's reach.
void append_without_tokens(std::string& out, std::string_view text, bool& after_flag);

// The last place, at most `limit`, where `text` may be cut without cutting a token or a
// character: right after a break byte and not before a UTF-8 continuation byte. 0 when there
// is none.
[[nodiscard]] std::size_t last_safe_cut(std::string_view text, std::size_t limit);

}  // namespace orvane::support
