#pragma once
// One desktop notification through libnotify, on the session bus's notification server.

#include <string>

namespace orvane::host {

// Shows `title` with `body` as plain text: notification servers read a subset of HTML in
// the body (links, images), so it is escaped first. Blocks until the server answered;
// a failure is ignored. `app_name` is the sender's name the server shows.
void show_desktop_notification(const std::string& app_name, const std::string& title, const std::string& body);

}  // namespace orvane::host
