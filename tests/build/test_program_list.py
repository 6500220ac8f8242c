"""The build's test-programs.txt, from which ctest's command for the Python
tests (tests/system/run_test.py) names the command that builds a missing
program, lists exactly the programs the build links: every executable, and
no library (a test loads a library, it never starts one). ninja's graph
says which outputs are linked as executables."""

import os
import re
import subprocess
import unittest

BUILD = os.path.dirname(os.path.realpath(os.environ["VECU_BIN"]))


def linked():
    """The build's linked outputs (real paths) by kind (EXECUTABLE,
    SHARED_LIBRARY, ...), from ninja's graph."""
    out = subprocess.run(["ninja", "-C", BUILD, "-t", "targets", "all"], capture_output=True, text=True,
                         check=True, timeout=60).stdout
    outputs = {}
    for m in re.finditer(r"^(\S+): [A-Z]+_([A-Z_]+)_LINKER__", out, re.M):
        outputs.setdefault(m.group(2), set()).add(os.path.realpath(os.path.join(BUILD, m.group(1))))
    return outputs


class ProgramListTest(unittest.TestCase):
    def test_the_list_holds_every_executable_and_nothing_else(self):
        with open(os.path.join(BUILD, "test-programs.txt"), encoding="utf-8") as f:
            lines = [l.rstrip("\n").split("\t") for l in f]
        for line in lines:
            self.assertEqual(len(line), 2, line)
            self.assertRegex(line[1], r"^cmake --build (--preset \S+|\S+) --target \S+$")
        listed = [os.path.realpath(path) for path, _ in lines]
        self.assertEqual(len(listed), len(set(listed)))
        outputs = linked()
        executables = outputs.get("EXECUTABLE", set())
        self.assertIn(os.path.join(BUILD, "bin", "vecu"), executables)
        libraries = outputs.get("SHARED_LIBRARY", set()) | outputs.get("MODULE_LIBRARY", set())
        self.assertIn(os.path.join(BUILD, "bin", "libwoboVM.so"), libraries)
        self.assertEqual(sorted(set(listed) & libraries), [])
        self.assertEqual(sorted(set(listed)), sorted(executables))


if __name__ == "__main__":
    unittest.main()
