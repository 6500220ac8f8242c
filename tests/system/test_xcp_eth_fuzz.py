"""XCP fuzzed over UDP, TCP and CAN in the running process (also under the
sanitizers), on the veth pair of a test network (vecuclient.netns; run as
root), clock directed in 10 ms steps by the CAN bridge; xcp_peers.py has the
masters.

Seeded: random and cut packets behind true and lying LEN values, datagrams
from the real masters and forged from addresses nobody answers for, TCP
connections opened, fed and closed in mid-packet, random CAN frames, and
steps of ECU time between them. Commands that would point the memory
transfer address somewhere (SET_MTA, SHORT_UPLOAD, SHORT_DOWNLOAD) are left
out, so no download writes into the process. Afterwards, 30 s of ECU time
later, a real master is served at once on CAN, TCP and UDP.
"""

import os
import random
import struct
import unittest

from xcp_peers import (CONNECT, CONNECT_ANSWER_CAN, CONNECT_ANSWER_ETH, DISCONNECT, MASTER_A, MASTER_B,
                       NO_TL, bound_tl, set_up)

SEED = int(os.environ.get("VECU_FUZZ_SEED", "20261216"))
ACTIONS = 800
SILENCE_STEPS = 3000  # 30 s of ECU time: a master that has gone no longer holds the slave
MTA_SETTERS = (0xF6, 0xF4, 0xED)


def random_packet(rng):
    if rng.random() < 0.05:
        return bytes([0xFF, rng.choice((0, 0, 1))])  # CONNECT, now and then with a wrong mode
    if rng.random() < 0.03:
        return b"\xFE"
    p = bytearray(rng.randbytes(1 + rng.randrange(60)))
    if rng.random() < 0.85:
        p[0] = 0xC0 + rng.randrange(64)
    if p[0] in MTA_SETTERS:
        p[0] = 0xFD
    return bytes(p)


def random_stream(rng):
    """Packets behind LEN/CTR headers; the LEN sometimes lies, the end is sometimes cut."""
    out = b""
    for _ in range(1 + rng.randrange(3)):
        p = random_packet(rng)
        length = len(p) if rng.random() < 0.8 else rng.choice((0, 1, len(p) + 5, 200, 201, 0xFFFF))
        out += struct.pack("<HH", length, rng.randrange(0x10000)) + p
    if rng.random() < 0.3:
        out = out[:rng.randrange(1, len(out) + 1)]
    if rng.random() < 0.1:
        out = rng.randbytes(1 + rng.randrange(40))
    return out


class XcpEthFuzz(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        set_up(cls)

    def test_random_traffic_leaves_every_transport_free(self):
        rng = random.Random(SEED)
        m = self.m
        tcp = None  # the open TCP master's name
        for i in range(ACTIONS):
            kind = rng.choice(("udp", "udp", "forge", "forge", "tcp", "tcp", "tcp", "can"))
            if kind == "udp":
                m.send(rng.choice(("a", "b")), random_stream(rng))
            elif kind == "forge":
                m.forge(f"160.48.199.{150 + rng.randrange(50)}", random_stream(rng))
            elif kind == "can":
                m.can_send(random_packet(rng)[:8])
            elif tcp is None:
                tcp = f"t{i}"
                m.tcp(tcp, rng.choice((MASTER_A, MASTER_B)))
            elif rng.random() < 0.15:
                m.close(tcp)  # often with a packet cut short
                tcp = None
            else:
                m.send(tcp, random_stream(rng))
            self.bridge.step(rng.randrange(1, 20))
        if tcp is not None:
            m.close(tcp)
        m.seen()
        self.bridge.step(SILENCE_STEPS + 10)
        # A session a random master left with DAQ lists running is taken
        # over by the first of them; each is answered at its first CONNECT.
        m.tcp("final", MASTER_B)
        for name, answer in (("can", CONNECT_ANSWER_CAN), ("final", CONNECT_ANSWER_ETH), ("a", CONNECT_ANSWER_ETH)):
            with self.subTest(name):
                self.assertEqual(m.answered_at_once(name, CONNECT), answer)
                self.assertEqual(m.answered_at_once(name, DISCONNECT), b"\xFF")
                self.assertTrue(m.step_until(lambda: bound_tl(self.memory) == NO_TL, 200))
                self.bridge.step(20)  # UDP: the connection closed and open again for any remote
        m.close("final")


if __name__ == "__main__":
    unittest.main()
