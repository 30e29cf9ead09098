#!/usr/bin/python3
"""Current and future item predictions for every customer and every prefix, by a transcription
of the sub-sequence search and the prediction rules over brute-force counts.

Reads testdata/sequences.csv and rules/seqbase/tests/data/seqbase_sequence_counts.txt (both from
seqbase_customers.py), keeps the sequences counted by at least 6 of the 300 customers, links each
to its stored one-item extensions, and writes rules/seqbase/tests/data/seqbase_predictions.txt:
  input <customer> <prefix sets>
  <kind> <item> <support> <confidence> <cause> ...   (kind current, future-end or future-all;
                                                     at most 8 predictions, best first)
"""
import bisect
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
DATA = os.path.join(ROOT, "rules", "seqbase", "tests", "data")
MIN_COUNT = 6
MAX_ITEMS = 8


def key(seq):
    """The compact order: the list of (item, continues) pairs."""
    return [(x, 0 if i == len(s) - 1 else 1) for s in seq for i, x in enumerate(s)]


def extend(seq, x, p):
    k = p // 2
    if p % 2 == 0:
        s = list(seq[k])
        s.insert(bisect.bisect_right(s, x), x)
        return seq[:k] + (tuple(s),) + seq[k + 1:]
    return seq[:k] + ((x,),) + seq[k:]


def size(seq):
    return sum(len(s) for s in seq)


class Lattice:
    def __init__(self, counts):
        self.counts = counts
        self.largest = max(size(s) for s in counts)
        items = sorted(s[0][0] for s in counts if size(s) == 1)
        self.links = {}
        for seq in counts:
            pairs = []
            if size(seq) < self.largest:
                n = len(seq)
                for x in items:
                    for p in range(0, 2 * n + 2):
                        if p == 2 * n and n > 0 or (p % 2 == 0 and p // 2 >= n):
                            continue
                        if extend(seq, x, p) in counts:
                            pairs.append((x, p))
            self.links[seq] = pairs

    def subsequences(self, sets, t):
        kept = len(sets) - t
        if kept <= 0:
            return []
        filtered = []
        last_kept = False
        for s in sets[:kept]:
            f = [x for x in s if ((x,),) in self.counts]
            last_kept = bool(f)
            if f:
                filtered.append(f)
        if not last_kept:
            return []
        m = len(filtered)
        total = sum(len(f) for f in filtered)
        out, result = [], set()

        def append(seq):
            if seq not in result:
                result.add(seq)
                out.append(seq)

        if self.largest <= 2:
            for x in filtered[-1]:
                append(((x,),))
            return out
        anchored = [dict() for _ in range(m)]
        for x in filtered[-1]:
            append(((x,),))
            anchored[m - 1][((x,),)] = True

        def last_holding(x, limit):
            for b in range(limit - 1, -1, -1):
                if x in filtered[b]:
                    return b
            return -1

        for a in range(m - 1, -1, -1):
            while anchored[a]:
                s = min(anchored[a], key=key)
                if size(s) < total and len(s) <= m and size(s) < self.largest and self.links.get(s):
                    for x, p in self.links[s]:
                        if p not in (0, 1):
                            continue
                        if p == 1:
                            b = last_holding(x, a)
                        else:
                            b = a if last_holding(x, a + 1) == a else -1
                        if b < 0:
                            continue
                        e = extend(s, x, p)
                        if len(e) <= m and size(e) <= total and size(e) <= self.largest:
                            append(e)
                        anchored[b].setdefault(e, True)
                del anchored[a][s]
        return out

    def offer(self, best, s, x, p):
        e = extend(s, x, p)
        if e not in self.counts:
            return
        n = self.counts[()]
        c = self.counts[e]
        cand = (c / n, c / self.counts[s], c / self.counts[((x,),)] if ((x,),) in self.counts else 0.0)
        if x not in best:
            best[x] = cand
        elif cand[1] > best[x][1]:
            best[x] = cand
        elif cand[1] == best[x][1] and cand[0] > best[x][0]:
            best[x] = (cand[0], best[x][1], cand[2])

    @staticmethod
    def finish(best):
        rows = [(x,) + best[x] for x in sorted(best)]
        rows.sort(key=lambda r: (-r[2], -r[0]))
        return rows[:MAX_ITEMS]

    def current(self, sets):
        best = {}
        last = sets[-1]
        for s in self.subsequences(sets, 0):
            for x, p in self.links.get(s, []):
                if p == 2 * len(s) - 2 and x not in last:
                    self.offer(best, s, x, p)
        return self.finish(best)

    def future(self, sets, only_end):
        best = {}
        for t in range(1 if only_end else len(sets)):
            later = set(x for s in sets[len(sets) - t:] for x in s)
            for s in self.subsequences(sets, t):
                for x, p in self.links.get(s, []):
                    if p == 2 * len(s) + 1 and x not in later:
                        self.offer(best, s, x, p)
        return self.finish(best)


def main():
    counts = {(): 300}
    with open(os.path.join(DATA, "seqbase_sequence_counts.txt")) as f:
        for line in f:
            c, t = line.rstrip("\n").split("\t")
            if int(c) >= MIN_COUNT:
                counts[tuple(tuple(int(x) for x in s.split()) for s in t.split("|"))] = int(c)
    lattice = Lattice(counts)
    customers = {}
    with open(os.path.join(ROOT, "testdata", "sequences.csv")) as f:
        next(f)
        for line in f:
            c, t, x = map(int, line.split(","))
            customers.setdefault(c, {}).setdefault(t, []).append(x)
    out = []
    for c in sorted(customers):
        sets = [tuple(sorted(customers[c][t])) for t in sorted(customers[c])]
        for length in range(1, len(sets) + 1):
            prefix = sets[:length]
            out.append("input %d %s" % (c, "|".join(",".join(map(str, s)) for s in prefix)))
            for kind, rows in (("current", lattice.current(prefix)), ("future-end", lattice.future(prefix, True)),
                               ("future-all", lattice.future(prefix, False))):
                out.append(kind + "".join(" %d %r %r %r" % r for r in rows))
    with open(os.path.join(DATA, "seqbase_predictions.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
