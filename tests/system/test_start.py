"""What the process says about itself: its options on request, and one line
at start that tells where its tool server listens."""

import os
import re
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


if __name__ == "__main__":
    unittest.main()
