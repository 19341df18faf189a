#!/usr/bin/python3
# Writes bulge-reference.json: a slow-decay bulge, 0 before its onset and
# p0·(1 − exp(−(t − p3)/p1))·exp(−(t − p3)/p2) after it, sampled every 10 ns
# from 1 µs to 3 µs with seeded Gaussian noise (σ 2 mV), and the parameters
# scipy.optimize.curve_fit finds from the bulge fit's start values (p0 the
# largest sample, p1 a third and p2 half the window, p3 fixed at the start)
# with the noise as absolute errors.
# Run once: /usr/bin/python3 make-bulge-reference.py (needs python3-numpy, python3-scipy).
import json
import numpy as np
import scipy
from scipy.optimize import curve_fit

start, end, dt, noise = 1e-6, 3e-6, 10e-9, 0.002
t = start + np.arange(201) * dt
truth = [0.05, 0.2e-6, 0.8e-6, start]


def slowDecay(t, p0, p1, p2, p3=start):
    u = np.maximum(t - p3, 0)
    return np.where(t < p3, 0.0, p0 * (1 - np.exp(-u / p1)) * np.exp(-u / p2))


rng = np.random.default_rng(122)
y = (slowDecay(t, *truth) + rng.normal(0, noise, t.size)).astype(np.float32)
p0 = [float(y.max()), (end - start) / 3, (end - start) / 2]
fitted, covariance = curve_fit(lambda t, a, b, c: slowDecay(t, a, b, c), t, y.astype(float), p0=p0,
                               sigma=np.full(t.size, noise), absolute_sigma=True, xtol=1e-12, ftol=1e-12,
                               maxfev=20000)
with open("bulge-reference.json", "w") as f:
    json.dump({"source": "scipy " + scipy.__version__, "startTime": start, "endTime": end, "dt": dt,
               "rmsNoise": noise, "amplitudes": [float(v) for v in y],
               "fitted": [float(v) for v in fitted] + [start],
               "sigma": [float(v) for v in np.sqrt(np.diag(covariance))]}, f, separators=(",", ":"))
print(fitted, np.sqrt(np.diag(covariance)))

# The log-normal bulge of Bulge.LogNormalFitMatchesCurveFit (numbers written
# into the test): (1e-6 / t)·exp(−½((ln t − ln 2 µs)/0.3)²) plus a ±1 mV
# pattern, 401 samples every 10 ns from 1 µs, fitted from the log of the
# window's centre and half its log-span.
i = np.arange(401)
t = 1e-6 + i * 10e-9
y = ((1e-6 / t) * np.exp(-0.5 * ((np.log(t) - np.log(2e-6)) / 0.3) ** 2) + 0.001 * ((i % 3) - 1))
y = y.astype(np.float32).astype(float)
lo, hi = 1e-6, 5e-6 + 1e-9
fitted, covariance = curve_fit(lambda x, a, b, c: (a / x) * np.exp(-0.5 * ((np.log(x) - b) / c) ** 2), t, y,
                               p0=[y.max(), np.log((hi + lo) / 2), 0.5 * np.log(hi / lo)],
                               sigma=np.full(t.size, 0.001), absolute_sigma=True, xtol=1e-14, ftol=1e-14,
                               maxfev=20000)
print("log-normal", repr(list(fitted)), repr(list(np.sqrt(np.diag(covariance)))),
      repr(np.exp(fitted[1] - fitted[2] ** 2)))
