#!/usr/bin/python3
"""A peer for `quillo fit`: SciPy's least_squares fits the same data with the
same model and weights from many starting points, and must reach no lower sum
of squares than quillo; where quillo's fit is well posed (no warnings) the
parameters must agree.

usage: scipy_peer.py QUILLO DATA_DIR

The data are taken from quillo's own JSON (the residuals list each value as
quillo read it: suction in cm, theta or log10 K, and its weight), so both
fit exactly the same numbers; the model below is written from the formulas
of van Genuchten, Mualem and Durner, not from quillo's code."""
import json
import subprocess
import sys
from pathlib import Path

import numpy as np
from scipy.optimize import least_squares

HCRIT = float(np.float32(0.01))  # suction below which the soil is saturated, cm
NAMES = {'vg': ['thr', 'ths', 'alpha', 'n'], 'durner': ['thr', 'ths', 'w1', 'alpha1', 'n1', 'alpha2', 'n2']}
# Box bounds of the parameters (SciPy keeps them itself).
BOUNDS = {'thr': (0, 1), 'ths': (0, 1), 'alpha': (1e-8, 1e3), 'n': (1 + 1e-9, 1e3), 'w1': (0, 1),
          'alpha1': (1e-8, 1e3), 'n1': (1 + 1e-9, 1e3), 'alpha2': (1e-8, 1e3), 'n2': (1 + 1e-9, 1e3),
          'ks': (1e-9, 1e9), 'expo': (-30, 30)}
# Where the random starting points are drawn: (low, high, logarithmic).
STARTS = {'thr': (0, 0.2, False), 'ths': (0.3, 0.6, False), 'alpha': (1e-3, 1, True), 'n': (1.02, 5, True),
          'w1': (0.05, 0.95, False), 'alpha1': (1e-3, 2, True), 'n1': (1.02, 6, True), 'alpha2': (1e-5, 0.1, True),
          'n2': (1.02, 6, True), 'ks': (1e-1, 1e4, True), 'expo': (-6, 4, False)}


def curves(model, p, h):
    """theta(h) and K(h) (K without Ks when Ks is not fitted)."""
    h = np.asarray(h, dtype=float)
    with np.errstate(all='ignore'):
        if model == 'vg':
            thr, ths, alpha, n = p[:4]
            m = 1 - 1 / n
            f = (1 + (alpha * h) ** n) ** m
            se = 1 / f
            kr = (1 - (alpha * h) ** (n - 1) * se) ** 2 / f ** p[5] if len(p) > 4 else 0 * h
        else:
            thr, ths, w1, a1, n1, a2, n2 = p[:7]
            w2 = 1 - w1
            s1 = (1 + (a1 * h) ** n1) ** -(1 - 1 / n1)
            s2 = (1 + (a2 * h) ** n2) ** -(1 - 1 / n2)
            se = w1 * s1 + w2 * s2
            num = (1 - (a1 * h) ** (n1 - 1) * s1) * w1 * a1 + (1 - (a2 * h) ** (n2 - 1) * s2) * w2 * a2
            kr = (num / (w1 * a1 + w2 * a2)) ** 2 * se ** p[8] if len(p) > 7 else 0 * h
        ks = p[-2] if len(p) in (6, 9) else 1
        saturated = h < HCRIT
        theta = np.where(saturated, ths, thr + (ths - thr) * se)
        k = np.where(saturated, ks, ks * kr)
    return theta, k


def residuals(model, p, data):
    theta, k = curves(model, p, data['h'])
    with np.errstate(all='ignore'):
        logk = np.where(k > 0, np.log10(np.where(k > 0, k, 1.0)), -330.0)
    fitted = np.where(data['is_theta'], theta, logk)
    r = np.sqrt(data['weight']) * (data['observed'] - fitted)
    return np.where(np.isfinite(r), r, 10.0)


def peer(quillo, csv, model, rng, starts):
    out = subprocess.run([quillo, 'fit', str(csv), '--model', model, '--json'], capture_output=True, text=True)
    if out.returncode != 0:
        raise SystemExit(f'{csv} {model}: quillo fit ended with {out.returncode}: {out.stderr}')
    q = json.loads(out.stdout)
    names = list(q['parameters'])
    res = q['residuals']
    data = {'h': np.array([r['h'] for r in res]), 'is_theta': np.array([r['quantity'] == 'theta' for r in res]),
            'observed': np.array([r['observed'] for r in res]), 'weight': np.array([r['weight'] for r in res])}
    lower = np.array([BOUNDS[n][0] for n in names])
    upper = np.array([BOUNDS[n][1] for n in names])
    best = None
    for _ in range(starts):
        x0 = []
        for n in names:
            lo, hi, log = STARTS[n]
            x0.append(float(np.exp(rng.uniform(np.log(lo), np.log(hi)))) if log else rng.uniform(lo, hi))
        x0 = np.clip(np.array(x0), lower + 1e-12, upper - 1e-12)
        fit = least_squares(lambda p: residuals(model, p, data), x0, bounds=(lower, upper), method='trf',
                            x_scale='jac', xtol=1e-12, ftol=1e-12, gtol=1e-12, max_nfev=2000)
        ssq = float(np.sum(fit.fun ** 2))
        if best is None or ssq < best[0]:
            best = (ssq, fit.x)
    quillo_ssq = q['ssq']
    # The sums of squares by the same formula at quillo's point, for the
    # comparison (the two models differ only in rounding).
    own = float(np.sum(residuals(model, np.array([q['parameters'][n]['value'] for n in names]), data) ** 2))
    problems = []
    if abs(own - quillo_ssq) > 1e-9 * quillo_ssq:
        problems.append(f'the peer model gives SSQ {own} at quillo\'s point, quillo {quillo_ssq}')
    if best[0] < quillo_ssq * (1 - 1e-6):
        problems.append(f'SciPy reached SSQ {best[0]} below quillo\'s {quillo_ssq}')
    if not q['warnings']:
        for name, value in zip(names, best[1]):
            mine = q['parameters'][name]['value']
            if abs(value - mine) > 1e-3 * abs(mine) + 1e-5:
                problems.append(f'{name}: SciPy {value}, quillo {mine}')
    print(f'{csv.name:20} {model:7} quillo SSQ {quillo_ssq:.10g}  SciPy best of {starts} {best[0]:.10g}'
          f'  {"well posed" if not q["warnings"] else "warnings: parameters not compared"}')
    return problems


def main():
    quillo, data_dir = sys.argv[1], Path(sys.argv[2])
    rng = np.random.default_rng(20261215)
    problems = []
    for csv in sorted(data_dir.glob('*.csv')):
        for model, starts in (('vg', 12), ('durner', 24)):
            problems += [f'{csv.name} {model}: {p}' for p in peer(quillo, csv, model, rng, starts)]
    for p in problems:
        print('FAIL', p)
    sys.exit(1 if problems else 0)


main()
