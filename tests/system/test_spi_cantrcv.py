"""The SPI driver with its tool-played slaves, and the CAN transceiver driver,
in the running process.

The services are called with gdb on the application thread. A synchronous
SPI transmission waits until the tool answers the transmitted channel, so it
is called from a second test thread while the test's main thread plays the
slave over the tool server. Time is directed and never ticked during the
cases: nothing else in this ECU uses SPI or the transceiver. One case sets
and reads the transmit status register with vecu-tool, by the names it shows.
"""

import os
import struct
import subprocess
import threading
import time
import unittest

from gdbcall import Gdb
import vecu
from vecu import DirectedCase, EventReceiver, RTVECU_EVENT

SPI_SLAVES = ["EEPROM", "CanTrcv0", "CanTrcv1", "Loopback", "SpiExternalDevice_0", "SpiExternalDevice_1",
              "SpiExternalDevice_2"]
# "Spi" events and action; slave events and actions; by position.
EV_STATUS, EV_HWSTATUS, EV_JOBRESULT, EV_SEQRESULT, EV_SPI_DET, EV_SPI_DEM, EV_TXSTATUS = range(1, 8)
A_INJECT_TXSTATUS = 1
EV_JOBSTART, EV_JOBEND, EV_CHANNEL, EV_PARENT = range(1, 5)
A_CHANNEL, A_READY, A_NOTREADY = range(1, 4)
# "CanTrcv" events and actions.
EV_TRCV_DET, EV_MODE, EV_WAKEUPMODE, EV_WAKEUPREASON, EV_TRCV_DEM = range(1, 6)
A_MODE, A_WAKEUPMODE, A_INJECTWAKEUP, A_INJECTBUSERROR = range(1, 5)

E_OK, E_NOT_OK = 0, 1
UNINIT, IDLE, BUSY = range(3)
JOB_OK, JOB_PENDING, JOB_FAILED = range(3)
SEQ_OK, SEQ_PENDING, SEQ_FAILED = range(3)
NORMAL, SLEEP, STANDBY = range(3)
SPI_MODULE, CANTRCV_MODULE, CANIF_MODULE = 83, 70, 60
WAIT = 60.0  # only ends a case that would fail anyway


