"""What the process says about itself: its options on request, and one line
at start that tells where its tool server listens."""

import os
import re
import shutil
import socket
import subprocess
import tempfile
import time
import unittest

import vecu
from vecu import DirectedClock, assert_one_signal_taker, start_vecu
from vecuclient import netns

# Ends a run that the check of the command line should have refused: only a
# test that fails anyway waits for it.
REFUSED_RUN_TIMEOUT_S = 60
EXIT_MALFORMED_OPTION = 64


class HelpTest(unittest.TestCase):
    def test_help_prints_the_options_and_starts_nothing(self):
        for flag in ("--help", "-h"):
            with self.subTest(flag=flag), tempfile.TemporaryDirectory() as d:
                r = subprocess.run([os.path.join(vecu.bin_dir(), "vecu"), "--vm-port=0", flag], cwd=d,
                                   capture_output=True, text=True, timeout=60, stdin=subprocess.DEVNULL)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stderr, "")
                for option in ("--vm-port=N", "--vm-bind=ADDR", "--vm-port-file=PATH", "--vm-no-server",
                               "--vm-can-port=N", "--vm-can-port-file=PATH", "--vm-no-can-port",
                               "--vm-delivery=async|points", "--vm-run-limit-ms=N", "--vm-stop-grace-ms=N",
                               "--cosim-port=N", "--cosim-bind=ADDR", "--cosim-port-file=PATH",
                               "--cosim-trace-dir=DIR", "--clock-directed"):
                    self.assertIn(option, r.stdout)
                self.assertIn("(default 17185)", r.stdout)
                self.assertIn("(default 5000)", r.stdout)
                self.assertIn("(default 29536)", r.stdout)
                # Both library folders, and how a shell sets a name with a hyphen.
                for variable in ("WOBO-OS-ROOT", "OXU-OS-ROOT"):
                    self.assertIn("  " + variable + " ", r.stdout)
                self.assertIn("env 'WOBO-OS-ROOT=", r.stdout)
                self.assertEqual(os.listdir(d), [])


