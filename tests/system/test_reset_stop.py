"""A stop during an ECU reset. `11 01` is answered, then the process shuts
the ECU down, pauses and executes itself anew. A SIGTERM, SIGINT or SIGHUP
sent at any point of that ends the process within 4 s (a wait that ends a
stopped run late takes its 5-s grace first), and one that comes
before the new start's port file ends it without a new start. So does a
SIGTERM at any point of the new start, from its port file to its first
idle step, without any start after it (no start line printed after it).
An ignored SIGHUP stays ignored through the reset.

gdb holds the process at each point (the reset asked for, its shutdown,
its pause, the re-execution, the start of the new image, the library's
start there, which writes the port file, and the steps of the start after
it, about a millisecond or two apart) while the signal is sent, and lets it
go by detaching. The points are where the ECU is, not how long the host
took to get there. The ECU gets the stop grace of a process started by hand
(10 s), so it is the ECU that ends, not the grace.
"""

import contextlib
import os
import signal
import unittest

import can

from gdbcall import Gdb
from vecu import Vecu
from vecuclient.canbridge import CanBridge

PHYS, ANSWER = 0x740, 0x760
# How long an end may take: a loaded host's share of the process's exit,
# short of the 5 s that a wait which ends a stopped run late takes first.
GUARD_S = 4.0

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
# read-all among them), the OS's start and its first idle step.
START = ["FMU_WaitListening", "woboStartCore", "startApp", "Adc_Init", "Fls_Init", "Can_Init", "Eth_Init",
         "NvM_ReadAll", "Sd_Init", "Os_StartOS", "BswM_Init", "Os_Cbk_Idle"]

START_LINE = "vecu: the ECU runs"


class ResetStopTest(unittest.TestCase):

    def start(self):
        ecu = Vecu(directed=True, args=["--vm-stop-grace-ms=10000"])
        ecu.start()
        self.addCleanup(ecu.cleanup)
        self.addCleanup(ecu.kill)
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
        return ecu, bridge, bus

    @staticmethod
    def ask(bridge, bus, data):
        since = len(bridge.sent(ANSWER))
        bus.send(can.Message(arbitration_id=PHYS, is_extended_id=False, data=bytes([len(data)]) + data))
        return bridge.wait_for(lambda: len(bridge.sent(ANSWER)) > since, 20)

    def hold_after_reset_request(self, ecu, bus, location):
        """Sends `11 01` and lets the ECU run until gdb holds it at
        `location`; the session, to send a signal and detach."""
        ecu.expect_restart()
        request = can.Message(arbitration_id=PHYS, is_extended_id=False, data=bytes([0x02, 0x11, 0x01]))
        gdb = Gdb(ecu.proc.pid)
        try:
            gdb.console_command("handle SIGTERM SIGHUP nostop noprint pass")
            gdb.run_to(location, then=lambda: bus.send(request))
        except BaseException:
            gdb.close()
            raise
        return gdb

    def wait_for_end(self, ecu, what):
        try:
            return ecu.proc.wait(GUARD_S)
        except Exception:
            self.fail(f"the ECU runs on {GUARD_S} s after {what}")

    def test_a_stop_at_each_point_of_the_reset_ends_the_process(self):
        for sig, point, location in ROWS:
            with self.subTest(signal=sig.name, point=point):
                ecu, bridge, bus = self.start()
                port_file = os.path.join(ecu.workdir, "port")
                gdb = self.hold_after_reset_request(ecu, bus, location)
                try:
                    os.kill(ecu.proc.pid, sig)
                finally:
                    gdb.close()  # the process goes on, the signal pending
                code = self.wait_for_end(ecu, f"{sig.name} at the reset's {point}")
                # SIGINT and SIGTERM end the run in order (code 0); at the
                # re-execution, and SIGHUP always, the signal's own action ends it.
                orderly = sig != signal.SIGHUP and point != "re-execution"
                self.assertEqual(code, 0 if orderly else -sig, ecu.stderr())
                self.assertFalse(os.path.exists(port_file), "the ECU started anew")

    def test_a_stop_at_each_step_of_the_new_start_ends_the_process(self):
        for location in START:
            with self.subTest(point=location):
                ecu, bridge, bus = self.start()
                port_file = os.path.join(ecu.workdir, "port")
                gdb = self.hold_after_reset_request(ecu, bus, location)
                try:
                    self.assertTrue(os.path.exists(port_file), "gdb held the old start")
                    lines = ecu.stdout().count(START_LINE)  # the new start's is printed by now, or not at all
                    os.kill(ecu.proc.pid, signal.SIGTERM)
                finally:
                    gdb.close()
                code = self.wait_for_end(ecu, f"SIGTERM at the new start's {location}")
                self.assertEqual(code, 0, ecu.stderr())
                self.assertEqual(ecu.stdout().count(START_LINE), lines, "the ECU went on to start")

    def test_an_ignored_sighup_stays_ignored_through_the_reset(self):
        # The ECU inherits SIGHUP ignored, as under nohup.
        handler = signal.signal(signal.SIGHUP, signal.SIG_IGN)
        try:
            ecu, bridge, bus = self.start()
        finally:
            signal.signal(signal.SIGHUP, handler)
        bridge.expect_reset()
        # Held where the reset has put the stop signals' handlers back to
        # their default action, about to replace the image.
        gdb = self.hold_after_reset_request(ecu, bus, "execv")
        try:
            os.kill(ecu.proc.pid, signal.SIGHUP)
        finally:
            gdb.close()
        bridge = bridge.follow_reset()
        self.addCleanup(bridge.close)
        self.assertTrue(bridge.wait_for(lambda: self.ask(bridge, bus, bytes([0x3E, 0x00])), 5000))
        self.assertIsNone(ecu.proc.poll())


if __name__ == "__main__":
    unittest.main()
