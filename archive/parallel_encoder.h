// Encodes the blocks of a data source on worker threads and hands them back in the order
// of the data. The source is read on the calling thread (where the package is written as
// well); the workers only compress, checksum and encipher. A small fixed ring of slots
// bounds the memory: at most two blocks per worker are read ahead, never a whole file.
// With one worker everything runs on the calling thread and no thread is started.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "archive/block_encoder.h"
#include "archive/writer.h"

namespace archive {

class ParallelEncoder {
 public:
  // Workers below 1 count as 1.
  ParallelEncoder(int32_t blockSize, BlockCompression compression, const std::string& key, int workers);
  ~ParallelEncoder();
  ParallelEncoder(const ParallelEncoder&) = delete;
  ParallelEncoder& operator=(const ParallelEncoder&) = delete;

  // Starts on a new source (nullptr: an entry without data, which leaves the read-ahead
  // alone). Next, when given, is read ahead as soon as Source is exhausted, so that the
  // workers go on across the end of a file; it must be the next source begun (entries
  // without data may come between) and stay alive until then. Blocks read ahead from
  // any other source are dropped.
  void Begin(DataSource* source, DataSource* next = nullptr);
  // The next encoded block of the source and the number of data bytes it holds; false at
  // the end of the source. A failure of the source or of an encoder surfaces here.
  bool Next(std::vector<uint8_t>& block, size_t& dataSize);

 private:
  enum class SlotState { Free, Queued, Encoding, Done };
  struct Slot {
    std::vector<uint8_t> Data;
    size_t Size = 0;
    DataSource* Source = nullptr;
    std::vector<uint8_t> Block;
    std::exception_ptr Error;
    SlotState State = SlotState::Free;
  };

  // Reads the sources into every free slot and queues them for the workers.
  void ReadAhead();
  void StartWorkers();
  void Work(BlockEncoder& encoder);
  // Waits until no slot is being encoded, then frees them all.
  void Drain();
  // Waits for the block at the head and takes it out of the ring.
  Slot& TakeHead();

  int32_t blockSize_;
  BlockCompression compression_;
  std::string key_;
  int workers_;
  std::unique_ptr<BlockEncoder> encoder_;  // one worker: the calling thread's encoder
  std::vector<uint8_t> chunk_;

  DataSource* source_ = nullptr;   // the source whose blocks Next hands out
  DataSource* next_ = nullptr;     // announced to follow it
  DataSource* reading_ = nullptr;  // the source being read ahead; nullptr when none is left

  std::vector<Slot> slots_;
  size_t head_ = 0;      // the next slot to hand out
  size_t tail_ = 0;      // the next slot to fill
  size_t inFlight_ = 0;  // slots between tail and head (queued, encoding or done)
  std::deque<size_t> queue_;
  std::mutex mutex_;
  std::condition_variable workAvailable_, blockDone_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace archive
