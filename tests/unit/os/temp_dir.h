// A fresh folder under the temporary folder for one test, removed with its contents
// afterwards (read-only files included). Built on os/ itself, so it runs on every platform.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "os/file.h"
#include "os/fs.h"
#include "os/system.h"

namespace testing_support {

inline void RemoveTree(const std::string& folder) {
  os::Finder finder(folder + "\\*");
  os::FindData entry;
  while (finder.Next(entry)) {
    const std::string path = folder + "\\" + entry.Name;
    os::SetAttributes(path, entry.Attributes & ~os::faReadOnly);
    if (entry.Attributes & os::faDirectory)
      RemoveTree(path);
    else
      os::DeleteFile(path);
  }
  os::RemoveDir(folder);
}

class TempDir {
 public:
  TempDir() {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      std::string candidate =
          os::TempFolder() + "quor-test-" + std::to_string(os::TickCount()) + "-" + std::to_string(++counter);
      if (os::CreateDir(candidate)) path_ = candidate;
    }
    if (path_.empty()) ADD_FAILURE() << "no temporary folder";
  }
  ~TempDir() {
    if (!path_.empty()) RemoveTree(path_);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

// Writes Content into a new or truncated file; fails the test when it cannot.
inline void WriteFile(const std::string& path, const std::string& content) {
  os::File file;
  ASSERT_TRUE(file.Open(path, os::Access::Write, os::Share::None, os::Disposition::CreateAlways))
      << path << ": " << os::LastError();
  file.Write(content.data(), content.size());
  file.Close();
}

inline std::string ReadFile(const std::string& path) {
  os::File file;
  if (!file.Open(path, os::Access::Read, os::Share::Read, os::Disposition::OpenExisting)) return "<cannot open>";
  std::string content(static_cast<size_t>(file.Size()), '\0');
  file.ReadExact(content.data(), content.size());
  return content;
}

}  // namespace testing_support
