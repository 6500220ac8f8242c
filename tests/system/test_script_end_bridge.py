"""A user's script's CAN bridges and testers at its end: scapy ISO-TP sockets
and bridges left open, in a `with` block or not, around an ECU reset or
not, close with the script or with their ECU and never keep the script
alive; a closed tester ends the waits on it; what the end cannot close is
named in one line; a forked child leaves its parent's bridge and pcap
alone.

What these tests share with the other files of a script's end is in
script_end.py."""

import contextlib
import os
import shutil
import signal
import tempfile
import time
import unittest

from script_end import GUARD_S, ScriptEndTest, TESTER_PRELUDE
from vecu import start_vecu

# A thread of the script that waits in scapy's sniff() (its target the
# socket's own method) for five answers, asked for once the main thread has
# ended: each answer after the first comes only once the ECU has answered
# the one before.
SNIFF_THREAD_SCRIPT = r'''
import sys
import threading

from scapy.contrib.isotp import ISOTP
from vecuclient import canbridge

bridge = canbridge.start(directed=True)
print("ecu", bridge.ecu.proc.pid, bridge.ecu.workdir, flush=True)
sys.stdin.readline()
sock = bridge.tester(0x740, 0x760)
sock.send(ISOTP(bytes.fromhex("3e 00")))  # asked once: the bridge holds it until the ECU takes requests
got = sock.sniff(count=1, timeout=60)  # the time-out a guard
assert got and bytes(got[0].data) == bytes.fromhex("7e 00"), got
answers = []


def ask():
    threading.main_thread().join()
    sock.send(ISOTP(bytes.fromhex("3e 00")))


def answered(packet):
    answers.append(packet)
    print("late answer", bytes(packet.data).hex(), flush=True)
    if len(answers) < 5:
        sock.send(ISOTP(bytes.fromhex("3e 00")))


threading.Thread(target=sock.sniff, kwargs=dict(count=5, timeout=100, started_callback=ask, prn=answered)).start()
'''

# Threads of the script's waiting on a tester: one in sniff() without a
# time-out, one in sr1() of a request the ECU leaves unanswered
# (TesterPresent, its positive answer suppressed). The tester closes with
# the bridge at the end of the `with` block ("with") or by its close()
# ("close"): both waits end at once; then the tester's send() and sr1()
# raise.
TESTER_WAITS_SCRIPT = r'''
import sys
import threading

from scapy.contrib.isotp import ISOTP
from vecuclient.canbridge import CanBridge
from vecuclient.ecu import Vecu

how = sys.argv[1]


def sniff(sock, bridge):
    sock.sniff(count=1)
    print("sniff returned", flush=True)


def ask(sock, bridge):
    print("sr1 returned", sock.sr1(ISOTP(bytes.fromhex("3e 80")), timeout=60, verbose=False), flush=True)


with Vecu(directed=True) as ecu, CanBridge(ecu) as bridge:
    print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
    sys.stdin.readline()
    bridge.run()
    sock = bridge.tester(0x740, 0x760)
    assert sock.sr1(ISOTP(bytes.fromhex("3e 00")), timeout=60, verbose=False)  # asked once; the time-out a guard
    threads = [threading.Thread(target=target, args=(sock, bridge)) for target in (sniff, ask)]
    for thread in threads:
        thread.start()
    # sr1()'s request has reached the ECU: its wait has begun, or begins.
    assert bridge.wait_for(lambda: any(bytes(f.data[:3]) == bytes.fromhex("02 3e 80")
                                       for f in bridge.sent(0x740, direction="rx")), ecu_ms=2000)
    if how == "close":
        sock.close()
for thread in threads:
    thread.join()
for name, call in (("send", sock.send), ("sr1", sock.sr1)):
    try:
        call(ISOTP(bytes.fromhex("3e 00")))
    except OSError as e:
        print(name, "raised", e, flush=True)
print("last line", flush=True)
'''


