#include "host/gtk_host.hpp"

#include <glib-unix.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <span>

#include "common/start_trace.hpp"
#include "config/window_grants.hpp"
#include "host/display_events.hpp"
#include "host/gobject.hpp"
#include "host/locale_tag.hpp"
#include "host/main_thread.hpp"
#include "host/png_image.hpp"
#include "host/software_rendering.hpp"
#include "host/web_sandbox.hpp"
#include "host/window_icons.hpp"

namespace orvane::host {

std::unique_ptr<DesktopHost> make_desktop_host(HostOptions options) { return std::make_unique<GtkHost>(options); }

namespace {

gboolean on_end_signal(gpointer data) {
  take_in_display_events();
  static_cast<GtkHost*>(data)->quit(0);
  return G_SOURCE_CONTINUE;
}

}  // namespace

GtkHost::~GtkHost() {
  windows_.clear();
  if (loop_ != nullptr) g_main_loop_unref(loop_);
}

ClaimOutcome GtkHost::claim_single_instance(const std::vector<std::string>& args, SecondInstanceHandler on_second) {
  args_ = args;
  std::error_code error;
  const auto cwd = std::filesystem::current_path(error);
  auto claimed =
      SingleInstance::claim(HandOver{args, error ? std::string() : cwd.string()}, [on_second](HandOver hand_over) {
        // Called on the guard's thread: the core hears of it on the main thread.
        post_to_main([on_second, hand_over = std::move(hand_over)]() mutable {
          on_second(std::move(hand_over.args), std::move(hand_over.cwd));
        });
      });
  single_instance_ = std::move(claimed.guard);
  return claimed.outcome;
}

common::Expected<void, std::string> GtkHost::build(const config::AppContext& context) {
  context_ = &context;
  updater_ = std::make_unique<UpdaterService>(
      context.updater, context.identity.version, program_,
      [this](std::string event, std::string payload) { emit_event(event, std::move(payload)); });
  g_set_prgname("orvane-launcher");
  // Placement, keep-above and work areas are those of X11 (a Wayland session runs the
  // launcher through XWayland).
  gdk_set_allowed_backends("x11");
  if (gtk_init_check(nullptr, nullptr) == FALSE) {
    return common::Unexpected(std::string(
        "aucun affichage disponible : la fenêtre du launcher ne peut pas s'ouvrir (DISPLAY n'est pas défini ou le "
        "serveur graphique est injoignable)"));
  }
  common::trace_start("gtk initialised");
  g_set_application_name(context.identity.product_name.c_str());
  set_default_window_icon();
  software_rendering_ = renders_in_software();
  web_context_ = webkit_web_context_get_default();
  enable_web_sandbox(web_context_);  // before the first web view, or never
  // The page starts in the player's language when it has no stored choice.
  if (const auto tag = player_language_tag([](const char* name) { return std::getenv(name); })) {
    const gchar* const languages[] = {tag->c_str(), nullptr};
    webkit_web_context_set_preferred_languages(web_context_, languages);
  }
  register_asset_scheme(web_context_, context);
#ifdef ORVANE_TEST_HOOKS
  if (options_.automation) enable_automation(*this, web_context_);
#endif
  common::trace_start("web context ready");
  loop_ = g_main_loop_new(nullptr, FALSE);
  // The session ending, a terminal closing or Ctrl-C ends the launcher as closing its last
  // window does: on the main loop, through the exit handling (windows saved), with code 0.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, on_end_signal, this);
  return {};
}

int GtkHost::run() {
  post_to_main([this] {
    common::trace_start("main loop running");
    open_configured_windows();
    if (setup_) setup_();
    common::trace_start("setup done");
  });
  g_main_loop_run(loop_);
  if (exit_) exit_(ExitPhase::exited);
  // Destroying a window removes it from the map: collect them first.
  std::vector<GtkWidget*> remaining;
  for (auto& [label, window] : windows_) remaining.push_back(GTK_WIDGET(window->window));
  for (GtkWidget* widget : remaining) gtk_widget_destroy(widget);
  return exit_code_;
}

void GtkHost::open_configured_windows() {
  for (const auto& config : context_->windows) open_window(config);
}

void GtkHost::quit(int code) {
  if (exiting_) return;
  exiting_ = true;
  exit_code_ = code;
  if (exit_) exit_(ExitPhase::requested);
  g_main_loop_quit(loop_);
}

void GtkHost::restart(core::PendingCall reply) {
  if (!program_) return reply.reject("redémarrage impossible : " + program_.error());
  if (exit_) {
    exit_(ExitPhase::requested);
    exit_(ExitPhase::exited);
  }
  // The single-instance lock goes with this image (its descriptor is close-on-exec): the
  // new image takes it again when it starts.
  reply.reject("redémarrage impossible : " + exec_in_place(*program_, args_));
}

void GtkHost::run_on_main(std::function<void()> work) { post_to_main(std::move(work)); }

common::Expected<void, std::string> GtkHost::open_url(const std::string& url) {
  // GIO hands the address to the registered handler directly; no shell sees it.
  Error error;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, error.out()) == FALSE)
    return common::Unexpected("ouverture impossible : " + error.message());
  return {};
}

