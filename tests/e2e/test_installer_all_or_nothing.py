#!/usr/bin/env python3
"""All or nothing under Wine: an installed program of two thousand files is updated by a
package whose every file differs, and the update is cancelled in the window, refused by a
file another program holds open, or killed while it stages its files or while it puts them
in place. Until a run completes the folder is the earlier installation byte for byte (or,
killed in the commit, each file whole, old or new), and the next run leaves exactly the new
one, with no temporary name or journal behind."""
import collections
import hashlib
import os
import re
import time

import installer_e2e as e2e
import quor_e2e
from quor_e2e import windows_path

DATE = "2013-01-21 12:00:00"
CANCEL_QUESTION = "Cancelar Instalación"
INSTALLED, WRITE_FAILED = 0, 9
PBM_GETPOS = 0x408
OWN_NAME = re.compile(r"^~Quor-[0-9A-Fa-f]+\.(tmp|old)$")
JOURNALS = ("~Quor-stage.journal", "~Quor-commit.journal")
UNDONE = "Se deshizo una instalación interrumpida: {} archivos temporales y {} carpetas borrados"
FINISHED = "Se terminó una instalación interrumpida: {} archivos puestos en su sitio"
FOLDERS, FILES_PER_FOLDER = 40, 50


def tree(version):
    """The installed files of a version: relative path -> bytes. Every file of version 2
    differs from version 1's, and version 2 brings folders of its own (created by the run,
    so a run that does not complete must remove them again)."""
    files = {}
    for f in range(FOLDERS):
        for i in range(FILES_PER_FOLDER):
            path = f"Grupo{f // 8}/Carpeta{f:02}/F{i:03}.DAT"
            files[path] = f"versión {version} de {path}\r\n".encode("utf-8") * (1 + (f * i) % 7)
    if version == 2:
        for i in range(20):
            path = f"Nuevo/Sub/N{i:02}.DAT"
            files[path] = f"sólo en la versión 2: {path}\r\n".encode("utf-8")
    return files


def entries(files):
    # The new folders first, so that a run stopped half-way has created them.
    ordered = sorted(files, key=lambda p: (not p.startswith("Nuevo/"), p))
    return [(p.replace("/", "\\"), "P", DATE, files[p]) for p in ordered]


def digest(data):
    return hashlib.sha256(data).hexdigest()


def scan(folder):
    """The folder as it is: its files (relative path -> digest) and its subfolders."""
    files, folders = {}, set()
    for here, subfolders, names in os.walk(folder):
        rel = os.path.relpath(here, folder)
        folders.update(os.path.normpath(os.path.join(rel, s)) for s in subfolders)
        for name in names:
            files[os.path.normpath(os.path.join(rel, name))] = digest(e2e.read_file(os.path.join(here, name)))
    return files, folders


def leftovers(folder):
    """The product's temporary names and journals found in the folder (names only: it is
    polled while an installation runs)."""
    found = []
    for here, _, names in os.walk(folder):
        found += [os.path.relpath(os.path.join(here, n), folder) for n in names if OWN_NAME.match(n) or n in JOURNALS]
    return sorted(found)


def new_folders(folder):
    """Version 2's own folders, found in folder (created by a run of its package)."""
    return [p for p in ("Nuevo", "Nuevo/Sub") if os.path.isdir(os.path.join(folder, p))]


