"""UDP network management in the running process on the veth pair of a test
network (vecuclient.netns; run as root), clock directed.

The peer end carries 160.48.199.85/16, the NM PDU's remote; at start-up the
ECU's local address 3 (160.48.199.30) comes up, the socket adaptor opens the
NM connection (group 14, port 6000) and the mode manager's request for
communication channel 5 reaches the UDP network management through the NM
interface. The peer pings the ECU first, so that the ECU's ARP cache knows
it. tshark's AUTOSAR NM dissector decodes the datagrams to port 6002 on the
peer end (node id at byte 0, control bit vector at byte 1).

Times are runs of the 10 ms task: gdb's dynamic printf points on the
socket adaptor's transmit entry (PDU 17 only), the network request and the
Nm_ callbacks print kvo_OsCounters_Cnt_10ms_u32 with their arguments.
Release, user data and state queries are gdb calls on the application
thread.
"""

import re
import subprocess
import time
import unittest

from gdbcall import Gdb
from oracle_eth_veth import memory_reader, set_up_on_veth
from oracle_tcpip import WireCapture, from_ecu
from vecu import ProcessMemory

PEER_IP = "160.48.199.85"
ADDR3 = "160.48.199.30"
ECU_PORT, PEER_PORT = 6000, 6002
NET = 5                # the NM interface's handle of the untagged network
NM_PDU = 17            # the socket adaptor's PDU
RUN = "kvo_OsCounters_Cnt_10ms_u32"
CALLBACKS = ("Nm_NetworkMode", "Nm_PrepareBusSleepMode", "Nm_BusSleepMode", "Nm_TxTimeoutException")
BUS_SLEEP, PREPARE_BUS_SLEEP, READY_SLEEP, REPEAT_MESSAGE = 1, 2, 3, 5
MODE_BUS_SLEEP, MODE_PREPARE_BUS_SLEEP, MODE_NETWORK = 0, 1, 3
# Runs of 10 ms: repeat message 3.2 s, NM timeout 1.92 s, wait for bus sleep
# 1.5 s, PDU period 320 ms after a first gap of 50 ms, transmit timeout 960 ms.
REPEAT, NM_TIMEOUT, WAIT_BUS_SLEEP, PERIOD, OFFSET, TX_TIMEOUT = 320, 192, 150, 32, 5, 96
BRING_UP_TICKS = 300
CAPTURE_WAIT = 120.0   # s for tshark to print a frame the ECU has sent (a loaded host)
IDLE_USER_DATA = "ff" * 6


class NmCapture(WireCapture):
    OPTIONS = WireCapture.OPTIONS + ("-d", f"udp.port=={PEER_PORT},autosar-nm",
                                     "-o", "autosar-nm.sni_position:Byte Position 0",
                                     "-o", "autosar-nm.cbv_position:Byte Position 1")
    FIELDS = WireCapture.FIELDS + ("udp.srcport", "udp.dstport", "udp.length", "udp.checksum.status",
                                   "autosar-nm.src", "autosar-nm.ctrl", "autosar-nm.user_data", "frame.protocols")


def nm_frame(f):
    return from_ecu(f) and f["udp.dstport"] == str(PEER_PORT)


