#pragma once
// The launcher's HTTP client (libcurl). Every request sends the launcher's User-Agent, follows
// up to 10 redirects, verifies the TLS peer and host name, and speaks only http and https,
// redirects included. A client keeps one connection pool for its requests, which it runs one
// after the other: it is movable, not copyable, and belongs to one thread at a time.
//
// Only transport failures are errors; any HTTP status is a response (see `error_for_status`).
// Error texts are built from curl's own error text alone: they never carry a URL's query,
// a header or a body, which may hold secrets.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/command_error.hpp"

namespace orvane::common {

// Name/value pairs: request or response headers, form fields.
using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct HttpOptions {
  std::string user_agent = "OrvaneLauncher/" ORVANE_VERSION;
  std::chrono::seconds connect_timeout{15};
  // Limit of a whole request, redirects included; none when empty.
  std::optional<std::chrono::seconds> total_timeout{std::chrono::seconds(60)};
  // Abort when less than 1 byte per second arrives for this long. Big downloads set this and
  // clear `total_timeout`.
  std::optional<std::chrono::seconds> stall_timeout;
  // PEM certificates trusted besides the system store (never instead of it).
  std::optional<std::filesystem::path> extra_ca_file;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpFields headers;
  std::optional<std::string> body;
  // Ask for the body from this byte offset on ("Range: bytes=N-"), to resume a download.
  std::optional<std::uint64_t> range_from;
  // With `send_to`: called once with the final status when the body of a 2xx answer starts,
  // before the sink receives any of it; returning false stops the transfer. When set, a 200
  // answer to a range request hands the sink its whole body (the caller starts afresh)
  // instead of the bytes from the offset on. Not called for an empty body.
  std::function<bool(long status)> on_body_start;
  // The most bytes of a body kept in the response (every body of `send`, any answer but a
  // 2xx of `send_to`). A longer body stops the transfer there: the response comes back with
  // its status, its headers and the first `kept_body_limit` bytes, `body_cut` set.
  std::optional<std::size_t> kept_body_limit = {};
};

struct HttpResponse {
  long status = 0;
  std::string body;
  // The URL that answered, after redirects.
  std::string final_url;
  // Headers of the final response, names lowercased, values trimmed, in arrival order.
  HttpFields headers;
  // The body was longer than the request's `kept_body_limit`: the rest was never read.
  bool body_cut = false;

  // The first value of the header `lowercase_name`.
  [[nodiscard]] std::optional<std::string_view> header(std::string_view lowercase_name) const;
};

// Receives a body in parts as it arrives; returning false aborts the transfer.
using HttpSink = std::function<bool(std::span<const std::uint8_t>)>;

class HttpClient {
 public:
  // Fails with a network error when curl cannot be set up or the extra CA file holds no
  // readable PEM certificate.
  [[nodiscard]] static Result<HttpClient> create(HttpOptions options = {});

  ~HttpClient();
  HttpClient(HttpClient&&) noexcept;
  HttpClient& operator=(HttpClient&&) noexcept;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Runs the request and keeps the whole body in the response.
  [[nodiscard]] Result<HttpResponse> send(const HttpRequest& request);
  // The same within `limit` for this request alone (redirects included) when it is shorter
  // than the client's own; running out of time is a transport failure.
  [[nodiscard]] Result<HttpResponse> send_within(const HttpRequest& request, std::chrono::milliseconds limit);

  // Runs the request and hands the body of a 2xx answer to `sink` as it arrives; the body of
  // any other answer is kept in the response instead (the caller's file never receives an
  // error page). With `range_from`, the sink receives the bytes from that offset on: a 206
  // must start there, and of a 200 (the server ignored the range) the first bytes are skipped.
  // The sink returning false, or throwing, stops the transfer with an error (the exception is
  // rethrown here).
  [[nodiscard]] Result<HttpResponse> send_to(const HttpRequest& request, const HttpSink& sink);

  [[nodiscard]] Result<HttpResponse> get(std::string url, HttpFields headers = {});
  // POST with Content-Type: application/json.
  [[nodiscard]] Result<HttpResponse> post_json(std::string url, std::string json, HttpFields headers = {});
  // POST with Content-Type: application/x-www-form-urlencoded, fields encoded by `encode_form`.
  [[nodiscard]] Result<HttpResponse> post_form(std::string url, const HttpFields& fields,
                                               HttpFields headers = {});

 private:
  struct State;
  explicit HttpClient(std::unique_ptr<State> state);
  [[nodiscard]] Result<HttpResponse> perform(const HttpRequest& request, const HttpSink* sink,
                                             std::optional<std::chrono::milliseconds> limit = {});
  std::unique_ptr<State> state_;
};

// "name=value&name=value" with every name and value percent-encoded.
[[nodiscard]] std::string encode_form(const HttpFields& fields);

// The URL without its user info, query and fragment: safe to show in an error text or a log.
[[nodiscard]] std::string url_for_display(std::string_view url);

// "HTTP status {code} {reason} for url ({url for display})".
[[nodiscard]] std::string http_status_error_text(long status, std::string_view url);

// The response unchanged unless its status is 400..599, which becomes the network error
// "HTTP status {code} {reason} for url ({final url for display})". An error passes through.
[[nodiscard]] Result<HttpResponse> error_for_status(Result<HttpResponse> response);

// The client of one command or task: the launcher's time limits (15 s to connect, 60 s in
// all) and the extra CA file of the settings.
[[nodiscard]] Result<HttpClient> http_client();

// The options of `download_client`, for download runs that drive their own transfers.
[[nodiscard]] HttpOptions download_options();

// The client of file downloads (game, runtime and pack files, the loader installer): the
// same, but a stalled transfer (under 1 byte/s for 60 s) is aborted in place of the 60 s
// limit, so a large file can still come down a slow line.
[[nodiscard]] Result<HttpClient> download_client();

}  // namespace orvane::common
