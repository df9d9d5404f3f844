#include "archive/check_worker.h"

#include <exception>
#include <mutex>
#include <utility>

#include "archive/checksum.h"

namespace archive {

CheckWorker::~CheckWorker() {
  if (!thread_.Running()) return;
  {
    std::lock_guard<os::Mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.NotifyOne();
  thread_.Join();
}

bool CheckWorker::Started() {
  if (thread_.Running()) return true;
  if (failedToStart_) return false;
  // No thread to be had: the checksum runs on the calling thread.
  if (!thread_.Start([this] { Run(); })) failedToStart_ = true;
  return thread_.Running();
}

void CheckWorker::Run() {
  std::unique_lock<os::Mutex> lock(mutex_);
  for (;;) {
    wake_.Wait(lock, [this] { return pending_ || stopping_; });
    if (stopping_) return;
    pending_ = false;
    computing_ = true;
    const uint8_t* data = data_;
    const size_t size = size_;
    lock.unlock();
    const uint32_t check = BlockChecksum(data, size);
    lock.lock();
    check_ = check;
    computing_ = false;
    done_.NotifyOne();
  }
}

bool CheckWorker::CheckAlongside(const uint8_t* data, size_t size, uint32_t expected,
                                 const std::function<void()>& work) {
  if (!Started()) {
    if (BlockChecksum(data, size) != expected) return false;
    work();
    return true;
  }
  {
    std::lock_guard<os::Mutex> lock(mutex_);
    data_ = data;
    size_ = size;
    pending_ = true;
  }
  wake_.NotifyOne();
  // Work's failure waits for the checksum: the bytes stay in use until the worker is done
  // with them, and a bad checksum is the verdict whatever the inflate made of them.
  std::exception_ptr failure;
  try {
    work();
  } catch (...) {
    failure = std::current_exception();
  }
  uint32_t check;
  std::unique_lock<os::Mutex> lock(mutex_);
  if (std::exchange(pending_, false)) {
    // The worker has not begun (no processor was free for it): not waited for.
    lock.unlock();
    check = BlockChecksum(data, size);
  } else {
    done_.Wait(lock, [this] { return !computing_; });
    check = check_;
    lock.unlock();
  }
  if (check != expected) return false;
  if (failure) std::rethrow_exception(failure);
  return true;
}

}  // namespace archive
