#!/usr/bin/python3
"""Golden results of the level-1 BLAS kernels, from the reference BLAS of Debian
(package libblas3, /usr/lib/x86_64-linux-gnu/blas/libblas.so.3) called through ctypes:
dasum, daxpy, dcopy, ddot, dnrm2, drot, drotg, dscal, dswap, idamax.

Usage: /usr/bin/python3 tools/refgen/blas1_golden.py > foundation/statbase/tests/data/blas1_golden.txt

Every number is written as the 16 hex digits of its IEEE bit pattern, so that the file is
read back exactly and independently of any locale. A line is
    routine n incx incy P params... X x... Y y... XO x-after... YO y-after... R result...
(sections that a routine does not use are empty).
"""
import ctypes
import math
import random
import struct

LIB = ctypes.CDLL("/usr/lib/x86_64-linux-gnu/blas/libblas.so.3")
c_int_p = ctypes.POINTER(ctypes.c_int)
c_dbl_p = ctypes.POINTER(ctypes.c_double)
LIB.ddot_.restype = ctypes.c_double
LIB.dasum_.restype = ctypes.c_double
LIB.dnrm2_.restype = ctypes.c_double
LIB.idamax_.restype = ctypes.c_int


def bits(x):
    return "%016x" % struct.unpack("<Q", struct.pack("<d", x))[0]


def arr(values):
    return (ctypes.c_double * max(len(values), 1))(*values)


def ival(v):
    return ctypes.byref(ctypes.c_int(v))


def dval(v):
    return ctypes.byref(ctypes.c_double(v))


def storage_len(n, inc):
    return 0 if n <= 0 else 1 + (n - 1) * abs(inc)


rng = random.Random(20261216)


def value():
    r = rng.random()
    if r < 0.08:
        return 0.0
    if r < 0.12:
        return float(rng.randint(-5, 5))
    return rng.uniform(-1.0, 1.0) * 10.0 ** rng.randint(-4, 4)


def vec(n, inc):
    return [value() for _ in range(storage_len(n, inc))]


def emit(name, n, incx, incy, params, x, y, xo, yo, result):
    parts = [name, str(n), str(incx), str(incy), "P"] + [bits(v) for v in params]
    parts += ["X"] + [bits(v) for v in x] + ["Y"] + [bits(v) for v in y]
    parts += ["XO"] + [bits(v) for v in xo] + ["YO"] + [bits(v) for v in yo]
    parts += ["R"] + [bits(v) for v in result]
    print(" ".join(parts))


SIZES = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 17, 31]
PAIR_INCS = [(1, 1), (2, 1), (-1, 2)]

print("# Reference BLAS results (Debian libblas3) made by tools/refgen/blas1_golden.py; do not edit.")

for n in SIZES:
    # One-vector routines at unit stride.
    x = vec(n, 1)
    a = arr(x)
    emit("dasum", n, 1, 0, [], x, [], [], [], [LIB.dasum_(ival(n), a, ival(1))])
    emit("dnrm2", n, 1, 0, [], x, [], [], [], [LIB.dnrm2_(ival(n), a, ival(1))])
    emit("idamax", n, 1, 0, [], x, [], [], [], [float(LIB.idamax_(ival(n), a, ival(1)))])
    alpha = value() or 1.5
    a = arr(x)
    LIB.dscal_(ival(n), dval(alpha), a, ival(1))
    emit("dscal", n, 1, 0, [alpha], x, [], list(a)[: len(x)], [], [])

    for incx, incy in PAIR_INCS:
        x = vec(n, incx)
        y = vec(n, incy)
        ax, ay = arr(x), arr(y)
        emit("ddot", n, incx, incy, [], x, y, [], [], [LIB.ddot_(ival(n), ax, ival(incx), ay, ival(incy))])
        alpha = value() or -0.75
        ax, ay = arr(x), arr(y)
        LIB.daxpy_(ival(n), dval(alpha), ax, ival(incx), ay, ival(incy))
        emit("daxpy", n, incx, incy, [alpha], x, y, [], list(ay)[: len(y)], [])
        ax, ay = arr(x), arr(y)
        LIB.dcopy_(ival(n), ax, ival(incx), ay, ival(incy))
        emit("dcopy", n, incx, incy, [], x, y, [], list(ay)[: len(y)], [])
        ax, ay = arr(x), arr(y)
        LIB.dswap_(ival(n), ax, ival(incx), ay, ival(incy))
        emit("dswap", n, incx, incy, [], x, y, list(ax)[: len(x)], list(ay)[: len(y)], [])
        theta = rng.uniform(0.0, 6.283185307179586)
        c, s = math.cos(theta), math.sin(theta)
        ax, ay = arr(x), arr(y)
        LIB.drot_(ival(n), ax, ival(incx), ay, ival(incy), dval(c), dval(s))
        emit("drot", n, incx, incy, [c, s], x, y, list(ax)[: len(x)], list(ay)[: len(y)], [])

# Values that stress the scaling of the norm.
for x in ([3.0, 4.0], [1e300, 1e300], [1e-300, 1e-300, 0.0, 2e-300], [0.0, 0.0, 0.0],
          [1e154, -1e154, 3.0], [5.0, 0.0, -12.0]):
    emit("dnrm2", len(x), 1, 0, [], x, [], [], [], [LIB.dnrm2_(ival(len(x)), arr(x), ival(1))])

# Givens rotations.
pairs = [(0.0, 0.0), (0.0, 2.0), (0.0, -2.0), (4.0, -3.0), (3.0, 0.0), (-3.0, 0.0), (2.0, -2.0),
         (-2.0, 2.0), (1.0, 2.0), (-7.0, 2.0), (2.0, -7.0), (1e-3, 5e2), (5e2, 1e-3), (1e150, 3e150)]
pairs += [(value(), value()) for _ in range(40)]
for a0, b0 in pairs:
    a, b, c, s = (ctypes.c_double(a0), ctypes.c_double(b0), ctypes.c_double(0.0), ctypes.c_double(0.0))
    LIB.drotg_(ctypes.byref(a), ctypes.byref(b), ctypes.byref(c), ctypes.byref(s))
    emit("drotg", 1, 0, 0, [a0, b0], [], [], [], [], [a.value, b.value, c.value, s.value])
