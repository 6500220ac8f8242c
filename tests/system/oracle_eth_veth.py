"""The Ethernet controller bound to a host interface: one end of a veth pair
whose other end lives in a peer namespace, both created and deleted by this
test (vecuclient.netns; run as root). The test process and the ECU
share the ECU's namespace; tshark and scapy, the independent peers, run in
the peer namespace.

The ECU runs as a copy of the executable and its library in a temporary
folder with the mapping file "EthCtrl_PhyAddrMap.txt" beside them, which
binds hardware id 0 to the veth end's address. The clock is directed and
never ticked, so the Ethernet interface's main function never polls the
driver: the test calls the driver's receive service on the application
thread (through gdb) and watches what it hands up.

The other network tests and the benches take their set-up from here
(set_up_on_veth, veth_network, start_ecu_on_veth, veth_bin).
"""

import queue
import shutil
import struct
import subprocess
import sys
import threading
import time
import unittest

from gdbcall import Gdb
from vecu import HANG_GUARD_S, DirectedClock, EventReceiver, ProcessMemory, RTVECU_EVENT, start_vecu, wait_until
from vecuclient import netns as vecu_netns
from vecuclient.veth import vecu_bin, veth_bin, veth_bin_folder  # noqa: F401

CTRL = "EthCtrlConfig_0"
EV_TX, EV_RX, EV_PHYS_ADDR = 3, 4, 5
A_INJECT_FRAME, A_TX, A_INJECT_MODE, A_PHYS_ADDR = 3, 4, 7, 8
DOWN, ACTIVE = 0, 1
OK, DROPPED = 1, 3
ECU_MAC = bytes.fromhex("020000002a10")
BROADCAST = b"\xff" * 6
MARKER_TYPE = 0x88B6  # frames that only show the capture has begun
# Frames waiting in the receive ring of the ECU's controller 0.
RING = "Eth_Real.m_Controllers[0].m_RxFrameCount"
# ping's and arping's deadline (-w) where the ECU must answer: they end as
# soon as every probe is answered. (With -W alone ping waits for further
# replies only two round trips after its last probe, host time the ECU,
# ticked by the test, may not get on a loaded host.)
PING_DEADLINE = "45"  # below the tests' 60 s guard on a peer tool

# An ARP request from 192.0.2.16 for 192.0.2.1, padded to the 46-byte minimum.
ARP = (struct.pack("!HHBBH", 1, 0x0800, 6, 4, 1) + ECU_MAC + bytes([192, 0, 2, 16]) + bytes(6)
       + bytes([192, 0, 2, 1])).ljust(46, b"\0")


