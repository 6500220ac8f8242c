"""The floating-point library through the math line tool: the elementary
functions against numpy's float64 functions at the same float32 inputs
(random and edge values) within the bounds of the library's iterations; the
radix-point conversions against an exact model in Python fractions; one step
of every controller and filter, over random sequences, against the element
table evaluated on numpy float32 (each operation rounded to float32), limits
crossed and not."""

import math
import random
import unittest
from fractions import Fraction

import numpy as np

import math_cli

F = np.float32
rng = random.Random(88)


def f32(x):
    return F(x)


def word(x):
    """A float32 written exactly for the tool."""
    return float(F(x)).hex()


def answer(a):
    return F(float.fromhex(a))


def bits(x):
    return int(np.array([x], dtype=np.float32).view(np.uint32)[0])


def from_bits(u):
    return np.array([u], dtype=np.uint32).view(np.float32)[0]


def call1(name, xs):
    return [answer(a) for a in math_cli.run([(name, word(x)) for x in xs])]


def call2(name, pairs):
    return [answer(a) for a in math_cli.run([(name, word(x), word(y)) for x, y in pairs])]


class Elementary(unittest.TestCase):
    def check(self, name, xs, got, want, bound):
        bad = []
        for x, g, w in zip(xs, got, want):
            b = bound(x, w)
            if b is None:
                continue
            if not abs(float(g) - w) <= b:
                bad.append((x, float(g), w, b))
        self.assertEqual(bad[:10], [], f"{name}: {len(bad)} outside the bound")

    def test_sin_cos_tan(self):
        xs = [f32(rng.uniform(-20, 20)) for _ in range(20000)]
        xs += [f32(v) for v in [0.0, -0.0, 1e-30, -1e-30, math.pi / 2, math.pi, 2 * math.pi, -math.pi / 2,
                                3 * math.pi / 2, 20.0, -20.0, 1e-7, 6.2831855, 12.566371]]
        xd = [float(x) for x in xs]
        self.check("sin", xs, call1("Mfl_Sin_f32", xs), np.sin(xd), lambda x, w: 2e-6)
        self.check("cos", xs, call1("Mfl_Cos_f32", xs), np.cos(xd), lambda x, w: 2e-6)
        cos = np.cos(xd)
        self.check("tan", xs, call1("Mfl_Tan_f32", xs), np.tan(xd),
                   lambda x, w: 2e-6 * (1 / abs(math.cos(float(x))) + 1 / math.cos(float(x)) ** 2)
                   if abs(math.cos(float(x))) > 0.01 else None)
        del cos

    def test_arc_functions(self):
        xs = [f32(rng.uniform(-1, 1)) for _ in range(20000)]
        xs += [f32(v) for v in [0.0, -0.0, 1.0, -1.0, 0.70710677, 0.7071068, -0.70710677, 1e-38, 1e-7,
                                0.99999994, -0.99999994]]
        xd = [float(x) for x in xs]
        self.check("asin", xs, call1("Mfl_ArcSin_f32", xs), np.arcsin(xd), lambda x, w: 2e-6)
        self.check("acos", xs, call1("Mfl_ArcCos_f32", xs), np.arccos(xd), lambda x, w: 2e-6)
        ts = [f32(rng.choice([-1, 1]) * 10 ** rng.uniform(-10, 10)) for _ in range(20000)]
        ts += [f32(v) for v in [0.0, -0.0, 1.0, -1.0, 1e30, -1e30, 1e-45]]
        self.check("atan", ts, call1("Mfl_ArcTan_f32", ts), np.arctan([float(t) for t in ts]),
                   lambda x, w: 2e-6)
        pairs = [(f32(rng.uniform(-1, 1) * 10 ** rng.uniform(-5, 5)),
                  f32(rng.uniform(-1, 1) * 10 ** rng.uniform(-5, 5))) for _ in range(20000)]
        edge = [0.0, -0.0, 1.0, -1.0, 3.0, -3.0, float("inf"), float("-inf")]
        pairs += [(f32(y), f32(x)) for y in edge for x in edge]
        got = call2("Mfl_ArcTan2_f32", pairs)
        want = np.arctan2([float(y) for y, _ in pairs], [float(x) for _, x in pairs])
        self.check("atan2", pairs, got, want, lambda p, w: 2e-6)
        # the signs of zero results as the four-quadrant arc tangent gives them
        for (y, x), g, w in zip(pairs, got, want):
            if w == 0:
                self.assertEqual(math.copysign(1, g), math.copysign(1, w), (y, x))

    def test_arc_functions_beyond_the_finite_range(self):
        # the arc tangent of infinities and of magnitudes up to the largest
        # float32 is +-pi/2; NaN of either sign stays NaN through the arc
        # functions and the logarithm (and so through the power)
        inf = float("inf")
        table = [("Mfl_ArcTan_f32", np.arctan, [inf, -inf, 3e38, -3e38, 3.4028235e38, -3.4028235e38, 2.1e38,
                                                2.07e38, 1e30, 2.0**26, -(2.0**26), "nan", "-nan"]),
                 ("Mfl_ArcSin_f32", np.arcsin, ["nan", "-nan"]),
                 ("Mfl_ArcCos_f32", np.arccos, ["nan", "-nan"]),
                 ("Mfl_Log_f32", np.log, ["nan", "-nan"])]
        calls, want = [], []
        for name, ref, xs in table:
            for x in xs:
                calls.append((name, x if isinstance(x, str) else word(x)))
                want.append(np.nan if isinstance(x, str) else ref(np.float64(f32(x))))
        calls += [("Mfl_Pow_f32", "nan", word(2.0)), ("Mfl_Pow_f32", "-nan", word(-0.5))]
        want += [np.nan, np.nan]
        got = [answer(a) for a in math_cli.run(calls)]
        bad = [(c, float(g), float(w)) for c, g, w in zip(calls, got, want)
               if not (np.isnan(g) if np.isnan(w) else abs(float(g) - w) <= 2e-6)]
        self.assertEqual(bad, [])

    def test_exp_log_pow(self):
        xs = [f32(rng.uniform(-75.99, 75.99)) for _ in range(20000)]
        xs += [f32(rng.uniform(-1, 1) * 10 ** rng.uniform(-40, 0)) for _ in range(2000)]
        xs += [f32(v) for v in [0.0, -0.0, 1.0, -1.0, 75.99999, -75.99999, 1e-45, 0.5, 2.0**-126]]
        self.check("exp", xs, call1("Mfl_Exp_f32", xs), np.exp([float(x) for x in xs]),
                   lambda x, w: 3e-5 * w)
        ls = [f32(10 ** rng.uniform(-45, 38.5)) for _ in range(20000)]
        ls += [from_bits(rng.randrange(1, 0x800000)) for _ in range(1000)]
        ls += [f32(v) for v in [1.0, 2.0, 0.5, 1e-45, 3.4028235e38, 2.9e-39, 1.0000001, 0.99999994]]
        self.check("log", ls, call1("Mfl_Log_f32", ls), np.log([float(x) for x in ls]),
                   lambda x, w: 1e-5 + 5e-6 * abs(w))
        pairs = []
        while len(pairs) < 20000:
            b = f32(10 ** rng.uniform(-8, 8))
            e = f32(rng.uniform(-20, 20))
            if abs(float(e) * math.log(float(b))) < 76:
                pairs.append((b, e))
        want = np.power([float(b) for b, _ in pairs], [float(e) for _, e in pairs])
        got = call2("Mfl_Pow_f32", pairs)
        self.check("pow", pairs, got, want,
                   lambda p, w: w * (3e-5 + abs(float(p[1])) * (1e-5 + 5e-6 * abs(math.log(float(p[0]))))))

    def test_sqrt_hypot(self):
        xs = [from_bits(rng.randrange(1, 0x7F800000)) for _ in range(20000)]
        xs += [from_bits(rng.randrange(1, 0x800000)) for _ in range(2000)]
        xs += [f32(v) for v in [1e-45, 1.0, 4.0, 2.0, 3.4028235e38, 1.1754942e-38]]
        self.check("sqrt", xs, call1("Mfl_Sqrt_f32", xs), np.sqrt([float(x) for x in xs]),
                   lambda x, w: 3e-7 * w)
        self.assertEqual(call1("Mfl_Sqrt_f32", [F("inf")]), [F("inf")])
        pairs = []
        while len(pairs) < 20000:
            x = f32(rng.uniform(-1, 1) * 10 ** rng.uniform(-18, 18))
            y = f32(rng.uniform(-1, 1) * 10 ** rng.uniform(-18, 18))
            s = float(x) ** 2 + float(y) ** 2
            if 1.2e-38 < s < 3.4e38:
                pairs.append((x, y))
        want = np.hypot([float(x) for x, _ in pairs], [float(y) for _, y in pairs])
        self.check("hypot", pairs, call2("Mfl_Hypot_f32f32_f32", pairs), want, lambda p, w: 4e-7 * w)