class UdpNmOnVethTest(unittest.TestCase):
    """One process; the tests run in order: the first watches the PDUs of
    repeat message, the second releases the network before it ends."""

    @classmethod
    def setUpClass(cls):
        set_up_on_veth(cls, peer_ip=f"{PEER_IP}/16", offloads_off=("tx",), gdb=False)
        cls.memory = ProcessMemory(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.memory.close)
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        b = "(unsigned)$%s & 0xFF"
        number = cls.numbered_dprintf("*SoAd_IfTransmit", "TX %u %u\n", "(unsigned)$rdi & 0xFFFF", RUN)
        cls.console(f"condition {number} ((unsigned)$rdi & 0xFFFF) == {NM_PDU}")
        cls.gdb.dprintf("*UdpNm_NetworkRequest", "REQ %u %u\n", b % "rdi", RUN)
        for name in CALLBACKS:
            cls.gdb.dprintf(f"*{name}", f"NM {name} %u %u\n", b % "rdi", RUN)
        cls.cap = NmCapture(cls.net)
        cls.addClassCleanup(cls.cap.close)
        cls.cap.ecu_read = memory_reader(cls.gdb, cls.ecu.proc.pid)
        cls.addClassCleanup(cls.cap.ecu_read.close)
        # Start-up brings local address 3 up (and makes the request); then
        # the peer makes itself known to the ECU's ARP cache. NM PDUs handed
        # over before that may be lost to an ARP miss or a socket still
        # opening; every later one must reach the wire.
        cls.clock.ticks(BRING_UP_TICKS)
        # One tick per step: a loaded host may take seconds to deliver the
        # echo and its answer, and the first test needs the network still in
        # its repeat message phase afterwards.
        code, out = cls.run_peer(["ping", "-n", "-c", "1", "-W", "30", ADDR3], ticks_per_step=1)
        assert code == 0, out
        cls.known_run = cls.memory.read(RUN, "<I")
        cls.request_run = cls.records("REQ", 0)[0][-1]

    # ---- helpers -------------------------------------------------------------------

    @classmethod
    def console(cls, command):
        cls.gdb.stop()
        try:
            return cls.gdb.console_command(command)
        finally:
            cls.gdb.resume()

    @classmethod
    def numbered_dprintf(cls, location, fmt, *args):
        """A dynamic printf point, as Gdb.dprintf makes it; its number."""
        cls.gdb.dprintf(location, fmt, *args)
        text = cls.console("info breakpoints")
        return max(int(n) for n in re.findall(r"^(\d+)\s+dprintf", text, re.M))

    @classmethod
    def run_peer(cls, argv, timeout=120.0, ticks_per_step=10):
        """argv in the peer namespace to its end while the clock advances
        in steps of ticks_per_step ms: (exit code, output)."""
        p = cls.net.peer(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        deadline = time.monotonic() + timeout
        while p.poll() is None:
            if time.monotonic() > deadline:
                p.kill()
                raise AssertionError(f"{argv[0]} did not end")
            cls.clock.ticks(ticks_per_step)
            time.sleep(0.002)
        return p.returncode, p.stdout.read()

    @classmethod
    def records(cls, prefix, since):
        """Printed lines with prefix of runs after `since`: tuples of ints
        and names (run last)."""
        cls.gdb.settle()
        out = []
        for line in cls.gdb.lines(prefix + " "):
            values = tuple(int(v) if v.isdigit() else v for v in line.split()[1:])
            if values[-1] > since:
                out.append(values)
        return out

    def run_now(self):
        return self.memory.read(RUN, "<I")

    def step_to(self, run):
        """Lets time run until the given run has been made (in parts: the
        process stops at every printf point on the way)."""
        self.assertLessEqual(self.run_now(), run)
        while self.run_now() < run:
            self.clock.ticks(10 * min(run - self.run_now(), 25))

    def tx_runs(self, since=0):
        return [r[-1] for r in self.records("TX", since) if r[0] == NM_PDU]

    def state(self):
        ret, out = self.gdb.call_out("UdpNm_GetState", NET, None, lambda base: base + 1, data=bytes(2))
        self.assertEqual(ret & 0xFF, 0)
        return out[0], out[1]

    # ---- the cases -------------------------------------------------------------------

    def expected_tx(self, first, upto):
        """The runs of the PDUs from `first` up to run `upto`."""
        runs = [first] + [first + OFFSET + k * PERIOD for k in range(REPEAT // PERIOD + 1)]
        return [r for r in runs if r <= upto]

    def wire_agrees(self, tx):
        """The NM datagrams on the wire: all PDUs handed over after the peer
        made itself known, at most those handed over before."""
        after = [r for r in tx if r > self.known_run]
        self.cap.wait(nm_frame, count=len(after), timeout=CAPTURE_WAIT)
        frames = [f for f in self.cap.sync() if nm_frame(f)]
        self.assertGreaterEqual(len(frames), len(after))
        self.assertLessEqual(len(frames), len(tx))
        return frames

    def test_1_pdus_50_ms_apart_then_every_320_ms_with_the_user_data(self):
        r0 = self.request_run
        self.assertEqual(self.records("REQ", 0), [(NET, r0)], "one request, for handle 5")
        self.assertEqual(self.state(), (REPEAT_MESSAGE, MODE_NETWORK))
        self.step_to(max(self.run_now(), r0 + 1 + OFFSET + 2 * PERIOD))
        tx = self.tx_runs()
        first = tx[0]
        self.assertIn(first, (r0, r0 + 1), "the request is taken by the next main function")
        self.assertEqual(tx, self.expected_tx(first, self.run_now()))
        self.assertEqual([r for r in self.records("NM", 0) if r[:2] == ("Nm_NetworkMode", NET)],
                         [("Nm_NetworkMode", NET, first)])

        frames = self.wire_agrees(tx)
        self.assertTrue(frames, "no NM datagram on the wire")
        for f in frames:
            with self.subTest(frame=f):
                self.assertEqual((f["ip.src"], f["ip.dst"], f["udp.srcport"], f["udp.dstport"], f["udp.length"]),
                                 (ADDR3, PEER_IP, str(ECU_PORT), str(PEER_PORT), str(8 + 8)))
                self.assertEqual((f["udp.checksum.status"], f["_ws.malformed"]), ("1", ""))
                self.assertTrue(f["frame.protocols"].endswith("udp:autosar-nm"), f["frame.protocols"])
                self.assertEqual((int(f["autosar-nm.src"], 0), int(f["autosar-nm.ctrl"], 0)), (0, 0))
                self.assertEqual(f["autosar-nm.user_data"].replace(":", ""), IDLE_USER_DATA)

        user = bytes([0x11, 0x22, 0x33, 0x44, 0x55, 0x66])
        self.assertEqual(self.gdb.call("UdpNm_SetUserData", NET, None, data=user) & 0xFF, 0)
        following = tx[-1] + PERIOD
        self.step_to(following)
        self.assertEqual(self.tx_runs()[-1], following)
        frames = self.cap.wait(nm_frame, count=len(frames) + 1, timeout=CAPTURE_WAIT)
        self.assertEqual(frames[-1]["autosar-nm.user_data"].replace(":", ""), user.hex())
        self.assertEqual((int(frames[-1]["autosar-nm.src"], 0), int(frames[-1]["autosar-nm.ctrl"], 0)), (0, 0))

    def test_2_a_release_in_repeat_message_ends_in_bus_sleep(self):
        first = self.tx_runs()[0]
        released = self.run_now()
        self.assertLess(released, first + REPEAT, "still in repeat message")
        self.assertEqual(self.gdb.call("Nm_NetworkRelease", NET) & 0xFF, 0)
        self.step_to(first + REPEAT - 1)
        self.assertEqual(self.state(), (REPEAT_MESSAGE, MODE_NETWORK), "the release waits for repeat message")
        self.step_to(first + REPEAT)
        self.assertEqual(self.state(), (READY_SLEEP, MODE_NETWORK))
        last = first + OFFSET + 9 * PERIOD
        self.assertEqual(self.tx_runs(released)[-1], last, "the last PDU of repeat message")

        # Ready sleep until the NM timeout (restarted 1.92 s after the request).
        pbs = first + 2 * NM_TIMEOUT
        self.step_to(pbs - 1)
        self.assertEqual(self.state(), (READY_SLEEP, MODE_NETWORK))
        self.step_to(pbs)
        self.assertEqual(self.state(), (PREPARE_BUS_SLEEP, MODE_PREPARE_BUS_SLEEP))
        self.step_to(pbs + WAIT_BUS_SLEEP - 1)
        self.assertEqual(self.state(), (PREPARE_BUS_SLEEP, MODE_PREPARE_BUS_SLEEP))
        self.step_to(pbs + WAIT_BUS_SLEEP)
        self.assertEqual(self.state(), (BUS_SLEEP, MODE_BUS_SLEEP))

        self.assertEqual(self.tx_runs(last), [], "no PDU after repeat message")
        self.assertEqual([r for r in self.records("NM", released) if r[1] == NET],
                         [("Nm_PrepareBusSleepMode", NET, pbs), ("Nm_TxTimeoutException", NET, last + TX_TIMEOUT),
                          ("Nm_BusSleepMode", NET, pbs + WAIT_BUS_SLEEP)])
        # The wire agrees, and nothing follows.
        tx = self.tx_runs()
        self.assertEqual(tx, self.expected_tx(first, last))
        self.wire_agrees(tx)


if __name__ == "__main__":
    unittest.main()