WebWindow* GtkHost::find_window(std::string_view label) const {
  const auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second.get();
}

WebWindow* GtkHost::window_of_view(WebKitWebView* view) const {
  for (const auto& [label, window] : windows_) {
    if (window->view == view) return window.get();
  }
  return nullptr;
}

WebWindow* GtkHost::window_of_content(WebKitUserContentManager* content) const {
  for (const auto& [label, window] : windows_) {
    if (window->content == content) return window.get();
  }
  return nullptr;
}

bool GtkHost::has_window(std::string_view label) const { return find_window(label) != nullptr; }

namespace {

// A window the launcher hid is mapped again where it was: the window manager would place it
// as a new window (centred, or at the screen's corner), and that place would then be
// recorded as if the player had moved it there.
void return_to_hidden_place(WebWindow& window) {
  if (!window.hidden_at || gtk_widget_get_visible(GTK_WIDGET(window.window)) != FALSE) return;
  gtk_window_move(window.window, window.hidden_at->first, window.hidden_at->second);
  window.hidden_at.reset();
}

}  // namespace

void GtkHost::show_window(std::string_view label) {
  WebWindow* window = find_window(label);
  if (window == nullptr) return;
  return_to_hidden_place(*window);
  gtk_widget_show(GTK_WIDGET(window->window));
  gtk_window_deiconify(window->window);
  gtk_window_present(window->window);
}

void GtkHost::reveal_window(std::string_view label, bool focus) {
  WebWindow* window = find_window(label);
  if (window == nullptr) return;
  return_to_hidden_place(*window);
  // A window built hidden has hidden children too.
  gtk_widget_show_all(GTK_WIDGET(window->window));
  gtk_window_deiconify(window->window);
  if (focus) gtk_window_present(window->window);
}

void GtkHost::close_window(std::string_view label) {
  if (WebWindow* window = find_window(label)) request_close(*window);
}

common::Expected<void, std::string> GtkHost::open_tool_window(const core::ToolWindowSpec& spec) {
  if (find_window(spec.label) != nullptr) return common::Unexpected("la fenêtre existe déjà");
  config::WindowConfig config;
  config.label = spec.label;
  config.url = spec.url;
  config.title = spec.title;
  config.width = spec.width;
  config.height = spec.height;
  config.min_width = spec.min_width;
  config.min_height = spec.min_height;
  config.resizable = spec.resizable;
  config.maximizable = false;
  config.decorations = false;
  config.visible = false;
  config.focus = spec.focus;
  WebWindow& window = open_window(config);
  if (!spec.resizable) {
    // Not resizable: a fixed inner size rather than GTK's natural size.
    gtk_widget_set_size_request(GTK_WIDGET(window.view), spec.width, spec.height);
  }
  gtk_window_set_keep_above(window.window, spec.keep_above ? TRUE : FALSE);
  gtk_window_set_focus_on_map(window.window, spec.focus ? TRUE : FALSE);
  if (spec.centred) gtk_window_set_position(window.window, GTK_WIN_POS_CENTER);
  if (spec.icon != core::Image::none) {
    const auto image = spec.icon == core::Image::chat ? BuiltInImage::chat_window : BuiltInImage::optimization_window;
    // An image that does not decode leaves the application's icon.
    if (GdkPixbuf* icon = decode_png(built_in_image(image))) {
      gtk_window_set_icon(window.window, icon);
      g_object_unref(icon);
    }
  }
  return {};
}

