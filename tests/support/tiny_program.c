/* A small Windows program for the environment tests. Built with and without version
   resources. "tiny_program <file> <milliseconds>" holds File open (shared for reading and
   writing) for the given time, so that another process sees the file in use. The test that
   starts it probes the file with exclusive opens meanwhile, so an open refused for sharing
   is tried again (for up to 5 seconds) rather than taken for a missing file. */
#include <windows.h>
#include <stdlib.h>

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 0;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 500; ++attempt) {
    file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION) break;
    Sleep(10);
  }
  if (file == INVALID_HANDLE_VALUE) return 1;
  Sleep((DWORD)_wtoi(argv[2]));
  CloseHandle(file);
  return 0;
}
