#!/usr/bin/env python3
"""Names outside code page 1252 under Wine, for a user "Łukasz": a package started from a
folder with such a name opens its own file, installs into a typed folder with such a name
(by its short name), finds the user's own INI file (ŁUKASZ.INI), writes the desktop
shortcut into the user's desktop (C:\\users\\Łukasz\\Desktop) and takes such a folder picked
in the folder browser by its short name; a typed folder whose name cannot be represented
(it does not exist, so it has no short name) is refused with a Spanish message before
anything is written."""
import glob
import os
import shutil

import installer_e2e as e2e
import quor_e2e
from quor_e2e import windows_path

VK_RIGHT, VK_DOWN = 0x27, 0x28

USER = "Łukasz"
DATE = "2013-01-21 12:00:00"
FINISHED = "Instalación Finalizada"


class NamesTest(e2e.InstallerTestCase):
    @classmethod
    def setUpClass(cls):
        # Wine takes the logon name from the environment of the processes it starts.
        cls.saved = {k: os.environ.get(k) for k in ("USER", "LOGNAME")}
        os.environ["USER"] = os.environ["LOGNAME"] = USER
        cls.desktop = os.path.join(e2e.prefix(), "drive_c", "users", USER, "Desktop")
        os.makedirs(cls.desktop, exist_ok=True)  # a folder of the prefix, never the machine's own
        super().setUpClass()
        cls.work = e2e.scratch("nombres")
        fixtures = e2e.Fixtures(cls.work)
        files = [("Programa\\RURAR.EXE", "P", DATE, b"programa"), ("Datos\\DATOS.DAT", "I", DATE, b"datos")]
        made = fixtures.package(os.path.join(cls.work, "paquetes", "RURAR-NOMBRES.EXE"), files,
                                program_date=0xE235, version=10.05, target="RURAR")
        fixtures.make()  # the fixtures' own names are code page 1252: the copy is moved here
        cls.package = os.path.join(cls.work, USER, "Descargas", "RURAR-NOMBRES.EXE")
        os.makedirs(os.path.dirname(cls.package))
        shutil.move(made, cls.package)

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        for key, value in cls.saved.items():
            if value is None:
                os.environ.pop(key, None)
            else:
                os.environ[key] = value

    def setUp(self):
        for link in glob.glob(os.path.join(self.desktop, "*.lnk")):
            os.remove(link)
        e2e.clear_shortcuts()
        self.addCleanup(e2e.clear_shortcuts)

    def test_own_folder_typed_folder_user_ini_and_desktop_outside_code_page_1252(self):
        # An installation in "Łódź\RURAR" whose INI file is the user's own: its data folder
        # is elsewhere.
        installation = os.path.join(self.work, "Łódź", "RURAR")
        datos = os.path.join(self.work, "DATOS-DE-LUKASZ")
        e2e.write_file(os.path.join(installation, "Programa", "ŁUKASZ.INI"),
                       f"[PATH]\r\nPATHDATOS={windows_path(datos)}\r\n")
        e2e.write_file(os.path.join(installation, "Programa", "RURAR.INI"),
                       f"[PATH]\r\nPATHDATOS={windows_path(os.path.join(self.work, 'DATOS-DE-TODOS'))}\r\n")

        pid, window = self.start_package(self.package)  # its own folder is "...\Łukasz\Descargas\"
        self.assertEqual(self.announcement(window)[1], "Versión 10.05")
        self.set_folder(window, windows_path(installation))
        self.press(window, e2e.B_INSTALAR)
        dialog, text, buttons = self.message(pid)
        self.assertEqual(text, FINISHED)
        shown = self.controls(window)[e2e.E_DIR_INSTALAR]["text"]
        self.assertNotIn("?", shown)
        self.assertTrue(shown.endswith("\\RURAR"), shown)
        self.shot("install-names-finished", window)
        self.answer(dialog, buttons, "Vale")
        self.expect_idle(window)

        self.assertEqual(e2e.read_file(os.path.join(installation, "Programa", "RURAR.EXE")), b"programa")
        self.assertEqual(e2e.read_file(os.path.join(datos, "DATOS.DAT")), b"datos", "the user's own INI file decided")
        link = os.path.join(self.desktop, "RurarQuor.lnk")
        self.assertTrue(os.path.exists(link), "the shortcut is on Łukasz's desktop")
        target = e2e.lnk_fields(link)["target"]
        self.assertTrue(target.endswith("\\RURAR\\Programa\\RURAR.EXE") and "?" not in target, target)

    def test_a_folder_picked_in_the_browser(self):
        # The browser opens at a folder whose one child is "Łódź": the child is picked with
        # the keys (expand, down) and comes back by its short name, usable and without '?'.
        # The folder lies on the prefix's drive C: the browser walks to it level by level
        # from the drive, and a level that changes meanwhile (the machine's /tmp, where other
        # programs come and go) can stop that walk short.
        parent = os.path.join(e2e.prefix(), "drive_c", "navegador")
        shutil.rmtree(parent, ignore_errors=True)
        self.addCleanup(shutil.rmtree, parent, True)
        os.makedirs(os.path.join(parent, "Łódź"))
        pid, window = self.start_package(self.package)
        named = self.driver.named(window)
        edit = named["eDirPrograma"]["hwnd"]
        self.driver.settext(edit, "C:\\navegador")
        self.driver.click(named["bDir"]["hwnd"])
        browser = self.driver.find("#32770", "", pid)
        self.wait_active(browser)
        tree = next(c for c in self.driver.controls(browser) if c["class"] == "SysTreeView32")
        self.wait_until(lambda: self.driver.focus(browser)["focus"] == tree["hwnd"], "the tree has the focus")
        # The browser selects the start folder level by level after it shows: the keys wait
        # until it is there.
        self.wait_until(lambda: self.driver.treeselection(tree["hwnd"]) == "navegador", "the start folder is selected")
        self.driver.key(browser, VK_RIGHT)
        self.wait_until(lambda: self.driver.treeselection(tree["hwnd"]) == "navegador", "the start folder stays selected")
        self.driver.key(browser, VK_DOWN)
        self.wait_until(lambda: self.driver.treeselection(tree["hwnd"]) == "Łódź", "its child is selected")
        quor_e2e.screenshot("install-names-browser", self.driver.window(browser)["rect"])
        ok = next(c for c in self.driver.controls(browser) if c["class"].lower() == "button" and c["id"] == 1)
        self.driver.click(ok["hwnd"])
        self.driver.wait_gone(browser)
        chosen = self.driver.gettext(edit)
        self.assertTrue(chosen.upper().startswith("C:\\NAVEGADOR\\"), chosen)
        self.assertNotIn("?", chosen)
        self.assertNotEqual(chosen.upper(), "C:\\NAVEGADOR", "the child was picked")
        # Usable: the package installs into it.
        self.press(window, e2e.B_INSTALAR)
        self.expect_message(pid, window, FINISHED)
        self.expect_idle(window)
        self.assertEqual(e2e.read_file(os.path.join(parent, "Łódź", "Programa", "RURAR.EXE")), b"programa")

    def test_a_folder_that_cannot_be_represented_is_refused_with_a_message(self):
        pid, window = self.start_package(self.package)
        missing = os.path.join(self.work, "Łódź-nueva", "RURAR")
        self.set_folder(window, windows_path(missing))
        self.press(window, e2e.B_INSTALAR)
        box = self.driver.find("#32770", e2e.APP_TITLE, pid, 30000)
        texts = [c["text"] for c in self.driver.controls(box) if c["class"].lower() == "static" and c["text"]]
        self.assertEqual(len(texts), 1)
        self.assertTrue(texts[0].startswith("La carpeta de instalación tiene caracteres que el instalador no puede "
                                            "usar"), texts[0])
        self.assertIn("?ód?-nueva", texts[0])
        quor_e2e.screenshot("install-names-refused", self.driver.window(box)["rect"])
        self.driver.key(box, quor_e2e.VK_RETURN)
        self.driver.wait_gone(box)
        self.expect_idle(window)
        self.no_message(pid)
        self.assertFalse(os.path.exists(os.path.join(self.work, "Łódź-nueva")), "nothing is written")


if __name__ == "__main__":
    quor_e2e.main()
