"""XCP on CAN in the running process, against a master written on scapy's
XCP layer.

The CAN bridge joins the controllers to python-can's virtual bus; the master
sends its commands as 0x333 and reads the slave's packets from 0x777. The
requests are built with scapy (Intel byte order), the addresses come from
`nm` of the executable, the clock is directed in 10 ms steps, and what a
download wrote is read back from the process's memory.
"""

import struct
import unittest

import can
from scapy.config import conf

conf.contribs["XCP"] = dict(conf.contribs.get("XCP", {}), byte_order=0, Address_Granularity_Byte=1,
                            allow_ag_change=False, allow_byte_order_change=False)

from scapy.contrib.automotive.xcp.cto_commands_master import (  # noqa: E402
    AllocDaq, AllocOdt, AllocOdtEntry, Connect, Download, DownloadNext, FreeDaq, GetStatus, SetDaqListMode,
    SetDaqPtr, SetMta, ShortDownload, ShortUpload, StartStopDaqList, StartStopSynch, Upload, WriteDaq)
from scapy.contrib.automotive.xcp.xcp import CTORequest, XCPOnCAN  # noqa: E402

from vecuclient.canbridge import CanBridge  # noqa: E402
from gdbcall import CANIF_CS_STARTED, CANIF_GET_ONLINE, canif_state  # noqa: E402
from vecu import ProcessMemory, start_vecu, symbols  # noqa: E402

REQ, RES = 0x333, 0x777
COUNTER = "kvo_OsCounters_Cnt_10ms_u32"
TARGET = "Rte_Rx_000008_EthData"  # a 20-byte receive port; no Ethernet frame reaches it in these tests


