#!/usr/bin/env python3
"""The installer against `quorpack.exe extract` under Wine, for bench/wine_files.

    wine_window.py PACKAGE DEST FILES REPETITIONS [XVFB_PID [SMALL_PACKAGE SMALL_FILES]]
                   (XVFB_PID 0: the X server is not counted)

Every program is started the same way, by `wine` as a child of this script (standard
output to a regular file); the end-to-end tests' window driver (quordrv.exe) drives the
window. Per round, in a rotating order:

  quorpack  `quorpack.exe extract PACKAGE -o DEST`: from the start to the process's end.
  window    `PACKAGE /D=DEST` driven as a person would: "Instalar" pressed as soon as the
            window is on the screen (the fade-in goes on during the installation), timed
            from the start to the moment "Instalación Finalizada" is up (the driver looks
            for it every 5 ms). Its whole life is timed too: the dialog answered, "Salir"
            pressed and the exit confirmed at once, the fade-out included.
  silent    `PACKAGE /S /D=DEST`: from the start to the process's end.

Beside the wall-clock time each run's processor time is taken over the same span: the
program's own (all its threads) plus what Wine's server and, when its process is given,
the X server spent meanwhile (they serve the window's messages and drawing). On a machine
shared with other work the wall clock moves with the load; the processor time much less.
Prints the median of the rounds' ratios to quorpack, their spread and the goal.

With SMALL_PACKAGE (the first SMALL_FILES files of PACKAGE) every round also runs the three on
it, and the cost per file is printed: the window's time for PACKAGE less its time for
SMALL_PACKAGE, against the same difference for quorpack. The fixed cost of a window program
under Wine (its start, the first paint, the final dialog) leaves that difference, so it says
what the window's updates add to every file."""
import os
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import installer_e2e as e2e  # noqa: E402
import quor_e2e  # noqa: E402
from quor_e2e import windows_path  # noqa: E402

FINISHED = "Instalación Finalizada"
GOAL = 1.10
TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """User and system time of a process (all its threads) so far; 0 once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return 0.0
    return (int(fields[11]) + int(fields[12])) / TICK


def wineserver_of(prefix):
    """The process id of the Wine server that serves the prefix."""
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if not os.path.basename(os.readlink(f"/proc/{pid}/exe")).startswith("wineserver"):
                continue
            with open(f"/proc/{pid}/environ", "rb") as f:
                if f"WINEPREFIX={prefix}".encode() in f.read().split(b"\0"):
                    return int(pid)
        except OSError:
            continue
    raise SystemExit("bench/wine_window: no Wine server for the prefix")


class Runs:
    def __init__(self, package, dest, files, xvfb):
        self.dest = dest
        self.use(package, files)
        self.output = os.path.join(os.path.dirname(dest), "output.txt")
        self.quorpack = os.path.join(quor_e2e.BUILD_DIR, "bin", "quorpack.exe")
        self.driver = quor_e2e.Driver()  # keeps the Wine server up for the whole measure
        self.env = quor_e2e.wine_environment()
        self.env.setdefault("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d")
        self.driver.try_find("", "", 0, 0)  # answers once the driver runs, and its server
        self.servers = [wineserver_of(self.env["WINEPREFIX"])] + ([xvfb] if xvfb else [])

    def use(self, package, files):
        """The package the next runs install, and the number of files it holds."""
        self.package, self.files = package, files

    def fresh(self):
        shutil.rmtree(self.dest, ignore_errors=True)

    def check(self):
        written = sum(len(names) for _, _, names in os.walk(self.dest))
        if written != self.files:
            raise SystemExit(f"bench/wine_window: {written} files written, not {self.files}")

    def start(self, *arguments):
        self.fresh()
        self.began = time.monotonic(), sum(cpu_seconds(p) for p in self.servers)
        with open(self.output, "wb") as out:
            return subprocess.Popen(["wine", *arguments], stdout=out, stderr=subprocess.STDOUT,
                                    stdin=subprocess.DEVNULL, env=self.env)

    def span(self, process, own_cpu):
        """Wall-clock and processor seconds since the start."""
        wall, servers = self.began
        return (time.monotonic() - wall, own_cpu + sum(cpu_seconds(p) for p in self.servers) - servers)

    def to_end(self, process):
        _, status, usage = os.wait4(process.pid, 0)
        measure = self.span(process, usage.ru_utime + usage.ru_stime)
        process.returncode = os.waitstatus_to_exitcode(status)
        if process.returncode != 0:
            raise SystemExit(f"bench/wine_window: {' '.join(process.args)} ended with {process.returncode}: "
                             + e2e.read_file(self.output).decode(errors="replace"))
        return measure

    def quorpack_extract(self):
        return self.to_end(self.start(self.quorpack, "extract", windows_path(self.package), "-o",
                                      windows_path(self.dest)))

    def silent(self):
        return self.to_end(self.start(self.package, "/S", "/D=" + windows_path(self.dest)))

    def window(self):
        """To the final dialog, and the whole life."""
        d = self.driver
        process = self.start(self.package, "/D=" + windows_path(self.dest))
        try:
            return self.drive(process)
        except BaseException:
            process.kill()
            process.wait()
            raise

    def drive(self, process):
        d = self.driver
        form = d.find("TForm2", "", 0, 60000)
        d.click(e2e.by_path(d.controls(form))[e2e.B_INSTALAR]["hwnd"])
        dialog = d.find("TMessageForm", "", 0, 600000)
        finished = self.span(process, cpu_seconds(process.pid))
        texts = [c["text"] for c in d.controls(dialog) if c["class"].lower() == "static" and c["text"]]
        if texts != [FINISHED]:
            raise SystemExit(f"bench/wine_window: the window said {texts}")
        self.press_ok(dialog)
        # Back in the idle view: "Salir" and the confirmation at once.
        while True:
            salir = e2e.by_path(d.controls(form))[e2e.B_CANCELAR]
            if salir["text"] == "Salir":
                break
            time.sleep(0.02)
        d.click(salir["hwnd"])
        self.press_ok(d.find("TMessageForm", "", 0, 30000))
        return finished, self.to_end(process)

    def press_ok(self, dialog):
        """A message dialog's "Vale", pressed (a key would be lost before the dialog has the focus)."""
        vale = next(c for c in self.driver.controls(dialog) if c["class"].lower() == "button" and c["text"] == "Vale")
        self.driver.click(vale["hwnd"])
        self.driver.wait_gone(dialog)


