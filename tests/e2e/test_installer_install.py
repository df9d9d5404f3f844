#!/usr/bin/env python3
"""The install command of real package copies under Wine, driven as a person would: the
folder typed, "Instalar" pressed (or Enter in the folder entry), the questions answered;
then the files, shortcuts and messages checked. Covers the per-file install codes with an
installation configured by its INI file, the database engine's relocation, the refusals
before anything is written, the version question, failed extractions (exactly two
messages), an enciphered package's key prompt, and cancelling by button and by Escape."""
import os
import shutil

import installer_e2e as e2e
import quor_e2e
from quor_e2e import VK_ESCAPE, VK_RETURN, WM_CLOSE, windows_path

DATE = "2013-01-21 12:00:00"      # the archive's time of every file
OLDER, NEWER = "2012-06-01 08:00:00", "2014-03-01 08:00:00"
FINISHED, FAILED = "Instalación Finalizada", "Instalación Incorrecta"
PBM_GETPOS = 0x408
BAD_CRC = "CRC incorrecto: los datos dentro del archivo estan corrompidos"
BAD_KEY = "El archivo no podra desencriptarse. Introdujo una clave invalida"
KEY = "clave-de-prueba-2013"

# The installation the codes are tried on: RURAR is the install folder, the INI file of its
# Programa folder sends the configured folders elsewhere.
INI_FOLDERS = [("PATH", "PATHDATOS", "DATOS"), ("PATH", "PATHBALANCES", "BALANCES"),
               ("PATH", "PATHESTRUCTURASMEMORIA", "MEMORIA"),
               ("DEPOSITOYLEGALIZACION", "PAHTCONFIGDEPOSITO", "DEPOSITO"),
               ("PATH", "PATHGENERADOR", "GENERADOR"), ("PATH", "PATHNOMIASTO", "NOMINAS")]

# Stored name, install code, the file already there (place, time) or None, where the
# entry's name is looked for afterwards, and what is found there: the package's file
# ("new"), the one that was there ("old") or nothing.
CODES = [
    ("Programa\\RURAR.EXE", "P", None, "RURAR/Programa/RURAR.EXE", "new"),
    ("Programa\\P.TXT", "P", ("RURAR/Programa/P.TXT", NEWER), "RURAR/Programa/P.TXT", "new"),
    ("Programa\\X.TXT", "X", None, "RURAR/Programa/X.TXT", None),
    ("Programa\\N-NUEVO.TXT", "N", None, "RURAR/Programa/N-NUEVO.TXT", "new"),
    ("Programa\\N-HAY.TXT", "N", ("RURAR/Programa/N-HAY.TXT", OLDER), "RURAR/Programa/N-HAY.TXT", "old"),
    ("Programa\\F-NUEVO.TXT", "F", None, "RURAR/Programa/F-NUEVO.TXT", "new"),
    ("Programa\\F-IGUAL.TXT", "F", ("RURAR/Programa/F-IGUAL.TXT", DATE), "RURAR/Programa/F-IGUAL.TXT", "old"),
    ("Programa\\F-ANTES.TXT", "F", ("RURAR/Programa/F-ANTES.TXT", OLDER), "RURAR/Programa/F-ANTES.TXT", "new"),
    ("Programa\\F-DESPUES.TXT", "F", ("RURAR/Programa/F-DESPUES.TXT", NEWER), "RURAR/Programa/F-DESPUES.TXT", "old"),
    ("Datos\\I-NUEVO.DAT", "I", None, "DATOS/I-NUEVO.DAT", "new"),
    ("Datos\\I-HAY.DAT", "I", ("DATOS/I-HAY.DAT", OLDER), "DATOS/I-HAY.DAT", "old"),
    ("Datos\\BALANCE.EST", "1", None, "BALANCES/BALANCE.EST", "new"),
    ("Datos\\MEMORIA.EST", "2", None, "MEMORIA/MEMORIA.EST", "new"),
    ("Datos\\DEPOSITO.CFG", "3", ("DEPOSITO/DEPOSITO.CFG", OLDER), "DEPOSITO/DEPOSITO.CFG", "old"),
    ("Datos\\INFORME.GEN", "4", None, "GENERADOR/INFORME.GEN", "new"),
    ("Datos\\ASIENTOS.NOM", "5", None, "NOMINAS/ASIENTOS.NOM", "new"),
    ("Datos\\PLANTILLA.GEN", "6", ("GENERADOR/PLANTILLA.GEN", OLDER), "GENERADOR/PLANTILLA.GEN", "new"),
    ("Datos\\MODELO.GEN", "6", ("GENERADOR/MODELO.GEN", DATE), "GENERADOR/MODELO.GEN", "old"),
    ("Programa\\minuscula.txt", "i", ("RURAR/Programa/minuscula.txt", NEWER), "RURAR/Programa/minuscula.txt", "new"),
    ("Programa\\Ayuda\\AYUDA.HLP", "R", None, "RURAR/Programa/Ayuda/AYUDA.HLP", "new"),
    ("BTRIEVE\\WBTRV32.DLL", "", None, "RURAR/BTRIEVE/WBTRV32.DLL", "new"),
]
# Configured folders never receive what the codes did not send there.
NOT_WRITTEN = ["RURAR/Datos/I-NUEVO.DAT", "RURAR/Datos/BALANCE.EST", "RURAR/Programa/X.TXT", "Btrieve/WBTRV32.DLL"]


