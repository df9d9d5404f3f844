// No handle outlives its operation: a thousand rounds of opening, extracting and closing a
// package in one process, successful and failing ones alike, leave the process's handle
// count where it was.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "archive/exceptions.h"
#include "os/fs.h"
#include "tests/unit/archive/archive_fixture.h"

namespace {

using namespace archive_test;

// One entry of the system's handle table (SystemExtendedHandleInformation).
struct HandleEntry {
  void* Object;
  ULONG_PTR ProcessId;
  ULONG_PTR HandleValue;
  ULONG GrantedAccess;
  USHORT CreatorBackTraceIndex;
  USHORT ObjectTypeIndex;
  ULONG HandleAttributes;
  ULONG Reserved;
};

// The handles this process holds: GetProcessHandleCount, or, where that answers 0 (Wine 8
// does not count), this process's entries in the system's handle table.
size_t HandleCount() {
  DWORD count = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &count) && count > 0) return count;
  using Query = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);
  const auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (!query) return 0;
  constexpr ULONG kSystemExtendedHandleInformation = 64;
  constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
  std::vector<uint8_t> buffer(1 << 16);
  LONG status;
  ULONG needed = 0;
  while ((status = query(kSystemExtendedHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()),
                         &needed)) == kInfoLengthMismatch)
    buffer.resize(buffer.size() * 2);
  if (status != 0) return 0;
  ULONG_PTR entries = 0;
  std::memcpy(&entries, buffer.data(), sizeof entries);
  const size_t header = 2 * sizeof(ULONG_PTR);
  size_t own = 0;
  for (ULONG_PTR i = 0; i < entries && header + (i + 1) * sizeof(HandleEntry) <= buffer.size(); ++i) {
    HandleEntry entry;
    std::memcpy(&entry, buffer.data() + header + i * sizeof(HandleEntry), sizeof entry);
    own += entry.ProcessId == GetCurrentProcessId();
  }
  return own;
}

TEST(Handles, AThousandExtractionsKeepTheCountFlat) {
  TempDir dir;
  const std::string package = dir / "PAQ.EXE";
  const std::string damaged = dir / "DANADO.EXE";
  const std::string foreign = dir / "AJENO.EXE";
  const std::vector<std::pair<std::string, std::string>> files = {
      {"uno.txt", "uno"}, {"datos\\dos.txt", std::string(100000, 'd')}, {"datos\\tres.txt", "tres"}};
  WritePackage(package, files);
  WritePackage(damaged, files);
  // The first block's checksum, after "uno.txt"'s entry.
  PatchFile(damaged, archive::kHeaderFixedSize + archive::kEntryFixedSize + 7 + archive::kBlockCheckAt, {0x00, 0x00});
  WriteFile(foreign, std::string(400, 'x'));  // no archive at all
  WriteFile(dir / "bloqueo", "");             // a file where a folder must go

  archive::TExtractor x;
  x.SetRestoreAction(archive::raOverwrite);
  int errors = 0;
  x.OnError = [&](archive::TObject*, const Exception&, const archive::TFileEntry&, archive::TErrorAction& action) {
    ++errors;
    action = archive::eaAbort;
  };
  // One round: a full extraction, a damaged block, an unwritable folder, a file that is
  // no archive.
  auto round = [&] {
    x.SetFileName(package);
    x.SetExtractPath(dir / "dest");
    x.Open();
    x.ExtractAll();
    x.SetExtractPath(dir / "bloqueo");
    EXPECT_THROW(x.ExtractAll(), EAbort);
    x.Close();
    x.SetFileName(damaged);
    x.SetExtractPath(dir / "dest");
    x.Open();
    EXPECT_THROW(x.ExtractAll(), EAbort);
    x.Close();
    x.SetFileName(foreign);
    EXPECT_THROW(x.Open(), archive::EArchiver);
  };
  for (int i = 0; i < 10; ++i) round();  // whatever the runtime opens once is open now
  const size_t before = HandleCount();
  ASSERT_GT(before, 0u) << "the handles of the process cannot be counted";
  for (int i = 0; i < 1000; ++i) round();
  const size_t after = HandleCount();
  EXPECT_EQ(errors, 2 * 1010);
  EXPECT_LE(after, before + 2) << "handles before " << before << ", after " << after;
  EXPECT_EQ(ReadFile(dir / "dest\\datos\\dos.txt"), files[1].second);
}

}  // namespace
