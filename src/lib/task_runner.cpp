#include "lib/task_runner.hpp"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

namespace orvane::lib {
namespace {

class ThreadPoolRunner final : public TaskRunner {
 public:
  explicit ThreadPoolRunner(std::size_t threads) : pool_(threads) {}
  ~ThreadPoolRunner() override { pool_.join(); }
  void post(std::function<void()> task) override { asio::post(pool_, std::move(task)); }

 private:
  asio::thread_pool pool_;
};

}  // namespace

std::unique_ptr<TaskRunner> make_thread_pool_runner(std::size_t threads) {
  return std::make_unique<ThreadPoolRunner>(threads);
}

}  // namespace orvane::lib
