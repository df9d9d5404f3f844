#include <chrono>
#include <thread>

#include "os/fs.h"

namespace os {

namespace {
constexpr int kDeleteAttempts = 5;
constexpr auto kDeletePause = std::chrono::milliseconds(100);
}  // namespace

TDiscard DiscardFile(const std::string& path) {
  for (int attempt = 1;; ++attempt) {
    if (!FileExists(path) || DeleteFile(path)) return TDiscard::Deleted;
    if (attempt == kDeleteAttempts) break;
    std::this_thread::sleep_for(kDeletePause);
  }
  return DeleteFileAtRestart(path) ? TDiscard::AtRestart : TDiscard::Left;
}

}  // namespace os