class AllOrNothingTest(e2e.InstallerTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.work = e2e.scratch("all-or-nothing")
        cls.trees = {1: tree(1), 2: tree(2)}
        fixtures = e2e.Fixtures(cls.work)
        cls.packages = {v: fixtures.package(os.path.join(cls.work, "paquetes", f"PROGRAMA-{v}.EXE"),
                                            entries(cls.trees[v]), version=v)
                        for v in (1, 2)}
        fixtures.make()

    def setUp(self):
        e2e.clear_shortcuts()
        self.addCleanup(e2e.clear_shortcuts)

    def assert_tree(self, folder, version, ignore=()):
        """The folder holds exactly the version's files, byte for byte, and its folders;
        paths in ignore are left out of the comparison."""
        files, folders = scan(folder)
        for path in ignore:
            files.pop(path, None)
            folders.discard(path)
        expected = {os.path.normpath(p): digest(d) for p, d in self.trees[version].items()}
        expected_folders = {os.path.dirname(p) for p in expected}
        expected_folders |= {os.path.dirname(p) for p in expected_folders}
        expected_folders.discard("")
        missing = sorted(set(expected) - set(files))
        extra = sorted(set(files) - set(expected))
        changed = sorted(p for p in expected if p in files and files[p] != expected[p])
        self.assertEqual((missing[:5], extra[:5], changed[:5], len(missing), len(extra), len(changed)),
                         ([], [], [], 0, 0, 0), f"the folder is not version {version}")
        self.assertEqual(folders, expected_folders, f"the folders of version {version}")

    def install_silently(self, version, folder, log=None):
        """A /S run of the version's package into folder; its exit code."""
        arguments = ["/S"] + (["/LOG=" + windows_path(log)] if log else []) + ["/D=" + windows_path(folder)]
        return e2e.run_silent(self.packages[version], *arguments, work=self.work)[0]

    def installed_version_1(self, case):
        folder = os.path.join(e2e.scratch(case), "PROGRAMA")
        self.assertEqual(self.install_silently(1, folder), INSTALLED)
        self.assert_tree(folder, 1)
        return folder

    def log_lines(self, log):
        return [line[21:] for line in e2e.read_file(log).decode("utf-8").split("\r\n") if line]

    def recoveries(self, log):
        """What the runs logged to log say they recovered, in order."""
        return [line for line in self.log_lines(log) if line.startswith(("Se deshizo una", "Se terminó una"))]

    def test_a_cancel_half_way_in_the_window_leaves_version_1_until_it_installs_again(self):
        folder = self.installed_version_1("cancel")
        pid, window = self.start_package(self.packages[2])
        self.set_folder(window, windows_path(folder))
        self.press(window, e2e.B_INSTALAR)
        progress = self.controls(window)[e2e.PROGRESS]["hwnd"]

        def half_way():
            return 0 < self.driver.send(progress, PBM_GETPOS) < 100 and leftovers(folder)
        self.wait_until(half_way, "the progress shows some files done", timeout=60)
        self.press(window, e2e.B_CANCELAR)
        dialog, text, buttons = self.message(pid)
        self.assertEqual(text, CANCEL_QUESTION)
        # The extraction waits for the answer: what it has staged so far is there.
        self.assertLess(self.driver.send(progress, PBM_GETPOS), 100, "cancelled before the end")
        staged = leftovers(folder)
        self.assertTrue(any(name.endswith(".tmp") for name in staged), staged[:5])
        self.assert_tree(folder, 1, ignore=staged + new_folders(folder))
        self.answer(dialog, buttons, "Vale")
        self.expect_idle(window)
        self.no_message(pid)
        self.assert_tree(folder, 1)
        # The same window installs again, with nothing of the cancelled run in the way. While
        # the commit puts the files in place (its journal is there) the window answers (a
        # control's text is read within the driver's 3 s) and "Cancelar" is disabled.
        self.press(window, e2e.B_INSTALAR)
        journal = os.path.join(folder, "~Quor-commit.journal")
        during, dialog, deadline = [], 0, time.monotonic() + 120
        while not dialog and time.monotonic() < deadline:
            if os.path.exists(journal):
                button = self.controls(window)[e2e.B_CANCELAR]
                if os.path.exists(journal):
                    during.append((button["text"], button["enabled"]))
            dialog = self.driver.try_find("TMessageForm", "", pid, 100)
        self.assertTrue(dialog, "the installation ends with its message")
        self.assertTrue(during, "the commit was seen")
        self.assertEqual(set(during), {("Cancelar", False)})
        # On a busy machine the dialog has been seen not to answer the driver at first (its
        # caption read as empty): it is read once it answers.
        self.wait_until(lambda: self.driver.window(dialog)["text"] == e2e.DIALOG_CAPTION, "the dialog answers",
                        timeout=30)
        self.expect_message(pid, window, "Instalación Finalizada")
        self.assert_tree(folder, 2)

    def test_a_file_held_open_elsewhere_fails_the_update_until_it_is_let_go(self):
        folder = self.installed_version_1("held")
        said = os.path.join(self.work, "hold.txt")
        held = os.path.join(folder, "Grupo2", "Carpeta20", "F040.DAT")
        holder = self.driver.start(e2e.FIXTURES, f'hold "{windows_path(held)}"', "", said)
        self.addCleanup(lambda: self.driver.running(holder) and self.driver.kill(holder))
        self.wait_until(lambda: os.path.exists(said) and b"holding" in e2e.read_file(said), "the file is held open")
        log = os.path.join(self.work, "held.log")

        self.assertEqual(self.install_silently(2, folder, log), WRITE_FAILED)
        self.assert_tree(folder, 1)
        self.assertEqual(self.log_lines(log)[-3:],
                         [f"Error en Grupo2\\Carpeta20\\F040.DAT: No puedo crear el Archivo {windows_path(held)}",
                          "Instalación Incorrecta", "Código de salida 9: error al escribir"])

        self.driver.kill(holder)
        self.assertEqual(self.install_silently(2, folder, log), INSTALLED)
        self.assert_tree(folder, 2)

    def killed_update(self, folder, log, reached, what):
        """A /S run of version 2 killed (as taskkill /F does) once reached(folder) holds; what
        it left of its own."""
        pid = self.driver.start(self.packages[2], f"/S /LOG={windows_path(log)} /D={windows_path(folder)}", "",
                                os.path.join(self.work, "killed.txt"), detached=True)
        self.addCleanup(lambda: self.driver.running(pid) and self.driver.kill(pid))
        self.wait_until(lambda: reached(folder), what, timeout=120)
        self.driver.kill(pid)
        self.assertFalse(self.driver.running(pid))
        return leftovers(folder)

    def test_runs_killed_half_way_are_undone_or_finished_by_the_next(self):
        folder = self.installed_version_1("killed")
        log = os.path.join(self.work, "killed.log")

        # Killed while staging: the earlier files are untouched; the staged ones, the stage
        # journal and the folders the run created are all that is left.
        left = self.killed_update(folder, log, lambda f: any(p.endswith(".tmp") for p in leftovers(f)),
                                  "files are staged")
        self.assertIn("~Quor-stage.journal", left)
        self.assertNotIn("~Quor-commit.journal", left, "killed before the commit")
        staged = [p for p in left if p.endswith(".tmp")]
        self.assertEqual(len(staged) + 1, len(left), left[:5])
        created = new_folders(folder)
        self.assert_tree(folder, 1, ignore=left + created)

        # The next run undoes that first (its log says so), and is killed in its own commit:
        # each file is then whole, the old or the new one, or between the two (moved aside,
        # the new one not yet in its place); the new ones not yet placed are still staged.
        left = self.killed_update(folder, log, lambda f: os.path.exists(os.path.join(f, "~Quor-commit.journal")),
                                  "the commit has started")
        recoveries = [UNDONE.format(len(staged), len(created))]
        self.assertEqual(self.recoveries(log), recoveries)
        self.assertIn("~Quor-commit.journal", left)
        files, _ = scan(folder)
        states = {}
        for path, data in self.trees[2].items():
            path, old = os.path.normpath(path), self.trees[1].get(path)
            states[path] = ("new" if files.get(path) == digest(data) else
                            "old" if old is not None and files.get(path) == digest(old) else
                            "none" if path not in files else "damaged")
        counts = collections.Counter(states.values())
        self.assertEqual(counts["damaged"], 0, counts)
        staged = [p for p in left if p.endswith(".tmp")]
        self.assertEqual(len(staged), counts["old"] + counts["none"], counts)

        # A third run finishes that commit, and version 2 is there whole.
        self.assertEqual(self.install_silently(2, folder, log), INSTALLED)
        self.assert_tree(folder, 2)
        self.assertEqual(self.recoveries(log), recoveries + [FINISHED.format(len(staged))])


if __name__ == "__main__":
    quor_e2e.main()
