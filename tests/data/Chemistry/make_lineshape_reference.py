#!/usr/bin/python3
"""Writes lineshape-reference.json: the profiles of the built-in line-shape
models at dozens of times each, computed independently with scipy (exponnorm,
erfc), numpy closed forms (Gaussian, Fraser-Suzuki, LTE, Poisson) and
np.convolve for the ringing kernel; and the half-maximum times of several
models by scipy.optimize.brentq.

E(x; mu, sigma, tau, A) = A*sqrt(2*pi)*sigma*exponnorm.pdf(x, tau/sigma, mu, sigma)
Run: /usr/bin/python3 tests/data/Chemistry/make_lineshape_reference.py
"""
import json
import math
import os

import numpy as np
from scipy.optimize import brentq, minimize_scalar
from scipy.stats import exponnorm


def gauss(x, t0, s):
    return np.exp(-(x - t0) ** 2 / (2 * s * s))


def emg(x, mu, s, tau, a):
    return a * math.sqrt(2 * math.pi) * s * exponnorm.pdf(x, tau / s, mu, s)


def emg_left(x, mu, s, tau, a):
    return emg(2 * mu - x, mu, s, tau, a)


def fraser_suzuki(x, t0, w, alpha, a):
    arg = 1 + 2 * alpha * (x - t0) / w
    out = np.zeros_like(x)
    ok = arg > 0
    out[ok] = a * np.exp(-math.log(2) * (np.log(arg[ok]) / alpha) ** 2)
    return out


def lte(x, t0, m, a):
    c = (1 + math.sqrt(1 + 8 / m ** 2)) / 2
    return a * (t0 / x) ** 2 * np.exp(-(m ** 2 / 2) * ((c * t0 / x - 1) ** 2 - (c - 1) ** 2))


def poisson(u, s, a, amp):
    out = np.zeros_like(u)
    if a <= 1:
        return out
    ok = u > 0
    r = u[ok] / s
    out[ok] = amp * np.exp((1 - a) * (r - np.log(r) - 1))
    return out


def ringing(times, t0, s, y, f, tau):
    g = y * gauss(times, t0, s)
    n = len(times)
    m = int(math.floor(4 * tau / (times[1] - times[0]) + 0.5))
    m = min(n, m)
    k = np.sin(2 * math.pi * f * (times[:m] - times[0])) * np.exp(-(times[:m] - times[0]) / tau)
    # r_i = sum_j g(i + j) k_j: a correlation, as a convolution with the reversed kernel
    padded = np.concatenate([g, np.zeros(n)])
    full = np.convolve(padded, k[::-1])
    return full[m - 1:m - 1 + n]


ns = 1e-9
times = np.linspace(9.9e-6, 10.1e-6, 41)
mu, sigma = 1e-5, 8e-9
models = []


def add(model, parameters, values, at=times):
    models.append({"model": model, "parameters": list(parameters), "times": list(at), "values": list(map(float, values))})


add("gs", [mu, sigma, 0.05], 0.05 * gauss(times, mu, sigma))
add("fs", [mu, 20e-9, 0.3, 0.04], fraser_suzuki(times, mu, 20e-9, 0.3, 0.04))
add("poisson", [mu, 2e-6, 400.0, 0.03], poisson(times - mu + 2e-6, 2e-6, 400.0, 0.03))
add("lte", [mu, 120.0, 0.02], lte(times, mu, 120.0, 0.02))
add("emg", [mu, sigma, 15e-9, 0.05], emg(times, mu, sigma, 15e-9, 0.05))
add("nsemg", [mu, sigma, 12e-9, 0.05], emg_left(times, mu, sigma, 12e-9, 0.05))
add("emg2", [mu, sigma, 5e-9, 40e-9, 0.7, 0.05],
    0.05 * (0.7 * emg(times, mu, sigma, 5e-9, 1) + 0.3 * emg(times, mu, sigma, 40e-9, 1)))
