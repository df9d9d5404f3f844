/*
 * Deletes a file, retrying a few times with a pause between tries, then falls back to deletion at
 * restart when it still exists.
 */
#include <chrono>
#include <thread>

#include "os/fs.h"

namespace os {

namespace {
constexpr int kDeleteAttempts = 5;
constexpr auto kDeletePause = std::chrono::milliseconds(100);
}  // namespace

Discard DiscardFile(const std::string& path) {
  for (int attempt = 1;; ++attempt) {
    // A file that is already gone counts as deleted.
    if (!FileExists(path) || DeleteFile(path)) return Discard::Deleted;
    if (attempt == kDeleteAttempts) break;
    std::this_thread::sleep_for(kDeletePause);
  }
  return DeleteFileAtRestart(path) ? Discard::AtRestart : Discard::Left;
}

}  // namespace os
