"""Start-up of the process: where the virtual-machine library is found, what
happens when it or one of its entry points is missing, and how the process
ends (signals, run limit)."""

import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

VECU_BIN = os.path.realpath(os.environ["VECU_BIN"])
VECU = os.path.join(VECU_BIN, "vecu")
LIBRARY = os.path.join(VECU_BIN, "libwoboVM.so")
NOOPTIONAL = os.path.join(VECU_BIN, "variants", "nooptional")
NOREQUIRED = os.path.join(VECU_BIN, "variants", "norequired")

START_TIMEOUT_S = 15
END_TIMEOUT_S = 15
QUICK_END = ["--vm-port=0", "--vm-can-port=0", "--vm-stop-grace-ms=200", "--cosim-port=0"]


def clean_env(**extra):
    env = {k: v for k, v in os.environ.items()
           if k not in ("WOBO-OS-ROOT", "OXU-OS-ROOT", "LD_LIBRARY_PATH", "LD_PRELOAD")}
    env.update(extra)
    return env


class LoaderTest(unittest.TestCase):
    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory(prefix="vecu-loader-")
        self.tmp = self._tmp.name
        self.procs = []

    def tearDown(self):
        for p in self.procs:
            if p.poll() is None:
                p.kill()
                p.wait()
        self._tmp.cleanup()

    def start(self, args, env, exe=VECU, name="run"):
        """Starts the process and waits until its tool server listens."""
        port_file = os.path.join(self.tmp, name + ".port")
        self.stderr_path = os.path.join(self.tmp, name + ".err")
        with open(os.path.join(self.tmp, name + ".out"), "wb") as out, \
                open(self.stderr_path, "wb") as err:
            p = subprocess.Popen([exe] + QUICK_END + ["--vm-port-file=" + port_file] + args,
                                 cwd=self.tmp, env=env, stdout=out, stderr=err)
        self.procs.append(p)
        deadline = time.monotonic() + START_TIMEOUT_S
        while time.monotonic() < deadline:
            if os.path.exists(port_file):
                with open(port_file) as f:
                    if f.read().endswith("\n"):
                        return p
            if p.poll() is not None:
                self.fail("process ended during start-up with %d: %s"
                          % (p.returncode, self.stderr()))
            time.sleep(0.02)
        self.fail("tool server did not come up")

    def stderr(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode(errors="replace")

    def run_to_end(self, args, env, exe=VECU):
        p = subprocess.run([exe, "--cosim-port=0"] + args, cwd=self.tmp, env=env, capture_output=True,
                           timeout=END_TIMEOUT_S)
        return p.returncode, p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace")

    @staticmethod
    def mapped_libraries(p):
        with open("/proc/%d/maps" % p.pid) as f:
            return {line.split(None, 5)[5].strip() for line in f
                    if len(line.split(None, 5)) == 6 and "libwoboVM.so" in line}

    def stop(self, p, sig):
        self.assertIsNone(p.poll(), "process ended on its own")
        p.send_signal(sig)
        try:
            return p.wait(timeout=END_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            self.fail("process did not end after signal %d" % sig)

    def test_library_beside_the_executable_runs_until_a_signal(self):
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sig.name):
                p = self.start([], clean_env(), name=sig.name)
                self.assertEqual(self.mapped_libraries(p), {LIBRARY})
                time.sleep(0.3)
                self.assertEqual(self.stop(p, sig), 0, self.stderr())

    def test_second_variable_is_used_and_fallbacks_stand_in(self):
        empty = os.path.join(self.tmp, "empty")
        os.mkdir(empty)
        p = self.start([], clean_env(**{"WOBO-OS-ROOT": empty, "OXU-OS-ROOT": NOOPTIONAL}))
        self.assertEqual(self.mapped_libraries(p),
                         {os.path.join(NOOPTIONAL, "libwoboVM.so")})
        time.sleep(0.3)
        self.assertEqual(self.stop(p, signal.SIGTERM), 0, self.stderr())

    def test_missing_required_entry_point_exits_with_2_silently(self):
        rc, _, err = self.run_to_end(["--vm-no-server"],
                                     clean_env(**{"WOBO-OS-ROOT": NOREQUIRED}))
        self.assertEqual(rc, 2)
        self.assertEqual(err, "")

    def test_no_library_anywhere_exits_with_1_and_says_why(self):
        alone = os.path.join(self.tmp, "alone")
        os.mkdir(alone)
        exe = shutil.copy(VECU, alone)
        cases = {
            "no variables": clean_env(),
            "variables name folders without it": clean_env(
                **{"WOBO-OS-ROOT": alone, "OXU-OS-ROOT": self.tmp}),
        }
        for name, env in cases.items():
            with self.subTest(name):
                rc, _, err = self.run_to_end(["--vm-no-server"], env, exe=exe)
                self.assertEqual(rc, 1)
                self.assertIn("Failed to load woboVM.dll", err)
                self.assertIn("libwoboVM.so", err)

    def test_load_failure_lists_the_places_tried_in_order(self):
        alone = os.path.join(self.tmp, "alone")
        os.mkdir(alone)
        exe = shutil.copy(VECU, alone)
        wrong = os.path.join(self.tmp, "wrong")
        search = ("the loader's search for libwoboVM.so: the folder of vecu (%s/), LD_LIBRARY_PATH not set, "
                  "the system's library folders" % alone)
        missing = ": cannot open shared object file: No such file or directory"
        cases = {
            "no variables": (clean_env(), ["WOBO-OS-ROOT not set", "OXU-OS-ROOT not set", search]),
            "first names a wrong folder": (
                clean_env(**{"WOBO-OS-ROOT": wrong}),
                ["WOBO-OS-ROOT: " + os.path.join(wrong, "libwoboVM.so") + missing, "OXU-OS-ROOT not set", search]),
            "both name folders without it": (
                clean_env(**{"WOBO-OS-ROOT": alone, "OXU-OS-ROOT": ""}),
                ["WOBO-OS-ROOT: " + os.path.join(alone, "libwoboVM.so") + missing, "OXU-OS-ROOT empty, skipped",
                 search]),
        }
        for name, (env, places) in cases.items():
            with self.subTest(name):
                rc, _, err = self.run_to_end(["--vm-no-server"], env, exe=exe)
                self.assertEqual(rc, 1)
                lines = err.splitlines()
                # The message and the loader's reason of the last try, unchanged,
                # then one line with every place tried.
                self.assertEqual(lines[0], "Failed to load woboVM.dll: libwoboVM.so" + missing, err)
                self.assertEqual(lines[1], "vecu: places tried for libwoboVM.so, in order: " + "; ".join(places))
                self.assertEqual(len(lines), 2, err)

    def test_value_too_long_for_the_path_buffer_is_skipped(self):
        # A real folder padded with slashes: usable if the loader took it.
        too_long = "/" * (2100 - len(NOREQUIRED)) + NOREQUIRED
        cases = {
            "next variable": ({"WOBO-OS-ROOT": too_long, "OXU-OS-ROOT": NOOPTIONAL},
                              os.path.join(NOOPTIONAL, "libwoboVM.so")),
            "search path": ({"WOBO-OS-ROOT": too_long, "OXU-OS-ROOT": too_long}, LIBRARY),
        }
        for name, (variables, expected) in cases.items():
            with self.subTest(name):
                p = self.start([], clean_env(**variables), name=name.replace(" ", "_"))
                self.assertEqual(self.mapped_libraries(p), {expected})
                self.assertEqual(self.stop(p, signal.SIGTERM), 0, self.stderr())

    def test_run_limit_ends_the_process_with_0(self):
        began = time.monotonic()
        rc, _, err = self.run_to_end(["--vm-no-server", "--vm-run-limit-ms=300"], clean_env())
        self.assertEqual(rc, 0, err)
        self.assertGreaterEqual(time.monotonic() - began, 0.3)


if __name__ == "__main__":
    unittest.main()
