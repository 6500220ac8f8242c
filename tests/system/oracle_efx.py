"""The extended fixed-point library through the math line tool against an
exact model in Python integers, written from the algorithms: CORDIC sine and
cosine with arithmetic shifts, the double-step arc sine with the nearest
integer root (math.isqrt), the interpolated e^-x with the saturating
multiply-divide, the controllers' 64-bit steps (low 64 bits kept, the
overflow test, the pre-test on the increment's high word, truncating
divisions, limits) and the slew rate, over boundary and random inputs. As a
sanity bound beside numpy's float64 functions: sine and cosine within 1 unit
(8 and 16 bits) and 8 units (32 bits), e^-x within 0.25 % plus 2 units."""

import math
import random
import unittest

import numpy as np

import math_cli
from math_cli import TYPES

M32 = (1 << 32) - 1
M64 = (1 << 64) - 1
S64_MAX = (1 << 63) - 1
S64_MIN = -(1 << 63)
Y_MAX = 0x7FFF0000
Y_MIN = -(1 << 31)

ATAN_S32 = [536870912, 316933405, 167458907, 85004756, 42667331, 21354465, 10679838, 5340245, 2670163, 1335086,
            667544, 333772, 166886, 83443, 41721, 20860, 10430, 5215, 2607, 1303, 651, 325, 162, 81, 40, 20, 10,
            5, 2, 1, 0, 0]
ATAN_U32 = [4294967295, 2535467245, 1339671258, 680038048, 341338648, 170835722, 85438706, 42721960, 21361306,
            10680693, 5340352, 2670176, 1335088, 667544, 333772, 166886, 83443, 41721, 20860, 10430, 5215, 2607,
            1303, 651, 325, 162, 81, 40, 20, 10, 5, 2, 1, 0, 0]
EXP = [65536, 74262, 84150, 95354, 108051, 122438, 138740, 157213, 178145, 201865, 228743, 259200, 293712, 332819,
       377133, 427348, 484249, 548726, 621789, 704578, 798392, 904696, 1025155, 1161653, 1316326, 1491593, 1690196,
       1915242, 2170254, 2459220, 2786661, 3157701, 3578144, 4054569, 4594428, 5206169, 5899363, 6684854, 7574931,
       8583522, 9726405]


def s32(v):
    v &= M32
    return v - (1 << 32) if v >> 31 else v


def s64(v):
    v &= M64
    return v - (1 << 64) if v >> 63 else v


def tdiv(n, d):
    q = abs(n) // abs(d)
    return q if (n < 0) == (d < 0) else -q


# ---- sine to exponential ----------------------------------------------------

def fold(t, half_pi):
    """The angle folded to 0 .. pi/2: (t, sine sign, cosine sign)."""
    ss = cs = 1
    if t == -2 * half_pi:
        t, cs = 0, -1
    if t < 0:
        t, ss = -t, -1
    if t > half_pi:
        t, cs = 2 * half_pi - t, -cs
    return t, ss, cs


def cordic(z, x, table, steps):
    y = 0
    for k in range(steps):
        d = -1 if z < 0 else 1
        x, y = x - d * (y >> k), y + d * (x >> k)
        z -= d * table[k]
    return x, y


def sincos16(v):
    z, ss, cs = fold(v * 65536, 1 << 30)
    x, y = cordic(z, 1304025951, ATAN_S32, 32)
    return tdiv(y, 65536) * ss, tdiv(x, 65536) * cs


def sincos32(v):
    t, ss, cs = fold(v, 1 << 30)
    x, y = cordic(t * 8, 10432525980, ATAN_U32, 35)
    return s32((y >> 3) * ss), s32((x >> 3) * cs)


def arcsin32(v):
    if v == 0:
        return 0
    v = max(v, -(1 << 31) + 1)
    r, complement = abs(v), False
    if r > 1518500249:
        w = 2147483647 ** 2 - r * r
        s = math.isqrt(w)
        if s != M32 and (s + 1) ** 2 - w < w - s * s:
            s += 1
        r, complement = s, True
    z = 0
    if r != 0:
        x, y = 791897752, 0
        for k in range(30):
            for _ in range(2):
                d = 1 if s32(y) < r else -1
                x, y = (x - d * (y >> k)) & M32, (y + d * (x >> k)) & M32
                z += 2 * d * ATAN_S32[k]
    if complement:
        z = 2147483647 - z
    return s32(-z if v < 0 else z)


def arccos32(v):
    return (2147483647 - arcsin32(v)) & M32