def content(name, which):
    return f"{which} {name}\r\n".encode("cp1252")


class InstallTest(e2e.InstallerTestCase):
    def setUp(self):
        e2e.clear_shortcuts()
        self.addCleanup(e2e.clear_shortcuts)

    def install(self, pid, window, folder):
        """Types the folder and presses "Instalar"."""
        self.set_folder(window, windows_path(folder))
        self.press(window, e2e.B_INSTALAR)

    def test_the_announced_package_is_the_one_installed(self):
        """While the window shows the package, whoever can write the download folder tries to
        put another package in its place: the running package cannot be renamed, moved or
        overwritten, and "Instalar" installs what was announced."""
        work = e2e.scratch("held-package")
        fixtures = e2e.Fixtures(work)
        package = fixtures.package(os.path.join(work, "paquetes", "RURAR-1005.EXE"),
                                   [("Programa\\RURAR.EXE", "P", DATE, b"anunciado")], version=10.05, target="RURAR")
        other = fixtures.package(os.path.join(work, "otro", "RURAR-1005.EXE"),
                                 [("Programa\\RURAR.EXE", "P", DATE, b"otro"), ("Programa\\OTRO.TXT", "P", DATE, b"otro")],
                                 version=11.0, target="RURAR")
        fixtures.make()
        announced = e2e.read_file(package)
        pid, window = self.start_package(package)
        cmd = e2e.unix_path("C:\\windows\\system32\\cmd.exe")
        # cmd's "del" ends with 0 even when it deletes nothing; "move" and "copy" say so.
        for command, says in ((f'/c move /y "{windows_path(package)}" "{windows_path(package)}.apartado"', True),
                              (f'/c copy /y "{windows_path(other)}" "{windows_path(package)}"', True),
                              (f'/c del /f "{windows_path(package)}"', False)):
            with self.subTest(command=command):
                code = self.driver.wait_exit(self.driver.start(cmd, command))
                if says:
                    self.assertNotEqual(code, 0, "cmd reports no failure")
                self.assertEqual(e2e.read_file(package), announced, "the running package was replaced")
                self.assertFalse(os.path.exists(package + ".apartado"))
        folder = os.path.join(work, "RURAR")
        self.install(pid, window, folder)
        dialog, text, buttons = self.message(pid)
        self.assertEqual(text, FINISHED)
        self.answer(dialog, buttons, "Vale")
        self.assertEqual(e2e.read_file(os.path.join(folder, "Programa", "RURAR.EXE")), b"anunciado")
        self.assertFalse(os.path.exists(os.path.join(folder, "Programa", "OTRO.TXT")))

    def test_every_install_code_with_a_configured_installation(self):
        work = e2e.scratch("codes")
        ini = ""
        for section in ("PATH", "DEPOSITOYLEGALIZACION"):
            ini += f"[{section}]\r\n" + "".join(f"{key}={windows_path(os.path.join(work, folder))}\r\n"
                                               for s, key, folder in INI_FOLDERS if s == section)
        e2e.write_file(os.path.join(work, "RURAR", "Programa", "RURAR.INI"), ini)
        for name, _, existing, _, _ in CODES:
            if existing:
                place = e2e.write_file(os.path.join(work, existing[0]), content(name, "old"))
                e2e.set_time(place, existing[1])
        fixtures = e2e.Fixtures(work)
        package = fixtures.package(os.path.join(work, "paquetes", "RURAR-1005.EXE"),
                                   [(name, code, DATE, content(name, "new")) for name, code, *_ in CODES],
                                   program_date=0xE235, version=10.05, target="RURAR")
        fixtures.make()

        pid, window = self.start_package(package)
        self.set_folder(window, windows_path(os.path.join(work, "RURAR")))
        self.shot("install-idle", window)
        self.assert_labels_fit(window)
        # Enter in the folder entry runs the install command, as "Instalar" does.
        edit = self.controls(window)[e2e.E_DIR_PROGRAMA]["hwnd"]
        self.wait_until(lambda: self.driver.focus(window)["focus"] == edit, "the folder entry has the focus")
        self.driver.key(window, VK_RETURN)

        dialog, text, buttons = self.message(pid)
        self.assertEqual(text, FINISHED)
        self.assertEqual(sorted(buttons), ["Vale"], "the OK button alone")
        c = self.controls(window)
        self.assertEqual(c[e2e.B_CANCELAR]["text"], "Cancelar", "still the install view")
        self.assertEqual(c[e2e.E_DIR_INSTALAR]["text"], windows_path(os.path.join(work, "RURAR")))
        self.assertTrue(c[e2e.ST_DE]["text"].startswith("Extrayendo de: "))
        self.assertTrue(c[e2e.ST_DE]["text"].endswith("\\RURAR-1005.EXE"), c[e2e.ST_DE]["text"])
        self.assertIn("...\\", c[e2e.ST_DE]["text"], "a long path is shortened")
        self.assertTrue(c[e2e.ST_TEXT]["text"].endswith("\\WBTRV32.DLL"), c[e2e.ST_TEXT]["text"])
        self.assertEqual(self.driver.send(c[e2e.PROGRESS]["hwnd"], PBM_GETPOS), 100, "the bar is full")
        self.shot("install-finished", window)
        self.assert_labels_fit(window)
        self.answer(dialog, buttons, "Vale")
        self.expect_idle(window)
        self.no_message(pid)

        for name, code, _, place, result in CODES:
            with self.subTest(entry=name, code=code):
                path = os.path.join(work, place)
                if result is None:
                    self.assertFalse(os.path.exists(path))
                else:
                    self.assertEqual(e2e.read_file(path), content(name, result))
        for place in NOT_WRITTEN:
            with self.subTest(not_written=place):
                self.assertFalse(os.path.exists(os.path.join(work, place)))

        # The accounting program's shortcuts: on the desktop and in the program group, with
        # the internet shortcut beside it.
        program = windows_path(os.path.join(work, "RURAR")) + "\\Programa\\"
        group = next(g for g in e2e.program_groups() if os.path.isdir(g))
        for link in (os.path.join(e2e.desktop(), "RurarQuor.lnk"), os.path.join(group, "RurarQuor.lnk")):
            with self.subTest(link=link):
                self.assertEqual(e2e.lnk_fields(link),
                                 {"target": program + "RURAR.EXE", "folder": program, "description": e2e.OZONE})
        url = e2e.read_file(os.path.join(group, "WebQuor.URL")).decode("cp1252").split()
        self.assertEqual(url, ["[InternetShortcut]", "URL=http://www.quor.es/"])

    def test_the_corporate_tax_package_moves_the_database_engine_beside_the_installation(self):
        work = e2e.scratch("btrieve")
        files = [("Programa\\IMPUEEST.BPL", "P", DATE, "programa"), ("BTRIEVE\\W3BTRV7.DLL", "", DATE, "motor"),
                 ("BTRIEVE\\SUB\\W3DBSMGR.EXE", "", DATE, "gestor")]
        fixtures = e2e.Fixtures(work)
        package = fixtures.package(os.path.join(work, "paquetes", "SOCEST2013.EXE"), files, program_date=0xE235,
                                   version=13, target="SOCEST")
        fixtures.make()
        pid, window = self.start_package(package)
        self.install(pid, window, os.path.join(work, "SOC", "RURAR"))
        self.expect_message(pid, window, FINISHED)
        self.expect_idle(window)
        self.assertEqual(e2e.read_file(os.path.join(work, "SOC", "RURAR", "Programa", "IMPUEEST.BPL")), b"programa")
        self.assertEqual(e2e.read_file(os.path.join(work, "SOC", "Btrieve", "W3BTRV7.DLL")), b"motor")
        # Two levels go: BTRIEVE\SUB\ lands in the installation's own Btrieve folder.
        self.assertEqual(e2e.read_file(os.path.join(work, "SOC", "RURAR", "Btrieve", "W3DBSMGR.EXE")), b"gestor")
        self.assertFalse(os.path.exists(os.path.join(work, "SOC", "RURAR", "BTRIEVE", "W3BTRV7.DLL")))
        # Its shortcuts, and no internet shortcut.
        program = windows_path(os.path.join(work, "SOC", "RURAR")) + "\\Programa\\"
        self.assertEqual(e2e.lnk_fields(os.path.join(e2e.desktop(), "Sociedades Estatal Quor.lnk"))["target"],
                         program + "IMPEST.EXE")
        group = next(g for g in e2e.program_groups() if os.path.isdir(g))
        self.assertEqual(sorted(os.listdir(group)), ["Sociedades Estatal Quor.lnk"])

    def test_refusals_before_anything_is_written(self):
        work = e2e.scratch("refusals")
        versioned = os.path.join(e2e.BIN, "versioned_7_25_0_0.exe")
        fixtures = e2e.Fixtures(work)
        data = [("Programa\\NUEVO.TXT", "P", DATE, "nuevo")]
        normal = fixtures.package(os.path.join(work, "paquetes", "RURAR-1005.EXE"), data, version=10.05,
                                  target="rurar", program_date=0xE235)
        update = fixtures.package(os.path.join(work, "paquetes", "ACTUALIZA-1006.EXE"), data, version=10.06,
                                  target="RURAR", update=e2e.UPDATE_MARKER)

        def program(case, *names):
            """An installed program: RURAR.EXE with a version, and its companion files."""
            folder = os.path.join(work, case, "Programa")
            os.makedirs(folder)
            for name in names:
                target = os.path.join(folder, name)
                if name == "RURAR.EXE":
                    shutil.copyfile(versioned, target)
                else:
                    e2e.write_file(target, name)
            return windows_path(folder) + "\\"

        readonly = program("solo-lectura", "RURAR.EXE", "RURAR001.BPL")
        fixtures.readonly(e2e.unix_path(readonly + "RURAR.EXE"))
        in_use = program("en-uso", "RURAR.EXE", "RURAR001.BPL", "RURAR002.BPL", "RURAR005.BPL")
        companion_readonly = program("bpl-solo-lectura", "RURAR.EXE", "RURAR003.BPL")
        fixtures.readonly(e2e.unix_path(companion_readonly + "RURAR003.BPL"))
        fixtures.make()
        said = os.path.join(work, "hold.txt")
        holder = self.driver.start(e2e.FIXTURES, f'hold "{in_use}RURAR002.BPL"', "", said)
        self.wait_until(lambda: os.path.exists(said) and b"holding" in e2e.read_file(said), "the file is held open")

        missing = windows_path(os.path.join(work, "sin-programa", "Programa", "RURAR.EXE"))
        # Package, folder, message. Files are checked in order: the main file, then its
        # companions 001 to 004 (a read-only attribute is set with the Windows API: we run as root).
        cases = [
            (normal, "solo-lectura", f"El Fichero {readonly}RURAR.EXE\n\nes de Sólo Lectura. Instalación Cancelada"),
            (normal, "en-uso", f"El Fichero {in_use}RURAR002.BPL\n\nestá en Uso. Instalación Cancelada"),
            (normal, "bpl-solo-lectura",
             f"El Fichero {companion_readonly}RURAR003.BPL\n\nes de Sólo Lectura. Instalación Cancelada"),
            (update, "sin-programa", "No se encontró el Programa:\n\n" + missing),
        ]
        for package, case, message in cases:
            with self.subTest(case=case):
                pid, window = self.start_package(package)
                self.install(pid, window, os.path.join(work, case))
                self.expect_error_box(pid, message, shot=f"install-refused-{case}")
                self.expect_idle(window)
                self.no_message(pid, 500)
                self.assertFalse(os.path.exists(os.path.join(work, case, "Programa", "NUEVO.TXT")))
                self.driver.kill(pid)
        self.driver.kill(holder)
        fixtures.readonly(e2e.unix_path(readonly + "RURAR.EXE"), False)
        fixtures.readonly(e2e.unix_path(companion_readonly + "RURAR003.BPL"), False)
        fixtures.make()

    def test_an_older_package_asks_before_it_replaces_a_newer_program(self):
        work = e2e.scratch("version")
        installed = os.path.join(work, "RURAR", "Programa", "RURAR.EXE")
        os.makedirs(os.path.dirname(installed))
        shutil.copyfile(os.path.join(e2e.BIN, "versioned_7_25_0_0.exe"), installed)
        fixtures = e2e.Fixtures(work)
        data = [("Programa\\NUEVO.TXT", "P", DATE, "nuevo")]
        older = fixtures.package(os.path.join(work, "paquetes", "RURAR-720.EXE"), data, version=7.2, target="RURAR")
        same = fixtures.package(os.path.join(work, "paquetes", "RURAR-725.EXE"), data, version=7.25, target="RURAR")
        fixtures.make()
        question = "La Versión Instalada es Mayor que la Actual. ¿Deseas Continuar?"
        written = os.path.join(work, "RURAR", "Programa", "NUEVO.TXT")

        pid, window = self.start_package(older)
        self.install(pid, window, os.path.join(work, "RURAR"))
        self.assertEqual(self.expect_message(pid, window, question, answer="Cancelar", shot="install-version-question"),
                         ["Cancelar", "Vale"])
        self.expect_idle(window)
        self.no_message(pid)
        self.assertFalse(os.path.exists(written), "Cancel: nothing written")
        # The command runs again from the idle view; OK installs.
        self.install(pid, window, os.path.join(work, "RURAR"))
        self.expect_message(pid, window, question, answer="Vale")
        self.expect_message(pid, window, FINISHED)
        self.expect_idle(window)
        self.assertEqual(e2e.read_file(written), b"nuevo")
        self.driver.kill(pid)

        os.remove(written)
        pid, window = self.start_package(same)
        self.install(pid, window, os.path.join(work, "RURAR"))
        self.expect_message(pid, window, FINISHED)  # the same version asks nothing
        self.assertEqual(e2e.read_file(written), b"nuevo")

    def test_failed_extractions_show_two_messages_and_return_to_idle(self):
        work = e2e.scratch("failures")
        fixtures = e2e.Fixtures(work)
        first = ("Programa\\PRIMERO.TXT", "P", DATE, "primero")
        big = os.urandom(200000)  # four blocks; the last one is damaged below
        header = dict(program_date=0xE235, version=10.05)
        damaged = fixtures.package(os.path.join(work, "paquetes", "DANADO.EXE"),
                                   [first, ("Programa\\GRANDE.BIN", "P", DATE, big)], **header)
        unsafe = fixtures.package(os.path.join(work, "paquetes", "FUERA.EXE"),
                                  [first, ("..\\FUERA.TXT", "", DATE, "x")], **header)
        wrong_key = fixtures.package(os.path.join(work, "paquetes", "CIFRADO.EXE"), [first], key=KEY, **header)
        fixtures.make()
        with open(damaged, "r+b") as f:
            f.seek(-8 - 1000, os.SEEK_END)  # inside the last block, before the trailer
            byte = f.read(1)
            f.seek(-1, os.SEEK_CUR)
            f.write(bytes([byte[0] ^ 0xFF]))

        # Package, case, the file's error, and what the first file holds afterwards (None:
        # nothing is put in place: every block is checked before the first write, and the
        # files staged before a refused name are deleted with the folders they needed).
        cases = [(damaged, "danado", BAD_CRC, None),
                 (unsafe, "fuera", "El Fichero ..\\FUERA.TXT\n\nno es un nombre válido dentro de la Instalación. "
                                   "Instalación Cancelada", None),
                 (wrong_key, "clave", BAD_KEY, None)]
        for package, case, error, first_file in cases:
            with self.subTest(case=case):
                folder = os.path.join(work, case, "RURAR")
                pid, window = self.start_package(package)
                self.install(pid, window, folder)
                if case == "clave":
                    self.answer_key(pid, window, "otra-clave-mala")
                # The file's error, titled with the application title; then the result.
                self.expect_message(pid, window, error, caption=e2e.APP_TITLE, shot=f"install-failed-{case}")
                self.assertEqual(self.expect_message(pid, window, FAILED), ["Vale"])
                self.expect_idle(window)
                self.no_message(pid)
                programa = os.path.join(folder, "Programa")
                if first_file is None:
                    self.assertFalse(os.path.exists(programa))
                else:
                    self.assertEqual(e2e.read_file(os.path.join(programa, "PRIMERO.TXT")), first_file)
                    self.assertFalse(os.path.exists(os.path.join(programa, "GRANDE.BIN")))
                    self.assertEqual([n for n in os.listdir(programa) if n.startswith("~")], [])
                self.assertFalse(os.path.exists(os.path.join(work, case, "FUERA.TXT")))
                self.driver.kill(pid)

    def answer_key(self, pid, window, key, button="Aceptar"):
        """The engine's password dialog: a masked edit, owned by the window, centred on the desktop."""
        dialog = self.driver.find("#32770", "Mensaje de Sistema", pid, 30000)
        info = self.driver.window(dialog)
        self.assertEqual(info["owner"], window)
        width, height = info["rect"][2:]
        self.assertEqual(info["rect"][:2], [(info["screen"][0] - width) // 2, (info["screen"][1] - height) // 2])
        controls = self.driver.controls(dialog)
        texts = [c["text"] for c in controls if c["class"].lower() == "static"]
        self.assertEqual(texts, ["Clave de desencripción:"])
        edit = next(c for c in controls if c["class"].lower() == "edit")
        self.assertTrue(edit["style"] & 0x20, "ES_PASSWORD: the key is masked")
        buttons = {c["text"]: c for c in controls if c["class"].lower() == "button"}
        self.assertEqual(sorted(buttons), ["Aceptar", "Cancelar"])
        self.driver.settext(edit["hwnd"], key)
        quor_e2e.screenshot("install-key-prompt", info["rect"])
        self.driver.click(buttons[button]["hwnd"])
        self.driver.wait_gone(dialog)

    def test_an_enciphered_package_asks_for_its_key(self):
        work = e2e.scratch("key")
        fixtures = e2e.Fixtures(work)
        secret = os.urandom(150000)
        package = fixtures.package(os.path.join(work, "paquetes", "CIFRADO.EXE"),
                                   [("Programa\\SECRETO.BIN", "P", DATE, secret),
                                    ("Programa\\LEEME.TXT", "P", DATE, "hola")],
                                   key=KEY, program_date=0xE235, version=2)
        fixtures.make()
        pid, window = self.start_package(package)
        # Cancelled: the extraction stops quietly and reports its result.
        self.install(pid, window, os.path.join(work, "cancelado"))
        self.answer_key(pid, window, "", button="Cancelar")
        self.expect_message(pid, window, FAILED)
        self.expect_idle(window)
        self.no_message(pid)
        # The right key: asked once for the whole package.
        self.install(pid, window, os.path.join(work, "RURAR"))
        self.answer_key(pid, window, KEY)
        self.expect_message(pid, window, FINISHED)
        self.assertEqual(e2e.read_file(os.path.join(work, "RURAR", "Programa", "SECRETO.BIN")), secret)
        self.assertEqual(e2e.read_file(os.path.join(work, "RURAR", "Programa", "LEEME.TXT")), b"hola")

    def test_a_close_confirmed_as_the_install_view_appears_installs_nothing(self):
        # The click and the close wait in the queue together: the close is seen when the
        # command lets messages run as the install view appears, before any check.
        work = e2e.scratch("close-first")
        fixtures = e2e.Fixtures(work)
        package = fixtures.package(os.path.join(work, "paquetes", "RURAR-1005.EXE"),
                                   [("Programa\\NUEVO.TXT", "P", DATE, "nuevo")], target="RURAR", version=10.05)
        fixtures.make()
        pid, window = self.start_package(package)
        self.set_folder(window, windows_path(os.path.join(work, "RURAR")))
        instalar = self.controls(window)[e2e.B_INSTALAR]["hwnd"]
        self.driver.suspend(pid)
        self.driver.click(instalar)
        self.driver.post(window, WM_CLOSE)
        self.driver.resume(pid)
        dialog, text, buttons = self.message(pid)
        self.assertEqual(text, "Confirma Salida del Instalador", "not yet installing: a plain exit")
        self.answer(dialog, buttons, "Vale")
        self.assertEqual(self.driver.wait_exit(pid), 0)
        self.assertFalse(os.path.exists(os.path.join(work, "RURAR")), "nothing installed")

    def test_a_cancel_confirmed_just_before_the_extraction_is_kept(self):
        # "Cancelar" waits in the queue behind the OK to the version question: it is seen
        # when the command lets messages run just before the extraction starts.
        work = e2e.scratch("cancel-first")
        installed = os.path.join(work, "RURAR", "Programa", "RURAR.EXE")
        os.makedirs(os.path.dirname(installed))
        shutil.copyfile(os.path.join(e2e.BIN, "versioned_7_25_0_0.exe"), installed)
        fixtures = e2e.Fixtures(work)
        package = fixtures.package(os.path.join(work, "paquetes", "RURAR-720.EXE"),
                                   [("Programa\\NUEVO.TXT", "P", DATE, "nuevo")], version=7.2, target="RURAR")
        fixtures.make()
        pid, window = self.start_package(package)
        cancelar = self.controls(window)[e2e.B_CANCELAR]["hwnd"]
        self.install(pid, window, os.path.join(work, "RURAR"))
        dialog, text, buttons = self.message(pid)
        self.assertEqual(text, "La Versión Instalada es Mayor que la Actual. ¿Deseas Continuar?")
        self.driver.suspend(pid)
        self.driver.click(buttons["Vale"]["hwnd"])
        self.driver.click(cancelar)
        self.driver.resume(pid)
        self.driver.wait_gone(dialog)
        self.expect_message(pid, window, "Cancelar Instalación")
        self.expect_idle(window)
        self.no_message(pid)
        self.assertFalse(os.path.exists(os.path.join(work, "RURAR", "Programa", "NUEVO.TXT")), "nothing extracted")


class CancelTest(e2e.InstallerTestCase):
    """A package of many files, so that the installation runs long enough to be cancelled."""
    FILES = 1500

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.work = e2e.scratch("cancel")
        fixtures = e2e.Fixtures(cls.work)
        files = [(f"Datos\\F{i:04}.DAT", "P", DATE, os.urandom(4096)) for i in range(cls.FILES)]
        cls.package = fixtures.package(os.path.join(cls.work, "paquetes", "RURAR-GRANDE.EXE"), files,
                                       program_date=0xE235, version=10.05)
        fixtures.make()

    def written(self, folder):
        data = os.path.join(folder, "Datos")
        return len(os.listdir(data)) if os.path.isdir(data) else 0

    def start_installing(self, case):
        folder = os.path.join(self.work, case)
        pid, window = self.start_package(self.package)
        self.set_folder(window, windows_path(folder))
        self.press(window, e2e.B_INSTALAR)
        self.wait_until(lambda: self.written(folder) > 0, "the extraction has started")
        return pid, window, folder

    def test_cancel_button_asks_and_stops_the_extraction(self):
        pid, window, folder = self.start_installing("boton")
        self.shot("install-during", window)
        self.assert_labels_fit(window)
        self.press(window, e2e.B_CANCELAR)
        dialog, text, buttons = self.message(pid)
        self.assertEqual(text, "Cancelar Instalación")
        self.shot("install-during-cancel-question", window)
        before = self.written(folder)
        self.answer(dialog, buttons, "Cancelar")  # declined: the extraction goes on
        self.wait_until(lambda: self.written(folder) > before, "the extraction goes on")
        self.press(window, e2e.B_CANCELAR)
        dialog, text, buttons = self.message(pid)
        self.assertEqual(text, "Cancelar Instalación")
        self.answer(dialog, buttons, "Vale")
        self.expect_idle(window)
        self.no_message(pid)
        self.assertTrue(self.driver.running(pid), "the button never closes the window")
        self.assertLess(self.written(folder), self.FILES)

    def test_escape_asks_and_ends_the_program(self):
        pid, window, folder = self.start_installing("escape")
        self.driver.key(window, VK_ESCAPE)
        dialog, text, buttons = self.message(pid)
        self.assertEqual(text, "Cancelar Instalación")
        self.answer(dialog, buttons, "Vale")
        self.assertEqual(self.driver.wait_exit(pid, 30000), 0)
        self.assertLess(self.written(folder), self.FILES)


if __name__ == "__main__":
    quor_e2e.main()
