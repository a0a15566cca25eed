#!/usr/bin/env python3
"""The install step as a packager and a user meet it: the install rules' two components, and
scripts/install.sh for one user and for the system (under DESTDIR), run twice, then uninstalled
beside files of other plug-ins that must stay. Run by ctest of the native build:
    install_test.py --build build/native --vsthost build/native/tools/vsthost/vsthost
"""

import argparse
import filecmp
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
INSTALL = os.path.join(ROOT, "scripts", "install.sh")
VST_FILES = ["QRV_BrambleCascader.so", "QRV_BrambleCascader_mono.so"]
BUNDLE = "bramble-cascader.lv2"
BUNDLE_FILES = ["bramble_cascader.ttl", "bramble_cascader_dsp.so", "bramble_cascader_mono.ttl",
                "bramble_cascader_ui.so", "bramble_cascader_ui.ttl", "manifest.ttl",
                "presets.ttl"]
URIS = ["urn:vextrum:bramble-cascader", "urn:vextrum:bramble-cascader-mono"]
ARGS = None


def files_under(folder):
    found = []
    for base, _, names in os.walk(folder):
        found += [os.path.relpath(os.path.join(base, name), folder) for name in names]
    return sorted(found)


def run(command, env=None):
    # The script builds and installs from the build under test.
    env = dict(os.environ, BRAMBLE_BUILD_DIR=ARGS.build, **(env or {}))
    result = subprocess.run(command, capture_output=True, text=True, env=env)
    if result.returncode != 0:
        raise AssertionError("%s failed (%d):\n%s%s" % (command, result.returncode,
                                                        result.stdout, result.stderr))
    return result.stdout


class InstallRules(unittest.TestCase):
    def test_each_component_puts_its_files_where_hosts_look_and_nothing_else(self):
        with tempfile.TemporaryDirectory() as prefix:
            run(["cmake", "--install", ARGS.build, "--prefix", prefix, "--component", "vst"])
            self.assertEqual(files_under(prefix), ["lib/lxvst/" + f for f in VST_FILES])
            run(["cmake", "--install", ARGS.build, "--prefix", prefix, "--component", "lv2"])
            self.assertEqual(files_under(os.path.join(prefix, "lib", "lv2")),
                             [BUNDLE + "/" + f for f in BUNDLE_FILES])
            # What was installed is what hosts load: the VST library's identity, the bundle
            # through lilv.
            info = run([ARGS.vsthost, os.path.join(prefix, "lib", "lxvst", VST_FILES[0])])
            self.assertIn("Bramble Cascader", info)
            listed = run(["lv2ls"], env={"LV2_PATH": os.path.join(prefix, "lib", "lv2")})
            self.assertEqual(sorted(listed.split()), URIS)


class InstallScript(unittest.TestCase):
    def check_round(self, arguments, env, vst_dir, lv2_dir):
        """Installs twice, checks the files, uninstalls; files of others stay throughout."""
        os.makedirs(vst_dir, exist_ok=True)
        os.makedirs(os.path.join(lv2_dir, "other.lv2"), exist_ok=True)
        others = [os.path.join(vst_dir, "other_plugin.so"),
                  os.path.join(lv2_dir, "other.lv2", "manifest.ttl")]
        for path in others:
            with open(path, "w") as f:
                f.write("someone else's\n")

        for attempt in (1, 2):
            with self.subTest(attempt=attempt):
                out = run([INSTALL] + arguments, env)
                for name in VST_FILES:
                    placed = os.path.join(vst_dir, name)
                    self.assertIn("installed " + placed, out)
                    self.assertTrue(filecmp.cmp(placed, os.path.join(ARGS.build, "plugins", name),
                                                shallow=False))
                    self.assertTrue(os.access(placed, os.X_OK))
                self.assertEqual(sorted(os.listdir(os.path.join(lv2_dir, BUNDLE))), BUNDLE_FILES)
                self.assertIn("rescan", out)
                listed = run(["lv2ls"], env={"LV2_PATH": lv2_dir})
                self.assertEqual(sorted(listed.split()), URIS)

        out = run([INSTALL, "--uninstall"] + arguments, env)
        self.assertIn("rescan", out)
        self.assertFalse(os.path.exists(os.path.join(lv2_dir, BUNDLE)))
        for name in VST_FILES:
            self.assertFalse(os.path.exists(os.path.join(vst_dir, name)))
        self.assertEqual(sorted(p for p in files_under(vst_dir)), ["other_plugin.so"])
        self.assertEqual(files_under(lv2_dir), ["other.lv2/manifest.ttl"])
        # Uninstalling what is not there is harmless too.
        self.assertIn("nothing", run([INSTALL, "--uninstall"] + arguments, env))

    def test_a_user_install_goes_into_the_home_folders_and_uninstalls_exactly(self):
        with tempfile.TemporaryDirectory() as home:
            self.check_round(["--user"], {"HOME": home}, os.path.join(home, ".lxvst"),
                             os.path.join(home, ".lv2"))

    def test_a_system_install_goes_under_usr_local_and_uninstalls_exactly(self):
        with tempfile.TemporaryDirectory() as root:
            self.check_round(["--system"], {"DESTDIR": root},
                             os.path.join(root, "usr", "local", "lib", "lxvst"),
                             os.path.join(root, "usr", "local", "lib", "lv2"))

    def test_wrong_arguments_are_refused_with_the_usage(self):
        for arguments in ([], ["--user", "--system"], ["--everywhere"], ["--uninstall"]):
            with self.subTest(arguments=arguments):
                result = subprocess.run([INSTALL] + arguments, capture_output=True, text=True)
                self.assertEqual(result.returncode, 2)
                self.assertIn("--user", result.stderr)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--vsthost", required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.build = os.path.abspath(ARGS.build)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
