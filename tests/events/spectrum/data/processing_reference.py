#!/usr/bin/python3
# The numpy numbers of SpectrumProcessingTests.cpp: the waveform integral of
# the test signal and the noise of its window. Run once; the printed values
# are stored in the test.
import bisect
import math

import numpy as np

stretch, shift, flat = 1e-6, 2e-7, np.float32(0.05)


def signal(times):
    out = []
    for i, t in enumerate(times):
        v = 0.05 + 0.01 * math.sin(0.7 * i) * math.cos(1.3 * i)
        v += 0.5 * math.exp(-((t - 5e-6) / 3e-8) ** 2) + 0.3 * math.exp(-((t - 7e-6) / 5e-8) ** 2)
        v -= 0.2 * math.exp(-((t - 4e-6) / 4e-8) ** 2)
        out.append(v)
    return np.array(out, dtype=np.float32)


def nearest(times, segments, t):
    for k, (t0, dt, first) in enumerate(segments):
        if k + 1 == len(segments) or segments[k + 1][0] > t:
            return max(0, min(first + int(np.floor((t - t0) / dt + 0.5)), len(times) - 1))


def window(times, segments, lo, hi):
    return list(range(nearest(times, segments, lo), nearest(times, segments, hi) + 1))


def locate(x, t):
    if not x:
        return -1
    if t == x[-1]:
        return len(x) - 2
    return bisect.bisect_right(x, t) - 1


def integral(times, segments, rng, artefacts, equidistant, clip=True):
    a = signal(times)
    idx = window(times, segments, shift + rng[0], shift + stretch * math.sqrt(rng[1]))
    t = [times[i] for i in idx]
    y = list(a[idx])
    for s, e in artefacts:
        if e < s or s > t[-1] or e < t[0]:
            continue
        i0, i1 = locate(t, s), locate(t, e)
        if i0 == i1:
            continue
        f, l = max(i0, 0), min(i1 + 1, len(t) - 1)
        if l > f:
            del t[f:l]
            del y[f:l]
    y = np.array(y, dtype=np.float32) - flat
    noise = a[window(times, segments, shift + stretch * math.sqrt(3.25), shift + stretch * math.sqrt(5.75))] - flat
    sigma = np.float32(np.std(noise.astype(np.float64), ddof=1))
    if clip:
        y = np.maximum(y, -sigma)
    if equidistant:
        value = 1e-8 * float(np.sum(y.astype(np.float64)))
    else:
        value = (t[1] - t[0]) * float(y[0]) + sum((t[k] - t[k - 1]) * float(y[k]) for k in range(1, len(t)))
    return max(value, 0.0)


one = [i * 1e-8 for i in range(1200)]
two = [i * 1e-8 for i in range(600)] + [6e-6 + j * 2e-8 for j in range(300)]
print(repr(integral(one, [(0.0, 1e-8, 0)], [1.03e-7, 99], [], True)))
print(repr(integral(one, [(0.0, 1e-8, 0)], [1.03e-7, 99], [(4.905e-6, 5.105e-6), (7.205e-6, 6.805e-6)], True)))
print(repr(integral(two, [(0.0, 1e-8, 0), (6e-6, 2e-8, 600)], [1.03e-7, 99], [], False)))
# After the noise window, with a noise spread that is not a number: nothing clipped.
print(repr(integral(one, [(0.0, 1e-8, 0)], [2.7e-6, 99], [], True, clip=False)))
samples = signal(one)[200:261].astype(np.float64)
print(repr(np.mean(samples)), repr(np.std(samples, ddof=1)))
