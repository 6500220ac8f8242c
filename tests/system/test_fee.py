"""The Fee's flash format, jobs, start-up and reorganisations.

Images are built and read by fee_image (written from the format alone, with
the standard library's CRCs); the Fee runs in bin/fee_tool over the real flash
driver and store. Every test decides by the image's bytes and the jobs'
results, never by time.
"""

import hashlib
import os
import shutil
import tempfile
import unittest

import fee_image as fi
import feetool as ft
from feetool import INCONSISTENT, INVALID, JOB_FAILED, JOB_OK, expected, pid

IDX_48, IDX_897, IDX_5427, IDX_10677, IDX_60865, IDX_2999 = 0, 1, 5, 10, 48, 2


def digest(data):
    return hashlib.sha256(data).hexdigest()


class FeeTestCase(unittest.TestCase):
    def setUp(self):
        base = "/dev/shm" if os.path.isdir("/dev/shm") else None
        self.tmp = tempfile.mkdtemp(prefix="vecu-fee-", dir=base)
        self.addCleanup(shutil.rmtree, self.tmp, True)

    def folder(self, name="run"):
        path = os.path.join(self.tmp, name)
        os.makedirs(path, exist_ok=True)
        return path

    def assertReadsAgree(self, folder, run):
        """Every block read by the Fee equals what the reader finds."""
        img = ft.reader(folder)
        for idx, (result, data) in run.reads().items():
            want = img.content(pid(idx))
            if want is None:
                self.assertEqual(result, INCONSISTENT, f"block {idx}")
            elif want == "invalid":
                self.assertEqual(result, INVALID, f"block {idx}")
            else:
                self.assertEqual((result, data), (JOB_OK, want), f"block {idx}")
        return img


class FormatTest(FeeTestCase):
    def test_vectors(self):
        self.assertEqual(fi.marker(fi.M_ERASED, 1), bytes.fromhex("CAFE0100 0001CA50"))
        self.assertEqual(fi.crc16(bytes.fromhex("A53C960002000030")), 0xDAF2)
        inv = fi.block(512, b"", invalid=True)
        self.assertEqual(inv, bytes.fromhex("A53C9608 02000000 EE8C FFFF1173 0000"))
        # A marker whose checksum runs over CA FE is no marker.
        wrong = b"\xCA\xFE\x01\x00\x00\x01" + fi.crc16(b"\xCA\xFE\x01\x00\x00\x01").to_bytes(2, "big")
        b = fi.Builder(fill=fi.ERASED)
        b.put(fi.sector_start(3), wrong)
        self.assertEqual(fi.Image(b.data).sectors[3]["state"], fi.UNDEF)

    def test_blocks_as_the_fee_writes_them(self):
        """From a new image: a 1-byte block, a 48-byte block, a double-storage
        block, an invalidation and 2050-byte copies until one crosses a sector."""
        f = self.folder()
        cmds = ["init", "write", IDX_5427, "a7", "write", IDX_48, "@3", "write", IDX_60865, "@9",
                "write", IDX_897, "@1", "inval", IDX_897]
        for seed in range(12):
            cmds += ["write", IDX_10677, f"@{seed}"]
        run = ft.run(f, *cmds)
        self.assertTrue(all(r == JOB_OK for (_, _, r, _) in run.jobs()), run.jobs())
        img = ft.reader(f)

        one = img.newest(5427)
        raw = img.at(one["addr"], 16)
        self.assertEqual((raw[14], raw[15]), (0xA7, 0x15))  # the data byte, then the filler
        self.assertEqual(fi.block(5427, b"\xa7"), raw)
        nxt = img.at(one["addr"] + 16, 3)
        self.assertEqual(nxt[:3], fi.PREAMBLE, "the next copy follows 16 bytes on")

        c48 = img.newest(512)
        self.assertEqual(img.at(c48["addr"], 64), fi.block(512, expected(IDX_48, 3)))

        pair = img.copies_of(60865)
        self.assertEqual(len(pair), 2)
        self.assertEqual(pair[1]["addr"] - pair[0]["addr"], 16)
        self.assertEqual(img.at(pair[0]["addr"], 16), img.at(pair[1]["addr"], 16))

        inv = img.newest(897)
        self.assertEqual(img.at(inv["addr"], 16), fi.block(897, b"", invalid=True))

        crossing = [c for c in img.copies_of(10677)
                    if c["addr"] + 2064 > fi.data_end(c["sector"])]
        self.assertEqual(len(crossing), 1, img.report())
        c = crossing[0]
        self.assertTrue(c["good"])
        nxt = img.order[img.order.index(c["sector"]) + 1]
        spill = c["addr"] + 2064 - fi.data_end(c["sector"])
        self.assertEqual(img.sectors[nxt]["start"], fi.data_start(nxt) + spill)
        self.assertEqual(img.content(10677), expected(IDX_10677, 11))

        again = ft.run(f, "init0", "readall")
        self.assertReadsAgree(f, again)
        self.assertEqual(again.reads()[IDX_897][0], INVALID)

    def test_a_sector_closed_with_under_16_bytes_left(self):
        """The header goes to the next sector, whose start marker holds its data start."""
        b = fi.Builder()
        b.open(0)

        def left():
            return fi.data_end(0) - b.wr

        while left() - 8 >= 2064 + 64:
            b.append(fi.block(10677, bytes(2050)))
        while left() - 8 >= 64:
            b.append(fi.block(512, expected(IDX_48, 1)))
        if (left() - 8) % 16 == 8:
            b.append(fi.block(6545, bytes(6)))  # 24 bytes
        while left() - 8 >= 16:
            b.append(fi.block(5427, b"\x01"))
        self.assertEqual(left(), 8)
        for k in range(1, fi.SECTORS):
            b.prepare(k)
        f = self.folder()
        ft.put_image(f, b.data)
        run = ft.run(f, "init0", "write", IDX_48, "@5")
        self.assertEqual(run.result("write", IDX_48), JOB_OK)
        img = ft.reader(f)
        c = img.newest(512)
        self.assertEqual(c["addr"], fi.data_start(1))
        self.assertEqual(img.sectors[1]["start"], fi.data_start(1))
        self.assertEqual(img.sectors[0]["state"], fi.S_FULL)


