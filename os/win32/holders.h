// Owners of the Win32 resources the window, environment and file code holds for a while: a
// kernel handle, a COM interface reference, shell (task) memory, a GDI object, a memory
// device context, an object selected into a device context, a window's or a paint's device
// context, and the thread's COM apartment. Each gives its resource back when it goes, so that an exception
// between taking and giving back leaks nothing. Windows only.
#pragma once
#include <windows.h>
#include <objbase.h>

#include <utility>

namespace os::win32 {

// Owns one handle (or pointer) of type H, freed by Free; movable, never copied.
template <class H, class Free>
class Owned {
 public:
  Owned() = default;
  explicit Owned(H handle) noexcept : h_(handle) {}
  ~Owned() { Reset(); }
  Owned(Owned&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
  Owned& operator=(Owned&& other) noexcept {
    Reset(std::exchange(other.h_, nullptr));
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;

  H Get() const noexcept { return h_; }
  H operator->() const noexcept { return h_; }
  explicit operator bool() const noexcept { return h_ != nullptr; }
  // Frees what is held and takes handle.
  void Reset(H handle = nullptr) noexcept {
    if (H old = std::exchange(h_, handle)) Free{}(old);
  }
  // Gives up what is held, unfreed, to a new owner.
  H Release() noexcept { return std::exchange(h_, nullptr); }
  // For a call that hands out a new one through an out-parameter: typed, or as void**
  // (CoCreateInstance, QueryInterface).
  H* Receive() noexcept {
    Reset();
    return &h_;
  }
  void** ReceiveAny() noexcept { return reinterpret_cast<void**>(Receive()); }

 private:
  H h_ = nullptr;
};

struct ReleaseInterface {
  void operator()(IUnknown* object) const noexcept { object->Release(); }
};
struct FreeTaskMemory {
  void operator()(void* block) const noexcept { CoTaskMemFree(block); }
};
struct DeleteGdiObject {
  void operator()(HGDIOBJ object) const noexcept { DeleteObject(object); }
};
struct CloseKernelHandle {
  void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
struct DeleteMemoryDC {
  void operator()(HDC dc) const noexcept { DeleteDC(dc); }
};

// One reference of a COM interface.
template <class T>
using ComPtr = Owned<T*, ReleaseInterface>;
// A block from the COM task allocator (shell item lists among them).
template <class T>
using TaskMemory = Owned<T, FreeTaskMemory>;
// A kernel handle (a file, a folder, an event). Empty is null: a call that answers
// INVALID_HANDLE_VALUE for a failure goes through Kernel() below.
using KernelHandle = Owned<HANDLE, CloseKernelHandle>;
inline KernelHandle Kernel(HANDLE handle) noexcept {
  return KernelHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}
// A font, bitmap, brush or pen the program created.
template <class H>
using GdiObject = Owned<H, DeleteGdiObject>;

// A memory device context compatible with like (the screen for null); empty when the
// system has none to give.
class MemoryDC : public Owned<HDC, DeleteMemoryDC> {
 public:
  explicit MemoryDC(HDC like) : Owned(CreateCompatibleDC(like)) {}
};

// Selects object into dc and selects the previous object back when it goes, so that the
// object can be freed and the DC deleted afterwards.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  ~SelectedObject() {
    if (old_) SelectObject(dc_, old_);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// A window's device context (the screen's for a null window), released when it goes.
class WindowDC {
 public:
  explicit WindowDC(HWND wnd) : wnd_(wnd), dc_(GetDC(wnd)) {}
  ~WindowDC() {
    if (dc_) ReleaseDC(wnd_, dc_);
  }
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  HDC Get() const { return dc_; }

 private:
  HWND wnd_;
  HDC dc_;
};

// The device context of one WM_PAINT: BeginPaint now, EndPaint on every path.
class PaintDC {
 public:
  explicit PaintDC(HWND wnd) : wnd_(wnd), dc_(BeginPaint(wnd, &ps_)) {}
  ~PaintDC() { EndPaint(wnd_, &ps_); }
  PaintDC(const PaintDC&) = delete;
  PaintDC& operator=(const PaintDC&) = delete;
  HDC Get() const { return dc_; }
  const RECT& Update() const { return ps_.rcPaint; }

 private:
  HWND wnd_;
  PAINTSTRUCT ps_{};
  HDC dc_;
};

// The thread's single-threaded COM apartment, left when it goes if it was entered.
class ComApartment {
 public:
  ComApartment() : entered_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComApartment() {
    if (entered_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool entered_;
};

}  // namespace os::win32
