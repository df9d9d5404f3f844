#!/usr/bin/env python3
"""Unattended installations (/S) of real package copies under Wine with no display at all, as
a deployment system runs them: a fresh installation into the proposed folder, one over an
existing installation configured by its INI file, the downgrade refused and forced, a
read-only main file, a damaged package and refused arguments; each checked by its files,
shortcuts, UTF-8 log and exit code. Nothing may wait for an answer: a dialog would hang the
run until its time-out. With a display: /? without /S shows the usage in a message box, and
/D= without /S replaces the folder the window proposes."""
import os
import re
import shutil
import unittest

import installer_e2e as e2e
import quor_e2e
from quor_e2e import windows_path

DATE = "2013-01-21 12:00:00"
NEWER = "2014-03-01 08:00:00"
QUESTION = "La Versión Instalada es Mayor que la Actual. ¿Deseas Continuar?"
STAMP = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  ")
INSTALLED, BAD_ARGUMENTS, BAD_PACKAGE, FOLDER_REFUSED, LOCKED, DOWNGRADE = 0, 2, 4, 5, 6, 7


def content(name):
    return f"nuevo {name}\r\n".encode("cp1252")


class UnattendedTest(unittest.TestCase):
    """Runs instalar.exe copies without DISPLAY: Wine then has no graphics driver to show
    anything with, and any dialog would wait for ever."""

    def setUp(self):
        e2e.clear_shortcuts()
        self.addCleanup(e2e.clear_shortcuts)

    def run_silent(self, package, *arguments, work, trace=None):
        return e2e.run_silent(package, *arguments, work=work, trace=trace)

    def log_lines(self, log):
        """The log's lines without their times: UTF-8, every line with its time, CRLF."""
        text = e2e.read_file(log).decode("utf-8")
        self.assertTrue(text.endswith("\r\n"))
        lines = text[:-2].split("\r\n")
        for line in lines:
            self.assertRegex(line, STAMP)
        return [line[21:] for line in lines]

    def test_fresh_installation_into_the_proposed_folder(self):
        work = e2e.scratch("silent-fresh")
        target = e2e.unix_path("C:\\QUOR")
        shutil.rmtree(target, ignore_errors=True)
        self.addCleanup(shutil.rmtree, target, True)
        fixtures = e2e.Fixtures(work)
        files = [("Programa\\RURAR.EXE", "P", DATE, content("RURAR.EXE")),
                 ("Programa\\Ayuda\\AYUDA.HLP", "", DATE, content("AYUDA.HLP")),
                 ("Programa\\X.TXT", "X", DATE, content("X.TXT"))]
        package = fixtures.package(os.path.join(work, "paquetes", "RURAR-1005.EXE"), files, program_date=0xE235,
                                   version=10.05, target="RURAR")
        fixtures.make()
        log = os.path.join(work, "registro con espacios", "instalar.log")
        os.makedirs(os.path.dirname(log))

        code, _ = self.run_silent(package, "/S", "/LOG=" + windows_path(log), work=work)
        self.assertEqual(code, INSTALLED)
        folder = os.path.join(target, "RURAR")
        self.assertEqual(e2e.read_file(os.path.join(folder, "Programa", "RURAR.EXE")), content("RURAR.EXE"))
        self.assertEqual(e2e.read_file(os.path.join(folder, "Programa", "Ayuda", "AYUDA.HLP")), content("AYUDA.HLP"))
        self.assertFalse(os.path.exists(os.path.join(folder, "Programa", "X.TXT")))

        program = "C:\\QUOR\\RURAR\\Programa\\"
        group = next(g for g in e2e.program_groups() if os.path.isdir(g))
        for link in (os.path.join(e2e.desktop(), "RurarQuor.lnk"), os.path.join(group, "RurarQuor.lnk")):
            with self.subTest(link=link):
                self.assertEqual(e2e.lnk_fields(link),
                                 {"target": program + "RURAR.EXE", "folder": program, "description": e2e.OZONE})
        self.assertEqual(e2e.read_file(os.path.join(group, "WebQuor.URL")).decode("cp1252").split(),
                         ["[InternetShortcut]", "URL=http://www.quor.es/"])

        lines = self.log_lines(log)
        self.assertEqual(lines[0], f"Instalación desatendida de {windows_path(package)}: /S /LOG={windows_path(log)}")
        for line in ["Paquete:  | Versión 10.05 | 21 de Enero del 2013",
                     "Módulo: RURAR, versión 10.05",
                     "Carpeta: C:\\QUOR\\RURAR (la carpeta por omisión)",
                     "Se instala en C:\\QUOR\\RURAR",
                     "Se escribe Programa\\RURAR.EXE -> C:\\QUOR\\RURAR\\Programa\\RURAR.EXE (código P: se escribe "
                     "siempre)",
                     "Se omite Programa\\X.TXT -> C:\\QUOR\\RURAR\\Programa\\X.TXT (código X: no se escribe nunca)",
                     "Accesos directos: \"RurarQuor\" -> C:\\QUOR\\RURAR\\Programa\\RURAR.EXE, en el escritorio y en "
                     "el grupo de programas; WebQuor.URL en el grupo",
                     "Instalación Finalizada"]:
            self.assertIn(line, lines)
        self.assertEqual(lines[-1], "Código de salida 0: instalado")

    def test_over_an_existing_installation_with_its_ini_file(self):
        work = e2e.scratch("silent-ini")
        folder = os.path.join(work, "Mis Programas", "RURAR")  # /D= with blanks, last on the line
        datos, generador = os.path.join(work, "DATOS"), os.path.join(work, "GENERADOR")
        e2e.write_file(os.path.join(folder, "Programa", "RURAR.INI"),
                       f"[PATH]\r\nPATHDATOS={windows_path(datos)}\r\nPATHGENERADOR={windows_path(generador)}\r\n")
        shutil.copyfile(os.path.join(e2e.BIN, "versioned_7_25_0_0.exe"), os.path.join(folder, "Programa", "RURAR.EXE"))
        e2e.write_file(os.path.join(datos, "I-HAY.DAT"), b"suyo")
        e2e.set_time(e2e.write_file(os.path.join(generador, "PLANTILLA.GEN"), b"suyo"), NEWER)
        fixtures = e2e.Fixtures(work)
        # The installed program's desktop shortcut is there: it is not written again.
        fixtures.link(windows_path(folder) + "\\Programa\\RURAR.EXE", "RurarQuor", windows_path(e2e.desktop()) + "\\")
        files = [("Programa\\RURAR.EXE", "P", DATE, content("RURAR.EXE")),
                 ("Datos\\I-NUEVO.DAT", "I", DATE, content("I-NUEVO.DAT")),
                 ("Datos\\I-HAY.DAT", "I", DATE, content("I-HAY.DAT")),
                 ("Datos\\INFORME.GEN", "4", DATE, content("INFORME.GEN")),
                 ("Datos\\PLANTILLA.GEN", "6", DATE, content("PLANTILLA.GEN"))]
        package = fixtures.package(os.path.join(work, "paquetes", "RURAR-725.EXE"), files, version=7.25,
                                   target="RURAR")
        fixtures.make()
        log = os.path.join(work, "instalar.log")

        code, _ = self.run_silent(package, "/s", "/log=" + windows_path(log), "/D=" + windows_path(folder), work=work)
        self.assertEqual(code, INSTALLED)
        self.assertEqual(e2e.read_file(os.path.join(folder, "Programa", "RURAR.EXE")), content("RURAR.EXE"))
        self.assertEqual(e2e.read_file(os.path.join(datos, "I-NUEVO.DAT")), content("I-NUEVO.DAT"))
        self.assertEqual(e2e.read_file(os.path.join(datos, "I-HAY.DAT")), b"suyo")
        self.assertEqual(e2e.read_file(os.path.join(generador, "INFORME.GEN")), content("INFORME.GEN"))
        self.assertEqual(e2e.read_file(os.path.join(generador, "PLANTILLA.GEN")), b"suyo")
        self.assertFalse(os.path.exists(os.path.join(folder, "Datos")))
        self.assertFalse(any(os.path.isdir(g) and os.listdir(g) for g in e2e.program_groups()),
                         "no shortcut is written while the desktop has the program's own")

        lines = self.log_lines(log)
        w = windows_path
        # The desktop shortcut proposes the installation it points to.
        for line in [f"Carpeta: {w(folder)} (la de /D=; se proponía {w(folder)}\\)",
                     f"Carpeta configurada PATHDATOS: {w(datos)}\\",
                     f"Carpeta configurada PATHGENERADOR: {w(generador)}\\",
                     f"Se escribe Datos\\I-NUEVO.DAT -> {w(datos)}\\I-NUEVO.DAT (código I: no existe)",
                     f"Se omite Datos\\I-HAY.DAT -> {w(datos)}\\I-HAY.DAT (código I: ya existe un fichero con ese "
                     "nombre)",
                     f"Se escribe Datos\\INFORME.GEN -> {w(generador)}\\INFORME.GEN (código 4: no existe)",
                     f"Se omite Datos\\PLANTILLA.GEN -> {w(generador)}\\PLANTILLA.GEN (código 6: el existente es "
                     "igual o posterior)",
                     "Accesos directos: no se escriben, ya hay \"RurarQuor.lnk\" en el escritorio"]:
            self.assertIn(line, lines)
        self.assertNotIn(QUESTION + " No (sin /FORCE)", lines, "the same version asks nothing")
        self.assertEqual(lines[-1], "Código de salida 0: instalado")

    def test_no_window_is_created(self):
        """Wine's window trace of a whole installation: the installer's process creates no
        window but the hidden message window of its COM apartment (which every program that
        uses shell links has); Wine's own desktop process may start meanwhile."""
        work = e2e.scratch("silent-windows")
        fixtures = e2e.Fixtures(work)
        package = fixtures.package(os.path.join(work, "paquetes", "RURAR-1005.EXE"),
                                   [("Programa\\RURAR.EXE", "P", DATE, content("RURAR.EXE"))], version=10.05,
                                   target="RURAR")
        fixtures.make()
        trace = os.path.join(work, "traza.txt")
        code, _ = self.run_silent(package, "/S", "/D=" + windows_path(os.path.join(work, "RURAR")), work=work,
                                  trace=trace)
        self.assertEqual(code, INSTALLED)
        created, shown = {}, set()
        for line in e2e.read_file(trace).decode("utf-8", "replace").splitlines():
            m = re.match(r"^([0-9a-f]+):[0-9a-f]+:trace:win:WIN_CreateWindowEx \S+ (\S+)", line)
            if m:
                created.setdefault(m.group(1), set()).add(m.group(2))
            elif "SWP_SHOWWINDOW" in line:
                shown.add(line.split(":")[0])
        desktop = {pid for pid, classes in created.items() if {"#8001", 'L"Shell_TrayWnd"'} & classes}
        installer = {pid: classes for pid, classes in created.items() if pid not in desktop}
        self.assertTrue(installer, "the trace shows the installer's process")
        for pid, classes in installer.items():
            self.assertEqual(classes, {'L"OleMainThreadWndClass"'}, f"process {pid}")
        self.assertEqual(shown - desktop, set(), "nothing is shown")

    def test_downgrade_refused_then_forced(self):
        work = e2e.scratch("silent-version")
        folder = os.path.join(work, "RURAR")
        os.makedirs(os.path.join(folder, "Programa"))
        shutil.copyfile(os.path.join(e2e.BIN, "versioned_7_25_0_0.exe"), os.path.join(folder, "Programa", "RURAR.EXE"))
        fixtures = e2e.Fixtures(work)
        package = fixtures.package(os.path.join(work, "paquetes", "RURAR-720.EXE"),
                                   [("Programa\\NUEVO.TXT", "P", DATE, content("NUEVO.TXT"))], version=7.2,
                                   target="RURAR")
        fixtures.make()
        log = os.path.join(work, "instalar.log")
        written = os.path.join(folder, "Programa", "NUEVO.TXT")

        code, _ = self.run_silent(package, "/S", "/LOG=" + windows_path(log), "/D=" + windows_path(folder), work=work)
        self.assertEqual(code, DOWNGRADE)
        self.assertFalse(os.path.exists(written))
        lines = self.log_lines(log)
        self.assertIn(QUESTION + " No (sin /FORCE)", lines)
        self.assertEqual(lines[-1], "Código de salida 7: la versión instalada es mayor (sin /FORCE)")
        self.assertFalse(any(os.path.isdir(g) for g in e2e.program_groups()))

        code, _ = self.run_silent(package, "/S", "/FORCE", "/LOG=" + windows_path(log), "/D=" + windows_path(folder),
                                  work=work)
        self.assertEqual(code, INSTALLED)
        self.assertEqual(e2e.read_file(written), content("NUEVO.TXT"))
        lines = self.log_lines(log)
        self.assertIn(QUESTION + " Sí (/FORCE)", lines)
        self.assertEqual(lines[-1], "Código de salida 0: instalado")
        self.assertEqual(len([x for x in lines if x.startswith("Instalación desatendida de ")]), 2,
                         "the second run is appended to the same log")

    def test_read_only_main_file_and_damaged_package(self):
        work = e2e.scratch("silent-refused")
        fixtures = e2e.Fixtures(work)
        first = ("Programa\\PRIMERO.TXT", "P", DATE, content("PRIMERO.TXT"))
        normal = fixtures.package(os.path.join(work, "paquetes", "RURAR-1005.EXE"), [first], version=10.05,
                                  target="RURAR")
        damaged = fixtures.package(os.path.join(work, "paquetes", "DANADO.EXE"),
                                   [first, ("Programa\\GRANDE.BIN", "P", DATE, os.urandom(200000))], version=10.05)
        readonly = os.path.join(work, "solo-lectura", "Programa", "RURAR.EXE")
        os.makedirs(os.path.dirname(readonly))
        shutil.copyfile(os.path.join(e2e.BIN, "versioned_7_25_0_0.exe"), readonly)
        # The Windows read-only attribute, set through the Windows API: we run as root, so
        # Unix permissions would not stop a write.
        fixtures.readonly(readonly)
        fixtures.make()
        self.addCleanup(lambda: (fixtures.readonly(readonly, False), fixtures.make()))
        with open(damaged, "r+b") as f:
            f.seek(-8 - 1000, os.SEEK_END)  # inside the last block, before the trailer
            byte = f.read(1)
            f.seek(-1, os.SEEK_CUR)
            f.write(bytes([byte[0] ^ 0xFF]))

        log = os.path.join(work, "solo-lectura.log")
        code, _ = self.run_silent(normal, "/S", "/LOG=" + windows_path(log),
                                  "/D=" + windows_path(os.path.join(work, "solo-lectura")), work=work)
        self.assertEqual(code, LOCKED)
        self.assertFalse(os.path.exists(os.path.join(work, "solo-lectura", "Programa", "PRIMERO.TXT")))
        lines = self.log_lines(log)
        self.assertIn(f"El Fichero {windows_path(readonly)} / es de Sólo Lectura. Instalación Cancelada", lines)
        self.assertEqual(lines[-1], "Código de salida 6: programa instalado de sólo lectura o en uso")

        log = os.path.join(work, "danado.log")
        folder = os.path.join(work, "danado")
        code, _ = self.run_silent(damaged, "/S", "/LOG=" + windows_path(log), "/D=" + windows_path(folder), work=work)
        self.assertEqual(code, BAD_PACKAGE)
        # Every block is checked before the first write: not even the first file is there.
        self.assertFalse(os.path.exists(os.path.join(folder, "Programa")))
        lines = self.log_lines(log)
        self.assertIn("Error en Programa\\GRANDE.BIN: CRC incorrecto: los datos dentro del archivo estan corrompidos",
                      lines)
        self.assertIn("Instalación Incorrecta", lines)
        self.assertEqual(lines[-1], "Código de salida 4: paquete no válido o dañado, clave errónea o falta un segmento")
        self.assertFalse(any(os.path.isdir(g) for g in e2e.program_groups()), "no shortcuts after a failure")

    def test_refused_arguments_install_nothing(self):
        work = e2e.scratch("silent-arguments")
        fixtures = e2e.Fixtures(work)
        package = fixtures.package(os.path.join(work, "paquetes", "RURAR-1005.EXE"),
                                   [("Programa\\NUEVO.TXT", "P", DATE, b"nuevo")], version=10.05)
        fixtures.make()
        folder = os.path.join(work, "RURAR")
        log = os.path.join(work, "instalar.log")
        # Links made on the Unix side: a second name of another file, and a symbolic link that
        # leads nowhere (Wine 8 shows it as no file at all; a symbolic link to an existing file
        # it shows as that file, with nothing that tells it apart, so that case is tested
        # natively only).
        e2e.write_file(os.path.join(work, "suyo.txt"), b"suyo")
        os.link(os.path.join(work, "suyo.txt"), os.path.join(work, "duro.log"))
        os.symlink("creado.txt", os.path.join(work, "roto.log"))
        refused = "No se puede escribir el registro: {} ({})"
        second_name, link = "el archivo tiene más de un nombre: enlaces duros", \
            "es un enlace simbólico o un punto de reanálisis: no se sigue"
        cases = [  # arguments, exit code, what the standard output starts with, the log's last line
            (["/S", "/X", "/LOG=" + windows_path(log), "/D=" + windows_path(folder)], BAD_ARGUMENTS,
             "Argumento no válido: /X", "Código de salida 2: argumentos no válidos, o el registro no se puede escribir"),
            (["/S", "/LOG=" + windows_path(log), "/D=RURAR"], FOLDER_REFUSED, "", "Código de salida 5: carpeta rechazada"),
            (["/S", "/LOG=" + windows_path(os.path.join(work, "no-existe", "a.log")), "/D=" + windows_path(folder)],
             BAD_ARGUMENTS, "No se puede escribir el registro: ", None),
            (["/S", "/?", "/D=" + windows_path(folder)], INSTALLED, "Uso: RURAR-1005.EXE [/S", None),
            (["/S", "/LOG=" + windows_path(os.path.join(work, "duro.log")), "/D=" + windows_path(folder)],
             BAD_ARGUMENTS, refused.format(windows_path(os.path.join(work, "duro.log")), second_name), None),
            (["/S", "/LOG=" + windows_path(os.path.join(work, "roto.log")), "/D=" + windows_path(folder)],
             BAD_ARGUMENTS, refused.format(windows_path(os.path.join(work, "roto.log")), link), None),
            # Without /S a refused line goes to the console too when there is one (here the
            # redirected output), and no window comes up.
            (["/FORCE"], BAD_ARGUMENTS, "/FORCE sólo vale con /S", None),
        ]
        for arguments, expected, output, last in cases:
            with self.subTest(arguments=arguments):
                if os.path.exists(log):
                    os.remove(log)
                code, out = self.run_silent(package, *arguments, work=work)
                self.assertEqual(code, expected, out)
                self.assertTrue(out.startswith(output), out)
                if expected == BAD_ARGUMENTS and output.startswith("Argumento"):
                    self.assertIn("\r\n0\tinstalado\r\n", out, "the usage with the exit codes follows")
                if last:
                    self.assertEqual(self.log_lines(log)[-1], last)
                self.assertFalse(os.path.exists(folder), "nothing installed")
        self.assertEqual(e2e.read_file(os.path.join(work, "suyo.txt")), b"suyo", "nothing written through a link")
        self.assertFalse(os.path.exists(os.path.join(work, "creado.txt")), "nothing created through a link")


