"""A script run as a user runs it (`python3 script.py`, only client/python on
its path) that starts the CAN bridge and talks to the ECU through a scapy
ISO-TP socket which it never closes: the script ends after its last line,
and the ECU it started ends with it; a Ctrl-C or a SIGTERM while it runs
ends it the same way, without a traceback.

The scapy socket keeps a timer thread that Python waits for before it
exits; the package closes the sockets left open on its bridge's channels
when the script's main thread has finished. Only the ECU this test started
is looked at (by its process id and start time): other ECUs on the machine
are none of its business."""

import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
PACKAGE = os.path.join(HERE, "..", "..", "client", "python")

# A guard against a hang, not a measured bound: on a hang the test fails
# when it runs out (an idle machine needs a few seconds for the whole run).
GUARD_S = 120

SCRIPT = r'''
import sys
import time

from scapy.contrib.cansocket_python_can import PythonCANSocket
from scapy.contrib.isotp import ISOTP, ISOTPSoftSocket
from vecuclient import canbridge

bridge = canbridge.start(directed=True)
print("ecu", bridge.ecu.proc.pid, flush=True)
sock = ISOTPSoftSocket(PythonCANSocket(bustype="virtual", channel=bridge.channel(0)), tx_id=0x740, rx_id=0x760)
answer = None
for attempt in range(100):  # until the diagnostic stack answers TesterPresent
    answers = len(bridge.sent(0x760))
    sock.send(ISOTP(bytes.fromhex("3e 00")))
    if bridge.wait_for(lambda: len(bridge.sent(0x760)) > answers, ecu_ms=200):
        got = sock.sniff(count=1, timeout=60)
        answer = bytes(got[0].data).hex() if got else None
        if answer == "7e00":
            break
print("answer", answer, flush=True)
if sys.argv[1] == "wait":
    time.sleep(3600)  # until the test's signal
'''


def start_time(pid):
    """The process's start time (clock ticks since boot), or None when it
    is gone or has ended (a zombie)."""
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except FileNotFoundError:
        return None
    return None if fields[0] in ("Z", "X") else int(fields[19])


class ScriptEndTest(unittest.TestCase):
    def run_script(self, mode):
        """The script started; returns once it has answered, with the
        process and its ECU's (pid, start time)."""
        folder = tempfile.mkdtemp(prefix="vecu-script-")
        self.addCleanup(shutil.rmtree, folder, True)
        path = os.path.join(folder, "script.py")
        with open(path, "w", encoding="utf-8") as f:
            f.write(SCRIPT)
        env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "VECU_TEST_TIMEOUT")}
        env["PYTHONPATH"] = PACKAGE
        proc = subprocess.Popen([sys.executable, path, mode], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, bufsize=0)
        self.addCleanup(self.end, proc)
        self.out = b""
        first = self.read_line(proc)
        pid = int(first.split()[1])
        ecu = (pid, start_time(pid))  # the script is still busy with its socket: the ECU runs
        self.assertIsNotNone(ecu[1], first)
        self.assertEqual(self.read_line(proc), "answer 7e00")
        return proc, ecu

    def read_line(self, proc):
        """The script's next line of standard output."""
        deadline = time.monotonic() + GUARD_S
        while b"\n" not in self.out:
            ready, _, _ = select.select([proc.stdout], [], [], max(deadline - time.monotonic(), 0))
            self.assertTrue(ready, f"the script printed no line in {GUARD_S} s")
            more = os.read(proc.stdout.fileno(), 4096)
            if not more:
                self.fail(f"the script ended: {proc.stderr.read().decode(errors='replace')}")
            self.out += more
        line, self.out = self.out.split(b"\n", 1)
        return line.decode()

    @staticmethod
    def end(proc):
        if proc.poll() is None:
            proc.kill()
        proc.communicate()

    def assert_ended(self, proc, ecu, returncode):
        try:
            _, err = proc.communicate(timeout=GUARD_S)
        except subprocess.TimeoutExpired:
            self.fail(f"the script did not end in {GUARD_S} s")
        err = err.decode(errors="replace")
        self.assertEqual(proc.returncode, returncode, err)
        self.assertNotIn("Traceback", err)
        self.assertNotEqual(start_time(ecu[0]), ecu[1], "its ECU still runs")

    def test_a_script_that_leaves_its_iso_tp_socket_open_ends_and_its_ecu_with_it(self):
        proc, ecu = self.run_script("end")
        self.assert_ended(proc, ecu, 0)

    def test_ctrl_c_or_sigterm_ends_the_script_and_its_ecu_without_a_traceback(self):
        # Python ends on an uncaught Ctrl-C by its own SIGINT; the package's
        # SIGTERM handler exits with 128 + the signal.
        for sig, returncode in ((signal.SIGINT, -signal.SIGINT), (signal.SIGTERM, 128 + signal.SIGTERM)):
            with self.subTest(sig.name):
                proc, ecu = self.run_script("wait")
                proc.send_signal(sig)
                self.assert_ended(proc, ecu, returncode)


if __name__ == "__main__":
    unittest.main()
