// Test builds: WebKitWebDriver starts the launcher with --automation and drives its real
// windows. The session's first browsing context is the launcher window `main`; each
// further one (a WebDriver "new window") is a `chat` tool window, so that tests can call
// from a tool window.

#include "host/gtk_host.hpp"

#ifdef ORVANE_TEST_HOOKS

namespace orvane::host {
namespace {

struct Automation {
  GtkHost* host;
  bool main_handed = false;  // the first browsing context of a session is `main`
};

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  auto& automation = *static_cast<Automation*>(data);
  auto& host = *automation.host;
  if (WebWindow* main = host.find_window("main"); main != nullptr && !automation.main_handed) {
    automation.main_handed = true;
    return main->view;
  }
  config::WindowConfig tool;
  tool.label = host.find_window("chat") == nullptr ? "chat" : "optimization";
  tool.url = "index.html?view=" + tool.label;
  tool.title = tool.label;
  tool.width = 420;
  tool.height = 560;
  return host.open_window(tool).view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "orvane-launcher");
  webkit_application_info_set_version(info, 1, 2, 9);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect_data(session, "create-web-view", G_CALLBACK(on_create_web_view),
                        new Automation{static_cast<GtkHost*>(data)},
                        [](gpointer state, GClosure*) { delete static_cast<Automation*>(state); },
                        static_cast<GConnectFlags>(0));
}

}  // namespace

void enable_automation(GtkHost& host, WebKitWebContext* context) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &host);
}

}  // namespace orvane::host

#endif  // ORVANE_TEST_HOOKS
