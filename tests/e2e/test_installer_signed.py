#!/usr/bin/env python3
"""A signed package, as a vendor ships it: built, then signed with osslsigncode using a
throwaway self-signed certificate made by openssl inside the test. The signature verifies,
the package installs unattended under Wine (its trailer is found before the certificate
table), and one byte changed in the archive makes the signature fail and the installer
refuse the package before writing anything."""
import os
import shutil
import struct
import subprocess
import sys
import unittest

import installer_e2e as e2e
from quor_e2e import windows_path

DATE = "2013-01-21 12:00:00"
INSTALLED, BAD_PACKAGE = 0, 4
TRAILER_MAGIC = 123456789


def certificate_table(path):
    """(offset, size) of the certificate table named by the program's security directory."""
    data = e2e.read_file(path)
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    return struct.unpack_from("<II", data, directories + 4 * 8)


def archive_start(path):
    """The archive offset of the trailer that ends right before the certificate table (after
    the zero padding signing adds)."""
    data = e2e.read_file(path)
    offset, _ = certificate_table(path)
    for end in range(offset, offset - 8, -1):  # the trailer's own last bytes may be zeros too
        magic, start = struct.unpack_from("<ii", data, end - 8)
        if magic == TRAILER_MAGIC:
            return start
        if data[end - 1] != 0:
            break
    raise AssertionError(f"no trailer before the certificate table at {offset}")


class SignedPackageTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        missing = [tool for tool in ("openssl", "osslsigncode") if not shutil.which(tool)]
        if missing:
            print(f"SKIPPED: {' and '.join(missing)} not installed (scripts/setup installs them)")
            sys.exit(77)

    def run_tool(self, *command, check=True):
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        if check:
            self.assertEqual(result.returncode, 0, result.stdout.decode(errors="replace"))
        return result

    def verify(self, package, certificate):
        return self.run_tool("osslsigncode", "verify", "-CAfile", certificate, "-in", package, check=False)

    def test_signed_package_installs_and_tampering_breaks_the_signature(self):
        work = e2e.scratch("signed")
        fixtures = e2e.Fixtures(work)
        files = [("Programa\\RURAR.EXE", "P", DATE, b"programa\r\n"),
                 ("Programa\\DATOS.BIN", "", DATE, os.urandom(150000))]
        unsigned = fixtures.package(os.path.join(work, "paquetes", "SIN-FIRMA.EXE"), files, version=10.05,
                                    target="RURAR")
        fixtures.make()

        # A throwaway certificate, made here and trusted by nothing but this test.
        key, certificate = os.path.join(work, "clave.pem"), os.path.join(work, "certificado.pem")
        self.run_tool("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                      "-subj", "/CN=Quor e2e (desechable)", "-keyout", key, "-out", certificate)
        signed = os.path.join(work, "paquetes", "RURAR-1005.EXE")
        if os.path.exists(signed):
            os.remove(signed)
        self.run_tool("osslsigncode", "sign", "-certs", certificate, "-key", key, "-h", "sha256",
                      "-n", "Rurar Quor", "-in", unsigned, "-out", signed)
        verified = self.verify(signed, certificate)
        self.assertEqual(verified.returncode, 0, verified.stdout.decode(errors="replace"))
        self.assertIn(b"Signature verification: ok", verified.stdout)

        # The table follows the unsigned bytes (padded to 8); the trailer is just before it.
        table, size = certificate_table(signed)
        unsigned_size = os.path.getsize(unsigned)
        self.assertEqual(table, (unsigned_size + 7) // 8 * 8)
        self.assertEqual(os.path.getsize(signed), table + size)
        start = archive_start(signed)
        # Signing changes the headers (checksum, security directory), never the archive.
        self.assertEqual(e2e.read_file(signed)[start:unsigned_size], e2e.read_file(unsigned)[start:unsigned_size])

        folder = os.path.join(work, "instalado")
        log = os.path.join(work, "firmado.log")
        code, _ = e2e.run_silent(signed, "/S", "/LOG=" + windows_path(log), "/D=" + windows_path(folder), work=work)
        self.assertEqual(code, INSTALLED, e2e.read_file(log).decode("utf-8", errors="replace"))
        self.assertEqual(e2e.read_file(os.path.join(folder, "Programa", "RURAR.EXE")), b"programa\r\n")
        self.assertEqual(e2e.read_file(os.path.join(folder, "Programa", "DATOS.BIN")), files[1][3])

        # One byte of the archive's data changed: the signature no longer verifies, and the
        # installer refuses the package before its first write.
        tampered = os.path.join(work, "paquetes", "ALTERADO.EXE")
        data = bytearray(e2e.read_file(signed))
        data[start + 2000] ^= 0x01
        e2e.write_file(tampered, bytes(data))
        failed = self.verify(tampered, certificate)
        self.assertNotEqual(failed.returncode, 0, failed.stdout.decode(errors="replace"))
        folder = os.path.join(work, "alterado")
        code, _ = e2e.run_silent(tampered, "/S", "/LOG=" + windows_path(log), "/D=" + windows_path(folder), work=work)
        self.assertEqual(code, BAD_PACKAGE)
        self.assertFalse(os.path.exists(os.path.join(folder, "Programa")))
        self.assertIn("CRC incorrecto: los datos dentro del archivo estan corrompidos",
                      e2e.read_file(log).decode("utf-8"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
