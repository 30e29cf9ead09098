"""Randomised self-learning rankings, evaluated with numpy's RandomState as the generator.

Run: /usr/bin/python3 tools/refgen/pmmlscorer_selflearning_ranking.py (from anywhere). numpy
(Debian python3-numpy). numpy.random.RandomState(seed) is MT19937 seeded by init_genrand, and
randint(0, 2**32, dtype=uint32) returns one raw 32-bit output, so u = y / 4294967295 is the
closed-interval uniform draw.

Writes scoring/parsers/pmmlscorer/tests/data/selflearning_ranking.txt: a header block with the
settings (the "fields" line holds the "selflearningTargetFields" triples) and the answers of each record (name score weight), then per record one line
"record <i>" followed by the ranked "<name> <score>" lines (17 significant digits). The
evaluation: names of the model that no answer carries draw first; each answer draws u; the score
drawn toward one half by its weight, (a w + 250) / (w + 500), mixed as (1 - r) s + r u,
multiplied by the user weight; mandatory models kept, others when above 2^-52; both lists sorted
by (score, name) descending, mandatory first, and when fewer than k are mandatory the first
min(k, L) sorted again.
"""
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
OUT = os.path.join(ROOT, "scoring", "parsers", "pmmlscorer", "tests", "data", "selflearning_ranking.txt")

SEED = 20261217
R = 0.35
K = 3
ALL_NAMES = ["alpha", "beta", "gamma", "delta", "epsilon", "zeta", "unused1", "unused2"]
# "selflearningTargetFields" triples: name, user weight, mandatory.
TRIPLES = [("beta", "1.5", "false"), ("delta", "0.25", "true"), ("gamma", "1", "false")]
WEIGHTS = {name: float(weight) for name, weight, _ in TRIPLES}
MANDATORY = {name: flag == "true" for name, _, flag in TRIPLES}
RECORDS = 12


def main():
    data = np.random.RandomState(7)
    answers = []
    for _ in range(RECORDS):
        names = ["alpha", "beta", "gamma", "delta", "epsilon", "zeta"]
        rows = []
        for name in names:
            score = float(np.round(data.uniform(0.0, 1.0), 6))
            weight = float(np.round(data.uniform(0.0, 900.0), 3))
            rows.append((name, score, weight))
        answers.append(rows)

    rs = np.random.RandomState(SEED)

    def draw():
        return float(rs.randint(0, 2 ** 32, dtype=np.uint32)) / 4294967295.0

    def key(entry):
        return (entry[0], entry[1].encode())

    with open(OUT, "w") as out:
        out.write("seed %d\nrandomization %.17g\nk %d\n" % (SEED, R, K))
        out.write("names %s\n" % " ".join(ALL_NAMES))
        out.write("fields %s\n" % " ".join(" ".join(t) for t in TRIPLES))
        for i, rows in enumerate(answers):
            out.write("answers %d %s\n" % (i, " ".join("%s %.17g %.17g" % row for row in rows)))
        for i, rows in enumerate(answers):
            carried = {row[0] for row in rows}
            for name in ALL_NAMES:
                if name not in carried:
                    draw()
            mandatory, normal = [], []
            for name, a, w in rows:
                adjusted = a * w / (w + 500.0) + 250.0 / (w + 500.0)
                u = draw()
                s = (1.0 - R) * adjusted + R * u
                if name in WEIGHTS:
                    s = WEIGHTS[name] * s
                if MANDATORY.get(name, False):
                    mandatory.append((s, name))
                elif s > 2.0 ** -52:
                    normal.append((s, name))
            mandatory.sort(key=key, reverse=True)
            normal.sort(key=key, reverse=True)
            ranked = mandatory + normal
            if len(mandatory) < K:
                head = min(K, len(ranked))
                ranked[:head] = sorted(ranked[:head], key=key, reverse=True)
            out.write("record %d\n" % i)
            for s, name in ranked:
                out.write("%s %.17g\n" % (name, s))


if __name__ == "__main__":
    main()
