"""Test case 14 (TCP signal exchange) in the running process, started through
the on-board test device, with Linux's TCP as the peer on VLAN 82 of a test
network (vecuclient.netns's relay, set up as oracle_tcp_vlan does; run
as root), clock directed.

Tests 12 and 13 first bring communication user 16 (network 0, VLAN 82) to
full communication. The ECU's client (group 5) then connects from port 6857
to the Linux listener at 160.48.199.16:6857; test 14 with [2, 0] has the
mode manager start the test's I-PDU group, and test 14 with [0, 0] sends
signal 221, the 200 bytes 0 to 199, on that connection. A Linux client bound
to 160.48.199.16:6858 connects to the ECU's server at 160.48.199.30:6858
(group 6); test 14 with [1, 1] receives signal 41 and passes only when the
200 bytes it sent last are 0 to 199.
"""

import subprocess
import time
import unittest

from vecuclient import netns as vecu_netns
from vecuclient.obt import ObtClient
from oracle_eth_veth import start_ecu_on_veth, veth_network
from vecu import wait_until
from oracle_tcp import PEER_WAIT, STEP, Lines
from test_obt_wo_rte import FAILED, PASSED, run_case

VLAN = 82
PEER = "160.48.199.16"
ADDR0 = "160.48.199.30"
CLIENT_PORT, SERVER_PORT = 6857, 6858
BRING_UP_TICKS = 300
SIZE = 200

# Runs in the peer namespace of VLAN 82.
#   server SRC PORT        listens, prints "listening", "accepted PEERPORT",
#                          then "data HEX" for every 200 bytes received
#   client SRC PORT DST    connects from SRC:PORT to DST:PORT, prints
#                          "connected", then sends the bytes of each hex line
#                          read from stdin and prints "sent"
PEER_SCRIPT = r"""
import socket, sys
mode, src, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.settimeout(600)
s.bind((src, port))
if mode == "server":
    s.listen(1)
    print("listening", flush=True)
    c, addr = s.accept()
    print("accepted", addr[1], flush=True)
    got = b""
    while True:
        chunk = c.recv(4096)
        if not chunk:
            break
        got += chunk
        while len(got) >= 200:
            print("data", got[:200].hex(), flush=True)
            got = got[200:]
else:
    s.connect((sys.argv[4], port))
    print("connected", flush=True)
    for line in sys.stdin:
        s.sendall(bytes.fromhex(line.strip()))
        print("sent", flush=True)
"""


class TcpTestCaseTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        veth_network(cls)
        cls.tap = cls.net.add_vlan(VLAN, ip=f"{PEER}/25")
        # Each client binds the same address and port (group 6's remote filter).
        vecu_netns._sysctl(cls.net.peer_ns, "net.ipv4.tcp_max_tw_buckets", "0")
        start_ecu_on_veth(cls, gdb=False)
        cls.obt = ObtClient(cls.ecu.link, cls.clock)
        cls.clock.ticks(BRING_UP_TICKS)
        # Group 5's peer listens before the network comes up.
        cls.server, cls.server_lines = cls.peer_proc("server", PEER, CLIENT_PORT)
        cls.addClassCleanup(cls.server.kill)
        cls.wait_line(cls.server_lines, "listening")
        assert run_case(cls.obt, 12)[0] == PASSED, "test 12 failed"
        for _ in range(100):
            if run_case(cls.obt, 13)[0] == PASSED:
                break
            cls.clock.ticks(STEP)
        assert run_case(cls.obt, 13)[0] == PASSED, "user 16 is not in full communication"
        # The ECU's client connects once its address is there.
        cls.wait_line(cls.server_lines, "accepted")
        # Test 14 with [2, 0]: the mode manager starts the TCP test's I-PDU group.
        assert run_case(cls.obt, 14, [2, 0])[0] == PASSED
        cls.clock.ticks(STEP)

    def until(self, expected, params, what):
        """Runs test 14 with params, ticking between runs, until it gives
        expected: what reaches the ECU through its Ethernet worker arrives
        in host time."""
        wait_until(lambda: run_case(self.obt, 14, params)[0] == expected, what, step=lambda: self.clock.ticks(STEP),
                   pause=0)

    @classmethod
    def peer_proc(cls, *args, stdin=None):
        p = cls.net.peer(["/usr/bin/python3", "-c", PEER_SCRIPT] + [str(a) for a in args], stdin=stdin,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return p, Lines(p)

    @classmethod
    def wait_line(cls, lines, prefix):
        """Ticks the ECU on until the peer prints a line starting with prefix:
        that line (a line of no expected step fails)."""
        deadline = time.monotonic() + PEER_WAIT
        while time.monotonic() < deadline:
            line = lines.get()
            while line is not None:
                if line.startswith(prefix):
                    return line
                if line.split(" ")[0] not in ("listening", "accepted", "connected", "sent", "data"):
                    raise AssertionError("peer: " + line)
                line = lines.get()
            cls.clock.ticks(STEP)
            time.sleep(0.002)
        raise AssertionError(f"peer printed no {prefix!r}")

    def test_ecu_client_sends_the_counting_bytes(self):
        result, _ = run_case(self.obt, 14, [0, 0])
        self.assertEqual(PASSED, result)
        line = self.wait_line(self.server_lines, "data")
        self.assertEqual(bytes(range(SIZE)), bytes.fromhex(line.split()[1]))

    def test_ecu_server_receives_and_checks_the_counting_bytes(self):
        client, lines = self.peer_proc("client", PEER, SERVER_PORT, ADDR0, stdin=subprocess.PIPE)
        self.addCleanup(client.kill)
        self.wait_line(lines, "connected")
        wrong = bytearray(range(SIZE))
        wrong[123] ^= 0x01
        for data, expected in ((bytes(range(SIZE)), PASSED), (bytes(wrong), FAILED)):
            client.stdin.write(data.hex() + "\n")
            client.stdin.flush()
            self.wait_line(lines, "sent")
            # The previous bytes gave the other result, so the expected one
            # shows that these bytes arrived.
            self.until(expected, [1, 1], f"no result {expected} for {data[120:126].hex()}")


if __name__ == "__main__":
    unittest.main()
