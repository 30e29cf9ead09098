#!/usr/bin/env python3
"""Association lattice documents and the answers of their queries, by brute force.

Twenty transactions over the item codes 3, 7, 9 and 12 (below) are counted by enumerating
every item set of every transaction; the sets counted at least twice (support 0.1) form the
lattice. Two lattice documents are written from the format rules of the association lattice
document, one under the Apriori header and one under the CARMA header with a mapped value per
item:
  scoring/plugins/assoceval/tests/data/lattice_small_apriori.xml
  scoring/plugins/assoceval/tests/data/lattice_small_carma.xml
and, for a table of query options (the option names, defaults and checks of the lattice
model), the answers computed from the counts alone:
  scoring/plugins/assoceval/tests/data/lattice_small_answers.txt
Format: "case <options>" (name=value pairs joined by ";", "-" for none) followed by its answer:
"items" or "rules" (the kind), then one line per element, "item <code> <support>
<confidence> <lift>" or "rule <antecedent> <consequent> <support> <confidence> <lift>" (codes
joined by ",", "-" for none; numbers "%.17g").

Queries (N transactions, c() a count):
  items, no basket: every single item, support = confidence = c / N, lift 1;
  items, basket B: for every item x outside B and every non-empty frequent subset P of B with
    P + x frequent, confidence c(P + x) / c(P); per item the best, with support c(P + x) / N
    and lift confidence / c(x) * N;
  rules: A => S - A for frequent S and A a proper subset of S (the empty set included), with
    support c(S) / N, confidence c(S) / c(A), lift confidence / c(S - A) * N, filtered by the
    options;
  itemSpecials: the rules with one-item consequents (any conHas dropped), sorted, each
    consequent item once with its first rule's measures.
Items are sorted by confidence (descending), then code; rules by the orderBy key ('C'
confidence then support, 'S' support then confidence, 'L' lift then confidence, descending),
then antecedent, then consequent (fewer items first, then by codes). Cut to maxNumResult.
"""
import itertools
import os

OUT = "scoring/plugins/assoceval/tests/data/"
CODES = [3, 7, 9, 12]
NAMES = {3: "three", 7: "seven", 9: "nine", 12: "twelve"}
TRANSACTIONS = [
    [3, 7, 9], [3, 9], [3, 9, 12], [3], [7, 12], [3, 7], [9, 12], [3, 9], [3, 7, 9, 12], [12],
    [3, 12], [7, 9], [3, 9], [9], [3, 7, 12], [3], [7], [3, 9, 12], [9, 12], [3, 7, 9],
]
MIN_COUNT = 2
# Whether an item's best confidence reached by two supports stops the reference (its support
# would depend on the search order); the benchmark's timing runs switch it off.
CHECK_TIES = True

N = 0
counts, frequent, items, item_id, longest = {}, {}, [], {}, 0


def load(transactions, min_count):
    """Counts every item set of the transactions and keeps those counted min_count times."""
    global N, counts, frequent, items, item_id, longest
    N = len(transactions)
    counts = {(): N}
    for t in transactions:
        for k in range(1, len(t) + 1):
            for s in itertools.combinations(sorted(t), k):
                counts[s] = counts.get(s, 0) + 1
    frequent = {s: c for s, c in counts.items() if c >= min_count}
    longest = max(len(s) for s in frequent)
    items = sorted(s[0] for s in frequent if len(s) == 1)
    item_id = {code: i + 1 for i, code in enumerate(items)}


load(TRANSACTIONS, MIN_COUNT)


def adjacent(s):
    return [x for x in items if x not in s and tuple(sorted(s + (x,))) in frequent]


