"""The crash sweep: the Fee cut off after every 8-byte page it stores.

One scenario runs in bin/fee_tool (the Fee, the memory interface and the real
flash driver and store; main functions in a loop, no flush) from a
reader-built image whose older sectors hold stale copies, so that both
reorganisations come within a few kilobytes: every block written, overwrites,
an invalidation, pid 10677 across a sector end, pid 60865 (two copies), a
sector closed with under 16 bytes left, a hard reorganisation for a write, a
soft one in the background and the erases. The flash store's test cut
kills a run on its own copy of the image after page N, for every N outside
erases and a few points inside each erase, and after every byte of the pages
stored alone (markers, header pages, short blocks). After each cut
the image reader must find every block as last acknowledged (the block in
flight old or new, never torn or lost); a fresh Fee_Init must read the same,
and its next write must succeed. Every seventh recovery is cut again half way
and checked once more.
"""

import concurrent.futures
import os
import shutil
import tempfile
import unittest

import fee_image as fi
import feetool as ft
from feetool import INCONSISTENT, INVALID, JOB_OK, expected, pid

IDX_10677, IDX_60865 = 10, 48
LIVE = [(0, 1), (5, 2), (IDX_60865, 3), (2, 4), (15, 5), (20, 6), (30, 7)]
ROOM = 2936  # free bytes left in the write sector of the base image


def base_image():
    """The newest copies of LIVE in sector 0, stale copies of pid 10677 over
    sectors 0 to 6, the last one with ROOM bytes left, sector 7 erased."""
    b = fi.Builder()
    b.open(0)
    for idx, seed in LIVE:
        b.write(pid(idx), expected(idx, seed))
    stale = fi.block(10677, bytes(2050))
    filler = fi.block(512, bytes(48))

    def left():
        return fi.data_end(b.order[-1]) - b.wr

    while not (len(b.order) == 7 and left() < ROOM + len(stale) + 16):
        b.append(stale)
    while left() - len(filler) >= ROOM:
        b.append(filler)
    b.write(512, expected(0, 1))  # the newest 512 after the fillers
    b.prepare(7)
    return b.data


def scenario():
    """The commands and the jobs they place: [(cmd, idx, content)]."""
    cmds, jobs = ["init"], []

    def write(idx, seed):
        cmds.extend(["write", idx, f"@{seed}"])
        jobs.append(("write", idx, expected(idx, seed)))

    for idx in range(len(fi.BLOCKS)):
        write(idx, 11)
    for idx in range(0, 12):
        write(idx, 12)
    cmds.extend(["inval", 1])
    jobs.append(("inval", 1, "invalid"))
    write(IDX_60865, 13)
    for seed in range(14, 24):
        write(IDX_10677, seed)
    write(1, 24)
    cmds.append("settle")
    write(IDX_60865, 21)
    return cmds, jobs


def contents_after(base, jobs, k):
    """pid -> content after the first k jobs."""
    state = dict(base)
    for _, idx, content in jobs[:k]:
        state[pid(idx)] = content
    return state


