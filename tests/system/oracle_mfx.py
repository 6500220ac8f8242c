"""Every member of the fixed-point library through the math line tool against
a model in exact Python integers: quotients truncated toward zero (Div,
MulDiv, the radix-point families, DivShLeft), rounded half away from zero
(RDiv, RMulDiv) or floored (MulShRight), clamped to the result type; a zero
divisor gives the largest value of the result type for a dividend (product)
of zero or more and the smallest for a negative one. Inputs: every
combination of boundary values of the input types, random values, and
exponents and shifts inside, at and beyond the ranges the routines compute
directly, up to the extremes of their parameter types. The bit routines
against a bit-by-bit model."""

import itertools
import random
import re
import unittest

import math_cli
from math_cli import TYPES

R6 = ["s8", "u8", "s16", "u16", "s32", "u32"]
MULDIV12 = ["s32s32s32_s16", "s32s32s32_s32", "s32s32s32_u16", "s32s32u32_s32", "s32u32s32_s32",
            "s32u32u32_s32", "u32s32s32_u32", "u32s32u32_u32", "u32u32s32_u32", "u32u32u16_u16",
            "u32u32u32_u16", "u32u32u32_u32"]
XY4 = ["s32s32", "s32u32", "u32s32", "u32u32"]

# The members as the library's interface lists them.
MEMBERS = (
    [f"Mfx_Div_{xy}_{r}" for xy in XY4 for r in R6]
    + [f"Mfx_RDiv_{t}" for t in ["s16u16_s8", "s16u16_u8", "s32s16_s16", "u16s16_s8", "u16s16_u8", "u16u16_s8",
                                 "u16u16_u8", "u16u16_s16", "u32u16_u32", "u8u8_s8"]]
    + [f"Mfx_RDiv_{xy}_{r}" for xy in XY4 for r in R6]
    + [f"Mfx_MulDiv_{t}" for t in MULDIV12]
    + [f"Mfx_RMulDiv_{t}" for t in MULDIV12 + ["u16s16s16_s16", "u16s16s16_u16", "u16s16u16_s16",
                                               "u16s16u16_u16", "u32s32s32_s32", "u32s32u32_s32"]]
    + [f"Mfx_ConvertP2_{t}" for t in ["s16_s32", "s16_s8", "s32_s16", "s8_s16", "u16_u32", "u16_u8",
                                      "u32_u16", "u8_u16"]]
    + [f"Mfx_DivP2_{xy}_{r}" for xy in XY4 for r in ["s32", "u32"]]
    + [f"Mfx_MulP2_{xy}_{r}" for xy in ["s32s32", "u32s32", "u32u32"] for r in ["s32", "u32"]]
    + [f"Mfx_DivShLeft_{xy}u8_{r}" for xy in XY4 for r in R6]
    + [f"Mfx_MulShRight_{xy}u8_{r}" for xy in ["s32s32", "u32s32", "u32u32"] for r in R6]
)

S16 = TYPES["s16"]
# The limits of every type and their neighbours, -3 to 3, and 2^30 (half of
# 2^31) for exact halves with the largest divisors.
BOUNDARY = sorted({-2**31, -2**31 + 1, -2**30, -32769, -32768, -32767, -129, -128, -127, -3, -2, -1, 0, 1, 2,
                   3, 126, 127, 128, 254, 255, 256, 32766, 32767, 32768, 65534, 65535, 65536, 2**30, 2**31 - 1,
                   2**31, 2**32 - 2, 2**32 - 1})


def boundary(t):
    lo, hi = TYPES[t]
    return [v for v in BOUNDARY if lo <= v <= hi]


def randoms(rng, t, n):
    """n random values of type t, of random magnitude."""
    lo, hi = TYPES[t]
    out = []
    for _ in range(n):
        v = rng.getrandbits(rng.randrange(1, 33))
        if lo < 0 and rng.random() < 0.5:
            v = -v
        out.append(min(max(v, lo), hi))
    return out


def parse(name):
    """(family, input mnemonics, result mnemonic) of a member name."""
    _, op, types, result = name.split("_")
    return op, re.findall(r"[us](?:8|16|32)", types), result


def sat(v, t):
    lo, hi = TYPES[t]
    return min(max(v, lo), hi)


def zero_divisor(dividend, t):
    lo, hi = TYPES[t]
    return hi if dividend >= 0 else lo


