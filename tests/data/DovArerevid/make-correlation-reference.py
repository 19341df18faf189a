#!/usr/bin/python3
# Writes correlation-reference.json: the template correlation of a
# 10 000-sample spectrum (dt 1 ns, t0 0) holding 20 lines with a 15-line
# cation template, worked out step by step with numpy in single precision:
# the shift grid, the normalised Gaussian kernel, the centred convolution of
# the line signal (numpy.convolve, 'full', cut to the centred part), the sums
# at the template bins, the windowed local maxima (a plain loop: numpy's
# argrelextrema treats plateaus otherwise) and the peak scores.
# Run once: /usr/bin/python3 make-correlation-reference.py (needs python3-numpy).
import json
import math
import numpy as np

f32 = np.float32
dt = 1e-9
samples = 10000
stretch = 1.0e-6
trueShift = 0.2e-6
shiftRange = [-1.0e-6, 1.5e-6]
timeWindow = [0.0, 10.0e-6]
kernelWidth = 15e-9
margin = 0.5
# 15 template lines: mass, detection probability (one below the minimum).
masses = [1.008, 6.94, 12.0, 16.0, 22.99, 24.3, 26.98, 28.09, 39.1, 40.08, 52.0, 55.85, 58.7, 63.5, 85.5]
detection = [0.9, 0.5, 0.8, 0.7, 0.95, 0.6, 0.4, 0.5, 0.9, 0.3, 0.2, 0.6, 0.25, 0.15, 0.05]
minimumProbability = 0.1
# 20 lines: 13 on template lines with small offsets, one twin in the same bin, six elsewhere.
rng = np.random.default_rng(54)
onTemplate = [0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13]
lines = [trueShift + stretch * math.sqrt(masses[j]) + float(rng.uniform(-2e-9, 2e-9)) for j in onTemplate]
lines.append(lines[3] + 0.2e-9)
lines += [float(x) for x in rng.uniform(0.5e-6, 9.5e-6, 6)]
lines.sort()

start, end = shiftRange
step = (end - start) * 0.0009765625
if step < dt:
    step = dt
rnd = lambda x: int(math.floor(abs(x) + 0.5)) * (1 if x >= 0 else -1)
kStart, kEnd = rnd(start / step), rnd(end / step)
count = kEnd - kStart
selected = [j for j in range(len(masses)) if detection[j] >= minimumProbability]
templateBins = [kStart + rnd(stretch * math.sqrt(masses[j]) / step) for j in selected]
first, last = timeWindow
lineBins = [rnd(t / step) for t in lines if first <= t <= last]
nSignal = rnd(last / step)
power = 1
while power < nSignal:
    power *= 2
signal = np.zeros(power, dtype=f32)
for b in lineBins:
    if 0 <= b < power:
        signal[b] = f32(1.0)
width = rnd(kernelWidth / step)
fwhm = f32(width)
h = int(f32(0.637) * fwhm)
sigma = fwhm / f32(2.35482)
offsets = np.arange(-h, h + 1).astype(f32)
kernel = np.exp(f32(-0.5) * (offsets / sigma) ** 2).astype(f32)
kernel = (kernel / (fwhm * f32(2.5066283) / f32(2.35482))).astype(f32)
full = np.convolve(signal, kernel[::-1], mode="full").astype(f32)  # correlation form: x[i + p - h] k[p]
smoothed = full[h:h + power]
c = np.zeros(count, dtype=f32)
for b in templateBins:
    for k in range(count):
        if 0 <= b + k < nSignal:
            c[k] = f32(c[k] + smoothed[b + k])
cMax = max(f32(0), c.max())
correlation = (c / cMax).astype(f32)
shift = [(start + step * k) * 1e6 for k in range(count)]


def localMaxima(values, w):
    left = w // 2
    out = []
    for i in range(len(values)):
        ok = True
        for d in range(-left, -left + w):
            if d == 0:
                continue
            if not (0 <= i + d < len(values)) or values[i] < values[i + d]:
                ok = False
                break
        if ok:
            out.append(i)
    return out


peaks = [i for i in localMaxima(correlation, width) if correlation[i] > 0]
peakShift = [start + step * i for i in peaks]
P = [1.0] * len(peaks)
N = [0] * len(peaks)
for j in range(len(masses)):
    low = masses[j] - margin
    tLow = stretch * math.sqrt(low if low > 0 else 0)
    tHigh = stretch * math.sqrt(masses[j] + margin)
    p = detection[j]
    for i, ps in enumerate(peakShift):
        n = sum(1 for t in lines if tLow <= t - ps <= tHigh)
        if n == 0:
            P[i] *= 1 - p
        else:
            P[i] *= p
            N[i] += n
pMax = max(P) if P else 0
Pn = [x / pMax if pMax > 0 else 0 for x in P]
s = [Pn[i] * float(correlation[peaks[i]]) for i in range(len(peaks))]
sMax = max(s) if s else 1
s = [x / sMax if x > 0 else x for x in s]

out = {
    "source": "numpy " + np.__version__,
    "dt": dt, "samples": samples, "stretch": stretch,
    "shiftRange": shiftRange, "timeWindow": timeWindow, "kernelWidth": kernelWidth,
    "minimumProbability": minimumProbability, "massMargin": margin,
    "masses": masses, "detectionProbability": detection, "lines": lines,
    "step": step, "kStart": kStart, "count": count, "width": width,
    "kernel": [float(x) for x in kernel],
    "templateBins": templateBins,
    "smoothedAtLines": [float(smoothed[b]) for b in lineBins],
    "sums": [float(x) for x in c],
    "correlation": [float(x) for x in correlation],
    "firstShift": shift[0], "lastShift": shift[-1],
    "peaks": peaks, "peakShift": peakShift,
    "peakCorrelation": [float(correlation[i]) for i in peaks],
    "peakProbability": s, "peakLineCount": N,
}
with open("correlation-reference.json", "w") as f:
    json.dump(out, f, indent=None, separators=(",", ":"))
print(len(peaks), "peaks; best", peakShift[int(np.argmax(s))] if s else None, "count", count, "width", width,
      "nSignal", nSignal)
