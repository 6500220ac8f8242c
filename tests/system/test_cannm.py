"""CAN network management in the running process, with the directed clock:
the coordinated sleep of network 0 after its user releases it, a request
from bus sleep with its timeline, a request in prepare bus sleep, and an NM
frame of another node.

Times are runs of the 10 ms task: gdb's dynamic printf points on
CanIf_Transmit, Det_ReportError, the Nm_ callbacks and the CAN interface's
mode services print kvo_OsCounters_Cnt_10ms_u32 with their arguments. Each
point costs a stop of the process; the one on CanIf_Transmit, which every
signal PDU passes, is enabled only in the windows a test looks at.
"""

import re
import struct
import time
import unittest

from gdbcall import Gdb
from vecu import (DirectedClock, EventReceiver, LinkError, RTVECU_EVENT, ProcessMemory, can_receive_frame,
                  start_vecu)

NET0 = 3          # network handle of CAN network 0
USER0 = 0         # its communication-manager user
NM_PDU0 = 2       # the CAN interface's PDU of 0x51A
NO_COM, FULL_COM = 0, 2
REPEAT_MESSAGE, NORMAL_OPERATION, BUS_SLEEP = 5, 4, 1
NM_E_NOT_OK = 1
CANNM_TIMEOUT = (31, NET0, 0x13, 0x11)
RUN = "kvo_OsCounters_Cnt_10ms_u32"
CALLBACKS = ("Nm_NetworkMode", "Nm_PrepareBusSleepMode", "Nm_BusSleepMode", "Nm_RemoteSleepIndication",
             "Nm_TxTimeoutException", "Nm_NetworkStartIndication", "Nm_PduRxIndication")
# CanIf controller modes and PDU modes as the state manager requests them.
CS_STOPPED, CS_SLEEP = 1, 3
PDU_TX_OFFLINE = 3
# The controller device's "State" and "Tx" events, its "ReceiveCanFrame" action and its states.
EV_STATE, EV_TX = 1, 4
A_RECEIVE_CAN_FRAME = 5
STOPPED, SLEEPING = 1, 3


