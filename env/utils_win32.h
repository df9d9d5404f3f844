// Helpers shared by env's Windows files: code page 1252 <-> UTF-16 at the API boundary
// and an owning pointer for COM interfaces. Windows only.
#pragma once
#include <windows.h>

#include <cwchar>
#include <string>
#include <utility>

#include "os/text.h"

namespace env::win32 {

inline std::wstring Wide(const std::string& cp1252) {
  std::u16string utf16 = os::Utf16FromCp1252(cp1252);
  return std::wstring(utf16.begin(), utf16.end());
}

inline std::string Narrow(const wchar_t* text) {
  return os::Cp1252FromUtf16(std::u16string(text, text + std::wcslen(text)));
}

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