bool GtkHost::hide_window(std::string_view label) {
  WebWindow* window = find_window(label);
  if (window == nullptr) return false;
  GtkWidget* widget = GTK_WIDGET(window->window);
  if (gtk_widget_get_visible(widget) != FALSE && gtk_widget_get_mapped(widget) != FALSE) {
    int x = 0, y = 0;
    gtk_window_get_position(window->window, &x, &y);
    window->hidden_at = std::pair{x, y};
  }
  gtk_widget_hide(widget);
  return true;
}

void GtkHost::window_event(WebWindow& window, const core::WindowEvent& event, bool* prevent_close) {
  if (!window_event_) return;
  const auto outcome = window_event_(window.label, event);
  if (prevent_close != nullptr) *prevent_close = outcome.prevent_close;
}

void GtkHost::request_close(WebWindow& window) {
  bool prevent = false;
  window_event(window, core::WindowEvent{core::WindowEventKind::close_requested}, &prevent);
  if (!prevent) gtk_widget_destroy(GTK_WIDGET(window.window));
}

void GtkHost::window_destroyed(WebWindow& window) {
  window_event(window, core::WindowEvent{core::WindowEventKind::destroyed});
  const std::string label = window.label;
  events_.forget(label);
  windows_.erase(label);
  // The application is asked to exit when its last window has closed.
  if (windows_.empty() && !exiting_) quit(0);
}

void GtkHost::page_call(WebWindow& window, PageMessage message, core::PendingCall reply) {
  if (config::is_host_command(message.name)) {
    host_command(window, message, std::move(reply));
    return;
  }
  if (!command_) {
    reply.reject(core::unknown_command_text(message.name));
    return;
  }
  command_(core::CommandCall{std::move(message.name), std::move(message.args), core::CallingWindow{window.label},
                             std::move(reply)});
}

void GtkHost::host_command(WebWindow& window, const PageMessage& message, core::PendingCall reply) {
  if (!config::host_command_allowed(message.name, window.label)) {
    reply.reject(std::string(config::host_refusal_prefix()) + " " + window.label + " : " + message.name);
    return;
  }
  if (message.name == "plugin:event|listen" || message.name == "plugin:event|unlisten") {
    const auto event = string_member(message.args, "event");
    if (!event) {
      reply.reject("argument event manquant pour " + message.name);
      return;
    }
    if (message.name == "plugin:event|listen") {
      events_.listen(window.label, *event);
    } else {
      events_.unlisten(window.label, *event);
    }
    reply.resolve("null");
    return;
  }
  if (message.name == "plugin:event|emit" || message.name == "plugin:event|emit_to") {
    // A page's events stay in its own window: one window must not be able to forge
    // another's crash or support notices.
    const auto event = string_member(message.args, "event");
    const bool to_self = message.name == "plugin:event|emit" || string_member(message.args, "target") == window.label;
    if (event && to_self && events_.listens(window.label, *event)) {
      const auto payload = message.args.find("payload");
      const QueuedEvent own{
          *event, std::make_shared<const std::string>(payload == message.args.end() ? "null" : payload->dump())};
      deliver(window, std::span(&own, 1));
    }
    reply.resolve("null");
    return;
  }
  run_host_command(*this, window, message, std::move(reply));
}

}  // namespace orvane::host