def document(carma):
    kind = "Carma" if carma else "Apriori"
    lines = ['<?xml version="1.0" encoding="UTF-8" ?>',
             '<!DOCTYPE AssocLattice SYSTEM "associationmodellattice.dtd">',
             '<AssocLattice version="1.0">',
             '<Header copyright="reference" description="Lattice from %s model for association rules">' % kind,
             '<Application name="reference" version="1.1"/>', '</Header>',
             '<DataDictionary numberOfFields="1">', '<DataField name="item" optype="categorical"/>',
             '</DataDictionary>', '<AssociationModelLattice>',
             '<AssocInputStats numberOfTransactions="%d" minimumSupport="0.1" lengthLimit="%d" numberOfItems="%d" '
             'numberOfItemsets="%d"/>' % (N, longest, len(items), len(frequent))]
    for code in items:
        mapped = ' mappedValue="%s"' % NAMES[code] if carma else ""
        lines.append('<Item id="%d" value="%d" count="%d"%s/>' % (item_id[code], code, counts[(code,)], mapped))
    number = 0
    for k in range(longest + 1):
        level = sorted(s for s in frequent if len(s) == k)
        lines.append('<LatticeLevel level="%d" numberOfSets="%d">' % (k, len(level)))
        for s in level:
            number += 1
            lines.append('<Itemset id="%d" count="%d" support="%.15g" numberOfItems="%d">'
                         % (number, frequent[s], frequent[s] / N, k))
            lines += ['<ItemRef itemRef="%d"/>' % item_id[x] for x in s]
            adj = adjacent(s)
            if adj:
                lines.append('<AdjacentList numberOfItems="%d">' % len(adj))
                lines += ['<ItemRef itemRef="%d"/>' % item_id[x] for x in adj]
                lines.append('</AdjacentList>')
            else:
                lines.append('<AdjacentList numberOfItems="0"/>')
            lines.append('</Itemset>')
        lines.append('</LatticeLevel>')
    lines += ['</AssociationModelLattice>', '</AssocLattice>']
    return "\n".join(lines) + "\n"


def code_list(text):
    """Runs of digits; a piece without digits adds nothing; ascending, each once."""
    out, current = set(), ""
    for ch in text + ",":
        if ch.isdigit():
            current += ch
        else:
            if current:
                out.add(int(current))
            current = ""
    return tuple(sorted(out))


def options_of(opts):
    o = dict(opts)

    def real(name, default):
        return float(o[name]) if name in o else default

    def given(name):
        return name in o and o[name] != ""

    p = {"returnType": o.get("returnType", "items")}
    p["minSupp"] = real("minSupp", 0.0)
    if p["minSupp"] < 0 or p["minSupp"] > 1:
        p["minSupp"] = 0.0
    p["max"] = int(o["maxNumResult"]) if "maxNumResult" in o else 1000
    if p["max"] < 1 or p["max"] > 1000:
        p["max"] = 1000
    p["antIn"] = code_list(o["antIn"]) if given("antIn") else None
    if p["returnType"] not in ("itemSpecials", "rules"):
        p["returnType"] = "items"
        return p
    p["minConf"] = real("minConf", 0.0001)
    if p["minConf"] < 0 or p["minConf"] > 1:
        p["minConf"] = 0.0001
    p["minLift"] = max(real("minLift", 0.0), 0.0)
    p["maxSupp"] = float(o["maxSupp"]) if given("maxSupp") else 1.0
    if p["maxSupp"] < 0 or p["maxSupp"] > 1:
        p["maxSupp"] = 1.0
    p["maxConf"] = float(o["maxConf"]) if given("maxConf") else 1.0
    if p["maxConf"] < 0 or p["maxConf"] > 1:
        p["maxConf"] = 1.0
    if p["minConf"] > p["maxConf"]:
        p["minConf"] = 0.0
    p["antMinLen"] = max(int(o.get("antMinLen", 0)), 0)
    p["antMaxLen"] = int(o["antMaxLen"]) if given("antMaxLen") else 10000
    if p["antMaxLen"] < 0:
        p["antMaxLen"] = 1000
    p["conMinLen"], p["conMaxLen"] = 1, 10000
    if p["returnType"] == "rules":
        p["conMinLen"] = max(int(o.get("conMinLen", 1)), 1)
        p["conMaxLen"] = int(o["conMaxLen"]) if given("conMaxLen") else 10000
        if p["conMaxLen"] < 1:
            p["conMaxLen"] = 1000
    p["antHas"] = code_list(o["antHas"]) if given("antHas") else ()
    p["conIn"] = code_list(o["conIn"]) if given("conIn") else None
    p["conHas"] = code_list(o["conHas"]) if given("conHas") and p["returnType"] == "rules" else ()
    p["order"] = o["orderBy"][0] if given("orderBy") else "C"
    return p


def set_key(s):
    return (len(s), s)


def rules_of(p, one_item):
    out = []
    for s, cs in frequent.items():
        if not s:
            continue
        for k in range(len(s)):
            for a in itertools.combinations(s, k):
                c = tuple(x for x in s if x not in a)
                conf = cs / frequent[a]
                supp = cs / N
                lift = conf / frequent[c] * N
                if not (p["antMinLen"] <= len(a) <= p["antMaxLen"]):
                    continue
                if not set(p["antHas"]) <= set(a) or (p["antIn"] is not None and not set(a) <= set(p["antIn"])):
                    continue
                con_min, con_max = (1, 1) if one_item else (p["conMinLen"], p["conMaxLen"])
                if not (con_min <= len(c) <= con_max):
                    continue
                if (not one_item and not set(p["conHas"]) <= set(c)) or \
                        (p["conIn"] is not None and not set(c) <= set(p["conIn"])):
                    continue
                if not (p["minConf"] <= conf <= p["maxConf"]) or not (p["minSupp"] <= supp <= p["maxSupp"]):
                    continue
                if lift < p["minLift"]:
                    continue
                out.append((a, c, supp, conf, lift))
    keys = {"C": (3, 2), "S": (2, 3), "L": (4, 3)}
    if p["order"] in keys:
        first, second = keys[p["order"]]
        out.sort(key=lambda r: (-r[first], -r[second], set_key(r[0]), set_key(r[1])))
    else:
        raise ValueError("unsorted rules have no reference order")
    return out


