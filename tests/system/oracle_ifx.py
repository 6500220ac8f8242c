"""Every member of the fixed-point interpolation library through the math
line tool against a model in exact Python integers: the search gives the
greatest axis point at or below the input (clamped to the axis) and the
truncated ratio towards the next point; the interpolation step is
V0 + floor((ratio + c) * (V1 - V0) / 65536) with c = 1 on rising pairs;
fixed-axis curves round toward the upper point's value; maps interpolate
along Y in two rows, take both to the value type, then along X; the nearest
point goes up from a ratio of 32768. Inputs: random strictly increasing axes
with 1, 2, a few and the largest number of points of the axis type, values
at their type limits, inputs below, on, between and beyond the points. The
tool hands every table over in an array of exactly its length, so in the
sanitizer build a read beyond one fails the batch."""

import random
import unittest

import math_cli
from math_cli import TYPES

T4 = ["s16", "s8", "u16", "u8"]
IPOCUR = ["s16_s16", "s16_s8", "s16_u16", "s8_s16", "s8_s8", "s8_u16", "u16_s8", "u8_s16"]
LKUPCUR = [f"{x}_{v}" for x in T4 for v in T4]
IPOMAP = ["s16s16_s8", "s16s8_s16", "s16s8_s8", "s16s8_u16", "s16s8_u8", "s16u8_s16", "s16u8_s8", "s8s8_s16",
          "s8s8_s8", "s8s8_u16", "s8s8_u8", "u16s16_s16", "u16s16_s8", "u16s16_u8", "u16s8_s16", "u16s8_s8",
          "u16s8_u16", "u16s8_u8", "u16u16_s8", "u16u16_u8", "u16u8_s8", "u16u8_u16", "u8s8_s16", "u8s8_s8",
          "u8s8_u16", "u8s8_u8", "u8u8_s16", "u8u8_s8", "u8u8_u16"]
MAP_KINDS = ["LkUpMap", "LkUpBaseMap", "IpoFixIMap", "IpoFixMap", "LkUpFixIMap", "LkUpFixMap", "LkUpFixIBaseMap",
             "LkUpFixBaseMap"]

MEMBERS = (
    [f"Ifx_DPSearch_{t}" for t in T4]
    + [f"Ifx_IntIpoCur_{m}" for m in IPOCUR]
    + [f"Ifx_IntLkUpCur_{m}" for m in LKUPCUR]
    + [f"Ifx_Int{k}_{t}_{t}" for k in ["IpoFixCur", "IpoFixICur"] for t in T4]
    + [f"Ifx_Int{k}_{t}_{t}" for k in ["LkUpFixCur", "LkUpFixICur"] for t in ["s8", "u8"]]
    + [f"Ifx_IntIpoMap_{m}" for m in IPOMAP]
    + [f"Ifx_Int{k}_{t}{t}_{t}" for k in MAP_KINDS for t in T4]
    + ["Ifx_GetVersionInfo"]
)

WIDTH = {"s8": 8, "u8": 8, "s16": 16, "u16": 16}


def table(values):
    return ",".join(str(v) for v in values)


# ---- the model ------------------------------------------------------------
def search(xin, axis):
    """(index, ratio): the greatest point at or below xin, clamped; the
    truncated position towards the next point in 1/65536."""
    if xin <= axis[0]:
        return 0, 0
    if xin >= axis[-1]:
        return len(axis) - 1, 0
    k = max(i for i in range(len(axis)) if axis[i] <= xin) if len(axis) < 64 else _bisect(axis, xin)
    return k, (xin - axis[k]) * 65536 // (axis[k + 1] - axis[k])


def _bisect(axis, xin):
    lo, hi = 0, len(axis) - 1  # axis[lo] <= xin < axis[hi]
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if axis[mid] <= xin:
            lo = mid
        else:
            hi = mid
    return lo


def step(v0, v1, ratio):
    return v0 + (((ratio + (1 if v0 < v1 else 0)) * (v1 - v0)) >> 16)


