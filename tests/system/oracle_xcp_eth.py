"""XCP on Ethernet in the running process, on the veth pair of a test network
(vecuclient.netns; run as root), clock directed.

The peer end carries 160.48.199.100/16 and 160.48.199.101/16, the addresses
of two masters. At start-up the ECU's local address 3 (160.48.199.30,
network 1, untagged) comes up; DoIP's activation line stays off, so the
address keeps its static value. The slave opens its UDP connection (port
37000) and its TCP server (port 39000) itself. The masters are Python sockets
in the peer namespace, driven line by line from the test; the requests are
built with scapy's XCP layer (Intel byte order) and the test frames every
packet with the 4-byte LEN/CTR header itself, least significant byte first.
Addresses come from `nm` of the executable; what a download wrote is read
back from the process's memory. gdb prints the PDUs the socket adaptor hands
to the slave, so that a TCP command split across segments is seen arriving
in two pieces.
"""

import os
import queue
import struct
import subprocess
import threading
import time
import unittest

from scapy.config import conf

conf.contribs["XCP"] = dict(conf.contribs.get("XCP", {}), byte_order=0, Address_Granularity_Byte=1,
                            allow_ag_change=False, allow_byte_order_change=False)

from scapy.contrib.automotive.xcp.cto_commands_master import (  # noqa: E402
    AllocDaq, AllocOdt, AllocOdtEntry, Connect, Disconnect, FreeDaq, GetStatus, SetDaqListMode, SetDaqPtr,
    SetMta, ShortDownload, ShortUpload, StartStopDaqList, StartStopSynch, Upload, WriteDaq)
from scapy.contrib.automotive.xcp.xcp import CTORequest  # noqa: E402

from gdbcall import Gdb  # noqa: E402
from oracle_eth_veth import set_up_on_veth  # noqa: E402
from vecu import ProcessMemory, bin_dir, symbols  # noqa: E402

ADDR3 = "160.48.199.30"
MASTER_A = "160.48.199.100"
MASTER_B = "160.48.199.101"
UDP_PORT, TCP_PORT = 37000, 39000
TCP_RX, UDP_RX = 0, 1  # the slave's Ethernet Rx PDUs (and channels)
COUNTER_10MS = "kvo_OsCounters_Cnt_10ms_u32"
COUNTER_2MS = "kvo_OsCounters_Cnt_2ms_u32"
TARGET = "Rte_Rx_000008_EthData"  # a 20-byte receive port that nothing on this network fills
CONNECT_ANSWER = bytes.fromhex("FF054032C8000101")
BRING_UP_TICKS = 300
STEP = 10
PEER_WAIT = 120.0  # s of host time for an answer (a loaded host); only ends a test that hangs

# Runs in the peer namespace: the masters' sockets, driven by lines on
# standard input ("udp NAME SRC", "tcp NAME SRC", "send NAME HEX"); prints
# "ready NAME" when a socket is connected, "sent NAME" after a send, and
# "rx NAME HEX" for every datagram or piece of stream that arrives.
MASTERS = r"""
import os, select, socket, sys
ecu, udp_port, tcp_port = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
socks, names, pending = {}, {}, b""
def say(*words):
    print(*words, flush=True)
def handle(words):
    cmd, name = words[0], words[1]
    if cmd == "udp":
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.bind((words[2], 0))
        s.connect((ecu, udp_port))
    elif cmd == "tcp":
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        s.bind((words[2], 0))
        s.settimeout(300)
        s.connect((ecu, tcp_port))
    elif cmd == "send":
        socks[name].send(bytes.fromhex(words[2]))
        say("sent", name)
        return
    else:
        raise SystemExit("unknown command " + cmd)
    socks[name] = s
    names[s.fileno()] = name
    say("ready", name)
while True:
    ready, _, _ = select.select([0] + list(names), [], [])
    for fd in ready:
        if fd == 0:
            chunk = os.read(0, 65536)
            if not chunk:
                raise SystemExit(0)
            pending += chunk
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                handle(line.decode().split())
        else:
            data = socks[names[fd]].recv(65536)
            say("rx", names[fd], data.hex() if data else "eof")
"""


