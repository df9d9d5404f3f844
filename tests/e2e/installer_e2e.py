"""Helpers for the end-to-end tests of the installer: packages and fixtures made inside Wine
by make_fixtures.exe, the places of the build's Wine prefix (desktop, program group), and a
test case that starts package copies and reads, presses and answers them as a person would."""
import glob
import os
import shutil
import subprocess
import time

import quor_e2e
from quor_e2e import windows_path

BIN = os.path.join(quor_e2e.BUILD_DIR, "bin")
INSTALAR = os.path.join(BIN, "instalar.exe")
FIXTURES = os.path.join(quor_e2e.E2E_BIN, "make_fixtures.exe")
WORK = os.path.join(quor_e2e.BUILD_DIR, "e2e-work")

APP_TITLE = "Instalación Rurar Quor"
DIALOG_CAPTION = "Instalador Rurar"
UPDATE_MARKER = 1962503
GROUP = "Quor Soluciones Técnicas"
OZONE = "Los Programas Quor están especialmente diseñados para no causar ningún daño a la capa de ozono"
BS_DEFPUSHBUTTON = 1

# Paths of the window's controls below the form.
FRAME_PROGRAMA = "Panel1/Panel2/PanelFrame/FFramePrograma"
FRAME_INSTALAR = "Panel1/Panel2/PanelFrame/FFrameInstalar"
E_DIR_PROGRAMA = FRAME_PROGRAMA + "/gbEditPrograma/eDirPrograma"
E_DIR_INSTALAR = FRAME_INSTALAR + "/gbInstalar1/eDirInstalar"
ST_DE = FRAME_INSTALAR + "/gbInstalar2/stDe"
ST_TEXT = FRAME_INSTALAR + "/gbInstalar2/stText"
PROGRESS = FRAME_INSTALAR + "/gbInstalar2/ProgressBar1"
B_INSTALAR = "Panel1/Panel2/bInstalar"
B_CANCELAR = "Panel1/Panel2/bCancelar"


def prefix():
    return quor_e2e.wine_environment()["WINEPREFIX"]


def unix_path(path):
    """The file of this machine behind a Wine path (C: is the prefix's drive_c, Z: the root)."""
    drive, rest = path[:2].upper(), path[2:].replace("\\", "/")
    if drive == "Z:":
        return rest
    if drive == "C:":
        return os.path.join(prefix(), "drive_c") + rest
    raise ValueError(f"no Unix path for {path}")


def desktop():
    return os.path.join(prefix(), "drive_c", "users", os.environ.get("USER", "root"), "Desktop")


def program_groups():
    """Where the program group may lie: under the all-users start menu or its Programs folder."""
    menu = os.path.join(prefix(), "drive_c", "ProgramData", "Microsoft", "Windows", "Start Menu")
    return [os.path.join(menu, GROUP), os.path.join(menu, "Programs", GROUP)]


def clear_shortcuts():
    """No product shortcut on the desktop and no program group: every test starts from none."""
    for link in glob.glob(os.path.join(desktop(), "*.lnk")):
        os.remove(link)
    for group in program_groups():
        shutil.rmtree(group, ignore_errors=True)


def lnk_fields(path):
    """Target, working folder and description of a shell link, read by an independent reader."""
    out = subprocess.run(["lnkinfo", path], capture_output=True, text=True, check=True, timeout=30).stdout
    fields = {}
    for line in out.splitlines():
        name, sep, value = line.strip().partition(":")
        if sep:
            fields.setdefault(name.strip(), value.strip())
    return {"target": fields.get("Local path"), "folder": fields.get("Working directory"),
            "description": fields.get("Description")}


def scratch(name):
    """A fresh folder of this machine for one test."""
    folder = os.path.join(WORK, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


def write_file(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))
    return path


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def run_silent(package, *arguments, work, trace=None):
    """Runs the package with the arguments and no display at all (Wine then has no graphics
    driver, and a dialog would wait for ever); returns the exit code and the standard output.
    With trace (a file), Wine's window trace goes there."""
    env = quor_e2e.wine_environment()
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    if trace:
        env["WINEDEBUG"] = "+pid,trace+win"
    out = os.path.join(work, "salida.txt")
    # Output to a file: the Wine server that the first program starts keeps pipes open.
    with open(out, "wb") as f, open(trace or os.devnull, "wb") as err:
        result = subprocess.run([quor_e2e.WINE_RUN, package, *arguments], stdout=f, stderr=err,
                                stdin=subprocess.DEVNULL, env=env, timeout=180)
    return result.returncode, read_file(out).decode("utf-8")


