#!/usr/bin/env python3
"""The installer's window under Wine: its layout control by control, the fade-in, the
keyboard, dragging by the background, and closing after confirmation."""
import os
import time

import installer_e2e
from installer_e2e import by_path
import quor_e2e
from quor_e2e import SC_CLOSE, VK_ESCAPE, VK_RETURN, VK_TAB, WM_SYSCOMMAND

WS_POPUP, WS_CAPTION, WS_THICKFRAME = 0x80000000, 0x00C00000, 0x00040000
WS_EX_LAYERED = 0x00080000
GUI_INMOVESIZE = 0x2
BS_DEFPUSHBUTTON = 1
DIRECTORY = " Introduzca Nombre Directorio "

# Every control of the window: path of component names from the window, class, position and
# size within its parent, text, enabled.
LAYOUT = [
    ("Panel1", "TPanel", (0, 0, 553, 401), "", True),
    ("Panel1/Panel2", "TPanel", (1, 1, 551, 399), "", True),
    ("Panel1/Panel2/Image1", "TImage", (1, 1, 549, 397), "", True),
    ("Panel1/Panel2/LabelFecha", "Static", (200, 65, 340, 20), "21 de Enero del 2013", True),
    ("Panel1/Panel2/LabelVersion", "Static", (200, 85, 340, 20), "Versión 10.05", True),
    ("Panel1/Panel2/LabelPrograma", "Static", (10, 368, 225, 25), "Tesorería", True),
    ("Panel1/Panel2/PanelFrame", "TPanel", (200, 114, 340, 245), "", True),
    ("Panel1/Panel2/bInstalar", "Button", (375, 369, 75, 25), "Instalar", True),
    ("Panel1/Panel2/bCancelar", "Button", (464, 369, 75, 25), "Salir", True),
    ("Panel1/Panel2/PanelFrame/FFramePrograma", "TFFramePrograma", (0, 0, 340, 245), "", True),
    ("Panel1/Panel2/PanelFrame/FFramePrograma/gbEditPrograma", "TGroupBox", (10, 90, 320, 49), DIRECTORY, True),
    ("Panel1/Panel2/PanelFrame/FFramePrograma/gbEditPrograma/lbEditPrograma", "Static", (8, 0, 144, 13), DIRECTORY,
     True),
    ("Panel1/Panel2/PanelFrame/FFramePrograma/gbEditPrograma/eDirPrograma", "Edit", (12, 17, 271, 21),
     "C:\\QUOR\\RURAR", True),
    ("Panel1/Panel2/PanelFrame/FFramePrograma/gbEditPrograma/bDir", "TSpeedButton", (288, 16, 23, 24), "", True),
    ("Panel1/Panel2/PanelFrame/FFrameInstalar", "TFFrameInstalar", (0, 0, 340, 245), "", False),
    ("Panel1/Panel2/PanelFrame/FFrameInstalar/gbInstalar1", "TGroupBox", (10, 40, 320, 49), DIRECTORY, True),
    ("Panel1/Panel2/PanelFrame/FFrameInstalar/gbInstalar1/lbDirInstalar", "Static", (8, 0, 144, 13), DIRECTORY, False),
    ("Panel1/Panel2/PanelFrame/FFrameInstalar/gbInstalar1/eDirInstalar", "Edit", (12, 17, 271, 21), "C:\\QUOR\\RURAR",
     False),
    ("Panel1/Panel2/PanelFrame/FFrameInstalar/gbInstalar1/bDir", "TSpeedButton", (288, 16, 23, 24), "", False),
    ("Panel1/Panel2/PanelFrame/FFrameInstalar/gbInstalar2", "TGroupBox", (10, 105, 320, 107), " INSTALANDO PROGRAMA ",
     True),
    ("Panel1/Panel2/PanelFrame/FFrameInstalar/gbInstalar2/Label1", "Static", (8, 0, 140, 13), " INSTALANDO PROGRAMA ",
     True),
    ("Panel1/Panel2/PanelFrame/FFrameInstalar/gbInstalar2/stDe", "Static", (11, 23, 300, 13), "Extrayendo de:", True),
    ("Panel1/Panel2/PanelFrame/FFrameInstalar/gbInstalar2/stCopiar", "Static", (22, 41, 61, 17), "Copiando a:", True),
    ("Panel1/Panel2/PanelFrame/FFrameInstalar/gbInstalar2/stText", "Static", (85, 42, 219, 17), "", True),
    ("Panel1/Panel2/PanelFrame/FFrameInstalar/gbInstalar2/ProgressBar1", "msctls_progress32", (16, 64, 289, 16), "",
     True),
]


