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


def noisy_file(name, header, seed, count, row):
    """The rows row(i, h, gauss) at `count` suctions, with noise from `seed`."""
    random.seed(seed)
    write(name, header, [row(i, h, random.gauss) for i, h in enumerate(heads(count))])


def theta_text(theta, gauss, scale=1, digits=4):
    return f'{scale * (theta + gauss(0, 0.005)):.{digits}f}'


# Loamy sand (texture class 11) with conductivities, negative pressure heads in cm.
loamy_sand = [single(x) for x in (0.1406, 0.4148, 0.04052, 1.32416, 38.43, -2.067)]
noisy_file('loamy_sand_k.csv', 'h (cm),theta,K (cm/d)', 11, 20, lambda i, h, gauss: [
    f'{-h:.6g}', theta_text(unimodal(*loamy_sand, h)[0], gauss), f'{unimodal(*loamy_sand, h)[1] * 10 ** gauss(0, 0.1):.4g}'])

# Silt (class 18) water contents only, suctions in hPa.
silt = [single(x) for x in (0.0, 0.403, 0.0142, 1.21344, 33.787, -0.561)]
noisy_file('silt_hpa.csv', 'suction (hPa),theta', 18, 16, lambda i, h, gauss: [
    f'{h * 0.980665:.5g}', theta_text(unimodal(*silt, h)[0], gauss)])

# Clay loam (class 14) as pF and water contents in per cent.
clay_loam = [single(x) for x in (0.1492, 0.438, 0.07013, 1.24572, 62.531, -3.18)]
noisy_file('clay_loam_pf.csv', 'pF,theta (%)', 14, 14, lambda i, h, gauss: [
    f'{math.log10(h):.4f}', theta_text(unimodal(*clay_loam, h)[0], gauss, 100, 2)])

# A soil of two pore systems with conductivities, some cells not measured.
two_systems = (0.05, 0.45, 0.3, 0.2, 3.0, 0.004, 1.5, 80.0, 0.5)
noisy_file('bimodal_k.csv', 'h (cm),theta,K (cm/d)', 2, 30, lambda i, h, gauss: [
    f'{h:.6g}', theta_text(bimodal(*two_systems, h)[0], gauss) if i % 7 != 3 else '',
    f'{bimodal(*two_systems, h)[1] * 10 ** gauss(0, 0.1):.4g}' if i % 3 == 0 else ''])
