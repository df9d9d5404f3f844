#!/usr/bin/env python3
"""Start-up of real package copies under Wine: the announcement read from the archive header
and the file name, the folder each package kind proposes with and without the desktop
shortcuts of installed products, and the copies that cannot start."""
import json
import os
import shutil
import subprocess

import installer_e2e as e2e
import quor_e2e

E235 = 0xE235  # 21 January 2013
SEPTEMBER_5_2012 = (112 << 9) | (9 << 5) | 5

# File name, header fields -> LabelFecha, LabelVersion, LabelPrograma.
ANNOUNCEMENTS = [
    ("AEAT-390-12.EXE", dict(program_date=E235, version=1.2),
     ("21 de Enero del 2013", "Versión 1.20", "A.E.A.T. Modelo 390 (2012)")),
    ("AEAT-201-13.EXE", dict(program_date=SEPTEMBER_5_2012, version=10, update=e2e.UPDATE_MARKER),
     ("5 de Setiembre del 2012", "Versión 10.00", "Actualización A.E.A.T. Modelo 201 (2013)")),
    ("ACTUALIZA.EXE", dict(program_date=E235, version=10.05, update=e2e.UPDATE_MARKER),
     ("21 de Enero del 2013", "Versión 10.05", "Actualización ")),
    ("AEAT-MIPF-08.EXE", dict(program_date=E235, version=1),
     ("21 de Enero del 2013", "Versión 1.00", "A.E.A.T. Modelos 115 y 300 (2008)")),
    ("AEAT-MIPF-09.EXE", dict(program_date=E235, version=1),
     ("21 de Enero del 2013", "Versión 1.00", "A.E.A.T. Modelos 115 y 303 (2009)")),
    ("PAQUETE.EXE", dict(program_date=E235, version=0), ("21 de Enero del 2013", "", "")),
    ("socbiz2013.exe", dict(program_date=0), ("0 de  del 1900", "", "Sociedades Bizkaia")),
    ("VXW15-2013.EXE", dict(program_date=E235, version=2.5), ("21 de Enero del 2013", "Versión 2.50", "Tesorería")),
    # After 2027 the year bits go round: 2028 is stored as 0.
    ("VXW12-2028.EXE", dict(program_day="2028-03-01", version=1.5),
     ("1 de Marzo del 2028", "Versión 1.50", "Inmovilizado")),
]

RURAR_AT = "C:\\CONT\\RURAR\\Programa\\RURAR.EXE"
SOCEST_AT = "C:\\SOC\\RURAR\\Programa\\IMPEST.EXE"

# File name -> the folder proposed with no product shortcut on the desktop, with the
# accounting program's and the state corporate-tax program's shortcuts, and with the
# accounting program's alone.
PROPOSALS = [
    ("RURAR-1005.EXE", "C:\\QUOR\\RURAR", "C:\\CONT\\RURAR\\", "C:\\CONT\\RURAR\\"),
    ("AEAT-390-12.EXE", "C:\\QUOR\\ModulosAEAT\\", "C:\\CONT\\ModulosAEAT\\", "C:\\CONT\\ModulosAEAT\\"),
    ("AEAT-201-13.EXE", "C:\\QUOR\\ModulosAEAT\\", "C:\\SOC\\ModulosAEAT\\", "C:\\CONT\\ModulosAEAT\\"),
    ("VXMOTORDB.EXE", "C:\\QUOR\\Externos\\", "C:\\CONT\\Externos\\", "C:\\CONT\\Externos\\"),
    ("VXMAESTRO.EXE", "C:\\QUOR\\RURAR\\Programa\\Maestro\\", "C:\\CONT\\RURAR\\Programa\\Maestro\\",
     "C:\\CONT\\RURAR\\Programa\\Maestro\\"),
    ("BTRIEVE.EXE", "C:\\QUOR\\Btrieve\\", "C:\\CONT\\Btrieve\\", "C:\\CONT\\Btrieve\\"),
    ("VXBANCOS.EXE", "C:\\QUOR\\RURAR\\Datos\\", "C:\\CONT\\RURAR\\Datos\\", "C:\\CONT\\RURAR\\Datos\\"),
    ("socest2013.exe", "C:\\QUOR\\RURAR", "C:\\SOC\\RURAR\\", "C:\\CONT\\RURAR\\"),
    ("SOCEST-AEAT-201-13.EXE", "C:\\QUOR\\RURAR", "C:\\SOC\\RURAR\\", "C:\\CONT\\RURAR\\"),
]


