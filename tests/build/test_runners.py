"""The test runners fail a run that tested nothing.

scripts/shuffle-unit-tests is driven against fake GoogleTest programs in a
temporary build folder (a hand-written CTestTestfile.cmake): a case that
fails under one seed fails the run, named with its seed; a program that
cannot list its cases fails the run, and one past its time-out is ended
though it ignores SIGTERM; seeds outside 1 to 99999 are refused;
an empty selection or a folder that is no build ends the script with one
line. The ctest presets, run on a
copy of the source's CMakePresets.json, fail a selection that finds no
test."""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import textwrap
import unittest

SOURCE = os.path.realpath(os.environ["VECU_SOURCE"])
SCRIPT = os.path.join(SOURCE, "scripts", "shuffle-unit-tests")

# A fake GoogleTest program: two cases listed and passed, unless MODE says otherwise.
FAKE = textwrap.dedent("""\
    #!{python}
    import os, signal, subprocess, sys, time
    MODE = {mode!r}
    if MODE == "hangs":
        # A child in a session of its own keeps the output open after the
        # program's process group is killed; its id goes beside the program,
        # and the program's own id beside it. The program ignores SIGTERM.
        child = subprocess.Popen([sys.executable, "-c", "import time; time.sleep(600)"], start_new_session=True)
        with open(sys.argv[0] + ".child", "w") as f:
            f.write(str(child.pid))
        with open(sys.argv[0] + ".pid", "w") as f:
            f.write(str(os.getpid()))
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        time.sleep(600)
    if MODE == "crash":
        os.kill(os.getpid(), signal.SIGSEGV)
    if MODE == "no library":
        sys.stderr.write("fake: error while loading shared libraries: libgone.so: cannot open shared object file\\n")
        sys.exit(127)
    if "--gtest_list_tests" in sys.argv:
        if MODE != "no cases":
            print("Suite.\\n  One\\n  Two")
    else:
        # Each run notes its seed beside the program.
        seed = [a.split("=", 1)[1] for a in sys.argv if a.startswith("--gtest_random_seed=")][-1]
        with open(sys.argv[0] + ".seeds", "a") as f:
            f.write(seed + "\\n")
        if MODE == "fails under seed 2" and seed == "2":
            print("[ RUN      ] Suite.Two\\n[  FAILED  ] Suite.Two (0 ms)\\n[  PASSED  ] 1 test.\\n"
                  "[  FAILED  ] 1 test, listed below:\\n[  FAILED  ] Suite.Two\\n\\n 1 FAILED TEST")
            sys.exit(1)
        print("[  PASSED  ] %d tests." % (0 if MODE == "no cases" else 2))
    if MODE == "sanitizer":
        sys.stderr.write("==1==ERROR: LeakSanitizer: detected memory leaks\\n")
        sys.exit(1)
    """)