def to_fixed(x, e, typ):
    """floor(|x| * 2^e) with the sign of x, saturated; NaN and infinities
    by the sign bit; the unsigned members give 0 for a set sign bit."""
    lo, hi = math_cli.TYPES[typ]
    neg = bits(x) >> 31 == 1
    if lo == 0 and neg:
        return 0
    if not np.isfinite(x):
        return lo if neg else hi
    mag = math.floor(abs(Fraction(float(x))) * Fraction(2) ** e)
    v = -mag if neg else mag
    return min(max(v, lo), hi)


def from_fixed(i, e):
    """i * 2^-e rounded half up in magnitude to float32, the sign of i kept
    on zero and infinity; zero when the leading one lies below 2^-149."""
    if i == 0:
        return F(0.0)
    mag = abs(i)
    lead = mag.bit_length() - 1 - e
    if lead < -149:
        r = 0.0
    else:
        q = Fraction(2) ** (max(lead, -126) - 23)
        m = math.floor(Fraction(mag) / (Fraction(2) ** e) / q + Fraction(1, 2)) * q
        r = float("inf") if m >= 2 ** 128 else float(m)
    return F(-r if i < 0 else r)


class RadixPoint(unittest.TestCase):
    def exponents(self):
        return [rng.randint(-40, 40) for _ in range(6)] + [rng.randint(-32768, 32767), 0, 31, -31, 150, -150]

    def test_float_to_fixed(self):
        xs = [from_bits(rng.getrandbits(32)) for _ in range(3000)]
        xs += [f32(rng.uniform(-1000, 1000)) for _ in range(1000)]
        xs += [f32(v) for v in [0.0, -0.0, 1.5, -1.5, 1.0, -1.0, float("inf"), float("-inf"), float("nan"),
                                -float("nan"), 1e-45, 2147483647.0, 65535.5]]
        calls, want = [], []
        for typ in ["u32", "s32", "u16", "s16"]:
            for x in xs:
                for e in self.exponents()[:3] + [0]:
                    calls.append((f"Mfl_Cvrt_f32_{typ}", word(x) if not np.isnan(x) else
                                  ("-nan" if bits(x) >> 31 else "nan"), e))
                    want.append(to_fixed(x, e, typ))
        got = [int(a) for a in math_cli.run(calls)]
        bad = [(c, g, w) for c, g, w in zip(calls, got, want) if g != w]
        self.assertEqual(bad[:10], [], f"{len(bad)} differ")

    def test_fixed_to_float(self):
        calls, want = [], []
        for typ in ["u32", "s32", "u16", "s16"]:
            lo, hi = math_cli.TYPES[typ]
            ints = [lo, hi, 0, 1, -1 if lo else 2, 16777217 % (hi + 1), 3] + \
                   [rng.randint(lo, hi) >> rng.randint(0, 31) for _ in range(1500)]
            for i in ints:
                i = min(max(i, lo), hi)
                for e in self.exponents():
                    calls.append((f"Mfl_Cvrt_{typ}_f32", i, e))
                    want.append(from_fixed(i, e))
        got = [answer(a) for a in math_cli.run(calls)]
        bad = [(c, float(g), float(w)) for c, g, w in zip(calls, got, want) if bits(g) != bits(w)]
        self.assertEqual(bad[:10], [], f"{len(bad)} differ")

    def test_examples(self):
        table = [
            (("Mfl_Cvrt_f32_u32", word(1.5), 4), "24"), (("Mfl_Cvrt_f32_u32", word(-1.5), 4), "0"),
            (("Mfl_Cvrt_f32_s16", word(-1.5), 4), "-24"), (("Mfl_Cvrt_f32_s32", word(1.0), 31), "2147483647"),
            (("Mfl_Cvrt_f32_s32", word(-1.0), 31), "-2147483648"),
            (("Mfl_Cvrt_u32_f32", 3, 1), word(1.5)), (("Mfl_Cvrt_u32_f32", 16777217, 0), word(16777218.0)),
            (("Mfl_IntToFloatCvrt_u32_f32", 16777217), word(16777216.0)),
            (("Mfl_IntToFloatCvrt_u32_f32", 16777219), word(16777220.0)),
            (("Mfl_FloatToIntCvrt_f32_s32", word(-2.9)), "-2"),
            (("Mfl_FloatToIntCvrt_f32_u8", word(300.0)), "255"),
        ]
        got = math_cli.run([c for c, _ in table])
        want = [w if w.lstrip("-").isdigit() else float.fromhex(w).hex() for _, w in table]
        got = [g if g.lstrip("-").isdigit() else float.fromhex(g).hex() for g in got]
        self.assertEqual(got, want)