def ipo_cur(res, values):
    i, r = res
    return values[i] if r == 0 else step(values[i], values[i + 1], r)


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def fix_cur(xin, values, offset, interval, lookup):
    n = len(values)
    if xin <= offset:
        return values[0]
    if interval <= 0 or xin >= offset + (n - 1) * interval:
        return values[-1]
    i = (xin - offset) // interval + 1  # first point above xin
    if lookup:
        return values[i - 1]
    return values[i] - trunc_div((values[i] - values[i - 1]) * (offset + i * interval - xin), interval)


def fix_axis(xin, n, offset, interval):
    if xin <= offset:
        return 0, 0
    if interval <= 0 or xin >= offset + (n - 1) * interval:
        return n - 1, 0
    return search(xin, [offset + k * interval for k in range(n)])


def ipo_map(rx, ry, ny, values):
    t0 = ipo_cur(ry, values[rx[0] * ny:(rx[0] + 1) * ny])
    if rx[1] == 0:
        return t0
    return step(t0, ipo_cur(ry, values[(rx[0] + 1) * ny:(rx[0] + 2) * ny]), rx[1])


def lkup_map(rx, ry, ny, base, bits=None):
    """Flat index of the nearest point (base: the point below); over
    distributed axes it is formed in 16 bits (bits=16)."""
    index = rx[0] * ny + ry[0]
    if not base:
        index += (1 if ry[1] >= 32768 else 0) + (ny if rx[1] >= 32768 else 0)
    return index % (1 << bits) if bits else index


def shift_interval(shift, t):
    return 1 << shift if 0 <= shift < WIDTH[t] else 0


# ---- random tables --------------------------------------------------------
def axis(rng, t, n):
    lo, hi = TYPES[t]
    if n == hi - lo + 1:
        return list(range(lo, hi + 1))
    if rng.random() < 0.3 and n > 2:  # the type's limits as end points
        return [lo] + sorted(rng.sample(range(lo + 1, hi), n - 2)) + [hi]
    return sorted(rng.sample(range(lo, hi + 1), n))


def values(rng, t, n):
    lo, hi = TYPES[t]
    return [rng.choice([lo, hi, rng.randint(lo, hi)]) for _ in range(n)]


def inputs(rng, t, points, k=12):
    """Below, on, between and beyond the points, and the type's limits."""
    lo, hi = TYPES[t]
    out = {lo, hi, points[0], points[-1]}
    for _ in range(k):
        i = rng.randrange(len(points))
        out.add(min(max(points[i] + rng.choice([-1, 0, 1, rng.randint(-300, 300)]), lo), hi))
    return sorted(out)


def counts(t):
    """1, 2, a few, and the largest count of the type."""
    return [1, 2, 3, 7, 40, TYPES[t][1]]


