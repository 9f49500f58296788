/*
 * Turns a web view's request path into a complete answer: find the asset, decompress it, choose
 * its content type and, for documents, attach the security policy. The table is only read, and
 * each request decompresses its asset anew. Failures come back as text, either for a path that
 * matches nothing or for a damaged stream.
 */
#include "config/asset_table.hpp"

#include <brotli/decode.h>

#include <array>

#include "common/url.hpp"
#include "config/csp.hpp"

namespace orvane::config {
namespace {

// The pointer returned leads into the table's own storage and is valid only as long as that is.
const Asset* lookup(const AssetTable& table, std::string_view key) {
  for (const Asset& asset : table.assets) {
    if (asset.path == key) return &asset;
  }
  return nullptr;
}

bool ends_with(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

}  // namespace

common::Expected<const Asset*, std::string> find_asset(const AssetTable& table, std::string_view request_path) {
  // The slash goes before decoding, so a final "%2F" is not removed by it. A request for "/"
  // becomes empty here and so ends up as "index.html".
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  std::string path = common::percent_decode(request_path);
  if (path.empty())
    path = "index.html";
  else if (path.front() == '/')
    path.erase(0, 1);

  // The order decides which file wins: "/docs/" tries "/docs", "/docs.html" and "/docs/index.html"
  // before the start page. With "/index.html" in the table, an unknown path gets that page and the
  // error below is not reached.
  for (const std::string& key :
       {"/" + path, "/" + path + ".html", "/" + path + "/index.html", std::string("/index.html")}) {
    if (const Asset* asset = lookup(table, key)) return asset;
  }
  return common::Unexpected(std::string("asset not found: ") + path);
}

std::optional<std::string> decompress_asset(const Asset& asset) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (state == nullptr) return std::nullopt;
  std::string out;
  std::array<std::uint8_t, 64 * 1024> buffer{};
  std::size_t available_in = asset.brotli.size();
  const std::uint8_t* next_in = asset.brotli.data();
  // Starting from this value lets the loop run at least once; each round drains one buffer. A
  // truncated stream ends it by asking for more input, which counts as a failure below.
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::size_t available_out = buffer.size();
    std::uint8_t* next_out = buffer.data();
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - available_out);
  }
  BrotliDecoderDestroyInstance(state);
  // Leftover input is refused as well, so bytes after the end of the stream make the asset
  // damaged.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0) return std::nullopt;
  return out;
}

std::string_view content_type_of(std::string_view path) {
  // Extensions are matched with case, and an unlisted one gets the generic binary type.
  if (ends_with(path, ".html")) return "text/html; charset=utf-8";
  if (ends_with(path, ".js")) return "text/javascript; charset=utf-8";
  if (ends_with(path, ".css")) return "text/css; charset=utf-8";
  if (ends_with(path, ".svg")) return "image/svg+xml";
  if (ends_with(path, ".jpg") || ends_with(path, ".jpeg")) return "image/jpeg";
  if (ends_with(path, ".png")) return "image/png";
  if (ends_with(path, ".ttf")) return "font/ttf";
  if (ends_with(path, ".woff2")) return "font/woff2";
  if (ends_with(path, ".json")) return "application/json";
  return "application/octet-stream";
}

common::Expected<AssetResponse, std::string> serve_asset(const AssetTable& table, std::string_view request_path,
                                                         std::string_view configured_policy) {
  auto found = find_asset(table, request_path);
  if (!found) return common::Unexpected(std::move(found).error());
  const Asset& asset = **found;
  auto bytes = decompress_asset(asset);
  if (!bytes) return common::Unexpected(std::string("asset damaged: ") + std::string(asset.path));
  // Type and policy follow the path of the asset found, not the one requested: "/play" answered by
  // "/index.html" is still sent as HTML with a policy.
  AssetResponse response{std::move(*bytes), content_type_of(asset.path), std::nullopt};
  if (ends_with(asset.path, ".html")) {
    response.security_policy = policy_with_script_digests(configured_policy, table.script_digests);
  }
  return response;
}

}  // namespace orvane::config
