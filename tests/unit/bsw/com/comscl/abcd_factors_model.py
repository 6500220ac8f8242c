#!/usr/bin/python3
"""Single-precision model of the scaling-factor computation, written from the
description of the algorithm (not from the C++ code).

Every intermediate is rounded to float32 through struct 'f'. Run it to print
the expected rows of kvo_ComScl_Factors_test.cpp's model table:

    tests/unit/bsw/com/comscl/abcd_factors_model.py
"""
import math
import struct

NO_SHIFT = 255


def f32(x):
    try:
        return struct.unpack('f', struct.pack('f', x))[0]
    except OverflowError:
        return math.copysign(math.inf, x)


def add(a, b): return f32(a + b)
def sub(a, b): return f32(a - b)
def mul(a, b): return f32(a * b)


def div(a, b):
    if b == 0.0:
        if a == 0.0 or math.isnan(a):
            return math.nan
        return math.copysign(math.inf, a) * math.copysign(1.0, b)
    return f32(a / b)


def fabs(x): return x if x > 0.0 else -x


def round_up(x):
    if not x <= 4294967040.0:
        return 0xFFFFFFFF
    t = int(x)
    return t + 1 if fabs(sub(x, float(t))) >= f32(1e-6) else t


def round_nearest(x):
    if not (-2147483648.0 <= x <= 2147483648.0):
        return x
    t = int(x)
    frac = sub(x, f32(float(t)))
    if frac >= 0.5:
        return f32(float(t + 1))
    if frac <= -0.5:
        return f32(float(t - 1))
    return f32(float(t))


def network_value(net, phy, n0, n1):
    if net != 0.0:
        return net
    if phy != 0.0:
        return div(sub(phy, n0), n1)
    return 0.0


def raw_factors(rx, app, net):
    t = app['type']
    an0, an1, cf, co = app['AppN0'], app['AppN1'], app['Factor'], app['Offset']
    nn0, nn1 = net['NetN0'], net['NetN1']
    if not rx:  # the transmit direction swaps the roles of the two sides
        an0, an1, nn0, nn1 = nn0, nn1, an0, an1
    if t == 0:
        a, b, c = sub(nn0, an0), nn1, an1
    elif t == 1:
        a, b, c = sub(add(co, mul(cf, nn0)), an0), mul(cf, nn1), an1
    elif t == 2:
        a, b, c = sub(sub(nn0, co), mul(cf, an0)), nn1, mul(cf, an1)
    else:
        a = b = c = 0.0
    if t == 0 and a == 2147483648.0:
        a, b, c = -a, -b, -c
    return [a, b, c, 0.0]


def valid(f, o, s, w, v):
    p = float(2 ** s)
    op = mul(o, p)
    if not fabs(add(mul(mul(f, p), w), op)) <= v:
        return False
    if fabs(f) < 1.0 and not fabs(add(mul(p, w), op)) <= v:
        return False
    return True


def exact(x, p):
    return fabs(sub(div(round_nearest(mul(p, x)), p), x)) <= f32(1e-6)


def min_exact(f, o, w, v):
    fo = add(f, o)
    for s in range(31):
        p = float(2 ** s)
        if valid(f, o, s, w, v) and exact(fo, p) and exact(f, p):
            return s
    return NO_SHIFT


def max_valid(f, o, w, v):
    if not (valid(f, o, 0, w, v) and valid(f, o, 1, w, v)):
        return NO_SHIFT
    s = 1
    while s < 30 and valid(f, o, s + 1, w, v):
        s += 1
    return s


def fmax(a, b): return a if a > b else b
def fmin(a, b): return a if a < b else b


def shift_factor(lo_in, hi_in, fac, net_app_type):
    a, b, c, d = fac
    signed = not (lo_in >= 0 and hi_in >= 0 and a >= 0 and b >= 0 and c >= 0 and d >= 0 and net_app_type == 1)
    v_int = 0x7FFFFFFF if signed else 0xFFFFFFFF
    b_hi = mul(b, hi_in)
    n_hi = add(b_hi, a)
    hi = fmax(fmax(hi_in, b_hi), fmax(n_hi, div(n_hi, c)))
    b_lo = mul(b, lo_in)
    n_lo = add(b_lo, a)
    lo = fmin(fmin(lo_in, b_lo), fmin(n_lo, div(n_lo, c)))
    w_int = round_up(fmax(fabs(hi), fabs(lo)))
    if 2 * w_int >= v_int:
        return NO_SHIFT
    v, w = f32(float(v_int)), f32(float(w_int))
    pairs = [(b, a), (div(b, c), div(a, c))]
    if 0.0 < fabs(c) < 1.0:
        pairs.append((c, 0.0))
    exacts = [min_exact(f, o, w, v) for f, o in pairs]
    limit = min(max_valid(f, o, w, v) for f, o in pairs)
    if NO_SHIFT in exacts:
        return limit
    return min(max(exacts), limit)