# The element table on float32: every operation rounded to float32.
ONE, TWO = F(1), F(2)


def limit(y, mn, mx):
    return mn if mn >= y else (mx if y >= mx else y)


def elements():
    """name -> (argument names, model step returning Y1)."""
    return {
        "Mfl_PCalc": (["X", "K"], lambda a: a["K"] * a["X"]),
        "Mfl_ICalc": (["X", "X1", "Y1", "K", "dT"], lambda a: a["Y1"] + a["K"] * a["dT"] * a["X1"]),
        "Mfl_ILimCalc": (["X", "X1", "Y1", "K", "Min", "Max", "dT"],
                         lambda a: limit(a["Y1"] + a["K"] * a["dT"] * a["X1"], a["Min"], a["Max"])),
        "Mfl_PDCalc": (["X", "X1", "Y1", "K", "Tv", "dT"],
                       lambda a: a["K"] * (a["X"] + a["Tv"] * (a["X"] - a["X1"]) / a["dT"])),
        "Mfl_PITyp1Calc": (["X", "X1", "Y1", "K", "Tnrec", "dT"], lambda a: pi1(a)),
        "Mfl_PITyp2Calc": (["X", "X1", "Y1", "K", "Tnrec", "dT"], lambda a: pi2(a)),
        "Mfl_PITyp1LimCalc": (["X", "X1", "Y1", "K", "Tnrec", "Min", "Max", "dT"],
                              lambda a: limit(pi1(a), a["Min"], a["Max"])),
        "Mfl_PITyp2LimCalc": (["X", "X1", "Y1", "K", "Tnrec", "Min", "Max", "dT"],
                              lambda a: limit(pi2(a), a["Min"], a["Max"])),
        "Mfl_PIDTyp1Calc": (["X", "X1", "X2", "Y1", "K", "Tv", "Tnrec", "dT"], lambda a: pid1(a)),
        "Mfl_PIDTyp2Calc": (["X", "X1", "X2", "Y1", "K", "Tv", "Tnrec", "dT"], lambda a: pid2(a)),
        "Mfl_PIDTyp1LimCalc": (["X", "X1", "X2", "Y1", "K", "Tv", "Tnrec", "Min", "Max", "dT"],
                               lambda a: limit(pid1(a), a["Min"], a["Max"])),
        "Mfl_PIDTyp2LimCalc": (["X", "X1", "X2", "Y1", "K", "Tv", "Tnrec", "Min", "Max", "dT"],
                               lambda a: limit(pid2(a), a["Min"], a["Max"])),
        "Mfl_PT1Calc": (["X", "X1", "Y1", "K", "TeQ"],
                        lambda a: a["Y1"] * a["TeQ"] + (ONE - a["TeQ"]) * a["K"] * a["X1"]),
        "Mfl_DT1Typ1Calc": (["X", "X1", "X2", "Y1", "K", "TeQ", "dT"],
                            lambda a: a["Y1"] * a["TeQ"] + (ONE - a["TeQ"]) * a["K"] * (a["X1"] - a["X2"]) / a["dT"]),
        "Mfl_DT1Typ2Calc": (["X", "X1", "Y1", "K", "TeQ", "dT"],
                            lambda a: a["Y1"] * a["TeQ"] + (ONE - a["TeQ"]) * a["K"] * (a["X"] - a["X1"]) / a["dT"]),
    }


