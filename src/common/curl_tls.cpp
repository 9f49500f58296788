/*
 * Prepares libcurl transfers that check their peers against one shared OpenSSL certificate store.
 * `shared_trust_store` builds a store on first demand and caches it, `apply_request_policy`
 * registers `use_trust_store` with that store as its data, and curl calls it back while setting up
 * a TLS connection. The cache and the global initialisation are process-wide and guarded against
 * concurrent callers. After a failure, `transfer_error_text` makes the message with the URL's
 * sensitive parts masked.
 */
#include "common/curl_tls.hpp"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace orvane::common {

CURLcode curl_global_ready() {
  static std::once_flag once;
  static CURLcode result = CURLE_OK;
  // Concurrent callers wait here until the first has finished. A failed result is kept as well and
  // returned to later callers without another attempt.
  std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
  return result;
}

namespace {

// Reads the extra file first, so an unusable one fails before the system's certificates are
// loaded. The extra certificates are then added to the system's in the same store.
Result<SharedTrustStore> build_trust_store(const std::optional<std::filesystem::path>& extra_ca_file) {
  X509List extra_cas;
  if (extra_ca_file) {
    auto certs = read_pem_certificates(*extra_ca_file);
    if (!certs) return fail(std::move(certs).error());
    extra_cas = std::move(*certs);
  }
  SharedTrustStore store(X509_STORE_new(), X509StoreDeleter{});
  if (!store) return fail(CommandError::network("cannot set up a certificate store"));
  // curl's own defaults: its certificate folder when it has one, looked up lazily by subject
  // hash (parsing the whole bundle costs tens of milliseconds), else its bundle file.
  const char* folder = nullptr;
  const char* bundle = nullptr;
  // A throwaway handle, made just to ask curl for its built-in paths. If it cannot be made, both
  // paths stay null and OpenSSL's default paths are used.
  CURL* probe = curl_easy_init();
  if (probe != nullptr) {
    curl_easy_getinfo(probe, CURLINFO_CAPATH, &folder);
    curl_easy_getinfo(probe, CURLINFO_CAINFO, &bundle);
  }
  // The bundle is tried when there is no folder or the folder was refused.
  const bool loaded = (folder != nullptr && X509_STORE_load_path(store.get(), folder) == 1) ||
                      (bundle != nullptr && X509_STORE_load_file(store.get(), bundle) == 1);
  // The two path strings belong to the handle, so it is released after they have been used.
  if (probe != nullptr) curl_easy_cleanup(probe);
  if (!loaded && X509_STORE_set_default_paths(store.get()) != 1) {
    ERR_clear_error();
    return fail(CommandError::network("cannot load the system's certificates"));
  }
  // The store takes its own reference to a certificate it adds, so `extra_cas` can still free its
  // own on return.
  for (const auto& cert : extra_cas) X509_STORE_add_cert(store.get(), cert.get());
  // A folder that was refused before the bundle loaded may have left errors in this thread's
  // queue, where a later OpenSSL user could take them for its own.
  ERR_clear_error();
  return store;
}

}  // namespace

Result<SharedTrustStore> shared_trust_store(const std::optional<std::filesystem::path>& extra_ca_file) {
  static std::mutex mutex;
  static std::map<std::optional<std::filesystem::path>, SharedTrustStore> built;
  // Held during the build too, so two threads asking for the same file cannot both parse the
  // certificates; the second finds the first one's store.
  const std::lock_guard lock(mutex);
  // The key is the path as given, with an empty optional for the system's certificates alone. A
  // file changed later is not read again under the same key.
  if (const auto found = built.find(extra_ca_file); found != built.end()) return found->second;
  auto store = build_trust_store(extra_ca_file);
  // A failure is not cached, so the next call tries again.
  if (!store) return fail(std::move(store).error());
  built.emplace(extra_ca_file, *store);
  return std::move(*store);
}

CURLcode use_trust_store(CURL* /*curl*/, void* ssl_context, void* store) {
  // The "set1" form takes a reference of its own, so freeing the context does not release the
  // caller's store.
  SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_context), static_cast<X509_STORE*>(store));
  return CURLE_OK;
}

CURLcode apply_request_policy(CURL* curl, const HttpOptions& options, X509_STORE* trust) {
  constexpr long max_redirects = 10;
  constexpr const char* allowed_protocols = "http,https";
  CURLcode result = CURLE_OK;
  // After the first refusal the remaining options are skipped and that first code is kept.
  // curl_easy_setopt is variadic and cannot convert its argument, so the values must already have
  // the type curl expects, hence the `L` suffixes and the casts to long.
  const auto set = [&](CURLoption name, auto value) {
    if (result == CURLE_OK) result = curl_easy_setopt(curl, name, value);
  };
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_USERAGENT, options.user_agent.c_str());
  set(CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connect_timeout.count()));
  if (options.total_timeout) set(CURLOPT_TIMEOUT, static_cast<long>(options.total_timeout->count()));
  // Ends a transfer whose speed stays below one byte per second for the stall time, while a slow
  // one that keeps moving goes on.
  if (options.stall_timeout) {
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stall_timeout->count()));
  }
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, max_redirects);
  set(CURLOPT_PROTOCOLS_STR, allowed_protocols);
  set(CURLOPT_REDIR_PROTOCOLS_STR, allowed_protocols);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  // curl would otherwise parse its CA bundle again for every new connection.
  set(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
  set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  set(CURLOPT_SSL_CTX_FUNCTION, use_trust_store);
  set(CURLOPT_SSL_CTX_DATA, static_cast<void*>(trust));
  return result;
}

std::string transfer_error_text(const char* error_buffer, CURLcode result, std::string_view url) {
  std::string text = error_buffer != nullptr ? error_buffer : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  // An empty buffer means curl gave no detail, so the code's general text stands in.
  if (text.empty()) text = curl_easy_strerror(result);

  std::vector<std::string_view> secrets;
  if (const auto query = url.find('?'); query != std::string_view::npos) {
    const std::string_view rest = url.substr(query + 1);
    secrets.push_back(rest.substr(0, rest.find('#')));
  }
  if (const auto scheme = url.find("://"); scheme != std::string_view::npos) {
    std::string_view authority = url.substr(scheme + 3);
    // Cut at the end of the authority, so an '@' in the path or query is not taken for the end of
    // user info. The last '@' then counts, which keeps a password containing '@' whole.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) secrets.push_back(authority.substr(0, at));
  }
  for (const std::string_view secret : secrets) {
    // An empty text matches at any position, so the loop below would insert "***" without end.
    if (secret.empty()) continue;
    // The search resumes after the three asterisks, so a secret such as "*" is not found again in
    // its own replacement.
    for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
      text.replace(at, secret.size(), "***");
  }
  return text;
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
  // Each certificate read goes straight into an owning pointer, so the list frees them on any
  // return.
  X509List certs;
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) certs.emplace_back(cert);
  BIO_free(bio);
  ERR_clear_error();  // the read that ends the loop leaves a "no start line" error
  if (certs.empty()) return failure("no PEM certificate in it");
  return certs;
}

}  // namespace orvane::common