def to_sint32(x):
    if math.isnan(x):
        return 0
    if x >= 2147483648.0:
        return 2147483647
    if x < -2147483648.0:
        return -2147483648
    return int(x)


def factors(rx, app, net):
    n0, n1 = (net['NetN0'], net['NetN1']) if rx else (app['AppN0'], app['AppN1'])
    lo_in = network_value(net['MinNet'], net['MinPhy'], n0, n1)
    hi_in = network_value(net['MaxNet'], net['MaxPhy'], n0, n1)
    fac = raw_factors(rx, app, net)
    s = shift_factor(lo_in, hi_in, fac, app['NetAppType'])
    if s == NO_SHIFT:
        s = 0
        a, b, c, d = fac
        if fabs(b) < 1.0 and b != 0.0:
            fac = [div(x, b) for x in fac]
        elif fabs(c) < 1.0 and c != 0.0:
            fac = [div(x, c) for x in fac]
    p = float(2 ** s)
    return [s] + [to_sint32(round_nearest(mul(p, x))) for x in fac]


# (AppN0, AppN1, Conversion_Factor, Conversion_Offset, NetAppType, UnitConvType),
# (NetN0, NetN1, MinNetworkVal, MinPhysicalVal, MaxNetworkVal, MaxPhysicalVal)
CASES = [
    ((0, 1, 0, 0, 0, 0), (0, 0.5, 0, 0, 200, 0)),
    ((0, 1, 0, 0, 0, 0), (0, 0.1, 0, 0, 200, 0)),
    ((0, 1, 0, 0, 0, 0), (0, 1, 0, 0, 1.5e9, 0)),
    ((0, 1, 0, 0, 0, 3), (0, 0.1, 0, 0, 200, 0)),
    ((-40, 0.5, 0, 0, 1, 0), (-48, 0.75, 0, 0, 0, 150)),
    ((0, 0.01, 0, 0, 1, 0), (0, 0.05, 0, 0, 4095, 0)),
    ((10, 0.25, 1.8, 32, 0, 1), (-40, 0.5, 0, -40, 0, 215)),
    ((10, 0.25, 1.8, 32, 0, 2), (-40, 0.5, 0, -40, 0, 215)),
    ((0, 3.6, 0, 0, 1, 1), (0, 0.01, 0, 0, 65535, 0)),
    ((2147483648.0, 1, 0, 0, 0, 0), (0, 1, 0, 0, 10, 0)),
    ((0, 0.3, 0, 0, 0, 0), (0, 0.7, 1, 0, 100000, 0)),
    ((0, 1, 0, 0, 0, 0), (0, 0.001, 0, 0, 3000000000.0, 0)),
    ((0, 0.0001, 0, 0, 1, 0), (1000, 2, 5, 0, 250, 0)),
    ((-5.5, 0.125, 2.0, -3.0, 0, 2), (7.25, 0.0625, 0, -100, 0, 100)),
    ((0, 7, 0, 0, 1, 0), (0, 0.2, 1, 0, 70000000, 0)),
    # no shift with a factor of 0: B = 0 passes to the C test, C = 0 is no divisor
    ((0, 0, 0, 0, 0, 0), (5, 0.5, 0, 0, 100, 0)),
    ((0, 0.5, 0, 0, 0, 0), (3, 0, 0, 0, 1.5e9, 0)),
    # scaled factors beyond sint32 saturate, a NaN (inf - inf) is stored as 0
    ((0, 1, 0, 0, 0, 0), (0, 3e9, 0, 0, 10, 0)),
    ((math.inf, 1, 0, 0, 0, 0), (math.inf, -1, 0, 0, 10, 0)),
]


def params(case):
    (an0, an1, cf, co, nat, t), (nn0, nn1, mnet, mphy, xnet, xphy) = case
    app = {'AppN0': f32(an0), 'AppN1': f32(an1), 'Factor': f32(cf), 'Offset': f32(co),
           'NetAppType': nat, 'type': t}
    net = {'NetN0': f32(nn0), 'NetN1': f32(nn1), 'MinNet': f32(mnet), 'MinPhy': f32(mphy),
           'MaxNet': f32(xnet), 'MaxPhy': f32(xphy)}
    return app, net


def fmt(x):
    if math.isinf(x):
        return 'INFINITY' if x > 0 else '-INFINITY'
    return repr(float(f32(x))) + 'f'


if __name__ == '__main__':
    for case in CASES:
        app, net = params(case)
        (an0, an1, cf, co, nat, t), (nn0, nn1, mnet, mphy, xnet, xphy) = case
        rx = factors(True, app, net)
        tx = factors(False, app, net)
        print('      {{%s, %s, %s, %s, %d, %d}, {%s, %s, %s, %s, %s, %s}, {%s}, {%s}},' % (
            fmt(an0), fmt(an1), fmt(cf), fmt(co), nat, t, fmt(nn0), fmt(nn1), fmt(mnet), fmt(mphy),
            fmt(xnet), fmt(xphy), ', '.join(str(v) for v in rx), ', '.join(str(v) for v in tx)))
