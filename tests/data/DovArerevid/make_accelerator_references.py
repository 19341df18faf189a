#!/usr/bin/python3
# Reference values of the accelerator tests, computed once with numpy and
# scipy and stored beside this script: run it from this folder to rewrite
#   window_fit.json  a noisy exponential level (float32 samples) and the
#                    scipy.optimize.curve_fit result from the same start values
#                    on the same thinned points (every k-th, k = n // min(n, 50))
#   edge_steps.json  a noisy falling-then-rising step (float32 samples) and the
#                    signal-to-noise ratio of its two edges by numpy
#   surface_potential.json  q / (4π ε₀ r) for 1 fC on 1 µm with scipy's ε₀ and
#                    with the system's 4 × 3.14159 × 8.854e-12
import json

import scipy.constants

import numpy as np
from scipy.optimize import curve_fit


def window_fit():
    rng = np.random.default_rng(42)
    dt, n = 0.02, 400
    t = np.arange(n) * dt
    y = (1.5 + 3.0 * np.exp(-0.7 * t) + rng.normal(0, 0.05, n)).astype(np.float32)
    k = n // min(n, 50)
    tk, yk = t[::k][: n // k], y[::k][: n // k].astype(np.float64)
    sd = float(np.std(y.astype(np.float64), ddof=1))
    model = lambda x, a, b, c: a + b * np.exp(c * x)
    p, _ = curve_fit(model, tk, yk, p0=[0.0, float(np.mean(y.astype(np.float64))), -1.0],
                     sigma=np.full(len(tk), sd), xtol=1e-10, ftol=1e-10, gtol=1e-10, maxfev=20000)
    return {"dt": dt, "samples": [float("%.9g" % v) for v in y], "parameters": [float(v) for v in p]}


def edge_steps():
    rng = np.random.default_rng(7)
    n, entry, exit_, margin = 1000, 300, 700, 5
    y = np.zeros(n)
    y[entry:exit_] = -1.0
    y = (y + rng.normal(0, 0.05, n)).astype(np.float32).astype(np.float64)
    segments = [y[0:entry - margin + 1], y[entry + margin:exit_ - margin + 1], y[exit_ + margin:]]
    mean = [float(np.mean(s)) for s in segments]
    var = [float(np.var(s, ddof=1)) for s in segments]
    s2n = [abs(mean[i] - mean[i + 1]) / np.sqrt(var[i]) for i in range(2)]
    return {"dt": 1e-8, "samples": [float("%.9g" % v) for v in y], "edges": [entry, exit_], "s2n": s2n}


def surface_potential():
    q, r = 1e-15, 1e-6
    return {"charge": q, "radius": r, "exact": q / (r * 4 * np.pi * scipy.constants.epsilon_0),
            "system": q / (r * 4 * 3.14159 * 8.854e-12)}


for name, data in (("window_fit.json", window_fit()), ("edge_steps.json", edge_steps()),
                   ("surface_potential.json", surface_potential())):
    with open(name, "w") as f:
        json.dump(data, f)