def trunc_div(n, d):
    q = abs(n) // abs(d)
    return q if (n < 0) == (d < 0) else -q


def round_div(n, d):
    q = (2 * abs(n) + abs(d)) // (2 * abs(d))
    return q if (n < 0) == (d < 0) else -q


def model(name, args):
    op, _, r = parse(name)
    if op in ("Div", "RDiv"):
        x, y = args
        if y == 0:
            return zero_divisor(x, r)
        return sat((trunc_div if op == "Div" else round_div)(x, y), r)
    if op in ("MulDiv", "RMulDiv"):
        x, y, z = args
        if z == 0:
            return zero_divisor(x * y, r)
        return sat((trunc_div if op == "MulDiv" else round_div)(x * y, z), r)
    if op == "ConvertP2":
        x, a, c = args
        d = c - a
        return sat(x << d if d >= 0 else trunc_div(x, 1 << -d), r)
    if op == "DivP2":
        x, y, a, b, c = args
        if y == 0:
            return zero_divisor(x, r)
        e = c + b - a
        return sat(trunc_div(x << e, y) if e >= 0 else trunc_div(x, y << -e), r)
    if op == "MulP2":
        x, y, a, b, c = args
        s = c - a - b
        return sat(x * y << s if s >= 0 else trunc_div(x * y, 1 << -s), r)
    if op == "DivShLeft":
        x, y, shift = args
        if y == 0:
            return zero_divisor(x, r)
        return sat(trunc_div(x << shift, y), r)
    if op == "MulShRight":
        x, y, shift = args
        return sat((x * y) >> shift, r)
    raise ValueError(name)


def exponent_triples(op, e):
    """Up to three sint16 triples (a, b, c) whose exponent is e: c + b - a
    for DivP2, c - a - b for MulP2."""
    out = []
    for a, b in itertools.product((0, -7, 300, -32768, 32767), (0, 5, -32768, 32767)):
        c = e + a - b if op == "DivP2" else e + a + b
        if S16[0] <= c <= S16[1]:
            out.append((a, b, c))
    return out[:3]


