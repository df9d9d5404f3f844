// One extra thread and what it takes to hand work to it: a lock, a condition to wait on,
// and the thread itself. On Windows they are the system's own (slim reader/writer lock,
// condition variable, CreateThread), which keep the threads library of the C++ runtime
// out of the installer; on POSIX they are the standard library's. Mutex meets the
// standard's Lockable requirements, so std::unique_lock and std::lock_guard hold it.
#pragma once
#include <functional>
#include <memory>
#include <mutex>

namespace os {

class Mutex {
 public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;
  void lock();    // NOLINT(readability-identifier-naming): the standard's Lockable names
  void unlock();  // NOLINT(readability-identifier-naming)

 private:
  friend class Condition;
  struct Native;
  std::unique_ptr<Native> native_;
};

class Condition {
 public:
  Condition();
  ~Condition();
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;
  // Releases the held lock while it waits; holds it again when it returns.
  void Wait(std::unique_lock<Mutex>& lock);
  template <typename Predicate>
  void Wait(std::unique_lock<Mutex>& lock, Predicate done) {
    while (!done()) Wait(lock);
  }
  void NotifyOne();

 private:
  struct Native;
  std::unique_ptr<Native> native_;
};

class Thread {
 public:
  Thread();
  ~Thread();  // joins a thread still running
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  // Runs Body on a new thread; false when the system gives none (nothing runs then).
  bool Start(std::function<void()> body);
  bool Running() const;
  void Join();

 private:
  struct Native;
  std::unique_ptr<Native> native_;
};

}  // namespace os
