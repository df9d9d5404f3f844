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

namespace {

BlockVerdict Verdict(const uint8_t* data, size_t size, uint32_t expected, StoredBytesCheck accepts) {
  if (BlockChecksum(data, size) != expected) return BlockVerdict::BadChecksum;
  if (accepts != nullptr && !accepts(data, size)) return BlockVerdict::Refused;
  return BlockVerdict::Sound;
}

}  // namespace

void CheckWorker::Run() {
  std::unique_lock<os::Mutex> lock(mutex_);
  for (;;) {
    wake_.Wait(lock, [this] { return pending_ || stopping_; });
    if (stopping_) return;
    pending_ = false;
    computing_ = true;
    const uint8_t* data = data_;
    const size_t size = size_;
    const uint32_t expected = expected_;
    const StoredBytesCheck accepts = accepts_;
    lock.unlock();
    const BlockVerdict verdict = Verdict(data, size, expected, accepts);
    lock.lock();
    verdict_ = verdict;
    computing_ = false;
    done_.NotifyOne();
  }
}

BlockVerdict CheckWorker::CheckAlongside(const uint8_t* data, size_t size, uint32_t expected, StoredBytesCheck accepts,
                                         const std::function<void()>& work) {
  if (!Started()) {
    const BlockVerdict verdict = Verdict(data, size, expected, accepts);
    if (verdict == BlockVerdict::Sound) work();
    return verdict;
  }
  {
    std::lock_guard<os::Mutex> lock(mutex_);
    data_ = data;
    size_ = size;
    expected_ = expected;
    accepts_ = accepts;
    pending_ = true;
  }
  wake_.NotifyOne();
  // Work's failure waits for the verdict: the bytes stay in use until the worker is done
  // with them, and a bad checksum is the verdict whatever the inflate made of them.
  std::exception_ptr failure;
  try {
    work();
  } catch (...) {
    failure = std::current_exception();
  }
  BlockVerdict verdict;
  std::unique_lock<os::Mutex> lock(mutex_);
  if (std::exchange(pending_, false)) {
    // The worker has not begun (no processor was free for it): not waited for.
    lock.unlock();
    verdict = Verdict(data, size, expected, accepts);
  } else {
    done_.Wait(lock, [this] { return !computing_; });
    verdict = verdict_;
    lock.unlock();
  }
  if (verdict == BlockVerdict::Sound && failure) std::rethrow_exception(failure);
  return verdict;
}

}  // namespace archive