class MfxModel(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.rng = random.Random(211)

    def check(self, calls):
        answers = math_cli.run(calls)
        failures = []
        for call, answer in zip(calls, answers):
            want = model(call[0], call[1:])
            if answer != str(want):
                failures.append(f"{call[0]}{call[1:]} = {answer}, model {want}")
        self.assertEqual(failures[:20], [], f"{len(failures)} of {len(calls)} calls differ")

    def family(self, op):
        return [m for m in MEMBERS if parse(m)[0] == op]

    def test_the_tool_has_exactly_the_listed_members(self):
        self.assertEqual(len(MEMBERS), 152)
        self.assertEqual({m for m in math_cli.members() if m.startswith("Mfx_") and not m.startswith("Mfx_Prv_")},
                         set(MEMBERS))

    def test_divisions(self):
        calls = []
        for name in self.family("Div") + self.family("RDiv"):
            tx, ty = parse(name)[1]
            calls += [(name, x, y) for x in boundary(tx) for y in boundary(ty)]
            calls += [(name, x, y) for x, y in zip(randoms(self.rng, tx, 400), randoms(self.rng, ty, 400))]
            # exact halves
            calls += [(name, x, 2) for x in (-5, -3, 3, 5, 2**31 - 1, -2**31 + 1) if TYPES[tx][0] <= x <= TYPES[tx][1]]
        self.check(calls)

    def test_multiply_divides(self):
        calls = []
        for name in self.family("MulDiv") + self.family("RMulDiv"):
            tx, ty, tz = parse(name)[1]
            calls += [(name, x, y, z) for x, y, z in itertools.product(boundary(tx), boundary(ty), boundary(tz))]
            calls += [(name, *v) for v in zip(randoms(self.rng, tx, 1000), randoms(self.rng, ty, 1000),
                                               randoms(self.rng, tz, 1000))]
        self.check(calls)

    def test_radix_point_conversions(self):
        shifts = list(range(-34, 35)) + [-65535, -32768, -65, -64, -63, 63, 64, 65, 32767, 65535]
        calls = []
        for name in self.family("ConvertP2"):
            tx = parse(name)[1][0]
            for d in shifts:
                pairs = [(a, a + d) for a in (0, -3, 1000) if S16[0] <= a + d <= S16[1]]
                if d > 32767:
                    pairs.append((-32768 + (65535 - d), 32767))
                if d < -32768:
                    pairs.append((32767, 32767 + d))
                for a, c in pairs[:2]:
                    calls += [(name, x, a, c) for x in boundary(tx) + randoms(self.rng, tx, 10)]
        self.check(calls)

    def test_radix_point_divisions_and_multiplications(self):
        div_exponents = [-98303, -40, -33, -32, -31, -30, -1, 0, 1, 2, 16, 30, 31, 32, 33, 40, 62, 63, 64, 65,
                         98302]
        mul_exponents = [-98302, -66, -65, -64, -63, -62, -33, -32, -31, -1, 0, 1, 2, 30, 31, 32, 33, 98303]
        calls = []
        for name in self.family("DivP2") + self.family("MulP2"):
            op, (tx, ty), _ = parse(name)
            for e in div_exponents if op == "DivP2" else mul_exponents:
                triples = exponent_triples(op, e)
                self.assertTrue(triples, e)
                for i, (a, b, c) in enumerate(triples):
                    xs, ys = boundary(tx), boundary(ty)
                    pairs = itertools.product(xs, ys) if i == 0 else zip(xs, reversed(ys))
                    calls += [(name, x, y, a, b, c) for x, y in pairs]
                    calls += [(name, x, y, a, b, c)
                              for x, y in zip(randoms(self.rng, tx, 30), randoms(self.rng, ty, 30))]
        self.check(calls)

    def test_shifts(self):
        shifts = {"DivShLeft": [0, 1, 16, 30, 31, 32, 33, 63, 64, 255],
                  "MulShRight": [0, 1, 31, 32, 33, 62, 63, 64, 65, 255]}
        calls = []
        for name in self.family("DivShLeft") + self.family("MulShRight"):
            op, (tx, ty, _), _ = parse(name)
            for shift in shifts[op]:
                calls += [(name, x, y, shift) for x in boundary(tx) for y in boundary(ty)]
                calls += [(name, x, y, shift)
                          for x, y in zip(randoms(self.rng, tx, 30), randoms(self.rng, ty, 30))]
        self.check(calls)

    def test_division_core(self):
        """min(floor(x / y), 2^32 - 1) over random 64-bit dividends, divisors
        on both sides of 2^31 and 0."""
        calls = []
        for _ in range(3000):
            x = self.rng.getrandbits(self.rng.randrange(1, 65))
            y = self.rng.choice([0, self.rng.getrandbits(31), self.rng.getrandbits(31) | 2**31,
                                 self.rng.getrandbits(self.rng.randrange(1, 33))])
            calls.append(("Mfx_Prv_Div_u64u32_u32_Inl", x, y))
        answers = math_cli.run(calls)
        for (_, x, y), answer in zip(calls, answers):
            self.assertEqual(int(answer), 2**32 - 1 if y == 0 else min(x // y, 2**32 - 1), f"{x} / {y}")


class BfxModel(unittest.TestCase):
    def test_bit_routines(self):
        calls, wants = [], []
        for d, start, length in itertools.product(range(256), range(10), range(10)):
            pattern = (d * 37 + 11) & 0xFF
            field = sum(((d >> (start + i)) & 1) << i for i in range(length) if start + i < 8)
            put = d
            for i in range(length):
                if start + i < 8:
                    put = (put & ~(1 << (start + i))) | (((pattern >> i) & 1) << (start + i))
            calls += [("Bfx_Prv_GetBits_u8u8u8_u8_Inl", d, start, length),
                      ("Bfx_Prv_PutBits_u8u8u8u8_Inl", d, start, length, pattern)]
            wants += [field, put]
            if length == 0:
                bit = (d >> start) & 1 if start < 8 else 0
                on = d | (1 << start) if start < 8 else d
                off = d & ~(1 << start) if start < 8 else d
                calls += [("Bfx_Prv_GetBit_u8u8_u8_Inl", d, start), ("Bfx_Prv_SetBit_u8u8_Inl", d, start),
                          ("Bfx_Prv_ClrBit_u8u8_Inl", d, start), ("Bfx_Prv_PutBit_u8u8u8_Inl", d, start, 1),
                          ("Bfx_Prv_PutBit_u8u8u8_Inl", d, start, 0)]
                wants += [bit, on, off, on, off]
        answers = math_cli.run(calls)
        self.assertEqual([c for c, a, w in zip(calls, answers, wants) if a != str(w)][:20], [])


if __name__ == "__main__":
    unittest.main()
