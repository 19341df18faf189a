#!/usr/bin/python3
# Writes integration-reference.json: a 1000-sample spectrum (dt 10 ns, t0 0,
# shift 0, stretch 1 µs) of three Gaussian lines on seeded noise, and
#   integral   the waveform integral over [3 µs, time of flight of mass 49]:
#              the samples clipped at minus the standard deviation (ddof 1)
#              of the noise window (masses 3.25 to 5.75), summed in single
#              precision (numpy.float32) and multiplied by dt;
#   denoised   the whole waveform (zero-padded to 1024) denoised with
#              python3-pywt: sym8, periodization, coarsest level 5, each
#              detail level soft-thresholded at σ·√(2 ln n) with
#              σ = median(|d|) / 0.6745, averaged over 16 circular shifts.
# Run once: /usr/bin/python3 make-integration-reference.py (needs python3-numpy, python3-pywt).
import json
import math
import numpy as np
import pywt

f32 = np.float32
n, dt = 1000, 10e-9
rng = np.random.default_rng(121)
t = np.arange(n) * dt
signal = rng.normal(0.0, 0.01, n)
for mass, height in [(12, 0.5), (23, 0.3), (39, 0.2)]:
    signal += height * np.exp(-0.5 * ((t - 1e-6 * math.sqrt(mass)) / 20e-9) ** 2)
amplitudes = signal.astype(f32)

start, end = 2.995e-6, 1e-6 * math.sqrt(49.1)
inRange = (t >= start) & (t <= end)
noise = (t >= 1e-6 * math.sqrt(3.25)) & (t <= 1e-6 * math.sqrt(5.75))
sigma = f32(np.std(amplitudes[noise], ddof=1))
clipped = np.maximum(amplitudes[inRange], -sigma)
total = f32(0)
for a in clipped:
    total = f32(total + a)
integral = float(total) * dt

padded = np.zeros(1024, dtype=np.float64)
padded[:n] = amplitudes
level = int(math.log2(1024)) - 5
accumulator = np.zeros(1024)
for shift in range(16):
    x = np.roll(padded, shift)
    coefficients = pywt.wavedec(x, "sym8", mode="periodization", level=level)
    for j in range(1, len(coefficients)):
        d = coefficients[j]
        s = np.median(np.abs(d)) / 0.6745
        if s > 0:
            coefficients[j] = pywt.threshold(d / s, math.sqrt(2 * math.log(len(d))), mode="soft") * s
    accumulator += np.roll(pywt.waverec(coefficients, "sym8", mode="periodization"), -shift)
denoised = (accumulator / 16)[:n]

with open("integration-reference.json", "w") as f:
    json.dump({"source": "numpy " + np.__version__ + ", pywt " + pywt.__version__, "dt": dt,
               "amplitudes": [float(a) for a in amplitudes], "range": [start, 49.1], "sigma": float(sigma),
               "samplesInRange": int(inRange.sum()), "integral": integral,
               "denoised": [round(float(v), 7) for v in denoised]}, f, separators=(",", ":"))
print("integral", integral, "sigma", sigma, "in range", inRange.sum(), "noise window", noise.sum())
