// Exceptions of the whole program. Every failure carries a finished, ready-to-show text
// in code page 1252. EAbort unwinds silently: nobody shows it.
#pragma once
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

// The plain exception class: a message and nothing else.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : Message(std::move(message)) {}
  const char* what() const noexcept override { return Message.c_str(); }
  std::string Message;
};

// The silent abort: a user's "no", a cancel request, an error already shown.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

[[noreturn]] inline void Abort() { throw EAbort(); }

// A failure of the operating system: the system's text for Code, plus context.
class EOSError : public Exception {
 public:
  EOSError(std::string message, uint32_t code) : Exception(std::move(message)), Code(code) {}
  uint32_t Code;
};

// A read past the end of a file or a failed read of the stream being parsed. Code is the
// system's error code when there is one (0 otherwise): the thread's last error is not
// reliable once an exception has unwound (the runtime's own calls may reset it).
class EReadError : public Exception {
 public:
  explicit EReadError(std::string message, uint32_t code = 0) : Exception(std::move(message)), Code(code) {}
  uint32_t Code;
};

// A failed write, flush or close: never reported as success. Code as for EReadError.
class EWriteError : public Exception {
 public:
  explicit EWriteError(std::string message, uint32_t code = 0) : Exception(std::move(message)), Code(code) {}
  uint32_t Code;
};
