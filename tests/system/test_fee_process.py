"""The Fee in the running ECU: a reorganisation and its erase on a reader-built
image short of space, cut by the flash store's test cut at seeded points, and
slowed by the flash device's read timeouts.

After each cut and a clean restart the reader must find every newest content
unchanged and the reorganisation finished (the oldest sector erased again).
"""

import os
import random
import shutil
import signal
import struct
import tempfile
import unittest

import fee_image as fi
import feetool as ft
from test_fee import tight_image
from vecu import DirectedClock, LinkError, Vecu

LIVE = [(0, 1), (5, 2), (48, 3), (2, 4), (15, 5), (20, 6), (30, 7)]
INJECT_TIMEOUT, FLS_READ = 6, 1  # "InjectTimeoutError", job READ
TICKS = 8000  # enough 10 ms tasks for the reorganisation and its erase
# A clean stop runs the NVRAM manager's write-all, which stores the restored
# default of the block of pid 60430 (not in these images); the stop grace is
# long enough for it to finish by itself.
STORED_AT_STOP = {60430: bytes(0xA0 + i for i in range(80))}
STOP_GRACE = "--vm-stop-grace-ms=10000"
# The Dem's blocks: eight event-memory records, general data, disturbance
# memory, status bytes, indicator attributes. At start-up the Dem empties by
# writing every record block that does not hold a valid record (all of them
# in these images), and the running ECU's monitors may store a record of
# their own: during the run a record block holds its old content, 48 zero
# bytes or a record of a known event; a clean stop writes all twelve.
DEM_RECORDS = [9494, 9367, 13981, 14108, 512, 897, 4491, 4106]
DEM_OTHERS = {19121: 16, 31412: 160, 20825: 95, 25647: 188}
EMPTY_RECORD = bytes(48)
IN_USE, DELETED = 0x1000, 0x0080


def is_record(raw):
    """A record the Dem keeps: empty (neither in use nor deleted, whatever
    else it holds) or in use by an event of the table (1 to 94)."""
    if raw is None or len(raw) != 48:
        return False
    status, event = struct.unpack_from("<HH", raw)
    return status & (IN_USE | DELETED) == 0 or (status & (IN_USE | DELETED) == IN_USE and 1 <= event <= 94)


def split_dem(contents):
    """(the contents without the Dem's blocks, the Dem's blocks)."""
    dem = set(DEM_RECORDS) | set(DEM_OTHERS)
    return ({k: v for k, v in contents.items() if k not in dem}, {k: v for k, v in contents.items() if k in dem})


class ProcessTest(unittest.TestCase):
    def setUp(self):
        base = "/dev/shm" if os.path.isdir("/dev/shm") else None
        self.tmp = tempfile.mkdtemp(prefix="vecu-fee-proc-", dir=base)
        self.addCleanup(shutil.rmtree, self.tmp, True)
        self.image = tight_image(7, 12000, LIVE).data
        self.before = fi.Image(self.image).contents()
        self.oldest = fi.Image(self.image).order[0]

    def start(self, folder, env=None):
        ecu = Vecu(workdir=folder, env=env, args=[STOP_GRACE])
        ecu.start()
        self.addCleanup(ecu.stop)
        clock = DirectedClock(ecu.link)
        clock.set_yield(False)
        return ecu, clock

    def assertUnchanged(self, contents):
        """Every block as before, but a Dem record block may have been emptied."""
        others, dem = split_dem(contents)
        before_others, before_dem = split_dem(self.before)
        self.assertEqual(others, before_others)
        for pid in DEM_RECORDS:
            self.assertTrue(dem[pid] == before_dem[pid] or is_record(dem[pid]), (pid, dem[pid]))
        for pid in DEM_OTHERS:
            self.assertEqual(dem[pid], before_dem[pid], pid)

    def assertFinished(self, folder):
        img = ft.reader(folder)
        others, dem = split_dem(img.contents())
        self.assertEqual(others, split_dem({**self.before, **STORED_AT_STOP})[0])
        # A record block whose emptying write failed (the read timeouts) is
        # not written again: it may still hold what it held before.
        before_dem = split_dem(self.before)[1]
        self.assertEqual([pid for pid in DEM_RECORDS if dem[pid] != before_dem[pid] and not is_record(dem[pid])], [])
        self.assertEqual({pid: len(dem[pid] or b"") for pid in DEM_OTHERS}, DEM_OTHERS)
        self.assertEqual(img.sectors[self.oldest]["state"], fi.S_ERASED, img.report())

    def restart_and_settle(self, folder):
        ecu, clock = self.start(folder)
        clock.ticks(TICKS)
        self.assertEqual(ecu.stop(), 0)
        self.assertFinished(folder)

    def test_cut_at_seeded_points_then_restart(self):
        probe = os.path.join(self.tmp, "probe")
        ft.put_image(probe, self.image)
        total = ft.run(probe, "init", "settle").pages()
        self.assertGreater(total, 3056)
        points = sorted(random.Random(24).sample(range(1, total), 6))
        for n in points:
            with self.subTest(cut=n):
                f = os.path.join(self.tmp, f"cut{n}")
                ft.put_image(f, self.image)
                ecu, clock = self.start(f, env={"VECU_FLS_CUT_PAGES": str(n)})
                try:
                    for _ in range(TICKS // 500):
                        clock.ticks(500)
                except (LinkError, OSError, AssertionError):
                    pass
                self.assertIsNotNone(ecu.wait(30))
                self.assertEqual(ecu.returncode, -signal.SIGKILL)
                self.assertUnchanged(ft.reader(f).contents())
                self.restart_and_settle(f)

    def test_read_timeouts_during_the_reorganisation(self):
        f = os.path.join(self.tmp, "timeouts")
        ft.put_image(f, self.image)
        ecu, clock = self.start(f)
        fls = ecu.link.devices().index("Fls")
        self.assertEqual(ecu.link.send_action(fls, INJECT_TIMEOUT, struct.pack("<II", FLS_READ, 1)), 0)
        clock.ticks(TICKS)
        img = ft.reader(f)
        self.assertUnchanged(img.contents())
        self.assertIn(img.sectors[self.oldest]["state"], (fi.S_USED, fi.S_FULL), "the oldest sector is kept")
        self.assertEqual(ecu.link.send_action(fls, INJECT_TIMEOUT, struct.pack("<II", FLS_READ, 0)), 0)
        clock.ticks(TICKS)
        self.assertEqual(ecu.stop(), 0)
        self.assertFinished(f)


if __name__ == "__main__":
    unittest.main()
