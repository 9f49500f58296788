/*
 * Runs HTTP requests one at a time on a curl handle kept between them. The senders all end in
 * perform, which resets the handle, sets its options and runs it with a Transfer on the stack as
 * the state its callbacks share. on_header collects the latest response's headers; on_body fills
 * the response or feeds the sink, as route_body decided at the first body byte. Callbacks leave an
 * exception or a stop reason in the Transfer, which perform rethrows or turns into an error once
 * curl has returned.
 */
#include "common/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <exception>

#include "common/curl_tls.hpp"
#include "common/http_status.hpp"
#include "common/settings.hpp"
#include "common/text.hpp"

namespace orvane::common {
namespace {

// A line break inside a header would end its line early and make the rest a header of its own.
bool has_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// What one request collects while curl runs it.
struct Transfer {
  // Borrowed from the client's State, so that route_body can ask for the status.
  CURL* curl = nullptr;
  // Null when every body is to be kept in the response.
  const HttpSink* sink = nullptr;
  std::optional<std::uint64_t> range_from;
  std::function<bool(long)> on_body_start;
  std::optional<std::size_t> kept_body_limit;
  HttpResponse response;
  // Settled at the first body byte of the final response.
  bool routed = false;
  bool to_sink = false;
  // Bytes still to drop before the sink receives any; it can be spread over several chunks.
  std::uint64_t skip = 0;
  // Why the transfer was stopped from here rather than by curl.
  std::optional<std::string> stopped;
  // Caught in a callback, since it must not unwind through curl's C code.
  std::exception_ptr exception;
};

// curl calls this once per header line, status lines included. The data has no terminating zero,
// so the length is what bounds it.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t length = size * count;
  try {
    const std::string_view line(data, length);
    if (line.starts_with("HTTP/")) {
      // A new response begins (after a redirect or an interim 1xx): keep only the last one's.
      transfer->response.headers.clear();
      // Routing depends on the status, so it is decided again for the new response.
      transfer->routed = false;
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
      transfer->response.headers.emplace_back(ascii_lowercase(trim_blanks(line.substr(0, colon))),
                                              std::string(trim_blanks(line.substr(colon + 1))));
    }
    return length;
  } catch (...) {
    // A return value other than the length makes curl give up; perform looks at the exception
    // before curl's own result.
    transfer->exception = std::current_exception();
    return CURL_WRITEFUNC_ERROR;
  }
}

// Content-Range "bytes START-END/TOTAL": START.
std::optional<std::uint64_t> content_range_start(const HttpResponse& response) {
  const auto value = response.header("content-range");
  if (!value || !value->starts_with("bytes ")) return std::nullopt;
  std::uint64_t start = 0;
  std::string_view digits = value->substr(6);
  if (digits.empty() || !std::isdigit(static_cast<unsigned char>(digits.front()))) return std::nullopt;
  for (; !digits.empty() && std::isdigit(static_cast<unsigned char>(digits.front())); digits.remove_prefix(1))
    start = start * 10 + static_cast<std::uint64_t>(digits.front() - '0');
  return start;
}

// Decides where the final response's body goes; false stops the transfer.
bool route_body(Transfer& transfer) {
  // Set first, so that later chunks of the same response neither repeat the decision nor call
  // on_body_start again.
  transfer.routed = true;
  long status = 0;
  curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
  transfer.to_sink = status >= 200 && status <= 299;
  transfer.skip = 0;
  // An error page goes to the response body, and on_body_start is not told of it.
  if (!transfer.to_sink) return true;
  if (transfer.on_body_start && !transfer.on_body_start(status)) {
    transfer.stopped = "the transfer was stopped by its receiver";
    return false;
  }
  if (!transfer.range_from || *transfer.range_from == 0) return true;
  if (status == 200) {
    // The server ignored the range and sends from byte 0. With range_from 500 the first 500 bytes
    // are dropped, unless on_body_start was told of the 200 above and takes the whole body.
    if (!transfer.on_body_start) transfer.skip = *transfer.range_from;
  } else if (status == 206 && content_range_start(transfer.response) != transfer.range_from) {
    // A missing or unreadable Content-Range ends here too, as an empty optional never equals the
    // offset asked for.
    transfer.stopped = "the server resumed the download at another offset than asked";
    return false;
  }
  return true;
}

// Adds to the body kept in the response, up to the request's limit; false once it is
// reached and the transfer is to stop.
bool keep_body(Transfer& transfer, const char* data, size_t length) {
  std::string& body = transfer.response.body;
  // The body never grows past the limit, so the subtraction cannot wrap. With a limit of 10 and 8
  // bytes kept, a chunk of 5 exceeds the 2 left: 2 are added and the transfer stops. A body of
  // exactly 10 bytes is not cut.
  if (transfer.kept_body_limit && length > *transfer.kept_body_limit - body.size()) {
    body.append(data, *transfer.kept_body_limit - body.size());
    transfer.response.body_cut = true;
    return false;
  }
  body.append(data, length);
  return true;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t length = size * count;
  try {
    // Only transfers with a sink are routed, so on_body_start has no effect without one.
    if (transfer->sink != nullptr && !transfer->routed && !route_body(*transfer)) return CURL_WRITEFUNC_ERROR;
    if (transfer->sink == nullptr || !transfer->to_sink)
      return keep_body(*transfer, data, length) ? length : CURL_WRITEFUNC_ERROR;
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(data), length);
    // With 500 to skip and chunks of 300, the first is dropped whole and leaves 200; the second
    // loses 200 and passes on 100. The minimum never exceeds the chunk size, so the cast loses
    // nothing.
    const auto skipped = static_cast<size_t>(std::min<std::uint64_t>(transfer->skip, bytes.size()));
    transfer->skip -= skipped;
    bytes = bytes.subspan(skipped);
    // A chunk skipped whole does not reach the sink, which therefore never sees an empty span from
    // here.
    if (!bytes.empty() && !(*transfer->sink)(bytes)) {
      transfer->stopped = "the transfer was stopped by its receiver";
      return CURL_WRITEFUNC_ERROR;
    }
    return length;
  } catch (...) {
    transfer->exception = std::current_exception();
    return CURL_WRITEFUNC_ERROR;
  }
}

}  // namespace

