#include "archive/check_worker.h"

#include <exception>
#include <system_error>
#include <utility>

#include "archive/checksum.h"

namespace archive {

CheckWorker::~CheckWorker() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

bool CheckWorker::Started() {
  if (thread_.joinable()) return true;
  if (failedToStart_) return false;
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    failedToStart_ = true;  // no thread to be had: the checksum runs on the calling thread
  }
  return thread_.joinable();
}

void CheckWorker::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return pending_ || stopping_; });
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
    done_.notify_one();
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
    std::lock_guard<std::mutex> lock(mutex_);
    data_ = data;
    size_ = size;
    pending_ = true;
  }
  wake_.notify_one();
  // Work's failure waits for the checksum: the bytes stay in use until the worker is done
  // with them, and a bad checksum is the verdict whatever the inflate made of them.
  std::exception_ptr failure;
  try {
    work();
  } catch (...) {
    failure = std::current_exception();
  }
  uint32_t check;
  std::unique_lock<std::mutex> lock(mutex_);
  if (std::exchange(pending_, false)) {
    // The worker has not begun (no processor was free for it): not waited for.
    lock.unlock();
    check = BlockChecksum(data, size);
  } else {
    done_.wait(lock, [this] { return !computing_; });
    check = check_;
    lock.unlock();
  }
  if (check != expected) return false;
  if (failure) std::rethrow_exception(failure);
  return true;
}

}  // namespace archive
