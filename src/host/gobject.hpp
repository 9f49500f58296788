#pragma once
// Ownership of GLib objects, wrapped once: a reference released by g_object_unref, a
// GError freed with its holder.

#include <glib-object.h>

#include <memory>
#include <string>

namespace orvane::host {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// Holds one reference of a GObject (of any type derived from it).
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller already owns (a "transfer full" result).
template <class T>
[[nodiscard]] GObjectPtr<T> adopt(T* object) {
  return GObjectPtr<T>(object);
}

// Pass `out()` where GLib wants a GError**; test it afterwards.
class Error {
 public:
  [[nodiscard]] GError** out() { return &raw_; }
  [[nodiscard]] explicit operator bool() const { return raw_ != nullptr; }
  [[nodiscard]] std::string message() const { return raw_ == nullptr ? std::string() : std::string(raw_->message); }
  ~Error() {
    if (raw_ != nullptr) g_error_free(raw_);
  }
  Error() = default;
  Error(const Error&) = delete;
  Error& operator=(const Error&) = delete;

 private:
  GError* raw_ = nullptr;
};

}  // namespace orvane::host
