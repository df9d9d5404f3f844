#!/usr/bin/env python3
"""The extractor's own dialogs on Win32 (engine_dialog.exe shows one with the component's
texts): every label, edit and button a real child window, centred on the desktop, owned by
the active window, and each button giving its answer."""
import os

import installer_e2e as e2e
import quor_e2e
from quor_e2e import VK_ESCAPE, VK_RETURN

ENGINE_DIALOG = os.path.join(quor_e2e.E2E_BIN, "engine_dialog.exe")
ES_PASSWORD = 0x20
# The existing file's path of 50 characters or more is shortened; the entry's is not.
OVERWRITE_TEXTS = ["Reemplazar :", "C:\\QUOR\\...\\Trimestrales\\RESUMEN-ANUAL.DAT",
                   "1.234.567 bytes  01/06/2012 08:30:00",
                   "Con :", "Programa\\Informes\\Trimestrales\\RESUMEN-ANUAL.DAT",
                   "2.048 bytes  21/01/2013 12:00:00"]
ERROR_TEXTS = ["Error :", "No puedo crear el Archivo C:\\QUOR\\RURAR\\Programa\\RURAR.EXE", "Archivo :",
               "Programa\\RURAR.EXE", "5.242.880 bytes  21/01/2013 12:00:00", "¿ Desea continuar ?"]
ERROR = ERROR_TEXTS[1]


class EngineDialogsTest(quor_e2e.DriverTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.work = e2e.scratch("engine-dialogs")

    def show(self, case, *arguments):
        """Starts the program; returns its pid, the dialog and its output file."""
        output = os.path.join(self.work, case + ".txt")
        quoted = " ".join(f'"{a}"' for a in arguments)
        pid = self.driver.start(ENGINE_DIALOG, quoted, "", output)
        self.addCleanup(lambda: self.driver.running(pid) and self.driver.kill(pid))
        return pid, output

    def dialog(self, pid, title, texts, buttons, shot=None):
        """The dialog's title, owner, place, labels and buttons; returns its controls."""
        dialog = self.driver.find("#32770", title, pid)
        self.wait_active(dialog)
        info = self.driver.window(dialog)
        owner = self.driver.find("QuorEngineDialogOwner", "Propietario", pid)
        self.assertEqual(info["owner"], owner, "owned by the active window")
        width, height = info["rect"][2:]
        screen_w, screen_h = info["screen"]
        self.assertEqual(info["rect"][:2], [(screen_w - width) // 2, (screen_h - height) // 2],
                         "centred on the desktop")
        controls = self.driver.controls(dialog)
        self.assertEqual([c["text"] for c in controls if c["class"].lower() == "static"], texts)
        found = {c["text"]: c for c in controls if c["class"].lower() == "button"}
        self.assertEqual(list(found), buttons)
        if shot:
            quor_e2e.screenshot(shot, info["rect"])
        return dialog, found, controls

    def answer_of(self, pid, output):
        self.assertEqual(self.driver.wait_exit(pid), 0)
        with open(output, encoding="utf-8") as f:
            return f.read().strip()

    def test_input_and_password_prompts(self):
        # Kind, the value shown first, what is typed, how it is answered, the printed answer.
        cases = [("input", "A:", "D:\\SEGMENTOS", "Aceptar", "answer=ok value=D:\\SEGMENTOS"),
                 ("input", "A:", None, "Cancelar", "answer=cancel"),
                 ("password", "", "clave secreta ñ", VK_RETURN, "answer=ok value=clave secreta ñ"),
                 ("password", "", "no se usa", VK_ESCAPE, "answer=cancel")]
        for number, (kind, value, typed, answer, printed) in enumerate(cases):
            with self.subTest(kind=kind, answer=answer):
                pid, output = self.show(f"{kind}-{number}", kind, value)
                prompt = "Clave de desencripción:" if kind == "password" else "Introduzca Directorio del archivo."
                dialog, buttons, controls = self.dialog(pid, "Mensaje de Sistema", [prompt], ["Aceptar", "Cancelar"],
                                                        shot=f"engine-{kind}")
                edit = next(c for c in controls if c["class"].lower() == "edit")
                self.assertEqual(bool(edit["style"] & ES_PASSWORD), kind == "password")
                self.assertEqual(self.driver.gettext(edit["hwnd"]), value, "the value is shown first")
                self.assertEqual(self.driver.focus(dialog)["focus"], edit["hwnd"], "the edit has the focus")
                if typed is not None:
                    self.driver.settext(edit["hwnd"], typed)
                if isinstance(answer, str):
                    self.driver.click(buttons[answer]["hwnd"])
                else:
                    self.driver.key(dialog, answer)
                self.assertEqual(self.answer_of(pid, output), printed)

    def test_overwrite_question(self):
        buttons = ["&Si", "Si a &Todo", "&No", "Cancelar"]
        for button, printed in zip(buttons, ["yes", "yestoall", "no", "cancel"]):
            with self.subTest(button=button):
                pid, output = self.show("overwrite-" + printed, "overwrite")
                _, found, _ = self.dialog(pid, "Confirma sobreescribir archivo", OVERWRITE_TEXTS, buttons,
                                          shot="engine-overwrite")
                self.driver.click(found[button]["hwnd"])
                self.assertEqual(self.answer_of(pid, output), "answer=" + printed)

    def test_error_question(self):
        buttons = ["&Si", "Si a &Todo", "&No"]
        for button, printed in [("&Si", "yes"), ("Si a &Todo", "yestoall"), ("&No", "no"), (VK_ESCAPE, "no")]:
            with self.subTest(button=button):
                pid, output = self.show("error-" + printed, "error", ERROR)
                dialog, found, _ = self.dialog(pid, "Confirmación", ERROR_TEXTS, buttons, shot="engine-error")
                if button == VK_ESCAPE:
                    self.driver.key(dialog, VK_ESCAPE)  # closing the dialog answers No
                else:
                    self.driver.click(found[button]["hwnd"])
                self.assertEqual(self.answer_of(pid, output), "answer=" + printed)

    def test_message_box_is_task_modal_and_captioned_by_kind(self):
        for kind, caption in [("warning", "Advertencia"), ("error", "Error"), ("confirmation", "Confirmación"),
                              ("information", "Información")]:
            with self.subTest(kind=kind):
                pid, output = self.show("box-" + kind, "box", kind, "Inserte el ultimo Disco en la unidad A:")
                box = self.driver.find("#32770", caption, pid)
                texts = [c["text"] for c in self.driver.controls(box) if c["class"].lower() == "static" and c["text"]]
                self.assertEqual(texts, ["Inserte el ultimo Disco en la unidad A:"])
                self.assertEqual(self.driver.window(box)["owner"], 0, "task-modal: no owner window")
                self.driver.key(box, VK_RETURN)
                self.assertEqual(self.answer_of(pid, output), "answer=ok")


if __name__ == "__main__":
    quor_e2e.main()