def standard_image(writes):
    """Sector 0 used with the given writes [(pid, data or None for invalid)], the rest erased."""
    b = fi.Builder()
    b.open(0)
    for p, data in writes:
        if data is None:
            b.write(p, invalid=True)
        else:
            b.write(p, data)
    for k in range(1, fi.SECTORS):
        b.prepare(k)
    return b


class JobTest(FeeTestCase):
    def test_jobs(self):
        d48a, d48b = expected(IDX_48, 1), expected(IDX_48, 2)
        cases = [
            # (what, image writes, commands, the block's result, file unchanged, content after)
            ("identical rewrite", [(512, d48a)], ["write", IDX_48, "@1"], JOB_OK, True, d48a),
            ("second invalidation", [(512, d48a), (512, None)], ["inval", IDX_48], JOB_OK, True, "invalid"),
            ("never written", [], ["read", IDX_48], INCONSISTENT, True, None),
            ("invalidated", [(512, d48a), (512, None)], ["read", IDX_48], INVALID, True, "invalid"),
            ("newest damaged", [(512, d48a), (512, d48b)], ["read", IDX_48], JOB_OK, True, d48a),
            ("invalidate then write", [(512, d48a), (512, None)], ["write", IDX_48, "@2"], JOB_OK, False, d48b),
        ]
        for what, writes, cmds, result, unchanged, after in cases:
            with self.subTest(what):
                b = standard_image(writes)
                if what == "newest damaged":
                    img = fi.Image(b.data)
                    c = img.copies_of(512)[-1]
                    b.put(c["addr"] + 20, b"\x00")
                f = self.folder(what.replace(" ", "_"))
                ft.put_image(f, b.data)
                before = ft.read_image(f)
                run = ft.run(f, "init0", *cmds, "read", IDX_48)
                self.assertEqual(run.jobs()[1][2], result, run.jobs())
                if unchanged:
                    self.assertEqual(digest(ft.read_image(f)), digest(before))
                img = self.assertReadsAgree(f, run)
                got = img.content(512)
                self.assertEqual(got, after)
                if what == "newest damaged":
                    self.assertEqual(run.reads()[IDX_48], (JOB_OK, d48a))
                if what == "invalidate then write":
                    self.assertEqual(img.newest(512)["length"], 48)

    def test_refused_orders_and_development_errors(self):
        f = self.folder()
        run = ft.run(f, "read", IDX_48, "init0", "read", 51, "write", 51, "@1", "inval", 51)
        self.assertEqual([r for (_, _, r, _) in run.jobs()], [ft.REFUSED, JOB_OK, ft.REFUSED, ft.REFUSED, ft.REFUSED])


