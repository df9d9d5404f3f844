// Helpers of the Windows tests of the environment services: scratch folders on the real
// file system of the Wine prefix, raw file contents and the test programs built beside us.
// Text is code page 1252, as everywhere in the program.
#pragma once
#include <cstdint>
#include <string>

namespace envtest {

// A new folder under the temporary folder, removed with everything in it (read-only
// files included) when the object goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  // The folder with a trailing backslash.
  const std::string& Path() const { return path_; }
  // Path() + Relative, after creating the folders of Relative (a trailing "\" makes a folder).
  std::string Make(const std::string& relative) const;

 private:
  std::string path_;
};

std::wstring Wide(const std::string& cp1252);
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
bool FileThere(const std::string& path);
bool FolderThere(const std::string& path);
// Entries of a folder, "." and ".." left out.
int EntryCount(const std::string& folder);
uint32_t Attributes(const std::string& path);
// The folder of the running test executable, with a trailing backslash.
std::string ProgramFolder();

}  // namespace envtest
