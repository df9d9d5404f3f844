// Runs a fuzz target outside libFuzzer: once per input file of the folders and files named
// on the command line, so that every build (native, sanitizers, Windows under Wine)
// replays the seeds and the regression inputs. Folders are read flat, in name order;
// names starting with "." are skipped. A path that does not exist, an unreadable file or a
// replay that ran nothing ends with exit code 1; a finding crashes as it does under the
// fuzzer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

namespace {

bool Hidden(const fs::path& path) { return path.filename().string().rfind('.', 0) == 0; }

// The input files named by one argument, or false when it names nothing.
bool CollectInputs(const fs::path& arg, std::vector<fs::path>& inputs) {
  std::error_code error;
  if (fs::is_regular_file(arg, error)) {
    inputs.push_back(arg);
    return true;
  }
  if (!fs::is_directory(arg, error)) return false;
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(arg, error))
    if (entry.is_regular_file(error) && !Hidden(entry.path())) found.push_back(entry.path());
  if (error) return false;
  std::sort(found.begin(), found.end());
  inputs.insert(inputs.end(), found.begin(), found.end());
  return true;
}

// Runs the target on a copy of the file in a buffer of exactly its size, so that the
// sanitizers see a read one byte past the input.
bool Replay(const fs::path& input) {
  std::error_code error;
  const uintmax_t size = fs::file_size(input, error);
  std::ifstream in(input, std::ios::binary);
  if (error || !in) return false;
  std::unique_ptr<uint8_t[]> data(new uint8_t[size]);
  if (!in.read(reinterpret_cast<char*>(data.get()), static_cast<std::streamsize>(size))) return false;
  LLVMFuzzerTestOneInput(data.get(), size);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER|FILE...\n", argv[0]);
    return 1;
  }
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    std::error_code error;
    if (!CollectInputs(fs::absolute(argv[i], error), inputs)) {
      std::fprintf(stderr, "%s: no such file or folder\n", argv[i]);
      return 1;
    }
  }
  size_t ran = 0;
  for (const fs::path& input : inputs) {
    // Named before it runs: a crash report then says which input it was.
    std::fprintf(stderr, "replay %s\n", input.string().c_str());
    std::fflush(stderr);
    if (!Replay(input)) {
      std::fprintf(stderr, "%s: cannot be read\n", input.string().c_str());
      return 1;
    }
    ++ran;
  }
  std::printf("%zu inputs ran\n", ran);
  if (ran == 0) {
    std::fprintf(stderr, "nothing to replay\n");
    return 1;
  }
  return 0;
}