class StartupTest(FeeTestCase):
    def test_new_image_all_zero(self):
        f = self.folder()
        ft.put_image(f, bytes(fi.SIZE))
        run = ft.run(f, "init0", "read", IDX_48)
        self.assertEqual(run.result("read", IDX_48), INCONSISTENT)
        self.assertEqual(ft.read_image(f), bytes(fi.SIZE), "nothing is written before the end of init")
        ft.run(f, "init", "settle")
        img = ft.reader(f)
        self.assertEqual([s["state"] for s in img.sectors], [fi.S_ERASED] * 8)
        self.assertEqual([s["counter"] for s in img.sectors], list(range(1, 9)))

    def test_equal_counters_the_higher_index_is_younger(self):
        b = fi.Builder()
        for k in (2, 5):
            b.erase(k)
            b.add_marker(k, fi.M_ERASED, 3)
            b.add_marker(k, fi.M_USED, 3)
            b.add_marker(k, fi.M_START, fi.data_start(k) & 0xFFFFFF)
        b.put(fi.data_start(5), fi.block(512, expected(IDX_48, 5)))
        b.put(fi.data_start(2), fi.block(512, expected(IDX_48, 2)))
        f = self.folder()
        ft.put_image(f, b.data)
        self.assertEqual(ft.reader(f).order[:2], [2, 5])
        run = ft.run(f, "init0", "read", IDX_48)
        self.assertEqual(run.reads()[IDX_48], (JOB_OK, expected(IDX_48, 5)))
        self.assertReadsAgree(f, run)

    def test_erased_sector_after_a_full_one_becomes_the_write_sector(self):
        b = fi.Builder()
        b.open(0)
        b.write(512, expected(IDX_48, 1))
        b.close()
        b.prepare(1)
        f = self.folder()
        ft.put_image(f, b.data)
        run = ft.run(f, "init0", "write", IDX_48, "@2")
        img = ft.reader(f)
        self.assertEqual(img.sectors[1]["state"], fi.S_USED)
        self.assertEqual(img.newest(512)["sector"], 1)
        self.assertReadsAgree(f, ft.run(f, "init0", "read", IDX_48))
        self.assertEqual(run.result("write", IDX_48), JOB_OK)

    def test_torn_last_page(self):
        b = standard_image([(512, expected(IDX_48, 1))])
        torn = b.wr
        b.put(torn, fi.block(512, expected(IDX_48, 2))[:8])  # only the first header page
        f = self.folder()
        ft.put_image(f, b.data)
        img = ft.reader(f)
        self.assertTrue(img.copies_of(512)[-1]["torn"])
        run = ft.run(f, "init0", "read", IDX_48, "write", IDX_5427, "@1")
        self.assertEqual(run.reads()[IDX_48], (JOB_OK, expected(IDX_48, 1)))
        img = ft.reader(f)
        self.assertEqual(img.newest(5427)["addr"], torn + 8, "the write goes behind the torn page")

    def test_erase_requested_sector_is_erased_only_after_end_of_init(self):
        b = standard_image([(512, expected(IDX_48, 1))])
        b.erase(4)
        b.add_marker(4, fi.M_ERASED, 40)
        b.add_marker(4, fi.M_ERASE_REQ, 40)
        f = self.folder()
        ft.put_image(f, b.data)
        ft.run(f, "init0", "idle", 50)
        self.assertEqual(ft.reader(f).sectors[4]["state"], fi.S_REQUEST)
        ft.run(f, "init", "settle")
        img = ft.reader(f)
        self.assertEqual(img.sectors[4]["state"], fi.S_ERASED)
        self.assertEqual(img.content(512), expected(IDX_48, 1))

    def test_lengths_and_addresses_from_the_image_are_bounded(self):
        """Headers with impossible lengths and a start marker far out change nothing."""
        b = standard_image([(512, expected(IDX_48, 1))])
        bad = bytearray(fi.block(512, bytes(48)))
        bad[6:8] = b"\xFF\xFF"  # a 65535-byte copy of a 48-byte block
        bad[8:10] = fi.crc16(bytes(bad[:8])).to_bytes(2, "big")
        b.append(bytes(bad))
        b.add_marker(0, fi.M_START, 0xFFFFF8)
        last = fi.data_end(7) - 16  # a header at the very end of the flash
        b.put(last, fi.block(10677, bytes(2050))[:16])
        f = self.folder()
        ft.put_image(f, b.data)
        run = ft.run(f, "init0", "readall", "write", IDX_10677, "@4", "read", IDX_10677)
        self.assertEqual(run.reads()[IDX_48], (JOB_OK, expected(IDX_48, 1)))
        self.assertEqual(run.reads()[IDX_10677], (JOB_OK, expected(IDX_10677, 4)))
        self.assertReadsAgree(f, run)


