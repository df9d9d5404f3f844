#!/usr/bin/env python3
"""The shell's folder browser: from the window's folder button (new style), and through a
small program for the classic style with its status line."""
import os
import subprocess
import tempfile

import installer_e2e
import quor_e2e

BROWSE_FOLDER = os.path.join(quor_e2e.E2E_BIN, "browse_folder.exe")
IDOK, IDCANCEL = 1, 2
TITLE = "Selecciona el Directorio de Instalación"


class FolderBrowserTest(quor_e2e.DriverTestCase):
    def browser(self, pid):
        """The browser of process pid: its window and its controls."""
        window = self.driver.find("#32770", "", pid)
        return window, self.driver.controls(window)

    def press(self, controls, button_id):
        button = next(c for c in controls if c["class"].lower() == "button" and c["id"] == button_id)
        self.driver.click(button["hwnd"])

    def test_folder_button_of_the_window(self):
        installer_e2e.clear_shortcuts()  # the proposal is then the default folder
        folder = installer_e2e.scratch("browser")
        fixtures = installer_e2e.Fixtures(folder)
        package = fixtures.package(os.path.join(folder, "RURAR-1005.EXE"), [("LEEME.TXT", "", "", "hola")])
        fixtures.make()
        pid = self.driver.start(package)
        self.addCleanup(lambda: self.driver.running(pid) and self.driver.kill(pid))
        window = self.driver.find("TForm2", "", pid)
        named = self.driver.named(window)
        edit, folder_button = named["eDirPrograma"]["hwnd"], named["bDir"]["hwnd"]

        # Dismissed: the entry keeps its text.
        self.driver.click(folder_button)
        browser, controls = self.browser(pid)
        self.assertIn(TITLE, [c["text"] for c in controls])
        quor_e2e.screenshot("folder-browser", self.driver.window(browser)["rect"])
        self.press(controls, IDCANCEL)
        self.driver.wait_gone(browser)
        self.assertEqual(self.driver.gettext(edit), "C:\\QUOR\\RURAR")

        # Accepted: the browser opened at the folder of the entry, which becomes the choice.
        self.wait_active(window)
        self.driver.settext(edit, "C:\\windows\\system32")
        self.driver.click(folder_button)
        browser, controls = self.browser(pid)
        self.press(controls, IDOK)
        self.driver.wait_gone(browser)
        self.assertEqual(self.driver.gettext(edit).lower(), "c:\\windows\\system32")

    def run_browse(self, start, new_style, root=""):
        output = tempfile.NamedTemporaryFile(prefix="browse-", suffix=".txt", delete=False).name
        self.addCleanup(os.unlink, output)
        arguments = subprocess.list2cmdline([start, "1" if new_style else "0", root])
        pid = self.driver.start(BROWSE_FOLDER, arguments, output=output)
        return pid, output

    def result(self, pid, output):
        code = self.driver.wait_exit(pid)
        with open(output) as f:
            printed = dict(line.split("=", 1) for line in f.read().splitlines() if "=" in line)
        return code, printed

    def test_classic_style_shows_the_selection_as_status_text(self):
        pid, output = self.run_browse("C:\\windows", new_style=False)
        browser, controls = self.browser(pid)
        texts = [c["text"].lower() for c in controls if c["class"].lower() == "static"]
        self.assertIn(TITLE.lower(), texts)
        self.assertIn("c:\\windows", texts, "the selected folder is the status text")
        quor_e2e.screenshot("folder-browser-classic", self.driver.window(browser)["rect"])
        self.press(controls, IDOK)
        code, printed = self.result(pid, output)
        self.assertEqual(code, 1)
        self.assertEqual(printed["folder"].lower(), "c:\\windows")

    def test_start_folder_that_does_not_exist_then_cancel(self):
        pid, output = self.run_browse("C:\\no\\existe", new_style=True)
        _, controls = self.browser(pid)
        self.press(controls, IDCANCEL)
        code, printed = self.result(pid, output)
        self.assertEqual(code, 0)
        self.assertEqual(printed["folder"], "C:\\no\\existe", "the folder argument is left as it was")

    def test_root_folder(self):
        pid, output = self.run_browse("C:\\windows\\system32", new_style=True, root="C:\\windows")
        _, controls = self.browser(pid)
        self.press(controls, IDOK)
        code, printed = self.result(pid, output)
        self.assertEqual(code, 1)
        self.assertEqual(printed["folder"].lower(), "c:\\windows\\system32")


if __name__ == "__main__":
    quor_e2e.main()
