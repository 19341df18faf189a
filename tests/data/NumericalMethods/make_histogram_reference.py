#!/usr/bin/python3
"""Reference counts for the histogram tests, computed once with numpy and
stored as histogram-reference.json beside this script.

A value v with edges[k] < v <= edges[k + 1] lies in bin k; minValue itself
lies in bin 0 and everything above the last lower edge (up to maxValue) in the
last bin. numpy.searchsorted with side="left" finds that bin independently of
the cursor walk the histogram does.
"""
import json
import pathlib

import numpy as np

rng = np.random.default_rng(20261218)
cases = []


def reference(data, edges, lo, hi):
    n = len(edges)
    counts = [0] * n
    indices = [[] for _ in range(n)]
    for i in np.argsort(data, kind="stable"):
        v = data[i]
        if not (lo <= v <= hi):
            continue
        k = int(np.searchsorted(edges, v, side="left")) - 1
        k = min(max(k, 0), n - 1)
        counts[k] += 1
        indices[k].append(int(i))
    return counts, indices


def add(name, data, bin_size=None, number_of_bins=None, lo=None, hi=None):
    data = np.asarray(data, dtype=np.float64)
    used_lo = data.min() if lo is None else lo
    used_hi = data.max() if hi is None else hi
    if number_of_bins is not None:
        n = number_of_bins
        size = (used_hi - used_lo) / (n - 1)
    else:
        size = 1.0 if bin_size is None else bin_size
        n = int(np.trunc((used_hi - used_lo) / size)) + 1
    edges = used_lo + size * np.arange(n, dtype=np.float64)
    counts, indices = reference(data, edges, used_lo, used_hi)
    cases.append({"name": name, "data": data.tolist(), "binSize": bin_size, "numberOfBins": number_of_bins,
                  "minValue": lo, "maxValue": hi, "bins": edges.tolist(), "counts": counts,
                  "indices": indices, "usedMin": float(used_lo), "usedMax": float(used_hi),
                  "usedBinSize": float(size)})


normal = rng.normal(5.0, 2.0, 400)
add("count only", normal, number_of_bins=21)
add("size only, tail above the last edge", normal, bin_size=0.7)
add("bounds inside the data", normal, number_of_bins=12, lo=2.0, hi=8.0)
add("neither", rng.uniform(0.0, 9.5, 120))
# Values on the edges, repeated, with ties broken by position.
add("values on edges", [0.0, 1.0, 1.0, 2.5, 2.0, 3.0, 1.0, 3.0, 0.5, 2.0], bin_size=1.0, lo=0.0, hi=3.0)
# Event times as the rate plot uses them: the span widened by a fifth on each side, one bin more.
times = np.sort(rng.uniform(1000.0, 4600.0, 300))
span = times[-1] - times[0]
add("event rate", times, number_of_bins=31, lo=times[0] - span / 5, hi=times[-1] + span / 5)

path = pathlib.Path(__file__).with_name("histogram-reference.json")
path.write_text(json.dumps(cases, indent=0) + "\n")