class IfxModel(unittest.TestCase):
    def check(self, calls, wants):
        answers = math_cli.run(calls)
        bad = [(c[:3], a, w) for c, a, w in zip(calls, answers, wants) if a != str(w)]
        self.assertEqual(bad[:10], [])

    def test_tool_lists_every_member(self):
        self.assertEqual(sorted(set(MEMBERS) - math_cli.members()), [])

    def test_search_and_curves(self):
        rng = random.Random(87)
        calls, wants = [], []
        for x in T4:
            for n in counts(x):
                for _ in range(1 if n > 1000 else 4):
                    ax = axis(rng, x, n)
                    xs = inputs(rng, x, ax)
                    res = {xin: search(xin, ax) for xin in xs}
                    tax = table(ax)
                    calls += [(f"Ifx_DPSearch_{x}", xin, n, tax) for xin in xs]
                    wants += [f"{i} {r}" for i, r in res.values()]
                    for v in T4:
                        vals = values(rng, v, n)
                        tv = table(vals)
                        if f"{x}_{v}" in IPOCUR:
                            calls += [(f"Ifx_IntIpoCur_{x}_{v}", xin, n, tax, tv) for xin in xs]
                            wants += [ipo_cur(res[xin], vals) for xin in xs]
                        calls += [(f"Ifx_IntLkUpCur_{x}_{v}", xin, n, tax, tv) for xin in xs]
                        wants += [vals[res[xin][0]] for xin in xs]
        self.check(calls, wants)

    def test_interpolation_step(self):
        rng = random.Random(7)
        calls, wants = [], []
        for t in T4:
            lo, hi = TYPES[t]
            for _ in range(300):
                v0, v1 = rng.choice([lo, hi, rng.randint(lo, hi)]), rng.choice([lo, hi, rng.randint(lo, hi)])
                r = rng.choice([0, 1, 32767, 32768, 65535, rng.randint(0, 65535)])
                calls.append(("Ifx_Prv_IpoCalc_S32_Inl", v0, v1, r))
                wants.append(step(v0, v1, r))
                self.assertTrue(min(v0, v1) <= wants[-1] <= max(v0, v1))
        self.check(calls, wants)

    def test_fixed_curves(self):
        rng = random.Random(88)
        calls, wants = [], []
        for t in T4:
            lo, hi = TYPES[t]
            for n in counts(t)[:-1] + [min(hi, 300)]:
                for _ in range(6):
                    vals = values(rng, t, n)
                    offset = rng.choice([lo, 0, rng.randint(lo, hi)])
                    interval = rng.choice([1, 2, 10, rng.randint(1, hi)])
                    shift = rng.choice([0, 1, WIDTH[t] - 1, rng.randrange(WIDTH[t]), WIDTH[t], hi]
                                       + ([-1, lo] if lo < 0 else []))
                    points = [min(max(offset + k * interval, lo), hi) for k in range(min(n, 50))]
                    xs = inputs(rng, t, points)
                    lookup = ["LkUp"] if t in ("s8", "u8") else []
                    tv = table(vals)
                    for kind in ["Ipo"] + lookup:
                        for xin in xs:
                            calls.append((f"Ifx_Int{kind}FixICur_{t}_{t}", xin, n, tv, offset, interval))
                            wants.append(fix_cur(xin, vals, offset, interval, kind == "LkUp"))
                            calls.append((f"Ifx_Int{kind}FixCur_{t}_{t}", xin, n, tv, offset, shift))
                            wants.append(fix_cur(xin, vals, offset, shift_interval(shift, t), kind == "LkUp"))
        self.check(calls, wants)

    def test_distributed_maps(self):
        rng = random.Random(89)
        calls, wants = [], []
        shapes = [(1, 1), (1, 2), (2, 1), (2, 2), (3, 5), (6, 4), (20, 3)]
        for m in IPOMAP + [f"{t}{t}_{t}" for t in T4]:
            xy, v = m.split("_")
            x = xy[:3] if xy[1:3] == "16" else xy[:2]
            y = xy[len(x):]
            ymax = min(TYPES[x][1], TYPES[y][1])
            for nx, ny in shapes + [(TYPES[x][1], 1), (2, ymax)]:
                ax, ay, vals = axis(rng, x, nx), axis(rng, y, ny), values(rng, v, nx * ny)
                pts = [(xin, yin) for xin in inputs(rng, x, ax, 5) for yin in inputs(rng, y, ay, 3)]
                pts = rng.sample(pts, min(len(pts), 20))
                args = (nx, ny, table(ax), table(ay), table(vals))
                for xin, yin in pts:
                    rx, ry = search(xin, ax), search(yin, ay)
                    if m in IPOMAP:
                        calls.append((f"Ifx_IntIpoMap_{m}", xin, yin) + args)
                        wants.append(ipo_map(rx, ry, ny, vals))
                    if x == y == v:
                        calls += [(f"Ifx_IntLkUpMap_{m}", xin, yin) + args,
                                  (f"Ifx_IntLkUpBaseMap_{m}", xin, yin) + args]
                        wants += [vals[lkup_map(rx, ry, ny, False, 16)], vals[lkup_map(rx, ry, ny, True, 16)]]
        self.check(calls, wants)

    def test_fixed_maps(self):
        rng = random.Random(90)
        calls, wants = [], []
        for t in T4:
            lo, hi = TYPES[t]
            w = WIDTH[t]
            for nx, ny in [(1, 1), (1, 2), (2, 1), (3, 3), (5, 7), (hi, 1), (2, min(hi, 200))]:
                for _ in range(4):
                    vals = values(rng, t, nx * ny)
                    ox, oy = rng.choice([lo, 0, rng.randint(lo, hi)]), rng.choice([lo, 0, rng.randint(lo, hi)])
                    ix, iy = rng.choice([1, 10, rng.randint(1, hi)]), rng.choice([1, 7, rng.randint(1, hi)])
                    sx, sy = rng.choice([0, 3, w - 1, w, rng.randrange(w)]), rng.choice([0, 5, w - 1, w + 3])
                    xs = inputs(rng, t, [min(max(ox + k * ix, lo), hi) for k in range(min(nx, 40))], 5)
                    ys = inputs(rng, t, [min(max(oy + k * iy, lo), hi) for k in range(min(ny, 40))], 3)
                    pts = [(a, b) for a in xs for b in ys]
                    pts = rng.sample(pts, min(len(pts), 15))
                    tv = table(vals)
                    for kind, (gx, gy) in [("I", (ix, iy)), ("", (sx, sy))]:
                        jx = gx if kind else shift_interval(gx, t)
                        jy = gy if kind else shift_interval(gy, t)
                        for xin, yin in pts:
                            rx, ry = fix_axis(xin, nx, ox, jx), fix_axis(yin, ny, oy, jy)
                            args = (xin, yin, nx, ny, tv, ox, gx, oy, gy)
                            calls += [(f"Ifx_IntIpoFix{kind}Map_{t}{t}_{t}",) + args,
                                      (f"Ifx_IntLkUpFix{kind}Map_{t}{t}_{t}",) + args,
                                      (f"Ifx_IntLkUpFix{kind}BaseMap_{t}{t}_{t}",) + args]
                            wants += [ipo_map(rx, ry, ny, vals), vals[lkup_map(rx, ry, ny, False)],
                                      vals[lkup_map(rx, ry, ny, True)]]
        self.check(calls, wants)


