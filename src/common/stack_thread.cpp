/*
 * Hands a job to a new POSIX thread with a chosen stack size and blocks until it has finished, so
 * whatever the job refers to in the caller's frame stays alive meanwhile.
 */
#include "common/stack_thread.hpp"

#include <pthread.h>

#include <cstring>
#include <memory>

namespace orvane::common {
namespace {

void* trampoline(void* argument) {
  std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(argument));
  (*job)();
  return nullptr;
}

}  // namespace

Expected<void, std::string> run_on_stack_thread(std::size_t stack_bytes, std::function<void()> job) {
  pthread_attr_t attributes;
  if (int error = pthread_attr_init(&attributes); error != 0) return Unexpected(std::string(std::strerror(error)));
  int error = pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread{};
  // The job travels through a void pointer, so it lives on the heap: a started thread frees it in
  // trampoline, and a failed start frees it here.
  auto* owned = new std::function<void()>(std::move(job));
  if (error == 0) error = pthread_create(&thread, &attributes, trampoline, owned);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    delete owned;
    return Unexpected(std::string(std::strerror(error)));
  }
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace orvane::common
