#pragma once
// One operation on the installation at a time, process-wide: installs, repairs, moves,
// uninstalls and mod switches each hold the guard while they run, so that two of them never
// write the same ".part" files or save records over each other.

#include <optional>

namespace orvane::core {

inline constexpr const char* operation_busy_text = "une opération sur l'installation est déjà en cours";

// Held while an operation runs; releasing it lets the next one start.
class OperationLease {
 public:
  OperationLease(OperationLease&& other) noexcept : held_(other.held_) { other.held_ = false; }
  OperationLease& operator=(OperationLease&&) = delete;
  OperationLease(const OperationLease&) = delete;
  OperationLease& operator=(const OperationLease&) = delete;
  ~OperationLease();

 private:
  friend std::optional<OperationLease> try_begin_operation();
  OperationLease() = default;
  bool held_ = true;
};

// The lease, or none at once when another operation holds it. Safe from any thread.
[[nodiscard]] std::optional<OperationLease> try_begin_operation();

}  // namespace orvane::core
