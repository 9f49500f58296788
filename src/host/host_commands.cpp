// The host's built-in commands, reached after the grant check. Window actions act on the
// calling window only: no command names another window.

#include <cstdio>
#include <string>

#include "common/json_write.hpp"
#include "config/link_scope.hpp"
#include "host/gobject.hpp"
#include "host/gtk_host.hpp"

namespace orvane::host {
namespace {

using Reply = core::PendingCall;

// Passes the text through the JSON writer because replies are JSON text: quotes and backslashes
// get escaped and the result carries its own quotes.
std::string json_text(const std::string& text) { return common::write_compact(common::OrderedJson(text)); }
std::string json_bool(bool value) { return value ? "true" : "false"; }

// A widget has no GdkWindow until it is realized. Until then no state bit is set, so the state
// queries built on this answer false.
GdkWindowState window_state(const WebWindow& window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window.window));
  return gdk == nullptr ? static_cast<GdkWindowState>(0) : gdk_window_get_state(gdk);
}

// Resolves with null whether or not a drag began, so a press that has already ended is no error
// for the page.
void start_dragging(WebWindow& window, Reply reply) {
  // The page calls this from its mouse-down handler: the window manager moves the window
  // from that press, while the button is held. Once it was released there is nothing to drag.
  if (window.held_press) {
    // The drag needs the button, root coordinates and timestamp of the original press, because
    // this call arrives later as a message and not inside the event handler.
    const auto& press = window.held_press->button;
    gtk_window_begin_move_drag(window.window, static_cast<gint>(press.button), static_cast<gint>(press.x_root),
                               static_cast<gint>(press.y_root), press.time);
    // Spends the press, so a second call before the next one starts no second drag.
    window.held_press.reset();
  }
  reply.resolve("null");
}

// Each branch answers the reply once and returns; a name that matches none reaches the rejection
// at the end. `command` is a view into the message's name, so deferred work must not capture it.
void window_command(GtkHost& host, WebWindow& window, std::string_view command, Reply reply) {
  if (command == "start_dragging") return start_dragging(window, std::move(reply));
  if (command == "minimize") {
    gtk_window_iconify(window.window);
    return reply.resolve("null");
  }
  if (command == "close") {
    // Answer first and close on the next turn of the loop: the close may take the page
    // with it.
    reply.resolve("null");
    // Captures a copy of the label and looks the window up again, since the window may be gone by
    // the time this runs. The host is captured by reference and must outlive the queued work.
    host.run_on_main([&host, label = window.label] {
      if (WebWindow* target = host.find_window(label)) host.request_close(*target);
    });
    return;
  }
  // The state is a set of flags, and a window can be maximized and focused at once, so the queries
  // below test single bits with a mask rather than compare the whole value.
  const GdkWindowState state = window_state(window);
  if (command == "is_maximized") return reply.resolve(json_bool((state & GDK_WINDOW_STATE_MAXIMIZED) != 0));
  if (command == "is_minimized") return reply.resolve(json_bool((state & GDK_WINDOW_STATE_ICONIFIED) != 0));
  if (command == "is_fullscreen") return reply.resolve(json_bool((state & GDK_WINDOW_STATE_FULLSCREEN) != 0));
  if (command == "is_visible")
    return reply.resolve(json_bool(gtk_widget_get_visible(GTK_WIDGET(window.window)) != FALSE));
  if (command == "is_focused") return reply.resolve(json_bool(gtk_window_is_active(window.window) != FALSE));
  if (command == "is_decorated") return reply.resolve(json_bool(gtk_window_get_decorated(window.window) != FALSE));
  if (command == "is_resizable") return reply.resolve(json_bool(gtk_window_get_resizable(window.window) != FALSE));
  if (command == "title") {
    // GTK returns null when no title was set; the page then gets an empty string, not null. The
    // text belongs to the window and is not freed here.
    const char* title = gtk_window_get_title(window.window);
    return reply.resolve(json_text(title == nullptr ? "" : title));
  }
  reply.reject("commande hôte non disponible : plugin:window|" + std::string(command));
}

// Keeps the chooser and the unanswered reply alive between showing the dialog and the user's
// response, for files as well as folders.
struct FolderDialog {
  GObjectPtr<GtkFileChooserNative> chooser;
  Reply reply;
};

// Ends what open_dialog started: answers the page, then deletes the record, which must not be used
// afterwards. Cancelling or closing the dialog resolves with null and is not a rejection.
void on_dialog_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<FolderDialog*>(data);
  if (response == GTK_RESPONSE_ACCEPT) {
    // The path is a new string to release with g_free, which accepts null. It is null when the
    // choice has no local path, and the page then gets the same answer as for a cancel.
    gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    pending->reply.resolve(path == nullptr ? "null" : json_text(path));
    g_free(path);
  } else {
    pending->reply.resolve("null");
  }
  delete pending;
}

