"""A bounded, seeded fuzzer: random tool-server messages and device requests
against one process, which must stay up and keep answering device lists."""

import random
import struct
import unittest

import vecu
from vecu import Vecu

SEED = 22
REQUESTS = 1500
RAW_MESSAGES = 300
# Devices whose requests end or stop the run by design: the interrupt
# controllers (a trap vector halts), the machine itself (Terminate) and the
# clock (pausing it or directing billions of ticks is the tool's to decide).
EXCLUDED_PREFIXES = ("ICU_", "VirtualMachine", "SystemClock")


class FuzzTest(unittest.TestCase):
    def test_random_requests_and_messages(self):
        rng = random.Random(SEED)
        with Vecu() as ecu:
            link = ecu.link
            names = link.devices()
            targets = [d for d, n in enumerate(names) if not n.startswith(EXCLUDED_PREFIXES)]
            for i in range(REQUESTS):
                dev = rng.choice(targets)
                id_ = rng.randint(1, 12)
                data = bytes(rng.getrandbits(8) for _ in range(rng.choice((0, 1, 2, 4, 8, 12, rng.randint(0, 300)))))
                if rng.random() < 0.5:
                    link.send_action(dev, id_, data)
                else:
                    link.read_state(dev, id_, data)
                if i % 250 == 0:
                    self.assertEqual(link.devices(), names)
            for _ in range(RAW_MESSAGES):
                with vecu.EcuLink(ecu.port, timeout=vecu.HANG_GUARD_S) as raw:
                    length = rng.randint(0, 64)
                    header = struct.pack("<HHHHHHI", rng.choice((1000, 1001, 1002, 9999, 2007, 2008, rng.getrandbits(16))),
                                         rng.choice((vecu.ECU_MAGIC, vecu.SERVER_MAGIC, rng.getrandbits(16))),
                                         rng.getrandbits(16), rng.getrandbits(16), rng.getrandbits(16),
                                         rng.choice((length, rng.getrandbits(16))), rng.getrandbits(32))
                    body = bytes(rng.getrandbits(8) for _ in range(length))
                    cut = rng.randint(0, len(header) + len(body))
                    raw.send_raw((header + body)[:cut] if rng.random() < 0.3 else header + body)
            self.assertTrue(ecu.running())
            self.assertEqual(link.devices(), names)


if __name__ == "__main__":
    unittest.main()
