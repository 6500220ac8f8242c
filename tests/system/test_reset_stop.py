"""A stop during an ECU reset. `11 01` is answered, then the process shuts
the ECU down, pauses and executes itself anew. A SIGTERM, SIGINT or SIGHUP
sent at any point of that ends the process, and one that comes before the
new start's port file ends it without a new start. So does a SIGTERM at any
point of the new start, from its port file to its first idle step, without
any start after it (no start line printed after it). An ignored SIGHUP stays
ignored through the reset, and a stop signal the process was started with
ignored is no stop before the reset or after it. The reset's points
are stopped on directed time and on the ECU's own clock, whose tick and
interrupt threads run on through the reset.

gdb holds the process at each point (the reset asked for, its shutdown, its
pause, the re-execution, the start of the new image, the library's start
there, which writes the port file, and the steps of the start after it,
about a millisecond or two apart) while the signal is sent. One thread
takes a stop at a time (main, then core 0's application thread), so the
stop is taken where the row says, however busy the host. In the new start
gdb stays attached until the process ends, and a thread that ends the run
(main, core 0's application thread) must not sleep on the host's clock for
a second or more between the stop and the end: that is a grace holding the
end back, on a fast host as on a slow one. The points are where the ECU is,
and the waits are guards against a hang only: the ECU's own stop grace is
longer than them, so that nothing but the ECU ends a stopped run.
"""

import contextlib
import os
import re
import signal
import time
import unittest

import can

from gdbcall import Gdb
from vecu import Vecu, can_receive_frame, symbol_addresses, wait_until_takes_can_requests
from vecuclient.canbridge import CanBridge
from vecuclient.lifetime import signal_name

PHYS, ANSWER = 0x740, 0x760
RESET_REQUEST = bytes([0x02, 0x11, 0x01])

# Guard against a hang (gdb follows the re-execution slowly on a loaded
# host); the ECU's stop grace outlasts it.
GUARD_S = 300.0
STOP_GRACE_MS = 3_600_000
# A sleep of this many seconds or more on the host's clock, between the stop
# and the end, on a thread whose stack holds one of ENDING: a grace.
GRACE_S = 1
ENDING = ("main", "startApp")

# (point, where gdb holds the process); each comes before the new start's
# port file.
POINTS = [
    ("reset asked", "DcmAppl_Switch_DcmExecuteEcuReset"),
    ("shutdown", "Ecu_OrderlyShutdown"),
    ("pause", "DcmAppl_Reset.cpp:Restart"),
    ("re-execution", "execv"),
    ("new image", "main"),
    ("library start", "woboInitialize"),
]
ROWS = ([(signal.SIGTERM,) + p for p in POINTS] +
        [(sig,) + p for sig in (signal.SIGINT, signal.SIGHUP) for p in POINTS
         if p[0] in ("pause", "re-execution", "new image")])

# The new start after its port file, in order: the start line's wait for the
# co-simulation listener, core 0's start, the drivers' and the basic
# software's initialisation (the ADC driver's wait for its worker, the NVRAM
# read-all among them), the OS's start and its first idle step. From the
# points of WAIT_AHEAD the stopped start passes a wait (the ADC driver's for
# its worker) on its way to the end; from the others it ends before core 0
# starts, or runs to the idle hook's shutdown without one.
WAIT_AHEAD = ["woboStartCore", "startApp", "Adc_Init"]
NO_WAIT_AHEAD = ["FMU_WaitListening", "Fls_Init", "Can_Init", "Eth_Init", "NvM_ReadAll", "Sd_Init", "Os_StartOS",
                 "BswM_Init", "Os_Cbk_Idle"]

START_LINE = "vecu: the ECU runs"
# ECU time within which a request in full communication is answered (the
# server's P2 is 50 ms).
ANSWER_MS = 1000

# The diagnostic manager's communication modes, read to tell that the start
# takes requests on CAN.
DCM_CHANNELS = "Dcm_active_commode_e"
A_RECEIVE_CAN_FRAME = 5


