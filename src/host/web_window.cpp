// Top-level windows with their web view: creation from a window configuration, their
// events, the page's calls, and the navigation rules of the launcher's origin.

#include <cstdio>
#include <cstring>
#include <string>

#include "common/start_trace.hpp"
#include "config/app_context.hpp"
#include "config/link_scope.hpp"
#include "host/gobject.hpp"
#include "host/gtk_host.hpp"
#include "host/main_thread.hpp"
#include "host/resize_edges.hpp"
#include "host/start_trace_signals.hpp"
#include "host/web_sandbox.hpp"
#include "host/window_process.hpp"

namespace orvane::host {
namespace {

struct Binding {
  GtkHost* host;
  std::string label;
};

// Signal handlers find their window by label: a window that is gone is simply not found.
WebWindow* bound_window(gpointer data) {
  auto* binding = static_cast<Binding*>(data);
  return binding->host->find_window(binding->label);
}

void free_binding(gpointer data, GClosure*) { delete static_cast<Binding*>(data); }

template <class Handler>
void connect(gpointer instance, const char* signal, Handler handler, GtkHost& host, const std::string& label) {
  g_signal_connect_data(instance, signal, G_CALLBACK(handler), new Binding{&host, label}, free_binding,
                        static_cast<GConnectFlags>(0));
}

bool own_document(const char* uri) {
  if (uri == nullptr) return false;
  const std::string prefix = std::string(config::asset_origin) + "/";
  return std::string_view(uri).starts_with(prefix);
}

void open_in_browser(const char* uri) {
  Error error;
  if (g_app_info_launch_default_for_uri(uri, nullptr, error.out()) == FALSE) {
    std::fprintf(stderr, "lien impossible à ouvrir : %s\n", error.message().c_str());
  }
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  WebWindow* window = bound_window(data);
  if (window == nullptr) return FALSE;
  bool prevent = false;
  static_cast<Binding*>(data)->host->window_event(*window, core::WindowEvent{core::WindowEventKind::close_requested},
                                                  &prevent);
  return prevent ? TRUE : FALSE;
}

gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (WebWindow* window = bound_window(data);
      window != nullptr && event->type == GDK_BUTTON_PRESS && event->button == 1)
    window->held_press.reset(gdk_event_copy(reinterpret_cast<GdkEvent*>(event)));
  return FALSE;  // the page gets the press too
}

gboolean on_button_release(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (WebWindow* window = bound_window(data); window != nullptr && event->button == 1) window->held_press.reset();
  return FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
  if (WebWindow* window = bound_window(data)) static_cast<Binding*>(data)->host->window_destroyed(*window);
}

gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  WebWindow* window = bound_window(data);
  if (window == nullptr) return FALSE;
  auto& host = *static_cast<Binding*>(data)->host;
  const bool moved = !window->geometry_known || event->x != window->x || event->y != window->y;
  const bool resized = !window->geometry_known || event->width != window->width || event->height != window->height;
  window->x = event->x;
  window->y = event->y;
  window->width = event->width;
  window->height = event->height;
  window->geometry_known = true;
  if (moved) host.window_event(*window, core::WindowEvent{core::WindowEventKind::moved, event->x, event->y});
  if (resized) {
    host.window_event(*window, core::WindowEvent{core::WindowEventKind::resized, 0, 0, event->width, event->height});
  }
  return FALSE;
}

void on_realize(GtkWidget* widget, gpointer data) {
  mark_window_process(widget);
  // No maximize: the page offers only minimize and close.
  auto* config = static_cast<config::WindowConfig*>(data);
  if (!config->maximizable) {
    gdk_window_set_functions(gtk_widget_get_window(widget),
                             static_cast<GdkWMFunction>(GDK_FUNC_ALL | GDK_FUNC_MAXIMIZE));
  }
}

bool is_web_link(const char* uri) {
  return uri != nullptr && config::link_in_scope(uri) &&
         (g_str_has_prefix(uri, "http://") != FALSE || g_str_has_prefix(uri, "https://") != FALSE);
}