class CanNmTest(unittest.TestCase):
    """One process; the tests run in order and each leaves network 0 awake."""

    @classmethod
    def setUpClass(cls):
        cls.ecu = start_vecu(cls)
        cls.clock = DirectedClock(cls.ecu.link)
        cls.memory = ProcessMemory(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.memory.close)
        names = cls.ecu.link.devices()
        cls.dev0 = names.index("CanController_0")
        cls.states = EventReceiver()
        cls.addClassCleanup(cls.states.close)
        assert cls.ecu.link.subscribe(cls.states.port, cls.dev0, EV_STATE) == 0
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        cls.tx_point = cls.numbered_dprintf("*CanIf_Transmit", "TX %u %u\n", "(unsigned)$rdi & 0xFFFF", RUN)
        cls.watch_tx(False)
        cls.gdb.dprintf("*Det_ReportError", "DET %u %u %u %u %u\n", "(unsigned)$rdi & 0xFFFF",
                        "(unsigned)$rsi & 0xFF", "(unsigned)$rdx & 0xFF", "(unsigned)$rcx & 0xFF", RUN)
        for name in CALLBACKS:
            cls.gdb.dprintf(f"*{name}", f"NM {name} %u %u\n", "(unsigned)$rdi & 0xFF", RUN)
        cls.gdb.dprintf("*CanIf_SetControllerMode", "CTRL %u %u %u\n", "(unsigned)$rdi & 0xFF",
                        "(unsigned)$rsi & 0xFF", RUN)
        cls.gdb.dprintf("*CanIf_SetPduMode", "PDUMODE %u %u %u\n", "(unsigned)$rdi & 0xFF",
                        "(unsigned)$rsi & 0xFF", RUN)
        # Start-up requests both networks; let them reach normal operation.
        cls.clock.set_yield(False)
        cls.clock.ticks(1500)

    # ---- helpers -------------------------------------------------------------------

    @classmethod
    def numbered_dprintf(cls, location, fmt, *args):
        """A dynamic printf point, as Gdb.dprintf makes it; its number."""
        cls.gdb.dprintf(location, fmt, *args)
        cls.gdb.stop()
        try:
            text = cls.gdb.console_command("info breakpoints")
        finally:
            cls.gdb.resume()
        return max(int(n) for n in re.findall(r"^(\d+)\s+dprintf", text, re.M))

    @classmethod
    def watch_tx(cls, on):
        cls.gdb.stop()
        try:
            cls.gdb.console_command(f"{'enable' if on else 'disable'} {cls.tx_point}")
        finally:
            cls.gdb.resume()

    def run_now(self):
        """The number of the last 10 ms run."""
        return self.memory.read(RUN, "<I")

    def records(self, prefix, since):
        """Printed lines with prefix of runs after `since`: tuples of ints (run last)."""
        self.gdb.settle()
        out = []
        for line in self.gdb.lines(prefix + " "):
            fields = line.split()[1:]
            values = tuple(int(v) if v.isdigit() else v for v in fields)
            if values[-1] > since:
                out.append(values)
        return out

    def runs(self, records, *head):
        """The runs of the records that start with head."""
        return [r[-1] for r in records if r[:len(head)] == head]

    def callback_runs(self, name, since):
        return self.runs(self.records("NM", since), name, NET0)

    def tx_runs(self, since):
        return self.runs(self.records("TX", since), NM_PDU0)

    def step(self, runs):
        # In parts: the process stops at every printf point on the way.
        while runs > 0:
            part = min(runs, 25)
            self.clock.ticks(10 * part)
            runs -= part

    def step_to(self, run):
        """Lets time run until the given run has been made."""
        self.assertLessEqual(self.run_now(), run)
        while self.run_now() < run:
            self.step(run - self.run_now())

    def step_until(self, condition, runs, stride=1):
        """Lets time run `stride` runs at a time until condition() holds, at
        most `runs` runs."""
        for _ in range(0, runs, stride):
            if condition():
                return
            self.step(stride)
        self.assertTrue(condition(), f"not reached within {runs} runs")

    def nm_state(self):
        ret, out = self.gdb.call_out("CanNm_GetState", NET0, None, lambda base: base + 1, data=bytes(2))
        self.assertEqual(ret & 0xFF, 0)
        return out[0]

    def request(self, mode):
        self.assertEqual(self.gdb.call("ComM_RequestComMode", USER0, mode) & 0xFF, 0)
        return self.run_now()

    def controller_events(self, states, timeout=60.0):
        """Events of controller 0, as (event, payload), until `states` State
        events came (the CAN worker raises them on its own thread)."""
        got = []
        deadline = time.monotonic() + timeout
        while sum(1 for e, _ in got if e == EV_STATE) < states and time.monotonic() < deadline:
            try:
                m = self.states.read(timeout=max(0.0, deadline - time.monotonic()))
            except LinkError:
                break
            if m.type == RTVECU_EVENT and m.dev == self.dev0:
                got.append((m.id, m.data))
        return got

    def release_to_prepare_bus_sleep(self):
        """Releases network 0 and steps until prepare bus sleep is announced:
        (the run of the release, the NM timeout's last mark before it, the
        run of the announcement)."""
        # The NM timeout restarts every 300 runs while the network is awake;
        # its last mark tells when it runs out.
        self.step_until(lambda: self.runs(self.records("DET", 0), *CANNM_TIMEOUT), 320, stride=50)
        self.watch_tx(True)
        released = self.request(NO_COM)
        # Awake, the next NM PDU would be due within 100 runs.
        self.step(110)
        self.watch_tx(False)
        # (Read now: the run that takes the release over may still report one.)
        mark = self.runs(self.records("DET", 0), *CANNM_TIMEOUT)[-1]
        self.step_to(mark + 302)
        prepare = self.callback_runs("Nm_PrepareBusSleepMode", released)
        self.assertTrue(prepare, "prepare bus sleep announced")
        return released, mark, prepare[0]

    # ---- tests ---------------------------------------------------------------------

    def test_1_release_sleeps_at_the_nm_timeout_then_after_the_wait_and_a_request_wakes_it(self):
        released, mark, prepare = self.release_to_prepare_bus_sleep()
        self.assertEqual(prepare, mark + 300, "when the NM timeout runs out")
        self.assertEqual(self.tx_runs(released), [], "no NM PDU from the first main function after the release")
        self.states.drain(0.2)
        self.step_to(prepare + 155)
        self.assertEqual(self.callback_runs("Nm_BusSleepMode", released), [prepare + 150])
        self.assertEqual(self.nm_state(), BUS_SLEEP)
        # The CAN state manager follows: transmission offline, then the
        # controller stopped and asleep.
        pdu = [r for r in self.records("PDUMODE", released) if r[0] == 0]
        ctrl = [r for r in self.records("CTRL", released) if r[0] == 0]
        self.assertEqual([r[1] for r in pdu][:1], [PDU_TX_OFFLINE])
        self.assertGreaterEqual(pdu[0][2], prepare)
        self.assertEqual([r[1] for r in ctrl], [CS_STOPPED, CS_SLEEP])
        self.assertGreaterEqual(ctrl[0][2], prepare + 150)
        events = self.controller_events(2)
        self.assertEqual([struct.unpack_from("<I", p)[0] for e, p in events if e == EV_STATE], [STOPPED, SLEEPING])
        self.assertEqual(self.tx_runs(released), [])
        self.states.drain(0.2)

        # A new request from bus sleep; the controller's "Tx" events show the frames.
        self.assertEqual(self.ecu.link.subscribe(self.states.port, self.dev0, EV_TX), 0)
        self.watch_tx(True)
        requested = self.request(FULL_COM)
        self.step_until(lambda: self.callback_runs("Nm_NetworkMode", requested), 5)
        n = self.callback_runs("Nm_NetworkMode", requested)[0]
        self.step_to(n + 99)
        self.assertEqual(self.nm_state(), REPEAT_MESSAGE)
        self.step_to(n + 100)
        self.assertEqual(self.nm_state(), NORMAL_OPERATION)
        self.step_to(n + 320)
        self.watch_tx(False)
        self.assertEqual(self.tx_runs(requested), [n + d for d in (0, 2, 4, 6, 8, 18, 118, 218, 318)],
                         "CanIf_Transmit calls of the NM PDU (the first may be refused)")
        self.assertEqual(self.callback_runs("Nm_RemoteSleepIndication", requested), [n + 200])
        self.assertEqual(self.runs(self.records("DET", requested), *CANNM_TIMEOUT), [n + 300])
        self.assertEqual(self.callback_runs("Nm_TxTimeoutException", requested),
                         [n + d for d in (100, 118, 218, 318)])
        self.assertEqual(self.callback_runs("Nm_NetworkMode", requested), [n])
        sent = [m.data for m in self.states.drain(0.3) if m.type == RTVECU_EVENT and m.id == EV_TX]
        self.assertEqual(self.ecu.link.unsubscribe(self.states.port, self.dev0, EV_TX), 0)
        nm = [p for p in sent if struct.unpack_from("<I", p, 12)[0] == 0x51A]
        self.assertGreaterEqual(len(nm), 5, "the NM PDUs leave the controller once it is online")

    def test_2_a_request_in_prepare_bus_sleep_restarts_with_five_immediate_pdus(self):
        _, _, prepare = self.release_to_prepare_bus_sleep()
        self.step(20)
        self.watch_tx(True)
        requested = self.request(FULL_COM)
        self.step_until(lambda: self.callback_runs("Nm_NetworkMode", requested), 5)
        m = self.callback_runs("Nm_NetworkMode", requested)[0]
        self.assertLess(m, prepare + 150)
        self.step_to(m + 20)
        self.watch_tx(False)
        self.assertEqual(self.tx_runs(requested), [m + d for d in (0, 2, 4, 6, 8, 18)])
        self.assertEqual(self.callback_runs("Nm_BusSleepMode", prepare), [])
        self.assertEqual(self.nm_state(), REPEAT_MESSAGE)

    def test_3_an_nm_frame_of_another_node_changes_nothing(self):
        before = self.run_now()
        state = self.nm_state()
        frame = bytes([0x18, 0x00, 1, 2, 3, 4, 5, 6])
        self.assertEqual(self.ecu.link.send_action(self.dev0, A_RECEIVE_CAN_FRAME, can_receive_frame(0x518, 8, frame)),
                         0)
        self.step(3)
        ret, _ = self.gdb.call_out("CanNm_GetPduData", NET0, None, data=bytes(8))
        self.assertEqual(ret & 0xFF, NM_E_NOT_OK)
        reception = [r for r in self.records("NM", before)
                     if r[0] in ("Nm_PduRxIndication", "Nm_NetworkStartIndication")]
        self.assertEqual(reception, [], "no reception, no start indication")
        self.assertEqual(self.nm_state(), state)


if __name__ == "__main__":
    unittest.main()
