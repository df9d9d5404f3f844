/*
 * Implements Mutex, Condition and Thread on standard library objects, each held in a
 * heap-allocated Native. Condition::Wait waits on the std::mutex inside the caller's Mutex, which
 * Mutex's friend declaration allows. Start and the destructor both join first, so an object runs
 * at most one thread and that thread never outlives the object.
 */
#include "os/thread.h"

#include <condition_variable>
#include <system_error>
#include <thread>
#include <utility>

namespace os {

struct Mutex::Native {
  std::mutex mutex;
};
Mutex::Mutex() : native_(std::make_unique<Native>()) {}
Mutex::~Mutex() = default;
void Mutex::lock() {  // NOLINT(readability-identifier-naming)
  native_->mutex.lock();
}
void Mutex::unlock() {  // NOLINT(readability-identifier-naming)
  native_->mutex.unlock();
}

struct Condition::Native {
  std::condition_variable condition;
};
Condition::Condition() : native_(std::make_unique<Native>()) {}
Condition::~Condition() = default;

void Condition::Wait(std::unique_lock<Mutex>& lock) {
  // adopt_lock takes over the mutex the caller already holds without locking it again;
  // std::condition_variable accepts only a lock on std::mutex.
  std::unique_lock<std::mutex> inner(lock.mutex()->native_->mutex, std::adopt_lock);
  native_->condition.wait(inner);
  inner.release();  // the caller's lock holds it again
}

void Condition::NotifyOne() { native_->condition.notify_one(); }

struct Thread::Native {
  std::thread thread;
};
Thread::Thread() : native_(std::make_unique<Native>()) {}
Thread::~Thread() { Join(); }

bool Thread::Start(std::function<void()> body) {
  Join();
  try {
    // std::thread throws system_error when no thread can be made, and Body then never runs.
    native_->thread = std::thread(std::move(body));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

bool Thread::Running() const { return native_->thread.joinable(); }

void Thread::Join() {
  if (native_->thread.joinable()) native_->thread.join();
}

}  // namespace os
