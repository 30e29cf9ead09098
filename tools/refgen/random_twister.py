#!/usr/bin/python3
"""Golden sequences of the Mersenne twister seeded by an array, from CPython's random module
(Debian's /usr/bin/python3): random.Random.seed(n) with a positive int n seeds MT19937 with the
reference init_by_array, using the 32-bit chunks of n (least significant first) as keys;
getrandbits(32) is genrand_int32 and random() is genrand_res53.

Usage: /usr/bin/python3 tools/refgen/random_twister.py > foundation/statbase/tests/data/twister_golden.txt

Lines:
    array k0 k1 ...              keys of the next case (hex)
    int32 i v                    the i-th 32-bit output (1-based) after seeding by those keys
    res53 i bits                 the i-th 53-bit real (1-based; hex IEEE bits) for those keys
    seed x bits k0 k1 k2         a double seed (hex bits) and the three keys that encode it
Also the first values of the congruential generator state <- state * 397204094 mod 2^31 - 1:
    lcg seed i state             the i-th state after starting from seed
"""
import math
import random
import struct


def bits(x):
    return "%016x" % struct.unpack("<Q", struct.pack("<d", x))[0]


def seeded(keys):
    # random.seed drops leading zero chunks, so the last key must not be 0.
    assert keys and keys[-1] != 0
    n = 0
    for i, k in enumerate(keys):
        n |= k << (32 * i)
    r = random.Random()
    r.seed(n)
    return r


def double_keys(x):
    # |x| = e * 2^exp with 0.5 <= e < 1 (math.frexp); n counts the halvings (|x| >= 1) or the
    # doublings (|x| < 1) that bring |x| to e.
    m = abs(x)
    e, exp = math.frexp(m)
    n = exp if m >= 1 else -exp
    k0 = 8 * n + (4 if m >= 1 else 0) + (2 if x < 0 else 0) + (1 if x == 0 else 0)
    k1 = int(e * 2 ** 26)
    k2 = int((e * 2 ** 26 - k1) * 2 ** 27)
    return [k0, k1, k2]


PICKS = [1, 2, 3, 4, 5, 6, 7, 8, 100, 312, 623, 624, 625, 626, 1000, 1248, 1249, 5000]

print("# MT19937 reference sequences from CPython's random module, made by tools/refgen/random_twister.py; do not edit.")
for keys in ([0x123, 0x234, 0x345, 0x456], [1], [0xFFFFFFFF, 7]):
    print("array " + " ".join("%x" % k for k in keys))
    r = seeded(keys)
    out = [r.getrandbits(32) for _ in range(max(PICKS))]
    for i in PICKS:
        print("int32 %d %d" % (i, out[i - 1]))
    r = seeded(keys)
    out = [r.random() for _ in range(700)]
    for i in (1, 2, 3, 311, 312, 313, 700):
        print("res53 %d %s" % (i, bits(out[i - 1])))

for x in (0.1, 12345.678, -1234.5678, 3e-300, 1e300, 2147483648.5, 7.25e9 + 0.125):
    keys = double_keys(x)
    print("seed %s %d %d %d" % (bits(x), keys[0], keys[1], keys[2]))
    r = seeded(keys)
    out = [r.random() for _ in range(320)]
    for i in (1, 2, 320):
        print("res53 %d %s" % (i, bits(out[i - 1])))

for seed in (1, 2147483646, 123456789):
    s = seed
    for i in range(1, 1001):
        s = s * 397204094 % 2147483647
        if i in (1, 2, 3, 1000):
            print("lcg %d %d %d" % (seed, i, s))
