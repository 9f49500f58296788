// The credential store on the desktop's Secret Service. Each entry is one item whose
// attributes are the service and account names and whose secret is the text itself.

#include <libsecret/secret.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "platform/credentials.hpp"

namespace orvane::platform {
namespace {

const SecretSchema* credential_schema() {
  static const SecretSchema schema = {
      "fr.orvane-valtrek.launcher.Credential",
      SECRET_SCHEMA_NONE,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &schema;
}

// Owns a GError set by a libsecret call.
class ErrorSlot {
 public:
  ErrorSlot() = default;
  ErrorSlot(const ErrorSlot&) = delete;
  ErrorSlot& operator=(const ErrorSlot&) = delete;
  ~ErrorSlot() {
    if (error_ != nullptr) g_error_free(error_);
  }
  GError** out() { return &error_; }
  [[nodiscard]] bool failed() const { return error_ != nullptr; }

 private:
  GError* error_ = nullptr;
};

// Whether a session bus can be reached, asked once. Without one libsecret would print its
// own warnings at every call around ours, so no call is made at all.
bool session_bus_reachable() {
  static const bool reachable = [] {
    ErrorSlot error;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out());
    if (bus == nullptr) return false;
    g_object_unref(bus);
    return true;
  }();
  return reachable;
}

class SecretServiceStore final : public CredentialStore {
 public:
  std::optional<std::string> read(std::string_view service, std::string_view account) override {
    if (!session_bus_reachable()) {
      warn_unavailable();
      return std::nullopt;
    }
    const std::string service_name(service), account_name(account);
    ErrorSlot error;
    gchar* secret = secret_password_lookup_sync(credential_schema(), nullptr, error.out(), "service",
                                                service_name.c_str(), "account", account_name.c_str(), nullptr);
    if (error.failed()) {
      warn_unavailable();
      return std::nullopt;
    }
    if (secret == nullptr) return std::nullopt;
    std::string copy(secret);
    secret_password_free(secret);
    return copy;
  }

  bool write(std::string_view service, std::string_view account, std::string_view secret) override {
    if (!session_bus_reachable()) {
      warn_unavailable();
      return false;
    }
    const std::string service_name(service), account_name(account), secret_text(secret);
    const std::string label = service_name + " (" + account_name + ")";
    ErrorSlot error;
    const gboolean stored = secret_password_store_sync(credential_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                       secret_text.c_str(), nullptr, error.out(), "service",
                                                       service_name.c_str(), "account", account_name.c_str(), nullptr);
    if (error.failed()) warn_unavailable();
    return stored == TRUE && !error.failed();
  }

  bool remove(std::string_view service, std::string_view account) override {
    if (!session_bus_reachable()) {
      warn_unavailable();
      return false;
    }
    const std::string service_name(service), account_name(account);
    ErrorSlot error;
    const gboolean removed = secret_password_clear_sync(credential_schema(), nullptr, error.out(), "service",
                                                        service_name.c_str(), "account", account_name.c_str(), nullptr);
    if (error.failed()) warn_unavailable();
    return removed == TRUE && !error.failed();
  }

 private:
  // The cause stays out of the line: it names nothing the player can act on, and the
  // store's errors are not allowed to carry anything of the secret's.
  void warn_unavailable() {
    if (warned_.exchange(true)) return;
    std::fprintf(stderr, "trousseau indisponible : la connexion ne sera pas mémorisée\n");
    std::fflush(stderr);
  }

  std::atomic<bool> warned_{false};
};

}  // namespace

CredentialStore::~CredentialStore() = default;

CredentialStore& system_credential_store() {
  static SecretServiceStore store;
  return store;
}

}  // namespace orvane::platform
