#include "core/base/threads/Thread.h"

#include <new>
#include <system_error>
#include <utility>

#include "core/base/Errors.h"

namespace vindrel {

void TThread::Start(std::function<void()> body) {
  Join();
  auto thread = std::make_unique<std::thread>();
  try {
    *thread = std::thread(std::move(body));
  } catch (const std::system_error&) {
    throw EOutOfThreads();  // the system's EAGAIN says "Resource temporarily unavailable"
  }
  thread_ = std::move(thread);
}

void TThread::Join() {
  if (thread_ == nullptr) return;
  if (thread_->joinable()) thread_->join();
  thread_.reset();
}

void TThread::ForgetInForkedChild() noexcept {
  // Neither destroyed (a joinable std::thread would end the process) nor detached (the handle
  // names a thread of the parent's): an empty handle is made in its place, without the old one's
  // destructor, whose only work is that check. The room is then freed like any other.
  if (thread_ == nullptr) return;
  ::new (static_cast<void*>(thread_.get())) std::thread();
  thread_.reset();
}

std::size_t TThread::Cores() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? cores : 1;
}

}  // namespace vindrel
