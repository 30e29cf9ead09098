#!/usr/bin/python3
"""Hashes and order of compact sequences, computed in two's complement as the encoding defines
them, for 2,000 seeded random sequences of 1 to 31 items (codes up to 10^6, some negative).

Writes rules/seqbase/tests/data/seqbase_hashes.txt: one line per sequence
  <hash of NTSequence> <hash of PackedSequence> <pattern> <set sizes, comma-separated> <items, comma-separated>
then a line "order" followed by the sequence numbers sorted (stably) by their list of
(item, continues) pairs, continues being 0 for the last item of a set and 1 otherwise.
"""
import os
import random

NTFACTORS = [9587, 9601, 9613, 9619, 9623, 9619, 9623, 9629, 9631, 9643, 9649, 9661, 9677, 9679,
             9689, 9697, 9719, 9721, 9733, 9739, 9743, 9749, 9767, 9769, 9781, 9787, 9791, 9803,
             9811, 9817, 9829, 9833, 9839, 9851, 9857, 9859, 9871, 9883, 9887, 737279]
FACTORS = NTFACTORS[NTFACTORS.index(9631):]
assert len(FACTORS) == 32


def wrap(x, bits):
    x &= (1 << bits) - 1
    return x - (1 << bits) if x >= 1 << (bits - 1) else x


def pattern_of(sizes):
    p = 0
    for m in sizes:
        p <<= m
        p += 1
    return p


def hash_of(items, pattern, table, c0, c1):
    n = len(items)
    if n == 0:
        return 0
    if n == 1:
        return items[0]
    if n == 2:
        a = wrap(items[0] * c0 + items[1] * c1, 32)
        s = wrap(a << (pattern % 32), 32)
        h = wrap(s + a + 1, 32)
    else:
        acc = 0
        p = table[0]
        for j, item in enumerate(items):
            q = table[j + 1]
            acc = wrap(item * p * q + 2 * acc, 64)
            p = q
        h = wrap(wrap(acc, 32) * wrap(pattern, 32), 32)
    return h if h >= 0 else wrap(-h, 32)


def main():
    rng = random.Random(20261217)
    lines = []
    keys = []
    for _ in range(2000):
        n = rng.randint(1, 31)
        # Narrow codes now and then, so that equal prefixes and equal sequences occur.
        if rng.random() < 0.3:
            items = [rng.randint(-3, 3) for _ in range(n)]
        else:
            items = [rng.randint(-10**6 // 4, 10**6) for _ in range(n)]
        sizes = []
        left = n
        while left > 0:
            m = rng.randint(1, min(left, 4))
            sizes.append(m)
            left -= m
        pattern = pattern_of(sizes)
        nt = hash_of(items, pattern, NTFACTORS, 9829, 9817)
        packed = hash_of(items, pattern, FACTORS, 9887, 9883)
        lines.append("%d %d %d %s %s" % (nt, packed, pattern, ",".join(map(str, sizes)),
                                         ",".join(map(str, items))))
        ends = set()
        at = 0
        for m in sizes:
            at += m
            ends.add(at - 1)
        keys.append([(item, 0 if j in ends else 1) for j, item in enumerate(items)])
    order = sorted(range(len(keys)), key=lambda i: keys[i])
    out = os.path.join(os.path.dirname(__file__), "..", "..", "rules", "seqbase", "tests", "data",
                       "seqbase_hashes.txt")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")
        f.write("order " + " ".join(map(str, order)) + "\n")


if __name__ == "__main__":
    main()
