// The tray icon and the notifications against a private session bus, where the test's
// fake_desktop_bus plays the tray watcher and the notification server.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/desktop_notification.hpp"
#include "host/tray_icon.hpp"

namespace orvane::host {
namespace {

// A child process with pipes to its standard input and output.
class Child {
 public:
  // Starts the program through PATH with its standard input and output piped. The list comes in by
  // value, so `data()` gives the mutable, null-terminated strings the spawn call wants. On failure
  // the test is marked failed and the members keep their null values, so `line()` returns empty
  // text and the destructor has nothing to close or kill.
  explicit Child(std::vector<std::string> argv) {
    std::vector<gchar*> args;
    for (auto& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    gint in = -1, out = -1;
    GError* error = nullptr;
    if (g_spawn_async_with_pipes(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &pid_, &in, &out,
                                 nullptr, &error) == FALSE) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
      return;
    }
    input_ = fdopen(in, "w");
    output_ = fdopen(out, "r");
  }
  // Closing its input first gives the child an end of file before the signal. The check on `pid_`
  // matters: with 0, `kill` would signal the test's own process group.
  ~Child() {
    if (input_ != nullptr) std::fclose(input_);
    if (pid_ > 0) ::kill(pid_, SIGTERM);
    if (output_ != nullptr) std::fclose(output_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The next line it wrote, without its line break; empty at the end of its output.
  [[nodiscard]] std::string line() {
    // `fgets` blocks until a line or the end of the output arrives and turns no main loop
    // meanwhile. It takes up to 4095 characters, so a longer line would come back in pieces over
    // several calls.
    char buffer[4096];
    if (output_ == nullptr || std::fgets(buffer, sizeof buffer, output_) == nullptr) return {};
    std::string text(buffer);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

 private:
  GPid pid_ = 0;
  FILE* input_ = nullptr;
  FILE* output_ = nullptr;
};

// Every test of this file runs in a process of its own (CTest): the session bus of the
// process is the private one started here.
class DesktopBus : public ::testing::Test {
 protected:
  // The order counts: the bus daemon prints its address first, the variable is set next, and only
  // then does the fake start, because it inherits the environment. Reading its ready line here
  // leaves the tests' first `line()` for what the tray or a notification causes.
  void SetUp() override {
    const std::string address = bus.line();
    ASSERT_FALSE(address.empty());
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    fake = std::make_unique<Child>(std::vector<std::string>{FAKE_DESKTOP_BUS_PATH});
    ASSERT_EQ(fake->line(), R"({"ready":true})");
  }

  // Calls a method on another connection and turns the main context until the answer.
  GVariant* call(const std::string& destination, const char* path, const char* interface, const char* method,
                 GVariant* parameters) {
    // A connection of its own, opened at the first call because the address is only known after
    // SetUp. The message bus flag makes it say hello to the daemon, without which it would have no
    // name to be answered at.
    if (client == nullptr)
      client = g_dbus_connection_new_for_address_sync(
          g_getenv("DBUS_SESSION_BUS_ADDRESS"),
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, nullptr);
    // Lives on the stack while the callback holds its address, so the function may not return
    // before `done` is set.
    struct Outcome {
      bool done = false;
      GVariant* value = nullptr;
    } outcome;
    // The call is asynchronous because the tray lives in this same process: a blocking call would
    // stop the main context that has to serve it. The limit of 5000 ms ends the wait below even
    // without an answer. An error is discarded and gives a null result; otherwise the caller owns
    // the returned reference.
    g_dbus_connection_call(
        client, destination.c_str(), path, interface, method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
        nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* out = static_cast<Outcome*>(data);
          out->value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
          out->done = true;
        },
        &outcome);
    while (!outcome.done) g_main_context_iteration(nullptr, TRUE);
    return outcome.value;
  }

  // The labels of the exported menu, "" for a separator, " [image]" after one with an image; retried until the menu is
  // exported (the exporter publishes it from the main loop).
  std::vector<std::string> menu_labels(const std::string& item) {
    for (int attempt = 0; attempt < 200; ++attempt) {
      // An empty property list asks for every property; parent 0 with depth -1 asks for the whole
      // tree from the root.
      const gchar* properties[] = {nullptr};
      GVariant* reply = call(item, tray_menu_path, "com.canonical.dbusmenu", "GetLayout",
                             g_variant_new("(ii^as)", 0, -1, properties));
      // No answer yet: turn the main context once without blocking, so that the exporter can
      // progress, and ask again. After 200 attempts the result is an empty list, which fails the
      // caller's comparison instead of hanging.
      if (reply == nullptr) {
        g_main_context_iteration(nullptr, FALSE);
        continue;
      }
      std::vector<std::string> labels;
      // The reply is a revision followed by the root node, and a node is its id, its properties
      // and its children. Hence child 1 of the reply, then child 2 of the node.
      GVariant* layout = g_variant_get_child_value(reply, 1);
      GVariant* children = g_variant_get_child_value(layout, 2);
      for (gsize i = 0; i < g_variant_n_children(children); ++i) {
        // Each child node is wrapped in a variant and must be unwrapped before its fields can be
        // read.
        GVariant* boxed = g_variant_get_child_value(children, i);
        GVariant* child = g_variant_get_variant(boxed);
        GVariant* props = g_variant_get_child_value(child, 1);
        const gchar* label = nullptr;
        // "&s" lends a pointer into `props`, so the label is copied into `text` before `props` is
        // released.
        std::string text = g_variant_lookup(props, "label", "&s", &label) != FALSE ? label : "";
        GVariant* image = g_variant_lookup_value(props, "icon-data", G_VARIANT_TYPE_BYTESTRING);
        if (image != nullptr && g_variant_get_size(image) > 0) text += " [image]";
        if (image != nullptr) g_variant_unref(image);
        labels.push_back(std::move(text));
        g_variant_unref(props);
        g_variant_unref(child);
        g_variant_unref(boxed);
      }
      g_variant_unref(children);
      g_variant_unref(layout);
      g_variant_unref(reply);
      // A menu without entries counts as not exported yet and is asked for again.
      if (!labels.empty()) return labels;
    }
    return {};
  }

  // Declared before `fake`, so it is destroyed after it and the fake never outlives its bus
  // through the fixture. `--nofork` keeps the daemon in the process whose id Child holds, and
  // `--print-address=1` sends the address to the output that `line()` reads.
  Child bus{{"dbus-daemon", "--session", "--nofork", "--print-address=1"}};
  std::unique_ptr<Child> fake;
  GDBusConnection* client = nullptr;
};

// The five entries of the tests, where only the labels of "open" and "quit" vary, as they do on a
// change of language. The entry with an empty id and label is the separator; it and "quit" carry
// no image, so `menu_labels` adds no suffix to them.
std::vector<core::TrayMenuEntry> menu(const char* open, const char* quit) {
  return {{"optimization", "Orvane Optimization", core::Image::optimization},
          {"chat", "Orvane Chat", core::Image::chat},
          {"open", open, core::Image::launcher},
          {"", "", core::Image::none},
          {"quit", quit, core::Image::none}};
}

TEST_F(DesktopBus, TheTrayRegistersItsItemAndExportsItsMenu) {
  // Both lists are declared before the tray, whose callbacks refer to them, so they outlive it.
  std::vector<std::string> chosen;
  std::vector<std::tuple<core::TrayButton, double, double>> clicks;
  auto tray = TrayIcon::create(
      "Orvane Valtrek", menu("Open the launcher", "Quit"),
      core::TrayCallbacks{[&](const std::string& id) { chosen.push_back(id); },
                         [&](const core::TrayClick& click) { clicks.emplace_back(click.button, click.x, click.y); },
                         {}});
  ASSERT_TRUE(tray) << tray.error();
  EXPECT_TRUE((*tray)->held());
  const auto registered = nlohmann::json::parse(fake->line());
  const std::string item = registered.at("registered");
  // The item is registered under the unique name of the connection that sent the call, which is
  // why it can serve as the destination of the calls below.
  EXPECT_EQ(item, registered.at("sender"));

  EXPECT_EQ(menu_labels(item), (std::vector<std::string>{"Orvane Optimization [image]", "Orvane Chat [image]",
                                                         "Open the launcher [image]", "", "Quit"}));
  (*tray)->set_menu(menu("Ouvrir le launcher", "Quitter"));
  EXPECT_EQ(menu_labels(item), (std::vector<std::string>{"Orvane Optimization [image]", "Orvane Chat [image]",
                                                         "Ouvrir le launcher [image]", "", "Quitter"}));

  // The tray's clicks: an entry of the menu, then the icon itself.
  GVariant* layout = call(item, tray_menu_path, "com.canonical.dbusmenu", "GetLayout",
                          g_variant_new("(ii^as)", 0, -1, std::vector<const gchar*>{nullptr}.data()));
  ASSERT_NE(layout, nullptr);
  GVariant* root = g_variant_get_child_value(layout, 1);
  GVariant* children = g_variant_get_child_value(root, 2);
  // Menu entries have numeric ids on the bus, so the test looks up the one of the second entry,
  // "Orvane Chat". Clicking that number must come back through the callback as the entry's own id,
  // "chat".
  GVariant* chat = g_variant_get_variant(g_variant_get_child_value(children, 1));
  gint32 chat_id = 0;
  g_variant_get_child(chat, 0, "i", &chat_id);
  g_variant_unref(call(item, tray_menu_path, "com.canonical.dbusmenu", "Event",
                       g_variant_new("(isvu)", chat_id, "clicked", g_variant_new_int32(0), 0u)));
  while (chosen.empty()) g_main_context_iteration(nullptr, TRUE);
  EXPECT_EQ(chosen, std::vector<std::string>{"chat"});

  // Activate stands for the left button and ContextMenu for the right one. The integer coordinates
  // arrive as doubles: (1880, 1060) and (5, 6), in the order of the calls.
  g_variant_unref(
      call(item, tray_item_path, "org.kde.StatusNotifierItem", "Activate", g_variant_new("(ii)", 1880, 1060)));
  g_variant_unref(call(item, tray_item_path, "org.kde.StatusNotifierItem", "ContextMenu", g_variant_new("(ii)", 5, 6)));
  EXPECT_EQ(clicks, (std::vector<std::tuple<core::TrayButton, double, double>>{{core::TrayButton::left, 1880, 1060},
                                                                              {core::TrayButton::right, 5, 6}}));
  GVariant* id = call(item, tray_item_path, "org.freedesktop.DBus.Properties", "Get",
                      g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Id"));
  ASSERT_NE(id, nullptr);
  // Properties.Get wraps its answer in a variant, so "(v)" unpacks it into a new reference,
  // released separately from the reply.
  GVariant* value = nullptr;
  g_variant_get(id, "(v)", &value);
  EXPECT_STREQ(g_variant_get_string(value, nullptr), "orvane");
  g_variant_unref(value);
  g_variant_unref(id);
  g_variant_unref(chat);
  g_variant_unref(children);
  g_variant_unref(root);
  g_variant_unref(layout);
}

TEST_F(DesktopBus, AWatcherTakesTheIconWheneverItComesAndLetsItGoWhenItLeaves) {
  // Ends the fake and waits until the daemon has seen it go. The signal returns before the name is
  // released, so without the wait the next step could still find the old watcher.
  const auto stop_watcher = [&] {
    fake.reset();
    const auto watcher_owned = [&] {
      GVariant* reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                             g_variant_new("(s)", "org.kde.StatusNotifierWatcher"));
      // Starts as owned, so a failed call means asking again rather than taking the watcher for
      // gone.
      gboolean owned = TRUE;
      if (reply != nullptr) g_variant_get(reply, "(b)", &owned);
      if (reply != nullptr) g_variant_unref(reply);
      return owned != FALSE;
    };
    while (watcher_owned()) g_main_context_iteration(nullptr, FALSE);
  };
  // The tray must be created with no watcher on the bus: creation still succeeds, and only
  // `held()` reports the absence.
  stop_watcher();
  std::vector<bool> changes;
  auto tray = TrayIcon::create("Orvane Valtrek", menu("Open the launcher", "Quit"),
                               core::TrayCallbacks{{}, {}, [&](bool held) { changes.push_back(held); }});
  ASSERT_TRUE(tray) << tray.error();
  const auto held = (*tray)->held();
  ASSERT_FALSE(held);
  EXPECT_TRUE(held.error().starts_with("aucune zone de notification : ")) << held.error();

  // A tray started after the launcher, then the panel restarting: each new watcher gets the
  // item, and the icon counts as absent between them.
  for (int start = 0; start < 2; ++start) {
    // Each round adds two changes, so the waits below expect 1 then 2 in the first round, and 3
    // then 4 in the second.
    fake = std::make_unique<Child>(std::vector<std::string>{FAKE_DESKTOP_BUS_PATH});
    ASSERT_EQ(fake->line(), R"({"ready":true})");
    while (changes.size() < static_cast<std::size_t>(2 * start + 1)) g_main_context_iteration(nullptr, TRUE);
    EXPECT_TRUE((*tray)->held());
    // The new fake prints a registration of its own, which shows that the item was announced again
    // and not just remembered.
    const auto registered = nlohmann::json::parse(fake->line());
    const std::string item = registered.at("registered");
    EXPECT_EQ(menu_labels(item).back(), "Quit");
    stop_watcher();
    while (changes.size() < static_cast<std::size_t>(2 * start + 2)) g_main_context_iteration(nullptr, TRUE);
    EXPECT_FALSE((*tray)->held());
  }
  // Comparing the whole list also catches a repeated report, such as two `true` in a row.
  EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));
}

// The body is sent as text in which markup has no effect: angle brackets, quotes and the ampersand
// become entities, so the link and the image appear as typed. The title and the application name
// hold no such characters here and arrive unchanged.
TEST_F(DesktopBus, NotificationBodiesAreEscapedMarkup) {
  show_desktop_notification("Orvane Valtrek", "Nouvelle actu", "<a href=\"https://x\">Patch</a> & <img src=x>");
  const auto shown = nlohmann::json::parse(fake->line());
  EXPECT_EQ(shown.at("notify"), "Nouvelle actu");
  EXPECT_EQ(shown.at("body"), "&lt;a href=&quot;https://x&quot;&gt;Patch&lt;/a&gt; &amp; &lt;img src=x&gt;");
  EXPECT_EQ(shown.at("app"), "Orvane Valtrek");
}

}  // namespace
}  // namespace orvane::host
