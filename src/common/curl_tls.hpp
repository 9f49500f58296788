#pragma once
// Set-up shared by the launcher's libcurl users: the one global initialisation, the request
// policy every transfer follows, the certificates that TLS peers are checked against (the
// system's, plus an extra CA file's, never the extra ones instead of the system's), and the
// error text of a failed transfer.

#include <curl/curl.h>
#include <openssl/x509.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_error.hpp"
#include "common/http_client.hpp"

namespace orvane::common {

struct X509Deleter {
  void operator()(X509* cert) const { X509_free(cert); }
};
using X509List = std::vector<std::unique_ptr<X509, X509Deleter>>;

// Initialises libcurl once per process (thread-safe); the result of that one call.
[[nodiscard]] CURLcode curl_global_ready();

// The certificates of a PEM file; a network error when it cannot be read or holds none.
[[nodiscard]] Result<X509List> read_pem_certificates(const std::filesystem::path& path);

// A trust store handed to every connection, so that new connections do not each parse the
// system's CA bundle (tens of milliseconds): curl's built-in certificate folder or bundle (or
// the system default paths when curl has neither) plus the certificates of `extra_ca_file`. Built once per
// process for each extra file and shared; a network error when the extra file holds no
// readable certificate or the system's certificates cannot be loaded.
struct X509StoreDeleter {
  void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
using SharedTrustStore = std::shared_ptr<X509_STORE>;
[[nodiscard]] Result<SharedTrustStore> shared_trust_store(const std::optional<std::filesystem::path>& extra_ca_file);

// For CURLOPT_SSL_CTX_FUNCTION, with CURLOPT_SSL_CTX_DATA pointing at the `X509_STORE` of
// `shared_trust_store`, which must outlive the transfer. Set CURLOPT_CAINFO and
// CURLOPT_CAPATH to null on such transfers so that curl does not load its own bundle first.
CURLcode use_trust_store(CURL* curl, void* ssl_context, void* store);

// Sets the launcher's policy on an easy handle: User-Agent, connect limit, whole-request or
// stall limit, redirects followed (at most 10), only http and https for the request and its
// redirects, TLS peer and host verified against `trust` (from `shared_trust_store`, which
// must outlive the transfer). Returns the first option curl refused.
[[nodiscard]] CURLcode apply_request_policy(CURL* curl, const HttpOptions& options, X509_STORE* trust);

// The text of a failed transfer: curl's error buffer, else the code's own text, with every
// copy of the URL's query or user info replaced by "***" (they may hold secrets).
[[nodiscard]] std::string transfer_error_text(const char* error_buffer, CURLcode result, std::string_view url);

}  // namespace orvane::common
