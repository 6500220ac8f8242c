"""The floating-point interpolation library through the math line tool
against a float32 model on numpy's float32, each operation rounded to
float32: the search (the greatest point at or below the input by value, 0
below the axis and for an input that is not a number, N-1 at or beyond its
end; a point hit told by the bit pattern, the ratio otherwise
(Xin - X[i]) / (X[i+1] - X[i])), curve and map interpolation (the last row's
Y interpolation beyond the X axis), the linear interpolation extrapolating.
Every table reaches the library in an array of exactly its length."""

import random
import unittest

import numpy as np

import math_cli

f32 = np.float32


def word(v):
    return float(v).hex()


def table(values):
    return ",".join(word(v) for v in values)


def bits(v):
    return int(np.array([v], dtype=np.float32).view(np.uint32)[0])


def same(answer, want):
    """The answer (C's %a of the float) is the float32 want, bit for bit
    (any NaN for a NaN)."""
    got = f32(float.fromhex(answer))
    return (np.isnan(got) and np.isnan(want)) or bits(got) == bits(want)


# ---- the model ------------------------------------------------------------
def search(xin, axis):
    if not xin > axis[0]:
        return 0, f32(0.0)
    if not axis[-1] > xin:
        return len(axis) - 1, f32(0.0)
    k = max(i for i in range(len(axis)) if axis[i] <= xin)
    if bits(axis[k]) == bits(xin):
        return k, f32(0.0)
    return k, f32(f32(xin - axis[k]) / f32(axis[k + 1] - axis[k]))


def ipo_cur(res, values):
    i, r = res
    a = values[i]
    if bits(r) == 0:
        return a
    return f32(f32(f32(values[i + 1] - a) * r) + a)


def ipo_map(rx, ry, ny, values):
    t0 = ipo_cur(ry, values[rx[0] * ny:(rx[0] + 1) * ny])
    if rx[1] == 0.0:
        return t0
    t1 = ipo_cur(ry, values[(rx[0] + 1) * ny:(rx[0] + 2) * ny])
    return ipo_cur((0, rx[1]), [t0, t1])


def interpolate(v1, v2, coef):
    return f32(v1 + f32(f32(v2 - v1) * coef))