// Held through a pointer so that its address stays the same when the client is moved: curl keeps
// the address of `error`.
struct HttpClient::State {
  CURL* curl = nullptr;
  HttpOptions options;
  // The system's certificates and the extra CA file's, loaded once per process and handed
  // to every new connection.
  SharedTrustStore trust;
  char error[CURL_ERROR_SIZE] = {};

  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    // Runs before the members are destroyed, so the handle goes while the trust store and the
    // error buffer still exist.
    if (curl != nullptr) curl_easy_cleanup(curl);
  }
};

namespace {

// Sets options one after the other and keeps the first failure.
class Setter {
 public:
  explicit Setter(CURL* curl) : curl_(curl) {}
  // The value reaches curl through a variadic call, which converts nothing to the type the option
  // expects. Callers therefore pass 1L, or cast to long or curl_off_t.
  template <class T>
  Setter& operator()(CURLoption option, T value) {
    // After a failure the remaining calls do nothing, so one check of result() at the end covers
    // the chain.
    if (result_ == CURLE_OK) result_ = curl_easy_setopt(curl_, option, value);
    return *this;
  }
  [[nodiscard]] CURLcode result() const noexcept { return result_; }

 private:
  CURL* curl_;
  CURLcode result_ = CURLE_OK;
};

}  // namespace

// Names are compared exactly, so "Content-Type" finds nothing. The view points into this response
// and must not outlive it or a change to its headers.
std::optional<std::string_view> HttpResponse::header(std::string_view lowercase_name) const {
  for (const auto& [name, value] : headers)
    if (name == lowercase_name) return value;
  return std::nullopt;
}

Result<HttpClient> HttpClient::create(HttpOptions options) {
  if (const CURLcode init = curl_global_ready(); init != CURLE_OK)
    return fail(CommandError::network(curl_easy_strerror(init)));
  auto state = std::make_unique<State>();
  auto trust = shared_trust_store(options.extra_ca_file);
  if (!trust) return fail(std::move(trust).error());
  state->trust = std::move(*trust);
  // State owns the handle from here on, so the early returns below release it.
  state->curl = curl_easy_init();
  if (state->curl == nullptr) return fail(CommandError::network("cannot set up an HTTP connection handle"));
  // Handing over the store needs a TLS backend that gives out its context; refuse early when
  // it does not.
  if (const CURLcode hook = curl_easy_setopt(state->curl, CURLOPT_SSL_CTX_FUNCTION, use_trust_store); hook != CURLE_OK)
    return fail(CommandError::network(std::string("cannot set up certificate checks: ") + curl_easy_strerror(hook)));
  state->options = std::move(options);
  return HttpClient(std::move(state));
}

