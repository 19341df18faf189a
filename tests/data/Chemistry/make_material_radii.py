#!/usr/bin/python3
"""Radii of coated grains found with scipy's brentq, for the material tests.

Each case: core density and coating density (kg/m^3), coating thickness (m),
mass (kg) and the radius (m) of the grain of that mass: a core of the first
density inside a shell of the given thickness and density.
"""
import json
import math
import os

from scipy.optimize import brentq

CASES = [
    (3200.0, 1000.0, 1e-7, 1.0906771935222803e-14),
    (2500.0, 7870.0, 5e-8, 3.0e-15),
    (1000.0, 19300.0, 2e-8, 1.0e-16),
    (3200.0, 1000.0, 0.0, 1.3404128655316449e-14),
]


def mass_of(r, rho, rho_c, t):
    core = max(r - t, 0.0)
    return 4.0 / 3.0 * math.pi * (rho * core ** 3 + rho_c * (r ** 3 - core ** 3))


rows = []
for rho, rho_c, t, m in CASES:
    r0 = (3 * m / (rho * 4 * math.pi)) ** (1 / 3)
    r = brentq(lambda x: mass_of(x, rho, rho_c, t) - m, 0.1 * r0, 3 * r0, xtol=1e-20, rtol=1e-15)
    rows.append({"density": rho, "coatingDensity": rho_c, "coatingThickness": t, "mass": m, "radius": r})

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "material-radii.json"), "w") as f:
    json.dump(rows, f, indent=1)
    f.write("\n")
