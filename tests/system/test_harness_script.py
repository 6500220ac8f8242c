"""The package from a plain script, as a user runs it: only client/python on
the path, no TestCase, no VECU_BIN, the build found by itself, the ECU ended
by a context manager or at exit, the CAN bridge up in a few lines, an
on-board test run on an ECU with its own clock."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))

SCRIPT = r'''
import json
import os
import can
from vecuclient import canbridge, ecu as vecu
from vecuclient.obt import ObtClient

seen = {"bin": vecu.bin_dir()}
with vecu.Vecu(directed=True) as ecu:
    seen["devices"] = len(ecu.link.devices())
    seen["with_dir"] = ecu.workdir
    seen["with_mode"] = oct(os.stat(ecu.workdir).st_mode & 0o777)
    seen["with_pid"] = ecu.proc.pid
seen["with_running"] = ecu.running()

ecu = vecu.start_vecu(directed=True)  # no owner: ended at exit
seen["plain_dir"] = ecu.workdir

bridge = canbridge.start(pcap="can.pcap")
bus = can.Bus(interface="virtual", channel=bridge.channel(0))
bridge.wait_for(lambda: bridge.sent(), ecu_ms=5000)
seen["bridge_dir"] = bridge.ecu.workdir
seen["bridge_pid"] = bridge.ecu.proc.pid
seen["sent"] = len(bridge.sent()) > 0
bus.shutdown()

own = vecu.start_vecu()  # on its own clock
seen["own_dir"] = own.workdir
seen["own_pid"] = own.proc.pid
seen["obt"] = ObtClient(own.link).run(0, [16, 1, 1])[0]  # the DoIP test client: activation line on
print(json.dumps(seen))
'''

# A Python without the module {module} (as it says when none has it), then the script.
MISSING = """
import sys

class Missing:
    def find_spec(self, name, path=None, target=None):
        if name == {module!r}:
            raise ModuleNotFoundError(f"No module named {{name!r}}", name=name)

sys.meta_path.insert(0, Missing())
"""


class PlainScriptTest(unittest.TestCase):
    def test_script_starts_and_ends_its_ecus(self):
        env = {k: v for k, v in os.environ.items() if k not in ("VECU_BIN", "VECU_TEST_TIMEOUT")}
        env["PYTHONPATH"] = os.path.join(HERE, "..", "..", "client", "python")
        with tempfile.TemporaryDirectory() as d:
            # A user's usual umask: the ECU's folder is the user's alone all the same.
            r = subprocess.run([sys.executable, "-c", SCRIPT], cwd=d, env=env, capture_output=True, text=True,
                               timeout=240, stdin=subprocess.DEVNULL, umask=0o022)
            self.assertEqual(r.returncode, 0, r.stderr)
            seen = json.loads(r.stdout.splitlines()[-1])
            self.assertTrue(os.path.exists(os.path.join(d, "can.pcap")))
        self.assertTrue(os.access(os.path.join(seen["bin"], "vecu"), os.X_OK), seen)
        self.assertGreater(seen["devices"], 10)
        self.assertEqual(seen["with_mode"], "0o700", "other users could read the ECU's flash image and output")
        self.assertFalse(seen["with_running"])
        self.assertTrue(seen["sent"])
        self.assertEqual(seen["obt"], 1, "passed")
        for key in ("with_dir", "plain_dir", "bridge_dir", "own_dir"):
            self.assertFalse(os.path.exists(seen[key]), key)
        for key in ("with_pid", "bridge_pid", "own_pid"):
            self.assertFalse(os.path.exists(f"/proc/{seen[key]}"), key)


    def test_an_ecu_that_cannot_be_found_is_one_error_that_says_where_it_was_looked_for(self):
        # No build of the package's source tree (a copy of the package
        # outside any), or a VECU_BIN that holds none.
        with tempfile.TemporaryDirectory() as d:
            package = os.path.join(d, "client", "python")
            shutil.copytree(os.path.join(HERE, "..", "..", "client", "python", "vecuclient"),
                            os.path.join(package, "vecuclient"))
            empty = os.path.join(d, "bin")
            os.mkdir(empty)
            missing = os.path.join(d, "no-such-folder")
            hint = "set it to the bin folder of a build (where vecu is), or unset it to start this source tree's build"
            cases = [(None, "no vecu found: build it (make build) or set VECU_BIN to the build's bin folder"),
                     (empty, f"VECU_BIN names {empty}, which holds no vecu: {hint}"),
                     (missing, f"VECU_BIN names {missing}, which does not exist: {hint}")]
            for vecu_bin, message in cases:
                with self.subTest(VECU_BIN=vecu_bin):
                    env = {k: v for k, v in os.environ.items() if k not in ("VECU_BIN", "VECU_TEST_TIMEOUT")}
                    env["PYTHONPATH"] = package
                    if vecu_bin:
                        env["VECU_BIN"] = vecu_bin
                    r = subprocess.run([sys.executable, "-c", "from vecuclient import ecu\necu.start_vecu()"],
                                       cwd=d, env=env, capture_output=True, text=True, timeout=240,
                                       stdin=subprocess.DEVNULL)
                    self.assertEqual(r.returncode, 1, r.stderr)
                    lines = r.stderr.splitlines()
                    self.assertEqual(lines[-1], f"RuntimeError: {message}")
                    # One error, raised from the call the script made (no
                    # other error before it, no frames of the package's below it).
                    self.assertEqual(lines.count("Traceback (most recent call last):"), 1, r.stderr)
                    self.assertLessEqual(sum(line.startswith("  File ") for line in lines), 4, r.stderr)

    def test_a_python_without_python_can_or_scapy_is_told_where_they_are(self):
        # As a Python without them (pyenv's) runs the script: the module is
        # found by no finder here. python-can as canbridge is imported,
        # scapy as a tester is opened.
        where = ("which this Python (%s) does not have: Debian's /usr/bin/python3 with python3-can and "
                 "python3-scapy has both (apt install python3-can python3-scapy)" % sys.executable)
        cases = [("can", "from vecuclient import canbridge",
                  "vecuclient.canbridge needs python-can (module 'can'), " + where),
                 ("scapy", "from vecuclient import canbridge\ncanbridge.start().tester(0x740, 0x760)",
                  "a tester of vecuclient.canbridge needs scapy (module 'scapy'), " + where)]
        env = {k: v for k, v in os.environ.items() if k not in ("VECU_TEST_TIMEOUT",)}
        env["PYTHONPATH"] = os.path.join(HERE, "..", "..", "client", "python")
        for module, code, message in cases:
            with self.subTest(module=module), tempfile.TemporaryDirectory() as d:
                r = subprocess.run([sys.executable, "-c", MISSING.format(module=module) + code],
                                   cwd=d, env=env, capture_output=True, text=True, timeout=240,
                                   stdin=subprocess.DEVNULL)
                self.assertEqual(r.returncode, 1, r.stderr)
                lines = r.stderr.splitlines()
                self.assertEqual(lines[-1], f"ModuleNotFoundError: {message}")
                self.assertEqual(lines.count("Traceback (most recent call last):"), 1, r.stderr)


if __name__ == "__main__":
    unittest.main()