# A child forked inside the `with` blocks of the parent's ECU and bridge,
# which records a pcap file (argv[2]), once the ECU has answered the
# parent's TesterPresent. How the child ends (argv[1]): "leaves" (it ends
# inside the blocks, and so leaves them), "ecu" (the same, with an ECU of
# its own started first), "bridge" (the same, with a bridge of its own on
# an ECU of its own left open), "signal" (the parent's SIGTERM, as it
# sleeps: having started no ECU of its own, it ends by the signal, as
# Python's default ends it). Then the parent asks again on its bridge. Its TesterPresent goes
# out on a python-can bus of its own: a scapy socket copied into the child
# would close itself at the child's exit, where scapy's timer lock, copied
# while another thread held it, can keep it waiting for good.
FORK_BRIDGE_SCRIPT = r'''
import os
import signal
import sys
import time
import warnings

import can
from vecuclient import canbridge
from vecuclient.canbridge import CanBridge
from vecuclient.ecu import Vecu, start_vecu

warnings.filterwarnings("ignore", "This process .* is multi-threaded", DeprecationWarning)  # Python 3.12 on
how, pcap = sys.argv[1:3]


def answered(bridge, bus):
    # Asked once: the bridge holds the request until the ECU takes requests.
    answers = len(bridge.sent(0x760))
    bus.send(can.Message(arbitration_id=0x740, is_extended_id=False, data=bytes.fromhex("02 3e 00 00 00 00 00 00")))
    return bridge.wait_for(lambda: len(bridge.sent(0x760)) > answers, ecu_ms=5000)


with Vecu(directed=True) as ecu, CanBridge(ecu, pcap=pcap) as bridge:
    print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
    sys.stdin.readline()
    bridge.run()
    bus = can.Bus(interface="virtual", channel=bridge.channel(0))
    assert answered(bridge, bus)
    told_r, told_w = os.pipe()  # what the child tells the parent
    pid = os.fork()
    if pid == 0:
        os.close(told_r)
        if how == "ecu":
            own = start_vecu(directed=True)
            print("child's echo", *own.link.echo(b"c"), flush=True)
        elif how == "bridge":
            own = canbridge.start(directed=True).ecu
        if how in ("ecu", "bridge"):
            os.write(told_w, f"{own.proc.pid} {own.workdir}".encode())
        elif how == "signal":
            os.write(told_w, b"x")  # Python drops a signal that comes before its child has set itself up
            time.sleep(3600)
        sys.exit(0)
    os.close(told_w)
    if how == "signal":
        os.read(told_r, 1)
        os.kill(pid, signal.SIGTERM)
    _, status = os.waitpid(pid, 0)
    print("child", os.waitstatus_to_exitcode(status), "pcap", os.path.exists(pcap), flush=True)
    # The child's own ECU has ended, and its folder is gone, once the child has.
    own = os.read(told_r, 4096).decode().split()
    if own:
        print("its ecu ended", not os.path.exists(f"/proc/{own[0]}"), "folder", os.path.exists(own[1]), flush=True)
    print("ecu runs", ecu.running(), "folder", os.path.isdir(ecu.workdir), "answers", answered(bridge, bus),
          flush=True)
    bus.shutdown()
'''

# What the package relies on of scapy, renamed as a scapy that changed it
# would have it (argv): "thread" (the name of the thread that runs its ISO-TP
# timers), "handles" (its ISO-TP implementation's rx_timeout_handle).
# The script asks the bridge for a tester, and prints what that raised;
# with "own" it opens an ISO-TP socket of its own instead, and leaves it
# open at its end.
RENAMED_SCRIPT = r"""
import sys
import threading

from scapy.contrib.cansocket_python_can import PythonCANSocket
from scapy.contrib.isotp import ISOTPSoftSocket, isotp_soft_socket
from vecuclient import canbridge

renamed, opened = sys.argv[1:3]
if renamed == "thread":
    class Renamed(threading.Thread):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, **{**kwargs, "name": "timers"})

    isotp_soft_socket.Thread = Renamed
else:
    implementation = isotp_soft_socket.ISOTPSocketImplementation
    scapys_init = implementation.__init__

    def init(self, *args, **kwargs):
        scapys_init(self, *args, **kwargs)
        self.rx_timer = self.__dict__.pop("rx_timeout_handle")

    implementation.__init__ = init
bridge = canbridge.start(directed=True)
print("ecu", bridge.ecu.proc.pid, bridge.ecu.workdir, flush=True)
sys.stdin.readline()
if opened == "own":
    sock = ISOTPSoftSocket(PythonCANSocket(bustype="virtual", channel=bridge.channel(0)), tx_id=0x740, rx_id=0x760)
else:
    try:
        bridge.tester(0x740, 0x760)
    except RuntimeError as e:
        print(e, flush=True)
"""


