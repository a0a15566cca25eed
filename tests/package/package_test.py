#!/usr/bin/env python3
"""The packages as a user gets them (scripts/package.sh): the Debian package's fields, contents
and lintian's verdict, then its files unpacked into a scratch root (never installed into the
machine), where the VST libraries pass vsthost --validate and lilv finds the LV2 bundle and
renders through it; the Windows zip's folders, text and DLLs. Run by scripts/test.sh after the
native and both Windows builds:
    package_test.py --root . --vsthost build/native/tools/vsthost/vsthost
"""

import argparse
import filecmp
import math
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import wave
import zipfile

ARGS = None
VST_FILES = ["QRV_BrambleCascader.so", "QRV_BrambleCascader_mono.so"]
BUNDLE_FILES = ["bramble_cascader.ttl", "bramble_cascader_dsp.so", "bramble_cascader_mono.ttl",
                "bramble_cascader_ui.so", "bramble_cascader_ui.ttl", "manifest.ttl",
                "presets.ttl"]
URIS = ["urn:vextrum:bramble-cascader", "urn:vextrum:bramble-cascader-mono"]


def version():
    with open(os.path.join(ARGS.root, "CMakeLists.txt")) as f:
        return re.search(r"project\(BrambleCascader VERSION ([0-9.]+)", f.read()).group(1)


def packages(name):
    return os.path.join(ARGS.root, "build", "packages", name)


def deb():
    return packages("bramble-cascader_%s_amd64.deb" % version())


def run(command, env=None):
    result = subprocess.run(command, capture_output=True, text=True,
                            env=dict(os.environ, **(env or {})))
    if result.returncode != 0:
        raise AssertionError("%s failed (%d):\n%s%s" % (command, result.returncode,
                                                        result.stdout, result.stderr))
    return result.stdout + result.stderr


class DebianPackage(unittest.TestCase):
    def field(self, name):
        return run(["dpkg-deb", "-f", deb(), name]).strip()

    def test_its_fields_name_the_package_its_version_section_and_real_dependencies(self):
        self.assertEqual(self.field("Package"), "bramble-cascader")
        self.assertEqual(self.field("Version"), version())
        self.assertEqual(self.field("Architecture"), "amd64")
        self.assertEqual(self.field("Section"), "sound")
        depends = {d.split()[0] for d in self.field("Depends").split(", ")}
        # What the libraries link: C and C++ runtimes, X11, PNG, fonts; nothing of the build.
        self.assertTrue({"libc6", "libstdc++6", "libx11-6", "libpng16-16"} <= depends, depends)
        self.assertFalse(any("-dev" in d for d in depends), depends)

    def test_it_holds_the_plugins_where_debian_puts_them_and_its_copyright(self):
        listing = run(["dpkg-deb", "-c", deb()])
        files = sorted(line.split()[-1] for line in listing.splitlines()
                       if not line.startswith("d"))
        expected = (["./usr/lib/lv2/bramble-cascader.lv2/" + f for f in BUNDLE_FILES] +
                    ["./usr/lib/lxvst/" + f for f in VST_FILES] +
                    ["./usr/share/doc/bramble-cascader/changelog.gz",
                     "./usr/share/doc/bramble-cascader/copyright"])
        self.assertEqual(files, sorted(expected))

    def test_lintian_finds_no_error(self):
        out = subprocess.run(["lintian", deb()], capture_output=True, text=True)
        errors = [line for line in (out.stdout + out.stderr).splitlines()
                  if line.startswith("E:")]
        self.assertEqual(errors, [])

    def test_unpacked_its_vst_libraries_validate_and_its_lv2_bundle_renders(self):
        with tempfile.TemporaryDirectory() as root:
            run(["dpkg-deb", "-x", deb(), root])
            for name in VST_FILES:
                with self.subTest(plugin=name):
                    out = run([ARGS.vsthost, "--validate", os.path.join(root, "usr/lib/lxvst",
                                                                        name)])
                    self.assertRegex(out, r"SUMMARY \d+ checks: \d+ passed, 0 failed")
            lv2_path = {"LV2_PATH": os.path.join(root, "usr/lib/lv2")}
            self.assertEqual(sorted(run(["lv2ls"], lv2_path).split()), URIS)
            source = os.path.join(root, "in.wav")
            target = os.path.join(root, "out.wav")
            with wave.open(source, "wb") as w:
                w.setnchannels(1)
                w.setsampwidth(2)
                w.setframerate(44100)
                w.writeframes(b"".join(
                    struct.pack("<h", int(12000 * math.sin(2 * math.pi * 440 * n / 44100)))
                    for n in range(4410)))
            run(["lv2apply", "-i", source, "-o", target, URIS[1]], lv2_path)
            with wave.open(target, "rb") as w:
                count = w.getnframes()
                frames = w.readframes(count)
            self.assertEqual(count, 4410)
            self.assertTrue(any(frames), "the rendering is silent")


class WindowsZip(unittest.TestCase):
    def test_it_holds_both_dlls_of_each_build_in_win32_and_win64_and_a_text_for_users(self):
        folder = "bramble-cascader-%s-windows/" % version()
        path = packages("bramble-cascader-%s-windows.zip" % version())
        with zipfile.ZipFile(path) as z, tempfile.TemporaryDirectory() as scratch:
            names = sorted(n for n in z.namelist() if not n.endswith("/"))
            dlls = ["QRV_BrambleCascader.dll", "QRV_BrambleCascader_mono.dll"]
            self.assertEqual(names, sorted([folder + "README.txt"] +
                                           [folder + t + "/" + d for t in ("win32", "win64")
                                            for d in dlls]))
            text = z.read(folder + "README.txt").decode()
            for words in ("win64", "win32", "64-bit", "32-bit", "Rescan"):
                self.assertIn(words, text)
            z.extractall(scratch)
            # PE machine: i386 in win32, x86-64 in win64; and the very DLLs the builds made.
            for target, machine in (("win32", 0x14C), ("win64", 0x8664)):
                for dll in dlls:
                    extracted = os.path.join(scratch, folder, target, dll)
                    with open(extracted, "rb") as f:
                        data = f.read(4096)
                    pe = struct.unpack_from("<I", data, 0x3C)[0]
                    self.assertEqual(data[pe:pe + 4], b"PE\0\0")
                    self.assertEqual(struct.unpack_from("<H", data, pe + 4)[0], machine)
                    self.assertTrue(filecmp.cmp(
                        extracted, os.path.join(ARGS.root, "build", target, "plugins", dll),
                        shallow=False))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--vsthost", required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.root = os.path.abspath(ARGS.root)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