def framed(payload, ctr=0):
    """One packet behind its LEN/CTR header, least significant byte first."""
    return struct.pack("<HH", len(payload), ctr) + payload


def request(layer):
    return bytes(CTORequest() / layer)


class Masters:
    """The masters' process and what reached them: per master a list of
    (datagram number, CTR, packet); a TCP master's stream is cut into packets
    as it arrives (datagram number None)."""

    def __init__(self, net):
        self.proc = net.peer(["/usr/bin/python3", "-c", MASTERS, ADDR3, str(UDP_PORT), str(TCP_PORT)],
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.lines = queue.Queue()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.packets = {}
        self.streams = {}
        self.datagrams = 0
        self.status = []

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.split())

    def command(self, *words):
        self.proc.stdin.write(" ".join(words) + "\n")
        self.proc.stdin.flush()

    def pump(self):
        """Takes in what the masters printed so far."""
        while True:
            try:
                words = self.lines.get_nowait()
            except queue.Empty:
                return
            if words[:1] != ["rx"]:
                self.status.append(words)
                continue
            name, data = words[1], words[2]
            if data == "eof":
                self.status.append(words)
            elif name in self.streams:
                self.streams[name] += bytes.fromhex(data)
                self._cut(name, None)
            else:
                self._cut(name, bytes.fromhex(data))

    def _cut(self, name, datagram):
        got = self.packets.setdefault(name, [])
        data = self.streams[name] if datagram is None else datagram
        r = 0
        while r + 4 <= len(data):
            length, ctr = struct.unpack_from("<HH", data, r)
            if r + 4 + length > len(data):
                break
            got.append((None if datagram is None else self.datagrams, ctr, data[r + 4:r + 4 + length]))
            r += 4 + length
        if datagram is None:
            self.streams[name] = data[r:]
        else:
            if r != len(data):
                raise AssertionError(f"datagram to {name} not whole packets: {data.hex()}")
            self.datagrams += 1

    def rest(self, first):
        """What the masters printed from status line `first` on, once their
        process has ended (a traceback comes in several lines)."""
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            pass
        self._reader.join(10)
        self.pump()
        return "\n".join(" ".join(words) for words in self.status[first:])

    def close(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class XcpOnEthernet(unittest.TestCase):
    """One process; the tests run in the order of their names and share the session."""

    @classmethod
    def setUpClass(cls):
        # Linux's frames leave finished (no checksum offload), one segment per frame.
        set_up_on_veth(cls, peer_ip=f"{MASTER_A}/16", more_peer_ips=[f"{MASTER_B}/16"],
                       offloads_off=("tx", "tso", "gso"), gdb=False)
        cls.addr = symbols()
        cls.memory = ProcessMemory(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.memory.close)
        out = subprocess.run(["nm", "-S", "--defined-only", os.path.join(bin_dir(), "vecu")], check=True,
                             capture_output=True, text=True).stdout
        sizes = {p[3]: int(p[1], 16) for p in (line.split() for line in out.splitlines()) if len(p) == 4}
        # The fill of the UDP channel's PDU: the length of the first member of its element.
        cls.udp_fill = cls.addr["Xcp_TransportLayerEthData"] + sizes["Xcp_TransportLayerEthData"] // 2 + 8
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        # Id, length and the TCP piece pending before the PDU (so that lines of separate calls differ).
        cls.gdb.dprintf("*Xcp_SoAdIfRxIndication", "XRX %u %u %u\n", "(unsigned)$rdi & 0xFFFF",
                        "*(unsigned short*)((char*)$rsi+8)", "Xcp_TcpEthRxData[0].Xcp_CurrentLength")
        cls.gdb.dprintf("*Xcp_SoConModeChg", "XMODE %u %u\n", "(unsigned)$rdi & 0xFFFF", "(unsigned)$rsi & 0xFF")
        cls.masters = Masters(cls.net)
        cls.addClassCleanup(cls.masters.close)
        cls.clock.ticks(BRING_UP_TICKS)
        cls.gdb.settle()

    def setUp(self):
        self.events = []

    def tearDown(self):
        self.assertEqual(self.events, [], "no event packet (FD 06: DAQ overload) on directed time")

    # ---- the masters ------------------------------------------------------------------

    def wait_for(self, pred, tick=True):
        """Runs the ECU on in 10 ms steps (or only waits, tick False) until pred() holds."""
        deadline = time.monotonic() + PEER_WAIT
        while time.monotonic() < deadline:
            self.masters.pump()
            for i, words in enumerate(self.masters.status):
                if words[0] not in ("ready", "sent"):
                    self.fail(f"masters: {self.masters.rest(i)}")
            if pred():
                return
            if tick:
                self.clock.ticks(STEP)
            time.sleep(0.002)
        self.fail(f"the masters waited in vain: {self.masters.status[-5:]}, slave: {self.gdb.lines('X')[-5:]}")

    def open(self, kind, name, src):
        self.masters.command(kind, name, src)
        if kind == "tcp":
            self.masters.streams[name] = b""
        self.wait_for(lambda: ["ready", name] in self.masters.status)

    def send_raw(self, name, data):
        sent = self.masters.status.count(["sent", name])
        self.masters.command("send", name, data.hex())
        self.wait_for(lambda: self.masters.status.count(["sent", name]) > sent, tick=False)

    def received(self, name):
        return self.masters.packets.get(name, [])

    def answers(self, name, since):
        """(packet number, packet) of the responses and error packets after
        packet number `since`; event packets are kept apart in self.events."""
        out = []
        for i, (_, _, p) in enumerate(self.received(name)[since:], since):
            if p[0] == 0xFD:
                if p not in self.events:
                    self.events.append(p)
            elif p[0] >= 0xFE:
                out.append((i, p))
        return out

    def ask_at(self, name, layer):
        """Sends the command; (packet number, packet) of its answer."""
        since = len(self.received(name))
        self.send_raw(name, framed(request(layer)))
        self.wait_for(lambda: self.answers(name, since))
        return self.answers(name, since)[0]

    def ask(self, name, layer, expected=None):
        answer = self.ask_at(name, layer)[1]
        if expected is not None:
            self.assertEqual(answer.hex(), expected.hex(), layer.name)
        return answer

    def dtos(self, name, since=0, until=None):
        return [(d, c, p) for d, c, p in self.received(name)[since:until] if p[0] < 0xFC]

    # ---- DAQ ------------------------------------------------------------------------------

    def daq_list(self, name, odts, address, channel, mode):
        """One DAQ list of `odts` ODTs of one 4-byte entry at `address` each, selected."""
        steps = [FreeDaq(), AllocDaq(daq_count=1), AllocOdt(daq_list_num=0, odt_count=odts)]
        steps += [AllocOdtEntry(daq_list_num=0, odt_num=o, odt_entries_count=1) for o in range(odts)]
        for o in range(odts):
            steps += [SetDaqPtr(daq_list_num=0, odt_num=o, odt_entry_num=0),
                      WriteDaq(bit_offset=0xFF, size_of_daq_element=4, address=address)]
        steps.append(SetDaqListMode(mode=mode, daq_list_num=0, event_channel_num=channel,
                                    transmission_rate_prescaler=1, daq_list_prio=0))
        for layer in steps:
            self.ask(name, layer, b"\xFF")
        self.ask(name, StartStopDaqList(mode=2, daq_list_number=0), b"\xFF\x00")

    def stop_daq(self, name, paced=False):
        """Stops the lists: no DTO follows the answer, the session runs no DAQ.
        The packet number of the answer."""
        stop = StartStopSynch(mode=0)
        at, answer = self.ask_paced(name, stop) if paced else self.ask_at(name, stop)
        self.assertEqual(answer, b"\xFF")
        self.ask(name, GetStatus(), bytes.fromhex("FF0000000000"))
        self.assertEqual(self.dtos(name, at), [])
        return at

    def udp_settled(self, name):
        """Everything the slave packed on UDP has reached the master, or its
        PDU waits in the slave for the next 2 ms step."""
        ctr = self.memory.read("Xcp_EthCtr_u16", "<H", 2)
        if self.memory.read(self.udp_fill, "<H") != 0:
            return True
        got = self.received(name)
        return bool(got) and got[-1][1] == (ctr - 1) & 0xFFFF

    def step_2ms(self, name):
        self.clock.ticks(2)
        self.wait_for(lambda: self.udp_settled(name), tick=False)

    def ask_paced(self, name, layer):
        """ask_at on a UDP master in 2 ms steps, each one's datagram on the wire before the next."""
        since = len(self.received(name))
        self.send_raw(name, framed(request(layer)))
        for _ in range(5000):
            if self.answers(name, since):
                return self.answers(name, since)[0]
            self.step_2ms(name)
        self.fail(f"no answer to {layer.name} in 10 s of the ECU's time")

    # ---- tests ----------------------------------------------------------------------------

    def test_1_udp_connect_download_and_upload(self):
        self.open("udp", "a", MASTER_A)
        self.ask("a", Connect(connection_mode=0), CONNECT_ANSWER)
        self.ask("a", GetStatus(), bytes.fromhex("FF0000000000"))
        where = self.addr[TARGET]
        data = bytes((0x21 + 5 * i) & 0xFF for i in range(20))
        # 20 bytes in one command: Ethernet's 50-byte commands allow it, CAN's do not.
        self.ask("a", ShortDownload(len=20, address=where, data_elements=data), b"\xFF")
        self.assertEqual(self.memory.read_bytes(TARGET, 20), data)
        self.ask("a", SetMta(address=where), b"\xFF")
        self.assertEqual(self.ask("a", Upload(nr_of_data_elements=20)), b"\xFF" + data)

    def test_2_udp_daq_on_the_10ms_channel_has_no_timestamp(self):
        self.daq_list("a", 1, self.addr[COUNTER_10MS], channel=1, mode=0x10)
        since = len(self.received("a"))
        self.ask("a", StartStopSynch(mode=1), b"\xFF")
        self.wait_for(lambda: len(self.dtos("a", since)) >= 10)
        values = []
        for _, _, p in self.dtos("a", since):
            # relative word-aligned identification (ODT 0, 0, list 0), then the value
            self.assertEqual((len(p), p[:4]), (8, bytes(4)), p.hex())
            values.append(struct.unpack_from("<I", p, 4)[0])
        self.assertEqual([b - a for a, b in zip(values, values[1:])], [1] * (len(values) - 1))
        self.stop_daq("a")

    def test_3_udp_2ms_channel_one_sample_per_step_in_one_datagram(self):
        # Three ODTs of the 2 ms task counter: one event hands over three DTOs.
        self.daq_list("a", 3, self.addr[COUNTER_2MS], channel=0, mode=0)
        since, answer = self.ask_paced("a", StartStopSynch(mode=1))
        self.assertEqual(answer, b"\xFF")
        for _ in range(20):
            self.step_2ms("a")
        stop = self.stop_daq("a", paced=True)
        samples = {}
        for d, c, p in self.dtos("a", since, stop):
            self.assertEqual((len(p), p[1:4]), (8, bytes(3)), p.hex())
            samples.setdefault(d, []).append((c, p[0], struct.unpack_from("<I", p, 4)[0]))
        self.assertGreaterEqual(len(samples), 20)
        values = []
        for d, dto in sorted(samples.items()):
            # the three ODTs of one event: one datagram, consecutive counters, one value
            first = dto[0][0]
            self.assertEqual(dto, [((first + i) & 0xFFFF, i, dto[0][2]) for i in range(3)], f"datagram {d}")
            values.append(dto[0][2])
        # one event per 2 ms step, none lost
        self.assertEqual([b - a for a, b in zip(values, values[1:])], [1] * (len(values) - 1))
        ctrs = [c for _, c, _ in self.received("a")[since:]]
        self.assertEqual([(b - a) & 0xFFFF for a, b in zip(ctrs, ctrs[1:])], [1] * (len(ctrs) - 1))

    def test_4_after_disconnect_on_udp_another_master_connects(self):
        modes = len(self.gdb.calls("XMODE"))
        self.ask("a", Disconnect(), b"\xFF")
        # The slave closes its UDP connection (offline) and opens it again for
        # any master (bound, waiting for one: reconnect). Until it is bound
        # again, a datagram is answered with port unreachable.
        def reopened():
            seen = self.gdb.calls("XMODE")[modes:]
            return ("45", "0") in seen and ("45", "1") in seen[seen.index(("45", "0")):]

        self.wait_for(reopened)
        self.open("udp", "b", MASTER_B)
        self.ask("b", Connect(connection_mode=0), CONNECT_ANSWER)
        value = self.ask("b", ShortUpload(nr_of_data_elements=4, address=self.addr[COUNTER_10MS]))
        self.assertEqual(len(value), 5)
        self.ask("b", Disconnect(), b"\xFF")

    def split_command(self, name, layer, cut):
        """The framed command in two TCP segments, cut after `cut` bytes; the
        second is sent once the slave has taken the first. The packet number
        from which its answer is counted."""
        data = framed(request(layer))
        seen = len(self.gdb.calls("XRX"))
        since = len(self.received(name))
        self.send_raw(name, data[:cut])
        self.wait_for(lambda: len(self.gdb.calls("XRX")) > seen)
        self.send_raw(name, data[cut:])
        self.wait_for(lambda: self.answers(name, since))
        self.assertEqual([(int(i), int(n)) for i, n, _ in self.gdb.calls("XRX")[seen:seen + 2]],
                         [(TCP_RX, cut), (TCP_RX, len(data) - cut)])
        return since

    def test_5_tcp_commands_split_across_segments_are_answered_once(self):
        self.open("tcp", "t", MASTER_A)
        since = self.split_command("t", Connect(connection_mode=0), 1)  # after the first header byte
        self.ask("t", GetStatus())
        self.assertEqual([p for _, p in self.answers("t", since)], [CONNECT_ANSWER, bytes.fromhex("FF0000000000")])
        # inside the data: SHORT_UPLOAD's address cut after its first byte
        since = self.split_command("t", ShortUpload(nr_of_data_elements=4, address=self.addr[COUNTER_10MS]), 9)
        self.ask("t", GetStatus())
        self.assertEqual([(len(p), p[0]) for _, p in self.answers("t", since)], [(5, 0xFF), (6, 0xFF)])

    def test_6_tcp_daq_carries_a_four_byte_timestamp(self):
        self.daq_list("t", 1, self.addr[COUNTER_10MS], channel=1, mode=0x10)
        since = len(self.received("t"))
        self.ask("t", StartStopSynch(mode=1), b"\xFF")
        self.wait_for(lambda: len(self.dtos("t", since)) >= 10)
        values, stamps = [], []
        for _, _, p in self.dtos("t", since):
            self.assertEqual((len(p), p[:4]), (12, bytes(4)), p.hex())
            stamp, value = struct.unpack_from("<II", p, 4)
            stamps.append(stamp)
            values.append(value)
        # the timestamp counts 10 ms task runs, as the sampled counter does
        self.assertEqual([b - a for a, b in zip(values, values[1:])], [1] * (len(values) - 1))
        self.assertEqual([b - a for a, b in zip(stamps, stamps[1:])], [1] * (len(stamps) - 1))
        self.stop_daq("t")
        self.ask("t", Disconnect(), b"\xFF")


if __name__ == "__main__":
    unittest.main()
