#!/usr/bin/python3
"""Writes fermi-reference.json: fixed-seed detection rates along a Fermi curve
in ln(speed) (v10 = 3 km/s, v90 = 12 km/s) with a zero rate that the fit must
leave out, and what scipy.optimize.curve_fit (absolute deviations, start
[1, 1]) finds for them: [a, b] with their one-sigma errors, the thresholds
v10 = exp(b - ln9/a) and v90 = exp(b + ln9/a), and each threshold's
uncertainty propagated through central finite differences of those two
formulas with the fit's errors (no covariance).
Run: /usr/bin/python3 tests/data/Chemistry/make_fermi_reference.py
"""
import json
import math
import os

import numpy as np
from scipy.optimize import curve_fit

HERE = os.path.dirname(os.path.abspath(__file__))
LN9 = math.log(9.0)


def fermi(x, a, b):
    return 1.0 / (np.exp(a * (b - x)) + 1.0)


def thresholds(a, b):
    return math.exp(b - LN9 / a), math.exp(b + LN9 / a)


def main():
    rng = np.random.default_rng(20261218)
    speeds = np.geomspace(1.0, 40.0, 14)
    a0 = 2 * LN9 / (math.log(12.0) - math.log(3.0))
    b0 = 0.5 * (math.log(3.0) + math.log(12.0))
    errors = np.full(speeds.size, 0.04)
    rates = fermi(np.log(speeds), a0, b0) + rng.normal(0.0, 0.02, speeds.size)
    rates[0] = 0.0  # left out by the fit
    keep = rates > 0
    p, cov = curve_fit(fermi, np.log(speeds[keep]), rates[keep], p0=[1.0, 1.0], sigma=errors[keep],
                       absolute_sigma=True, maxfev=20000)
    a, b = p
    sa, sb = np.sqrt(np.diag(cov))
    v10, v90 = thresholds(a, b)
    uncertainties = []
    for index in (0, 1):
        ha, hb = 1e-6 * abs(a), 1e-6 * abs(b)
        dda = (thresholds(a + ha, b)[index] - thresholds(a - ha, b)[index]) / (2 * ha)
        ddb = (thresholds(a, b + hb)[index] - thresholds(a, b - hb)[index]) / (2 * hb)
        uncertainties.append(math.hypot(dda * sa, ddb * sb))
    out = {
        "values": speeds.tolist(), "probabilities": rates.tolist(), "errors": errors.tolist(),
        "parameters": [a, b], "parameterErrors": [sa, sb],
        "thresholds": [v10, v90], "thresholdErrors": uncertainties,
    }
    with open(os.path.join(HERE, "fermi-reference.json"), "w") as f:
        json.dump(out, f, indent=1)


main()
