#include "common/curl_tls.hpp"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <mutex>
#include <string>
#include <string_view>

namespace orvane::common {

CURLcode curl_global_ready() {
  static std::once_flag once;
  static CURLcode result = CURLE_OK;
  std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
  return result;
}

CURLcode add_extra_cas(CURL* /*curl*/, void* ssl_context, void* certificates) {
  const auto& extra_cas = *static_cast<const X509List*>(certificates);
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_context));
  if (store == nullptr) return CURLE_SSL_CACERT_BADFILE;
  for (const auto& cert : extra_cas) {
    // A store shared between connections may already hold it.
    if (X509_STORE_add_cert(store, cert.get()) != 1 &&
        ERR_GET_REASON(ERR_peek_last_error()) != X509_R_CERT_ALREADY_IN_HASH_TABLE) {
      ERR_clear_error();
      return CURLE_SSL_CACERT_BADFILE;
    }
    ERR_clear_error();
  }
  return CURLE_OK;
}

Result<SharedTrustStore> build_trust_store(const X509List& extra_cas) {
  SharedTrustStore store(X509_STORE_new());
  if (!store) return fail(CommandError::network("cannot set up a certificate store"));
  const char* bundle = nullptr;
  if (CURL* probe = curl_easy_init()) {
    curl_easy_getinfo(probe, CURLINFO_CAINFO, &bundle);
    const bool loaded = bundle != nullptr && X509_STORE_load_file(store.get(), bundle) == 1;
    curl_easy_cleanup(probe);
    if (!loaded && X509_STORE_set_default_paths(store.get()) != 1) {
      ERR_clear_error();
      return fail(CommandError::network("cannot load the system's certificates"));
    }
  }
  for (const auto& cert : extra_cas) X509_STORE_add_cert(store.get(), cert.get());
  ERR_clear_error();
  return store;
}

CURLcode use_trust_store(CURL* /*curl*/, void* ssl_context, void* store) {
  SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_context), static_cast<X509_STORE*>(store));
  return CURLE_OK;
}

Result<X509List> read_pem_certificates(const std::filesystem::path& path) {
  const auto failure = [&](std::string_view why) {
    return fail(CommandError::network("cannot use the extra CA file " + path.string() + ": " + std::string(why)));
  };
  BIO* bio = BIO_new_file(path.c_str(), "r");
  if (bio == nullptr) {
    ERR_clear_error();
    return failure("unreadable");
  }
  X509List certs;
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) certs.emplace_back(cert);
  BIO_free(bio);
  ERR_clear_error();  // the read that ends the loop leaves a "no start line" error
  if (certs.empty()) return failure("no PEM certificate in it");
  return certs;
}

}  // namespace orvane::common
