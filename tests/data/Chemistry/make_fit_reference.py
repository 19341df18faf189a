#!/usr/bin/python3
"""Writes fit-reference.json: fixed-seed noisy Gaussian and EMG lines and the
parameters scipy.optimize.curve_fit finds for them under the two noise models
(Gaussian: one weighted fit with the noise level as every point's deviation;
Poisson: deviations sqrt|y|/sqrt(countsPerUnit), at least the noise level,
from the data, then four refits with deviations from the previous fit's
curve). The fits run in nanoseconds and millivolts; the stored values are in
seconds and volts.
Run: /usr/bin/python3 tests/data/Chemistry/make_fit_reference.py
"""
import json
import os

import numpy as np
from scipy.optimize import curve_fit
from scipy.stats import exponnorm

HERE = os.path.dirname(os.path.abspath(__file__))


def gauss(t, mu, sigma, amp):
    return amp * np.exp(-0.5 * ((t - mu) / sigma) ** 2)


def emg(t, mu, sigma, tau, amp):
    return amp * np.sqrt(2 * np.pi) * sigma * exponnorm.pdf(t, tau / sigma, mu, sigma)


def fitted(model, t, y, p0, noise_model, noise_level, counts_per_unit):
    # t in ns, y in mV; the deviations in mV.
    def deviations(values):
        if noise_model == "gaussian":
            return np.full_like(values, noise_level * 1e3)
        return np.maximum(np.sqrt(np.abs(values * 1e-3)) / np.sqrt(counts_per_unit), noise_level) * 1e3

    p, _ = curve_fit(model, t, y, p0=p0, sigma=deviations(y), absolute_sigma=True, maxfev=20000)
    if noise_model == "poisson":
        for _ in range(4):
            p, _ = curve_fit(model, t, y, p0=p, sigma=deviations(model(t, *p)), absolute_sigma=True, maxfev=20000)
    return p


cases = []
rng = np.random.default_rng(20261218)
for name, model, truth, start in [
    ("gs", gauss, [10000.0, 12.0, 50.0], [10003.0, 10.0, None]),
    ("emg", emg, [10000.0, 10.0, 20.0, 50.0], [10003.0, 10.0, 1.0, None]),
]:
    t = 10000.0 + 2.0 * np.arange(-60, 91)
    clean = model(t, *truth)
    noise_level = 1e-3  # volts
    counts_per_unit = 1e3  # counts per volt
    y = clean + rng.normal(0.0, noise_level * 1e3, t.size)
    amp0 = float(np.max(y))
    p0 = [v if v is not None else amp0 for v in start]
    for noise_model in ["gaussian", "poisson"]:
        p = fitted(model, t, y, p0, noise_model, noise_level, counts_per_unit)
        scale = [1e-9] * (len(p) - 1) + [1e-3]
        cases.append({
            "model": name,
            "noiseModel": noise_model,
            "noiseLevel": noise_level,
            "countsPerUnit": counts_per_unit,
            "times": [float(v) * 1e-9 for v in t],
            "amplitudes": [float(v) * 1e-3 for v in y],
            "timeOfFlight": p0[0] * 1e-9,
            "amplitude": amp0 * 1e-3,
            "expected": [float(v) * s for v, s in zip(p, scale)],
        })

with open(os.path.join(HERE, "fit-reference.json"), "w") as f:
    json.dump(cases, f, indent=1)