class WindowArgumentsTest(e2e.InstallerTestCase):
    """Without /S: /? with no console shows the usage in a message box, and /D= replaces the
    folder the window proposes."""

    @classmethod
    def setUpClass(cls):
        if not os.environ.get("DISPLAY"):
            raise unittest.SkipTest("the window and the message box need a display")
        super().setUpClass()

    def test_usage_in_a_message_box(self):
        pid = self.driver.start(e2e.INSTALAR, "/?", detached=True)
        box = self.driver.find("#32770", e2e.APP_TITLE, pid, 30000)
        statics = [c["text"] for c in self.driver.controls(box) if c["class"].lower() == "static" and c["text"]]
        self.assertEqual(len(statics), 1)
        self.assertTrue(statics[0].startswith("Uso: instalar.exe [/S [/LOG=fichero] [/FORCE] [/KEY=clave]] "
                                              "[/D=carpeta]"), statics[0])
        self.assertIn("\n9\terror al escribir", statics[0])
        quor_e2e.screenshot("unattended-usage", self.driver.window(box)["rect"])
        self.driver.key(box, quor_e2e.VK_RETURN)
        self.assertEqual(self.driver.wait_exit(pid), 0)

    def test_the_folder_argument_replaces_the_proposal(self):
        work = e2e.scratch("window-folder")
        fixtures = e2e.Fixtures(work)
        package = fixtures.package(os.path.join(work, "paquetes", "VXMAESTRO.EXE"),
                                   [("LEEME.TXT", "", DATE, b"hola")], version=1)
        fixtures.make()
        pid = self.driver.start(package, "/D=D:\\Otra Carpeta\\Maestro")
        self.addCleanup(lambda: self.driver.running(pid) and self.driver.kill(pid))
        window = self.driver.find("TForm2", "", pid)
        self.assertEqual(self.text_of(window, e2e.E_DIR_PROGRAMA), "D:\\Otra Carpeta\\Maestro")


if __name__ == "__main__":
    unittest.main(verbosity=2)
