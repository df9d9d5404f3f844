// The handler std::terminate calls by default, for the lean stub only. The runtime's own
// prints the exception's type demangled before aborting, and its demangler weighs about
// 45 KB in every package. This one names the exception by its message instead (every
// exception of the program carries a finished one) and aborts alike. It is linked into
// instalar.exe ahead of the runtime, so the runtime's is never pulled in.
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  if (std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "terminate called after throwing an exception: %s\n", e.what());
    } catch (...) {
      std::fputs("terminate called after throwing an exception\n", stderr);
    }
  } else {
    std::fputs("terminate called without an active exception\n", stderr);
  }
  std::abort();
}

}  // namespace __gnu_cxx
