// Scope guards for every layer: a status flag set for a scope, a clean-up that runs
// whatever way a scope is left, and one that runs only when it is left by an exception.
// They run in destructors, so what they run must not throw: a step that may throw (an
// application's event) stays out of them.
#pragma once
#include <exception>
#include <utility>

namespace os {

// Sets a status flag (opening, copying, skipping) for a scope, whatever way it is left.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = previous_; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
  bool previous_;
};

// Runs Action when the scope is left, whatever way.
template <typename F>
class ScopeExit {
 public:
  explicit ScopeExit(F action) : action_(std::move(action)) {}
  ~ScopeExit() { action_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F action_;
};

// Runs Undo when the scope is left by an exception, not when it ends normally.
template <typename F>
class OnFailure {
 public:
  explicit OnFailure(F undo) : undo_(std::move(undo)), exceptions_(std::uncaught_exceptions()) {}
  ~OnFailure() {
    if (std::uncaught_exceptions() > exceptions_) undo_();
  }
  OnFailure(const OnFailure&) = delete;
  OnFailure& operator=(const OnFailure&) = delete;

 private:
  F undo_;
  int exceptions_;
};

}  // namespace os
