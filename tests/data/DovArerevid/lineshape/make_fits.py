#!/usr/bin/python3
# Writes lineshape_fits.json: fixed-seed synthetic lines and the fits of
# scipy.optimize.curve_fit (Levenberg-Marquardt, no bounds) from the same start
# values, the references of the line-shape fit tests.
#   gs      3 parameters [mu, sigma, A], A·exp(−(t−mu)²/(2σ²))
#   emg     4 parameters [mu, sigma, tau, A], A·σ·√(2π)·exponnorm.pdf(t, tau/σ, mu, σ)
#   gs2     two gs lines summed, one block of three per line
#   ringing A·exp(−(t−t0)/τ)·cos(2πf(t−t0) − φ)
# Gaussian weights: σᵢ = noise. Poisson weights: σᵢ = max(√|y|/√cpu, noise),
# then four refits with σᵢ = max(√|f|/√cpu, noise) of the previous fit.
# Amplitudes are stored after rounding to single precision, as they are fitted.
import json
import numpy as np
from scipy.optimize import curve_fit
from scipy.stats import exponnorm

rng = np.random.default_rng(20261219)


def gs(t, mu, sigma, a):
    return a * np.exp(-0.5 * ((t - mu) / sigma) ** 2)


def emg(t, mu, sigma, tau, a):
    return a * sigma * np.sqrt(2 * np.pi) * exponnorm.pdf(t, tau / sigma, loc=mu, scale=sigma)


def gs2(t, *p):
    return gs(t, *p[0:3]) + gs(t, *p[3:6])


def ringing(t, a, t0, tau, f, phi):
    u = t - t0
    return a * np.exp(-u / tau) * np.cos(2 * np.pi * f * u - phi)


def fit(model, t, y, start, noise, poisson, cpu):
    if poisson:
        sigma = np.maximum(np.sqrt(np.abs(y)) / np.sqrt(cpu), noise)
    else:
        sigma = np.full_like(y, noise)
    p, cov = curve_fit(model, t, y, p0=start, sigma=sigma, absolute_sigma=True, method='lm',
                       ftol=1e-10, xtol=1e-10, gtol=1e-10, maxfev=20000)
    if poisson:
        for _ in range(4):
            sigma = np.maximum(np.sqrt(np.abs(model(t, *p))) / np.sqrt(cpu), noise)
            p, cov = curve_fit(model, t, y, p0=p, sigma=sigma, absolute_sigma=True, method='lm',
                               ftol=1e-10, xtol=1e-10, gtol=1e-10, maxfev=20000)
    chi2 = float(np.sum(((y - model(t, *p)) / sigma) ** 2)) / (len(t) - len(p))
    return p, np.sqrt(np.diag(cov)), chi2


def case(name, model, t, truth, start, noise, poisson=False, cpu=1.0):
    y = model(t, *truth) + rng.normal(0, noise, len(t))
    y = y.astype(np.float32).astype(np.float64)
    p, s, chi2 = fit(model, t, y, start, noise, poisson, cpu)
    return {'name': name, 'poisson': poisson, 'countsPerUnit': cpu, 'noise': noise,
            'times': t.tolist(), 'amplitudes': y.tolist(), 'start': list(start),
            'parameters': p.tolist(), 'sigmas': s.tolist(), 'reducedChi2': chi2,
            'curve': model(t, *p).tolist()}


cases = []
t = np.linspace(9.9e-6, 10.1e-6, 200)
cases.append(case('gs-gaussian', gs, t, [10.0e-6, 1.5e-8, 0.05], [10.003e-6, 1.2e-8, 0.04], 0.002))
cases.append(case('gs-poisson', gs, t, [10.0e-6, 1.5e-8, 0.05], [10.003e-6, 1.2e-8, 0.04], 0.002, True, 2000.0))
t = np.linspace(9.9e-6, 10.2e-6, 200)
cases.append(case('emg-gaussian', emg, t, [10.0e-6, 1.2e-8, 3.0e-8, 0.06], [10.004e-6, 1.0e-8, 2.5e-8, 0.05],
                  0.002))
cases.append(case('emg-poisson', emg, t, [10.0e-6, 1.2e-8, 3.0e-8, 0.06], [10.004e-6, 1.0e-8, 2.5e-8, 0.05],
                  0.002, True, 2000.0))
t = np.linspace(9.85e-6, 10.15e-6, 240)
cases.append(case('gs2-gaussian', gs2, t, [9.97e-6, 1.5e-8, 0.05, 10.03e-6, 1.8e-8, 0.03],
                  [9.972e-6, 1.3e-8, 0.045, 10.028e-6, 1.6e-8, 0.025], 0.002))
t = np.linspace(1.0e-5, 1.0e-5 + 4e-7, 300)
cases.append(case('ringing', ringing, t, [0.01, 1.0e-5, 9.0e-8, 5.7e6 * 10, 0.3],
                  [0.0, 1.0e-5, 8.5e-08, 58823529.4117647, 0.0], 0.0005))
# The ringing fit starts from the largest absolute amplitude.
ring = cases[-1]
ring['start'][0] = float(np.max(np.abs(ring['amplitudes'])))
p, s, chi2 = fit(ringing, np.array(ring['times']), np.array(ring['amplitudes']), ring['start'], 0.0005, False, 1)
ring.update(parameters=p.tolist(), sigmas=s.tolist(), reducedChi2=chi2,
            curve=ringing(np.array(ring['times']), *p).tolist())

with open('lineshape_fits.json', 'w') as out:
    json.dump({'cases': cases}, out)