# ---- random tables --------------------------------------------------------
def axis(rng, n):
    scale = rng.choice([1.0, 1e-3, 1e6, 1e30])
    pts = set()
    while len(pts) < n:
        pts.add(f32(rng.uniform(-1, 1) * scale))
    out = sorted(pts)
    if n >= 3 and rng.random() < 0.3:
        out[n // 2] = f32(0.0) if out[n // 2 - 1] < 0 < out[n // 2 + 1] else out[n // 2]
    return out


def values(rng, n):
    return [f32(rng.choice([rng.uniform(-1e3, 1e3), rng.uniform(-1, 1) * 1e37, 0.0])) for _ in range(n)]


def inputs(rng, points):
    out = [f32("nan"), f32("inf"), f32("-inf"), f32(-0.0), f32(0.0), points[0], points[-1]]
    for _ in range(10):
        p = points[rng.randrange(len(points))]
        out.append(rng.choice([p, np.nextafter(p, f32("inf")), np.nextafter(p, f32("-inf")),
                               f32(p + rng.uniform(-1, 1) * (abs(float(p)) + 1)),
                               f32(rng.uniform(float(points[0]), float(points[-1])))]))
    return out


class IflModel(unittest.TestCase):
    def check(self, calls, wants):
        answers = math_cli.run(calls)
        bad = []
        for c, a, w in zip(calls, answers, wants):
            if isinstance(w, tuple):
                i, r = a.split()
                ok = int(i) == w[0] and same(r, w[1])
            else:
                ok = same(a, w)
            if not ok:
                bad.append((c[:2], a, w))
        self.assertEqual(bad[:10], [])

    def setUp(self):
        np.seterr(all="ignore")

    def test_search_and_curves(self):
        rng = random.Random(209)
        calls, wants = [], []
        for n in [1, 2, 3, 5, 17, 200]:
            for _ in range(8):
                ax, vals = axis(rng, n), values(rng, n)
                tax, tv = table(ax), table(vals)
                for xin in inputs(rng, ax):
                    res = search(xin, ax)
                    calls += [("Ifl_DPSearch_f32", word(xin), n, tax), ("Ifl_IntIpoCur_f32_f32", word(xin), n, tax, tv),
                              ("Ifl_IpoCur_f32", res[0], word(res[1]), tv)]
                    wants += [res, ipo_cur(res, vals), ipo_cur(res, vals)]
        self.check(calls, wants)

    def test_maps(self):
        rng = random.Random(210)
        calls, wants = [], []
        for nx, ny in [(1, 1), (1, 3), (3, 1), (2, 2), (4, 5), (30, 7)]:
            for _ in range(6):
                ax, ay, vals = axis(rng, nx), axis(rng, ny), values(rng, nx * ny)
                args = (nx, ny, table(ax), table(ay), table(vals))
                for xin in inputs(rng, ax)[::2]:
                    for yin in inputs(rng, ay)[::3]:
                        rx, ry = search(xin, ax), search(yin, ay)
                        want = ipo_map(rx, ry, ny, vals)
                        calls += [("Ifl_IntIpoMap_f32f32_f32", word(xin), word(yin)) + args,
                                  ("Ifl_IpoMap_f32", rx[0], word(rx[1]), ry[0], word(ry[1]), ny, table(vals))]
                        wants += [want, want]
        self.check(calls, wants)

    def test_interpolate(self):
        rng = random.Random(211)
        special = [0.0, -0.0, 1.0, -1.0, 3e38, -3e38, float("inf"), float("nan"), 1e-45]
        calls, wants = [], []
        for _ in range(2000):
            v1, v2 = (f32(rng.choice(special + [rng.uniform(-1e6, 1e6)] * 6)) for _ in range(2))
            coef = f32(rng.choice([0.0, 0.5, 1.0, 2.0, -1.5, rng.uniform(-3, 3), rng.random()]))
            calls.append(("Ifl_Interpolate_f32", word(v1), word(v2), word(coef)))
            wants.append(interpolate(v1, v2, coef))
        self.check(calls, wants)


class IflExamples(unittest.TestCase):
    def test_examples(self):
        ax, vals = "0,10", "100,200"
        rows = "0,100,200,300,400,500"  # X 0, 10, 20; Y 0, 100
        cases = [
            (("Ifl_DPSearch_f32", 2.5, 2, ax), "0 0x1p-2"),
            (("Ifl_DPSearch_f32", 10, 2, ax), "1 0x0p+0"),
            (("Ifl_DPSearch_f32", 1e30, 2, ax), "1 0x0p+0"),
            (("Ifl_DPSearch_f32", -1, 2, ax), "0 0x0p+0"),
            (("Ifl_DPSearch_f32", "nan", 2, ax), "0 0x0p+0"),
            (("Ifl_DPSearch_f32", 20, 5, "0,10,20,30,40"), "2 0x0p+0"),
            (("Ifl_IntIpoCur_f32_f32", 20, 5, "0,10,20,30,40", "1,2,3.25,4,5"), "0x1.ap+1"),
            (("Ifl_IntIpoCur_f32_f32", 2.5, 2, ax, vals), "0x1.f4p+6"),  # 125
            (("Ifl_IntIpoCur_f32_f32", 50, 2, ax, vals), "0x1.9p+7"),  # 200
            (("Ifl_Interpolate_f32", 1, 3, 0.5), "0x1p+1"),  # 2
            (("Ifl_Interpolate_f32", 1, 3, 2), "0x1.4p+2"),  # 5
            (("Ifl_IntIpoMap_f32f32_f32", 25, 50, 3, 2, "0,10,20", "0,100", rows), "0x1.c2p+8"),  # 450
            (("Ifl_IntIpoMap_f32f32_f32", 5, 50, 3, 2, "0,10,20", "0,100", rows), "0x1.2cp+7"),  # 150
            (("Ifl_GetVersionInfo",), "32767 209 2 0 0"),
        ]
        answers = math_cli.run([c for c, _ in cases])
        self.assertEqual([(c, a, w) for (c, w), a in zip(cases, answers) if a != w], [])


if __name__ == "__main__":
    unittest.main()
