/*
 * Keeps the callback of a page call until the first answer uses it up.
 */
#include "core/pending_call.hpp"

namespace orvane::core {

PendingCall::~PendingCall() {
  if (answer_) answer({false, "commande interrompue avant sa réponse"});
}

void PendingCall::resolve(std::string json_text) { answer({true, std::move(json_text)}); }
void PendingCall::reject(std::string text) { answer({false, std::move(text)}); }

void PendingCall::answer(CallOutcome outcome) {
  if (!answer_) return;
  // The member is emptied before the callback runs, so an answer made from within it finds nothing
  // to call.
  Answer once = std::move(answer_);
  answer_ = nullptr;
  once(std::move(outcome));
}

}  // namespace orvane::core
