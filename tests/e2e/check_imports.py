#!/usr/bin/env python3
"""Checks that instalar.exe imports only DLLs the loader never takes from the program's own
folder: the system's known DLLs, and the common controls (bound by the manifest to the
system's side-by-side copy). An installer runs from download folders, where a planted DLL
must never load."""
import re
import subprocess
import sys

ALLOWED = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "ole32.dll", "oleaut32.dll",
    "advapi32.dll", "comdlg32.dll", "msvcrt.dll", "shlwapi.dll", "imm32.dll", "rpcrt4.dll",
    "comctl32.dll",
    "ntdll.dll",  # mapped by the kernel itself before anything else
}


def main():
    exe = sys.argv[1]
    dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", exe], check=True, capture_output=True,
                          text=True).stdout
    names = [m.group(1).lower() for m in re.finditer(r"^\s*DLL Name:\s*(\S+)\s*$", dump, re.M)]
    if not names:
        print(f"no import table found in {exe}")
        return 1
    print("imports:", ", ".join(names))
    unexpected = sorted(set(names) - ALLOWED)
    if unexpected:
        print("not allowed:", ", ".join(unexpected))
        return 1
    # The manifest is stored as it stands among the resources.
    with open(exe, "rb") as f:
        binds_comctl = b'name="Microsoft.Windows.Common-Controls"' in f.read()
    if "comctl32.dll" in names and not binds_comctl:
        print("comctl32.dll is imported but no manifest binds it to the system's copy")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