// Returns while the dialog is still open; the reply travels in the heap record and is answered by
// on_dialog_response.
void open_dialog(const GtkHost& host, WebWindow& window, const common::Json& args, Reply reply) {
  const auto directory = args.find("directory");
  // Only the JSON boolean true selects folders. A missing member, the number 1 or the string
  // "true" opens the file chooser.
  const bool folder = directory != args.end() && directory->is_boolean() && directory->get<bool>();
  const core::DialogTexts& texts = host.dialog_texts();
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      folder ? texts.choose_folder.c_str() : texts.choose_file.c_str(), window.window,
      folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, texts.accept.c_str(),
      texts.cancel.c_str());
  if (auto start = string_member(args, "defaultPath"))
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), start->c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  // The record takes over the reference that the constructor call returned, and the raw pointer
  // stays usable below because the record holds it. The handler is connected before the dialog is
  // shown, so no response can be missed.
  auto* pending = new FolderDialog{adopt(chooser), std::move(reply)};
  g_signal_connect(chooser, "response", G_CALLBACK(on_dialog_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

// The scope test comes before the host is asked to open anything, and each failed step rejects
// with its own reason.
void open_url(GtkHost& host, const common::Json& args, Reply reply) {
  const auto url = string_member(args, "url");
  if (!url) return reply.reject("argument url manquant pour plugin:opener|open_url");
  if (!config::link_in_scope(*url)) return reply.reject("adresse hors du périmètre autorisé : " + *url);
  if (auto opened = host.open_url(*url); !opened) return reply.reject(std::move(opened).error());
  reply.resolve("null");
}

// Only "restart" passes the reply on to the host; other names take the exit path below.
void process_command(GtkHost& host, std::string_view command, const common::Json& args, Reply reply) {
  if (command == "restart") return host.restart(std::move(reply));
  const auto code = args.find("code");
  int exit_code = 0;
  // Keeps the low eight bits, the part of an exit status a parent process receives: 256 becomes 0
  // and -1 becomes 255. A missing or non-integer code leaves 0.
  if (code != args.end() && code->is_number_integer()) exit_code = static_cast<int>(code->get<std::int64_t>() & 0xff);
  // Answered before quitting, while there is still a page to receive it.
  reply.resolve("null");
  host.quit(exit_code);
}

void app_command(GtkHost& host, std::string_view command, Reply reply) {
  const auto& identity = host.context().identity;
  if (command == "name") return reply.resolve(json_text(identity.product_name));
  if (command == "version") return reply.resolve(json_text(identity.version));
  if (command == "identifier") return reply.resolve(json_text(identity.identifier));
  if (command == "supports_multiple_windows") return reply.resolve("true");
  reply.reject("commande hôte non disponible : plugin:app|" + std::string(command));
}

}  // namespace

// Needs a name of the form "plugin:family|command". For "plugin:window|close" the bar is at 13, so
// the family is the 6 characters from 7, "window", and the command starts at 14, "close".
void run_host_command(GtkHost& host, WebWindow& window, const PageMessage& message, core::PendingCall reply) {
  const std::string_view key = message.name;
  const auto bar = key.find('|');
  const std::string_view family = key.substr(7, bar - 7);  // after "plugin:"
  const std::string_view command = key.substr(bar + 1);

  if (family == "window") return window_command(host, window, command, std::move(reply));
  if (family == "app") return app_command(host, command, std::move(reply));
  // The service test is part of the condition, so a family whose service is off falls through to
  // the shared rejection further down. Window and app commands depend on no service.
  if (family == "dialog" && host.service_enabled(Service::dialogs))
    return open_dialog(host, window, message.args, std::move(reply));
  if (family == "opener" && host.service_enabled(Service::opener)) {
    if (command == "open_url") return open_url(host, message.args, std::move(reply));
    return reply.reject("commande hôte non disponible : " + message.name);
  }
  if (family == "process" && host.service_enabled(Service::process)) {
    return process_command(host, command, message.args, std::move(reply));
  }
  if (family == "updater" && host.service_enabled(Service::updater)) {
    if (command == "check") return host.updater().check(std::move(reply));
    if (command == "download_and_install") return host.updater().download_and_install(message.args, std::move(reply));
    return reply.reject("commande hôte non disponible : " + message.name);
  }
  // Reached by these families only when their service is off, since their enabled branches all
  // return.
  if (family == "dialog" || family == "opener" || family == "process" || family == "updater") {
    return reply.reject("commande hôte inconnue : " + message.name);
  }
  reply.reject("commande hôte non disponible : " + message.name);
}

}  // namespace orvane::host
