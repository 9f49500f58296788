#pragma once
// The staff vanish switch: "vanish.json" in the installation's `vozudadezuzud` folder says
// whether the player is a server administrator (`admin`, set outside the launcher) and
// whether that administrator joins vanished (`enabled`). The launcher only reads the choice
// and switches `enabled` in a file that already says `admin` true: it never grants the flag.

#include <filesystem>
#include <optional>
#include <string_view>

#include "common/command_error.hpp"
#include "common/json_read.hpp"

namespace orvane::social {

struct VanishChoice {
  bool admin = false;
  bool enabled = false;
  friend bool operator==(const VanishChoice&, const VanishChoice&) = default;
};

// The file's content read strictly (members absent read as false); none when invalid.
[[nodiscard]] std::optional<VanishChoice> read_vanish_choice(std::string_view content);
// {"admin":…,"enabled":…}, compact.
[[nodiscard]] common::OrderedJson to_json(const VanishChoice& choice);

// The path of "vanish.json" below the recorded installation; "aucune installation" without
// one, and the data folder's or the install record's failure unchanged.
[[nodiscard]] common::Result<std::filesystem::path> vanish_path();

// The bodies of `vanish_choice` (never fails: both false whenever nothing valid is there,
// which includes anything but a regular file of at most 64 KiB, read without waiting)
// and `set_vanish` ("réservé aux admins" unless the file says `admin` true; the new record
// replaces the file through a temporary file and a rename).
[[nodiscard]] VanishChoice vanish_choice();
[[nodiscard]] common::Result<VanishChoice> set_vanish(bool enabled);

}  // namespace orvane::social
