#!/usr/bin/python3
"""Golden files of the neural network builder's math helpers and random generator.

1. builders/neuralfit/tests/data/activation_scipy.txt, from SciPy (Debian's python3-scipy):
   scipy.special.expit over a grid, and scipy.special.softmax / log_softmax of each group of
   a value vector split into consecutive groups (arguments near +-709.78, the log of the
   largest double, and below -1000 included). Lines:
       expit x y                         y = expit(x)
       case k ng g1 .. gng nv v1 .. vnv  a value vector and its group counts
       softmax k o1 .. onv               softmax of each group, in place
       logsoftmax k o1 .. onv            log_softmax of each group, in place
   Numbers are written with 17 significant digits (they read back as the same double).

2. builders/neuralfit/tests/data/lehmer_golden.txt: a transcription of the portable generator
   (state <- state * 397204094 mod 2^31 - 1, draw = state * 4.656612873077393e-10, Python's
   exact integers and IEEE double multiply) and of the shuffle (for m = n down to 2: draw u,
   j = int(m * u), exchange elements j and m - 1 when they differ). Lines:
       draws seed count statesum bitsum  after count draws from seed: the sum of the states and
                                         the sum mod 2^64 of the draws' IEEE bit patterns
       draw seed i state bits            the i-th draw (1-based) from seed, every 97th and the last
       shuffle seed n p0 .. pn-1         from seed, shuffles of 1, 2, .. 50 elements made one after
                                         the other with one generator, each of the identity 0 .. n-1

Usage: /usr/bin/python3 tools/refgen/neuralfit_math.py   (writes both files)
"""
import os
import struct

import numpy as np
from scipy.special import expit, log_softmax, softmax

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "builders", "neuralfit", "tests", "data")

MULTIPLIER = 397204094
MODULUS = 2147483647
SCALE = 4.656612873077393e-10
SEEDS = [1, 12345, 2 ** 31 - 2]
DRAWS = 10000


def g(x):
    return "%.17g" % x


def bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def activation_file():
    lines = []
    grid = [-1200.0, -1000.5, -1000.0, -745.0, -709.79, -709.782712893384, -709.78, -709.0,
            -700.0, -50.0, -36.7, -20.0, -5.5, -1.0, -0.25, -1e-10, 0.0, 1e-10, 0.25, 1.0, 3.0,
            5.5, 20.0, 36.7, 50.0, 700.0, 709.0, 709.78, 709.79, 1000.0]
    grid += list(np.linspace(-8.0, 8.0, 33))
    for x in grid:
        lines.append("expit %s %s" % (g(x), g(expit(x))))
    cases = [
        ([1], [0.3]),
        ([3], [2.0, 2.0, 2.0]),
        ([2, 3], [1.0, -1.0, 0.5, 0.25, -3.0]),
        ([3], [709.78, 709.7, -1000.0]),
        ([3], [-1000.5, -1001.0, -1200.0]),
        ([2, 2, 1], [709.79, -709.79, 1e-3, -1e-3, 42.0]),
        ([4], [-709.782712893384, 709.782712893384, 0.0, 1.5]),
        ([5, 2], [0.1, 0.2, 0.3, 0.4, 0.5, -20.0, 20.0]),
    ]
    for k, (groups, values) in enumerate(cases):
        sm, lsm = [], []
        start = 0
        for n in groups:
            part = np.array(values[start:start + n])
            sm += list(softmax(part))
            lsm += list(log_softmax(part))
            start += n
        lines.append("case %d %d %s %d %s" % (k, len(groups), " ".join(str(n) for n in groups),
                                              len(values), " ".join(g(v) for v in values)))
        lines.append("softmax %d %s" % (k, " ".join(g(v) for v in sm)))
        lines.append("logsoftmax %d %s" % (k, " ".join(g(v) for v in lsm)))
    return lines


class Lehmer:
    def __init__(self, seed):
        self.state = seed

    def draw(self):
        self.state = (self.state * MULTIPLIER) % MODULUS
        return self.state * SCALE


def shuffle(v, rng):
    for m in range(len(v), 1, -1):
        u = rng.draw()
        j = int(m * u)
        if j != m - 1:
            v[j], v[m - 1] = v[m - 1], v[j]


def lehmer_file():
    lines = []
    for seed in SEEDS:
        rng = Lehmer(seed)
        state_sum = 0
        bit_sum = 0
        samples = []
        for i in range(1, DRAWS + 1):
            u = rng.draw()
            state_sum += rng.state
            bit_sum = (bit_sum + bits(u)) % (1 << 64)
            if i % 97 == 0 or i == 1 or i == DRAWS:
                samples.append("draw %d %d %d %016x" % (seed, i, rng.state, bits(u)))
        lines.append("draws %d %d %d %d" % (seed, DRAWS, state_sum, bit_sum))
        lines += samples
    for seed in SEEDS:
        rng = Lehmer(seed)
        for n in range(1, 51):
            v = list(range(n))
            shuffle(v, rng)
            lines.append("shuffle %d %d %s" % (seed, n, " ".join(str(p) for p in v)))
    return lines


def write(name, lines):
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, name), "w") as f:
        f.write("\n".join(lines) + "\n")


write("activation_scipy.txt", activation_file())
write("lehmer_golden.txt", lehmer_file())
