"""A test that starts a program of the build that is not built (after `make
run` only the ECU, its library and vecu-tool are) ends with one line naming
the program and the command that builds it, through ctest's command
(run_test.py), whichever way the test starts it: the harness's ECU starter
or a tool helper. A missing program outside the build is left to fail as
any error does."""

import json
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
RUNNER = os.path.join(HERE, "run_test.py")
BIN = os.path.realpath(os.environ["VECU_BIN"])
BUILD = os.path.dirname(BIN)
SOURCE = os.path.realpath(os.path.join(HERE, "..", ".."))
TAIL = " builds it (`make build` builds every program the tests start)"


def shown(path):
    """A program as the line names it: below the source tree relative to it."""
    return os.path.relpath(path, SOURCE) if path.startswith(SOURCE + os.sep) else path


def run_as_ctest(build, script, env=None):
    """The script run as ctest runs a Python test; (exit code, stdout + stderr)."""
    full = dict(os.environ)
    full["VECU_BIN"] = os.path.join(build, "bin")
    full.update(env or {})
    r = subprocess.run([sys.executable, RUNNER, build, script], env=full, capture_output=True, text=True,
                       timeout=240, stdin=subprocess.DEVNULL)
    return r.returncode, r.stdout + r.stderr


class NotBuiltTest(unittest.TestCase):

    def setUp(self):
        tmp = tempfile.TemporaryDirectory(prefix="not-built-")
        self.addCleanup(tmp.cleanup)
        self.tmp = tmp.name

    def build_listing(self, folder, *names):
        """A build folder whose bin holds nothing; its program list takes the
        real build's lines of the programs `names` (paths below bin)."""
        build = os.path.join(self.tmp, folder)
        os.makedirs(os.path.join(build, "bin"))
        listed = {}
        with open(os.path.join(BUILD, "test-programs.txt"), encoding="utf-8") as f:
            for line in f:
                path, _, command = line.rstrip("\n").partition("\t")
                listed[os.path.relpath(os.path.realpath(path), BIN)] = command
        with open(os.path.join(build, "test-programs.txt"), "w", encoding="utf-8") as f:
            for name in names:
                self.assertIn(name, listed)
                f.write(f"{os.path.join(build, 'bin', name)}\t{listed[name]}\n")
        return build, listed

    def test_missing_programs_end_the_test_with_one_line(self):
        # The transport test's ECU (the harness's starter) and an oracle's
        # line tool (its helper), each as the first program the test starts.
        cases = [("test_cantp.py", "dcm-double/vecu", "vecu-dcm-double"),
                 ("oracle_crc.py", "protect_cli", "protect_cli")]
        for script, program, target in cases:
            with self.subTest(script=script):
                build, listed = self.build_listing(target, program)
                self.assertRegex(listed[program], r"^cmake --build (--preset \S+|\S+) --target " + target + "$")
                rc, out = run_as_ctest(build, os.path.join(HERE, script))
                self.assertEqual(rc, 1, out)
                missing = os.path.join(os.path.realpath(build), "bin", program)
                self.assertEqual(out.splitlines(), [f"{shown(missing)} is not built: `{listed[program]}`{TAIL}"])

    def test_an_unlisted_program_names_make_build_and_the_ecus_end(self):
        # An ECU started before the missing program is stopped and its
        # folder removed as at any end of the test process.
        script = os.path.join(self.tmp, "script.py")
        seen = os.path.join(self.tmp, "seen.json")
        with open(script, "w", encoding="utf-8") as f:
            f.write(textwrap.dedent(f"""
                import json, os, subprocess, unittest
                from vecu import start_vecu

                class Case(unittest.TestCase):
                    def test(self):
                        ecu = start_vecu(self, directed=True)
                        with open({seen!r}, "w") as f:
                            json.dump({{"pid": ecu.proc.pid, "dir": ecu.workdir}}, f)
                        subprocess.run([os.path.join(os.environ["VECU_BIN"], "no-such-tool"), "x"])

                unittest.main()
                """))
        rc, out = run_as_ctest(BUILD, script)
        self.assertEqual(rc, 1, out)
        missing = os.path.join(BIN, "no-such-tool")
        self.assertEqual(out.splitlines(), [f"{shown(missing)} is not built: `make build`{TAIL}"])
        with open(seen, encoding="utf-8") as f:
            ecu = json.load(f)
        self.assertFalse(os.path.exists(ecu["dir"]))
        self.assertFalse(os.path.exists(f"/proc/{ecu['pid']}"))

    def test_a_missing_program_outside_the_build_fails_as_any_error(self):
        # Not below the test's temporary folder: that lies in the build.
        elsewhere = "/nonexistent/vecu-elsewhere/tool"
        script = os.path.join(self.tmp, "script.py")
        with open(script, "w", encoding="utf-8") as f:
            f.write(textwrap.dedent(f"""
                import subprocess, unittest

                class Case(unittest.TestCase):
                    def test(self):
                        subprocess.run([{elsewhere!r}])

                unittest.main()
                """))
        rc, out = run_as_ctest(BUILD, script)
        self.assertEqual(rc, 1, out)
        self.assertIn("Traceback", out)
        self.assertIn("FileNotFoundError", out)
        self.assertNotIn("is not built", out)


if __name__ == "__main__":
    unittest.main()
