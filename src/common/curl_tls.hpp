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

}  // namespace orvane::common
