#pragma once
// What the host reports of a window: a move, a resize, a close asked for, or its end; and
// what the launcher answers to it.

namespace orvane::core {

enum class WindowEventKind { moved, resized, close_requested, destroyed };

struct WindowEvent {
  WindowEventKind kind;
  int x = 0, y = 0;           // moved: the new position
  int width = 0, height = 0;  // resized: the new inner size
};

struct WindowEventOutcome {
  bool prevent_close = false;  // close_requested only: the window stays (it was hidden)
};

}  // namespace orvane::core
