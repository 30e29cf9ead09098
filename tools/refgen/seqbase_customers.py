#!/usr/bin/python3
"""300 seeded customer sequences and, by brute force, how many customers contain each sequence
of up to 4 items.

Writes testdata/sequences.csv (customer,time,item; each customer 1 to 6 sets at increasing
times, each set 1 to 3 distinct items of 10) and
rules/seqbase/tests/data/seqbase_sequence_counts.txt: one line per sequence that some customer
contains, "<count>\t<sets>", the sets separated by "|" and their items (ascending) by blanks.
A customer contains <S1 ... Sk> when it has sets C_i1, ..., C_ik with i1 < ... < ik and each
Sj a subset of C_ij.
"""
import itertools
import os
import random

MAX_ITEMS = 4
ROOT = os.path.join(os.path.dirname(__file__), "..", "..")


def customers():
    rng = random.Random(99)
    result = []
    for _ in range(300):
        time = 0
        sets = []
        for _ in range(rng.randint(1, 6)):
            time += rng.randint(1, 5)
            sets.append((time, tuple(sorted(rng.sample(range(1, 11), rng.randint(1, 3))))))
        result.append(sets)
    return result


def subsequences(sets, limit):
    """Every sequence of at most limit items formed from non-empty subsets of increasing sets."""
    found = set()

    def extend(start, prefix, size):
        if prefix:
            found.add(tuple(prefix))
        for i in range(start, len(sets)):
            items = sets[i]
            for m in range(1, min(len(items), limit - size) + 1):
                for subset in itertools.combinations(items, m):
                    extend(i + 1, prefix + [subset], size + m)

    extend(0, [], 0)
    return found


def contains(sets, sequence):
    # Matching each set of the sequence at the earliest possible customer set is optimal.
    at = 0
    for wanted in sequence:
        while at < len(sets) and not set(wanted) <= set(sets[at]):
            at += 1
        if at == len(sets):
            return False
        at += 1
    return True


def main():
    data = customers()
    with open(os.path.join(ROOT, "testdata", "sequences.csv"), "w") as f:
        f.write("customer,time,item\n")
        for c, sets in enumerate(data):
            for time, items in sets:
                for item in items:
                    f.write("%d,%d,%d\n" % (c + 1, time, item))
    itemsets = [[items for _, items in sets] for sets in data]
    candidates = set()
    for sets in itemsets:
        candidates |= subsequences(sets, MAX_ITEMS)
    lines = []
    for sequence in sorted(candidates):
        count = sum(1 for sets in itemsets if contains(sets, sequence))
        lines.append("%d\t%s" % (count, "|".join(" ".join(map(str, s)) for s in sequence)))
    with open(os.path.join(ROOT, "rules", "seqbase", "tests", "data", "seqbase_sequence_counts.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
