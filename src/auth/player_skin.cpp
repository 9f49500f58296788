/*
 * Fetches the signed-in player's skin and returns it as a PNG data URI. The session's UUID leads
 * to the Mojang profile, whose `textures` property holds Base64 of a JSON document with the skin
 * address; the image is then downloaded under a size limit and checked. Having no session, no skin
 * or an unusable one gives none, whereas a failed request or malformed profile data gives an
 * error.
 */
#include "auth/player_skin.hpp"

#include "common/base64.hpp"
#include "common/http_json.hpp"
#include "common/settings.hpp"
#include "common/url.hpp"

namespace orvane::auth {
namespace {

using common::Json;
using common::ObjectReader;

struct Prop {
  std::string name;
  std::string value;
};

std::vector<Prop> read_profile_resp(const Json& value) {
  const ObjectReader reader(value, "ProfileResp");
  return reader.required("properties", [](const Json& list) {
    return common::read_list(list, [](const Json& item) {
      const ObjectReader prop(item, "Prop");
      return Prop{.name = prop.required("name", common::read_string),
                  .value = prop.required("value", common::read_string)};
    });
  });
}

// Textures.textures.SKIN.url, none without a skin.
std::optional<std::string> read_skin_url(const Json& value) {
  const ObjectReader textures(value, "Textures");
  // The map itself is required but `SKIN` is not: an empty map means no skin, while a `SKIN`
  // without `url` is a read error.
  return textures.required("textures", [](const Json& map) {
    const ObjectReader tex_map(map, "TexMap");
    return tex_map.optional(
        "SKIN", [](const Json& skin) { return ObjectReader(skin, "Tex").required("url", common::read_string); });
  });
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Downloads the image, stopping as soon as it is too large to be a skin, whatever the
// status: none then, unless the status is an error.
common::Result<std::optional<std::string>> download_skin(common::HttpClient& client, const std::string& url) {
  std::string image;
  bool too_large = false;
  const common::HttpSink keep = [&](std::span<const std::uint8_t> bytes) {
    // Checked before appending, so `image` never grows past the limit; a skin of exactly
    // `skin_max_bytes` is still kept.
    if (image.size() + bytes.size() > skin_max_bytes) {
      too_large = true;
      return false;
    }
    image.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return true;
  };
  auto response = client.send_to({.method = "GET",
                                  .url = url,
                                  .headers = {},
                                  .body = {},
                                  .range_from = {},
                                  .on_body_start = {},
                                  .kept_body_limit = skin_max_bytes},
                                 keep);
  // Looked at before `response`, because the sink itself stopped the transfer and what `send_to`
  // reports about that must not decide the outcome.
  if (too_large) return std::optional<std::string>();
  response = common::error_for_status(std::move(response));
  if (!response) return common::fail(std::move(response).error());
  // A 2xx body went to the sink; any other answer kept its own.
  if (response->status >= 200 && response->status <= 299) return std::optional<std::string>(std::move(image));
  // A body cut at the limit is an incomplete image, so it counts as no skin.
  if (response->body_cut) return std::optional<std::string>();
  return std::optional<std::string>(std::move(response->body));
}

}  // namespace

// Drops every character that is not a hex digit, not just dashes, and keeps the case. A dashed
// UUID of 36 characters leaves 32 digits and passes; 31 digits or an empty string give none.
std::optional<std::string> profile_id_digits(std::string_view uuid) {
  std::string digits;
  for (const char c : uuid)
    if (is_hex_digit(c)) digits.push_back(c);
  if (digits.size() != 32) return std::nullopt;
  return digits;
}

std::optional<std::string> usable_skin_url(std::string url, std::string_view skin_host) {
  if (const auto plain = url.find("http://"); plain != std::string::npos) url.replace(plain, 7, "https://");
  if (!url.starts_with("https://" + std::string(skin_host) + "/")) return std::nullopt;
  return url;
}

// Checks the size, both limits included, and the first four bytes of the PNG signature; the image
// is not decoded.
bool acceptable_skin(std::string_view image) {
  return image.size() >= skin_min_bytes && image.size() <= skin_max_bytes && image.starts_with("\x89PNG");
}

common::Result<std::optional<std::string>> player_skin(core::SessionState& state) {
  const auto session = state.get();
  if (!session) return std::optional<std::string>();
  auto client = common::http_client();
  if (!client) return common::fail(std::move(client).error());
  const auto id = profile_id_digits(session->uuid);
  if (!id) return common::fail_message("UUID invalide");
  const auto settings = common::current_settings();

  auto response = common::error_for_status(
      client->get(common::join_url(settings->mojang_session, "/session/minecraft/profile/" + *id)));
  if (!response) return common::fail(std::move(response).error());
  auto properties = common::read_body(*response, read_profile_resp);
  if (!properties) return common::fail(std::move(properties).error());

  // Points into `properties`, which therefore has to stay alive and unchanged while `textures` is
  // used. The first property of that name wins.
  const Prop* textures = nullptr;
  for (const auto& prop : *properties) {
    if (prop.name == "textures") {
      textures = &prop;
      break;
    }
  }
  if (textures == nullptr) return std::optional<std::string>();
  const auto decoded = common::base64_decode_strict(textures->value);
  if (!decoded) return common::fail_message("Base64 invalide dans la propriété textures");
  auto skin_url = common::read_document(*decoded, read_skin_url);
  // Two levels are told apart: `skin_url` without a value means the document could not be read,
  // while `*skin_url` without one means it was read and names no skin.
  if (!skin_url) return common::fail(common::CommandError::json(skin_url.error()));
  if (!*skin_url) return std::optional<std::string>();
  const auto url = usable_skin_url(std::move(**skin_url), settings->skin_textures);
  if (!url) return std::optional<std::string>();

  auto image = download_skin(*client, *url);
  if (!image) return common::fail(std::move(image).error());
  // The inner none covers a download that was too large or cut; it has to be tested before
  // `**image` is read.
  if (!*image || !acceptable_skin(**image)) return std::optional<std::string>();
  return std::optional<std::string>("data:image/png;base64," + common::base64_encode(**image));
}

}  // namespace orvane::auth
