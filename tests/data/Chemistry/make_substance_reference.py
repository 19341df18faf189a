#!/usr/bin/python3
"""Writes substance-reference.json: the standard molar masses of the built-in
ice-target substances, computed with Debian's python3-periodictable.

Run: /usr/bin/python3 tests/data/Chemistry/make_substance_reference.py
"""
import json
import os

import periodictable as pt

formulas = {
    "Water": "H2O",
    "Methanol": "CH3OH",
    "Ethanol": "CH3CH2OH",
    "Ammonia": "NH4",
    "Sodium Chloride": "NaCl",
    "Glycine": "C2H5NO2",
    "Lysine": "C6H14N2O2",
    "Arginine": "C6H14N4O2",
}

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "substance-reference.json")
with open(out, "w") as f:
    json.dump([[name, pt.formula(text).mass] for name, text in formulas.items()], f, indent=1)