def ended(pid):
    """Whether every thread of process `pid` has ended: each of its tasks
    in /proc is a zombie (left for this process, its parent, or the
    debugger attached to it). A task that goes while it is read leaves it
    open: the tasks change hands while the process replaces its image."""
    try:
        states = []
        for tid in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{tid}/stat", encoding="ascii") as f:
                states.append(f.read().rpartition(")")[2].split()[0])
    except (FileNotFoundError, ProcessLookupError):
        return False
    return bool(states) and all(state in ("Z", "X") for state in states)


def end_text(code):
    return f"killed by {signal_name(-code)}" if code < 0 else f"exit code {code}"


class ResetStopTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.symbols = symbol_addresses()

    def start(self):
        ecu = self.own_ecu(directed=True)
        bridge = CanBridge(ecu, paced=False)
        bus = can.Bus(interface="virtual", channel=bridge.channel(0))
        self.addCleanup(bus.shutdown)

        def close_bridge():
            with contextlib.suppress(Exception):  # its link ends with the ECU
                bridge.close()
        self.addCleanup(close_bridge)

        # Answered once CAN is in full communication.
        self.assertTrue(bridge.wait_for(lambda: self.ask(bridge, bus, bytes([0x3E, 0x00])), 5000))
        bridge.run()
        request = can.Message(arbitration_id=PHYS, is_extended_id=False, data=RESET_REQUEST)
        return ecu, bridge, bus, lambda: bus.send(request)

    def start_on_own_clock(self):
        """An ECU on its own clock, once it takes requests on CAN; how to
        ask it for `11 01` (put on the controller as a CAN bridge does)."""
        ecu = self.own_ecu(directed=False)
        controller = ecu.link.device_id("CanController_0")
        wait_until_takes_can_requests(ecu, controller, self.symbols[DCM_CHANNELS], GUARD_S)
        frame = can_receive_frame(PHYS, len(RESET_REQUEST), RESET_REQUEST.ljust(8, b"\0"))
        return ecu, lambda: self.assertEqual(ecu.link.send_action(controller, A_RECEIVE_CAN_FRAME, frame), 0)

    def own_ecu(self, directed):
        ecu = Vecu(directed=directed, args=[f"--vm-stop-grace-ms={STOP_GRACE_MS}"])
        ecu.start()
        self.addCleanup(ecu.cleanup)
        self.addCleanup(ecu.kill)
        return ecu

    @staticmethod
    def ask(bridge, bus, data, ecu_ms=20):
        since = len(bridge.sent(ANSWER))
        bus.send(can.Message(arbitration_id=PHYS, is_extended_id=False, data=bytes([len(data)]) + data))
        return bridge.wait_for(lambda: len(bridge.sent(ANSWER)) > since, ecu_ms)

    def hold_after_reset_request(self, ecu, request, location):
        """Asks for `11 01` and lets the ECU run until gdb holds it at
        `location`; the session."""
        ecu.expect_restart()
        gdb = Gdb(ecu.proc.pid)
        self.addCleanup(gdb.close)
        gdb.console_command("handle SIGTERM SIGHUP nostop noprint pass")
        gdb.stop()
        gdb.mi(f"-break-insert -t {location}")
        record = self.go_on(ecu, gdb, f"before it reached {location}", then=request)
        if record is None:
            code = self.end_under(ecu, gdb, f"its end before {location}")
            self.fail(f"the ECU ended ({end_text(code)}) before it reached {location}:\n{ecu.stderr()}")
        return gdb

    def go_on(self, ecu, gdb, what, then=None):
        """Lets the process that gdb holds run on (calling then() once it
        runs) until a breakpoint stops it: that stop's record; None once the
        process has ended, as gdb or else its threads say (gdb may miss an
        end that comes while a thread starts)."""
        seen = len(gdb.transcript)
        gdb.resume()
        if then is not None:
            then()
        deadline = time.monotonic() + GUARD_S
        while True:
            while seen < len(gdb.transcript):
                line = gdb.transcript[seen]
                seen += 1
                if line.startswith("*stopped"):
                    if 'reason="exited' in line:
                        return None
                    if 'reason="breakpoint-hit"' not in line:
                        self.fail(f"the ECU stopped otherwise {what}:\n" + gdb.tail())
                    return line
            if ended(ecu.proc.pid):
                return None
            if time.monotonic() > deadline:
                gdb.stop()
                self.fail(f"the ECU ran on {GUARD_S} s {what}; its threads:\n"
                          + gdb.console_command("thread apply all bt 30"))
            time.sleep(0.01)

    def end_under(self, ecu, gdb, what):
        """The exit code of the ended process that gdb was attached to."""
        gdb.proc.kill()  # an ended process takes no detach; its end goes to the parent once gdb has gone
        gdb.proc.wait(GUARD_S)
        gdb.close()
        return self.wait_for_end(ecu, what)

    def end_after(self, ecu, gdb, send, what):
        """Sends the stop (send()) to the process that gdb holds, lets it run
        on and returns its exit code once it has ended. Fails when a thread
        that ends the run sleeps GRACE_S or more on the host's clock first,
        or the process runs on past the guard."""
        # gdb hands SIGINT on as well from here on, where it sends no
        # interrupt of its own (until a hang's).
        gdb.console_command("handle SIGINT nostop noprint pass")
        send()
        mono, real = int(time.clock_gettime(time.CLOCK_MONOTONIC)), int(time.time())
        # clock_nanosleep(clock, flags, request, remaining) (nanosleep calls
        # it): a relative sleep, or an absolute one on either clock, that ends
        # GRACE_S or more after the stop.
        grace = (f"($rsi == 0 && *(long *)$rdx >= {GRACE_S}) || "
                 f"($rsi == 1 && $rdi == {time.CLOCK_MONOTONIC} && *(long *)$rdx >= {mono + GRACE_S}) || "
                 f"($rsi == 1 && $rdi == {time.CLOCK_REALTIME} && *(long *)$rdx >= {real + GRACE_S})")
        gdb.mi(f'-break-insert -c "{grace}" clock_nanosleep')
        while True:
            record = self.go_on(ecu, gdb, f"after {what}")
            if record is None:
                return self.end_under(ecu, gdb, what)
            frames = re.findall(r'func="([^"]*)"', gdb.mi("-stack-list-frames"))
            if any(f in ENDING for f in frames):
                self.fail(f"after {what}, the ECU sleeps {GRACE_S} s or more before it ends: " + " < ".join(frames))

    def wait_for_end(self, ecu, what):
        code = ecu.wait(GUARD_S)
        self.assertFalse(ecu.killed, f"the ECU runs on {GUARD_S} s after {what}")
        return code

    def stop_at_reset_point(self, ecu, request, sig, point, location):
        port_file = os.path.join(ecu.workdir, "port")
        gdb = self.hold_after_reset_request(ecu, request, location)
        try:
            os.kill(ecu.proc.pid, sig)
        finally:
            gdb.close()  # the process goes on, the signal pending
        what = f"{sig.name} at the reset's {point}"
        code = self.wait_for_end(ecu, what)
        # SIGINT and SIGTERM end the run in order (code 0); at the
        # re-execution, and SIGHUP always, the signal's own action ends it.
        orderly = sig != signal.SIGHUP and point != "re-execution"
        self.assertEqual(end_text(code), end_text(0 if orderly else -sig), f"after {what}:\n{ecu.stderr()}")
        self.assertFalse(os.path.exists(port_file), "the ECU started anew")

    def test_a_stop_at_each_point_of_the_reset_ends_the_process(self):
        for sig, point, location in ROWS:
            with self.subTest(signal=sig.name, point=point):
                ecu, _, _, request = self.start()
                self.stop_at_reset_point(ecu, request, sig, point, location)

    def stop_at_start_point(self, location, own_clock=False):
        if own_clock:
            ecu, request = self.start_on_own_clock()
        else:
            ecu, _, _, request = self.start()
        gdb = self.hold_after_reset_request(ecu, request, location)
        self.assertTrue(os.path.exists(os.path.join(ecu.workdir, "port")), "gdb held the old start")
        lines = ecu.stdout().count(START_LINE)  # the new start's is printed by now, or not at all
        code = self.end_after(ecu, gdb, lambda: os.kill(ecu.proc.pid, signal.SIGTERM),
                              f"SIGTERM at the new start's {location}")
        self.assertEqual(code, 0, ecu.stderr())
        self.assertEqual(ecu.stdout().count(START_LINE), lines, "the ECU went on to start")

    def test_a_stop_with_a_wait_of_the_start_ahead_ends_the_process_without_a_grace(self):
        for location in WAIT_AHEAD:
            with self.subTest(point=location):
                self.stop_at_start_point(location)

    def test_a_stop_at_each_other_step_of_the_new_start_ends_the_process(self):
        for location in NO_WAIT_AHEAD:
            with self.subTest(point=location):
                self.stop_at_start_point(location)

    def test_a_stop_at_points_of_a_reset_on_the_ecus_own_clock_ends_the_process(self):
        # The clock ticks and the interrupt threads kick core 0 on through
        # the reset, and into the new image.
        for point, location in POINTS:
            with self.subTest(point=point):
                ecu, request = self.start_on_own_clock()
                self.stop_at_reset_point(ecu, request, signal.SIGTERM, point, location)
        for location in WAIT_AHEAD:
            with self.subTest(point=location):
                self.stop_at_start_point(location, own_clock=True)

    def test_an_ignored_sighup_stays_ignored_through_the_reset(self):
        # The ECU inherits SIGHUP ignored, as under nohup.
        handler = signal.signal(signal.SIGHUP, signal.SIG_IGN)
        try:
            ecu, bridge, bus, request = self.start()
        finally:
            signal.signal(signal.SIGHUP, handler)
        bridge.expect_reset()
        # Held where the reset has put the stop signals' handlers back to
        # their default action, about to replace the image.
        gdb = self.hold_after_reset_request(ecu, request, "execv")
        try:
            os.kill(ecu.proc.pid, signal.SIGHUP)
        finally:
            gdb.close()
        bridge = bridge.follow_reset()
        self.addCleanup(bridge.close)
        self.assertTrue(bridge.wait_for(lambda: self.ask(bridge, bus, bytes([0x3E, 0x00])), 5000))
        self.assertIsNone(ecu.proc.poll())

    def test_a_stop_signal_started_ignored_is_no_stop_before_or_after_a_reset(self):
        # As a background job of a non-interactive shell starts it (SIGINT),
        # or nohup (SIGHUP); then another stop signal ends it. The kernel
        # drops a signal that is ignored when it is sent, so once the process
        # shows it ignored, a request answered after it was sent is one the
        # signal let through.
        for sig, ender in ((signal.SIGINT, signal.SIGTERM), (signal.SIGHUP, signal.SIGTERM),
                           (signal.SIGTERM, signal.SIGINT)):
            with self.subTest(signal=sig.name):
                handler = signal.signal(sig, signal.SIG_IGN)
                try:
                    ecu, bridge, bus, request = self.start()
                finally:
                    signal.signal(sig, handler)
                for start in ("first start", "start after the reset"):
                    self.assertTrue(ignored_signals(ecu.proc.pid) & (1 << (sig - 1)),
                                    f"{sig.name} is not ignored in the {start}")
                    for _ in range(2):
                        os.kill(ecu.proc.pid, sig)
                        self.assertTrue(self.ask(bridge, bus, bytes([0x3E, 0x00]), ANSWER_MS),
                                        f"unanswered after {sig.name} in the {start}")
                    if start == "first start":
                        bridge.expect_reset()
                        request()
                        bridge = bridge.follow_reset()
                        self.addCleanup(close_quietly, bridge)
                        self.assertEqual(ecu.stdout().count(START_LINE), 2, "the ECU did not start anew")
                        self.assertTrue(bridge.wait_for(lambda: self.ask(bridge, bus, bytes([0x3E, 0x00])), 5000))
                os.kill(ecu.proc.pid, ender)
                self.assertEqual(end_text(self.wait_for_end(ecu, ender.name)), end_text(0), ecu.stderr())


def close_quietly(bridge):
    with contextlib.suppress(Exception):  # its link ends with the ECU
        bridge.close()


def ignored_signals(pid):
    """The signals process `pid` ignores, as /proc/PID/status says (SigIgn,
    bit n-1 for signal n)."""
    with open(f"/proc/{pid}/status", encoding="ascii") as f:
        return next(int(line.split()[1], 16) for line in f if line.startswith("SigIgn:"))


if __name__ == "__main__":
    unittest.main()