// A web link leaves for the default browser (never through a shell), and only when the
// player asked for it with a click or a key: a script alone opens nothing. Navigations of
// frames inside the page never reach this far for outside addresses: the page's policy
// (default-src 'self') refuses them first.
void open_outside_link(WebKitNavigationAction* action) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (is_web_link(uri) && webkit_navigation_action_is_user_gesture(action) != FALSE) open_in_browser(uri);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && own_document(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // Leaving the launcher's origin is refused.
  open_outside_link(action);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // A committed document has its web process running.
  if (event == WEBKIT_LOAD_COMMITTED) confirm_web_sandbox();
  // A new document starts without listeners.
  if (event != WEBKIT_LOAD_STARTED) return;
  if (WebWindow* window = bound_window(data)) static_cast<Binding*>(data)->host->page_replaced(*window);
}

// The page's window.close(), and an automation session closing its browsing contexts:
// the same road as the title bar's close button.
void on_view_close(WebKitWebView*, gpointer data) {
  if (WebWindow* window = bound_window(data)) static_cast<Binding*>(data)->host->request_close(*window);
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
  // window.open and target=_blank: nothing opens here.
  open_outside_link(action);
  return nullptr;
}

// A page's call waiting for its answer; holds the reply and the script context it needs.
struct ReplyTarget {
  ReplyTarget(WebKitScriptMessageReply* reply_, JSCContext* context_)
      : reply(webkit_script_message_reply_ref(reply_)), context(JSC_CONTEXT(g_object_ref(context_))) {}
  ~ReplyTarget() { webkit_script_message_reply_unref(reply); }
  ReplyTarget(const ReplyTarget&) = delete;
  ReplyTarget& operator=(const ReplyTarget&) = delete;

  WebKitScriptMessageReply* reply;
  GObjectPtr<JSCContext> context;
};

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  WebWindow* window = bound_window(data);
  auto& host = *static_cast<Binding*>(data)->host;
  if (window == nullptr || !own_document(webkit_web_view_get_uri(window->view))) {
    webkit_script_message_reply_return_error_message(reply, "appel refusé : document étranger au launcher");
    return TRUE;
  }
  gchar* text = jsc_value_is_string(value) != FALSE ? jsc_value_to_string(value) : nullptr;
  const bool oversized = text != nullptr && std::strlen(text) > max_page_message_bytes;
  auto message = text == nullptr || oversized ? std::nullopt : parse_page_message(text);
  g_free(text);
  if (oversized || !message) {
    // Rejected like a command, so that `invoke` rejects with the plain text; the text never
    // repeats the message.
    const char* refusal_text = oversized ? "message refusé : plus de 16 Mio" : "message illisible";
    auto refusal = adopt(jsc_value_new_string(jsc_value_get_context(value), reply_failure(refusal_text).c_str()));
    webkit_script_message_reply_return_value(reply, refusal.get());
    return TRUE;
  }

  auto target = std::make_shared<ReplyTarget>(reply, jsc_value_get_context(value));
  core::PendingCall pending([target](core::CallOutcome outcome) {
    // Commands answer from worker threads too; the reply belongs to the main thread.
    post_to_main([target, outcome = std::move(outcome)] {
      const std::string envelope = outcome.ok ? reply_success(outcome.payload) : reply_failure(outcome.payload);
      auto answer = adopt(jsc_value_new_string(target->context.get(), envelope.c_str()));
      webkit_script_message_reply_return_value(target->reply, answer.get());
    });
  });
  host.page_call(*window, std::move(*message), std::move(pending));
  return TRUE;
}

WebKitUserContentManager* make_content_manager(bool software_rendering) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const std::string allowed_origin = std::string(config::asset_origin) + "/*";
  const gchar* allow_list[] = {allowed_origin.c_str(), nullptr};
  WebKitUserScript* shim =
      webkit_user_script_new(shim_source(software_rendering).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content, shim);
  webkit_user_script_unref(shim);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, message_handler_name, nullptr);
  return content;
}

// The page's background (#070707), which the window and its web view show from their creation
// until the page has painted, so that a window never flashes light.
constexpr GdkRGBA page_background{7.0 / 255, 7.0 / 255, 7.0 / 255, 1.0};

