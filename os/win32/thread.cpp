#include <windows.h>

#include <utility>

#include "os/thread.h"

namespace os {

struct Mutex::Native {
  SRWLOCK lock = SRWLOCK_INIT;
};
Mutex::Mutex() : native_(std::make_unique<Native>()) {}
Mutex::~Mutex() = default;
void Mutex::lock() {  // NOLINT(readability-identifier-naming)
  AcquireSRWLockExclusive(&native_->lock);
}
void Mutex::unlock() {  // NOLINT(readability-identifier-naming)
  ReleaseSRWLockExclusive(&native_->lock);
}

struct Condition::Native {
  CONDITION_VARIABLE condition = CONDITION_VARIABLE_INIT;
};
Condition::Condition() : native_(std::make_unique<Native>()) {}
Condition::~Condition() = default;

void Condition::Wait(std::unique_lock<Mutex>& lock) {
  SleepConditionVariableSRW(&native_->condition, &lock.mutex()->native_->lock, INFINITE, 0);
}

void Condition::NotifyOne() { WakeConditionVariable(&native_->condition); }

struct Thread::Native {
  HANDLE handle = nullptr;
  std::function<void()> body;
};
Thread::Thread() : native_(std::make_unique<Native>()) {}
Thread::~Thread() { Join(); }

namespace {
DWORD WINAPI RunBody(void* native) {
  static_cast<std::function<void()>*>(native)->operator()();
  return 0;
}
}  // namespace

bool Thread::Start(std::function<void()> body) {
  Join();
  native_->body = std::move(body);
  native_->handle = CreateThread(nullptr, 0, RunBody, &native_->body, 0, nullptr);
  return native_->handle != nullptr;
}

bool Thread::Running() const { return native_->handle != nullptr; }

void Thread::Join() {
  if (!native_->handle) return;
  WaitForSingleObject(native_->handle, INFINITE);
  CloseHandle(native_->handle);
  native_->handle = nullptr;
}

}  // namespace os
