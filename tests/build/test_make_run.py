"""`make run` builds only what it runs: the process, its library and
vecu-tool, none of the unit tests and benches that `make build` and
`make test` build as well. The build's own graph says what a target needs:
ninja lists every command of the targets the Makefile names."""

import os
import re
import shlex
import subprocess
import unittest

SOURCE = os.environ["VECU_SOURCE"]
BUILD = os.path.dirname(os.path.realpath(os.environ["VECU_BIN"]))

# Sources and libraries of the tests and benches.
TEST_OR_BENCH = re.compile(r"(^|[\s/])(tests|bench)/|gtest|gmock|benchmark")


def make_run_targets():
    """The targets of `make run`'s build step, as make would run it."""
    out = subprocess.run(["make", "-s", "-n", "-C", SOURCE, "run", "JOBS=1"], capture_output=True, text=True,
                         check=True, timeout=60).stdout
    builds = [shlex.split(l) for l in out.splitlines() if l.startswith("cmake --build")]
    if len(builds) != 1 or "--target" not in builds[0]:
        raise AssertionError("make run builds no named targets:\n" + out)
    words = builds[0]
    return words[words.index("--target") + 1:]


def commands(targets):
    return subprocess.run(["ninja", "-C", BUILD, "-t", "commands"] + targets, capture_output=True, text=True,
                          check=True, timeout=60).stdout.splitlines()


class MakeRunTargetsTest(unittest.TestCase):
    def test_make_run_builds_what_it_runs_and_no_test_or_bench(self):
        lines = commands(make_run_targets())
        outputs = {m.group(1) for l in lines for m in [re.search(r" -o (\S+)", l)] if m}
        for wanted in ("bin/vecu", "bin/libwoboVM.so", "bin/vecu-tool"):
            self.assertIn(wanted, outputs)
        self.assertEqual([l for l in lines if TEST_OR_BENCH.search(l)], [])

    def test_the_check_sees_tests_and_benches_in_the_whole_build(self):
        # The same pattern finds the unit tests' and benches' commands when the
        # whole build is asked for, so an empty answer above means something.
        lines = commands(["all"])
        self.assertTrue(any(re.search(r"tests/unit/\S+\.cpp", l) for l in lines))
        self.assertTrue(any("gtest" in l for l in lines))
        self.assertLess(len(commands(make_run_targets())), len(lines))


if __name__ == "__main__":
    unittest.main()
