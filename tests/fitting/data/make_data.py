#!/usr/bin/python3
"""Writes the measurement files of the fitting tests: water contents (and
conductivities) computed from known soils with seeded normal noise of a
careful laboratory (0.005 cm3/cm3; a factor 10^0.1 in K), rounded as a
laboratory reports them. Run from this folder; the files are committed."""
import math
import random
import struct


def single(x):
    return struct.unpack('f', struct.pack('f', x))[0]


def unimodal(thr, ths, alpha, n, ks, expo, h):
    m = 1 - 1 / n
    se = (1 + (alpha * h) ** n) ** -m
    k = ks * se ** expo * (1 - (alpha * h) ** (n - 1) * se) ** 2
    return thr + (ths - thr) * se, k


def bimodal(thr, ths, w1, a1, n1, a2, n2, ks, expo, h):
    s = [(1 + (a * h) ** n) ** -(1 - 1 / n) for a, n in ((a1, n1), (a2, n2))]
    w = (w1, 1 - w1)
    se = w[0] * s[0] + w[1] * s[1]
    num = sum(wi * a * (1 - (a * h) ** (n - 1) * si) for wi, a, n, si in zip(w, (a1, a2), (n1, n2), s))
    ratio = num / (w[0] * a1 + w[1] * a2)
    return thr + (ths - thr) * se, ks * se ** expo * ratio ** 2


def heads(count):
    return [10 ** (4.176 * i / (count - 1)) for i in range(count)]


def write(name, header, rows):
    with open(name, 'w') as f:
        f.write(header + '\n')
        for row in rows:
            f.write(','.join(row) + '\n')


# Loamy sand (texture class 11) with conductivities, negative pressure heads in cm.
random.seed(11)
p = [single(x) for x in (0.1406, 0.4148, 0.04052, 1.32416, 38.43, -2.067)]
rows = []
for h in heads(20):
    th, k = unimodal(*p, h)
    rows.append([f'{-h:.6g}', f'{th + random.gauss(0, 0.005):.4f}', f'{k * 10 ** random.gauss(0, 0.1):.4g}'])
write('loamy_sand_k.csv', 'h (cm),theta,K (cm/d)', rows)

# Silt (class 18) water contents only, suctions in hPa.
random.seed(18)
p = [single(x) for x in (0.0, 0.403, 0.0142, 1.21344, 33.787, -0.561)]
rows = []
for h in heads(16):
    th, _ = unimodal(*p, h)
    rows.append([f'{h * 0.980665:.5g}', f'{th + random.gauss(0, 0.005):.4f}'])
write('silt_hpa.csv', 'suction (hPa),theta', rows)

# Clay loam (class 14) as pF and water contents in per cent.
random.seed(14)
p = [single(x) for x in (0.1492, 0.438, 0.07013, 1.24572, 62.531, -3.18)]
rows = []
for h in heads(14):
    th, _ = unimodal(*p, h)
    rows.append([f'{math.log10(h):.4f}', f'{100 * (th + random.gauss(0, 0.005)):.2f}'])
write('clay_loam_pf.csv', 'pF,theta (%)', rows)

# A soil of two pore systems with conductivities, some cells not measured.
random.seed(2)
p = (0.05, 0.45, 0.3, 0.2, 3.0, 0.004, 1.5, 80.0, 0.5)
rows = []
for i, h in enumerate(heads(30)):
    th, k = bimodal(*p, h)
    rows.append([f'{h:.6g}', f'{th + random.gauss(0, 0.005):.4f}' if i % 7 != 3 else '',
                 f'{k * 10 ** random.gauss(0, 0.1):.4g}' if i % 3 == 0 else ''])
write('bimodal_k.csv', 'h (cm),theta,K (cm/d)', rows)