HttpClient::HttpClient(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here because destroying the unique_ptr needs the complete State, which the header only
// declares.
HttpClient::~HttpClient() = default;
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;

Result<HttpResponse> HttpClient::send(const HttpRequest& request) { return perform(request, nullptr); }

Result<HttpResponse> HttpClient::send_within(const HttpRequest& request, std::chrono::milliseconds limit) {
  return perform(request, nullptr, limit);
}

Result<HttpResponse> HttpClient::send_to(const HttpRequest& request, const HttpSink& sink) {
  return perform(request, &sink);
}

Result<HttpResponse> HttpClient::perform(const HttpRequest& request, const HttpSink* sink,
                                         std::optional<std::chrono::milliseconds> limit) {
  assert(state_ && "used after a move");
  State& state = *state_;
  CURL* curl = state.curl;
  const HttpOptions& options = state.options;

  Slist headers;
  // Appends one line to the list; false means out of memory, with the old list intact and still
  // owned.
  const auto add_header = [&](const std::string& line) -> bool {
    // For a list that is not empty, curl returns the same head pointer. It has to be released
    // before the reset, which would otherwise free the very list it is given.
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (grown == nullptr) return false;
    (void)headers.release();
    headers.reset(grown);
    return true;
  };
  for (const auto& [name, value] : request.headers) {
    // A colon would move the end of the name: "a:b" with the value "c" would be sent as a header
    // "a".
    if (name.empty() || has_line_break(name) || has_line_break(value) || name.find(':') != std::string::npos)
      return fail(CommandError::network("a request header has an invalid name or value"));
    // "Name;" sends a header with an empty value ("Name:" would remove it).
    if (!add_header(value.empty() ? name + ";" : name + ": " + value))
      return fail(CommandError::network("out of memory for the request headers"));
  }
  // No "Expect: 100-continue" round trip before a body.
  if (request.body && !add_header("Expect:")) return fail(CommandError::network("out of memory for the request headers"));

  // The callbacks get this local's address. The handle still holds it after the return, until the
  // reset of the next request clears it.
  Transfer transfer;
  transfer.curl = curl;
  transfer.sink = sink;
  transfer.range_from = request.range_from;
  transfer.on_body_start = request.on_body_start;
  transfer.kept_body_limit = request.kept_body_limit;
  // Offset 500 gives "500-", from there to the end; curl adds "bytes=" itself.
  const std::string range = request.range_from ? std::to_string(*request.range_from) + "-" : std::string();

  // A reset keeps the connection pool, the TLS sessions and the DNS cache.
  curl_easy_reset(curl);
  // An earlier request's message must not be reported for this one.
  state.error[0] = '\0';
  // Comes after the reset, which would wipe it, and before the request's own options, so that a
  // timeout set below has the last word.
  if (const CURLcode policy = apply_request_policy(curl, options, state.trust.get()); policy != CURLE_OK)
    return fail(CommandError::network(curl_easy_strerror(policy)));
  Setter set(curl);
  set(CURLOPT_ERRORBUFFER, state.error)(CURLOPT_URL, request.url.c_str());
  set(CURLOPT_HEADERFUNCTION, on_header)(CURLOPT_HEADERDATA, static_cast<void*>(&transfer));
  set(CURLOPT_WRITEFUNCTION, on_body)(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
  // curl does not copy the list, so `headers` has to live until the transfer is over.
  if (headers) set(CURLOPT_HTTPHEADER, headers.get());
  // HEAD needs its own option: with just a custom method name, curl would wait for a body that
  // never comes. GET needs none, being the default after a reset.
  if (request.method == "HEAD") {
    set(CURLOPT_NOBODY, 1L);
  } else if (request.method == "POST") {
    set(CURLOPT_POST, 1L);
  } else if (request.method != "GET") {
    set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  // curl reads the body from the request's own memory without copying it. The explicit size lets
  // it contain zero bytes or be empty.
  if (request.body) {
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    set(CURLOPT_POSTFIELDS, request.body->data());
    // A body switches curl to POST; keep the method asked for.
    if (request.method != "POST") set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  if (request.range_from) set(CURLOPT_RANGE, range.c_str());
  // curl takes a timeout of 0 as no limit, so a limit that is zero or already negative becomes 1
  // ms.
  if (limit) {
    // The limit can only shorten the client's own: 90 s against a total of 60 s stays 60 s.
    if (options.total_timeout) limit = std::min<std::chrono::milliseconds>(*limit, *options.total_timeout);
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::chrono::milliseconds::rep>(limit->count(), 1)));
  }
  if (set.result() != CURLE_OK) return fail(CommandError::network(curl_easy_strerror(set.result())));

  const CURLcode result = curl_easy_perform(curl);
  // Checked first, because curl reports a throwing callback as a mere write error.
  if (transfer.exception) std::rethrow_exception(transfer.exception);
  // keep_body stops the transfer on purpose at the limit. curl calls that a failure, but the cut
  // response is a valid answer.
  if (result != CURLE_OK && !transfer.response.body_cut) {
    // Says more than curl's write error, which is all it knows of a stop by a callback.
    if (transfer.stopped) return fail(CommandError::network(*transfer.stopped));
    return fail(CommandError::network(transfer_error_text(state.error, result, request.url)));
  }
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &transfer.response.status);
  const char* final_url = nullptr;
  // The pointer belongs to the handle, so the text is copied into the response.
  curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &final_url);
  transfer.response.final_url = final_url != nullptr ? final_url : request.url;
  return std::move(transfer.response);
}

