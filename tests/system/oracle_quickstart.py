"""docs/quickstart.md run as a user runs it: every `sh` and `python` block
of the page, as written and in the page's order, from a folder that looks
like the repository root with only what a user needs linked in (the build
and the Python package under client/), without the test's environment (no
VECU_BIN, no PYTHONPATH). No block calls gdb: the page switches DoIP's
activation line with an on-board test request. The shell blocks run in one
bash, one after the other, as pasted into one terminal (with -e: a failing
command ends it): a `cd` or a variable carries over to the next block.
Consecutive Python blocks are one session, as the page says, started in the
folder that bash is in at that point: a shell block that does not come
back to the repository root fails the next Python block, as it fails a
user. The page's Ethernet section makes and deletes its own network
namespaces (run as root).

tshark then reads the captures the page wrote, with the options the page
and docs/interfaces.md give, and must find the decoded fields: the CAN
bridge's pcap as ISO-TP and UDS, the Ethernet capture as DoIP with the UDS
request and answer inside, and the service discovery's offers as SOME/IP-SD.

The CAN section's viewer is a terminal program: its block runs in a
pseudo-terminal of its own, in the folder the shell is in, until the screen
shows a frame of the ECU, and is then quit with `q`, as a user does. The
page gives the CAN port as its default, 29536; the test puts a free port in
its place everywhere on the page (the ECU's option included), so that the
run never meets a `make run` or another ECU on the machine. The shell has
job control, as a terminal's has: a job put in the background keeps
SIGINT, so `kill -INT` ends python-can's logger as Ctrl-C does.

Each Python block is also read as Python 3.11's prompt reads a paste, line
by line: the prompt must accept every line of it.
"""

import codeop
import contextlib
import fcntl
import os
import pty
import queue
import re
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import unittest

from vecu import bin_dir

SOURCE = os.environ.get("VECU_SOURCE", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PAGE = os.path.join(SOURCE, "docs", "quickstart.md")
BLOCK = re.compile(r"^```(\w*)\n(.*?)^```$", re.S | re.M)
# A Python session: the page's code as written; when it fails, the exit
# handlers (bridge, ECU) run at once and the process ends, rather than
# waiting for threads that the page's code would have ended (scapy's
# ISO-TP socket keeps one until it is closed).
SESSION = """
import atexit, os, sys, traceback
code = sys.argv[1]
try:
    exec(compile(code, "quickstart", "exec"), {"__name__": "__main__"})
except BaseException:
    traceback.print_exc()
    sys.stdout.flush()
    sys.stderr.flush()
    atexit._run_exitfuncs()
    os._exit(1)
"""
RUN_TIMEOUT = 300  # s for one run (some 30 s on an idle machine); the page's own waits are bounded too
CAN_PORT = "29536"  # the CAN port's default, as the page gives it
# The identifier of the ECU's 10 ms frame 0x067 in the viewer's rows
# (python-can's client marks every frame it hears as extended).
VIEWER_ROW = b"0x00000067"


class Terminal:
    """One bash that runs the page's shell blocks in turn, as one terminal
    does: each block is sourced, so its `cd`, its variables and its
    background jobs stay for the next one. A failing command ends the shell
    (-e); job control is on, as in a terminal (`set -m`: bash started
    with -m and no terminal turns it off). run() returns (exit code, stdout, stderr, the folder the shell is
    in afterwards)."""

    MARK = "--- block done ---"

    def __init__(self, root, env, logs):
        self.logs = logs
        self.blocks = 0
        self.proc = subprocess.Popen(["bash", "--noprofile", "--norc", "-e"], cwd=root, env=env, text=True,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     start_new_session=True)
        self.lines = queue.Queue()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.proc.stdin.write("set -m\n")

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def run(self, code, timeout):
        self.blocks += 1
        base = os.path.join(self.logs, f"block-{self.blocks}")
        with open(base + ".sh", "w", encoding="utf-8") as f:
            f.write(code)
        self.proc.stdin.write(f"source '{base}.sh' < /dev/null > '{base}.out' 2> '{base}.err'\n"
                              f"printf '%s\\n' '{self.MARK}' \"$PWD\"\n")
        self.proc.stdin.flush()
        rc, folder = "timeout", None
        try:
            while True:
                line = self.lines.get(timeout=timeout)
                if line is None:  # the shell ended: a command failed
                    rc = self.proc.wait()
                    break
                if line == self.MARK:
                    rc, folder = 0, self.lines.get(timeout=timeout)
                    break
        except queue.Empty:
            pass
        with open(base + ".out", encoding="utf-8", errors="replace") as out, \
                open(base + ".err", encoding="utf-8", errors="replace") as err:
            return rc, out.read(), err.read(), folder

    def _end_left_jobs(self):
        """A block that failed leaves its background jobs (an ECU, a logger)
        running: the shell's session ends with the shell."""
        left = session_members(self.proc.pid)
        for pid in left:
            with contextlib.suppress(ProcessLookupError):
                os.kill(pid, signal.SIGTERM)
        for _ in range(300):  # the ECU's orderly shutdown; then they are killed
            left = session_members(self.proc.pid)
            if not left:
                return
            threading.Event().wait(0.1)
        for pid in left:
            with contextlib.suppress(ProcessLookupError):
                os.kill(pid, signal.SIGKILL)

    def close(self):
        with contextlib.suppress(OSError):  # a shell that ended has left the pipe
            self.proc.stdin.close()
        try:
            self.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self._end_left_jobs()
        # The reader ends with the shell's output, and its pipe is closed
        # here: a daemon thread still running as the test's process ends
        # could be ended inside an import (a pipe left open is a warning,
        # and showing one imports).
        self.reader.join(60)
        if not self.reader.is_alive():
            self.proc.stdout.close()


def session_members(sid):
    """The processes of session `sid`."""
    members = []
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                with open(f"/proc/{name}/stat", encoding="utf-8", errors="replace") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[3]) == sid and fields[0] != "Z":
                members.append(int(name))
    return members


