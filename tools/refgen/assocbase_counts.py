#!/usr/bin/env python3
"""Item-set counts by brute force for the association core's counting tests.

Writes (paths relative to the repository root):
  testdata/baskets.csv: 1,000 baskets over the items 1..40, one basket per line, items
    ascending and separated by commas (random.Random(20261217): sizes 1..8 uniform, items
    drawn without replacement with weights falling linearly from 40 to 1).
  rules/assocbase/tests/data/baskets_counts.txt: every item set of 1 to 4 items that occurs
    in some basket, one line "<count> <items separated by blanks>", ordered by size then
    items; counted with itertools.combinations and collections.Counter.
  rules/assocbase/tests/data/titanic_counts.txt: the same for testdata/titanic_transactions.csv
    (written by assocbase_titanic.R; every set of 1 to 4 items).
"""
import collections
import itertools
import random


def counts_of(baskets, longest):
    counter = collections.Counter()
    for b in baskets:
        for k in range(1, min(longest, len(b)) + 1):
            counter.update(itertools.combinations(b, k))
    return counter


def write_counts(path, counter):
    with open(path, "w") as out:
        for items in sorted(counter, key=lambda s: (len(s), s)):
            out.write("%d %s\n" % (counter[items], " ".join(str(i) for i in items)))


def main():
    rng = random.Random(20261217)
    items = list(range(1, 41))
    weights = [41 - i for i in items]
    baskets = []
    for _ in range(1000):
        size = rng.randint(1, 8)
        chosen = set()
        while len(chosen) < size:
            chosen.add(rng.choices(items, weights)[0])
        baskets.append(sorted(chosen))
    with open("testdata/baskets.csv", "w") as out:
        for b in baskets:
            out.write(",".join(str(i) for i in b) + "\n")
    write_counts("rules/assocbase/tests/data/baskets_counts.txt", counts_of(baskets, 4))

    titanic = []
    with open("testdata/titanic_transactions.csv") as f:
        next(f)
        for line in f:
            titanic.append(sorted(int(x) for x in line.strip().split(",")))
    write_counts("rules/assocbase/tests/data/titanic_counts.txt", counts_of(titanic, 4))


if __name__ == "__main__":
    main()
