#!/usr/bin/python3
# Writes the two fixtures of the time-of-flight calibration tests:
#   nist-isotope-masses.json   isotope masses (u) of stable isotopes from
#                              python3-periodictable (NIST atomic weights and
#                              isotopic compositions)
#   stretch-fit-reference.json a weighted straight-line fit of times against
#                              √m by numpy.polyfit(w = 1/σ, cov = 'unscaled')
# Run once: python3 make-calibration-fixtures.py (needs python3-periodictable, python3-numpy).
import json
import numpy
import periodictable

symbols = ["H", "C", "O", "Na", "Mg", "Si", "K", "Ca", "Fe", "Rh", "Ag"]
isotopes = []
for symbol in symbols:
    element = getattr(periodictable, symbol)
    for number in element.isotopes:
        isotope = element[number]
        if isotope.abundance > 0:
            isotopes.append({"symbol": symbol, "massNumber": number, "mass": isotope.mass})
with open("nist-isotope-masses.json", "w") as f:
    json.dump({"source": "python3-periodictable " + periodictable.__version__, "isotopes": isotopes}, f, indent=1)

# Weighted fit: lines at the masses of H, C, Na, K and Ag, times of a known
# calibration with deterministic offsets, sampling intervals growing with time.
shift, stretch = 1.5e-7, 1.15e-6
chosen = [("H", 1), ("C", 12), ("Na", 23), ("K", 39), ("Ag", 107)]
masses = [next(i["mass"] for i in isotopes if i["symbol"] == s and i["massNumber"] == n) for s, n in chosen]
x = numpy.sqrt(numpy.array(masses))
offsets = numpy.array([0.6, -1.1, 0.4, 1.3, -0.7]) * 1e-9
y = shift + stretch * x + offsets
sigma = numpy.array([1e-9, 1e-9, 2e-9, 2e-9, 4e-9])
(b, a), cov = numpy.polyfit(x, y, 1, w=1 / sigma, cov="unscaled")
with open("stretch-fit-reference.json", "w") as f:
    json.dump({"masses": masses, "times": y.tolist(), "sigma": sigma.tolist(), "stretch": b, "shift": a,
               "stretchError": float(numpy.sqrt(cov[0][0])), "shiftError": float(numpy.sqrt(cov[1][1]))}, f, indent=1)
