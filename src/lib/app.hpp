#pragma once
// The application handle that commands and background work receive: the host, the task
// pool, the two session states and the command bodies. Owned by `run` for the life of
// the process.

#include "auth/session_state.hpp"
#include "lib/command_registry.hpp"
#include "lib/host.hpp"
#include "lib/task_runner.hpp"

namespace orvane::lib {

struct App {
  App(Host& host_, TaskRunner& tasks_) : host(host_), tasks(tasks_) {}
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  Host& host;
  TaskRunner& tasks;
  auth::SessionState session;
  auth::SocialState social;
  CommandRegistry commands;
};

}  // namespace orvane::lib
