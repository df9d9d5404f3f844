#!/usr/bin/env python3
"""The message dialog, driven as a person would: found on the screen, its controls read,
answered with Enter, Escape, F10, Tab and the close box."""
import os
import subprocess
import tempfile

import quor_e2e
from quor_e2e import VK_ESCAPE, VK_F10, VK_RETURN, VK_TAB, WM_SYSCOMMAND, SC_CLOSE

SHOW_DIALOG = os.path.join(quor_e2e.E2E_BIN, "show_dialog.exe")
BS_DEFPUSHBUTTON = 1
APP_TITLE = "Instalación Rurar Quor"
CONFIRMATION, CUSTOM, ERROR = 3, 4, 1


class MessageDialogTest(quor_e2e.DriverTestCase):
    def show(self, text, kind, buttons, caption, owner="none", f10="-", default_index=0):
        """Starts a dialog; returns the program's pid, the dialog window and its output file."""
        output = tempfile.NamedTemporaryFile(prefix="dialog-", suffix=".txt", delete=False).name
        self.addCleanup(os.unlink, output)
        arguments = subprocess.list2cmdline([text, str(kind), buttons, caption, owner, f10, str(default_index)])
        pid = self.driver.start(SHOW_DIALOG, arguments, output=output)
        return pid, self.find_dialog(pid), output

    def answer(self, pid, dialog, vk):
        self.driver.key(dialog, vk)
        return self.driver.wait_exit(pid)

    def test_ok_and_cancel_layout_and_keys(self):
        for key, expected in [(VK_RETURN, 1), (VK_ESCAPE, 2)]:
            with self.subTest(key=key):
                pid, dialog, _ = self.show("Confirma Salida del Instalador", CONFIRMATION, "OK+Cancel",
                                           "Instalador Rurar")
                window = self.driver.window(dialog)
                self.assertEqual(window["text"], "Instalador Rurar")
                buttons, texts, icons = self.dialog_parts(dialog)
                self.assertEqual(sorted(buttons), ["Cancelar", "Vale"])
                vale, cancelar = buttons["Vale"], buttons["Cancelar"]
                self.assertLess(vale["rect"][0] + vale["rect"][2], cancelar["rect"][0], "Vale is left of Cancelar")
                self.assertEqual(vale["rect"][1], cancelar["rect"][1])
                self.assertEqual(vale["rect"][2:], cancelar["rect"][2:])
                self.assertEqual(vale["style"] & 0xF, BS_DEFPUSHBUTTON, "Vale is the default button")
                self.assertNotEqual(cancelar["style"] & 0xF, BS_DEFPUSHBUTTON)
                self.assertEqual([t["text"] for t in texts], ["Confirma Salida del Instalador"])
                self.assertEqual(len(icons), 1)
                self.assertEqual(icons[0]["rect"][2:], [32, 32])
                # The text stands right of the icon; the buttons below both, centred.
                self.assertGreater(texts[0]["rect"][0], icons[0]["rect"][0] + 32)
                self.assertGreater(vale["rect"][1], icons[0]["rect"][1] + 32)
                client_width = window["client"][0]
                group_left = vale["rect"][0]
                group_right = cancelar["rect"][0] + cancelar["rect"][2]
                self.assertLessEqual(abs(group_left - (client_width - group_right)), 1)
                if key == VK_RETURN:
                    quor_e2e.screenshot("dialog-ok-cancel", window["rect"])
                self.assertEqual(self.answer(pid, dialog, key), expected)

    def test_help_is_left_out(self):
        # The program ships no help: asked for, the "Help" button is not shown.
        pid, dialog, _ = self.show("Pregunta", CONFIRMATION, "Yes+No+Help", "Instalador Rurar")
        buttons, _, _ = self.dialog_parts(dialog)
        self.assertEqual(sorted(buttons), ["&No", "&Sí"])
        self.assertEqual(self.answer(pid, dialog, VK_RETURN), 6)

    def test_ok_alone_escape_gives_ok(self):
        pid, dialog, _ = self.show("Instalación Finalizada", CONFIRMATION, "OK", "Instalador Rurar")
        buttons, _, _ = self.dialog_parts(dialog)
        self.assertEqual(list(buttons), ["Vale"])
        self.assertEqual(self.answer(pid, dialog, VK_ESCAPE), 1)

    def test_other_button_sets(self):
        # Yes/No: Yes is the default and No the cancel button. Abort/Retry/Ignore: Retry is the
        # default and there is no cancel button, so Escape does nothing.
        pid, dialog, _ = self.show("Pregunta", CONFIRMATION, "Yes+No", "Instalador Rurar")
        buttons, _, _ = self.dialog_parts(dialog)
        self.assertEqual(sorted(buttons), ["&No", "&Sí"])
        self.assertEqual(self.answer(pid, dialog, VK_ESCAPE), 7)
        pid, dialog, _ = self.show("Pregunta", CONFIRMATION, "Yes+No", "Instalador Rurar")
        self.assertEqual(self.answer(pid, dialog, VK_RETURN), 6)

        pid, dialog, _ = self.show("Fallo", ERROR, "Abort+Retry+Ignore", "Instalador Rurar")
        buttons, _, _ = self.dialog_parts(dialog)
        order = sorted(buttons.values(), key=lambda b: b["rect"][0])
        self.assertEqual([b["text"] for b in order], ["&Abortar", "&Reintentar", "&Ignorar"])
        self.driver.key(dialog, VK_ESCAPE)  # no cancel button: the Enter after it still finds the dialog
        self.assertEqual(self.answer(pid, dialog, VK_RETURN), 4)

    def test_empty_caption_gives_the_application_title(self):
        pid, dialog, _ = self.show("No se puede abrir el archivo", ERROR, "OK", "")
        self.assertEqual(self.driver.window(dialog)["text"], APP_TITLE)
        self.assertEqual(self.answer(pid, dialog, VK_RETURN), 1)

    def test_long_text_wraps_at_half_the_screen(self):
        words = " ".join(f"palabra{i:03d}" for i in range(120))
        pid, dialog, _ = self.show(words, CONFIRMATION, "OK+Cancel", "Instalador Rurar")
        window = self.driver.window(dialog)
        _, texts, icons = self.dialog_parts(dialog)
        screen_width = window["screen"][0]
        text = texts[0]
        self.assertEqual(text["text"], words)
        self.assertLessEqual(text["rect"][2], screen_width // 2)
        self.assertGreater(text["rect"][2], screen_width // 2 - 80, "lines fill the half screen")
        self.assertGreater(text["rect"][3], 3 * icons[0]["rect"][3] // 2, "several lines high")
        self.assertLess(window["rect"][2], screen_width // 2 + 150, "the dialog grows in height, not in width")
        quor_e2e.screenshot("dialog-long-text", window["rect"])
        self.assertEqual(self.answer(pid, dialog, VK_RETURN), 1)

    def test_empty_line_and_custom_kind_without_icon(self):
        pid, dialog, _ = self.show("Uno", CONFIRMATION, "OK", "Instalador Rurar")
        _, one_line, icons = self.dialog_parts(dialog)
        margin = icons[0]["rect"][0]
        self.answer(pid, dialog, VK_RETURN)

        pid, dialog, _ = self.show("Uno\\n\\nDos", CUSTOM, "OK", "Instalador Rurar")
        _, texts, icons = self.dialog_parts(dialog)
        self.assertEqual(icons, [])
        self.assertEqual(texts[0]["text"], "Uno\r\n\r\nDos")
        self.assertEqual(texts[0]["rect"][0], margin, "without an icon the text starts at the margin")
        self.assertGreaterEqual(texts[0]["rect"][3], 3 * one_line[0]["rect"][3], "the empty line is kept")
        quor_e2e.screenshot("dialog-custom", self.driver.window(dialog)["rect"])
        self.assertEqual(self.answer(pid, dialog, VK_RETURN), 1)

    def test_close_box_gives_2(self):
        pid, dialog, _ = self.show("Instalación Incorrecta", CONFIRMATION, "OK", "Instalador Rurar")
        self.driver.post(dialog, WM_SYSCOMMAND, SC_CLOSE, 0)
        self.assertEqual(self.driver.wait_exit(pid), 2)

    def test_f10_is_swallowed_or_means_yes(self):
        pid, dialog, _ = self.show("Pregunta", CONFIRMATION, "OK+Cancel", "Instalador Rurar")
        self.driver.key(dialog, VK_F10)  # swallowed: the Enter after it still finds the dialog
        self.assertEqual(self.answer(pid, dialog, VK_RETURN), 1)
        pid, dialog, _ = self.show("Pregunta", CONFIRMATION, "OK+Cancel", "Instalador Rurar", f10="f10yes")
        self.assertEqual(self.answer(pid, dialog, VK_F10), 6)

    def test_tab_moves_the_focus_and_enter_presses_the_focused_button(self):
        pid, dialog, _ = self.show("Cancelar Instalación", CONFIRMATION, "OK+Cancel", "Instalador Rurar")
        buttons, _, _ = self.dialog_parts(dialog)
        self.wait_until(lambda: self.driver.focus(dialog)["focus"] == buttons["Vale"]["hwnd"], "Vale has the focus")
        self.driver.key(dialog, VK_TAB)
        self.wait_until(lambda: self.driver.focus(dialog)["focus"] == buttons["Cancelar"]["hwnd"],
                        "Tab moves the focus to Cancelar")
        self.assertEqual(self.answer(pid, dialog, VK_RETURN), 2)

    def test_centred_on_its_owner_and_topmost_owner_handled(self):
        pid, dialog, output = self.show("Instalación Finalizada", CONFIRMATION, "OK", "Instalador Rurar",
                                        owner="topmost")
        window = self.driver.window(dialog)
        owner = self.driver.window(window["owner"])
        self.assertEqual(owner["text"], "Propietario")
        ox, oy, ow, oh = owner["rect"]
        dx, dy, dw, dh = window["rect"]
        self.assertLessEqual(abs((ox + ow / 2) - (dx + dw / 2)), 1)
        self.assertLessEqual(abs((oy + oh / 2) - (dy + dh / 2)), 1)
        WS_EX_TOPMOST = 0x8
        self.assertFalse(owner["exstyle"] & WS_EX_TOPMOST, "the owner steps down while the dialog is up")
        self.assertEqual(self.answer(pid, dialog, VK_RETURN), 1)
        with open(output) as f:
            printed = f.read()
        self.assertIn("owner_topmost_before=1", printed)
        self.assertIn("owner_topmost_after=1", printed, "and is topmost again afterwards")


class ErrorBoxTest(quor_e2e.DriverTestCase):
    """A failure inside a window callback never ends the program: the standard error box
    shows its text, titled with the application title; the silent abort shows nothing."""

    def test_failure_in_a_click_handler(self):
        pid = self.driver.start(os.path.join(quor_e2e.E2E_BIN, "handler_errors.exe"))
        self.addCleanup(lambda: self.driver.running(pid) and self.driver.kill(pid))
        window = self.driver.find("TPruebaErrores", "", pid)
        named = self.driver.named(window)

        self.driver.click(named["bAbortar"]["hwnd"])
        self.assertIsNone(self.driver.try_find("#32770", "", pid, 1500), "the silent abort shows nothing")

        self.driver.click(named["bFallo"]["hwnd"])
        box = self.driver.find("#32770", APP_TITLE, pid)
        texts = [c["text"] for c in self.driver.controls(box)]
        self.assertIn("No se puede escribir el archivo C:\\Año\\a.txt", texts)
        quor_e2e.screenshot("error-box", self.driver.window(box)["rect"])
        self.driver.key(box, VK_RETURN)
        self.driver.wait_gone(box)
        self.assertTrue(self.driver.running(pid), "the program goes on")
        self.wait_active(window)


if __name__ == "__main__":
    quor_e2e.main()
