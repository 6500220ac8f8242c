"""What the process says about itself: its options on request, and one line
at start that tells where its tool server listens."""

import os
import re
import socket
import subprocess
import tempfile
import unittest

import vecu
from vecu import start_vecu


class HelpTest(unittest.TestCase):
    def test_help_prints_the_options_and_starts_nothing(self):
        for flag in ("--help", "-h"):
            with self.subTest(flag=flag), tempfile.TemporaryDirectory() as d:
                r = subprocess.run([os.path.join(vecu.bin_dir(), "vecu"), "--vm-port=0", flag], cwd=d,
                                   capture_output=True, text=True, timeout=60, stdin=subprocess.DEVNULL)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stderr, "")
                for option in ("--vm-port=N", "--vm-bind=ADDR", "--vm-port-file=PATH", "--vm-no-server",
                               "--vm-delivery=async|points", "--vm-run-limit-ms=N", "--vm-stop-grace-ms=N",
                               "--cosim-port=N", "--cosim-bind=ADDR", "--cosim-port-file=PATH",
                               "--cosim-trace-dir=DIR", "--clock-directed"):
                    self.assertIn(option, r.stdout)
                self.assertIn("(default 17185)", r.stdout)
                self.assertIn("(default 5000)", r.stdout)
                self.assertEqual(os.listdir(d), [])


class StartLineTest(unittest.TestCase):
    LINE = re.compile(r"vecu: the ECU runs; tool server on (\S+) port (\d+); working directory (.+); "
                      r"co-simulation on port (\d+)(; Ethernet on the virtual bus .*)?$")

    def test_start_line_names_the_ports_the_process_listens_on(self):
        ecu = start_vecu(self, directed=True)
        cosim_file = os.path.join(ecu.workdir, "cosim-port")
        ecu.stop()
        # Restarted in the same folder with the co-simulation port written out.
        ecu = start_vecu(self, ["--cosim-port-file=" + cosim_file], directed=True, workdir=ecu.workdir)
        ecu.link.devices()  # the process is up: its start line is out
        lines = [l for l in ecu.stdout().splitlines() if l.startswith("vecu: the ECU runs")]
        self.assertEqual(len(lines), 1, ecu.stdout())
        m = self.LINE.match(lines[0])
        self.assertIsNotNone(m, lines[0])
        self.assertEqual(m.group(1), "127.0.0.1")
        self.assertEqual(int(m.group(2)), ecu.port)
        self.assertEqual(os.path.realpath(m.group(3)), os.path.realpath(ecu.workdir))
        with open(cosim_file) as f:
            self.assertEqual(int(m.group(4)), int(f.read()))

    def test_co_simulation_off_when_its_port_is_taken(self):
        with socket.socket() as held:
            held.bind(("127.0.0.1", 0))
            held.listen(1)
            ecu = start_vecu(self, [f"--cosim-port={held.getsockname()[1]}"], directed=True)
            ecu.link.devices()
            line = next(l for l in ecu.stdout().splitlines() if l.startswith("vecu: the ECU runs"))
        self.assertIn(f"tool server on 127.0.0.1 port {ecu.port};", line)
        self.assertIn("co-simulation off", line)


if __name__ == "__main__":
    unittest.main()