class Capture:
    """tshark on the peer end, one line of fields per frame the ECU's
    address sent; marker frames show that the capture runs."""

    FIELDS = ("eth.dst", "eth.src", "eth.type", "frame.len", "arp.opcode", "arp.src.proto_ipv4",
              "arp.dst.proto_ipv4", "_ws.malformed", "_ws.expert.severity")

    # Capture filter (empty: every frame) and further tshark options.
    FILTER = "ether src 02:00:00:00:2a:10"
    OPTIONS = ()

    # How long wait() looks for frames that must come, by default.
    WAIT_TIMEOUT = 120.0

    # A reader of the ECU's variables (memory_reader()): sync() then first
    # waits until the ECU's Ethernet worker has put every frame on the wire.
    ecu_read = None
    # The count of frames the ECU has handed its Ethernet driver so far
    # (follow_ecu()): read_sent() syncs only when it has grown.
    ecu_sends = None
    _sends_read = 0

    def __init__(self, net):
        self.net = net
        self.all = []  # the frames collect() has taken so far, markers left out
        argv = ["tshark", "-n", "-l", "-i", net.peer_if] + (["-f", self.FILTER] if self.FILTER else [])
        argv += list(self.OPTIONS) + ["-T", "fields", "-E", "separator=|", "-E", "occurrence=f"]
        for f in self.FIELDS:
            argv += ["-e", f]
        self.proc = net.peer(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self._wait_running()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(dict(zip(self.FIELDS, line.rstrip("\n").split("|"))))

    def _wait_running(self, attempts=1800):
        import socket
        raw = socket.socket(socket.AF_PACKET, socket.SOCK_RAW)
        raw.bind((self.net.ecu_if, 0))
        try:
            for _ in range(attempts):
                raw.send(BROADCAST + ECU_MAC + struct.pack("!H", MARKER_TYPE) + bytes(46))
                try:
                    while True:
                        if self.lines.get(timeout=0.1)["eth.type"] == f"{MARKER_TYPE:#06x}":
                            return
                except queue.Empty:
                    continue
            raise AssertionError("tshark did not start capturing")
        finally:
            raw.close()

    def collect(self):
        """Every frame read so far that is not a marker, in order."""
        while True:
            try:
                f = self.lines.get_nowait()
            except queue.Empty:
                return self.all
            if f["eth.type"] != f"{MARKER_TYPE:#06x}":
                self.all.append(f)

    def wait(self, pred, count=1, timeout=None):
        """The frames so far that satisfy pred, once there are count of them
        (or the timeout passed)."""
        deadline = time.monotonic() + (self.WAIT_TIMEOUT if timeout is None else timeout)
        while True:
            got = [f for f in self.collect() if pred(f)]
            if len(got) >= count or time.monotonic() > deadline:
                return got
            time.sleep(0.02)

    def sync(self, timeout=120.0):
        """Every frame so far, once a marker frame sent now from the ECU's
        end (to an address of its own) has come through the capture: what
        the ECU sent before it is in (with ecu_read set, also the frames that
        waited for the ECU's Ethernet worker)."""
        import socket
        if self.ecu_read is not None:
            wait_sent(self.ecu_read, guard=timeout)
        self.syncs = getattr(self, "syncs", 0) + 1
        dst = bytes([2, 0xFF, 0, 0, self.syncs >> 8 & 0xFF, self.syncs & 0xFF])
        raw = socket.socket(socket.AF_PACKET, socket.SOCK_RAW)
        try:
            raw.bind((self.net.ecu_if, 0))
            raw.send(dst + ECU_MAC + struct.pack("!H", MARKER_TYPE) + bytes(46))
        finally:
            raw.close()
        deadline = time.monotonic() + timeout
        while True:
            f = self.lines.get(timeout=max(deadline - time.monotonic(), 0.01))
            if f["eth.type"] != f"{MARKER_TYPE:#06x}":
                self.all.append(f)
            elif f["eth.dst"] == dst.hex(":"):
                return self.all

    def read_sent(self):
        """Every frame so far, with every frame the ECU sent in: sync() when
        the ECU handed its driver a frame since the last look (ecu_sends),
        else the frames collected (nothing new of the ECU's is on its way)."""
        sends = self.ecu_sends()
        if sends != self._sends_read:
            self._sends_read = sends
            return self.sync()
        return self.collect()

    def sync_sent(self, read, controller=0, guard=WAIT_TIMEOUT):
        """sync() once every frame the ECU sent is on the wire (wait_sent()):
        every frame the ECU sent before the call is in."""
        wait_sent(read, controller, guard)
        return self.sync(guard)

    def frames(self, count, timeout=120.0):
        """The next count frames that are not markers."""
        out = []
        deadline = time.monotonic() + timeout
        while len(out) < count:
            try:
                f = self.lines.get(timeout=max(deadline - time.monotonic(), 0.01))
            except queue.Empty:
                raise AssertionError(f"tshark saw {len(out)} of {count} frames")
            if f["eth.type"] != f"{MARKER_TYPE:#06x}":
                out.append(f)
        return out

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(60)  # a loaded host may take its time to end it
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stdout.close()


def wait_sent(read, controller=0, guard=HANG_GUARD_S):
    """Returns once the ECU's Ethernet driver holds no frame of `controller`
    that its worker has yet to put on the wire: a packet socket or a capture
    on the peer end has every frame the ECU sent before the call.
    read(expression) gives the value of an unsigned variable of the ECU;
    `guard` (s) only ends a wait on a worker that hangs."""
    place = f"Eth_Real.m_Controllers[{controller}]"
    queued = [f"{place}.m_TxBuffer[{i}].m_DataReadyForTransmission" for i in range(read(f"{place}.m_NumTx"))]
    wait_until(lambda: not any(read(q) for q in queued), "the ECU's Ethernet worker did not send its queued frames",
               guard_s=guard, pause=0.001)


def memory_reader(gdb, pid):
    """read(expression) for wait_sent(): the value of an unsigned variable of
    the running ECU `pid`, read from its memory (its place and size from gdb,
    once). Its close() ends the reads."""
    places = {}
    memory = ProcessMemory(pid, addresses={})

    def read(expression):
        if expression not in places:
            gdb.at_idle()
            try:
                places[expression] = (gdb._value(f"(long)&{expression}"), gdb._value(f"(long)sizeof({expression})"))
            finally:
                gdb.resume()
        where, size = places[expression]
        return int.from_bytes(memory.read_bytes(where, size), "little")

    read.close = memory.close
    return read


def follow_ecu(owner, cap):
    """Lets capture `cap` read up to what the ECU of test class `owner`
    (owner.ecu, owner.gdb) has sent: its ecu_read (memory_reader()) and its
    ecu_sends (a printf point on the driver's transmit), ended with the class."""
    cap.ecu_read = memory_reader(owner.gdb, owner.ecu.proc.pid)
    owner.addClassCleanup(cap.ecu_read.close)
    owner.gdb.dprintf("*'Eth_Bus_Driver::TxFrames'", "ETHTX\n")

    def sends():
        owner.gdb.sync()
        return len(owner.gdb.lines("ETHTX"))
    cap.ecu_sends = sends


def start_on_veth(owner):
    """The ECU, clock directed, from a veth_bin_folder; removed when owner (a
    TestCase class) ends."""
    folder = veth_bin_folder()
    owner.addClassCleanup(shutil.rmtree, folder, True)
    with vecu_bin(folder):
        return start_vecu(owner, directed=True)


def veth_network(owner, peer_ip=None, more_peer_ips=(), offloads_off=()):
    """owner.net, a new TestNetwork for a test class (owner), closed when the
    class ends: the namespaces of ended runs deleted first, the peer's end at
    peer_ip ("a.b.c.d/n") and more_peer_ips, its offloads_off switched off
    and no others (TestNetwork's offloads_off), this process in the ECU's
    namespace."""
    vecu_netns.cleanup_stale()
    owner.net = vecu_netns.TestNetwork(peer_ip=peer_ip, offloads_off=offloads_off)
    owner.net.create()
    owner.addClassCleanup(owner.net.close)
    for ip in more_peer_ips:
        owner.net.add_peer_ip(ip)
    owner.net.enter()
    return owner.net


def start_ecu_on_veth(owner, clock=True, gdb=True):
    """owner.ecu, the ECU started on the veth pair (start_on_veth); with
    clock, owner.clock, its clock directed, without yield; with gdb,
    owner.gdb attached to it. All closed when owner (a TestCase class) ends."""
    owner.ecu = start_on_veth(owner)
    if clock:
        owner.clock = DirectedClock(owner.ecu.link)
        owner.clock.set_yield(False)
    if gdb:
        owner.gdb = Gdb(owner.ecu.proc.pid)
        owner.addClassCleanup(owner.gdb.close)
    return owner.ecu


def set_up_on_veth(owner, peer_ip=None, more_peer_ips=(), offloads_off=(), clock=True, gdb=True):
    """The usual set-up of a test class whose ECU runs on a veth pair:
    veth_network, then start_ecu_on_veth."""
    veth_network(owner, peer_ip, more_peer_ips, offloads_off)
    return start_ecu_on_veth(owner, clock, gdb)


class EthVethTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        set_up_on_veth(cls, clock=False, gdb=False)
        cls.link = cls.ecu.link
        cls.dev = cls.link.device_id(CTRL)
        cls.events = EventReceiver()
        cls.addClassCleanup(cls.events.close)
        assert cls.link.subscribe(cls.events.port, cls.dev) == 0
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        cls.gdb.dprintf("*EthIf_RxIndication", "RXI %u %u %u %u %02x%02x%02x%02x%02x%02x %u\n",
                        "(unsigned)$rdi & 0xFF", "(unsigned)$rsi & 0xFFFF", "(unsigned)$rdx & 0xFF",
                        "(unsigned)$r9 & 0xFFFF", *[f"((unsigned char*)$rcx)[{i}]" for i in range(6)],
                        "((unsigned char*)$r8)[0]")

    def act(self, action, payload):
        self.assertEqual(self.link.send_action(self.dev, action, payload), 0)

    def drain(self):
        self.link.echo()
        return [(m.dev, m.id, m.data) for m in self.events.drain() if m.type == RTVECU_EVENT]

    def setUp(self):
        self.act(A_INJECT_MODE, struct.pack("<I", ACTIVE))
        self.drain()

    def tearDown(self):
        self.act(A_INJECT_MODE, struct.pack("<I", DOWN))

    def peer_send(self, frames):
        """Sends the frames (scapy expressions) from the peer end, in order."""
        script = ("from scapy.all import Ether, Raw, sendp\n"
                  f"sendp([{', '.join(frames)}], iface={self.net.peer_if!r}, verbose=0)\n")
        r = self.net.peer_run([sys.executable, "-c", script])
        self.assertEqual(r.returncode, 0, r.stderr)

    def seen(self):
        """The indications so far as (ctrl, type, broadcast, length, source,
        first payload byte)."""
        self.gdb.sync()
        return [tuple(line.split()[1:]) for line in self.gdb.lines("RXI ")]

    def indications(self, count):
        """Calls Eth_Receive until the interface has seen count indications in
        all; them. The worker takes captured frames on its own thread, in
        host time."""
        def got():
            lines = self.seen()
            return lines if len(lines) >= count else None
        return wait_until(got, f"{count} indications expected",
                          step=lambda: self.gdb.call("Eth_Receive", 0, None, data=b"\xee"), pause=0.01)

    def test_mapping_binds_hardware_0_to_the_veth_end(self):
        err, data = self.link.read_state(self.dev, EV_PHYS_ADDR)
        self.assertEqual((err, data), (0, ECU_MAC))
        self.act(A_PHYS_ADDR, bytes.fromhex("02aabbccddee"))
        self.assertEqual(self.link.read_state(self.dev, EV_PHYS_ADDR), (0, ECU_MAC))
        self.assertNotIn("file not found", self.ecu.stdout() + self.ecu.stderr())

    def test_sent_frames_reach_the_peer_whole(self):
        cap = Capture(self.net)
        self.addCleanup(cap.close)
        self.act(A_INJECT_FRAME, struct.pack("<II", 0, len(ARP)) + ARP)
        self.act(A_TX, struct.pack("<III6s2x", 0, 0x0806, len(ARP), BROADCAST))
        # The largest frame: 1500 injected bytes, sent as 1508, leaves as 1522 bytes.
        self.act(A_INJECT_FRAME, struct.pack("<II", 1, 1500) + bytes(range(256)) * 5 + bytes(220))
        self.act(A_TX, struct.pack("<III6s2x", 1, 0x88B5, 1508, BROADCAST))
        tx = [struct.unpack_from("<III", p) for d, e, p in self.drain() if e == EV_TX]
        self.assertEqual(tx, [(2, 60, OK), (2, 1522, OK)])
        arp, big = cap.frames(2)
        self.assertEqual((arp["eth.dst"], arp["eth.src"], arp["eth.type"], arp["frame.len"]),
                         ("ff:ff:ff:ff:ff:ff", "02:00:00:00:2a:10", "0x0806", "60"))
        self.assertEqual((arp["arp.opcode"], arp["arp.src.proto_ipv4"], arp["arp.dst.proto_ipv4"]),
                         ("1", "192.0.2.16", "192.0.2.1"))
        self.assertEqual((big["eth.type"], big["frame.len"]), ("0x88b5", "1522"))
        for f in (arp, big):
            self.assertEqual((f["_ws.malformed"], f["_ws.expert.severity"]), ("", ""), f)

    def test_peer_frames_pass_the_destination_filter(self):
        seen = len(self.seen())
        # The frame for another address goes first: once the two after it are
        # in, the driver has taken it and let it go.
        src = self.net.peer_mac()
        self.peer_send([f"Ether(src='{src}', dst='02:00:00:00:00:99', type=0x88b5)/Raw(bytes([1])*50)",
                        f"Ether(src='{src}', dst='02:00:00:00:2a:10', type=0x88b5)/Raw(bytes([2])*50)",
                        f"Ether(src='{src}', dst='ff:ff:ff:ff:ff:ff', type=0x0806)/Raw(bytes([3])*46)"])
        got = self.indications(seen + 2)[seen:]
        peer = src.replace(":", "")
        self.assertEqual(got, [("0", str(0x88B5), "0", "50", peer, "2"), ("0", str(0x0806), "1", "46", peer, "3")])
        self.gdb.call("Eth_Receive", 0, None, data=b"\xee")
        self.assertEqual(len(self.seen()), seen + 2)

    def test_seventh_unpolled_frame_is_dropped(self):
        src = self.net.peer_mac()
        self.peer_send([f"Ether(src='{src}', dst='ff:ff:ff:ff:ff:ff', type=0x88b5)/Raw(bytes([{i}])*46)"
                        for i in range(1, 8)])
        deadline = time.monotonic() + HANG_GUARD_S  # only ends a wait on a worker that hangs
        rx = []
        while not rx and time.monotonic() < deadline:
            msg = self.events.read(timeout=max(deadline - time.monotonic(), 0.01))
            if msg.type == RTVECU_EVENT and msg.id == EV_RX:
                rx.append(msg.data)
        self.assertTrue(rx, "no Rx event")
        self.assertEqual(struct.unpack_from("<III", rx[0]), (1, 60, DROPPED))
        self.assertEqual(rx[0][12 + 14], 7)
        seen = len(self.seen())
        got = self.indications(seen + 6)[seen:]
        self.assertEqual([g[5] for g in got], [str(i) for i in range(1, 7)])


if __name__ == "__main__":
    unittest.main()
