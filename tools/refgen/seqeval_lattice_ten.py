#!/usr/bin/env python3
"""A ten-customer sequence lattice document and the answers of its queries, by brute force.

Ten customers' sequences of item sets (below) are counted by enumerating every sub-sequence of
every customer (each customer counted once per sequence); the sequences counted at least twice
form the lattice: N = 10, <(1)> 6, <(2)> 5, <(3)> 4, <(1)(2)> 3, <(1)(3)> 2, <(1 2)> 2 (the
script stops when the counts differ). One lattice document is written from the format rules
of the sequence lattice document, item ids deliberately not equal to the item codes:
  scoring/plugins/seqeval/tests/data/sequence_lattice_ten.xml
and, for a table of record options (the option names, defaults and checks of the sequence
model), the answers computed from the counts alone:
  scoring/plugins/seqeval/tests/data/sequence_lattice_ten_answers.txt
Format: "case <options>" (name=value pairs joined by ";", "-" for none), "target <name>", then
one line per predicted item, best first: "item <code> <support> <confidence> <cause>" (numbers
"%.17g").

Queries (N customers, c() a count, S and E stored sequences):
  no item set in the input: every one-item sequence <(x)>, support = confidence = c / N,
    cause 1;
  currentItems of input I: for every non-empty S contained in I with its last set inside I's
    last set, every x outside I's last set with E = S with x joined to its last set stored;
  futureItems of I with L sets: for t = 0 (only, without "fromCurrent") .. L - 1, the first
    L - t sets K of I: for every non-empty S contained in K with its last set inside K's last
    set, every x outside the last t sets of I with E = S followed by the set (x) stored;
  each candidate has support c(E) / N, confidence c(E) / c(S), cause c(E) / c(<(x)>); per item
  the highest confidence, then the highest support; sorted by confidence (descending), then
  item code (descending), cut to maxReturn (20 when absent or below 0).
"""
import itertools
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scoring", "plugins", "seqeval", "tests",
                   "data")
CUSTOMERS = [
    [(1,), (2,)], [(1,), (2,)], [(1,), (2, 3)], [(1, 2)], [(1, 2), (3,)],
    [(1,)], [(3,)], [(3,)], [(4,)], [(5,)],
]
MIN_COUNT = 2
EXPECTED = {(): 10, ((1,),): 6, ((2,),): 5, ((3,),): 4, ((1,), (2,)): 3, ((1,), (3,)): 2, ((1, 2),): 2}
# Item ids of the document: id 1 is item 3, id 2 item 1, id 3 item 2.
ITEM_IDS = {3: 1, 1: 2, 2: 3}
DEFAULT_MAX = 20


def subsequences(customer):
    """Every sequence contained in the customer's: a non-empty subset of some of its sets."""
    out = set()
    choices = [[()] + [c for k in range(1, len(s) + 1) for c in itertools.combinations(s, k)] for s in customer]
    for pick in itertools.product(*choices):
        out.add(tuple(p for p in pick if p))
    return out


def count():
    counts = {}
    for customer in CUSTOMERS:
        for s in subsequences(customer):
            counts[s] = counts.get(s, 0) + 1
    stored = {s: c for s, c in counts.items() if c >= MIN_COUNT}
    if stored != EXPECTED:
        raise ValueError("the customers do not give the lattice: %r" % stored)
    return stored


def size(seq):
    return sum(len(s) for s in seq)


STORED = count()
N = STORED[()]
ITEMS = sorted(s[0][0] for s in STORED if size(s) == 1)


def adjacency(seq):
    """(item, position) of every stored one-item extension: the item joins set p / 2 (p even)
    or forms a new set before set (p - 1) / 2 (p odd)."""
    pairs = set()
    for e in STORED:
        for i, s in enumerate(e):
            for x in s:
                rest = tuple(y for y in s if y != x)
                smaller = e[:i] + ((rest,) if rest else ()) + e[i + 1:]
                if smaller == seq:
                    pairs.add((x, 2 * i + (0 if rest else 1)))
    return sorted(pairs)


def document():
    largest = max(size(s) for s in STORED)
    sets = sorted({s for seq in STORED for s in seq}, key=lambda s: (len(s), s))
    set_id = {s: i + 1 for i, s in enumerate(sets)}
    lines = ['<?xml version="1.0" encoding="UTF-8" ?>',
             '<SequentialAssociationLattice version="1.2.1">',
             '<Header copyright="reference" description="ten customers"/>',
             '<SeqAssociationLattice>',
             '<SeqInputStats numberOfTransactions="%d" maxSequenceSize="%d" numberOfItems="%d" numberOfSets="%d" '
             'numberOfSequences="%d"/>' % (N, largest, len(ITEMS), len(sets), len(STORED))]
    for code in sorted(ITEMS, key=lambda x: ITEM_IDS[x]):
        lines.append('<Item id="%d" value="%d"/>' % (ITEM_IDS[code], code))
    for s in sets:
        lines.append('<Itemset id="%d" numberOfItems="%d">' % (set_id[s], len(s)))
        lines += ['<ItemRef itemRef="%d"/>' % ITEM_IDS[x] for x in s]
        lines.append('</Itemset>')
    number = 0
    for k in range(largest + 1):
        level = sorted((s for s in STORED if size(s) == k), key=lambda s: (-STORED[s], s))
        lines.append('<LatticeLevel level="%d" numberOfSequences="%d">' % (k, len(level)))
        for seq in level:
            number += 1
            lines.append('<Sequence id="%d" occurrence="%d" numberOfSets="%d">' % (number, STORED[seq], len(seq)))
            lines += ['<ItemsetRef itemsetRef="%d"/>' % set_id[s] for s in seq]
            pairs = adjacency(seq)
            lines.append('<SeqAdjacentList numberOfAdjacentItems="%d">' % len(pairs))
            lines += ['<AdjacentItem itemRef="%d" position="%d"/>' % (ITEM_IDS[x], p) for x, p in pairs]
            lines.append('</SeqAdjacentList>')
            lines.append('</Sequence>')
        lines.append('</LatticeLevel>')
    lines += ['</SeqAssociationLattice>', '</SequentialAssociationLattice>']
    return "\n".join(lines) + "\n"


