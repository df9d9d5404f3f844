// Helpers shared by env's Windows files: the system boundary's text conversion (the os
// layer's) and an owning pointer for COM interfaces. Windows only.
#pragma once
#include <windows.h>

#include <string>
#include <utility>

#include "os/win32/wide.h"

namespace env::win32 {

using os::win32::Narrow;
using os::win32::Wide;

// The logon name as the system gives it; empty when unknown.
std::wstring CurrentUserWideName();

// Owns one reference of a COM interface; released when the owner goes.
template <class T>
class TComPtr {
 public:
  TComPtr() = default;
  ~TComPtr() { Reset(); }
  TComPtr(TComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  TComPtr& operator=(TComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }
  TComPtr(const TComPtr&) = delete;
  TComPtr& operator=(const TComPtr&) = delete;

  T* operator->() const { return p_; }
  T* Get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For calls that hand out a new reference (CoCreateInstance, QueryInterface).
  void** Receive() {
    Reset();
    return reinterpret_cast<void**>(&p_);
  }
  void Reset() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }

 private:
  T* p_ = nullptr;
};

}  // namespace env::win32
