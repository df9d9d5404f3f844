// The block checksum on a second thread: while the calling thread inflates a block, one
// persistent worker computes the checksum of the same stored bytes (and checks them against
// the decoder's rules), and the caller has both results only once both are done, the
// checksum's verdict first, so that what comes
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
// thread. A hand-over costs two wake-ups, and on two cores the second one is also wanted
// by the system's own work on the files being written: on a package of 5,000 small files
// every threshold below 64 KB made extraction and test slower (at 4 KB by about an
// eighth), so a block of the usual 64 KB stays on the calling thread and only the blocks
// of larger block sizes go to the worker.
constexpr size_t kCheckAlongsideMinimum = 65536;

// The worker's verdict on a block, the checksum's first.
enum class BlockVerdict { Sound, BadChecksum, Refused };

// A check of a block's stored bytes beyond its checksum (a decoder's own rules, which need
// no output), run on the worker once the checksum holds.
using StoredBytesCheck = bool (*)(const uint8_t* data, size_t size);

class CheckWorker {
 public:
  CheckWorker() = default;
  ~CheckWorker();
  CheckWorker(const CheckWorker&) = delete;
  CheckWorker& operator=(const CheckWorker&) = delete;

  // Runs Work on the calling thread while the worker computes BlockChecksum(Data, Size)
  // and, when it is Expected, Accepts(Data, Size) (none: accepted); the bytes must not
  // change until this returns, which is once both are done. BadChecksum when the checksum
  // is not Expected and Refused when Accepts refuses, whatever Work did or threw;
  // otherwise an exception from Work is rethrown here.
  BlockVerdict CheckAlongside(const uint8_t* data, size_t size, uint32_t expected, StoredBytesCheck accepts,
                              const std::function<void()>& work);

 private:
  bool Started();
  void Run();

  os::Mutex mutex_;
  os::Condition wake_, done_;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  uint32_t expected_ = 0;
  StoredBytesCheck accepts_ = nullptr;
  BlockVerdict verdict_ = BlockVerdict::Sound;
  bool pending_ = false;    // a checksum handed over, not yet begun
  bool computing_ = false;  // the worker is computing it
  bool stopping_ = false;
  bool failedToStart_ = false;
  os::Thread thread_;
};

}  // namespace archive
