// The block checksum on a second thread: while the calling thread inflates a block, one
// persistent worker computes the checksum of the same stored bytes, and the caller has
// both results only once both are done, the checksum's verdict first, so that what comes
// out is what checking and then inflating would give. The checksum is one chain of
// dependent lookups and cannot be split; running it beside the inflate takes it off the
// extraction's critical path. When the caller is done first and the worker has not begun
// (no processor was free for it), the caller computes the checksum itself rather than
// wait. The thread is started on first use (where it cannot be, the checksum runs on the
// calling thread) and joined by the destructor; the worker reads the caller's buffer and
// holds none of its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "os/thread.h"

namespace archive {

// Below this many stored bytes a block is checked and then inflated on the calling
// thread: handing it over would cost about what it saves.
constexpr size_t kCheckAlongsideMinimum = 4096;

class CheckWorker {
 public:
  CheckWorker() = default;
  ~CheckWorker();
  CheckWorker(const CheckWorker&) = delete;
  CheckWorker& operator=(const CheckWorker&) = delete;

  // Runs Work on the calling thread while the worker computes BlockChecksum(Data, Size);
  // the bytes must not change until this returns, which is once both are done. False when
  // the checksum is not Expected, whatever Work did or threw; otherwise an exception from
  // Work is rethrown here.
  bool CheckAlongside(const uint8_t* data, size_t size, uint32_t expected, const std::function<void()>& work);

 private:
  bool Started();
  void Run();

  os::Mutex mutex_;
  os::Condition wake_, done_;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  uint32_t check_ = 0;
  bool pending_ = false;    // a checksum handed over, not yet begun
  bool computing_ = false;  // the worker is computing it
  bool stopping_ = false;
  bool failedToStart_ = false;
  os::Thread thread_;
};

}  // namespace archive
