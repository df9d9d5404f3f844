// The scratch folder of a fuzz target that works on files: one per process under the
// temporary folder, emptied before every input and removed at exit. It is also the
// process's temporary folder, so that temporary files of the code under test land inside
// it; on POSIX every file written is capped in size, so that a package that inflates
// without bound ends in the write error of a full disk instead of filling the machine's.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#include <csignal>
#endif

namespace fuzz {

namespace fs = std::filesystem;

inline constexpr uint64_t kMaxFileBytes = 16 << 20;

class ScratchFolder {
 public:
  static ScratchFolder& Instance() {
    static ScratchFolder folder;
    return folder;
  }

  const fs::path& Root() const { return root_; }
  const fs::path& Temp() const { return temp_; }
  // Root/NAME as the program spells a path: with backslashes (the os layer turns them
  // into slashes on POSIX).
  std::string PathOf(const std::string& name) const {
    std::string path = (root_ / name).string();
    for (char& c : path)
      if (c == '/') c = '\\';
    return path;
  }

  // Everything below the root removed (read-only files too), the temporary folder kept.
  void Empty() {
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(root_, error))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
    for (const auto& entry : fs::directory_iterator(root_, error)) fs::remove_all(entry.path(), error);
    if (!fs::create_directories(temp_, error) && error) Fail("cannot empty", root_);
  }

  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(root_ / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (out.fail()) Fail("cannot write", root_ / name);
  }

  std::string Read(const std::string& name) const {
    std::ifstream in(root_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // The names directly inside a folder.
  static std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) names.insert(entry.path().filename().string());
    return names;
  }

 private:
  ScratchFolder() {
#ifdef _WIN32
    const int pid = _getpid();
#else
    const int pid = getpid();
#endif
    std::error_code error;
    root_ = fs::temp_directory_path(error) / ("quor-fuzz-" + std::to_string(pid));
    temp_ = root_ / "tmp";
    fs::remove_all(root_, error);
    if (!fs::create_directories(temp_, error)) Fail("cannot create", root_);
    const std::string temp = temp_.string();
#ifdef _WIN32
    _putenv_s("TMP", temp.c_str());
    _putenv_s("TEMP", temp.c_str());
#else
    setenv("TMPDIR", temp.c_str(), 1);
    // A write past the cap fails (EFBIG) instead of raising SIGXFSZ.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{kMaxFileBytes, kMaxFileBytes};
    setrlimit(RLIMIT_FSIZE, &limit);
#endif
  }

  ~ScratchFolder() {
    Empty();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  [[noreturn]] static void Fail(const char* what, const fs::path& path) {
    std::fprintf(stderr, "scratch folder: %s %s\n", what, path.string().c_str());
    std::abort();
  }

  fs::path root_, temp_;
};

}  // namespace fuzz
