"""A stop during an ECU reset. `11 01` is answered, then the process shuts
the ECU down, pauses and executes itself anew. A SIGTERM, SIGINT or SIGHUP
sent at any point of that ends the process within 2 s, and one that comes
before the re-execution ends it without a new start.

gdb holds the process at each point (the reset asked for, its shutdown,
its pause, the re-execution, the start of the new image) while the signal
is sent, and lets it go by detaching. The points are where the ECU is, not
how long the host took to get there. The ECU gets the stop grace of a
process started by hand (10 s), so it is the ECU that ends, not the grace.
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
GUARD_S = 2.0

# (point, where gdb holds the process, whether the new image has started)
POINTS = [
    ("reset asked", "DcmAppl_Switch_DcmExecuteEcuReset", False),
    ("shutdown", "Ecu_OrderlyShutdown", False),
    ("pause", "DcmAppl_Reset.cpp:Restart", False),
    ("re-execution", "execv", False),
    ("new image", "main", True),
]
ROWS = ([(signal.SIGTERM,) + p for p in POINTS] +
        [(sig,) + p for sig in (signal.SIGINT, signal.SIGHUP) for p in POINTS
         if p[0] in ("pause", "re-execution", "new image")])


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

        def ask(data):
            since = len(bridge.sent(ANSWER))
            bus.send(can.Message(arbitration_id=PHYS, is_extended_id=False, data=bytes([len(data)]) + data))
            return bridge.wait_for(lambda: len(bridge.sent(ANSWER)) > since, 20)
        # Answered once CAN is in full communication.
        self.assertTrue(bridge.wait_for(lambda: ask(bytes([0x3E, 0x00])), 5000))
        bridge.run()
        return ecu, bridge, bus

    def test_a_stop_at_each_point_of_the_reset_ends_the_process(self):
        for sig, point, location, new_image in ROWS:
            with self.subTest(signal=sig.name, point=point):
                ecu, bridge, bus = self.start()
                port_file = os.path.join(ecu.workdir, "port")
                ecu.expect_restart()
                request = can.Message(arbitration_id=PHYS, is_extended_id=False, data=bytes([0x02, 0x11, 0x01]))
                gdb = Gdb(ecu.proc.pid)
                try:
                    gdb.console_command("handle SIGTERM SIGHUP nostop noprint pass")
                    gdb.run_to(location, then=lambda: bus.send(request))
                    os.kill(ecu.proc.pid, sig)
                finally:
                    gdb.close()  # the process goes on, the signal pending
                try:
                    code = ecu.proc.wait(GUARD_S)
                except Exception:
                    self.fail(f"the ECU runs on {GUARD_S} s after {sig.name} at the reset's {point}")
                # SIGINT and SIGTERM end the run in order (code 0); at the
                # re-execution, and SIGHUP always, the signal's own action ends it.
                orderly = sig != signal.SIGHUP and point != "re-execution"
                self.assertEqual(code, 0 if orderly else -sig, ecu.stderr())
                if not new_image:
                    self.assertFalse(os.path.exists(port_file), "the ECU started anew")


if __name__ == "__main__":
    unittest.main()