w = [0.2, 0.5, 0.3]
add("emg3", [mu, sigma, 3e-9, 20e-9, 60e-9, 2.0, 5.0, 3.0, 0.05],
    0.05 * (0.2 * emg(times, mu, sigma, 3e-9, 1) + 0.5 * emg(times, mu, sigma, 20e-9, 1) + 0.3 * emg(times, mu, sigma, 60e-9, 1)))
theta = 0.25
add("hemg11", [mu, sigma, 15e-9, 9e-9, theta, 0.05],
    0.05 * ((1 - theta) * emg(times, mu, sigma, 15e-9, 1) + theta * emg_left(times, mu, sigma, 9e-9, 1)))
add("hemg22", [mu, sigma, 5e-9, 30e-9, 0.6, 4e-9, 25e-9, 0.8, theta, 0.05],
    0.05 * ((1 - theta) * (0.6 * emg(times, mu, sigma, 5e-9, 1) + 0.4 * emg(times, mu, sigma, 30e-9, 1))
            + theta * (0.8 * emg_left(times, mu, sigma, 4e-9, 1) + 0.2 * emg_left(times, mu, sigma, 25e-9, 1))))
add("hemg33", [mu, sigma, 3e-9, 20e-9, 60e-9, 1.0, 1.0, 2.0, 4e-9, 10e-9, 30e-9, 3.0, 0.0, 1.0, theta, 0.05],
    0.05 * (1 - theta) * (0.25 * emg(times, mu, sigma, 3e-9, 1) + 0.25 * emg(times, mu, sigma, 20e-9, 1) + 0.5 * emg(times, mu, sigma, 60e-9, 1))
    + 0.05 * theta * (0.75 * emg_left(times, mu, sigma, 4e-9, 1) + 0.25 * emg_left(times, mu, sigma, 30e-9, 1)))
ring_times = np.arange(0, 400) * ns + 9.8e-6
add("gsRinging", [mu, 10e-9, 0.05, 25e6, 50e-9], ringing(ring_times, mu, 10e-9, 0.05, 25e6, 50e-9), ring_times)


# Half-maximum times: the maximum by a bounded scalar search, then brentq on
# each side of it for half its height.
def scalar(f):
    return lambda x: float(f(np.array([x]))[0])


half = []
for model, parameters, f, bracket in (
        ("gs", [mu, sigma, 0.05], scalar(lambda x: 0.05 * gauss(x, mu, sigma)), 1e-7),
        ("fs", [mu, 20e-9, 0.3, 0.04], scalar(lambda x: fraser_suzuki(x, mu, 20e-9, 0.3, 0.04)), 2e-7),
        ("poisson", [mu, 2e-6, 400.0, 0.03], scalar(lambda x: poisson(x - mu + 2e-6, 2e-6, 400.0, 0.03)), 1e-6),
        ("lte", [mu, 120.0, 0.02], scalar(lambda x: lte(x, mu, 120.0, 0.02)), 1e-6),
        ("emg", [mu, sigma, 15e-9, 0.05], scalar(lambda x: emg(x, mu, sigma, 15e-9, 0.05)), 2e-7),
        ("nsemg", [mu, sigma, 12e-9, 0.05], scalar(lambda x: emg_left(x, mu, sigma, 12e-9, 0.05)), 2e-7),
        ("emg2", [mu, sigma, 5e-9, 40e-9, 0.7, 0.05],
         scalar(lambda x: 0.05 * (0.7 * emg(x, mu, sigma, 5e-9, 1) + 0.3 * emg(x, mu, sigma, 40e-9, 1))), 3e-7)):
    best = minimize_scalar(lambda x: -f(x), bounds=(mu - 5e-8, mu + 5e-8), method="bounded",
                           options={"xatol": 1e-16})
    tp, hp = best.x, f(best.x)
    left = brentq(lambda x: f(x) - hp / 2, tp - bracket, tp, xtol=1e-18)
    right = brentq(lambda x: f(x) - hp / 2, tp, tp + bracket, xtol=1e-18)
    half.append({"model": model, "parameters": parameters, "peak": tp, "halfMaximum": [left, right]})

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lineshape-reference.json")
with open(out, "w") as f:
    json.dump({"models": models, "halfMaximum": half}, f)