def set_time(path, when):
    """Sets the last-write time, a 'YYYY-MM-DD HH:MM:SS' local time as Wine reads it."""
    stamp = time.mktime(time.strptime(when, "%Y-%m-%d %H:%M:%S"))
    os.utime(path, (stamp, stamp))


class Fixtures:
    """A description for make_fixtures.exe: packages, shell links, read-only attributes."""

    def __init__(self, folder):
        self.folder = folder
        self.lines = []
        self.sources = 0

    def package(self, path, files=(), folders=(), stub=INSTALAR, trailer=True, **header):
        """files: (stored name, install code, date or "", bytes); header: program_date,
        version, update, target, key, block_size."""
        os.makedirs(os.path.dirname(path), exist_ok=True)
        self.lines.append(["package", windows_path(path)])
        self.lines.append(["stub", windows_path(stub)])
        if not trailer:
            self.lines.append(["trailer", "0"])
        for key, value in header.items():
            self.lines.append([key.replace("_", "-"), str(value)])
        for name in folders:
            self.lines.append(["folder", name])
        for name, code, date, data in files:
            self.sources += 1
            source = write_file(os.path.join(self.folder, "sources", str(self.sources)), data)
            self.lines.append(["file", name, code, date, windows_path(source)])
        self.lines.append(["end"])
        return path

    def link(self, target, name, folder):
        self.lines.append(["link", target, name, folder])

    def readonly(self, path, on=True):
        """The Windows read-only attribute, set through the Windows API (we run as root, so
        the Unix permissions would not stop a write)."""
        self.lines.append(["readonly", windows_path(path), "1" if on else "0"])

    def make(self):
        if not self.lines:
            return
        description = write_file(os.path.join(self.folder, "fixtures.txt"),
                                  "\n".join("\t".join(line) for line in self.lines) + "\n")
        # Output to a file: the Wine server that the first program starts keeps pipes open.
        log = os.path.join(self.folder, "fixtures.log")
        with open(log, "wb") as out:
            result = subprocess.run([quor_e2e.WINE_RUN, FIXTURES, windows_path(description)], stdout=out,
                                    stderr=subprocess.STDOUT, env=quor_e2e.wine_environment(), timeout=300)
        if result.returncode != 0:
            raise RuntimeError(f"make_fixtures failed: {read_file(log).decode(errors='replace')}")
        self.lines = []


def by_path(controls):
    """The controls keyed by the path of their component names below the window."""
    by_handle = {c["hwnd"]: c for c in controls}
    paths = {}
    for c in controls:
        names, node = [], c
        while node is not None:
            names.append(node["name"])
            node = by_handle.get(node["parent"])
        paths.setdefault("/".join(reversed(names)), c)
    return paths


def normalized(text):
    return text.replace("\r\n", "\n")


