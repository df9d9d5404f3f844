#include "archive/parallel_encoder.h"

#include <utility>

namespace archive {

namespace {

constexpr size_t kSlotsPerWorker = 2;

// Fills Buffer from Source as far as it goes (a block is full except at the file's end).
size_t ReadChunk(TDataSource& source, uint8_t* buffer, size_t size) {
  size_t filled = 0;
  while (filled < size) {
    size_t n = source.Read(buffer + filled, size - filled);
    if (n == 0) break;
    filled += n;
  }
  return filled;
}

}  // namespace

TParallelEncoder::TParallelEncoder(int32_t blockSize, int level, const std::string& key, int workers)
    : blockSize_(blockSize), level_(level), key_(key), workers_(workers < 1 ? 1 : workers) {
  if (workers_ == 1) {
    encoder_ = std::make_unique<TBlockEncoder>(blockSize_, level_, key_);
    chunk_.resize(static_cast<size_t>(blockSize_));
  }
}

TParallelEncoder::~TParallelEncoder() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  workAvailable_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void TParallelEncoder::Begin(TDataSource* source) {
  Drain();
  source_ = source;
  sourceEnded_ = source == nullptr;
}

bool TParallelEncoder::Next(std::vector<uint8_t>& block, size_t& dataSize) {
  if (workers_ == 1) {
    if (sourceEnded_) return false;
    dataSize = ReadChunk(*source_, chunk_.data(), chunk_.size());
    if (dataSize == 0) {
      sourceEnded_ = true;
      return false;
    }
    encoder_->Encode(chunk_.data(), dataSize, block);
    return true;
  }

  StartWorkers();
  ReadAhead();
  if (inFlight_ == 0) return false;
  TSlot& slot = slots_[head_];
  {
    std::unique_lock<std::mutex> lock(mutex_);
    blockDone_.wait(lock, [&slot] { return slot.State == TSlotState::Done; });
    slot.State = TSlotState::Free;
  }
  head_ = (head_ + 1) % slots_.size();
  --inFlight_;
  if (slot.Error) {
    std::exception_ptr error = std::exchange(slot.Error, nullptr);
    std::rethrow_exception(error);
  }
  block.swap(slot.Block);
  dataSize = slot.Size;
  return true;
}

void TParallelEncoder::ReadAhead() {
  while (!sourceEnded_ && inFlight_ < slots_.size()) {
    // A free slot belongs to this thread alone until it is queued.
    TSlot& slot = slots_[tail_];
    slot.Size = ReadChunk(*source_, slot.Data.data(), slot.Data.size());
    if (slot.Size == 0) {
      sourceEnded_ = true;
      break;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slot.State = TSlotState::Queued;
      queue_.push_back(tail_);
    }
    workAvailable_.notify_one();
    tail_ = (tail_ + 1) % slots_.size();
    ++inFlight_;
  }
}

void TParallelEncoder::StartWorkers() {
  if (!threads_.empty()) return;
  slots_.resize(kSlotsPerWorker * static_cast<size_t>(workers_));
  for (TSlot& slot : slots_) slot.Data.resize(static_cast<size_t>(blockSize_));
  for (int i = 0; i < workers_; ++i) {
    threads_.emplace_back([this] {
      TBlockEncoder encoder(blockSize_, level_, key_);
      Work(encoder);
    });
  }
}

void TParallelEncoder::Work(TBlockEncoder& encoder) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    workAvailable_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    TSlot& slot = slots_[queue_.front()];
    queue_.pop_front();
    slot.State = TSlotState::Encoding;
    lock.unlock();
    try {
      encoder.Encode(slot.Data.data(), slot.Size, slot.Block);
    } catch (...) {
      slot.Error = std::current_exception();
    }
    lock.lock();
    slot.State = TSlotState::Done;
    blockDone_.notify_all();
  }
}

void TParallelEncoder::Drain() {
  if (workers_ == 1 || slots_.empty()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  queue_.clear();
  blockDone_.wait(lock, [this] {
    for (const TSlot& slot : slots_)
      if (slot.State == TSlotState::Encoding) return false;
    return true;
  });
  for (TSlot& slot : slots_) {
    slot.State = TSlotState::Free;
    slot.Error = nullptr;
  }
  head_ = tail_ = inFlight_ = 0;
}

}  // namespace archive