class IfxExamples(unittest.TestCase):
    def test_examples(self):
        ax, ay, rows = "0,10,20", "0,100", "0,100,200,300,400,500"
        fixed = lambda kind, x, y: (f"Ifx_Int{kind}_s16s16_s16", x, y, 3, 2, rows, 0, 10, 0, 100)
        dist = lambda kind, m, x, y: (f"Ifx_Int{kind}_{m}", x, y, 3, 2, ax, ay, rows)
        cases = [
            (("Ifx_DPSearch_s16", 5, 2, "0,10"), "0 32768"),
            (("Ifx_DPSearch_s16", 1, 2, "0,10"), "0 6553"),
            (("Ifx_DPSearch_s16", 10, 2, "0,10"), "1 0"),
            (("Ifx_DPSearch_s16", -5, 2, "0,10"), "0 0"),
            (("Ifx_DPSearch_u8", 200, 1, "7"), "0 0"),
            (("Ifx_Prv_IpoCalc_S32_Inl", 0, 1, 32768), "0"),
            (("Ifx_Prv_IpoCalc_S32_Inl", 0, 1, 65535), "1"),
            (("Ifx_Prv_IpoCalc_S32_Inl", 1, 0, 1), "0"),
            (("Ifx_Prv_IpoCalc_S32_Inl", 0, 100, 32768), "50"),
            (("Ifx_Prv_IpoCalc_S32_Inl", 100, 0, 32768), "50"),
            (("Ifx_IntIpoCur_s16_u16", 1, 2, "0,2", "0,65535"), "32768"),
            (("Ifx_GetVersionInfo",), "32767 213 2 0 0"),
        ]
        for xin, want in [(0, 0), (5, 50), (3, 30), (15, 75), (20, 50), (32767, 50), (-32768, 0)]:
            cases.append((("Ifx_IntIpoFixICur_s16_s16", xin, 3, "0,100,50", 0, 10), str(want)))
        cases += [
            (("Ifx_IntIpoFixICur_s16_s16", 13, 3, "0,100,45", 0, 10), "83"),
            (("Ifx_IntIpoFixICur_u16_u16", 13, 3, "0,100,45", 0, 10), "83"),
            (("Ifx_IntIpoFixICur_s16_s16", 3, 2, "0,15", 0, 10), "5"),
            (("Ifx_IntLkUpFixICur_s8_s8", 9, 3, "7,8,9", 0, 10), "7"),
            (("Ifx_IntLkUpFixICur_s8_s8", 10, 3, "7,8,9", 0, 10), "8"),
            (("Ifx_IntLkUpFixICur_u8_u8", 25, 3, "7,8,9", 0, 10), "9"),
            (("Ifx_IntIpoFixCur_s8_s8", 127, 10, "0,1,2,3,4,5,6,7,8,9", -128, 0), "9"),
            # a shift at the width: the interval is 0, every input above the offset selects the last point
            (("Ifx_IntIpoFixCur_u8_u8", 1, 3, "1,2,3", 0, 8), "3"),
            (("Ifx_IntIpoFixMap_s16s16_s16", 1, 0, 3, 2, rows, 0, 16, 0, -1), "400"),
            # the fixed axis 0, 10, 10 steps: ratio 32768 at 5 and 58982 at 19 (a rising 0 -> 65535 pair
            # interpolates to the ratio itself)
            (("Ifx_IntIpoFixIMap_u16u16_u16", 5, 0, 3, 1, "0,65535,65535", 0, 10, 0, 1), "32768"),
            (("Ifx_IntIpoFixIMap_u16u16_u16", 19, 0, 3, 1, "0,0,65535", 0, 10, 0, 1), "58982"),
            (("Ifx_IntIpoFixIMap_u16u16_u16", 20, 0, 3, 1, "0,0,65535", 0, 10, 0, 1), "65535"),
            (("Ifx_IntIpoFixIMap_u16u16_u16", 0, 0, 3, 1, "1,0,65535", 0, 10, 0, 1), "1"),
        ]
        # the map rows 0 100 / 200 300 / 400 500 over X 0, 10, 20 and Y 0, 100: distributed and fixed axes
        for (x, y), want in [((5, 50), 150), ((15, 25), 325), ((0, 0), 0), ((20, 100), 500), ((25, 150), 500),
                             ((10, 0), 200), ((10, 100), 300)]:
            cases += [(dist("IpoMap", "u16s16_s16", x, y), str(want)), (dist("IpoMap", "s16u8_s16", x, y), str(want)),
                      (fixed("IpoFixIMap", x, y), str(want))]
        for (x, y), want in [((5, 50), 300), ((4, 49), 0), ((14, 0), 200), ((15, 0), 400), ((10, 100), 300)]:
            cases += [(dist("LkUpMap", "s16s16_s16", x, y), str(want)), (fixed("LkUpFixIMap", x, y), str(want))]
        for (x, y), want in [((5, 50), 0), ((19, 99), 200), ((20, 100), 500), ((10, 100), 300)]:
            cases += [(dist("LkUpBaseMap", "s16s16_s16", x, y), str(want)), (fixed("LkUpFixIBaseMap", x, y), str(want))]
        answers = math_cli.run([c for c, _ in cases])
        self.assertEqual([(c, a, w) for (c, w), a in zip(cases, answers) if a != w], [])


if __name__ == "__main__":
    unittest.main()