def exp_neg(v):
    if v < -655359:
        return 1443526462
    if v > 655359:
        return 2
    m, factor = abs(v), None
    if m >= 327680:
        factor = 9726405 if v < 0 else 441
        m -= 327680
    k, f = m // 8192, m % 8192
    if v <= 0:
        r = EXP[k] + (EXP[k + 1] - EXP[k]) * f // 8192
    else:
        a, b = M32 // EXP[k], M32 // EXP[k + 1]
        r = a - (a - b) * f // 8192
    if factor is not None:
        r = min(factor * r // 65536, M32)
    return r


def trig_model(name, x):
    if name == "Efx_Sin_s16_s16":
        return sincos16(x)[0]
    if name == "Efx_Cos_s16_s16":
        return sincos16(x)[1]
    if name == "Efx_Sin_s8_s8":
        return tdiv(sincos16(x * 256)[0], 258)
    if name == "Efx_Cos_s8_s8":
        return tdiv(sincos16(x * 256)[1], 258)
    if name == "Efx_Sin_s32_s32":
        return sincos32(x)[0]
    if name == "Efx_Cos_s32_s32":
        return sincos32(x)[1]
    if name == "Efx_Arcsin_s32_s32":
        return arcsin32(x)
    if name == "Efx_Arccos_s32_u32":
        return arccos32(x)
    if name == "Efx_Arcsin_s16_s16":
        return tdiv(arcsin32(max(x, -32767) * 65538), 65537)
    if name == "Efx_Arccos_s16_u16":
        return arccos32(max(x, -32767) * 65538) // 65537
    if name == "Efx_Arcsin_s8_s8":
        return tdiv(arcsin32(max(x, -127) * 16909320), 16843009)
    if name == "Efx_Arccos_s8_u8":
        return arccos32(max(x, -127) * 16909320) // 16843009
    if name == "Efx_Exp_s32_s32":
        return exp_neg(x)
    raise KeyError(name)


TRIG = {"Efx_Sin_s16_s16": "s16", "Efx_Cos_s16_s16": "s16", "Efx_Sin_s8_s8": "s8", "Efx_Cos_s8_s8": "s8",
        "Efx_Sin_s32_s32": "s32", "Efx_Cos_s32_s32": "s32", "Efx_Arcsin_s32_s32": "s32",
        "Efx_Arcsin_s16_s16": "s16", "Efx_Arcsin_s8_s8": "s8", "Efx_Arccos_s32_u32": "s32",
        "Efx_Arccos_s16_u16": "s16", "Efx_Arccos_s8_u8": "s8", "Efx_Exp_s32_s32": "s32"}


# ---- controllers ---------------------------------------------------------------

def div_s64u32(x, y):
    if y == 0:
        return S64_MAX if x >= 0 else S64_MIN
    q = abs(x) // y
    return -q if x < 0 else q


def overflow(result, value):
    """(whether result * value is taken as leaving 64 bits, signs differ)."""
    differ = (result < 0) != (value < 0)
    bound = div_s64u32(S64_MIN if differ else S64_MAX, abs(value) & M32)
    if differ:
        bound = S64_MAX if bound == S64_MIN else -bound
    return abs(result) >= bound, differ


def term(a, f):
    if not overflow(a, f)[0]:
        return tdiv(s64(a * f), 65536)
    return s64(tdiv(a, 65536) * f)


def update(y1, incr, k, mn, mx):
    h = s64(incr) >> 32
    if h < 0:
        h += 1
    if h * k > 65536:
        return mx
    if h * k < -65537:
        return mn
    s = s64(y1 * 65536 + s64(k * incr))
    if s > mx * 65536:
        return mx
    if s < mn * 65536:
        return mn
    return tdiv(s, 65536)


def d_quotient(tv, dt):
    if dt == 0:
        return 2147483647 if tv >= 0 else -(1 << 31)
    return max(min(tdiv(tv, dt), 2147483647), -(1 << 31))


def pid(typ, x, x1, x2, y1, k, tv, tn, mn, mx, dt):
    i = term(tn * dt, x1 if typ == 1 else x)
    d = d_quotient(tv, dt)
    incr = s64(i + 256 * d * (x2 - x1) + 256 * (d + 256) * (x - x1))
    return update(y1, incr, k, mn, mx)


def pi(typ, x, x1, y1, k, tn, mn, mx, dt):
    if typ == 1:
        incr = s64(term((1 << 32) - tn * dt, -x1) + 65536 * x)
    else:
        incr = s64(term((1 << 32) + tn * dt, x) - 65536 * x1)
    return update(y1, incr, k, mn, mx)


def integrator(x, x1, y1, k, mn, mx, dt):
    p = k * dt
    s = p * x1 + y1 if -(1 << 31) <= p < (1 << 31) else p
    return mn if s < mn else mx if s > mx else s


def pt1(x, x1, y1, k, teq):
    a = k * (65536 - teq)
    over, differ = overflow(a, x1)
    if over:
        return Y_MIN if differ else Y_MAX
    s = tdiv(a * x1, 65536) + tdiv(y1 * teq, 65536)
    return Y_MIN if s < -(1 << 31) else Y_MAX if s > 2147483647 else s


def slew(t, pos, x, neg, out):
    lo, hi = TYPES[t]
    upper, lower = min(out + pos, hi), max(out - neg, lo)
    return lower if x <= lower else x if x < upper else upper


# ---- inputs ----------------------------------------------------------------------

EDGES = [-(1 << 31), -(1 << 31) + 1, -(1 << 30) - 1, -(1 << 30), -655361, -655360, -655359, -327680, -65537,
         -65536, -32769, -32768, -32767, -129, -128, -127, -2, -1, 0, 1, 2, 127, 128, 255, 256, 32767, 32768,
         65535, 65536, 65537, 327679, 327680, 655359, 655360, 1518500249, 1518500250, 1 << 30, (1 << 30) + 1,
         (1 << 31) - 1, (1 << 32) - 1]


def in_type(values, t):
    lo, hi = TYPES[t]
    return [v for v in values if lo <= v <= hi]


def rand(rng, t):
    lo, hi = TYPES[t]
    v = rng.getrandbits(rng.randrange(1, 33))
    if lo < 0 and rng.random() < 0.5:
        v = -v
    return min(max(v, lo), hi)


class EfxModel(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.rng = random.Random(89)

    def check(self, calls, wants):
        answers = math_cli.run(calls)
        bad = [(c, a, w) for c, a, w in zip(calls, answers, wants) if a != str(w)]
        self.assertEqual(bad[:20], [], f"{len(bad)} of {len(calls)} differ")

    def test_sine_to_exponential_equal_the_model(self):
        calls = []
        for name, t in TRIG.items():
            lo, hi = TYPES[t]
            xs = list(range(lo, hi + 1)) if t == "s8" else in_type(EDGES, t)
            xs += [rand(self.rng, t) for _ in range(3000)]
            if name == "Efx_Exp_s32_s32":
                xs += [self.rng.randrange(-700000, 700000) for _ in range(5000)]
            calls += [(name, x) for x in xs]
        self.check(calls, [trig_model(c[0], c[1]) for c in calls])

    def test_sine_cosine_and_exp_lie_near_float64(self):
        calls = [(n, x) for n in ("Efx_Sin_s16_s16", "Efx_Cos_s16_s16") for x in range(-32768, 32768)]
        calls += [(n, x) for n in ("Efx_Sin_s8_s8", "Efx_Cos_s8_s8") for x in range(-128, 128)]
        x32 = [rand(self.rng, "s32") for _ in range(4000)] + in_type(EDGES, "s32")
        calls += [(n, x) for n in ("Efx_Sin_s32_s32", "Efx_Cos_s32_s32") for x in x32]
        xe = list(range(-655359, 655360, 97))
        calls += [("Efx_Exp_s32_s32", x) for x in xe]
        got = np.array([int(a) for a in math_cli.run(calls)], dtype=np.float64)
        x = np.array([c[1] for c in calls], dtype=np.float64)
        names = [c[0] for c in calls]
        for name, scale, half, units in (("Sin_s16", 32767, 32768, 1), ("Cos_s16", 32767, 32768, 1),
                                         ("Sin_s8", 127, 128, 1), ("Cos_s8", 127, 128, 1),
                                         ("Sin_s32", 2147483647, 2 ** 31, 8), ("Cos_s32", 2147483647, 2 ** 31, 8)):
            sel = np.array([n == f"Efx_{name}_{name.split('_')[1]}" for n in names])
            fn = np.sin if name.startswith("Sin") else np.cos
            err = np.abs(got[sel] - scale * fn(x[sel] * np.pi / half))
            self.assertTrue(sel.any(), name)
            self.assertLessEqual(err.max(), units, name)
        sel = np.array([n == "Efx_Exp_s32_s32" for n in names])
        want = 65536 * np.exp(-x[sel] / 65536)
        self.assertTrue(np.all(np.abs(got[sel] - want) <= 0.0025 * want + 2))

    def test_square_roots_are_the_nearest_integer(self):
        """Every u8 and u16 input, edge and random u32 inputs: the integer
        nearest to sqrt(x * 2^w), at most the type's largest value."""
        calls, wants = [], []
        xs32 = in_type(EDGES, "u32") + [rand(self.rng, "u32") for _ in range(5000)]
        for t, w, xs in (("u8", 8, range(256)), ("u16", 16, range(65536)), ("u32", 32, xs32)):
            for x in xs:
                v = x << w
                r = math.isqrt(v)
                if (r + 1) ** 2 - v < v - r * r:
                    r += 1
                calls.append((f"Efx_Sqrt_{t}_{t}", x))
                wants.append(min(r, TYPES[t][1]))
        self.check(calls, wants)

    def params(self):
        """Random controller parameters of every magnitude, with small ones
        and zero often enough to keep some steps inside the limits."""
        def v():
            c = self.rng.random()
            if c < 0.15:
                return self.rng.choice([0, 1, -1, 256, 65536, 65537, -(1 << 31), (1 << 31) - 1])
            if c < 0.6:
                return self.rng.randrange(-70000, 70000)
            return rand(self.rng, "s32")
        return v

    def limits(self):
        if self.rng.random() < 0.3:
            return Y_MIN, Y_MAX
        a, b = sorted((rand(self.rng, "s32"), rand(self.rng, "s32")))
        return a, b

    def test_controllers_equal_the_model(self):
        v = self.params()
        calls, wants = [], []
        for _ in range(6000):
            x, x1, x2, y1, k, tv, tn, dt = (v() for _ in range(8))
            mn, mx = self.limits()
            for typ in (1, 2):
                calls.append((f"Efx_PIDTyp{typ}LimCalc", x, x1, x2, y1, k, tv, tn, mn, mx, dt))
                wants.append(pid(typ, x, x1, x2, y1, k, tv, tn, mn, mx, dt))
                calls.append((f"Efx_PITyp{typ}LimCalc", x, x1, y1, k, tn, mn, mx, dt))
                wants.append(pi(typ, x, x1, y1, k, tn, mn, mx, dt))
            calls.append(("Efx_ILimCalc", x, x1, y1, k, mn, mx, dt))
            wants.append(integrator(x, x1, y1, k, mn, mx, dt))
            calls.append(("Efx_PT1Calc", x, x1, y1, k, tv))
            wants.append(pt1(x, x1, y1, k, tv))
        # a zero sample time (and -2^31 / -1) in the derivative quotient, with
        # small inputs and gains that keep the step inside the limits
        for _ in range(400):
            x, x1, x2 = (self.rng.randrange(-3, 4) for _ in range(3))
            k, tn, y1 = self.rng.randrange(-4, 5), self.rng.randrange(-5, 6), self.rng.randrange(-9999, 9999)
            tv, dt = self.rng.choice([(rand(self.rng, "s32"), 0), (-(1 << 31), -1)])
            for typ in (1, 2):
                calls.append((f"Efx_PIDTyp{typ}LimCalc", x, x1, x2, y1, k, tv, tn, Y_MIN, Y_MAX, dt))
                wants.append(pid(typ, x, x1, x2, y1, k, tv, tn, Y_MIN, Y_MAX, dt))
        # the steps of the worked examples stay among them
        calls.append(("Efx_PIDTyp1LimCalc", 100, 0, 0, 0, 65536, 256, 0, Y_MIN, Y_MAX, 1))
        wants.append(200 * 65536)
        self.check(calls, wants)
        saturated = sum(1 for c, w in zip(calls, wants) if w in (Y_MIN, Y_MAX) or (len(c) > 8 and w in c[8:10]))
        self.assertGreater(saturated, len(calls) // 20)
        self.assertLess(saturated, len(calls) * 19 // 20)

    def test_slew_rate_equals_the_model(self):
        calls, wants = [], []
        for t in ("s32", "u32"):
            for _ in range(3000):
                pos, neg = rand(self.rng, "u32"), rand(self.rng, "u32")
                x, out = rand(self.rng, t), rand(self.rng, t)
                calls.append((f"Efx_SlewRate_{t}", pos, x, neg, out))
                wants.append(slew(t, pos, x, neg, out))
        self.check(calls, wants)


if __name__ == "__main__":
    unittest.main()
