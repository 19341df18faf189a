#!/usr/bin/python3
"""Reference values for the error functions, the wavelet toolbox and the
wavelet noise filter, computed once with scipy and PyWavelets (Debian's
python3-scipy and python3-pywt) and stored as toolbox-reference.json.

The filters are those of onfilters.json (published WaveLab tables, normalised).
"""
import json
import math
import pathlib

import numpy as np
import pywt
import scipy.special

here = pathlib.Path(__file__).parent
rng = np.random.default_rng(20261218)
out = {}

# Error functions: erfcx, Im w(x) = 2/sqrt(pi) * Dawson(x), erfi.
xs = sorted(set([0.0, 0.01, -0.01, 0.03, 0.5, 1.0, -1.0, 5.0, -5.0, 6.0, -6.2, 10.0, 26.0, -26.0, 44.9, 45.1,
                 -45.1, 50.0, 50.5, 1e3, -1e3, 1e7, 1e8, -1e8] + rng.uniform(-30, 60, 40).tolist()))
out["erfcx"] = [[x, float(scipy.special.erfcx(x))] for x in xs if x >= -26.5]
out["wIm"] = [[x, float(2 / math.sqrt(math.pi) * scipy.special.dawsn(x))] for x in xs]
out["erfi"] = [[x, float(scipy.special.erfi(x))] for x in xs if abs(x) <= 26.5]