class BridgeTest(ScriptEndTest):
    def test_a_script_that_leaves_iso_tp_sockets_open_ends_and_its_ecu_with_it(self):
        # On the bridge's channel, on a channel no bridge serves, or opened
        # by the bridge (which filters its frames: scapy has nothing to warn of).
        for opened in ("own", "can0", "tester"):
            with self.subTest(opened):
                proc, ecu = self.run_tester("end", opened)
                self.assert_ended(proc, ecu, 0)
                if opened == "tester":
                    self.assertNotIn("You should put a filter", self.stderr)

    def test_what_the_end_cannot_close_is_named_in_one_line(self):
        proc, ecu = self.run_tester("end", "stuck")
        line = self.read_line(proc, proc.stderr)
        while line.startswith("WARNING: "):  # scapy's, of the script's own socket
            line = self.read_line(proc, proc.stderr)
        self.assertTrue(line.startswith("vecuclient: "), line)
        self.assertIn("'TimeoutScheduler._task' (scapy)", line)
        self.assert_gone(ecu)  # the ECU ended all the same
        self.assertIsNone(proc.poll())  # Python still waits for the thread, as it would without the package
        proc.kill()
        _, err = proc.communicate()
        self.assertEqual(err, b"")

    def test_what_the_package_relies_on_of_scapy_fails_naming_it_once_renamed(self):
        # The first tester refuses at once, naming it; the script goes on
        # and ends.
        for renamed, named in (("thread", "its ISO-TP timer thread named 'TimeoutScheduler._task'"),
                               ("handles", "ISOTPSocketImplementation.rx_timeout_handle, the time-outs")):
            with self.subTest(renamed):
                proc = self.run_script(RENAMED_SCRIPT, renamed, "tester")
                ecu = self.ecu_line(proc)
                out = self.assert_ended(proc, ecu, 0)
                self.assertTrue(out.startswith("this scapy lacks what a tester of vecuclient.canbridge relies on: "
                                               + named), out)
        # A socket of the script's own, left open: its end waits for the
        # timer thread, taken for one of the script's, and says so first.
        proc = self.run_script(RENAMED_SCRIPT, "thread", "own")
        ecu = self.ecu_line(proc)
        line = self.read_line(proc, proc.stderr)
        while line.startswith("WARNING: "):  # scapy's, of the script's own socket
            line = self.read_line(proc, proc.stderr)
        self.assertEqual(line, "vecuclient: no thread is named 'TimeoutScheduler._task', the name by which the "
                               "package tells scapy's ISO-TP timer thread from the script's threads: the script's "
                               "end waits for it while ISO-TP sockets are open")
        self.assertTrue(os.path.isdir(ecu[2]))  # the end waits before it stops the ECU

    def test_a_tester_of_the_bridge_closes_with_it_and_filters_only_its_own_socket(self):
        import can
        from scapy.contrib.cansocket_python_can import PythonCANSocket
        from vecuclient.canbridge import CanBridge

        bridge = CanBridge(start_vecu(self, directed=True), paced=False)
        self.addCleanup(bridge.close)
        sniffer = PythonCANSocket(bustype="virtual", channel=bridge.channel(0))  # the script's own, no filter
        self.addCleanup(sniffer.close)
        sock = bridge.tester(0x740, 0x760)
        peer = can.Bus(interface="virtual", channel=bridge.channel(0))
        self.addCleanup(peer.shutdown)
        peer.send(can.Message(arbitration_id=0x123, is_extended_id=False, data=b"\x01"))
        got = sniffer.sniff(count=1, timeout=GUARD_S)
        self.assertEqual([p.identifier for p in got], [0x123])
        bridge.close()
        self.assertTrue(sock.closed)

    def test_a_bridge_that_followed_a_reset_closes_again_quietly(self):
        # The `with` block of docs/can-bridge.md around a reset: its end
        # closes the bridge follow_reset() has closed (the old start's link
        # ended with an error, reported no more), as close() does again.
        from scapy.contrib.isotp import ISOTP
        from vecuclient.canbridge import CanBridge
        from vecuclient.ecu import Vecu

        def ask(sock, request, timeout=60):  # a guard: an answer is due at once
            got = sock.sr1(ISOTP(bytes.fromhex(request)), timeout=timeout, verbose=False)
            return bytes(got.data).hex() if got else None

        with Vecu(directed=True) as ecu, CanBridge(ecu) as bridge:
            bridge.run()
            first = bridge
            sock = bridge.tester(0x740, 0x760)
            self.assertTrue(ask(sock, "3e 00") == "7e00")  # asked once
            bridge.expect_reset()
            # Asked once (it resets): a guard, not a bound, on its answer.
            self.assertEqual(ask(sock, "11 01", timeout=GUARD_S), "5101")
            with bridge.follow_reset() as bridge:
                sock = bridge.tester(0x740, 0x760)
                self.assertTrue(ask(sock, "3e 00") == "7e00")  # asked once
        first.close()
        bridge.close()

    def test_a_thread_that_waits_in_scapys_sniff_is_waited_for(self):
        proc = self.run_script(SNIFF_THREAD_SCRIPT)
        ecu = self.ecu_line(proc)
        out = self.assert_ended(proc, ecu, 0)
        self.assertEqual(out.splitlines()[-5:], ["late answer 7e00"] * 5, self.stderr)

    def test_closing_a_tester_ends_the_waits_on_it_and_the_script_after_its_last_line(self):
        # A guard of 10 s from the script's last line to its end: sr1()'s
        # time-out is 60 s.
        closed = "the tester (sending on 0x740, receiving 0x760) is closed: its ECU has ended"
        for how in ("with", "close"):
            with self.subTest(how):
                proc = self.run_script(TESTER_WAITS_SCRIPT, how)
                ecu = self.ecu_line(proc)
                lines = [self.read_line(proc)]
                while lines[-1] != "last line":
                    lines.append(self.read_line(proc))
                last_line = time.monotonic()
                self.assert_ended(proc, ecu, 0)
                self.assertLess(time.monotonic() - last_line, 10, "the script's end after its last line")
                self.assertEqual(sorted(lines[:2]), ["sniff returned", "sr1 returned None"], self.stderr)
                self.assertEqual(lines[2:], [f"send raised [Errno 9] {closed}", f"sr1 raised [Errno 9] {closed}",
                                             "last line"], self.stderr)
                self.assertNotIn("Logging error", self.stderr)
                self.assertNotIn("queue not empty", self.stderr)

    # The `with` block of docs/can-bridge.md around an ECU reset, and a
    # tester left open on the bridge of the new start (`new =
    # bridge.follow_reset(...)`). argv: "with" (that block) or "unstopped"
    # (the same without a block: an ECU of Vecu(...).start() that the script
    # never stops, the first bridge never closed either), and the new
    # bridge's pcap file.
    RESET_BLOCK_SCRIPT = TESTER_PRELUDE + r"""
how, pcap = sys.argv[1:3]


def reset(ecu, bridge):
    asked_reset(ecu, bridge)
    new = bridge.follow_reset(pcap=pcap)
    tester = new.tester(0x740, 0x760)
    assert ask(tester, "3e 00") == "7e00"  # asked once
    return new


if how == "with":
    with Vecu(directed=True) as ecu, CanBridge(ecu) as bridge:
        new = reset(ecu, bridge)
else:
    ecu = Vecu(directed=True).start()
    new = reset(ecu, CanBridge(ecu))
print("last line", flush=True)
"""

    def test_a_bridge_and_its_tester_left_open_do_not_keep_the_script_from_ending(self):
        # The block's end closes the new start's bridge, and its tester,
        # before the ECU stops; without a block the script's end closes it.
        # Either way scapy's timer thread, which Python waits for, ends.
        import scapy.layers.can  # noqa: F401  (reads SocketCAN pcap files)
        from scapy.utils import rdpcap

        for how in ("with", "unstopped"):
            with self.subTest(how):
                pcap = os.path.join(tempfile.mkdtemp(prefix="vecu-pcap-"), "can.pcap")
                self.addCleanup(shutil.rmtree, os.path.dirname(pcap), True)
                proc = self.run_script(self.RESET_BLOCK_SCRIPT, how, pcap)
                ecu = self.ecu_line(proc)
                self.assertEqual(self.assert_ended(proc, ecu, 0), "last line\n")
                self.assertEqual(self.stderr, "")
                ids = {p.identifier for p in rdpcap(pcap)}
                self.assertLessEqual({0x740, 0x760}, ids)  # the new start's TesterPresent and its answer

    # As a tester closes, scapy's timer thread may still be at work on it:
    # completing an answer it hears (a second tester on the identifiers of
    # the one that asked hears it too: a bridge's close at a block's end,
    # right after the first tester's answer), or sending a frame it took up
    # just before (a request from the queue, after a Ctrl-C say), which may
    # reach the CAN socket only once the close has taken that socket out of
    # scapy's pool. argv: which of the two the close itself does, at the
    # worst instant: "received", the answer after the close has dropped
    # what nobody read and before scapy looks at the queue; "sent", the
    # frame after the socket has left the pool.
    LATE_FRAME_SCRIPT = TESTER_PRELUDE + r"""
from scapy.contrib.cansocket_python_can import PythonCANSocket
from scapy.contrib.isotp.isotp_soft_socket import ISOTPSocketImplementation
from scapy.layers.can import CAN

scapy_close = ISOTPSocketImplementation.close
socket_close = PythonCANSocket.close


def close(impl):
    impl.on_can_recv(CAN(identifier=0x760, data=bytes.fromhex("02 7e 00")))
    scapy_close(impl)


def close_socket(sock):
    socket_close(sock)
    if sock is tester.impl.can_socket:
        tester.impl.can_send(bytes.fromhex("02 3e 00"))


if sys.argv[1] == "received":
    ISOTPSocketImplementation.close = close
else:
    PythonCANSocket.close = close_socket
with Vecu(directed=True) as ecu, CanBridge(ecu) as bridge:
    print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
    sys.stdin.readline()
    bridge.run()
    tester = bridge.tester(0x740, 0x760)
    assert ask(tester, "3e 00") == "7e00"  # asked once
print("last line", flush=True)
"""

    def test_what_scapy_receives_or_sends_as_a_tester_closes_is_no_warning(self):
        for case in ("received", "sent"):
            with self.subTest(case):
                proc = self.run_script(self.LATE_FRAME_SCRIPT, case)
                ecu = self.ecu_line(proc)
                self.assertEqual(self.assert_ended(proc, ecu, 0), "last line\n")
                self.assertEqual(self.stderr, "")

    def test_a_forked_child_leaves_the_parents_bridge_and_its_pcap_alone(self):
        # However the child ends, the parent's ECU runs on, its bridge steps
        # on and answers, and its pcap is written by the parent alone, as
        # the bridge closes. What the child started of its own ends with it.
        import scapy.layers.can  # noqa: F401  (reads SocketCAN pcap files)
        from scapy.utils import rdpcap

        own_ended = "its ecu ended True folder False"
        for how, code, own in (("leaves", 0, []), ("ecu", 0, ["child's echo 0 b'c'", own_ended]),
                               ("bridge", 0, [own_ended]), ("signal", -signal.SIGTERM, [])):
            with self.subTest(how):
                pcap = os.path.join(tempfile.mkdtemp(prefix="vecu-pcap-"), "can.pcap")
                self.addCleanup(shutil.rmtree, os.path.dirname(pcap), True)
                proc = self.run_script(FORK_BRIDGE_SCRIPT, how, pcap)
                ecu = self.ecu_line(proc)
                out = self.assert_ended(proc, ecu, 0)
                self.assertEqual(self.stderr, "")
                self.assertEqual(sorted(out.splitlines()),
                                 sorted([f"child {code} pcap False", *own, "ecu runs True folder True answers True"]))
                ids = {p.identifier for p in rdpcap(pcap)}
                self.assertLessEqual({0x740, 0x760}, ids)  # the parent's TesterPresent and its answer

    def test_a_bridge_left_open_closes_with_its_ecu_however_the_ecu_ends(self):
        # stop() (a `with` block's end, an owner's clean-up) closes it while
        # the ECU still runs; kill(), and wait() for an ECU that ended by
        # itself (here on a SIGTERM from elsewhere), once it has ended: the
        # link that broke with the ECU is no failure. A bridge that had
        # failed before says so in one line, unless the caller was told
        # (halt() raised it), and the ECU's end does not fail on it.
        import io

        import can
        from vecuclient.canbridge import CanBridge

        failed = "vecuclient: CAN bridge failed: AssertionError('ReceiveCanFrame 0x123 answered 3')\n"
        cases = [("stop", None, ""), ("kill", None, ""), ("wait", None, ""),
                 ("stop", "failed", failed), ("kill", "failed", failed), ("wait", "failed", failed),
                 ("stop", "told", "")]
        for how, before, said in cases:
            with self.subTest(how, before=before):
                ecu = start_vecu(self, directed=True)
                pcap = os.path.join(ecu.workdir, "can.pcap")
                bridge = CanBridge(ecu, paced=False, pcap=pcap)
                self.addCleanup(bridge.close)  # closed with the ECU already: nothing
                bridge.run()
                sock = bridge.tester(0x740, 0x760)
                if before:
                    # A frame longer than 8 bytes, which the ECU refuses: the stepping fails.
                    with can.Bus(interface="virtual", channel=bridge.channel(0)) as bus:
                        bus.send(can.Message(arbitration_id=0x123, is_extended_id=False, data=bytes(12),
                                             is_fd=True, check=False))
                    deadline = time.monotonic() + GUARD_S
                    while bridge.error is None:
                        self.assertLess(time.monotonic(), deadline, "the bridge did not fail")
                        time.sleep(0.01)
                    if before == "told":
                        with self.assertRaises(AssertionError):
                            bridge.halt()
                err = io.StringIO()
                with contextlib.redirect_stderr(err):
                    if how == "stop":
                        self.assertEqual(ecu.stop(), 0)
                    elif how == "kill":
                        ecu.kill()
                    else:
                        os.kill(ecu.proc.pid, signal.SIGTERM)
                        self.assertEqual(ecu.wait(), 0)
                self.assertEqual(err.getvalue(), said)
                self.assertTrue(sock.closed)
                self.assertTrue(os.path.exists(pcap), "the pcap is not written")

    def test_stop_closes_the_bridges_while_the_ecu_runs_before_its_sigterm(self):
        # The bridge's close finds the ECU serving its link to the end:
        # nothing has been sent to the process yet, it runs, and the
        # stepping ends without a failure.
        from vecuclient.canbridge import CanBridge

        ecu = start_vecu(self, directed=True)
        bridge = CanBridge(ecu, paced=False)
        self.addCleanup(bridge.close)
        bridge.run()
        sent = []
        send_signal, close = ecu.proc.send_signal, bridge.close

        def sending(sig):
            sent.append(sig)
            send_signal(sig)

        def closing():
            seen.append((list(sent), ecu.running()))
            close()

        seen = []
        ecu.proc.send_signal, bridge.close = sending, closing
        self.assertEqual(ecu.stop(), 0)
        self.assertEqual(seen, [([], True)], "the bridge closed after the ECU's SIGTERM, or not at all")
        self.assertEqual(sent, [signal.SIGTERM])
        self.assertIsNone(bridge.error)

    # The `with` block of docs/can-bridge.md around an ECU reset, cut short
    # once the old start's link has ended and before follow_reset(): argv
    # "raise" (an error of the script's own) or "ctrl-c" (it says "ready"
    # and waits for the test's Ctrl-C).
    RESET_CUT_SHORT_SCRIPT = TESTER_PRELUDE + r"""
with Vecu(directed=True) as ecu, CanBridge(ecu) as bridge:
    asked_reset(ecu, bridge)
    bridge.wait_for_end()  # the old start's link has ended
    if sys.argv[1] == "raise":
        raise RuntimeError("the script's own error")
    print("ready", flush=True)
    while True:  # until the test's signal, whichever thread it reaches
        time.sleep(0.1)
"""

    def test_an_error_or_ctrl_c_between_a_reset_and_its_follow_is_the_scripts_own(self):
        # The old start's link ended as expect_reset() announced: the
        # bridge's close at the block's end does not replace the script's
        # exception with a failure of its own.
        for how, returncode, last in (("raise", 1, "RuntimeError: the script's own error"),
                                      ("ctrl-c", -signal.SIGINT, "KeyboardInterrupt")):
            with self.subTest(how):
                proc = self.run_script(self.RESET_CUT_SHORT_SCRIPT, how)
                ecu = self.ecu_line(proc)
                if how == "ctrl-c":
                    self.assertEqual(self.read_line(proc), "ready")
                    proc.send_signal(signal.SIGINT)
                err = self.stderr_at_end(proc)
                self.assertEqual(proc.returncode, returncode, err)
                self.assertEqual(err.splitlines()[-1], last, err)
                self.assertNotIn("CAN bridge failed", err)
                self.assert_gone(ecu)


if __name__ == "__main__":
    unittest.main()
