#pragma once
// Set-up shared by the launcher's libcurl users: the one global initialisation, and the
// certificates that TLS peers are checked against (the system's, plus an extra CA file's,
// never the extra ones instead of the system's).

#include <curl/curl.h>
#include <openssl/x509.h>

#include <filesystem>
#include <memory>
#include <optional>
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

}  // namespace orvane::common
