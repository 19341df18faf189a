#!/usr/bin/python3
"""Writes chemistry-reference.json: masses and isotopologue abundances that
the chemistry tests check against, computed independently with Debian's
python3-periodictable (NIST isotopic compositions) and numpy.

Run: /usr/bin/python3 tests/data/Chemistry/make_chemistry_reference.py
"""
import itertools
import json
import math
import os

import numpy as np
import periodictable as pt


def isotopes(symbol):
    el = getattr(pt, symbol)
    return [(a, el[a].mass, el[a].abundance / 100.0) for a in sorted(el.isotopes) if el[a].abundance > 0]


def isotope_mass(symbol, a):
    return getattr(pt, symbol)[a].mass


def weight(symbol):
    return getattr(pt, symbol).mass


def multinomial(counts):
    n = sum(counts)
    return math.factorial(n) / np.prod([math.factorial(k) for k in counts])


def compositions(n, m):
    """Every m-tuple summing to n, the first count from n down to 0."""
    if m == 1:
        yield (n,)
        return
    for k in range(n, -1, -1):
        for rest in compositions(n - k, m - 1):
            yield (k,) + rest


masses = [
    ["H!L2!NO", 2 * weight("H") + weight("O")],
    ["!U1!NH!L2!N!U16!NO", 2 * isotope_mass("H", 1) + isotope_mass("O", 16)],
    ["(H!L2!NO)!L2!NNa", 4 * weight("H") + 2 * weight("O") + weight("Na")],
    ["C!L6!NH!L14!NN!L2!NO!L2!N", 6 * weight("C") + 14 * weight("H") + 2 * weight("N") + 2 * weight("O")],
    ["NaCl", weight("Na") + weight("Cl")],
    ["!U13!NCH!L4!N", isotope_mass("C", 13) + 4 * isotope_mass("H", 1)],
    ["!U56!NFe", isotope_mass("Fe", 56)],
    ["(CH!L3!N)!L2!NO", 2 * weight("C") + 6 * weight("H") + weight("O")],
    ["Sn!L30!N", 30 * weight("Sn")],
]


def composition_abundance(symbol, counts_by_mass):
    iso = isotopes(symbol)
    counts = [counts_by_mass.get(a, 0) for a, _, _ in iso]
    p = multinomial(counts)
    for (a, _, ab), k in zip(iso, counts):
        p *= ab ** k
    return p


abundances = [
    ["!U1!NH!L2!N!U16!NO", composition_abundance("H", {1: 2}) * composition_abundance("O", {16: 1})],
    ["!U1!NH!U2!NH!U16!NO", composition_abundance("H", {1: 1, 2: 1}) * composition_abundance("O", {16: 1})],
    ["!U12!NC!L5!N!U13!NC", composition_abundance("C", {12: 5, 13: 1})],
    ["!U35!NCl!L2!N!U37!NCl", composition_abundance("Cl", {35: 2, 37: 1})],
    ["!U118!NSn!L3!N!U120!NSn!L2!N", composition_abundance("Sn", {118: 3, 120: 2})],
    ["!U32!NS!U34!NS!U16!NO!L4!N", composition_abundance("S", {32: 1, 34: 1}) * composition_abundance("O", {16: 4})],
    ["!U23!NNa!U35!NCl", composition_abundance("Cl", {35: 1})],
    ["!U13!NC!L20!N", composition_abundance("C", {13: 20})],
]

# Full expansions of one element: every composition with its probability.
expansions = []
for symbol, n in (("C", 3), ("S", 2), ("O", 4), ("Cl", 5)):
    iso = isotopes(symbol)
    rows = []
    for counts in compositions(n, len(iso)):
        p = multinomial(counts)
        for (_, _, ab), k in zip(iso, counts):
            p *= ab ** k
        rows.append([list(counts), p])
    expansions.append({"symbol": symbol, "multiplicity": n, "compositions": rows})

# Thresholded expansions too large to list: how many compositions reach the
# threshold and their total probability.
pruned = []
for symbol, n, t in (("Sn", 12, 1e-4), ("Sn", 12, 1e-8), ("Fe", 20, 1e-6)):
    iso = isotopes(symbol)
    ab = np.array([x[2] for x in iso])
    count, total = 0, 0.0
    for counts in compositions(n, len(iso)):
        p = multinomial(counts) * float(np.prod(ab ** np.array(counts)))
        if p >= t:
            count += 1
            total += p
    pruned.append({"symbol": symbol, "multiplicity": n, "threshold": t, "count": count, "total": total})

isotope_table = [[s, a, m, ab] for s in ("H", "C", "O", "Cl", "Fe", "Sn", "Rh", "Au") for a, m, ab in isotopes(s)]

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "chemistry-reference.json")
with open(out, "w") as f:
    json.dump({"isotopes": isotope_table, "masses": masses, "abundances": abundances, "expansions": expansions,
               "pruned": pruned}, f, indent=1)
