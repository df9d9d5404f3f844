// Scope guards of the archive reader: a status flag set for a scope, a clean-up that runs
// whatever way a scope is left, and one that runs only when it is left by an exception.
// They run in destructors, so what they run must not throw: a step that may throw (an
// application's event) stays out of them.
#pragma once
#include <exception>
#include <utility>

namespace archive {

// Sets a status flag (opening, copying, skipping) for a scope, whatever way it is left.
class TFlagScope {
 public:
  explicit TFlagScope(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
  ~TFlagScope() { flag_ = previous_; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& flag_;
  bool previous_;
};

// Runs Action when the scope is left, whatever way.
template <typename F>
class TScopeExit {
 public:
  explicit TScopeExit(F action) : action_(std::move(action)) {}
  ~TScopeExit() { action_(); }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

 private:
  F action_;
};

// Runs Undo when the scope is left by an exception, not when it ends normally.
template <typename F>
class TOnFailure {
 public:
  explicit TOnFailure(F undo) : undo_(std::move(undo)), exceptions_(std::uncaught_exceptions()) {}
  ~TOnFailure() {
    if (std::uncaught_exceptions() > exceptions_) undo_();
  }
  TOnFailure(const TOnFailure&) = delete;
  TOnFailure& operator=(const TOnFailure&) = delete;

 private:
  F undo_;
  int exceptions_;
};

}  // namespace archive
