/*
 * Builds the page-side script and the reply texts it reads. A page call is sent as JSON text
 * through the message port, and the answer is parsed back: `ok` decides between returning `value`
 * and throwing `error`, so those names must agree on both sides. Events take a separate path, in
 * which the script parses each payload once and calls the handlers registered for its name.
 */
#include "host/shim.hpp"

#include "common/json_write.hpp"

namespace orvane::host {

// The script registers with the host only for the first handler of an event name and unregisters
// after the last. Delivery loops over a copy of the handlers, so one may remove itself while
// running, and an exception in one does not stop the others.
std::string shim_source(bool software_rendering) {
  std::string source = R"JS((() => {
  'use strict';
  if (window.__orvane) return;
  const port = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.orvane;
  const listeners = new Map();
  let nextId = 1;

  async function invoke(name, args) {
    if (!port) throw 'hôte indisponible';
    const message = JSON.stringify({ name: String(name), args: args === undefined || args === null ? {} : args });
    const answer = JSON.parse(await port.postMessage(message));
    if (answer.ok) return answer.value;
    throw answer.error;
  }

  async function listen(event, handler) {
    event = String(event);
    let handlers = listeners.get(event);
    const first = handlers === undefined;
    if (first) { handlers = new Map(); listeners.set(event, handlers); }
    const id = nextId++;
    handlers.set(id, handler);
    if (first) {
      try {
        await invoke('plugin:event|listen', { event, target: { kind: 'Any' }, handler: id });
      } catch (error) {
        handlers.delete(id);
        if (handlers.size === 0) listeners.delete(event);
        throw error;
      }
    }
    return () => unlisten(event, id);
  }

  function unlisten(event, id) {
    const handlers = listeners.get(event);
    if (!handlers || !handlers.delete(id) || handlers.size > 0) return Promise.resolve();
    listeners.delete(event);
    return invoke('plugin:event|unlisten', { event, eventId: id }).catch(() => undefined);
  }

  function deliver(events) {
    for (let i = 0; i in events; i++) {
      const { event, payload } = events[i];
      const handlers = listeners.get(event);
      if (!handlers) continue;
      let value;
      try { value = JSON.parse(payload); } catch (error) { console.error(error); continue; }
      for (const [id, handler] of [...handlers]) {
        try { handler({ event, id, payload: value }); } catch (error) { console.error(error); }
      }
    }
  }

  Object.defineProperty(window, '__orvane', {
    value: Object.freeze({ invoke, listen, unlisten, softwareRendering: SOFTWARE_RENDERING, __deliver: deliver }),
    writable: false, configurable: false, enumerable: false,
  });
})();)JS";
  const std::string_view placeholder = "SOFTWARE_RENDERING";
  // The placeholder must stay in the script: without it find returns npos and replace throws.
  source.replace(source.find(placeholder), placeholder.size(), software_rendering ? "true" : "false");
  return source;
}

// Inserts the value unescaped, so it must already be complete JSON: null gives
// {"ok":true,"value":null}.
std::string reply_success(std::string_view json_value) {
  std::string text = R"({"ok":true,"value":)";
  text.append(json_value).append("}");
  return text;
}

// Takes plain text, unlike reply_success; the JSON writer adds the quotes and escapes.
std::string reply_failure(std::string_view text) {
  common::OrderedJson envelope{{"ok", false}, {"error", std::string(text)}};
  return common::write_compact(envelope);
}

}  // namespace orvane::host
