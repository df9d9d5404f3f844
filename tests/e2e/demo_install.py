#!/usr/bin/env python3
"""The demonstration's last stage: installs a package under Wine in the prefix WINEPREFIX.

    demo_install.py PACKAGE OUTPUT_FOLDER [--watch]

With --watch the package runs on the user's display and the user drives it. Otherwise it is
driven as a person would on the (virtual) display: it reads the announcement and the
proposed folder, presses "Instalar", answers every dialog with its default button (OK),
leaves with "Salir", and keeps screenshots of the window before, during and after the
installation in OUTPUT_FOLDER. Either way it then prints the installed tree, the shortcuts
written (read with lnkinfo) and the internet shortcut."""
import argparse
import io
import os
import subprocess
import sys
import time
import unittest

import installer_e2e as e2e
import quor_e2e

SHOTS = ("01-antes", "02-durante", "03-despues")


def print_tree(root):
    print(f"\nInstalado en {root}:")
    for folder, folders, files in sorted(os.walk(root)):
        folders.sort()
        depth = os.path.relpath(folder, root).count(os.sep) + (folder != root)
        if folder != root:
            print("  " * depth + os.path.basename(folder) + "/")
        for name in sorted(files):
            size = os.path.getsize(os.path.join(folder, name))
            print("  " * (depth + 1) + f"{name}  ({size} bytes)")


def print_shortcuts():
    links = [os.path.join(e2e.desktop(), n) for n in sorted(os.listdir(e2e.desktop())) if n.lower().endswith(".lnk")]
    for group in e2e.program_groups():
        if os.path.isdir(group):
            links += [os.path.join(group, n) for n in sorted(os.listdir(group))]
    print("\nAccesos directos escritos:")
    for path in links:
        print(f"  {path}")
        if path.lower().endswith(".lnk"):
            for field, value in e2e.lnk_fields(path).items():
                print(f"      {field}: {value}")
        else:
            for line in e2e.read_file(path).decode("cp1252").split():
                print(f"      {line}")
    if not links:
        print("  (ninguno)")


class Demo(quor_e2e.DriverTestCase):
    """Drives the installer; a test case only for its waits and dialog helpers."""
    package = None
    output = None

    def runTest(self):
        pid = self.driver.start(self.package)
        window = self.driver.find("TForm2", "", pid)
        self.wait_until(lambda: self.driver.window(window)["alpha"] == 255, "the window has faded in", 20)
        controls = e2e.by_path(self.driver.controls(window))
        fecha, version, programa = (controls["Panel1/Panel2/" + n]["text"]
                                    for n in ("LabelFecha", "LabelVersion", "LabelPrograma"))
        print(f"Ventana: {fecha} | {version} | {programa or '(sin nombre de paquete)'}")
        print(f"Carpeta propuesta: {controls[e2e.E_DIR_PROGRAMA]['text']}")
        self.shot(SHOTS[0], window)

        print('Pulsa "Instalar"')
        self.driver.click(controls[e2e.B_INSTALAR]["hwnd"])
        while True:
            dialog, text, kind = self.next_dialog(pid)
            if kind == "TMessageForm" and not self.shots_taken:
                # The install view stays up while the result is shown: the sample package
                # extracts faster than a screenshot is taken.
                self.shot(SHOTS[1], window)
                self.shots_taken = True
            print(f"Mensaje «{self.driver.window(dialog)['text']}»: {text}")
            self.driver.key(dialog, quor_e2e.VK_RETURN)  # its default button: OK
            self.driver.wait_gone(dialog)
            if text in ("Instalación Finalizada", "Instalación Incorrecta") or kind == "#32770":
                break
        self.wait_until(lambda: e2e.by_path(self.driver.controls(window))[e2e.B_CANCELAR]["text"] == "Salir",
                        "the window is back in the idle view", 30)
        self.shot(SHOTS[2], window)

        print('Pulsa "Salir"')
        self.driver.click(e2e.by_path(self.driver.controls(window))[e2e.B_CANCELAR]["hwnd"])
        dialog, text, _ = self.next_dialog(pid)
        print(f"Mensaje «{self.driver.window(dialog)['text']}»: {text}")
        self.driver.key(dialog, quor_e2e.VK_RETURN)
        print(f"El instalador termina con el código {self.driver.wait_exit(pid, 30000)}")

    shots_taken = False

    def next_dialog(self, pid):
        """The next message dialog or system message box of the installer, once active."""
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline:
            for kind in ("TMessageForm", "#32770"):
                dialog = self.driver.try_find(kind, "", pid, 200)
                if dialog:
                    self.wait_active(dialog)
                    texts = [c["text"] for c in self.driver.controls(dialog)
                             if c["class"].lower() == "static" and c["text"]]
                    return dialog, " ".join(t.replace("\r\n", " ") for t in texts), kind
        self.fail("no dialog from the installer")

    def shot(self, name, window):
        crop = quor_e2e.screenshot(name, self.driver.window(window)["rect"])
        target = os.path.join(self.output, name + ".png")
        os.replace(crop, target)
        os.remove(os.path.join(quor_e2e.SCREENSHOTS, name + "-screen.png"))
        print(f"Captura: {target}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("package")
    parser.add_argument("output")
    parser.add_argument("--watch", action="store_true")
    args = parser.parse_args()
    package, output = os.path.abspath(args.package), os.path.abspath(args.output)
    if args.watch:
        # The user's window manager manages the windows (a headless run lets Wine do it).
        stamp = os.path.join(e2e.prefix(), ".quor-e2e-unmanaged")
        if os.path.exists(stamp):
            for value in ("Decorated", "Managed"):
                subprocess.run([quor_e2e.WINE_RUN, "reg", "delete", r"HKCU\Software\Wine\X11 Driver", "/v", value,
                                "/f"], env=quor_e2e.wine_environment(), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, check=False)
            os.remove(stamp)
        print("La ventana del instalador está en la pantalla: instala y sal con \"Salir\".")
        subprocess.run([quor_e2e.WINE_RUN, package], env=quor_e2e.wine_environment(), check=False)
    else:
        quor_e2e.SCREENSHOTS = output
        Demo.package, Demo.output = package, output
        report = io.StringIO()
        result = unittest.TextTestRunner(stream=report, verbosity=0).run(unittest.TestSuite([Demo()]))
        if not result.wasSuccessful():
            sys.exit("La instalación guiada falló:\n" + report.getvalue())
    print_tree(e2e.unix_path("C:\\QUOR\\RURAR"))
    print_shortcuts()


if __name__ == "__main__":
    main()
