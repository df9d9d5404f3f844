#include "archive/parallel_encoder.h"

#include <utility>

namespace archive {

namespace {

constexpr size_t kSlotsPerWorker = 2;

// Fills Buffer from Source as far as it goes (a block is full except at the file's end).
size_t ReadChunk(DataSource& source, uint8_t* buffer, size_t size) {
  size_t filled = 0;
  while (filled < size) {
    size_t n = source.Read(buffer + filled, size - filled);
    if (n == 0) break;
    filled += n;
  }
  return filled;
}

}  // namespace

ParallelEncoder::ParallelEncoder(int32_t blockSize, BlockCompression compression, const std::string& key, int workers)
    : blockSize_(blockSize), compression_(compression), key_(key), workers_(workers < 1 ? 1 : workers) {
  if (workers_ == 1) {
    encoder_ = std::make_unique<BlockEncoder>(blockSize_, compression_, key_);
    chunk_.resize(static_cast<size_t>(blockSize_));
  }
}

ParallelEncoder::~ParallelEncoder() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  workAvailable_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void ParallelEncoder::Begin(DataSource* source, DataSource* next) {
  if (!source) {
    source_ = nullptr;
    return;
  }
  if (source == next_ && workers_ > 1) {
    // Its first blocks may be in the ring already, behind what is left of the last source.
    while (inFlight_ > 0 && slots_[head_].Source != source) TakeHead().Error = nullptr;
    if (!reading_)
      reading_ = next;  // read whole already: on to the one after it
    else if (reading_ != source)
      reading_ = source;  // the last source was left unfinished
  } else {
    Drain();
    reading_ = source;
  }
  source_ = source;
  next_ = next;
}

bool ParallelEncoder::Next(std::vector<uint8_t>& block, size_t& dataSize) {
  if (!source_) return false;
  if (workers_ == 1) {
    if (reading_ != source_) return false;
    dataSize = ReadChunk(*source_, chunk_.data(), chunk_.size());
    if (dataSize == 0) {
      reading_ = nullptr;
      return false;
    }
    encoder_->Encode(chunk_.data(), dataSize, block);
    return true;
  }

  StartWorkers();
  ReadAhead();
  // Blocks come in the order of the data: once the head belongs to the next source, this
  // one is done.
  if (inFlight_ == 0 || slots_[head_].Source != source_) return false;
  Slot& slot = TakeHead();
  if (slot.Error) {
    std::exception_ptr error = std::exchange(slot.Error, nullptr);
    std::rethrow_exception(error);
  }
  block.swap(slot.Block);
  dataSize = slot.Size;
  return true;
}

ParallelEncoder::Slot& ParallelEncoder::TakeHead() {
  Slot& slot = slots_[head_];
  {
    std::unique_lock<std::mutex> lock(mutex_);
    blockDone_.wait(lock, [&slot] { return slot.State == SlotState::Done; });
    slot.State = SlotState::Free;
  }
  head_ = (head_ + 1) % slots_.size();
  --inFlight_;
  return slot;
}

void ParallelEncoder::ReadAhead() {
  while (reading_ && inFlight_ < slots_.size()) {
    // A free slot belongs to this thread alone until it is queued.
    Slot& slot = slots_[tail_];
    slot.Size = ReadChunk(*reading_, slot.Data.data(), slot.Data.size());
    if (slot.Size == 0) {
      // On to the announced source once the current one is exhausted.
      reading_ = reading_ == source_ && next_ && next_ != source_ ? next_ : nullptr;
      continue;
    }
    slot.Source = reading_;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slot.State = SlotState::Queued;
      queue_.push_back(tail_);
    }
    workAvailable_.notify_one();
    tail_ = (tail_ + 1) % slots_.size();
    ++inFlight_;
  }
}

void ParallelEncoder::StartWorkers() {
  if (!threads_.empty()) return;
  slots_.resize(kSlotsPerWorker * static_cast<size_t>(workers_));
  for (Slot& slot : slots_) slot.Data.resize(static_cast<size_t>(blockSize_));
  for (int i = 0; i < workers_; ++i) {
    threads_.emplace_back([this] {
      BlockEncoder encoder(blockSize_, compression_, key_);
      Work(encoder);
    });
  }
}

void ParallelEncoder::Work(BlockEncoder& encoder) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    workAvailable_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Slot& slot = slots_[queue_.front()];
    queue_.pop_front();
    slot.State = SlotState::Encoding;
    lock.unlock();
    try {
      encoder.Encode(slot.Data.data(), slot.Size, slot.Block);
    } catch (...) {
      slot.Error = std::current_exception();
    }
    lock.lock();
    slot.State = SlotState::Done;
    blockDone_.notify_all();
  }
}

void ParallelEncoder::Drain() {
  if (workers_ == 1 || slots_.empty()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  queue_.clear();
  blockDone_.wait(lock, [this] {
    for (const Slot& slot : slots_)
      if (slot.State == SlotState::Encoding) return false;
    return true;
  });
  for (Slot& slot : slots_) {
    slot.State = SlotState::Free;
    slot.Error = nullptr;
  }
  head_ = tail_ = inFlight_ = 0;
}

}  // namespace archive