def answer(p):
    if p["returnType"] == "items":
        best = {}
        if p["antIn"] is None:
            for x in items:
                best[x] = (counts[(x,)] / N, counts[(x,)] / N, 1.0)
        else:
            basket = p["antIn"]
            for k in range(1, len(basket) + 1):
                for part in itertools.combinations(basket, k):
                    if part not in frequent:
                        continue
                    for x in items:
                        ext = tuple(sorted(part + (x,)))
                        if x in basket or ext not in frequent:
                            continue
                        conf = frequent[ext] / frequent[part]
                        entry = (frequent[ext] / N, conf, conf / frequent[(x,)] * N)
                        if CHECK_TIES and x in best and best[x][1] == conf and best[x][0] != entry[0]:
                            raise ValueError("a tie of confidence with another support for item %d" % x)
                        if x not in best or conf > best[x][1]:
                            best[x] = entry
        ranked = sorted(best.items(), key=lambda e: (-e[1][1], e[0]))[:p["max"]]
        return "items", ["item %d %.17g %.17g %.17g" % (x, s, c, l) for x, (s, c, l) in ranked]
    if p["returnType"] == "rules":
        rules = rules_of(p, False)[:p["max"]]
        return "rules", ["rule %s %s %.17g %.17g %.17g" % (codes(a), codes(c), s, f, l) for a, c, s, f, l in rules]
    seen, lines = set(), []
    for a, c, s, f, l in rules_of(p, True):
        if c[0] in seen:
            continue
        seen.add(c[0])
        lines.append("item %d %.17g %.17g %.17g" % (c[0], s, f, l))
    return "items", lines[:p["max"]]


def codes(s):
    return ",".join(str(x) for x in s) if s else "-"


CASES = [
    [],
    [("antIn", "3")],
    [("antIn", "3,9")],
    [("antIn", "7, 12")],
    [("antIn", "3,7,9")],
    [("maxNumResult", "2")],
    [("maxNumResult", "0")],
    [("returnType", "Rules")],
    [("returnType", "rules"), ("redundant", "0")],
    [("returnType", "rules"), ("redundant", "0"), ("minConf", "0.5"), ("maxNumResult", "5000")],
    [("returnType", "rules"), ("redundant", "0"), ("minConf", "1.5"), ("minSupp", "0.15")],
    [("returnType", "rules"), ("redundant", "0"), ("minConf", "0.5"), ("maxConf", "0.2")],
    [("returnType", "rules"), ("redundant", "0"), ("orderBy", "Support"), ("antHas", "3"), ("maxNumResult", "6")],
    [("returnType", "rules"), ("redundant", "0"), ("orderBy", "L"), ("minLift", "1.1"), ("antIn", "3,9,12")],
    [("returnType", "rules"), ("redundant", "0"), ("antMinLen", "1"), ("antMaxLen", "-1"), ("conMinLen", "0"),
     ("conMaxLen", "1"), ("conIn", "9, 12")],
    [("returnType", "rules"), ("redundant", "0"), ("conHas", "7"), ("maxSupp", "0.2"), ("minConf", "0.3")],
    [("returnType", "itemSpecials"), ("minConf", "0.4")],
    [("returnType", "itemSpecials"), ("orderBy", "S"), ("antHas", "9"), ("antMinLen", "1")],
    [("returnType", "itemSpecials"), ("orderBy", "L"), ("conIn", "3,7"), ("conHas", "3"), ("maxNumResult", "1")],
]


def main():
    for name, carma in (("lattice_small_apriori.xml", False), ("lattice_small_carma.xml", True)):
        with open(os.path.join(OUT, name), "w") as f:
            f.write(document(carma))
    lines = []
    for case in CASES:
        lines.append("case " + (";".join("%s=%s" % kv for kv in case) if case else "-"))
        kind, body = answer(options_of(case))
        lines.append(kind)
        lines += body
    with open(os.path.join(OUT, "lattice_small_answers.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
