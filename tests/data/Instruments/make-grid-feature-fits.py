#!/usr/bin/python3
# Writes grid-feature-fits.json: noisy synthetic triangle and trapezoid grid
# signals and their bounded least-squares fits by scipy.optimize.least_squares,
# the reference for the grid-feature fit tests. Run from this folder.
import json, math
import numpy as np
from scipy.optimize import least_squares

def triangle(t, p, grids):
    v, A, b = p
    g0, g1, g2 = grids
    tr, tf = (g0 - g1) / v, (g1 - g2) / v
    ts, tc = -g0 / v, -g1 / v
    te = tc + tf
    y = np.full_like(t, b)
    rise = (ts <= t) & (t < tc)
    fall = (tc <= t) & (t <= te)
    y[rise] += A * (t[rise] - ts) / tr
    y[fall] += A * (te - t[fall]) / tf
    return y

L1, L2, L3, ZC = 196.1e-3, 99.6e-3, 16.26e-3, 48.6e-3
TAN = math.tan(math.radians(8.9))

def trapezoid(t, p, R):
    v, A, b, x0, y0, axd, ayd = p
    tx, ty = math.tan(math.radians(axd)), math.tan(math.radians(ayd))
    vz = v / math.sqrt(1 + tx * tx + ty * ty)
    vx, vy = tx * vz, ty * vz
    Z = L1 + ZC
    B = vz * Z - x0 * vx - y0 * vy
    C = x0 * x0 + y0 * y0 + Z * Z - R * R
    t1 = -(B + math.sqrt(B * B - v * v * C)) / (v * v)
    t2 = t1 + (x0 * TAN + L3) / (vz + vx * TAN)
    t3 = t2 + L2 / (vz - vx * TAN)
    t4 = t1 + L1 / vz
    y = np.full_like(t, b)
    m = (t1 <= t) & (t <= t2); y[m] = A * (t[m] - t1) / (t2 - t1)
    m = (t2 <= t) & (t <= t3); y[m] = A
    m = (t3 <= t) & (t <= t4); y[m] = A * (t4 - t[m]) / (t4 - t3)
    return y

rng = np.random.default_rng(20261218)
cases = []

grids = [0.3, 0.2, 0.1]
t = np.linspace(-0.45e-3, 0.05e-3, 400)
truth = [1000.0, 2.0, 0.1]
noise = 0.05
y = triangle(t, truth, grids) + rng.normal(0, noise, t.size)
start, lower, upper = [900.0, 1.0, 0.0], [800.0, 0.1, -0.5], [1200.0, 100.0, 0.5]
fit = least_squares(lambda p: (triangle(t, p, grids) - y) / noise, start, bounds=(lower, upper),
                    diff_step=1e-6, xtol=1e-12, ftol=1e-12, gtol=1e-12)
cases.append({"type": "triangle", "times": t.tolist(), "amplitudes": y.tolist(), "noise": noise,
              "grids": grids, "start": start, "lower": lower, "upper": upper, "fitted": fit.x.tolist()})

R = 229.4e-3
t = np.linspace(-110e-6, -40e-6, 500)
truth = [5000.0, 3.0, 0.2, 0.0, 0.0, 0.0, 0.0]
y = trapezoid(t, truth, R) + rng.normal(0, noise, t.size)
start = [4800.0, 2.5, 0.0, 0.0, 0.0, 0.0, 0.0]
lower, upper = [4000.0, 0.1, -0.5], [6000.0, 100.0, 0.5]
free = lambda p: trapezoid(t, list(p) + [0.0, 0.0, 0.0, 0.0], R)
fit = least_squares(lambda p: (free(p) - y) / noise, start[:3], bounds=(lower, upper),
                    diff_step=1e-6, xtol=1e-12, ftol=1e-12, gtol=1e-12)
cases.append({"type": "qpTarvik", "times": t.tolist(), "amplitudes": y.tolist(), "noise": noise,
              "grids": [R], "start": start, "lower": lower + [-0.1, -0.1, -40, -40],
              "upper": upper + [0.1, 0.1, 40, 40], "fitted": fit.x.tolist() + [0.0, 0.0, 0.0, 0.0]})
json.dump({"cases": cases}, open("grid-feature-fits.json", "w"))
for c in cases: print(c["type"], c["fitted"])
