// The launcher's own origin: every request of a web view to the asset scheme is answered
// from the embedded table, documents with their security policy. Every request is
// finished, with a 404 answer when nothing matches.

#include <libsoup/soup.h>

#include <string>

#include "common/start_trace.hpp"
#include "config/app_context.hpp"
#include "host/gobject.hpp"
#include "host/gtk_host.hpp"

namespace orvane::host {
namespace {

// Builds one response and finishes the request with it; both the found and the 404 answers end
// here. `policy` may be null, and the answer then carries no Content-Security-Policy header.
void finish(WebKitURISchemeRequest* request, int status, const char* reason, std::string body,
            std::string_view content_type, const std::string* policy) {
  const gsize size = body.size();
  // The bytes are copied because `body` ends with this function while WebKit may read the stream
  // later. GBytes takes the copy over and releases it with g_free, hence g_memdup2. For an empty
  // body the copy is null with size 0, which GBytes accepts.
  GBytes* bytes = g_bytes_new_take(g_memdup2(body.data(), size), size);
  auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);  // the stream holds it
  // `owned_response` drops this function's reference on return; the request keeps its own once it
  // is finished.
  auto owned_response = adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  WebKitURISchemeResponse* response = owned_response.get();
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), reason);
  // The C calls need a terminated string, which a string_view does not promise.
  const std::string type(content_type);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());

  // Not released here, since the response becomes the owner below. Content-Type is appended again
  // because these headers are set on the response as a whole.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", std::string(config::asset_origin).c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  if (policy != nullptr) soup_message_headers_append(headers, "Content-Security-Policy", policy->c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership

  webkit_uri_scheme_request_finish_with_response(request, response);
}

// `data` is the context given at registration. A null path is looked up as an empty one, so it too
// ends in a finished request.
void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto& app = *static_cast<const config::AppContext*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  common::trace_start(std::string("asset requested ") + (path == nullptr ? "" : path));
  auto served = config::serve_asset(*app.assets, path == nullptr ? "" : path, app.security_policy);
  if (!served) {
    finish(request, 404, "Not Found", served.error(), "text/plain; charset=utf-8", nullptr);
    return;
  }
  // Points into `served`, which lives until the end of this function; the call below moves only
  // its `bytes`, so the policy stays intact.
  const std::string* policy = served->security_policy ? &*served->security_policy : nullptr;
  finish(request, 200, "OK", std::move(served->bytes), served->content_type, policy);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const config::AppContext& app) {
  const std::string scheme(config::asset_scheme);
  // WebKit keeps the bare pointer to `app`, and with no destroy callback nothing is released
  // through it: the context must outlive the web views' requests. The const_cast only fits the
  // untyped parameter; `serve` reads it back as const.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, const_cast<config::AppContext*>(&app),
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Marked secure so that WebKit does not treat its pages as insecure content, and CORS-enabled so
  // that cross-origin requests to the scheme are possible.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace orvane::host
