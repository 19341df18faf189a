#!/usr/bin/python3
"""Reference results for the NumericalMethods tests, computed once with numpy
and scipy and stored as reference.json beside this script.

Run with /usr/bin/python3 (Debian's numpy and scipy); the output is committed.
"""
import json
import math
import pathlib

import numpy as np
import scipy.interpolate
import scipy.linalg
import scipy.optimize
import scipy.signal
import scipy.sparse
import scipy.sparse.linalg

rng = np.random.default_rng(20241217)
out = {}

# FFT: the transforms use the positive exponent, so the complex transform is
# n * ifft and the packed real transform holds conj(rfft).
x = rng.standard_normal(32)
c = x[0::2] + 1j * x[1::2]
C = len(c) * np.fft.ifft(c)
out["complexFFT"] = {"input": x.tolist(), "forward": np.column_stack([C.real, C.imag]).ravel().tolist()}
R = np.conj(np.fft.rfft(x))
packed = [R[0].real, R[-1].real]
for k in range(1, len(x) // 2):
    packed += [R[k].real, R[k].imag]
out["realFFT"] = {"input": x.tolist(), "forward": packed}

# Circular convolution with a response in wrap-around order.
data = rng.standard_normal(64)
response = np.array([1.0, 0.4, 0.15, 0.05, 0.02, 0.08, 0.3])  # lags 0, +1, +2, +3, -3, -2, -1
wrap = np.zeros(64)
m = len(response)
wrap[0] = response[0]
for i in range(1, (m + 1) // 2):
    wrap[i] = response[i]
    wrap[64 - i] = response[m - i]
conv = np.real(np.fft.ifft(np.fft.fft(data) * np.fft.fft(wrap)))
out["convol"] = {"data": data.tolist(), "response": response.tolist(), "convolved": conv.tolist()}

# Direct centred filtering: result[i] = sum_p x[i + p - m//2] k[p].
sig = rng.standard_normal(40)
kern = np.array([0.1, -0.3, 0.8, 0.25, -0.05])
full = np.correlate(np.concatenate([np.zeros(2), sig, np.zeros(2)]), kern, mode="valid")
out["convolve"] = {"signal": sig.tolist(), "kernel": kern.tolist(), "result": full.tolist()}

# IIR filtering.
xs = rng.standard_normal(50)
out["irFilter"] = [
    {"x": xs.tolist(), "n": [0.2, 0.5, 0.3], "d": [1.0],
     "y": scipy.signal.lfilter([0.2, 0.5, 0.3], [1.0], xs).tolist()},
    {"x": xs.tolist(), "n": [1.0, 2.0], "d": [2.0],
     "y": scipy.signal.lfilter([1.0, 2.0], [2.0], xs).tolist()},
    {"x": xs.tolist(), "n": [0.5, 0.25], "d": [2.0, -0.6, 0.1],
     "y": scipy.signal.lfilter([0.5, 0.25], [2.0, -0.6, 0.1], xs).tolist()},
]

# Brent roots.
roots = []
for name, f, a, b in [
    ("cos(x) - x", lambda t: math.cos(t) - t, 0.0, 1.0),
    ("x^3 - 2x - 5", lambda t: t ** 3 - 2 * t - 5, 2.0, 3.0),
    ("exp(x) - 3", lambda t: math.exp(t) - 3, 0.0, 2.0),
    ("atan(x - 0.3)", lambda t: math.atan(t - 0.3), -4.0, 10.0),
]:
    roots.append({"name": name, "x1": a, "x2": b, "root": scipy.optimize.brentq(f, a, b, xtol=1e-15, rtol=8.9e-16)})
out["zbrent"] = roots

# Cholesky.
a = rng.standard_normal((5, 5))
spd = a @ a.T + 5 * np.eye(5)
b = rng.standard_normal(5)
L = np.linalg.cholesky(spd)
out["cholesky"] = {
    "a": spd.tolist(), "b": b.tolist(), "l": L.tolist(),
    "solve": np.linalg.solve(spd, b).tolist(),
    "elsolve": scipy.linalg.solve_triangular(L, b, lower=True).tolist(),
    "elmult": (L @ b).tolist(),
    "inverse": np.linalg.inv(spd).tolist(),
    "logdet": float(np.linalg.slogdet(spd)[1]),
}

# Sparse conjugate gradient: a symmetric positive-definite tridiagonal system.
n = 30
main = 2.5 + rng.random(n)
off = -1.0 * rng.random(n - 1)
A = scipy.sparse.diags([off, main, off], [-1, 0, 1]).toarray()
rhs = rng.standard_normal(n)
out["conjugateGradient"] = {"diagonal": main.tolist(), "offDiagonal": off.tolist(), "b": rhs.tolist(),
                            "x": np.linalg.solve(A, rhs).tolist()}

# Truncated-power spline design and three-point interpolation.
def design(count, degree, knots):
    kap = [k / (knots + 1) for k in range(1, knots + 1)]
    rows = []
    for i in range(count):
        xi = i / (count - 1)
        row = [xi ** p for p in range(degree + 1)]
        row += [(xi - k) ** degree if xi >= k else 0.0 for k in kap]
        rows.append(row)
    return kap, rows
kap, rows = design(9, 3, 2)
out["splineDesign"] = {"count": 9, "degree": 3, "knots": 2, "kappa": kap, "rows": rows}

tx = np.array([0.0, 0.7, 1.5, 2.1, 3.4, 4.0])
ty = np.sin(tx)
at = [-0.5, 0.0, 0.3, 1.0, 1.5, 2.9, 4.0, 4.6]
vals = []
for v in at:
    j = int(np.searchsorted(tx, v, side="right")) - 1
    if v == tx[0]: j = 0
    if v == tx[-1]: j = len(tx) - 2
    c = min(max(j, 1), len(tx) - 2)
    poly = scipy.interpolate.lagrange(tx[c - 1:c + 2], ty[c - 1:c + 2])
    vals.append(float(poly(v)))

out["quadratic"] = {"x": tx.tolist(), "y": ty.tolist(), "at": at, "values": vals}

# Exact multinomial coefficients as decimal text (Python integers).
def multinomial(parts):
    r = math.factorial(sum(parts))
    for p in parts:
        r //= math.factorial(p)
    return r
parts = [[5], [3, 2], [2, 2, 1], [1, 1, 1, 1], [9, 9, 9], [5, 3, 0], [12, 10, 9],
         [20, 15, 10], [9, 9, 9, 9], [30, 30, 30], [4, 4, 4, 4, 4, 4], [11, 10, 9, 9], [50, 40, 30, 20]]
out["multinomial"] = [{"partition": p, "value": str(multinomial(p))} for p in parts]

# Continuous wavelet transform (Torrence and Compo), written out with numpy's FFT.
def cwt(y, dt, dj, j1, mother, param):
    n1 = len(y)
    x = np.asarray(y, float) - np.mean(y)
    n = 1 << int(np.ceil(np.log2(n1)))
    x = np.concatenate([x, np.zeros(n - n1)])
    k = np.arange(1, n // 2 + 1) * 2 * np.pi / (n * dt)
    k = np.concatenate([[0.0], k, -k[(n - 1) // 2 - 1::-1]])
    f = np.fft.fft(x) / n
    f[n // 2] = 0
    s0 = 2 * dt
    rows_re, rows_im, scales, periods = [], [], [], []
    for j in range(j1 + 1):
        s = s0 * 2 ** (j * dj)
        norm = np.sqrt(s * k[1] * n)
        if mother == "dog":
            m = param
            expnt = -(s * k) ** 2 / 2
            daughter = -(1j ** m) * norm / np.sqrt(math.gamma(m + 0.5)) * (s * k) ** m * np.exp(expnt)
            fourier = 2 * np.pi * np.sqrt(2 / (2 * m + 1))
        else:
            expnt = -(s * k - param) ** 2 / 2 * (k > 0)
            daughter = norm * np.pi ** -0.25 * np.exp(expnt) * (k > 0)
            fourier = 4 * np.pi / (param + np.sqrt(2 + param ** 2))
        w = np.fft.ifft(f * daughter) * n
        rows_re.append(w.real[:n1].tolist())
        rows_im.append(w.imag[:n1].tolist())
        scales.append(s)
        periods.append(s * fourier)
    return rows_re, rows_im, scales, periods

cy = (np.sin(np.arange(50) * 0.37) + 0.3 * rng.standard_normal(50)).tolist()
re_, im_, sc, pe = cwt(cy, 0.5, 0.4, 9, "dog", 2)
mre, mim, _, _ = cwt(cy, 0.5, 0.4, 9, "morlet", 6)
out["cwt"] = {"y": cy, "dt": 0.5, "dj": 0.4, "j1": 9, "real": re_, "scale": sc, "period": pe,
              "morletReal": mre, "morletImag": mim}

path = pathlib.Path(__file__).with_name("reference.json")
path.write_text(json.dumps(out, indent=1) + "\n")