class InstallerStartTest(e2e.InstallerTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.folder = e2e.scratch("start")
        fixtures = e2e.Fixtures(cls.folder)
        data = [("LEEME.TXT", "", "", "Paquete de prueba\r\n")]
        for name, header, _ in ANNOUNCEMENTS:
            fixtures.package(os.path.join(cls.folder, "announce", name), data, **header)
        for name, *_ in PROPOSALS:
            fixtures.package(os.path.join(cls.folder, "kind", name), data, program_date=E235, version=1)
        fixtures.package(os.path.join(cls.folder, "AEAT-MIPF-XX.EXE"), data, program_date=E235)
        fixtures.make()

    def setUp(self):
        e2e.clear_shortcuts()
        self.addCleanup(e2e.clear_shortcuts)
        for folder in ("CONT", "SOC"):
            self.addCleanup(shutil.rmtree, e2e.unix_path("C:\\" + folder), True)

    def start_all(self, folder, names):
        """Starts every copy at once and returns their windows by name."""
        pids = {name: self.driver.start(os.path.join(folder, name)) for name in names}
        for pid in pids.values():
            self.addCleanup(lambda p=pid: self.driver.running(p) and self.driver.kill(p))
        return {name: self.driver.find("TForm2", "", pid) for name, pid in pids.items()}

    def close_all(self, windows):
        for window in windows.values():
            self.driver.kill(self.driver.window(window)["pid"])

    def test_announcement_from_header_and_file_name(self):
        windows = self.start_all(os.path.join(self.folder, "announce"), [a[0] for a in ANNOUNCEMENTS])
        for name, _, expected in ANNOUNCEMENTS:
            with self.subTest(package=name):
                self.assertEqual(self.announcement(windows[name]), expected)
        window = windows["AEAT-390-12.EXE"]
        self.close_all({n: w for n, w in windows.items() if n != "AEAT-390-12.EXE"})
        self.wait_until(lambda: self.driver.window(window)["alpha"] == 255, "the window has faded in")
        self.shot("start-announcement", window)

    def test_quorpack_info_of_the_package_of_2028(self):
        package = os.path.join(self.folder, "announce", "VXW12-2028.EXE")
        # Output to a file: the Wine server keeps pipes open.
        out_path, err_path = (os.path.join(self.folder, "info-2028." + n) for n in ("out", "err"))
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            result = subprocess.run([quor_e2e.WINE_RUN, os.path.join(e2e.BIN, "quorpack.exe"), "info", "--json",
                                     quor_e2e.windows_path(package)], stdout=out, stderr=err,
                                    env=quor_e2e.wine_environment(), timeout=120)
        self.assertEqual(result.returncode, 0, e2e.read_file(err_path).decode(errors="replace"))
        info = json.loads(e2e.read_file(out_path))
        self.assertEqual(info["programDate"], {"day": 1, "month": 3, "year": 2028})

    def proposals(self, column):
        windows = self.start_all(os.path.join(self.folder, "kind"), [p[0] for p in PROPOSALS])
        for row in PROPOSALS:
            with self.subTest(package=row[0], shortcuts=column):
                self.assertEqual(self.text_of(windows[row[0]], e2e.E_DIR_PROGRAMA), row[column])
        self.close_all(windows)

    def installed(self, fixtures, target, name):
        e2e.write_file(e2e.unix_path(target), b"MZ")
        fixtures.link(target, name, quor_e2e.windows_path(e2e.desktop()) + "\\")

    def test_package_kind_without_shortcuts(self):
        self.proposals(1)

    def test_package_kind_with_the_installed_products_shortcuts(self):
        fixtures = e2e.Fixtures(e2e.scratch("start-links"))
        self.installed(fixtures, RURAR_AT, "RurarQuor")
        self.installed(fixtures, SOCEST_AT, "Sociedades Estatal Quor")
        fixtures.make()
        self.proposals(2)

    def test_package_kind_with_the_accounting_programs_shortcut_alone(self):
        # Form 201 goes beside the state corporate-tax program; without its shortcut the
        # accounting program's folder decides.
        fixtures = e2e.Fixtures(e2e.scratch("start-links"))
        self.installed(fixtures, RURAR_AT, "RurarQuor")
        fixtures.make()
        self.proposals(3)

    def test_a_copy_without_trailer_tells_the_bad_signature_and_ends(self):
        copy = os.path.join(self.folder, "RURAR-SIN-ARCHIVO.EXE")
        shutil.copyfile(e2e.INSTALAR, copy)
        pid = self.driver.start(copy)
        self.addCleanup(lambda: self.driver.running(pid) and self.driver.kill(pid))
        self.expect_error_box(pid, f'Firma Erronea: el archivo "{quor_e2e.windows_path(copy)}" no es valido',
                              shot="start-no-trailer")
        self.assertEqual(self.driver.wait_exit(pid), 0)

    def test_an_unsupported_platform_is_refused_before_the_package_is_opened(self):
        # Wine answers the version query of one program as an old system when told so: the
        # copy without an archive would show "Firma Erronea" if it were opened.
        name = "RURAR-PLATAFORMA.EXE"
        key = "HKCU\\Software\\Wine\\AppDefaults\\" + name
        subprocess.run([quor_e2e.WINE_RUN, "reg", "add", key, "/v", "Version", "/d", "win31", "/f"],
                       env=quor_e2e.wine_environment(), check=True, timeout=120, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        self.addCleanup(subprocess.run, [quor_e2e.WINE_RUN, "reg", "delete", key, "/f"],
                        env=quor_e2e.wine_environment(), timeout=120, stdout=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL)
        copy = os.path.join(self.folder, name)
        shutil.copyfile(e2e.INSTALAR, copy)
        pid = self.driver.start(copy)
        self.addCleanup(lambda: self.driver.running(pid) and self.driver.kill(pid))
        window = self.driver.find("TForm2", "", pid)
        dialog, text, buttons = self.message(pid)
        self.assertEqual(text, "Sistema Operativo NO Válido")
        self.assertEqual(sorted(buttons), ["Vale"])
        self.assertEqual(self.driver.window(dialog)["owner"], window, "owned by the shown window")
        quor_e2e.screenshot("start-platform-refused", self.driver.window(dialog)["rect"])
        self.answer(dialog, buttons, "Vale")
        # The program ends at once: an opened package would have stopped it with its error box.
        self.assertEqual(self.driver.wait_exit(pid), 0)

    def test_a_tax_form_name_without_year_digits_ends_with_the_conversion_error(self):
        pid = self.driver.start(os.path.join(self.folder, "AEAT-MIPF-XX.EXE"))
        self.addCleanup(lambda: self.driver.running(pid) and self.driver.kill(pid))
        self.expect_error_box(pid, "'XX' no es un valor entero válido")
        self.assertEqual(self.driver.wait_exit(pid), 0)


if __name__ == "__main__":
    quor_e2e.main()