def page_runs(text):
    """The page's runnable blocks as (language, code): consecutive Python
    blocks joined into one session, each shell block on its own; a shell
    block that runs python-can's viewer is a terminal's ("tty")."""
    runs = []
    for lang, code in BLOCK.findall(text):
        if lang == "python" and runs and runs[-1][0] == "python":
            runs[-1] = ("python", runs[-1][1] + "\n" + code)
        elif lang == "sh" and "can.viewer" in code:
            runs.append(("tty", code))
        elif lang in ("sh", "python"):
            runs.append((lang, code))
    return runs


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def run_in_terminal(code, cwd, env, timeout):
    """Runs a block in a pseudo-terminal of 40 rows by 120 columns until
    the screen shows the viewer's row of the ECU's 10 ms frame, then types
    `q`. Returns (exit code, the screen's output as text, "")."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 120, 0, 0))
    proc = subprocess.Popen(["bash", "--noprofile", "--norc", "-e", "-c", code], cwd=cwd,
                            env=dict(env, TERM="xterm"), stdin=slave, stdout=slave, stderr=slave,
                            start_new_session=True)
    os.close(slave)
    screen, quit_sent = b"", False
    try:
        while True:
            ready, _, _ = select.select([master], [], [], timeout)
            if not ready:  # the run failed anyway: nothing came for the whole bound
                proc.kill()
                break
            try:
                more = os.read(master, 65536)
            except OSError:  # the program ended and closed the terminal
                break
            if not more:
                break
            screen += more
            if not quit_sent and VIEWER_ROW in screen:
                os.write(master, b"q")
                quit_sent = True
        rc = proc.wait(timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        rc = proc.wait()
    finally:
        os.close(master)
    return (rc if quit_sent else "no frame of the ECU shown"), screen.decode("utf-8", "replace"), ""


def tshark_fields(pcap, options, fields, display_filter):
    argv = ["tshark", "-n", "-r", pcap] + list(options) + ["-Y", display_filter, "-T", "fields",
                                                          "-E", "separator=|", "-E", "occurrence=a",
                                                          "-E", "aggregator=,"]
    for f in fields:
        argv += ["-e", f]
    r = subprocess.run(argv, capture_output=True, text=True, timeout=120, stdin=subprocess.DEVNULL)
    assert r.returncode == 0, r.stderr
    return [dict(zip(fields, line.split("|"))) for line in r.stdout.splitlines()]


class QuickstartPage(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        bins = os.path.abspath(bin_dir())
        cls.root = tempfile.mkdtemp(prefix="vecu-quickstart-")
        cls.addClassCleanup(shutil.rmtree, cls.root, True)
        # The page names the default preset's build: build/default/bin.
        os.makedirs(os.path.join(cls.root, "build", "default"))
        os.symlink(bins, os.path.join(cls.root, "build", "default", "bin"))
        for name in ("client",):
            os.symlink(os.path.abspath(os.path.join(SOURCE, name)), os.path.join(cls.root, name))
        env = {k: v for k, v in os.environ.items() if k not in ("VECU_BIN", "VECU_TEST_TIMEOUT", "PYTHONPATH")}
        with open(PAGE, encoding="utf-8") as f:
            text = f.read()
        cls.can_port = str(free_port())
        cls.can_port_mentions = text.count(CAN_PORT)
        cls.runs = page_runs(text.replace(CAN_PORT, cls.can_port))
        logs = tempfile.mkdtemp(prefix="vecu-quickstart-blocks-")
        cls.addClassCleanup(shutil.rmtree, logs, True)
        terminal = Terminal(cls.root, env, logs)
        cls.addClassCleanup(terminal.close)
        cls.results = []  # (language, code, exit code, stdout, stderr, the shell's folder after a shell block)
        folder = cls.root  # where the terminal is
        for lang, code in cls.runs:
            if lang == "sh":
                rc, out, err, folder = terminal.run(code, RUN_TIMEOUT)
                cls.results.append((lang, code, rc, out, err, folder))
            elif lang == "tty":
                cls.results.append((lang, code, *run_in_terminal(code, folder, env, RUN_TIMEOUT), None))
            else:
                try:
                    r = subprocess.run(["/usr/bin/python3", "-c", SESSION, code], cwd=folder, env=env,
                                       capture_output=True, text=True, timeout=RUN_TIMEOUT, stdin=subprocess.DEVNULL)
                    cls.results.append((lang, code, r.returncode, r.stdout, r.stderr, None))
                except subprocess.TimeoutExpired as e:
                    cls.results.append((lang, code, "timeout", e.stdout, e.stderr, None))
            if cls.results[-1][2] != 0:
                break

    def test_every_block_runs(self):
        self.assertEqual([lang for lang, _ in self.runs],
                         ["sh", "python", "sh", "python", "sh", "sh", "tty", "sh", "python", "sh", "python"])
        for lang, code in self.runs:
            self.assertNotRegex(code, r"(?i)\bgdb", "a debugger in the page's steps")
        for lang, code, rc, out, err, folder in self.results:
            if lang == "sh" and rc == 0:  # every command runs from the repository root
                self.assertEqual(folder, self.root, f"the shell block left the repository root:\n{code}")
            self.assertEqual(rc, 0, f"{lang} block failed:\n{code}\n--- stdout\n{out}\n--- stderr\n{err}")
        self.assertEqual(len(self.results), len(self.runs), "a block did not run")
        shell_first, shell_can = self.results[0][3], self.results[2][3]
        self.assertRegex(shell_first, r"tool server on 127\.0\.0\.1 port \d+")
        self.assertIn("SystemClock", shell_first)
        self.assertRegex(shell_first, r"(?m)^100\n100$")  # the ticks asked for, and read back
        self.assertIn("UDS", shell_can)

    def pcap(self, name):
        path = os.path.join(self.root, "run", name)
        self.assertTrue(os.path.exists(path), f"{name} was not written")
        return path

    def test_can_pcap_decodes_to_iso_tp_and_uds(self):
        frames = []
        for name in ("can.pcap", "can2.pcap", "can3.pcap"):  # before and after the reset and the restart
            frames += tshark_fields(self.pcap(name),
                                    ["-o", "iso15765.can.ids:0x740,0x760", "-d", "iso15765.subdissector,uds"],
                                    ["can.id", "uds.sid", "uds.reply", "uds.rdbi.data_identifier",
                                     "uds.wdbi.data_identifier", "uds.sa.seed", "_ws.malformed"], "uds")
        self.assertTrue(frames)
        self.assertFalse([f for f in frames if f["_ws.malformed"]], "malformed frames")
        # tshark shows an answer's service id without the reply bit, and the reply flag.
        seen = {(int(f["uds.sid"], 16), f["uds.reply"]) for f in frames}
        for sid in (0x10, 0x22, 0x27, 0x2E, 0x11, 0x31, 0x19, 0x14):
            self.assertIn((sid, "0x00"), seen)
            self.assertIn((sid, "0x01"), seen)
        # The VIN's answer is a multi-frame transfer: it decodes only reassembled.
        vin = [f for f in frames if f["uds.rdbi.data_identifier"] == "0xf190" and f["uds.reply"] == "0x01"]
        self.assertEqual(len(vin), 1)  # read once, before the restart
        self.assertEqual({int(f["can.id"], 0) for f in vin}, {0x760})
        self.assertIn("0x7654", {f["uds.wdbi.data_identifier"] for f in frames})
        self.assertIn("5a", {f["uds.sa.seed"] for f in frames})
        self.assertEqual({int(f["can.id"], 0) for f in frames}, {0x740, 0x760})

    def test_ethernet_capture_decodes_to_doip_and_some_ip_sd(self):
        pcap = self.pcap("eth.pcap")
        doip = tshark_fields(pcap, [], ["ip.src", "doip.type", "doip.source_address", "doip.target_address",
                                        "doip.response_code", "uds.sid", "uds.reply"], "doip")
        types = {int(f["doip.type"], 16) for f in doip}
        self.assertLessEqual({0x0001, 0x0004, 0x0005, 0x0006, 0x8001, 0x8002}, types)
        activation = [f for f in doip if int(f["doip.type"], 16) == 0x0006]
        self.assertEqual(activation[0]["doip.response_code"], "0x10")
        uds = {(f["doip.source_address"], f["doip.target_address"], f["uds.sid"], f["uds.reply"])
               for f in doip if f["uds.sid"]}
        self.assertEqual({("0x0001", "0xfff1", "0x22", "0x00"), ("0xfff1", "0x0001", "0x22", "0x01")}, uds)
        self.assertTrue(all(f["ip.src"].startswith("169.254.") for f in doip if int(f["doip.type"], 16) == 0x8001
                            and f["doip.source_address"] == "0xfff1"))

        fields = ["vlan.id", "ip.src", "ip.dst", "someipsd.entry.type", "someipsd.entry.serviceid", "_ws.malformed"]
        sd = tshark_fields(pcap, ["-d", "udp.port==30490,someip"], fields, "someipsd")
        self.assertTrue(sd, "no SOME/IP-SD message decoded")
        self.assertFalse([f for f in sd if f["_ws.malformed"]], "malformed SD messages")
        self.assertEqual({(f["vlan.id"], f["ip.src"]) for f in sd}, {("3", "10.3.0.16")})
        offered = set()
        for f in sd:
            for kind, service in zip(f["someipsd.entry.type"].split(","), f["someipsd.entry.serviceid"].split(",")):
                if kind == "0x01":  # OFFER
                    offered.add(int(service, 16))
        self.assertEqual(offered, {12345, 25666, 25650, 25628})
        # Without the option tshark does not take the port for SOME/IP.
        self.assertFalse(tshark_fields(pcap, [], ["frame.number"], "someipsd"))

    def test_the_ecu_takes_the_dhcp_lease_of_the_lease_file(self):
        with open(os.path.join(self.root, "run", "dnsmasq.leases"), encoding="utf-8") as f:
            expiry, mac, address = f.read().split()[:3]
        acks = tshark_fields(self.pcap("eth.pcap"), [], ["dhcp.hw.mac_addr", "dhcp.ip.your"],
                             "dhcp.option.dhcp == 5 && !vlan")
        self.assertIn({"dhcp.hw.mac_addr": mac, "dhcp.ip.your": address}, acks)
        self.assertRegex(address, r"^160\.48\.199\.1(5\d|60)$")
        self.assertIn(f"lease: {mac} {address}", self.results[3][3])  # the Ethernet session's output

    def test_the_on_board_test_request_switches_the_activation_line(self):
        self.assertIn("activation line: passed " + " ".join(["00"] * 15), self.results[3][3])

    def test_own_tools_on_the_can_port(self):
        # The page's CAN port was put in its place everywhere: the ECU's
        # option, its start line and every tool's.
        self.assertGreaterEqual(self.can_port_mentions, 6)
        self.assertTrue(all(CAN_PORT not in code for _, code in self.runs))
        start, viewer, _, tester, _, decoder = self.results[5:11]
        self.assertEqual(start[3].strip(), f"CAN on 127.0.0.1 port {self.can_port} (socketcand: can0 = "
                         "CanController_0, can1 = CanController_1, can2 = CanController_J1939_Can0)")
        self.assertIn("Count", viewer[3])  # the viewer's header, above the ECU's frame it showed
        self.assertNotIn("Got incomplete message", viewer[3])  # its client's warnings kept off the screen
        self.assertIn("VIN -> 62 f1 90" + " 00" * 17, tester[3])
        self.assertRegex(decoder[3], r"(?m)^Msg50_Tx \{'Msg50")
        self.assertRegex(decoder[3], r"tester's frames in the log: [1-9]")
        blf = os.path.join(self.root, "run", "trace.blf")
        self.assertTrue(os.path.getsize(blf) > 0)


def prompt_refusals(code):
    """The lines of `code` that Python 3.11's prompt refuses when the code is
    pasted there, each with the error: the prompt reads a paste line by
    line and runs each statement once it is complete, as
    code.InteractiveConsole does (a loop or a `with` block ends at a blank
    line; a line that follows one at once without a blank line is refused,
    and so is an indented line after a blank line inside a block)."""
    refused = []
    lines = []
    for number, line in enumerate(code.split("\n") + [""], 1):
        lines.append(line)
        try:
            complete = codeop.compile_command("\n".join(lines), "<stdin>", "single")
        except (SyntaxError, ValueError, OverflowError) as e:
            refused.append(f"line {number} {line!r}: {e.msg if isinstance(e, SyntaxError) else e}")
            lines = []
            continue
        if complete is not None:
            lines = []
    return refused


class QuickstartPaste(unittest.TestCase):
    """The page's Python blocks are meant to be pasted at a prompt, one
    after the other: each is accepted as the prompt reads a paste."""

    def test_every_python_block_pastes_at_the_prompt(self):
        self.assertEqual(sys.version_info[:2], (3, 11), "the prompt this checks is Debian 12's Python")
        with open(PAGE, encoding="utf-8") as f:
            text = f.read()
        blocks = [m for m in BLOCK.finditer(text) if m.group(1) == "python"]
        self.assertTrue(blocks)
        for block in blocks:
            first = text.count("\n", 0, block.start()) + 2  # the block's first line on the page
            with self.subTest(line=first):
                self.assertEqual(prompt_refusals(block.group(2)), [])


if __name__ == "__main__":
    unittest.main()
