#!/usr/bin/python3
# Reference values for the waveform pulse models, computed once with numpy and
# scipy: a noisy impact-plasma pulse with its least-squares fit, and the
# maxima and 10 %/90 % crossing times of several fitted models.
# Run: /usr/bin/python3 tests/data/waveforms/make_fixtures.py > tests/data/waveforms/pulse_reference.json
import json
import numpy as np
from scipy.optimize import least_squares, minimize_scalar, brentq

def P(t, a, r, d):
    return np.where(a == 0, 0.0, -a * np.expm1(-t / r) * np.exp(-t / d))

def L(t, a, r, d):
    return a * np.exp(-t / d) / (1 + np.exp(-t / r))

def U(t, a, r, d, b, t0):
    tp = t - t0
    return np.where(tp < 0, b, b + P(np.maximum(tp, 0), a, r, d))

def S(t, a, r, d, b, t0):
    return b + L(t - t0, a, r, d)

def no_shielding(t, p):
    return U(t, *p[:5])

def shielding(t, p):
    return S(t, *p[:5])

def one_pulse_diffuse(t, p):
    t = np.asarray(t, dtype=float)
    u = U(t, *p[:5])
    sd = lambda x: S(x, p[5], p[6], p[2], 0.0, p[7])
    return np.where(t <= p[4], u, u + sd(t) - sd(p[4]))

def two_pulses(t, p):
    return U(t, p[0], p[1], p[2], p[3], p[4]) + U(t, p[0], p[5], p[2], p[3], p[6]) + S(t, p[0], p[7], p[2], p[3], p[8])

# The fit: 2000 samples of 0.05 µs, an impact at 10 µs, Gaussian noise.
rng = np.random.default_rng(20261218)
times = np.arange(2000) * 5e-8
truth = np.array([2.0, 1.5e-6, 4.0e-5, 0.05, 1.0e-5])
sigma = 0.02
amplitudes = (no_shielding(times, truth) + rng.normal(0, sigma, times.size)).astype(np.float32)
start = np.array([1.9, 1e-6, 5e-5, 0.0, 0.9e-5])
scale = np.array([1.0, 1e-6, 1e-5, 1.0, 1e-6])
residual = lambda q: (no_shielding(times, q * scale) - amplitudes.astype(float)) / sigma
fit = least_squares(residual, start / scale, xtol=1e-15, ftol=1e-15, gtol=1e-15, method="lm")
best = fit.x * scale
chi2 = float(np.sum(residual(fit.x) ** 2))

def maximum_and_rise(curve, p, lo, hi, base, bracket):
    res = minimize_scalar(lambda t: -curve(np.array([t]), p)[0], bounds=(lo, hi), method="bounded",
                          options={"xatol": 1e-14})
    tmax = float(res.x)
    ymax = float(curve(np.array([tmax]), p)[0])
    y10 = base + 0.1 * (ymax - base)
    y90 = base + 0.9 * (ymax - base)
    f = lambda t, y: curve(np.array([t]), p)[0] - y
    b0 = bracket[0] if bracket[0] is not None else -tmax
    t10 = brentq(f, b0, tmax, args=(y10,), xtol=1e-15)
    t90 = brentq(f, b0, tmax, args=(y90,), xtol=1e-15)
    return {"parameters": list(p), "tmax": tmax, "ymax": ymax, "t10": t10, "t90": t90}

models = {
    "noShielding": maximum_and_rise(no_shielding, [1.0, 1e-6, 5e-5, 0.0, 0.0], 0.0, 2e-5, 0.0, (0.0,)),
    "shielding": maximum_and_rise(shielding, [1.0, 1e-6, 5e-5, 0.0, 0.0], 0.0, 2e-5, 0.0, (None,)),
    "onePulseDiffuse": maximum_and_rise(one_pulse_diffuse, [1.0, 1e-6, 4e-5, 0.0, 2e-6, 0.5, 3e-6, 1e-6],
                                        2e-6, 3e-5, 0.0, (None,)),
    "twoPulsesDiffuse": maximum_and_rise(two_pulses, [1.0, 1e-6, 4e-5, 0.0, 2e-6, 2e-6, 5e-6, 3e-6, 1e-6],
                                         1e-6, 4e-5, 0.0, (None,)),
}

print(json.dumps({
    "fit": {"times": times.tolist(), "amplitudes": [float(a) for a in amplitudes], "sigma": sigma,
            "start": start.tolist(), "parameters": best.tolist(), "chi2": chi2},
    "models": models,
}))