class CrashSweepTest(unittest.TestCase):
    def setUp(self):
        where = "/dev/shm" if os.path.isdir("/dev/shm") else None
        self.tmp = tempfile.mkdtemp(prefix="vecu-fee-crash-", dir=where)
        self.addCleanup(shutil.rmtree, self.tmp, True)
        self.base = os.path.join(self.tmp, "base")
        ft.put_image(self.base, base_image())
        self.base_contents = ft.reader(self.base).contents()
        self.cmds, self.jobs = scenario()

    def folder(self, name):
        path = os.path.join(self.tmp, name)
        os.makedirs(path, exist_ok=True)
        return path

    def allowed(self, acked, extra=None):
        """pid -> the contents a block may show after `acked` acknowledged jobs:
        as acknowledged, the block in flight also new, and `extra` (pid, content)."""
        want = contents_after(self.base_contents, self.jobs, acked)
        allowed = {p: [c] for p, c in want.items()}
        if acked < len(self.jobs):
            _, idx, content = self.jobs[acked]
            allowed[pid(idx)].append(content)
        if extra is not None:
            allowed[extra[0]].append(extra[1])
        return allowed

    @staticmethod
    def check_reader(folder, allowed, what):
        """The image reader finds every block as allowed, and no copy of an unknown block."""
        img = ft.reader(folder)
        errors = [f"{what}: the reader finds pid {p} as {str(c)[:40]}"
                  for p, c in img.contents().items() if c not in allowed[p]]
        errors += [f"{what}: a copy of unknown pid {c['pid']} at {c['addr']:#x}"
                   for c in img.copies if c["pid"] not in fi.LENGTH]
        return errors

    @staticmethod
    def check_recovery(lines, allowed, what):
        """A fresh Fee_Init read every block as allowed; the next write succeeded."""
        run = ft.Run(0, "\n".join(lines))
        errors = []
        first = {}
        for _, idx, result, data in run.jobs("read"):
            first.setdefault(idx, (result, data))
        for idx in range(len(fi.BLOCKS)):
            result, data = first.get(idx, (None, None))
            shown = {INCONSISTENT: None, INVALID: "invalid", JOB_OK: data}.get(result, f"result {result}")
            if shown not in allowed[pid(idx)]:
                errors.append(f"{what}: the Fee reads block {idx} as {str(shown)[:40]}")
        if run.result("write", 7) != JOB_OK or run.reads().get(7) != (JOB_OK, expected(7, 99)):
            errors.append(f"{what}: the next write did not succeed")
        return errors

    def cut_points(self):
        probe = self.folder("probe")
        ft.copy_image(self.base, probe)
        run = ft.run(probe, "trace", *self.cmds)
        self.assertEqual(run.returncode, 0)
        self.assertTrue(all(r == JOB_OK for (c, _, r, _) in run.jobs() if c != "read"), run.jobs())
        total = run.pages()
        erases = run.stored()
        inside = set()
        for before, after in erases:
            inside.update(range(before + 1, after + 1))
        points = [n for n in range(1, total + 1) if n not in inside]
        for before, after in erases:
            span = after - before
            points += [before + d for d in (1, 12, 13, span // 2, span) if 0 < d <= span]
        points = [("p", n) for n in sorted(set(points))]
        for page in run.single_pages():
            points += [("b", 8 * (page - 1) + b) for b in range(1, 8)]
        return points, total, probe

    def test_scenario_covers_what_it_claims(self):
        _, total, probe = self.cut_points()
        img = ft.reader(probe)
        self.assertEqual(img.contents(), contents_after(self.base_contents, self.jobs, len(self.jobs)))
        # pid 10677 across a sector end, pid 60865 as two adjacent copies.
        crossing = [c for c in img.copies_of(10677) if c["addr"] + 2064 > fi.data_end(c["sector"])]
        pair = img.copies_of(60865)[-2:]
        self.assertTrue(crossing, "no copy of 10677 crossed a sector")
        self.assertEqual(pair[1]["addr"] - pair[0]["addr"], 16)
        # Both reorganisations ran, each followed by its erase (new counters 9 and 10).
        self.assertEqual(sorted(s["counter"] for s in img.sectors), list(range(3, 11)))
        self.assertGreater(total, 2 * 3056)

    def test_cut_after_every_page(self):
        points, total, _ = self.cut_points()
        # Two programs share the points; each cuts its children on its own image copy.
        shares = [points[0::2], points[1::2]]

        def sweep(k):
            f = self.folder(f"sweep{k}")
            ft.copy_image(self.base, f)
            with open(os.path.join(f, "points"), "w", encoding="ascii") as out:
                for unit, n in shares[k]:
                    save = 1 if n % 16 == 0 else 0
                    recut = 1 + n % 3 if n % 13 == 0 else 0
                    out.write(f"{n} {save} {recut} {unit}\n")
            run = ft.run(f, "sweep", "points", *self.cmds, timeout=1500)
            return f, run

        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            results = list(pool.map(sweep, range(2)))

        failures, seen = [], 0
        for f, run in results:
            self.assertEqual(run.returncode, 0)
            for label, sig, acks, recut, recovery in segments(run):
                seen += 1
                what = f"cut {label}"
                n = int(label[1:])
                if sig != 9:
                    if n < (total if label[0] == "p" else 8 * total):
                        failures.append(f"{what}: the run was not cut")
                    continue
                acked = len([a for a in acks if a[0] in ("write", "inval")])
                allowed = self.allowed(acked)
                if os.path.exists(os.path.join(f, f"cut_{label}.bin")):
                    failures += self.check_reader_file(os.path.join(f, f"cut_{label}.bin"), allowed, what)
                if recut is not None:
                    allowed = self.allowed(acked, (pid(7), expected(7, 99)))
                    failures += self.check_reader_file(os.path.join(f, f"recut_{label}.bin"), allowed,
                                                       what + " and its recovery")
                failures += self.check_recovery(recovery, allowed, what)
        self.assertEqual(seen, len(points))
        self.assertEqual(failures[:20], [], f"{len(failures)} failures over {len(points)} cuts")

    @classmethod
    def check_reader_file(cls, path, allowed, what):
        folder = os.path.dirname(path)
        tmp = os.path.join(folder, "check")
        os.makedirs(tmp, exist_ok=True)
        shutil.copyfile(path, ft.image_path(tmp))
        return cls.check_reader(tmp, allowed, what)


def segments(run):
    """(label, signal, scenario acks, recovery-cut signal or None, recovery lines) per cut of a sweep."""
    out = []
    cur = None
    for f in run.lines:
        if f[0] == "cut":
            cur = {"n": f[1], "acks": [], "recut": None, "rec": [], "phase": "cut"}
        elif f[0] == "end":
            cur["sig"] = int(f[2])
            cur["phase"] = "rec"
        elif f[0] == "recut":
            cur["phase"] = "recut"
        elif f[0] == "reend":
            cur["recut"] = int(f[2])
            cur["phase"] = "rec"
        elif f[0] == "done":
            out.append((cur["n"], cur["sig"], cur["acks"], cur["recut"], cur["rec"]))
            cur = None
        elif cur is not None and cur["phase"] == "cut":
            cur["acks"].append(f)
        elif cur is not None and cur["phase"] == "rec":
            cur["rec"].append(" ".join(f))
    return out


if __name__ == "__main__":
    unittest.main()