def pi1(a):
    return a["Y1"] + a["K"] * (a["X"] - (ONE - a["Tnrec"] * a["dT"]) * a["X1"])


def pi2(a):
    return a["Y1"] + a["K"] * ((ONE + a["Tnrec"] * a["dT"]) * a["X"] - a["X1"])


def pid1(a):
    dT, Tv = a["dT"], a["Tv"]
    inner = (Tv + dT) * a["X"] - (dT - dT * dT * a["Tnrec"] + TWO * Tv) * a["X1"] + Tv * a["X2"]
    return a["Y1"] + a["K"] * inner / dT


def pid2(a):
    dT, Tv = a["dT"], a["Tv"]
    inner = (dT + dT * dT * a["Tnrec"] + Tv) * a["X"] - (dT + TWO * Tv) * a["X1"] + Tv * a["X2"]
    return a["Y1"] + a["K"] * inner / dT


class Elements(unittest.TestCase):
    def test_steps_over_random_sequences(self):
        calls, want = [], []
        for name, (args, step) in elements().items():
            for seq in range(20):
                par = {"K": f32(rng.uniform(-3, 3)), "Tv": f32(rng.uniform(0, 2)),
                       "Tnrec": f32(rng.uniform(0, 5)), "TeQ": f32(rng.uniform(0, 1)),
                       "dT": f32(rng.choice([0.001, 0.01, 0.1, rng.uniform(0.001, 1)]))}
                lo, hi = sorted([f32(rng.uniform(-20, 20)), f32(rng.uniform(-20, 20))])
                par["Min"], par["Max"] = (hi, lo) if seq % 4 == 3 else (lo, hi)  # crossed now and then
                st = {"X1": f32(0), "X2": f32(0), "Y1": f32(0)}
                for _ in range(60):
                    x = f32(rng.uniform(-10, 10))
                    a = dict(par, **st, X=x)
                    calls.append((name,) + tuple(word(a[n]) for n in args))
                    y = step(a)
                    want.append(y)
                    st = {"X2": st["X1"], "X1": x, "Y1": y}
        got = [answer(a) for a in math_cli.run(calls)]
        bad = [(c, float(g), float(w)) for c, g, w in zip(calls, got, want) if bits(g) != bits(F(w))]
        self.assertEqual(bad[:5], [], f"{len(bad)} of {len(calls)} steps differ")

    def test_ramp(self):
        def model(x, state, dirn, pos, neg, dt):
            if x > state and pos > 0:
                dirn, state = 1, min(state + pos * dt, x)
            elif state > x and neg > 0:
                dirn, state = -1, max(state - neg * dt, x)
            if bits(state) == bits(x):
                dirn = 0
            return state, dirn

        calls, want = [], []
        for _ in range(40):
            pos, neg = f32(rng.choice([0, rng.uniform(0, 2)])), f32(rng.choice([0, rng.uniform(0, 2)]))
            dt = f32(rng.uniform(0.01, 1))
            state, dirn = f32(0), 0
            for _ in range(40):
                x = f32(rng.choice([rng.uniform(-5, 5), float(state)]))
                calls.append(("Mfl_RampCalc", word(x), word(state), dirn, word(pos), word(neg), word(dt)))
                state, dirn = model(x, state, dirn, pos, neg, dt)
                want.append((bits(state), dirn))
        got = [(bits(answer(a.split()[0])), int(a.split()[1])) for a in math_cli.run(calls)]
        self.assertEqual(got, want)
        # from 0 toward 1 at 0.4 per step: 0.4, 0.8, 1.0 with Dir 1, 1, 0
        got = []
        state, dirn = "0", 0
        for _ in range(3):
            s, d = math_cli.run([("Mfl_RampCalc", "1", state, dirn, word(0.4), "0", "1")])[0].split()
            state, dirn = s, int(d)
            got.append((float(F(float.fromhex(s))), dirn))
        self.assertEqual(got, [(float(F(0.4)), 1), (float(F(0.4) + F(0.4)), 1), (1.0, 0)])


if __name__ == "__main__":
    unittest.main()