def parse(text):
    """Item sets in parentheses, items as runs of digits; times in brackets skipped."""
    sets, current, digits, inside, in_time = [], set(), "", False, False
    for ch in text + "\0":
        if inside and not in_time and ch.isdigit():
            digits += ch
            continue
        if digits:
            current.add(int(digits))
            digits = ""
        if not inside:
            if ch == "(":
                inside = True
        elif in_time:
            in_time = ch != "]"
        elif ch == "[":
            in_time = True
        elif ch in ")\0":
            sets.append(tuple(sorted(current)))
            current, inside = set(), False
    return sets


def ends_in(seq, sets):
    """Whether seq is contained in sets with its last set inside the last of them."""
    if not seq or not sets or not set(seq[-1]) <= set(sets[-1]):
        return False
    i = 0
    for s in sets[:-1]:
        if i < len(seq) - 1 and set(seq[i]) <= set(s):
            i += 1
    return i == len(seq) - 1


def offer(best, x, s, e):
    cand = (STORED[e] / STORED[s], STORED[e] / N, STORED[e] / STORED[((x,),)] if ((x,),) in STORED else 0.0)
    if x not in best or cand[:2] > best[x][:2]:
        best[x] = cand


def answer(options):
    o = dict(options)
    kind = "futureItems" if o.get("returnType") == "futureItems" else "currentItems"
    limit = int(o["maxReturn"]) if o.get("maxReturn") else DEFAULT_MAX
    if limit < 0:
        limit = DEFAULT_MAX
    sets = parse(o["sequence"]) if o.get("sequence") else []
    best = {}
    if not sets:
        for x in ITEMS:
            best[x] = (STORED[((x,),)] / N, STORED[((x,),)] / N, 1.0)
    elif kind == "currentItems":
        for s in STORED:
            if ends_in(s, sets):
                for x in ITEMS:
                    e = s[:-1] + (tuple(sorted(s[-1] + (x,))),)
                    if x not in sets[-1] and e in STORED:
                        offer(best, x, s, e)
    else:
        for t in range(len(sets) if "fromCurrent" in o else 1):
            kept, later = sets[:len(sets) - t], {x for s in sets[len(sets) - t:] for x in s}
            for s in STORED:
                if ends_in(s, kept):
                    for x in ITEMS:
                        e = s + ((x,),)
                        if x not in later and e in STORED:
                            offer(best, x, s, e)
    ranked = sorted(best.items(), key=lambda e: (-e[1][0], -e[0]))[:max(limit, 0)]
    return kind, ["item %d %.17g %.17g %.17g" % (x, v[1], v[0], v[2]) for x, v in ranked]


CASES = [
    [],
    [("maxReturn", "2")],
    [("maxReturn", "0")],
    [("maxReturn", "-1")],
    [("returnType", "futureItems"), ("sequence", "1 2")],
    [("sequence", "(1)")],
    [("sequence", "(1)"), ("returnType", "futureItems")],
    [("sequence", "(1)"), ("returnType", "FutureItems")],
    [("sequence", "(2)")],
    [("sequence", "(1 2)")],
    [("sequence", "(1 2)"), ("returnType", "futureItems")],
    [("sequence", "(3 2)(1 3)")],
    [("sequence", "(1)(2)"), ("returnType", "futureItems")],
    [("sequence", "(1)(2)"), ("returnType", "futureItems"), ("fromCurrent", "0")],
    [("sequence", "(1)(3)"), ("returnType", "futureItems"), ("fromCurrent", "no")],
    [("sequence", "(2)(1)"), ("returnType", "futureItems"), ("fromCurrent", "1"), ("maxReturn", "1")],
    [("sequence", "(1)(1)(2)"), ("returnType", "futureItems"), ("fromCurrent", "1")],
    [("sequence", "(4)(1[2.5])"), ("returnType", "futureItems")],
    [("sequence", "(1)(4)"), ("returnType", "futureItems"), ("fromCurrent", "1")],
    [("sequence", "(1)(4)")],
    [("sequence", "()"), ("returnType", "futureItems")],
]


def main():
    with open(os.path.join(OUT, "sequence_lattice_ten.xml"), "w") as f:
        f.write(document())
    lines = []
    for case in CASES:
        lines.append("case " + (";".join("%s=%s" % kv for kv in case) if case else "-"))
        kind, body = answer(case)
        lines.append("target " + kind)
        lines += body
    with open(os.path.join(OUT, "sequence_lattice_ten_answers.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
