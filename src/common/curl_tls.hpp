#pragma once
// Set-up shared by the launcher's libcurl users: the one global initialisation, and extra CA
// certificates trusted besides the system store (the PEM file is parsed once, and a
// TLS-context hook adds its certificates to the store curl loaded for each new connection).

#include <curl/curl.h>
#include <openssl/x509.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "common/command_error.hpp"

namespace orvane::common {

struct X509Deleter {
  void operator()(X509* cert) const { X509_free(cert); }
};
using X509List = std::vector<std::unique_ptr<X509, X509Deleter>>;

// Initialises libcurl once per process (thread-safe); the result of that one call.
[[nodiscard]] CURLcode curl_global_ready();

// The certificates of a PEM file; a network error when it cannot be read or holds none.
[[nodiscard]] Result<X509List> read_pem_certificates(const std::filesystem::path& path);

// For CURLOPT_SSL_CTX_FUNCTION, with CURLOPT_SSL_CTX_DATA pointing at a `const X509List`
// that outlives the transfer.
CURLcode add_extra_cas(CURL* curl, void* ssl_context, void* certificates);

// A trust store built once and handed to every connection of a run, so that new connections
// do not each parse the system's CA bundle: curl's built-in bundle (or the system default
// paths when curl has none) plus the extra certificates.
struct X509StoreDeleter {
  void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
using SharedTrustStore = std::unique_ptr<X509_STORE, X509StoreDeleter>;
[[nodiscard]] Result<SharedTrustStore> build_trust_store(const X509List& extra_cas);

// For CURLOPT_SSL_CTX_FUNCTION, with CURLOPT_SSL_CTX_DATA pointing at the `X509_STORE` of
// `build_trust_store`, which must outlive the transfer. Set CURLOPT_CAINFO and
// CURLOPT_CAPATH to null on such transfers so that curl does not load its own bundle first.
CURLcode use_trust_store(CURL* curl, void* ssl_context, void* store);

}  // namespace orvane::common
