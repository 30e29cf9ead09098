#!/usr/bin/python3
"""Reference solutions of the generalized symmetric eigenproblem H x = lambda E x from SciPy
(Debian package python3-scipy): scipy.linalg.eigh(H, E), eigenvalues in decreasing order,
eigenvectors (normalized so that x' E x = 1) as the rows of "<name>_vectors".

Usage: /usr/bin/python3 tools/refgen/eigen_generalized_golden.py \
           > foundation/statbase/tests/data/eigen_generalized_golden.txt

A record is a line "name count v1 v2 ...", each value the 16 hex digits of its IEEE bit
pattern; matrices are written by rows.
"""
import struct

import numpy as np
import scipy.linalg


def put(name, values):
    values = [float(v) for v in np.asarray(values).ravel()]
    hexes = ["%016x" % struct.unpack(">Q", struct.pack(">d", v))[0] for v in values]
    print(name, len(values), " ".join(hexes))


print("# Made by tools/refgen/eigen_generalized_golden.py; do not edit.")

h = np.array([[4.0, 1.5, -2.0, 0.5, 1.0, -0.75],
              [1.5, 3.0, 0.25, -1.0, 2.0, 0.5],
              [-2.0, 0.25, -1.5, 1.25, 0.0, 3.0],
              [0.5, -1.0, 1.25, 2.5, -0.5, 1.0],
              [1.0, 2.0, 0.0, -0.5, -3.0, 0.75],
              [-0.75, 0.5, 3.0, 1.0, 0.75, 1.0]])
# E = M'M + I/2 for a fixed M: positive definite and far from diagonal.
m = np.array([[1.0, 0.5, -0.25, 0.0, 0.75, 0.25],
              [0.0, 1.25, 0.5, -0.5, 0.0, 0.5],
              [0.25, 0.0, 1.0, 0.75, -0.5, 0.0],
              [-0.5, 0.25, 0.0, 1.5, 0.25, -0.25],
              [0.0, 0.5, 0.25, 0.0, 1.0, 0.75],
              [0.75, 0.0, -0.5, 0.25, 0.0, 1.25]])
e = m.T @ m + 0.5 * np.eye(6)
w, v = scipy.linalg.eigh(h, e)
order = np.argsort(-w)
put("gen_h", h)
put("gen_e", e)
put("gen_values", w[order])
put("gen_vectors", v[:, order].T)