class SpiCanTrcvTest(DirectedCase):
    DIRECTED_START = True

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        names = cls.link.devices()
        cls.spi = names.index("Spi")
        cls.slave = {n: names.index(n) for n in SPI_SLAVES}
        cls.trcv = names.index("CanTrcv")
        cls.events = EventReceiver()
        cls.addClassCleanup(cls.events.close)
        for d in [cls.spi, cls.trcv] + list(cls.slave.values()):
            assert cls.link.subscribe(cls.events.port, d) == 0
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        cls.gdb.dprintf("*Det_ReportError", "DET %u %u %u %u\n", "(unsigned)$rdi & 0xFFFF",
                        "(unsigned)$rsi & 0xFF", "(unsigned)$rdx & 0xFF", "(unsigned)$rcx & 0xFF")
        cls.gdb.dprintf("*CanIf_TrcvModeIndication", "TRCVIND %u %u\n", "(unsigned)$rdi & 0xFF",
                        "(unsigned)$rsi & 0xFF")
        cls.gdb.dprintf("*EcuM_SetWakeupEvent", "WAKEUP %u\n", "(unsigned)$rdi")

    # ---- helpers ------------------------------------------------------------

    def drain(self):
        """The events pushed since the last call, as (device, event, payload)."""
        self.link.echo()
        return [(m.dev, m.id, m.data) for m in self.events.drain() if m.type == RTVECU_EVENT]

    def until(self, dev, event, got):
        """Reads pushed events into `got` up to the first of dev/event."""
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            m = self.events.read(timeout=max(deadline - time.monotonic(), 0.01))
            if m.type == RTVECU_EVENT:
                got.append((m.dev, m.id, m.data))
                if (m.dev, m.id) == (dev, event):
                    return m.data
        self.fail(f"no event {event} of device {dev}")

    @staticmethod
    def of(events, dev, event):
        return [p for d, e, p in events if (d, e) == (dev, event)]

    def words(self, dev, event, arg=None):
        err, data = self.link.read_state(dev, event, b"" if arg is None else struct.pack("<I", arg))
        self.assertEqual(err, 0)
        return list(struct.unpack(f"<{len(data) // 4}I", data))

    def reports(self, module):
        """The tracer's reports of a module so far, as (api, error)."""
        self.gdb.sync()
        return [tuple(int(v) for v in line.split()[3:5]) for line in self.gdb.lines(f"DET {module} ")]

    def det(self, dev):
        return self.words(dev, EV_SPI_DET if dev == self.spi else EV_TRCV_DET)

    def call(self, function, *args, data=b""):
        return self.gdb.call(function, *args, data=data) & 0xFF

    def act(self, dev, action, payload=b""):
        return self.link.send_action(dev, action, payload)

    def sync_transmit(self, channel, src, length):
        """Starts Spi_SetupEB(channel, src or null, dst, length) and
        Spi_SyncTransmit(channel) on a second thread; a function that joins it
        and answers (result, dst bytes)."""
        data = (src or b"") + bytes(length)
        offset = len(src or b"")
        out = {}

        def run():
            try:
                results, back = self.gdb.calls_out(
                    [("Spi_SetupEB", channel, None if src else 0, lambda a: a + offset, length),
                     ("Spi_SyncTransmit", channel)], data)
                out["r"] = ([r & 0xFF for r in results], back[offset:offset + length])
            except BaseException as e:  # reported by the joining thread
                out["e"] = e

        t = threading.Thread(target=run, daemon=True)
        t.start()

        def join():
            t.join(WAIT * 3)
            self.assertFalse(t.is_alive(), "the synchronous transmission did not return")
            if "e" in out:
                raise out["e"]
            (setup, result), dst = out["r"]
            self.assertEqual(setup, E_OK)
            return result, dst
        return join

    # ---- SPI ----------------------------------------------------------------

    def test_spi_after_startup(self):
        self.assertEqual(self.words(self.spi, EV_STATUS), [IDLE])
        self.assertEqual(self.words(self.spi, EV_HWSTATUS), [IDLE] * 4)
        self.assertEqual(self.words(self.spi, EV_TXSTATUS), [0])
        for name, dev in self.slave.items():
            err, data = self.link.read_state(dev, EV_PARENT)
            self.assertEqual((err, data), (0, struct.pack("<H", self.spi)), name)
        # No case here uses these two slaves: no job has run on them.
        for name in ("EEPROM", "SpiExternalDevice_2"):
            self.assertEqual(self.words(self.slave[name], EV_JOBSTART), [0xFFFFFFFF] * 2, name)
            self.assertEqual(self.words(self.slave[name], EV_JOBEND), [0xFFFFFFFF] * 2, name)

    def test_spi_exchange_with_loopback(self):
        loop = self.slave["Loopback"]
        self.assertEqual(self.act(loop, A_READY), 0)
        count = self.words(loop, EV_CHANNEL)[0]
        self.drain()
        src = bytes([0x11, 0x22, 0x33, 0x44])
        join = self.sync_transmit(3, src, 4)
        got = []
        shown = self.until(loop, EV_CHANNEL, got)
        self.assertEqual(shown, struct.pack("<I", count + 1) + src)
        self.assertEqual(self.of(got, loop, EV_JOBSTART), [struct.pack("<II", 3, 3)])
        self.assertEqual(self.act(loop, A_CHANNEL, b"\xA1\xB2\xC3\xD4"), 0)
        self.assertEqual(join(), (E_OK, b"\xA1\xB2\xC3\xD4"))
        got += self.drain()
        self.assertEqual(self.of(got, loop, EV_JOBEND), [struct.pack("<II", 3, 3)])
        self.assertEqual(self.of(got, self.spi, EV_JOBRESULT),
                         [struct.pack("<II", 3, JOB_PENDING), struct.pack("<II", 3, JOB_OK)])
        self.assertEqual(self.of(got, self.spi, EV_SEQRESULT),
                         [struct.pack("<II", 3, SEQ_PENDING), struct.pack("<II", 3, SEQ_OK)])
        self.assertEqual(self.of(got, self.spi, EV_STATUS), [struct.pack("<I", BUSY), struct.pack("<I", IDLE)])
        self.assertEqual(self.words(self.spi, EV_STATUS), [IDLE])

    def test_spi_failed_exchanges(self):
        """A short answer, a slave that drops out during the wait and one never
        made ready each end the call with E_NOT_OK and FAILED results."""
        dev = self.slave["SpiExternalDevice_0"]
        for case in ("3-byte answer", "not ready while waiting", "never ready"):
            with self.subTest(case):
                self.assertEqual(self.act(dev, A_NOTREADY if case == "never ready" else A_READY), 0)
                self.drain()
                join = self.sync_transmit(4, b"\x01\x02\x03\x04", 4)
                if case != "never ready":
                    self.until(dev, EV_CHANNEL, [])
                    if case == "3-byte answer":
                        self.assertEqual(self.act(dev, A_CHANNEL, b"\x09\x08\x07"), 0)
                    else:
                        self.assertEqual(self.act(dev, A_NOTREADY), 0)
                self.assertEqual(join(), (E_NOT_OK, bytes(4)))
                got = self.drain()
                if case == "never ready":
                    self.assertEqual(self.of(got, dev, EV_CHANNEL), [])
                self.assertEqual(self.words(self.spi, EV_JOBRESULT, 4), [4, JOB_FAILED])
                self.assertEqual(self.words(self.spi, EV_SEQRESULT, 4), [4, SEQ_FAILED])
                self.assertEqual(self.words(self.spi, EV_STATUS), [IDLE])

    def test_spi_default_data(self):
        """Without transmit data channel 0 sends its default byte."""
        dev = self.slave["CanTrcv0"]
        self.assertEqual(self.act(dev, A_READY), 0)
        self.drain()
        join = self.sync_transmit(0, None, 4)
        shown = self.until(dev, EV_CHANNEL, [])
        self.assertEqual(shown[4:], b"\xFF\xFF\xFF\xFF")
        self.assertEqual(self.act(dev, A_CHANNEL, b"\x01\x02\x03\x04"), 0)
        self.assertEqual(join(), (E_OK, b"\x01\x02\x03\x04"))

    def test_spi_refusals(self):
        """Each refusal: (service call, expected return, DET API and Error; None
        for a silent refusal)."""
        self.assertEqual(self.call("Spi_DeInit"), E_OK)
        self.assertEqual(self.words(self.spi, EV_STATUS), [UNINIT])
        ptr = b"\0" * 8
        cases = [
            ("Spi_Init with a pointer", ("Spi_Init", None), None, (1, 6)),
            ("Spi_Init", ("Spi_Init", 0), None, None),
            ("Spi_Init again", ("Spi_Init", 0), None, (1, 10)),
            ("Spi_AsyncTransmit(0)", ("Spi_AsyncTransmit", 0), E_NOT_OK, (4, 3)),
            ("Spi_SetupEB length 0", ("Spi_SetupEB", 3, None, None, 0), E_NOT_OK, (6, 4)),
            ("Spi_SetupEB length 65", ("Spi_SetupEB", 3, None, None, 65), E_NOT_OK, (6, 4)),
            ("Spi_GetHWUnitStatus(4)", ("Spi_GetHWUnitStatus", 4), UNINIT, (12, 5)),
            ("Spi_SyncTransmit without buffers", ("Spi_SyncTransmit", 5), E_NOT_OK, None),
        ]
        for name, (function, *args), result, det in cases:
            with self.subTest(name):
                before = len(self.reports(SPI_MODULE))
                self.drain()
                r = self.call(function, *args, data=ptr)
                if result is not None:
                    self.assertEqual(r, result)
                got = self.drain()
                if det is None:
                    self.assertEqual(self.of(got, self.spi, EV_SPI_DET), [])
                    self.assertEqual(len(self.reports(SPI_MODULE)), before)
                else:
                    self.assertEqual(self.of(got, self.spi, EV_SPI_DET), [struct.pack("<III", 0, *det)])
                    self.assertEqual(self.reports(SPI_MODULE)[before:], [(det[0] - 1, {
                        6: 0x10, 10: 0x4A, 3: 0x0C, 4: 0x0D, 5: 0x0E}[det[1]])])
                if name == "Spi_Init with a pointer":
                    self.assertEqual(self.words(self.spi, EV_STATUS), [UNINIT])
        self.assertEqual(self.words(self.spi, EV_STATUS), [IDLE])

        # The transmit status register in error: both services refuse silently.
        dev = self.slave["SpiExternalDevice_1"]
        self.assertEqual(self.call("Spi_SetupEB", 5, 0, 0, 4), E_OK)
        self.assertEqual(self.act(dev, A_READY), 0)
        self.drain()
        self.assertEqual(self.act(self.spi, A_INJECT_TXSTATUS, struct.pack("<I", 1)), 0)
        before = len(self.reports(SPI_MODULE))
        self.assertEqual(self.call("Spi_SyncTransmit", 5), E_NOT_OK)
        self.assertEqual(self.call("Spi_AsyncTransmit", 5), E_NOT_OK)
        self.assertEqual(self.act(self.spi, A_INJECT_TXSTATUS, struct.pack("<I", 2)), 0)
        got = self.drain()
        self.assertEqual(self.of(got, self.spi, EV_TXSTATUS), [struct.pack("<I", 1)])
        self.assertEqual(self.of(got, self.spi, EV_SPI_DET), [])
        self.assertEqual(self.of(got, dev, EV_JOBSTART), [])
        self.assertEqual(len(self.reports(SPI_MODULE)), before)
        self.assertEqual(self.words(self.spi, EV_TXSTATUS), [1])
        self.assertEqual(self.act(self.spi, A_INJECT_TXSTATUS, struct.pack("<I", 0)), 0)
        # Polls of ids that are not configured answer 3.
        self.assertEqual(self.link.read_state(self.spi, EV_JOBRESULT, struct.pack("<I", 7))[0], 3)
        self.assertEqual(self.link.read_state(self.spi, EV_SEQRESULT, struct.pack("<I", 99))[0], 3)

    def test_spi_status_register_by_the_names_the_tool_shows(self):
        """vecu-tool sets and reads the transmit status register by its
        option names, each name the register's own value."""
        def tool(*args):
            r = subprocess.run([os.path.join(vecu.bin_dir(), "vecu-tool"), "--port", str(self.ecu.port)] + list(args),
                               capture_output=True, text=True, timeout=WAIT, stdin=subprocess.DEVNULL)
            self.assertEqual((r.returncode, r.stderr), (0, ""), args)
            return r.stdout.splitlines()
        for name, word in (("Error", 1), ("Normal", 0)):  # ends as it began: normal
            with self.subTest(name):
                self.assertEqual(tool("action", "Spi", "InjectTxStatusRegister", name), [])
                self.assertEqual(self.words(self.spi, EV_TXSTATUS), [word])
                self.assertEqual(tool("state", "Spi", "TxStatusRegister"), [name])

    # ---- CAN transceiver ------------------------------------------------------

    def test_trcv_mode_matrix(self):
        """Through the CAN interface and through the device's "Mode" action."""
        self.assertEqual(self.words(self.trcv, EV_MODE, 0), [0, NORMAL])
        # (request, accepted, DET Error position when refused)
        steps = [(SLEEP, False, 4), (STANDBY, True, None), (SLEEP, True, None), (STANDBY, False, 5),
                 (SLEEP, True, None), (NORMAL, True, None), (NORMAL, True, None)]
        for by_action in (False, True):
            for request, accepted, error in steps:
                with self.subTest(by_action=by_action, request=request):
                    mode = self.words(self.trcv, EV_MODE, 0)[1]
                    self.gdb.sync()
                    indications = len(self.gdb.lines("TRCVIND "))
                    reports = len(self.reports(CANTRCV_MODULE))
                    self.drain()
                    if by_action:
                        r = self.act(self.trcv, A_MODE, struct.pack("<II", 0, request))
                        self.assertEqual(r, 0 if accepted else 3)
                    else:
                        r = self.call("CanIf_SetTrcvMode", 0, request)
                        self.assertEqual(r, E_OK if accepted else E_NOT_OK)
                    got = self.drain()
                    self.gdb.sync()
                    new_ind = self.gdb.lines("TRCVIND ")[indications:]
                    new_reports = self.reports(CANTRCV_MODULE)[reports:]
                    if accepted:
                        self.assertEqual([line.split()[1:3] for line in new_ind], [["0", str(request)]])
                        self.assertEqual(self.of(got, self.trcv, EV_MODE), [struct.pack("<II", 0, request)])
                        self.assertEqual(self.words(self.trcv, EV_MODE, 0), [0, request])
                        self.assertEqual(new_reports, [])
                    else:
                        self.assertEqual(new_ind, [])
                        self.assertEqual(self.of(got, self.trcv, EV_MODE), [])
                        self.assertEqual(self.of(got, self.trcv, EV_TRCV_DET), [struct.pack("<III", 0, 2, error)])
                        self.assertEqual(self.words(self.trcv, EV_MODE, 0), [0, mode])
                        # A tool's refusal reaches only the device.
                        self.assertEqual(new_reports, [] if by_action else [(1, 0x20 + error - 3)])
        # Transceiver 1: unknown to the driver; the CAN interface stops it first.
        reports = len(self.reports(CANIF_MODULE))
        self.assertEqual(self.act(self.trcv, A_MODE, struct.pack("<II", 1, STANDBY)), 3)
        self.assertEqual(self.det(self.trcv), [0, 2, 1])
        self.assertEqual(self.call("CanIf_SetTrcvMode", 1, STANDBY), E_NOT_OK)
        self.assertEqual([r[1] for r in self.reports(CANIF_MODULE)[reports:]], [17])
        self.assertEqual(self.words(self.trcv, EV_MODE, 1), [1, 3])
        self.assertEqual(self.act(self.trcv, A_MODE, b"\0\0\0\0"), 3)  # short record

    def test_trcv_wakeup(self):
        self.assertEqual(self.act(self.trcv, A_WAKEUPMODE, struct.pack("<II", 0, 0)), 0)
        self.assertEqual(self.act(self.trcv, A_WAKEUPMODE, struct.pack("<II", 0, 2)), 0)  # drop any reason
        self.assertEqual(self.call("CanTrcv_CheckWakeup", 0), E_NOT_OK)
        self.gdb.sync()
        wakeups = len(self.gdb.lines("WAKEUP "))
        self.assertEqual(self.act(self.trcv, A_INJECTWAKEUP, struct.pack("<II", 0, 1)), 0)  # "Bus"
        self.assertEqual(self.call("CanTrcv_CheckWakeup", 0), E_OK)
        self.assertEqual(self.call("CanTrcv_CheckWakeup", 0), E_OK)
        self.gdb.sync()
        self.assertEqual(self.gdb.lines("WAKEUP ")[wakeups:], ["WAKEUP 32", "WAKEUP 32"])
        self.assertEqual(self.words(self.trcv, EV_WAKEUPREASON, 0), [0, 2])  # "Bus"
        # "Clear" (DISABLE) keeps the reason, "Disable" (CLEAR) drops it.
        self.assertEqual(self.act(self.trcv, A_WAKEUPMODE, struct.pack("<II", 0, 1)), 0)
        self.assertEqual(self.words(self.trcv, EV_WAKEUPMODE, 0), [0, 1])
        self.assertEqual(self.call("CanTrcv_CheckWakeup", 0), E_OK)
        self.assertEqual(self.act(self.trcv, A_WAKEUPMODE, struct.pack("<II", 0, 2)), 0)
        self.assertEqual(self.words(self.trcv, EV_WAKEUPMODE, 0), [0, 2])
        self.assertEqual(self.call("CanTrcv_CheckWakeup", 0), E_NOT_OK)
        # Each injected word reads back as the same word.
        for word in range(8):
            self.assertEqual(self.act(self.trcv, A_INJECTWAKEUP, struct.pack("<II", 0, word)), 0)
            self.assertEqual(self.words(self.trcv, EV_WAKEUPREASON, 0), [0, word + 1])
        self.assertEqual(self.act(self.trcv, A_INJECTWAKEUP, struct.pack("<II", 0, 8)), 3)
        self.assertEqual(self.act(self.trcv, A_INJECTBUSERROR, struct.pack("<II", 0, 0)), 0)
        self.assertEqual(self.act(self.trcv, A_INJECTBUSERROR, struct.pack("<II", 0, 1)), 0)
        self.assertEqual(self.act(self.trcv, A_INJECTBUSERROR, struct.pack("<II", 1, 0)), 3)
        self.assertEqual(self.act(self.trcv, A_WAKEUPMODE, struct.pack("<II", 0, 0)), 0)


if __name__ == "__main__":
    unittest.main()