void paint_window_background(GtkWindow* window) {
  auto provider = adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), "window { background-color: #070707; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)), GTK_STYLE_PROVIDER(provider.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

WebWindow& GtkHost::open_window(const config::WindowConfig& config) {
  if (WebWindow* existing = find_window(config.label)) return *existing;
  auto owned = std::make_unique<WebWindow>();
  WebWindow& window = *owned;
  window.label = config.label;
  common::trace_start(config.label + " window opening");
  window.content = make_content_manager(software_rendering_);
  window.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context(), "user-content-manager",
                                             window.content, "is-controlled-by-automation", automation() ? TRUE : FALSE,
                                             nullptr));
  g_object_unref(window.content);  // the view holds it
  webkit_web_view_set_background_color(window.view, &page_background);
  // Without a GPU, the accelerated path would run on Mesa's software rasteriser: drawing
  // without it costs a fraction of the processor for every animated frame.
  if (software_rendering_) {
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(window.view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  connect(window.view, "decide-policy", on_decide_policy, *this, config.label);
  connect(window.view, "load-changed", on_load_changed, *this, config.label);
  connect(window.view, "create", on_create, *this, config.label);
  connect(window.view, "close", on_view_close, *this, config.label);
  connect(window.content, "script-message-with-reply-received::orvane", on_script_message, *this, config.label);
  // The page's load (and with it the web process) starts before the window is built: the
  // view's signals arrive from the main loop, once this function has returned.
  const std::string address = std::string(config::asset_origin) + "/" + config.url;
  webkit_web_view_load_uri(window.view, address.c_str());
  common::trace_start(config.label + " page load asked");

  window.window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  windows_.emplace(config.label, std::move(owned));

  GtkWindow* gtk_window = window.window;
  paint_window_background(gtk_window);
  gtk_window_set_title(gtk_window, config.title.c_str());
  gtk_window_set_default_size(gtk_window, config.width, config.height);
  gtk_window_set_decorated(gtk_window, config.decorations ? TRUE : FALSE);
  gtk_window_set_resizable(gtk_window, config.resizable ? TRUE : FALSE);
  gtk_window_set_deletable(gtk_window, config.closable ? TRUE : FALSE);
  GdkGeometry limits{};
  limits.min_width = config.min_width;
  limits.min_height = config.min_height;
  limits.max_width = config.max_width > 0 ? config.max_width : G_MAXSHORT;
  limits.max_height = config.max_height > 0 ? config.max_height : G_MAXSHORT;
  gtk_window_set_geometry_hints(gtk_window, nullptr, &limits,
                                static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
  auto* kept_config = new config::WindowConfig(config);
  g_signal_connect_data(
      gtk_window, "realize", G_CALLBACK(on_realize), kept_config,
      [](gpointer data, GClosure*) { delete static_cast<config::WindowConfig*>(data); }, static_cast<GConnectFlags>(0));

  // Files dropped on the window are ignored.
  gtk_drag_dest_unset(GTK_WIDGET(window.view));

  connect(gtk_window, "delete-event", on_delete, *this, config.label);
  connect(gtk_window, "destroy", on_destroy, *this, config.label);
  connect(gtk_window, "configure-event", on_configure, *this, config.label);
  connect(window.view, "button-press-event", on_button_press, *this, config.label);
  connect(window.view, "button-release-event", on_button_release, *this, config.label);
  trace_window_start(gtk_window, window.view, config.label);

  // Without a system frame, the host provides the resize edges itself.
  GtkWidget* content = GTK_WIDGET(window.view);
  if (config.resizable && !config.decorations) content = with_resize_edges(gtk_window, content);
  gtk_container_add(GTK_CONTAINER(gtk_window), content);
  if (config.visible) {
    gtk_widget_show_all(GTK_WIDGET(gtk_window));
    if (config.focus) gtk_window_present(gtk_window);
    common::trace_start(config.label + " window shown");
  }
  return window;
}

}  // namespace orvane::host
