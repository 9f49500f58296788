/*
 * Follows a command from its name to its answer: the table that lists it, the gate that checks the
 * calling window, the decoding of arguments, the body and the reply. Most tests use FakeApp, whose
 * queue holds task commands until run_all, so the moment a body runs is under the test's control.
 * One test uses the real runtime instead, because it is about bodies that run at the same time.
 * Bodies must be registered before the call, since a listed command without one is answered as not
 * found.
 */
#include "core/dispatcher.hpp"

#include <gtest/gtest.h>

#include <future>
#include <set>

#include "desktop/shell_commands.hpp"
#include "fakes/fake_app.hpp"
#include "fakes/gate.hpp"
#include "core/command_table.hpp"
#include "core/runtime.hpp"

namespace orvane::core {
namespace {

using testing::FakeApp;

// Registers a body for `name` that echoes its decoded arguments.
void register_echo(App& app, std::string_view name) {
  // The answer is the calling window's label as JSON, such as {"window":"chat"}, which shows that
  // the body ran and for whom.
  app.commands.add(name, [](const CommandContext& call) -> common::Result<std::string> {
    return json_result(common::OrderedJson{{"window", call.window.label}});
  });
}

TEST(CommandTable, HasTheFortySevenCommandsOnceWithSixForToolWindows) {
  std::set<std::string_view> names;
  std::set<std::string_view> tool;
  for (const auto& spec : command_table()) {
    // A second entry with the same name makes insert report false, so a duplicate is named here
    // instead of just lowering the count below.
    EXPECT_TRUE(names.insert(spec.name).second) << spec.name;
    if (spec.tool_window) tool.insert(spec.name);
  }
  EXPECT_EQ(names.size(), 47u);
  EXPECT_EQ(tool, (std::set<std::string_view>{"bridge_send", "bridge_state", "window_pinned", "game_launched",
                                              "open_main_window", "set_window_pinned"}));
  EXPECT_EQ(find_command("install_status")->runs, Runs::task);
  EXPECT_EQ(find_command("recommended_ram")->runs, Runs::main);
  // Lookup is exact: a capital letter or a trailing space finds nothing, and the result is then a
  // null pointer.
  EXPECT_EQ(find_command("Install_status"), nullptr);
  EXPECT_EQ(find_command("install_status "), nullptr);
}

TEST(WindowGate, ToolWindowsReachOnlyTheirSixCommands) {
  FakeApp fake;
  register_echo(fake.app, "game_launched");
  register_echo(fake.app, "install_status");

  struct Case {
    const char* window;
    const char* command;
    bool taken;
    bool ok;
    const char* payload;
  };
  // The gate comes before the lookup: chat gets the same refusal for no_such_command as for
  // install_status, although one does not exist. From main the unknown name passes the gate and
  // fails as not found, with taken left false. Labels are case-sensitive, so Main is refused like
  // an unknown window.
  const Case cases[] = {
      {"chat", "install_status", true, false, window_gate_text},
      {"optimization", "install_status", true, false, window_gate_text},
      {"chat", "no_such_command", true, false, window_gate_text},
      {"chat", "game_launched", true, true, R"({"window":"chat"})"},
      {"main", "game_launched", true, true, R"({"window":"main"})"},
      {"main", "no_such_command", false, false, "command no_such_command not found"},
      {"main", "repair", false, false, "command repair not found"},  // in the table, no body yet
      {"Main", "install_status", true, false, window_gate_text},
  };
  for (const auto& c : cases) {
    bool taken = false;
    auto answer = fake.call(c.command, "{}", c.window, &taken);
    // Task commands such as install_status sit in the fake's queue until this call; without it
    // their answers would still be open below.
    fake.tasks.run_all();
    EXPECT_EQ(taken, c.taken) << c.window << " " << c.command;
    // Stops the test here if no answer came, since the outcome compared next would mean nothing.
    ASSERT_TRUE(answer->answered) << c.window << " " << c.command;
    EXPECT_EQ(answer->outcome.ok, c.ok) << c.window << " " << c.command;
    EXPECT_EQ(answer->outcome.payload, c.payload) << c.window << " " << c.command;
  }
}

TEST(Arguments, ErrorsNameTheKeyTheCommandAndTheMismatch) {
  FakeApp fake;
  desktop::register_shell_commands(fake.app.commands);
  // The body ignores its arguments, so an error from these commands can only come from the
  // decoding that precedes it.
  auto null_body = [](const CommandContext&) -> common::Result<std::string> { return json_null(); };
  fake.app.commands.add("set_telemetry", null_body);
  fake.app.commands.add("bridge_send", null_body);
  // Answers the version it was given, or null for none.
  fake.app.commands.add("install_or_update", [](const CommandContext& call) -> common::Result<std::string> {
    // Reads version as optional: both an absent key and an explicit null leave it empty, and the
    // body answers null.
    const auto version = call.args.optional_text("version");
    return json_result(version ? common::OrderedJson(*version) : common::OrderedJson(nullptr));
  });

  struct Case {
    const char* command;
    const char* arguments;
    const char* error;  // nullptr: the body runs and answers `result`
    const char* result = "null";
  };
  // Arguments given as null count as an object without members, so the first required key is
  // reported missing. Unknown keys such as extra are ignored. An optional argument may be absent
  // but not of the wrong type: version 3 fails although version could be left out. bridge_send's
  // payload is the reverse, as null is accepted but the key has to be there.
  const Case cases[] = {
      {"recommended_ram", "{}",
       "invalid args `minMb` for command `recommended_ram`: command recommended_ram missing required key minMb"},
      {"recommended_ram", R"({"minMb":-1})",
       "invalid args `minMb` for command `recommended_ram`: invalid value: integer `-1`, expected an unsigned 64-bit "
       "integer"},
      {"recommended_ram", R"({"minMb":4096.5})",
       "invalid args `minMb` for command `recommended_ram`: invalid type: floating point `4096.5`, expected an "
       "unsigned 64-bit integer"},
      {"recommended_ram", R"({"minMb":"4096"})",
       "invalid args `minMb` for command `recommended_ram`: invalid type: a string, expected an unsigned 64-bit "
       "integer"},
      {"recommended_ram", "null",
       "invalid args `minMb` for command `recommended_ram`: command recommended_ram missing required key minMb"},
      {"set_telemetry", R"({"enabled":"yes","reset":false})",
       "invalid args `enabled` for command `set_telemetry`: invalid type: a string, expected a boolean"},
      // Declaration order: the first failing argument is reported.
      {"set_telemetry", R"({"enabled":null})",
       "invalid args `enabled` for command `set_telemetry`: invalid type: null, expected a boolean"},
      {"set_telemetry", R"({"enabled":true})",
       "invalid args `reset` for command `set_telemetry`: command set_telemetry missing required key reset"},
      {"install_or_update", R"({"version":"1.0"})",
       "invalid args `installDir` for command `install_or_update`: command install_or_update missing required key "
       "installDir"},
      {"install_or_update", R"({"installDir":"/g","version":3})",
       "invalid args `version` for command `install_or_update`: invalid type: integer `3`, expected a string"},
      {"install_or_update", R"({"installDir":"/g"})", nullptr},
      {"install_or_update", R"({"installDir":"/g","version":"2.1.0","extra":1})", nullptr, R"("2.1.0")"},
      {"install_or_update", R"({"installDir":"/g","version":null})", nullptr},
      {"bridge_send", R"({"topic":"chat","payload":null})", nullptr},
      {"bridge_send", R"({"topic":"chat"})",
       "invalid args `payload` for command `bridge_send`: command bridge_send missing required key payload"},
  };
  for (const auto& c : cases) {
    auto answer = fake.call(c.command, c.arguments);
    fake.tasks.run_all();
    ASSERT_TRUE(answer->answered) << c.arguments;
    if (c.error == nullptr) {
      EXPECT_TRUE(answer->outcome.ok) << c.command << " " << c.arguments << ": " << answer->outcome.payload;
      EXPECT_EQ(answer->outcome.payload, c.result) << c.arguments;
    } else {
      EXPECT_FALSE(answer->outcome.ok) << c.arguments;
      EXPECT_EQ(answer->outcome.payload, c.error);
    }
  }
}

TEST(Dispatch, MainCommandsAnswerAtOnceAndTasksWhenTheyRun) {
  FakeApp fake;
  int runs = 0;
  // The counter shows when the body runs, apart from when its answer is seen.
  fake.app.commands.add("install_status", [&runs](const CommandContext&) -> common::Result<std::string> {
    ++runs;
    return common::fail_message("aucune installation");
  });
  desktop::register_shell_commands(fake.app.commands);

  auto sync = fake.call("recommended_ram", R"({"minMb":0})");
  EXPECT_TRUE(sync->answered);
  // Nothing was queued: a command marked to run on main is finished when the call returns.
  EXPECT_EQ(fake.tasks.pending(), 0u);

  auto task = fake.call("install_status", "{}");
  EXPECT_FALSE(task->answered);
  // Dispatching has only queued the body; it runs in run_all, and its failure text reaches the
  // caller unchanged.
  EXPECT_EQ(runs, 0);
  fake.tasks.run_all();
  EXPECT_EQ(runs, 1);
  ASSERT_TRUE(task->answered);
  EXPECT_FALSE(task->outcome.ok);
  EXPECT_EQ(task->outcome.payload, "aucune installation");
}

TEST(Dispatch, EveryCallIsAnsweredExactlyOnce) {
  FakeApp fake;
  // An exception that leaves a body has to become a failed answer; otherwise the caller would wait
  // for a reply that does not come.
  fake.app.commands.add("legal_status",
                        [](const CommandContext&) -> common::Result<std::string> { throw std::runtime_error("boom"); });
  auto thrown = fake.call("legal_status", "{}");
  fake.tasks.run_all();
  ASSERT_TRUE(thrown->answered);
  EXPECT_FALSE(thrown->outcome.ok);

  int answers = 0;
  {
    PendingCall call([&answers](CallOutcome) { ++answers; });
    // The first answer wins: the reject that follows is ignored, and so is the end of the scope,
    // which leaves the count at 1.
    call.resolve("1");
    call.reject("x");
  }
  EXPECT_EQ(answers, 1);
  {
    // Destroyed without resolve or reject, the call answers by itself with a failure, taking the
    // count from 1 to 2.
    PendingCall dropped([&answers](CallOutcome outcome) {
      ++answers;
      EXPECT_FALSE(outcome.ok);
    });
  }
  EXPECT_EQ(answers, 2);
}

// Dispatches `name` from `main` with no arguments; the answer arrives through the future.
std::future<CallOutcome> call_from_main(App& app, const std::string& name) {
  // Shared with the callback because the answer may come after this function has returned. A
  // second answer would make set_value throw, as a promise takes one value.
  auto answer = std::make_shared<std::promise<CallOutcome>>();
  auto answered = answer->get_future();
  PendingCall reply([answer](CallOutcome outcome) { answer->set_value(std::move(outcome)); });
  (void)dispatch_command(app, CommandCall{name, common::Json::object(), CallingWindow{"main"}, std::move(reply)});
  return answered;
}

TEST(DispatchOnTheRuntime, AShortTaskAnswersWhileThirtyTwoBodiesBlock) {
  testing::RecordingHost host;
  testing::Gate gate;
  // Uses the default limits, which must let at least 33 bodies run at once: the 32 that block and
  // the short one.
  auto runtime = make_runtime();
  const testing::SwitchedGame game;
  App app(host, *runtime, game);
  app.commands.add("legal_status", [&gate](const CommandContext&) -> common::Result<std::string> {
    gate.wait();
    return json_null();
  });
  app.commands.add("install_status",
                   [](const CommandContext&) -> common::Result<std::string> { return json_result("ready"); });

  std::vector<std::future<CallOutcome>> blocked;
  for (int i = 0; i < 32; ++i) blocked.push_back(call_from_main(app, "legal_status"));
  // Both results are stored and checked after the gate opens. A fatal check here would return
  // early, destroy the application while bodies still run, and leave the runtime waiting for them
  // behind a closed gate, since the gate is destroyed after the runtime.
  const bool all_blocked = gate.arrivals_reach(32);
  auto short_one = call_from_main(app, "install_status");
  const bool short_answered = short_one.wait_for(testing::failure_guard) == std::future_status::ready;

  // The bodies end, and the runtime with them, while the application they use exists.
  gate.open();
  runtime.reset();
  EXPECT_TRUE(all_blocked) << gate.arrived() << " bodies started";
  ASSERT_TRUE(short_answered);
  EXPECT_EQ(short_one.get().payload, R"("ready")");
  // Once the gate is open, the 32 blocked calls must have been answered too, not dropped with the
  // runtime.
  for (auto& answer : blocked) EXPECT_TRUE(answer.get().ok);
}

TEST(Registry, RefusesNamesOutsideTheTableAndSecondBodies) {
  CommandRegistry registry;
  auto body = [](const CommandContext&) -> common::Result<std::string> { return json_null(); };
  // A name missing from the command table is a programming error and throws at registration rather
  // than failing at the first call. The same goes for a second body, which does not replace the
  // first.
  EXPECT_THROW(registry.add("format_disk", body), std::logic_error);
  registry.add("repair", body);
  EXPECT_THROW(registry.add("repair", body), std::logic_error);
}

}  // namespace
}  // namespace orvane::core
