#!/usr/bin/env python3
"""A solid package through the window under Wine: its unpack inside Open is an operation of
its own, so the installation goes on in the installing state (cancel, Escape and the close
box ask "Cancelar Instalación" and abort), a failed attempt leaves no stale result for the
next one, and every attempt leaves no temporary file behind; a finished installation writes
its shortcuts and shows the progress bar at 100."""
import glob
import os

import installer_e2e as e2e
import quor_e2e
from quor_e2e import VK_ESCAPE, windows_path

DATE = "2013-01-21 12:00:00"
FINISHED, FAILED = "Instalación Finalizada", "Instalación Incorrecta"
PBM_GETPOS = 0x408


def temporary_files():
    """The solid unpack's temporary files anywhere in the prefix's temporary folders."""
    drive = os.path.join(e2e.prefix(), "drive_c")
    found = []
    for pattern in ("users/*/Temp", "users/*/AppData/Local/Temp", "windows/temp"):
        for folder in glob.glob(os.path.join(drive, pattern)):
            found += glob.glob(os.path.join(folder, "~Archiv-*.tmp"))
    return found


class SolidTest(e2e.InstallerTestCase):
    FILES = 1500

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.work = e2e.scratch("solid")
        fixtures = e2e.Fixtures(cls.work)
        files = [("Programa\\RURAR.EXE", "P", DATE, b"programa")]
        files += [(f"Datos\\F{i:04}.DAT", "P", DATE, os.urandom(4096)) for i in range(cls.FILES)]
        cls.package = fixtures.package(os.path.join(cls.work, "paquetes", "RURAR-SOLIDO.EXE"), files,
                                       program_date=0xE235, version=10.05, target="RURAR", solid=1)
        fixtures.make()

    def setUp(self):
        e2e.clear_shortcuts()
        self.addCleanup(e2e.clear_shortcuts)
        for left in temporary_files():
            os.remove(left)

    def written(self, folder):
        data = os.path.join(folder, "Datos")
        return len(os.listdir(data)) if os.path.isdir(data) else 0

    def install(self, window, folder):
        self.set_folder(window, windows_path(folder))
        self.press(window, e2e.B_INSTALAR)

    def test_failed_cancelled_and_retried_through_the_window(self):
        pid, window = self.start_package(self.package)
        self.assertEqual(temporary_files(), [], "start-up unpacked and closed the package")

        # A first attempt fails: a file stands where the folder of the data should be.
        blocked = os.path.join(self.work, "bloqueada")
        e2e.write_file(os.path.join(blocked, "Datos"), "un fichero")
        self.install(window, blocked)
        dialog, text, buttons = self.message(pid, caption=e2e.APP_TITLE)
        self.assertIn("Datos", text)
        self.answer(dialog, buttons, "Vale")
        self.assertEqual(self.expect_message(pid, window, FAILED), ["Vale"])
        self.expect_idle(window)

        # The second attempt is cancelled while it extracts: the question is the installing
        # one, and the extraction stops.
        cancelled = os.path.join(self.work, "cancelada")
        self.install(window, cancelled)
        self.wait_until(lambda: self.written(cancelled) > 0, "the extraction has started", timeout=60)
        self.press(window, e2e.B_CANCELAR)
        self.assertEqual(self.expect_message(pid, window, "Cancelar Instalación"), ["Cancelar", "Vale"])
        self.expect_idle(window)
        self.no_message(pid)
        stopped = self.written(cancelled)
        self.assertLess(stopped, self.FILES)
        self.assertEqual(self.written(cancelled), stopped, "nothing is written after the cancel")
        self.assertFalse(glob.glob(os.path.join(e2e.desktop(), "*.lnk")), "no shortcut after a cancel")

        # The third attempt finishes: no stale "Instalación Incorrecta" before it, the bar at
        # 100, the shortcuts written, and no temporary file left.
        folder = os.path.join(self.work, "RURAR")
        self.install(window, folder)
        dialog, text, buttons = self.message(pid, timeout_ms=120000)
        self.assertEqual(text, FINISHED)
        progress = self.controls(window)[e2e.PROGRESS]["hwnd"]
        self.assertEqual(self.driver.send(progress, PBM_GETPOS), 100)
        self.shot("install-solid-finished", window)
        self.answer(dialog, buttons, "Vale")
        self.expect_idle(window)
        self.no_message(pid)
        self.assertEqual(self.written(folder), self.FILES)
        self.assertEqual(e2e.read_file(os.path.join(folder, "Programa", "RURAR.EXE")), b"programa")
        program = windows_path(folder) + "\\Programa\\"
        self.assertEqual(e2e.lnk_fields(os.path.join(e2e.desktop(), "RurarQuor.lnk"))["target"], program + "RURAR.EXE")
        self.assertEqual(temporary_files(), [])

    def test_escape_during_the_extraction_asks_and_ends_the_program(self):
        pid, window = self.start_package(self.package)
        folder = os.path.join(self.work, "escape")
        self.install(window, folder)
        self.wait_until(lambda: self.written(folder) > 0, "the extraction has started", timeout=60)
        self.driver.key(window, VK_ESCAPE)
        self.assertEqual(self.expect_message(pid, window, "Cancelar Instalación"), ["Cancelar", "Vale"])
        self.assertEqual(self.driver.wait_exit(pid, 30000), 0)
        self.assertLess(self.written(folder), self.FILES)
        self.assertFalse(glob.glob(os.path.join(e2e.desktop(), "*.lnk")), "no shortcut after a cancel")
        self.assertEqual(temporary_files(), [])


if __name__ == "__main__":
    quor_e2e.main()