class XcpOnCan(unittest.TestCase):
    """One process; the tests run in the order of their names and share the session."""

    @classmethod
    def setUpClass(cls):
        cls.ecu = start_vecu(cls)
        cls.memory = ProcessMemory(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.memory.close)
        cls.addr = symbols()
        cls.bridge = CanBridge(cls.ecu, paced=False)
        cls.addClassCleanup(cls.bridge.close)
        assert cls.bridge.wait_for(lambda: canif_state(cls.memory, 0) == (CANIF_CS_STARTED, CANIF_GET_ONLINE), 5000)
        cls.bus = can.Bus(interface="virtual", channel=cls.bridge.channel(0))
        cls.addClassCleanup(cls.bus.shutdown)

    # --- the master ----------------------------------------------------------------------

    def send(self, layer):
        data = bytes((XCPOnCAN(identifier=REQ) / CTORequest() / layer).payload)[:8]  # the frame's data
        self.bus.send(can.Message(arbitration_id=REQ, data=data, is_extended_id=False))

    def setUp(self):
        self.events = []  # event and service packets (PID 0xFD, 0xFC) the slave sent during the test

    def take(self):
        """The slave's answers and DTOs received so far. Event and service
        packets may come at any time, also between a command and its answer:
        they are kept apart in self.events, never taken for an answer."""
        out = []
        while True:
            msg = self.bus.recv(timeout=0)
            if msg is None:
                return out
            if msg.arbitration_id == RES:
                (self.events if msg.data[:1] in (b"\xFD", b"\xFC") else out).append(bytes(msg.data))

    def collect(self, count, ecu_ms=200):
        """The slave's next `count` packets (fewer if they do not come within ecu_ms)."""
        got = []
        self.bridge.wait_for(lambda: got.extend(self.take()) or len(got) >= count, ecu_ms)
        return got

    def ask(self, layer):
        self.send(layer)
        got = self.collect(1)
        self.assertEqual(len(got), 1, f"no answer to {layer!r}")
        return got[0]

    def address(self, name):
        return self.addr[name]

    # --- tests ---------------------------------------------------------------------------

    def test_1_nothing_before_connect_then_connect_and_status(self):
        self.send(GetStatus())
        self.assertEqual(self.collect(1, ecu_ms=100), [])
        self.assertEqual(self.ask(Connect(connection_mode=0)), bytes.fromhex("FF05400808000101"))
        self.assertEqual(self.ask(GetStatus()), bytes.fromhex("FF0000000000"))

    def test_2_refusals(self):
        # MTA 0 (never set since the start) first, before any SET_MTA
        cases = [
            ("read at MTA 0", Upload(nr_of_data_elements=4), "FE23"),
            ("empty command row", None, "FE20"),
            ("SET_MTA of 7 bytes", None, "FE21"),
            ("SHORT_DOWNLOAD on CAN", ShortDownload(len=1, address=self.address(COUNTER), data_elements=b"\x00"), "FE20"),
            ("write into the slave's state", "own", "FE24"),
        ]
        for what, layer, answer in cases:
            with self.subTest(what):
                if layer is None:
                    raw = b"\xFB" if what == "empty command row" else bytes(CTORequest() / SetMta(address=0x1234))[:7]
                    self.bus.send(can.Message(arbitration_id=REQ, data=raw, is_extended_id=False))
                    got = self.collect(1)
                    self.assertEqual(got, [bytes.fromhex(answer)])
                elif layer == "own":
                    self.assertEqual(self.ask(SetMta(address=self.address("Xcp_Cleared"))), b"\xFF")
                    self.assertEqual(self.ask(Download(nr_of_data_elements=2, data_elements=b"\x00\x00")),
                                     bytes.fromhex(answer))
                else:
                    self.assertEqual(self.ask(layer), bytes.fromhex(answer))

    def test_3_short_upload_of_the_10ms_counter(self):
        def sample():
            return struct.unpack("<I", self.ask(ShortUpload(nr_of_data_elements=4, address=self.address(COUNTER)))[1:5])[0]

        first = sample()  # each answer comes in the step that carries its request
        for n in (1, 7, 30):
            with self.subTest(steps=n):
                self.bridge.step(n)
                value = sample()
                self.assertEqual(value - first, n + 1)
                first = value

    def test_4_upload_of_20_bytes_in_three_responses(self):
        where = self.address(TARGET)
        self.assertEqual(self.ask(SetMta(address=where)), b"\xFF")
        self.send(Upload(nr_of_data_elements=20))
        got = self.collect(3)
        self.assertEqual([len(g) - 1 for g in got], [7, 7, 6])
        self.assertTrue(all(g[0] == 0xFF for g in got))
        self.assertEqual(b"".join(g[1:] for g in got), self.memory.read_bytes(TARGET, 20))

    def test_5_block_download_of_20_bytes(self):
        where = self.address(TARGET)
        original = self.memory.read_bytes(TARGET, 20)
        data = bytes((0x5A + 3 * i) & 0xFF for i in range(20))
        self.assertEqual(self.ask(SetMta(address=where)), b"\xFF")
        self.send(Download(nr_of_data_elements=20, data_elements=data[0:6]))
        self.assertEqual(self.collect(1, ecu_ms=50), [])
        self.assertEqual(self.ask(DownloadNext(nr_of_data_elements=13, data_elements=data[6:12])),
                         bytes.fromhex("FE290E"))
        self.send(DownloadNext(nr_of_data_elements=14, data_elements=data[6:12]))
        self.send(DownloadNext(nr_of_data_elements=8, data_elements=data[12:18]))
        self.assertEqual(self.collect(1, ecu_ms=50), [])
        self.assertEqual(self.memory.read_bytes(TARGET, 20), original)  # nothing written yet
        self.assertEqual(self.ask(DownloadNext(nr_of_data_elements=2, data_elements=data[18:20])), b"\xFF")
        self.assertEqual(self.memory.read_bytes(TARGET, 20), data)

    def daq_list(self, channel, prescaler):
        """One DAQ list of one ODT sampling the 10 ms counter; started. Returns
        the ask() answers that were not positive (none expected)."""
        steps = [FreeDaq(), AllocDaq(daq_count=1), AllocOdt(daq_list_num=0, odt_count=1),
                 AllocOdtEntry(daq_list_num=0, odt_num=0, odt_entries_count=1),
                 SetDaqPtr(daq_list_num=0, odt_num=0, odt_entry_num=0),
                 WriteDaq(bit_offset=0xFF, size_of_daq_element=4, address=self.address(COUNTER)),
                 SetDaqListMode(mode=0, daq_list_num=0, event_channel_num=channel,
                                transmission_rate_prescaler=prescaler, daq_list_prio=0)]
        for layer in steps:
            self.assertEqual(self.ask(layer), b"\xFF", layer.name)
        self.assertEqual(self.ask(StartStopDaqList(mode=2, daq_list_number=0)), b"\xFF\x00")
        self.assertEqual(self.ask(StartStopSynch(mode=1)), b"\xFF")

    def dtos(self, steps):
        """The counter values of the DTOs (PID 0) sent in the next `steps` steps."""
        values = []
        for _ in range(steps):
            self.bridge.step(1)
            for frame in self.take():
                self.assertEqual(frame[0], 0x00, frame.hex())
                self.assertEqual(len(frame), 5)
                values.append(struct.unpack_from("<I", frame, 1)[0])
        return values

    def stop(self):
        self.send(StartStopSynch(mode=0))
        got = self.collect(1)
        while got and got[0][0] == 0x00:  # a DTO still on its way
            got = got[1:] or self.collect(1)
        self.assertEqual(got[:1], [b"\xFF"])
        self.assertEqual(self.dtos(20), [])
        self.assertEqual(self.events, [], "no event (FD 06: DAQ overload) on directed time")

    def test_6_daq_every_10ms(self):
        self.daq_list(channel=1, prescaler=1)
        values = self.dtos(10)
        self.assertEqual(len(values), 10)
        self.assertEqual([b - a for a, b in zip(values, values[1:])], [1] * 9)
        self.send(GetStatus())
        status = [f for f in self.collect(2) if f[0] == 0xFF]
        self.assertEqual(status[:1], [bytes.fromhex("FF4000000000")])
        self.stop()
        self.assertEqual(self.ask(GetStatus()), bytes.fromhex("FF0000000000"))

    def test_7_daq_prescaler_3_and_the_100ms_channel(self):
        for channel, prescaler, every in ((1, 3, 3), (2, 1, 10)):
            with self.subTest(channel=channel, prescaler=prescaler):
                self.daq_list(channel, prescaler)
                values = self.dtos(10 * every)
                self.assertGreaterEqual(len(values), 9)
                self.assertEqual(set(b - a for a, b in zip(values, values[1:])), {every})
                self.stop()

    def test_8_writes_into_assigned_daq_memory_are_refused(self):
        self.assertEqual(self.ask(FreeDaq()), b"\xFF")
        self.assertEqual(self.ask(AllocDaq(daq_count=1)), b"\xFF")
        self.assertEqual(self.ask(SetMta(address=self.address("Xcp_PLDaqRam_au32") + 16)), b"\xFF")
        self.assertEqual(self.ask(Download(nr_of_data_elements=1, data_elements=b"\x01")), bytes.fromhex("FE24"))


if __name__ == "__main__":
    unittest.main()