# One level of the periodic wavelet transform. WaveLab's low pass is the
# periodic correlation lo[i] = sum_k h[k] x[(2i + k) mod n] and its high pass
# the periodic convolution hi[i] = sum_k g[k] x[(2i + 1 - k) mod n] with
# g[k] = (-1)^k h[k]. PyWavelets' periodization mode computes the same sums
# with the filter bank (h reversed, g) once the series is rotated so that the
# filter centres line up: by p/2 - 1 to the left for the low pass, and by
# p/2 - 1 (even p) or p/2 (odd p) to the right for the high pass.
filters = json.loads((here / "onfilters.json").read_text())
series = rng.standard_normal(64)
levels = {}
for name, taps in filters.items():
    h = np.array(taps)
    p = len(h)
    g = h * (-1.0) ** np.arange(p)
    bank = pywt.Wavelet(name, filter_bank=[h[::-1].tolist(), g.tolist(), h.tolist(), g[::-1].tolist()])
    lo_shift = p // 2 - 1
    hi_shift = p // 2 - 1 if p % 2 == 0 else p // 2
    lo, _ = pywt.dwt(np.roll(series, -lo_shift), bank, mode="periodization")
    _, hi = pywt.dwt(np.roll(series, hi_shift), bank, mode="periodization")
    # The same sums written out, as a check of the alignment above.
    n = len(series)
    lo_direct = [sum(h[k] * series[(2 * i + k) % n] for k in range(p)) for i in range(n // 2)]
    hi_direct = [sum(g[k] * series[(2 * i + 1 - k) % n] for k in range(p)) for i in range(n // 2)]
    assert np.allclose(lo, lo_direct, atol=1e-12) and np.allclose(hi, hi_direct, atol=1e-12), name
    levels[name] = {"lo": lo.tolist(), "hi": hi.tolist()}
out["oneLevel"] = {"series": series.tolist(), "filters": levels}


# SURE threshold: the threshold sqrt(a_i) that minimises Stein's unbiased risk
# m - 2 (i + 1) + sum_{k <= i} a_k + (m - 1 - i) a_i over the sorted squares a.
def sure_threshold(d):
    a = np.sort(np.abs(d)) ** 2
    m = len(a)
    risks = [(m - 2 * (i + 1) + a[: i + 1].sum() + (m - 1 - i) * a[i]) / m for i in range(m)]
    return math.sqrt(a[int(np.argmin(risks))])


sure = []
for m in (8, 16, 64):
    d = (rng.standard_normal(m) * np.where(rng.uniform(size=m) < 0.2, 6.0, 1.0)).astype(np.float32)
    sure.append({"values": d.astype(float).tolist(), "threshold": sure_threshold(d.astype(float))})
out["sureThreshold"] = sure


# The wavelet noise filter on 8 samples with the Haar filter, by PyWavelets:
# passes k = 0 ... 7 rotate right by k, passes 8 ... 15 work on the unrotated
# series, each reconstruction is rotated back and the 16 are averaged.
def shrink(details, rule):
    if rule == "visuallyAdaptive":
        flat = np.concatenate(details)
        t = math.sqrt(2 * math.log(len(flat)))
        return [pywt.threshold(d, t, "soft") for d in details]
    if rule == "sure":
        # Hard thresholding zeroes |d| <= t; pywt's "hard" would keep |d| == t.
        return [np.where(np.abs(d) > sure_threshold(d), d, 0.0) for d in details]
    if rule == "hybrid":
        shrunk = []
        for d in details:
            m = len(d)
            J = math.ceil(math.log2(m))
            magic = math.sqrt(2 * math.log(m))
            eta = (np.sum(d ** 2) - m) / m
            crit = J ** 1.5 / math.sqrt(m)
            t = magic if eta < crit else min(sure_threshold(d), magic)
            shrunk.append(pywt.threshold(d, t, "soft"))
        return shrunk
    if rule == "mad":
        shrunk = []
        for d in details:
            sigma = np.median(np.abs(d)) / 0.6745
            if sigma == 0:
                shrunk.append(d)
                continue
            shrunk.append(sigma * pywt.threshold(d / sigma, math.sqrt(2 * math.log(len(d))), "soft"))
        return shrunk
    raise ValueError(rule)


eight = np.array([0.3, 2.9, 1.1, 4.8, 3.7, -0.6, 2.2, 1.4])
spun = {}
for rule in ("visuallyAdaptive", "sure", "hybrid", "mad"):
    total = np.zeros(8)
    for k in range(16):
        shift = k if k < 8 else 0
        coeffs = pywt.wavedec(np.roll(eight, shift), "haar", mode="periodization", level=3)
        coeffs = [coeffs[0]] + shrink(coeffs[1:], rule)
        total += np.roll(pywt.waverec(coeffs, "haar", mode="periodization"), -shift)
    spun[rule] = (total / 16).tolist()
out["waveletFilterOnEight"] = {"series": eight.tolist(), "level": 0, "filtered": spun}

# Interpolation of tables of physical measurements (numbers in their own units).
# A two-sample table is linear: numpy.interp inside it, the same line beyond.
# Longer tables use the parabola through the three nodes around the bisection
# interval (the end parabolas beyond the table), fitted here with numpy.polyfit.
def quadratic_reference(xs, ys, points):
    n = len(xs)
    values = []
    for x in points:
        if n == 2:
            inside = xs[0] <= x <= xs[1] if xs[0] <= xs[1] else xs[1] <= x <= xs[0]
            slope = (ys[1] - ys[0]) / (xs[1] - xs[0])
            values.append(float(np.interp(x, sorted(xs), [y for _, y in sorted(zip(xs, ys))])) if inside
                          else ys[0] + (x - xs[0]) * slope)
            continue
        ascending = xs[0] <= xs[-1]
        order = np.asarray(xs) if ascending else -np.asarray(xs)
        # Bisection keeps the last node at or below x (ascending) or above x (descending).
        j = int(np.searchsorted(order, x if ascending else -x, side="right" if ascending else "left")) - 1
        if x == xs[0]:
            j = 0
        elif x == xs[-1]:
            j = n - 2
        c = min(max(j, 1), n - 2)
        coefficients = np.polyfit(xs[c - 1:c + 2], ys[c - 1:c + 2], 2)
        values.append(float(np.polyval(coefficients, x)))
    return values


tables = []
for xs, ys, points in [
    ([0.5, 2.0], [10.0, 40.0], [0.5, 1.2, 2.0, -1.0, 3.5]),
    (np.linspace(0.0, 9.0, 10).tolist(), np.sqrt(np.linspace(0.0, 9.0, 10) + 1).tolist(),
     [0.0, 0.3, 4.5, 8.9, 9.0, -0.5, 10.2]),
    ([30.0, 20.0, 12.0, 5.0, 1.0], [1.0, 2.5, 2.0, 4.0, 7.5], [30.0, 25.0, 12.0, 3.3, 1.0, 0.0, 40.0]),
]:
    tables.append({"xs": xs, "ys": ys, "at": points, "values": quadratic_reference(xs, ys, points)})
out["measurementInterpolation"] = tables

(here / "toolbox-reference.json").write_text(json.dumps(out) + "\n")