def tight_image(sectors, room, live):
    """The newest copies of `live` [(idx, seed)] first in sector 0, then stale
    copies of pid 10677 over `sectors` sectors, the last one left with about
    `room` free bytes (filled up with copies of pid 4106), the rest erased."""
    b = fi.Builder()
    b.open(0)
    for idx, seed in live:
        b.write(pid(idx), expected(idx, seed))
    stale = fi.block(10677, bytes(2050))
    small = fi.block(4106, expected(3, 9))

    def left():
        return fi.data_end(b.order[-1]) - b.wr

    while not (len(b.order) == sectors and left() < room + len(stale) + 16):
        b.append(stale)
    while left() - len(small) >= room:
        b.append(small)
    for k in range(fi.SECTORS):
        if k not in b.order:
            b.prepare(k)
    return b


class ReorganisationTest(FeeTestCase):
    LIVE = [(IDX_48, 1), (IDX_5427, 2), (IDX_60865, 3), (IDX_2999, 4), (15, 5), (20, 6)]

    def contents(self, folder):
        return ft.reader(folder).contents()

    def test_soft_then_background_erase_keep_every_newest_content(self):
        b = tight_image(7, 12000, self.LIVE)
        f = self.folder()
        ft.put_image(f, b.data)
        before = self.contents(f)
        img = ft.reader(f)
        oldest = img.order[0]
        ft.run(f, "init", "settle")
        img = ft.reader(f)
        self.assertEqual(img.contents(), before)
        self.assertEqual(img.sectors[oldest]["state"], fi.S_ERASED, img.report())
        self.assertEqual(img.order[-1], oldest)
        for idx, seed in self.LIVE:
            self.assertNotEqual(img.newest(pid(idx))["sector"], oldest)
        self.assertReadsAgree(f, ft.run(f, "init0", "readall"))

    def test_hard_reorganisation_for_a_write(self):
        b = tight_image(7, 1000, self.LIVE)
        f = self.folder()
        ft.put_image(f, b.data)
        before = self.contents(f)
        run = ft.run(f, "init0", "write", IDX_10677, "@7")
        self.assertEqual(run.result("write", IDX_10677), JOB_OK)
        img = ft.reader(f)
        before[10677] = expected(IDX_10677, 7)
        self.assertEqual(img.contents(), before)
        self.assertIn(fi.S_REQUEST, [s["state"] for s in img.sectors], img.report())
        self.assertReadsAgree(f, ft.run(f, "init0", "readall"))

    def test_no_room_anywhere_fails_the_write_and_keeps_every_copy(self):
        """Eight used or full sectors whose oldest holds newest copies that do not fit."""
        live = [(23, 1), (20, 2), (15, 3), (18, 4), (19, 5), (31, 6), (32, 7), (47, 8)]
        b = tight_image(8, 300, live)
        f = self.folder()
        ft.put_image(f, b.data)
        img = ft.reader(f)
        self.assertEqual([img.sectors[k]["state"] in (fi.S_USED, fi.S_FULL) for k in range(8)], [True] * 8)
        before = img.contents()
        run = ft.run(f, "init0", "write", IDX_48, "@1", "read", 23)
        self.assertEqual(run.result("write", IDX_48), JOB_FAILED)
        self.assertEqual(ft.reader(f).contents(), before)
        self.assertEqual(run.reads()[23], (JOB_OK, expected(23, 1)))
        again = ft.run(f, "init", "idle", 300, "readall")
        self.assertReadsAgree(f, again)
        self.assertEqual(ft.reader(f).contents(), before)

    def test_unreadable_flash_fails_rather_than_reports_not_found(self):
        b = tight_image(7, 12000, self.LIVE)
        f = self.folder()
        ft.put_image(f, b.data)
        before = self.contents(f)
        oldest = ft.reader(f).order[0]
        run = ft.run(f, "init", "fault", "read", 1, "read", IDX_48, "idle", 400)
        self.assertEqual(run.result("read", IDX_48), JOB_FAILED, "not reported absent")
        img = ft.reader(f)
        self.assertEqual(img.contents(), before)
        self.assertIn(img.sectors[oldest]["state"], (fi.S_USED, fi.S_FULL), "the oldest sector is kept")
        ft.run(f, "init", "fault", "read", 1, "idle", 200, "fault", "read", 0, "settle")
        img = ft.reader(f)
        self.assertEqual(img.contents(), before)
        self.assertEqual(img.sectors[oldest]["state"], fi.S_ERASED)


if __name__ == "__main__":
    unittest.main()
