#pragma once
// The GTK 3 and WebKitGTK implementation of the desktop host. Everything here runs on the
// main thread unless a comment says otherwise; other threads reach it through
// `post_to_main`.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/desktop_host.hpp"
#include "host/event_queue.hpp"
#include "host/restart_in_place.hpp"
#include "host/shim.hpp"
#include "host/single_instance.hpp"
#include "host/state_pacer.hpp"
#include "host/tray_icon.hpp"
#include "host/updater_service.hpp"

namespace orvane::host {

// One top-level window with its web view. The label is the window's identity for the
// grants and the command gate; it never comes from the page.
struct GdkEventFree {
  void operator()(GdkEvent* event) const { gdk_event_free(event); }
};

struct WebWindow {
  std::string label;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;
  int x = 0, y = 0, width = 0, height = 0;
  bool geometry_known = false;
  // Where the window stood (logical pixels of its frame) when the launcher hid it: it comes
  // back there, not where the window manager would place a new window.
  std::optional<std::pair<int, int>> hidden_at;
  // The press of the primary button inside the page while it is held: a drag of the window
  // starts from it (its position and time), as the window manager expects.
  std::unique_ptr<GdkEvent, GdkEventFree> held_press;
};

class GtkHost final : public DesktopHost {
 public:
  // Reads the program's path now, while it still names the file this process runs.
  explicit GtkHost(HostOptions options) : options_(options), program_(running_program_path()) {}
  ~GtkHost() override;

  // core::Host
  void emit_event(std::string_view event, std::string payload_json) override;
  void emit_state(std::string_view event, std::string payload_json) override;
  void run_on_main(std::function<void()> work) override;
  common::Expected<void, std::string> open_url(const std::string& url) override;
  void show_window(std::string_view label) override;
  bool hide_window(std::string_view label) override;
  [[nodiscard]] bool has_window(std::string_view label) const override;
  void reveal_window(std::string_view label, bool focus) override;
  void close_window(std::string_view label) override;
  [[nodiscard]] core::WindowState window_state(std::string_view label) const override;
  void set_window_position(std::string_view label, std::int32_t x, std::int32_t y) override;
  void set_window_inner_size(std::string_view label, std::uint32_t width, std::uint32_t height) override;
  void set_keep_above(std::string_view label, bool above) override;
  [[nodiscard]] common::Expected<void, std::string> open_tool_window(const core::ToolWindowSpec& spec) override;
  [[nodiscard]] std::vector<core::Monitor> monitors() const override;
  [[nodiscard]] std::optional<core::Monitor> monitor_at(double x, double y) const override;
  [[nodiscard]] std::optional<core::Monitor> primary_monitor() const override;
  [[nodiscard]] common::Expected<void, std::string> create_tray(std::vector<core::TrayMenuEntry> menu,
                                                                core::TrayCallbacks callbacks) override;
  [[nodiscard]] common::Expected<void, std::string> set_tray_menu(std::vector<core::TrayMenuEntry> menu) override;
  void set_dialog_texts(core::DialogTexts texts) override { dialog_texts_ = std::move(texts); }
  void show_notification(std::string title, std::string body) override;
  void exit_app(int code) override { quit(code); }

  // DesktopHost
  ClaimOutcome claim_single_instance(const std::vector<std::string>& args, SecondInstanceHandler on_second) override;
  void enable_deep_links(std::vector<std::string> schemes) override { deep_link_schemes_ = std::move(schemes); }
  void enable(Service service) override { services_.insert(service); }
  void on_setup(SetupHandler handler) override { setup_ = std::move(handler); }
  void on_window_event(WindowEventHandler handler) override { window_event_ = std::move(handler); }
  void on_command(CommandHandler handler) override { command_ = std::move(handler); }
  void on_exit(ExitHandler handler) override { exit_ = std::move(handler); }
  common::Expected<void, std::string> build(const config::AppContext& context) override;
  int run() override;