Result<HttpResponse> HttpClient::get(std::string url, HttpFields headers) {
  return send({.method = "GET", .url = std::move(url), .headers = std::move(headers), .body = {}, .range_from = {},
               .on_body_start = {}});
}

Result<HttpResponse> HttpClient::post_json(std::string url, std::string json, HttpFields headers) {
  headers.emplace_back("Content-Type", "application/json");
  return send({.method = "POST", .url = std::move(url), .headers = std::move(headers), .body = std::move(json),
               .range_from = {}, .on_body_start = {}});
}

Result<HttpResponse> HttpClient::post_form(std::string url, const HttpFields& fields, HttpFields headers) {
  headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  return send({.method = "POST", .url = std::move(url), .headers = std::move(headers),
               .body = encode_form(fields), .range_from = {}, .on_body_start = {}});
}

// The pair "a b" and "1&2" gives "a%20b=1%262": a space becomes %20, not a plus sign.
std::string encode_form(const HttpFields& fields) {
  // The handle argument of curl_easy_escape is unused by the curl versions this needs.
  const auto escape = [](const std::string& text) {
    // curl measures the text itself when the length is 0, which for an empty string gives 0 again.
    // The result is curl's memory and goes back through curl_free.
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (escaped == nullptr) throw std::bad_alloc();
    std::string copy(escaped);
    curl_free(escaped);
    return copy;
  };
  std::string form;
  for (const auto& [name, value] : fields) {
    // Each pair adds at least its '=', so the form is empty only before the first one, even if
    // that has an empty name.
    if (!form.empty()) form += '&';
    form += escape(name);
    form += '=';
    form += escape(value);
  }
  return form;
}

std::string url_for_display(std::string_view url) {
  // Cut first, so that a '/' or '@' in the query cannot disturb the search for the user info.
  url = url.substr(0, url.find_first_of("?#"));
  std::string shown(url);
  if (const auto scheme = url.find("://"); scheme != std::string_view::npos) {
    const auto authority = scheme + 3;
    // Without a path the search finds nothing, and the authority runs to the end of the text.
    const auto end = std::min(url.find('/', authority), url.size());
    // Looks only inside the authority, so an '@' in the path stays. The last one counts:
    // "u@v:p@host" becomes "host".
    if (const auto at = url.substr(authority, end - authority).rfind('@'); at != std::string_view::npos)
      shown.erase(authority, at + 1);
  }
  return shown;
}

std::string http_status_error_text(long status, std::string_view url) {
  return "HTTP status " + std::to_string(status) + " " + std::string(reason_phrase(status)) + " for url (" +
         url_for_display(url) + ")";
}

Result<HttpResponse> error_for_status(Result<HttpResponse> response) {
  if (!response) return response;
  const long status = response->status;
  // Other statuses, such as a 304, stay responses for the caller to judge.
  if (status < 400 || status > 599) return response;
  return fail(CommandError::network(http_status_error_text(status, response->final_url)));
}

Result<HttpClient> http_client() {
  HttpOptions options;
  // Read when the client is made; a client that exists already keeps the CA file it was given.
  options.extra_ca_file = current_settings()->ca_file;
  return HttpClient::create(std::move(options));
}

HttpOptions download_options() {
  HttpOptions options;
  // Clears the 60 s default of HttpOptions, which would end a long download however steadily it
  // runs.
  options.total_timeout.reset();
  options.stall_timeout = std::chrono::seconds(60);
  options.extra_ca_file = current_settings()->ca_file;
  return options;
}

Result<HttpClient> download_client() { return HttpClient::create(download_options()); }

}  // namespace orvane::common