class CommandLineTest(unittest.TestCase):
    """The process checks its command line before anything starts: an
    argument that no part of it reads is named and the ECU starts; a
    malformed value of an option refuses the start with 64."""

    def run_refused(self, args, workdir, logs):
        """Runs vecu in `workdir` until it ends; fails as soon as it has
        started something there (a port file, the flash image, a trace)."""
        out_path, err_path = os.path.join(logs, "out"), os.path.join(logs, "err")
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            p = subprocess.Popen([os.path.join(vecu.bin_dir(), "vecu")] + args, cwd=workdir, stdout=out, stderr=err,
                                 stdin=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + REFUSED_RUN_TIMEOUT_S
            while p.poll() is None:
                self.assertEqual(os.listdir(workdir), [], "started in spite of the refusal")
                self.assertLess(time.monotonic(), deadline, "still running")
                time.sleep(0.01)
        finally:
            if p.poll() is None:
                p.kill()
                p.wait()
        with open(out_path) as out, open(err_path) as err:
            return subprocess.CompletedProcess(p.args, p.returncode, out.read(), err.read())

    def test_unknown_arguments_are_named_and_the_ECU_starts_with_the_others(self):
        unknown = ["--bogus", "-x", "--clock-direct", "--vm-colour=red", "--cosim-speed=2", "--cosim", "plain"]
        # The known options around them keep their meaning: the clock starts directed.
        ecu = start_vecu(self, unknown + ["--clock-directed"])
        self.assertEqual(ecu.link.devices()[0], "VirtualMachine")
        mode = subprocess.run([os.path.join(vecu.bin_dir(), "vecu-tool"), "--port", str(ecu.port),
                               "state", "SystemClock", "Mode"],
                              capture_output=True, text=True, timeout=60, stdin=subprocess.DEVNULL)
        self.assertEqual(mode.stdout, "Directed\n", mode.stderr)
        err = ecu.stderr()
        warnings = [l for l in err.splitlines() if l.startswith("vecu: warning: unknown argument ")]
        self.assertEqual([w.split()[4] for w in warnings], unknown, err)
        self.assertNotIn("--clock-directed", "".join(warnings))
        self.assertEqual(ecu.stop(), 0)

    def test_a_malformed_value_refuses_the_start_with_64(self):
        cases = [
            ("--vm-port=abc", "a port number, 0 to 65535"),
            ("--vm-port=65536", "a port number, 0 to 65535"),
            ("--vm-port", "a port number, 0 to 65535"),
            ("--vm-run-limit-ms=abc", "a number of milliseconds"),
            ("--vm-stop-grace-ms=-1", "a number of milliseconds"),
            ("--vm-bind=localhost", "an IPv4 address"),
            ("--vm-delivery=fast", "async or points"),
            ("--vm-no-server=1", "no value"),
            ("--vm-port-file=", "a file name"),
            ("--cosim-port=70000", "a port number, 0 to 65535"),
            ("--cosim-port", "a value"),
            ("--cosim-bind=::1", "an IPv4 address"),
            ("--cosim-trace-dir=", "a folder name"),
            ("--clock-directed=yes", "no value"),
        ]
        for arg, takes in cases:
            with self.subTest(arg=arg), tempfile.TemporaryDirectory() as d, tempfile.TemporaryDirectory() as logs:
                # Also with an unknown argument beside it: still refused.
                r = self.run_refused(["--vm-port=0", "--vm-port-file=port", "--cosim-port=0", "--bogus", arg],
                                     d, logs)
                self.assertEqual(r.returncode, EXIT_MALFORMED_OPTION, r.stderr)
                self.assertIn(f"vecu: malformed option {arg}: it takes {takes}", r.stderr)
                self.assertIn("vecu: warning: unknown argument --bogus", r.stderr)
                # Nothing started: no start line, no library message, no tool
                # server (its port file), no flash image or trace file.
                self.assertEqual(r.stdout, "")
                self.assertNotIn("woboVM:", r.stderr)
                self.assertEqual(os.listdir(d), [])


class StartLineTest(unittest.TestCase):
    LINE = re.compile(r"vecu: the ECU runs; tool server on (\S+) port (\d+); working directory (.+); "
                      r"co-simulation on port (\d+); CAN on (\S+) port (\d+) \(socketcand: can0 = CanController_0, "
                      r"can1 = CanController_1, can2 = CanController_J1939_Can0\)(; Ethernet on the virtual bus .*)?$")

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
        self.assertEqual(m.group(5), "127.0.0.1")
        self.assertEqual(int(m.group(6)), ecu.can_port)

    @unittest.skipUnless(os.geteuid() == 0, "a network namespace needs root")
    def test_co_simulation_listens_on_5000_without_its_option(self):
        # Every other start passes --cosim-port=0. This one runs in a network
        # namespace of its own (its own loopback), where port 5000 is nobody
        # else's; a client there connects to it.
        net = netns.TestNetwork().create()
        self.addCleanup(net.close)
        net.enter()
        workdir = tempfile.mkdtemp(prefix="vecu-cosim-default-")
        self.addCleanup(shutil.rmtree, workdir, ignore_errors=True)
        out_path = os.path.join(workdir, "stdout.txt")
        with open(out_path, "wb") as out:
            p = subprocess.Popen([os.path.join(vecu.bin_dir(), "vecu"), "--vm-port=0", "--vm-can-port=0",
                                  "--vm-stop-grace-ms=200", "--clock-directed"], cwd=workdir, stdout=out,
                                 stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        self.addCleanup(p.wait, 60)
        self.addCleanup(p.kill)
        deadline = time.monotonic() + 60  # the waits only end a test that fails anyway
        while True:
            with open(out_path, encoding="utf-8", errors="replace") as f:
                line = next((l for l in f.read().splitlines() if l.startswith("vecu: the ECU runs")), None)
            if line is not None:
                break
            self.assertIsNone(p.poll(), "the ECU ended before its start line")
            self.assertLess(time.monotonic(), deadline, "no start line")
            time.sleep(0.02)
        m = self.LINE.match(line)
        self.assertIsNotNone(m, line)
        self.assertEqual(m.group(4), "5000", line)
        with socket.create_connection(("127.0.0.1", 5000), timeout=60):
            pass
        p.terminate()
        self.assertEqual(p.wait(60), 0)

    def test_missing_adapter_map_is_announced_and_its_error_ends_its_line(self):
        ecu = start_vecu(self, directed=True)
        ecu.link.devices()
        error = "ETH Error: \nEthCtrl_PhyAddrMap.txt file not found."
        deadline = time.monotonic() + 60  # only ends a test that fails anyway
        while error not in ecu.stdout():
            self.assertLess(time.monotonic(), deadline, ecu.stdout()[-2000:])
            time.sleep(0.02)
        self.assertEqual(ecu.stop(), 0)
        out = ecu.stdout()
        line = next(l for l in out.splitlines() if l.startswith("vecu: the ECU runs"))
        self.assertTrue(line.endswith('; Ethernet on the virtual bus (no EthCtrl_PhyAddrMap.txt beside vecu: '
                                      'the "ETH Error" about it that follows is normal)'), line)
        # The driver's own text as it stands, on a line of its own that a line
        # feed ends: the next text starts a line of its own.
        self.assertEqual(out.count(error), 1, out[-2000:])
        self.assertIn(error + "\n", out)
        self.assertLess(out.index(line), out.index(error))

    def test_co_simulation_off_when_its_port_is_taken(self):
        with socket.socket() as held:
            held.bind(("127.0.0.1", 0))
            held.listen(1)
            port = held.getsockname()[1]
            ecu = start_vecu(self, [f"--cosim-port={port}"], directed=True)
            ecu.link.devices()
            line = next(l for l in ecu.stdout().splitlines() if l.startswith("vecu: the ECU runs"))
            self.assertEqual(ecu.stop(), 0)
        self.assertIn(f"tool server on 127.0.0.1 port {ecu.port};", line)
        self.assertIn("co-simulation off", line)
        # The link's own lines stay as they are, the first before the start
        # line; one line on standard error says what they mean and what to do.
        out = ecu.stdout().splitlines()
        self.assertIn("socket failed with error: 98", out)
        self.assertLess(out.index("socket failed with error: 98"), out.index(line))
        self.assertIn("FMU socket invalid", out)
        said = [l for l in ecu.stderr().splitlines() if l.startswith("cosim:")]
        self.assertEqual(said, [f"cosim: port {port} on 127.0.0.1 is held by another process; "
                                "--cosim-port=0 picks a free one"], ecu.stderr())


class SignalTakersTest(unittest.TestCase):
    """Which threads of a running ECU take the stop signals (SIGINT, SIGTERM,
    SIGHUP), read from /proc/PID/task/*/status: core 0's application thread
    alone, the one thread that takes the library's kick (SIGRTMIN+1) too
    (docs/runtime.md, "Which threads take the signals")."""

    def test_only_core_0s_application_thread_takes_a_stop(self):
        for directed in (False, True):
            with self.subTest(directed=directed):
                ecu = start_vecu(self, directed=directed)
                if directed:
                    DirectedClock(ecu.link).ticks(100)  # the tasks and workers of a running ECU
                assert_one_signal_taker(self, ecu.proc.pid)
                self.assertEqual(ecu.stop(), 0)


if __name__ == "__main__":
    unittest.main()
