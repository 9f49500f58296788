/*
 * An atomic flag says whether an operation runs; taking a lease sets it, and destroying the lease
 * that still holds it clears it.
 */
#include "core/operation_guard.hpp"

#include <atomic>

namespace orvane::core {
namespace {

std::atomic<bool> operation_running{false};

}  // namespace

OperationLease::~OperationLease() {
  if (held_) operation_running.store(false);
}

std::optional<OperationLease> try_begin_operation() {
  bool expected = false;
  if (!operation_running.compare_exchange_strong(expected, true)) return std::nullopt;
  return OperationLease();
}

}  // namespace orvane::core
