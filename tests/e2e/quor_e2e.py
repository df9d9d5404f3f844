"""Helpers for the end-to-end tests: the window driver (quordrv.exe, run under Wine in the
build's prefix), the programs under test, and screenshots of the virtual display."""
import json
import os
import select
import subprocess
import sys
import time
import unittest

SOURCE_DIR = os.environ.get("QUOR_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
BUILD_DIR = os.environ.get("QUOR_BUILD_DIR", os.path.join(SOURCE_DIR, "build", "win64"))
WINE_RUN = os.path.join(SOURCE_DIR, "cmake", "wine-run")
E2E_BIN = os.path.join(BUILD_DIR, "e2e")
SCREENSHOTS = os.path.join(BUILD_DIR, "e2e-screenshots")

# Virtual keys.
VK_TAB, VK_RETURN, VK_ESCAPE, VK_F10 = 0x09, 0x0D, 0x1B, 0x79
WM_CLOSE, WM_SYSCOMMAND, SC_CLOSE = 0x0010, 0x0112, 0xF060


def require_display():
    """Window tests need an X display; scripts/test starts an Xvfb when there is none."""
    if not os.environ.get("DISPLAY"):
        print("SKIPPED: no DISPLAY for the window tests (scripts/test starts an Xvfb; or run "
              "'Xvfb :95 -screen 0 1280x1024x24 -nolisten tcp &' and export DISPLAY=:95)")
        sys.exit(77)


def windows_path(path):
    """The Wine path of a file of this machine (drive Z: is the root folder)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def screenshot(name, rect=None):
    """Saves the display (and, with rect = [x, y, w, h] in screen pixels, a crop of it) as PNG
    under the build folder; returns the path of the crop or of the whole display."""
    os.makedirs(SCREENSHOTS, exist_ok=True)
    whole = os.path.join(SCREENSHOTS, f"{name}-screen.png")
    subprocess.run(["import", "-display", os.environ["DISPLAY"], "-window", "root", whole], check=True,
                   timeout=30, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if not rect:
        return whole
    crop = os.path.join(SCREENSHOTS, f"{name}.png")
    x, y, w, h = rect
    subprocess.run(["import", "-display", os.environ["DISPLAY"], "-window", "root", "-crop", f"{w}x{h}+{x}+{y}",
                    "+repage", crop], check=True, timeout=30, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return crop


class DriverError(Exception):
    pass


def wine_environment():
    env = dict(os.environ)
    env.setdefault("WINEPREFIX", os.path.join(BUILD_DIR, "wineprefix"))
    env.setdefault("WINEDEBUG", "-all")
    return env


def prepare_prefix(env):
    """Without a window manager (Xvfb) nobody draws window frames: Wine draws them itself when
    told so, and the screenshots then show the dialogs' title bars. Nobody answers Wine's
    wait for a window manager either, which holds every hidden window for seconds: Wine
    manages the windows itself."""
    stamp = os.path.join(env["WINEPREFIX"], ".quor-e2e-unmanaged")
    if os.path.exists(stamp):
        return
    for value in ("Decorated", "Managed"):
        subprocess.run([WINE_RUN, "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", value, "/d", "N", "/f"],
                       env=env, check=True, timeout=120, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    open(stamp, "w").close()


class Driver:
    """One quordrv.exe process: a command per line, a JSON answer per line."""

    def __init__(self):
        env = wine_environment()
        prepare_prefix(env)
        self.process = subprocess.Popen([WINE_RUN, os.path.join(E2E_BIN, "quordrv.exe")], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
        self.started = []

    def call(self, *fields, timeout=60):
        line = "\t".join(str(f) for f in fields) + "\n"
        self.process.stdin.write(line.encode("utf-8"))
        self.process.stdin.flush()
        ready, _, _ = select.select([self.process.stdout], [], [], timeout)
        if not ready:
            raise DriverError(f"no answer from the driver within {timeout} s to {fields[0]}")
        answer = self.process.stdout.readline()
        if not answer:
            raise DriverError("the driver ended")
        return json.loads(answer.decode("utf-8"))

    def checked(self, *fields, timeout=60):
        answer = self.call(*fields, timeout=timeout)
        if "error" in answer:
            raise DriverError(f"{fields[0]}: {answer['error']}")
        return answer

    def start(self, exe, arguments="", folder="", output=None, detached=False):
        """Starts a program; with output (a file of this machine) its standard output goes there;
        detached, it has no console and none of the driver's standard handles."""
        fields = ["start", windows_path(exe), arguments, folder]
        if output or detached:
            fields.append(windows_path(output) if output else "")
        if detached:
            fields.append("detached")
        # Wine now and then refuses a start with error 1359 (an internal error of its own)
        # under load; a second try succeeds. Any other failure is the test's.
        for attempt in range(3):
            try:
                pid = self.checked(*fields)["pid"]
                break
            except DriverError as error:
                if "CreateProcess failed: 1359" not in str(error) or attempt == 2:
                    raise
                time.sleep(0.5)
        self.started.append(pid)
        return pid

    def find(self, cls="", title="", pid=0, timeout_ms=20000):
        return self.checked("find", cls, title, pid, timeout_ms, timeout=timeout_ms / 1000 + 30)["hwnd"]

    def try_find(self, cls="", title="", pid=0, timeout_ms=1000):
        answer = self.call("find", cls, title, pid, timeout_ms, timeout=timeout_ms / 1000 + 30)
        return answer.get("hwnd")

    def window(self, hwnd):
        return self.checked("window", hwnd)

    def controls(self, hwnd):
        return self.checked("controls", hwnd)["controls"]

    def named(self, hwnd):
        """The controls of a window by component name (the first of each name)."""
        named = {}
        for c in self.controls(hwnd):
            named.setdefault(c["name"], c)
        return named

    def click(self, hwnd):
        self.checked("click", hwnd)

    def key(self, hwnd, vk):
        return self.checked("key", hwnd, vk)

    def mouse(self, hwnd, x, y, button="left", action="move"):
        return self.checked("mouse", hwnd, x, y, button, action)

    def settext(self, hwnd, text):
        self.checked("settext", hwnd, text)

    def gettext(self, hwnd):
        return self.checked("gettext", hwnd)["text"]

    def focus(self, hwnd):
        return self.checked("focus", hwnd)

    def post(self, hwnd, message, wparam=0, lparam=0):
        self.checked("post", hwnd, message, wparam, lparam)

    def send(self, hwnd, message, wparam=0, lparam=0):
        return self.checked("send", hwnd, message, wparam, lparam)["result"]

    def treeselection(self, hwnd):
        """The text of a tree view's selected item ("" when none)."""
        return self.checked("treeselection", hwnd)["text"]

    def textsize(self, hwnd, face, height, bold=False):
        """The control's text measured on one line in the font described: width, height, and
        the face the system matched."""
        return self.checked("textsize", hwnd, face, height, 1 if bold else 0)

    def wait_gone(self, hwnd, timeout_ms=10000):
        self.checked("wait_gone", hwnd, timeout_ms, timeout=timeout_ms / 1000 + 30)

    def wait_exit(self, pid, timeout_ms=15000):
        return self.checked("wait_exit", pid, timeout_ms, timeout=timeout_ms / 1000 + 30)["exit_code"]

    def running(self, pid):
        return "error" in self.call("wait_exit", pid, 0)

    def sample_alpha(self, hwnd, pid, timeout_ms=10000, stop=-1):
        """The window's alpha values, each change, until the process ends or alpha is stop."""
        return self.checked("sample_alpha", hwnd, pid, timeout_ms, stop, timeout=timeout_ms / 1000 + 30)["values"]

    def suspend(self, pid):
        self.checked("suspend", pid)

    def resume(self, pid):
        self.checked("resume", pid)

    def kill(self, pid):
        self.call("kill", pid)

    def close(self):
        for pid in self.started:
            if self.running(pid):
                self.kill(pid)
        try:
            self.process.stdin.write(b"quit\n")
            self.process.stdin.flush()
            self.process.wait(timeout=20)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()


class DriverTestCase(unittest.TestCase):
    """A test case with one driver for the whole class; programs it started end with it."""

    @classmethod
    def setUpClass(cls):
        cls.driver = Driver()

    @classmethod
    def tearDownClass(cls):
        cls.driver.close()

    def wait_until(self, predicate, what, timeout=10):
        """Polls until predicate() holds; the window's thread works at its own pace."""
        deadline = time.monotonic() + timeout
        while not predicate():
            if time.monotonic() > deadline:
                self.fail(f"timed out waiting until {what}")
            time.sleep(0.05)

    def wait_active(self, window):
        """Waits until window is active again (after a dialog), so that keys reach it."""
        self.wait_until(lambda: self.driver.focus(window)["active"] == window, "the window is active")

    def find_dialog(self, pid, timeout_ms=20000):
        """The message dialog of process pid, once it is up and active (keys then reach it)."""
        dialog = self.driver.find("TMessageForm", "", pid, timeout_ms)
        self.wait_active(dialog)
        return dialog

    def dialog_parts(self, dialog):
        """The message dialog's controls: its buttons by caption, its text and its icon."""
        controls = self.driver.controls(dialog)
        buttons = {c["text"]: c for c in controls if c["class"].lower() == "button"}
        statics = [c for c in controls if c["class"].lower() == "static"]
        icons = [c for c in statics if c["style"] & 0x1F == 0x3]  # SS_ICON
        texts = [c for c in statics if c["style"] & 0x1F != 0x3]
        return buttons, texts, icons


def main():
    require_display()
    unittest.main(verbosity=2)