def report(title, series, quorpack, goal=None):
    for which, name in ((0, "wall clock"), (1, "processor")):
        ratios = [s[which] / q[which] for s, q in zip(series, quorpack)]
        ratio = statistics.median(ratios)
        verdict = f"   <= {goal:.2f}x  {'met' if ratio <= goal else 'MISSED'}" if goal else ""
        print(f"  {title}, {name:10s} {ratio:6.3f}x{verdict}")
        print(f"      median {statistics.median(s[which] for s in series):5.2f} s against "
              f"{statistics.median(q[which] for q in quorpack):5.2f} s; the rounds' ratios "
              f"{min(ratios):.3f}x .. {max(ratios):.3f}x")


def report_per_file(big, small, quorpack_big, quorpack_small, goal):
    """The rounds' ratios of the differences big - small, window against quorpack."""
    for which, name in ((0, "wall clock"), (1, "processor")):
        ratios = [(b[which] - s[which]) / (qb[which] - qs[which])
                  for b, s, qb, qs in zip(big, small, quorpack_big, quorpack_small) if qb[which] > qs[which]]
        if not ratios:
            print(f"  per file, {name}: quorpack took no longer with the larger package in any round")
            continue
        ratio = statistics.median(ratios)
        print(f"  instalar.exe window per file / quorpack per file, {name:10s} {ratio:6.3f}x"
              f"   <= {goal:.2f}x  {'met' if ratio <= goal else 'MISSED'}")
        print(f"      from {len(ratios)} rounds; the rounds' ratios {min(ratios):.3f}x .. {max(ratios):.3f}x")


def main():
    package, dest, files, repetitions = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    xvfb = int(sys.argv[5]) if len(sys.argv) > 5 else 0
    small = (sys.argv[6], int(sys.argv[7])) if len(sys.argv) > 7 else None
    quor_e2e.require_display()
    runs = Runs(package, dest, files, xvfb)
    packages = [(package, files)] + ([small] if small else [])
    try:
        kinds = {"quorpack": runs.quorpack_extract, "window": runs.window, "silent": runs.silent}
        for run in kinds.values():  # each once before the measures
            run()
            runs.check()
        times = {(p, kind): [] for p, _ in packages for kind in kinds}
        order = list(kinds)
        load_before = os.getloadavg()[0]
        for r in range(repetitions):
            for p, n in packages:
                runs.use(p, n)
                for kind in order[r % 3:] + order[:r % 3]:
                    times[(p, kind)].append(kinds[kind]())
                    runs.check()
        runs.fresh()
    finally:
        runs.driver.close()
    load_after = os.getloadavg()[0]
    quorpack = times[(package, "quorpack")]
    print(f"\nThe installer against quorpack.exe extract under Wine ({files} files of 2 to 4 KB, {repetitions} "
          "rounds; processor time: the program's, Wine's server's"
          f"{' and the X server' + chr(39) + 's' if xvfb else ''})")
    window = times[(package, "window")]
    report(f"instalar.exe window, start to \"{FINISHED}\" / quorpack", [f for f, _ in window], quorpack, GOAL)
    report("instalar.exe window, whole life (closed at once) / quorpack", [w for _, w in window], quorpack)
    report("instalar.exe /S / quorpack", times[(package, "silent")], quorpack)
    if small:
        print(f"  The cost per file: the runs of {files} files less those of the first {small[1]}, "
              f"start to \"{FINISHED}\"")
        report_per_file([f for f, _ in window], [f for f, _ in times[(small[0], "window")]], quorpack,
                        times[(small[0], "quorpack")], GOAL)
    print(f"  load average of the machine: {load_before:.2f} at the first round, {load_after:.2f} at the end "
          "(1 minute)")


if __name__ == "__main__":
    main()