def cmake_quote(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def write_build(build, tests, timeout=120):
    """A build folder ctest reads: `tests` holds (name, command or None when
    not built, label); each program is a fake written into its bin folder."""
    os.makedirs(os.path.join(build, "bin"), exist_ok=True)
    lines = []
    for name, command, label in tests:
        if command is None:
            command = [os.path.join(build, "bin", name)]
        lines.append(f"add_test({name} {' '.join(map(cmake_quote, command))})")
        lines.append(f'set_tests_properties({name} PROPERTIES LABELS "{label}" TIMEOUT "{timeout}" '
                     f"WORKING_DIRECTORY {cmake_quote(build)})")
    with open(os.path.join(build, "CTestTestfile.cmake"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def fake_program(build, name, mode):
    path = os.path.join(build, "bin", name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(FAKE.format(python=sys.executable, mode=mode))
    os.chmod(path, 0o755)
    return [path, "--gtest_shuffle", "--gtest_random_seed=1"]


def shuffle(build, *args):
    """scripts/shuffle-unit-tests on `build`: (exit code, stdout lines, stderr lines)."""
    r = subprocess.run([SCRIPT, "--build-dir", build, "--seeds", "2", "--jobs", "2",
                        "--log-dir", os.path.join(build, "logs"), *args],
                       capture_output=True, text=True, timeout=240, stdin=subprocess.DEVNULL)
    return r.returncode, r.stdout.splitlines(), r.stderr.splitlines()


class RunnerCase(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory(prefix="runners-")
        self.addCleanup(tmp.cleanup)
        self.tmp = os.path.realpath(tmp.name)


class ShuffleUnitTestsTest(RunnerCase):
    def test_a_program_that_cannot_list_its_cases_fails_the_run(self):
        # A sound program beside each broken one: it still runs its seeds.
        cases = [("crash", "killed by SIGSEGV", ""),
                 ("no library", "exit code 127", "libgone.so: cannot open shared object file"),
                 ("sanitizer", "exit code 1", "LeakSanitizer: detected memory leaks"),
                 ("no cases", "lists no case", "")]
        for mode, how, logged in cases:
            with self.subTest(mode=mode):
                build = os.path.join(self.tmp, mode.replace(" ", "_"))
                write_build(build, [("sound_test", fake_program(build, "sound_test", "passes"), "unit"),
                                    ("broken_test", fake_program(build, "broken_test", mode), "unit")])
                rc, out, err = shuffle(build)
                self.assertEqual(rc, 1, out + err)
                self.assertIn("sound_test: 2 seeds passed", out)
                broken = [l for l in out if l.startswith("broken_test:")]
                self.assertEqual(len(broken), 1, out)
                m = re.fullmatch(r"broken_test: FAILED, cannot list its cases \((.*)\); its output: (\S+)",
                                 broken[0])
                self.assertTrue(m, broken[0])
                self.assertEqual(m.group(1), how)
                with open(m.group(2), encoding="utf-8") as f:
                    self.assertIn(logged, f.read())
                self.assertEqual(out[-1], "shuffle-unit-tests: 1 of 2 program(s) passed every seed")

    def test_a_case_that_fails_under_one_seed_fails_the_run_and_is_named(self):
        build = os.path.join(self.tmp, "build")
        write_build(build, [("sound_test", fake_program(build, "sound_test", "passes"), "unit"),
                            ("flaky_test", fake_program(build, "flaky_test", "fails under seed 2"), "unit")])
        rc, out, err = shuffle(build, "--seeds", "3")
        self.assertEqual(rc, 1, out + err)
        self.assertIn("sound_test: 3 seeds passed", out)
        at = out.index("flaky_test: 1 of 3 seeds FAILED")
        self.assertEqual(out[at + 1], "  seed 2: Suite.Two")
        self.assertEqual(out[-1], "shuffle-unit-tests: 1 of 2 program(s) passed every seed")
        with open(os.path.join(build, "logs", "flaky_test-seed2.log"), encoding="utf-8") as f:
            self.assertIn("[  FAILED  ] Suite.Two (0 ms)", f.read())
        with open(os.path.join(build, "bin", "flaky_test.seeds"), encoding="utf-8") as f:
            self.assertEqual(f.read().split(), ["1", "2", "3"])

    def test_seeds_lie_between_1_and_99999(self):
        build = os.path.join(self.tmp, "build")
        program = fake_program(build, "sound_test", "passes")
        write_build(build, [("sound_test", program, "unit")])
        rc, out, err = shuffle(build, "--first-seed", "99999", "--seeds", "1")
        self.assertEqual((rc, err), (0, []), out)
        self.assertIn("sound_test: 1 seeds passed", out)
        with open(program[0] + ".seeds", encoding="utf-8") as f:
            self.assertEqual(f.read().split(), ["99999"])
        for first, count in (("99999", "2"), ("100000", "1"), ("0", "1"), ("1", "0")):
            with self.subTest(first_seed=first, seeds=count):
                rc, out, err = shuffle(build, "--first-seed", first, "--seeds", count)
                self.assertEqual((rc, out), (2, []), err)
                self.assertIn("seeds must lie between 1 and 99999", err[-1])
        with open(program[0] + ".seeds", encoding="utf-8") as f:
            self.assertEqual(f.read().split(), ["99999"])  # a refused run runs nothing

    def test_a_program_past_its_time_out_ends_though_it_ignores_sigterm_and_its_output_stays_open(self):
        build = os.path.join(self.tmp, "build")
        program = fake_program(build, "hung_test", "hangs")
        write_build(build, [("hung_test", program, "unit")], timeout=2)

        def end(suffix, marker):
            # Only a process that still runs what was started here: an id is
            # free for reuse once the script has ended its process.
            try:
                with open(program[0] + suffix, encoding="utf-8") as f:
                    pid = int(f.read())
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    if marker in f.read():
                        os.kill(pid, signal.SIGKILL)
            except (FileNotFoundError, ProcessLookupError):
                pass

        self.addCleanup(end, ".child", b"time.sleep(600)")
        self.addCleanup(end, ".pid", program[0].encode())
        rc, out, err = shuffle(build)
        self.assertEqual(rc, 1, out + err)
        self.assertTrue(any(l.startswith("hung_test: FAILED, cannot list its cases (timed out after 2 s)")
                            for l in out), out)

    def test_other_unit_tests_are_left_out_but_not_all_of_them(self):
        # A unit test whose command passes no GoogleTest option (a harness
        # under valgrind, a Python model test) is no GoogleTest program; a run
        # that finds only such tests ran nothing.
        harness = [sys.executable, "-c", "pass"]
        build = os.path.join(self.tmp, "build")
        write_build(build, [("sound_test", fake_program(build, "sound_test", "passes"), "unit"),
                            ("harness", harness, "unit")])
        rc, out, err = shuffle(build)
        self.assertEqual((rc, err), (0, []), out)
        self.assertIn("harness: not a GoogleTest program, left out", out)
        self.assertEqual(out[-1], "shuffle-unit-tests: 1 of 1 program(s) passed every seed")
        rc, out, err = shuffle(build, "-R", "^harness$")
        self.assertEqual(rc, 1, out + err)
        self.assertEqual(out[-1], "shuffle-unit-tests: FAILED, no GoogleTest program among them")

    def test_a_program_not_built_fails_the_run(self):
        build = os.path.join(self.tmp, "build")
        write_build(build, [("sound_test", fake_program(build, "sound_test", "passes"), "unit"),
                            ("unbuilt_test", None, "unit")])
        rc, out, err = shuffle(build)
        self.assertEqual(rc, 1, out + err)
        self.assertIn("unbuilt_test: FAILED, its program is not built", out)

    def test_nothing_to_run_ends_with_one_line(self):
        build = os.path.join(self.tmp, "build")
        write_build(build, [("sound_test", fake_program(build, "sound_test", "passes"), "unit")])
        no_unit = os.path.join(self.tmp, "no-unit")
        write_build(no_unit, [("system_test", [sys.executable, "-c", "pass"], "system")])
        empty = os.path.join(self.tmp, "empty")
        os.makedirs(empty)
        missing = os.path.join(self.tmp, "missing")
        cases = [(build, ["-R", "^nothing$"], f"no unit test of {build} matches -R '^nothing$'"),
                 (build, ["-R", "("], "-R '(' is no regular expression: "),
                 (no_unit, [], f'{no_unit} holds no unit test (ctest label "unit")'),
                 (empty, [], f"{empty} is not a configured build folder "),
                 (missing, [], f"{missing} is not a configured build folder ")]
        for folder, args, line in cases:
            with self.subTest(folder=os.path.basename(folder), args=args):
                rc, out, err = shuffle(folder, *args)
                self.assertEqual((rc, out), (1, []), err)
                self.assertEqual(len(err), 1, err)
                self.assertTrue(err[0].startswith("shuffle-unit-tests: " + line), err[0])


class PresetsTest(RunnerCase):
    def test_a_selection_that_finds_no_test_fails_in_both_presets(self):
        shutil.copy(os.path.join(SOURCE, "CMakePresets.json"), self.tmp)
        for preset in ("default", "asan"):
            with self.subTest(preset=preset):
                build = os.path.join(self.tmp, "build", preset)
                write_build(build, [("present_test", [sys.executable, "-c", "pass"], "unit")])
                for pattern, found in (("^present_test$", True), ("^absent_test$", False)):
                    r = subprocess.run(["ctest", "--preset", preset, "-R", pattern], cwd=self.tmp,
                                       capture_output=True, text=True, timeout=120, stdin=subprocess.DEVNULL)
                    self.assertEqual(r.returncode == 0, found, r.stdout + r.stderr)
                    self.assertEqual("No tests were found" in r.stderr, not found, r.stderr)


if __name__ == "__main__":
    unittest.main()
