"""Every test of the build runs with TMPDIR set to <build>/tmp and requires
the fixture vecu_tmp, whose set-up (tmp_fresh) empties that folder and whose
clean-up (tmp_left_empty) fails a run that left anything in it
(tests/build/tmp_folder.py)."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

BUILD = os.path.dirname(os.path.realpath(os.environ["VECU_BIN"]))
SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tmp_folder.py")
FIXTURE_TESTS = {"tmp_fresh": "FIXTURES_SETUP", "tmp_left_empty": "FIXTURES_CLEANUP"}


def ctest_tests():
    out = subprocess.run(["ctest", "--test-dir", BUILD, "-N", "--show-only=json-v1"], capture_output=True, text=True,
                         check=True, timeout=60).stdout
    return {t["name"]: {p["name"]: p["value"] for p in t.get("properties", [])} for t in json.loads(out)["tests"]}


def folder_script(*args):
    return subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True, timeout=60)


class TmpFolderTest(unittest.TestCase):
    def test_every_test_runs_with_the_folder_and_requires_its_fixture(self):
        tests = ctest_tests()
        tmpdir = "TMPDIR=" + os.path.join(BUILD, "tmp")
        for name, kind in FIXTURE_TESTS.items():
            self.assertEqual(tests[name].get(kind), ["vecu_tmp"], name)
        others = {n: p for n, p in tests.items() if n not in FIXTURE_TESTS}
        self.assertGreater(len(others), 100)
        self.assertEqual([n for n, p in others.items() if tmpdir not in p.get("ENVIRONMENT", [])], [])
        self.assertEqual([n for n, p in others.items() if "vecu_tmp" not in p.get("FIXTURES_REQUIRED", [])], [])

    def test_check_names_what_is_left_and_fresh_empties_the_folder(self):
        with tempfile.TemporaryDirectory(prefix="tmp-folder-") as folder:
            os.mkdir(os.path.join(folder, "vecu-dhcp-x"))
            with open(os.path.join(folder, "vecu-dhcp-x", "leases"), "w"):
                pass
            with open(os.path.join(folder, "stray"), "w"):
                pass
            r = folder_script("check", folder)
            self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
            self.assertIn("vecu-dhcp-x (folder)", r.stdout)
            self.assertIn("stray (file)", r.stdout)
            self.assertEqual(folder_script("fresh", folder).returncode, 0)
            self.assertEqual(os.listdir(folder), [])
            r = folder_script("check", folder)
            self.assertEqual((r.returncode, r.stdout), (0, ""))


if __name__ == "__main__":
    unittest.main()