class MainWindowTest(quor_e2e.DriverTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        installer_e2e.clear_shortcuts()  # the proposal is then the default folder
        folder = installer_e2e.scratch("window")
        fixtures = installer_e2e.Fixtures(folder)
        cls.package = fixtures.package(os.path.join(folder, "VXW15-1005.EXE"), [("LEEME.TXT", "", "", "hola")],
                                       program_date=0xE235, version=10.05)
        fixtures.make()

    def start_installer(self):
        pid = self.driver.start(self.package)
        window = self.driver.find("TForm2", "", pid)
        self.addCleanup(lambda: self.driver.running(pid) and self.driver.kill(pid))
        return pid, window

    def confirm_dialog(self, pid, window, text):
        """The confirmation the window asks: its text, caption, buttons and owner."""
        dialog = self.find_dialog(pid)
        info = self.driver.window(dialog)
        self.assertEqual(info["text"], "Instalador Rurar")
        self.assertEqual(info["owner"], window)
        buttons, texts, icons = self.dialog_parts(dialog)
        self.assertEqual([t["text"] for t in texts], [text])
        self.assertEqual(sorted(buttons), ["Cancelar", "Vale"])
        self.assertEqual(len(icons), 1)
        return dialog, buttons

    def test_layout_control_by_control(self):
        pid, window = self.start_installer()
        info = self.driver.window(window)
        self.assertEqual(info["client"], [553, 401])
        self.assertEqual(info["rect"][2:], [553, 401], "no border, no title bar")
        self.assertTrue(info["style"] & WS_POPUP)
        self.assertFalse(info["style"] & (WS_CAPTION | WS_THICKFRAME))
        self.assertTrue(info["exstyle"] & WS_EX_LAYERED)
        self.assertEqual(info["text"], " Instalación Contabilidad Quor Windows")
        screen_w, screen_h = info["screen"]
        self.assertEqual(info["rect"][:2], [(screen_w - 553) // 2, (screen_h - 401) // 2], "centred on the screen")

        controls = self.driver.controls(window)
        paths = by_path(controls)
        for path, cls, rect, text, enabled in LAYOUT:
            with self.subTest(control=path):
                self.assertTrue(path in paths, f"{path} is missing")
                c = paths[path]
                self.assertEqual(c["class"].lower(), cls.lower())
                self.assertEqual(c["prect"], list(rect))
                self.assertEqual(c["text"], text)
                self.assertEqual(c["enabled"], enabled)
                self.assertTrue(c["visible"])
        self.assertEqual(len(controls), len(LAYOUT), "no control beyond the layout")
        # Place in the window of a control of the inner panel: one pixel further.
        self.assertEqual(paths["Panel1/Panel2/LabelFecha"]["rect"], [201, 66, 340, 20])

        # The program frame lies in front of the install frame; "Instalar" is the default button.
        order = [c["name"] for c in controls if c["name"].startswith("FFrame")]
        self.assertEqual(order, ["FFramePrograma", "FFrameInstalar"])
        self.assertEqual(paths["Panel1/Panel2/bInstalar"]["style"] & 0xF, BS_DEFPUSHBUTTON)
        self.assertNotEqual(paths["Panel1/Panel2/bCancelar"]["style"] & 0xF, BS_DEFPUSHBUTTON)
        quor_e2e.screenshot("main-window", info["rect"])

        # Tab order: the folder entry, "Instalar", "Salir", and round again.
        edit = paths["Panel1/Panel2/PanelFrame/FFramePrograma/gbEditPrograma/eDirPrograma"]["hwnd"]
        expected = [paths["Panel1/Panel2/bInstalar"]["hwnd"], paths["Panel1/Panel2/bCancelar"]["hwnd"], edit]
        self.wait_until(lambda: self.driver.focus(window)["focus"] == edit, "the folder entry has the focus")
        for hwnd in expected:
            self.driver.key(window, VK_TAB)
            self.wait_until(lambda: self.driver.focus(window)["focus"] == hwnd, f"Tab moves the focus to {hwnd}")

    def test_fades_in_to_opaque(self):
        pid, window = self.start_installer()
        values = self.driver.sample_alpha(window, pid, 10000, stop=255)
        self.assertEqual(values[-1], 255)
        self.assertTrue(set(values) <= {0, 40, 80, 120, 160, 200, 240, 255}, values)
        self.assertEqual(values, sorted(values))
        self.assertGreaterEqual(len(values), 4, f"the fade goes by steps: {values}")

    def test_salir_asks_and_cancel_keeps_the_window_then_ok_fades_out_and_ends(self):
        pid, window = self.start_installer()
        self.driver.sample_alpha(window, pid, 10000, stop=255)
        named = self.driver.named(window)
        self.driver.click(named["bCancelar"]["hwnd"])
        dialog, buttons = self.confirm_dialog(pid, window, "Confirma Salida del Instalador")
        quor_e2e.screenshot("main-window-confirm-exit", self.driver.window(window)["rect"])
        self.driver.click(buttons["Cancelar"]["hwnd"])
        self.driver.wait_gone(dialog)
        self.wait_active(window)
        self.assertTrue(self.driver.running(pid))
        self.assertTrue(self.driver.window(window)["visible"])

        self.driver.click(named["bCancelar"]["hwnd"])
        dialog, buttons = self.confirm_dialog(pid, window, "Confirma Salida del Instalador")
        self.driver.click(buttons["Vale"]["hwnd"])
        values = self.driver.sample_alpha(window, pid, 10000)
        self.assertEqual(self.driver.wait_exit(pid), 0)
        self.assertTrue(set(values) <= {255, 215, 175, 135, 95, 55, 15, 0}, values)
        self.assertEqual(values, sorted(values, reverse=True))
        self.assertGreaterEqual(len(values), 4, f"the fade goes by steps: {values}")

    def test_escape_and_the_close_command_ask_the_same(self):
        pid, window = self.start_installer()
        for ask in (lambda: self.driver.key(window, VK_ESCAPE),
                    lambda: self.driver.post(window, WM_SYSCOMMAND, SC_CLOSE, 0)):
            ask()
            dialog, _ = self.confirm_dialog(pid, window, "Confirma Salida del Instalador")
            self.driver.key(dialog, VK_ESCAPE)  # Escape in the dialog is its "Cancelar"
            self.driver.wait_gone(dialog)
            self.wait_active(window)
            self.assertTrue(self.driver.running(pid))
        self.driver.key(window, VK_ESCAPE)
        dialog, _ = self.confirm_dialog(pid, window, "Confirma Salida del Instalador")
        self.driver.key(dialog, VK_RETURN)
        self.assertEqual(self.driver.wait_exit(pid), 0)

    def test_dragging_by_the_background_and_labels_but_not_the_frames(self):
        # The left button: the window follows the pointer until the button is released.
        pid, window = self.start_installer()
        paths = by_path(self.driver.controls(window))
        moved_from = self.driver.window(window)["rect"][:2]
        for name, x, y in [("Image1", 60, 200), ("LabelFecha", 20, 10), ("LabelVersion", 300, 10),
                           ("LabelPrograma", 20, 12)]:
            with self.subTest(drag=name):
                self.assertTrue(self.drag(window, paths["Panel1/Panel2/" + name]["hwnd"], x, y, 30, 20))
                self.wait_until(lambda: self.driver.window(window)["rect"][:2] == [moved_from[0] + 30, moved_from[1] + 20],
                                f"the window follows the pointer from {name}")
                moved_from = self.driver.window(window)["rect"][:2]
        frame = paths["Panel1/Panel2/PanelFrame/FFramePrograma"]
        self.assertFalse(self.drag(window, frame["hwnd"], 20, 20, 30, 20), "the frames do not start a drag")
        self.assertEqual(self.driver.window(window)["rect"][:2], moved_from)
        quor_e2e.screenshot("main-window-moved", self.driver.window(window)["rect"])

    def test_any_mouse_button_starts_the_move(self):
        # With another button than the left one the platform's move loop keeps going after
        # the release; Escape ends it, leaving the window where it was.
        pid, window = self.start_installer()
        paths = by_path(self.driver.controls(window))
        where = self.driver.window(window)["rect"][:2]
        for name, button in [("LabelVersion", "right"), ("LabelPrograma", "middle"), ("Image1", "right")]:
            with self.subTest(press=name, button=button):
                left, top = self.driver.window(paths["Panel1/Panel2/" + name]["hwnd"])["client_origin"]
                self.driver.mouse(0, left + 20, top + 10, button, "move")
                self.driver.mouse(0, left + 20, top + 10, button, "down")
                self.wait_until(lambda: self.driver.focus(window)["flags"] & GUI_INMOVESIZE, "the move starts")
                self.driver.mouse(0, left + 20, top + 10, button, "up")
                self.driver.key(window, VK_ESCAPE)
                self.wait_until(lambda: not self.driver.focus(window)["flags"] & GUI_INMOVESIZE, "the move ends")
                self.assertEqual(self.driver.window(window)["rect"][:2], where)
        self.assertIsNone(self.driver.try_find("TMessageForm", "", pid, 1000), "the Escape went to the move")

    def drag(self, window, hwnd, x, y, dx, dy):
        """Presses the left button at client point x, y of hwnd, moves the pointer by dx, dy
        and releases it; True when the press started moving the window."""
        left, top = self.driver.window(hwnd)["client_origin"]
        x, y = left + x, top + y
        self.driver.mouse(0, x, y, "left", "move")
        self.driver.mouse(0, x, y, "left", "down")
        moving = lambda: self.driver.focus(window)["flags"] & GUI_INMOVESIZE
        deadline = time.monotonic() + 2
        while not moving() and time.monotonic() < deadline:
            time.sleep(0.05)
        started = bool(moving())
        for step in range(1, 6):
            self.driver.mouse(0, x + dx * step // 5, y + dy * step // 5, "left", "move")
        self.driver.mouse(0, x + dx, y + dy, "left", "up")
        self.wait_until(lambda: not moving(), "the move has ended")
        return started

if __name__ == "__main__":
    quor_e2e.main()