  // Used by the window, IPC and automation code of this folder.
  WebWindow& open_window(const config::WindowConfig& config);
  [[nodiscard]] WebWindow* find_window(std::string_view label) const;
  [[nodiscard]] WebWindow* window_of_view(WebKitWebView* view) const;
  [[nodiscard]] WebWindow* window_of_content(WebKitUserContentManager* content) const;
  void window_event(WebWindow& window, const core::WindowEvent& event, bool* prevent_close = nullptr);
  void window_destroyed(WebWindow& window);
  // Runs the close request through the core; closes the window unless the core kept it.
  void request_close(WebWindow& window);
  // One call of a page; `reply` answers it exactly once.
  void page_call(WebWindow& window, PageMessage message, core::PendingCall reply);
  // Ends the event loop; `run` then returns `code`.
  void quit(int code);
  // The page of `label` has finished with the event batch `ticket`.
  void delivery_ended(const std::string& label, std::uint64_t ticket);
  // A new document in the window: it listens to no event yet.
  void page_replaced(const WebWindow& window) { events_.reset(window.label); }
  // Runs the exit handling, then replaces the process with the program found at the path
  // it was started from, given the same arguments. Answers `reply` only when that fails.
  void restart(core::PendingCall reply);
  [[nodiscard]] bool service_enabled(Service service) const { return services_.contains(service); }
  [[nodiscard]] const config::AppContext& context() const { return *context_; }
  // The update service; exists once `build` has run.
  [[nodiscard]] UpdaterService& updater() { return *updater_; }
  [[nodiscard]] bool automation() const { return options_.automation; }
  [[nodiscard]] WebKitWebContext* web_context() const { return web_context_; }
  [[nodiscard]] const core::DialogTexts& dialog_texts() const { return dialog_texts_; }

 private:
  void host_command(WebWindow& window, const PageMessage& message, core::PendingCall reply);
  // One call of the page's shim with `events`, in order; with a ticket, the queue hears when
  // the page is done with them.
  void deliver(WebWindow& window, std::span<const QueuedEvent> events, std::optional<std::uint64_t> ticket = {});
  void flush_events();
  // The state event's pacer; created at its first use, kept for the host's life. Any thread.
  StatePacer& state_pacer(std::string_view event);
  void flush_state(const std::string& event);
  void open_configured_windows();

  HostOptions options_;
  std::set<Service> services_;
  std::vector<std::string> deep_link_schemes_;
  common::Expected<std::filesystem::path, std::string> program_;
  std::vector<std::string> args_;
  SetupHandler setup_;
  WindowEventHandler window_event_;
  CommandHandler command_;
  ExitHandler exit_;
  std::unique_ptr<SingleInstance> single_instance_;
  const config::AppContext* context_ = nullptr;
  WebKitWebContext* web_context_ = nullptr;
  // Whether the web views draw without a GPU (host/software_rendering.hpp); set by `build`.
  bool software_rendering_ = false;
  GMainLoop* loop_ = nullptr;
  int exit_code_ = 0;
  bool exiting_ = false;
  std::map<std::string, std::unique_ptr<WebWindow>, std::less<>> windows_;
  std::unique_ptr<TrayIcon> tray_;
  core::DialogTexts dialog_texts_;
  std::unique_ptr<UpdaterService> updater_;
  EventQueue events_;
  std::mutex state_pacers_mutex_;
  std::map<std::string, std::unique_ptr<StatePacer>, std::less<>> state_pacers_;
};

// Registers the asset scheme on `context` (secure and CORS-enabled), serving `app`'s table.
void register_asset_scheme(WebKitWebContext* context, const config::AppContext& app);

// Test builds only: lets WebKitWebDriver drive `host`'s windows through `context`.
void enable_automation(GtkHost& host, WebKitWebContext* context);

// Built-in host commands ("plugin:<family>|<command>"), after the grant check.
void run_host_command(GtkHost& host, WebWindow& window, const PageMessage& message, core::PendingCall reply);

}  // namespace orvane::host