class InstallerTestCase(quor_e2e.DriverTestCase):
    """Starts package copies and drives them; every program it started ends with the test."""

    def start_package(self, package, folder=""):
        pid = self.driver.start(package, "", folder)
        self.addCleanup(lambda: self.driver.running(pid) and self.driver.kill(pid))
        window = self.driver.find("TForm2", "", pid)
        self.wait_until(lambda: self.driver.window(window)["alpha"] == 255, "the window has faded in")
        return pid, window

    def controls(self, window):
        return by_path(self.driver.controls(window))

    def text_of(self, window, path):
        return self.controls(window)[path]["text"]

    def announcement(self, window):
        c = self.controls(window)
        return tuple(c["Panel1/Panel2/" + name]["text"] for name in ("LabelFecha", "LabelVersion", "LabelPrograma"))

    def set_folder(self, window, folder):
        self.driver.settext(self.controls(window)[E_DIR_PROGRAMA]["hwnd"], folder)

    def press(self, window, path):
        self.driver.click(self.controls(window)[path]["hwnd"])

    def message(self, pid, caption=DIALOG_CAPTION, timeout_ms=30000):
        """The next message dialog of the program: its window, text, buttons by caption and
        the style of each static (to tell the icon)."""
        dialog = self.driver.find("TMessageForm", "", pid, timeout_ms)
        self.wait_active(dialog)
        info = self.driver.window(dialog)
        self.assertEqual(info["text"], caption)
        buttons, texts, icons = self.dialog_parts(dialog)
        return dialog, normalized(" ".join(t["text"] for t in texts)), buttons

    def answer(self, dialog, buttons, caption):
        self.driver.click(buttons[caption]["hwnd"])
        self.driver.wait_gone(dialog)

    def expect_message(self, pid, window, text, caption=DIALOG_CAPTION, answer="Vale", shot=None):
        dialog, shown, buttons = self.message(pid, caption)
        self.assertEqual(shown, normalized(text))
        self.assertEqual(self.driver.window(dialog)["owner"], window, "owned by the installer's window")
        if shot:
            quor_e2e.screenshot(shot, self.driver.window(window)["rect"])
        self.answer(dialog, buttons, answer)
        return sorted(buttons)

    def expect_error_box(self, pid, text, shot=None):
        """The standard error box: the system's message box titled with the application title."""
        box = self.driver.find("#32770", APP_TITLE, pid, 30000)
        statics = [c for c in self.driver.controls(box) if c["class"].lower() == "static" and c["text"]]
        self.assertEqual([normalized(c["text"]) for c in statics], [normalized(text)])
        if shot:
            quor_e2e.screenshot(shot, self.driver.window(box)["rect"])
        self.driver.key(box, quor_e2e.VK_RETURN)
        self.driver.wait_gone(box)

    def no_message(self, pid, timeout_ms=1500):
        self.assertIsNone(self.driver.try_find("TMessageForm", "", pid, timeout_ms), "no message is shown")
        self.assertIsNone(self.driver.try_find("#32770", "", pid, 200), "no error box is shown")

    def expect_idle(self, window):
        """The idle view: the program frame in front, "Instalar" enabled and default, "Salir"."""
        def idle():
            c = self.controls(window)
            return (c[B_CANCELAR]["text"] == "Salir" and c[B_INSTALAR]["enabled"] and c[FRAME_PROGRAMA]["enabled"]
                    and not c[FRAME_INSTALAR]["enabled"])
        self.wait_until(idle, "the window is back in the idle view", timeout=30)
        c = self.controls(window)
        self.assertEqual(c[B_INSTALAR]["style"] & 0xF, BS_DEFPUSHBUTTON)
        order = [x["name"] for x in self.driver.controls(window) if x["name"].startswith("FFrame")]
        self.assertEqual(order, ["FFramePrograma", "FFrameInstalar"], "the program frame is in front")

    # The window's label fonts at 96 DPI: the announcement's, and MS Sans Serif -11 for the rest.
    LABEL_FONTS = {"LabelFecha": ("MS Sans Serif", -12, True), "LabelVersion": ("MS Sans Serif", -12, True),
                   "LabelPrograma": ("MS Sans Serif", -12, False)}

    def assert_labels_fit(self, window):
        """Every label of the window shows its whole text: measured on one line in the label's
        font, which the system has (Wine's own fonts, not a substitute)."""
        for path, c in self.controls(window).items():
            if c["class"].lower() != "static" or not c["text"]:
                continue
            with self.subTest(label=path, text=c["text"]):
                face, height, bold = self.LABEL_FONTS.get(c["name"], ("MS Sans Serif", -11, False))
                size = self.driver.textsize(c["hwnd"], face, height, bold)
                self.assertEqual(size["face"], face, "the font is there, not a substitute")
                self.assertLessEqual(size["width"], c["rect"][2], "the text fits the label's width")
                self.assertLessEqual(size["height"], c["rect"][3], "the text fits the label's height")

    def shot(self, name, window):
        quor_e2e.screenshot(name, self.driver.window(window)["rect"])
