#!/usr/bin/env python3
"""Reference values of the two-step cluster and anomaly detection models of the clustering plug-in.

The formulas of the two models are implemented here independently with numpy (scipy.special.
softmax for the cluster probabilities) over fixed fixtures, and evaluated on 500 random cases
(numpy.random.default_rng(SEED)) with missing values and unknown categories. Writes, in
scoring/plugins/clustereval/tests/data/ (numbers with 17 significant digits, "NA" for a missing
number, "-" for a missing category):

twostep_python.txt
  S <sd1> <sd2> <sd3>                     standard deviations of the continuous fields x1..x3
  F <N> <3 means> <3 variances> <5 category counts> <3 cont. valid> <2 cat. valid> <threshold>
                                          one line per cluster; categories c1 (a, b, c), c2 (p, q)
  G <cfg> <logLikelihood> <adjustment|NA> <outlier threshold> <noise volume|NA>
  X <case> <x1> <x2> <x3> <c1> <c2>       the cases; "z" is a category the encoding lacks
  T <cfg> <case> <status> <prediction|""> <distance|NA> <p0> <p1> <p2> <p3>
    status 0 or 90027; distance and probabilities as output (both switched on), NA when the
    model answers them system-missing; prediction "" for an empty one

anomaly_python.txt
  O <4 overall variances>                 x1..x3 and the missing-proportion variable "missProp"
  P <replacement of x2> <replacement of c2>
  A <N> <4 means> <4 variances> <5 category counts> <mean cluster distance>   one per cluster
  X <case> <x1> <x2> <x3> <c1> <c2>
  Y <case> <code> <warning 0/1> <cluster ID> <size> <proportion|NA> <index|NA> <reasons...>
    each reason as name|value|norm|impact (impact NA when missing); three reasons at most
  D <case> <gdi0> <gdi1> <gdi2> <gdi3>    for the cases that reach the peer-group search

and the same fixtures as PMML 4.1 ClusteringModel documents in documents/ below that folder:
  twostep_<cfg>.xml   algorithmName "TwoStep", one per G line: the standard deviations as
                      ClusteringField fieldWeight (their squares), each cluster's means as its
                      Array, variances as Covariances, counts and valid counts in a Partition
                      (Counts totalFreq/missingFreq of the continuous fields, an Array of
                      category counts per categorical field), the distance threshold as an
                      "x-distance-threshold" Extension; the log-likelihood distance by an
                      Extension of the ComparisonMeasure ("loglikelihood"), the Euclidean one
                      by squaredEuclidean; adjustment and outlier threshold as "x-adjustment"
                      and "x-outlier-threshold" Extensions; noise as the attributes
                      x-handleNoise="True" and x-volume (those documents are not valid PMML)
  anomaly.xml         algorithmName "AnomalyDetection": the overall variances as fieldWeight,
                      the missing-proportion field marked by a "missingPropVar" Extension of
                      its MiningField, the replacements as missingValueReplacement, each
                      cluster's mean distance as its first child (a "meanClusterDistance"
                      Extension), means and variances of x1..x3 and missProp, the category
                      counts in a Partition
Documents without x- attributes are checked against pmml-4-1.xsd by xmllint when it is there.
"""
import math
import os
import shutil
import subprocess

import numpy
from scipy.special import softmax

SEED = 20260603
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "scoring", "plugins", "clustereval", "tests", "data")
DOCUMENTS = os.path.join(OUT, "documents")
SCHEMA = os.environ.get("AK_PMML_SCHEMA", os.path.join(ROOT, "foundation", "statbase", "tests", "data", "schemas", "pmml-4-1.xsd"))
C1 = ["a", "b", "c"]
C2 = ["p", "q"]
EPS = 2.0 ** -52


def fmt(x):
    return "NA" if x is None else "%.17g" % x


def text(x):
    return "%g" % x


def cases(rng, n):
    out = []
    for _ in range(n):
        xs = [None if rng.random() < 0.08 else float(numpy.round(rng.normal(m, 2.0), 3)) for m in (1.0, -2.0, 4.0)]
        c1 = None if rng.random() < 0.05 else ("z" if rng.random() < 0.04 else C1[rng.integers(3)])
        c2 = None if rng.random() < 0.05 else C2[rng.integers(2)]
        out.append((xs, c1, c2))
    return out


# ---------------------------------------------------------------- two-step

SD = [1.5, 2.0, 1.2]
CLUSTERS = [
    # N, means, variances, counts (a b c p q), cont valid, cat valid, threshold
    (20, [0.5, -1.0, 3.0], [1.2, 2.5, 0.8], [10, 6, 4, 12, 8], [19, 20, 18], [20, 20], 2.5),
    (35, [2.0, -3.0, 5.0], [2.0, 1.5, 1.1], [5, 19, 10, 15, 20], [35, 33, 35], [34, 35], 3.0),
    (15, [-1.0, 0.0, 4.0], [0.7, 3.0, 2.2], [1, 2, 12, 3, 12], [15, 15, 14], [15, 15], 2.0),
    (30, [1.0, -2.0, 6.5], [1.5, 2.2, 0.9], [12, 12, 6, 23, 5], [30, 29, 30], [30, 28], 2.8),
]
CONFIGS = [
    # logLikelihood, adjustment, outlier threshold, noise volume
    (True, None, -1.0, None),
    (True, 0.5, 1.5, None),
    (True, None, 2.0, 2.0),
    (False, None, -1.0, 1.5),
    (False, 0.25, 1.2, None),
]


def merge(b, a):
    # b absorbs the single case a (both with non-missing counts).
    n, means, variances, counts, cv, kv = b
    _, am, av, ac, acv, akv = a
    variances = list(variances)
    for i in range(len(am)):
        ca, cb = cv[i], acv[i]
        if cb == 0:
            continue
        if ca == 0:
            variances[i] = av[i]
            continue
        s = ca * means[i]
        x = am[i]
        c = ca + cb
        variances[i] = (ca * variances[i] + s * s / ca + x * x - (cb * x + s) ** 2 / c) / c
    return (n + 1, means, variances, [p + q for p, q in zip(counts, ac)],
            [p + q for p, q in zip(cv, acv)], [p + q for p, q in zip(kv, akv)])


def zeta(v, delta):
    n, means, variances, counts, cv, kv = v
    cont = sum(cv[i] * math.log(delta + variances[i]) for i in range(len(variances)) if cv[i] != 0)
    cat = 0.0
    for k, (lo, hi) in enumerate([(0, 3), (3, 5)]):
        r = kv[k]
        if r == 0:
            continue
        e = 0.0
        for c in counts[lo:hi]:
            p = c / r
            if p > 0:
                e -= p * math.log(p)
        cat += r * e
    return -0.5 * cont - cat


def tightness(n, variances, counts, w):
    cont = n * 0.5 * sum(math.log(variances[i] / w[i] + 1.0) for i in range(len(variances)))
    pos = [c for c in counts if c > 0]
    cat = sum(pos) * math.log(n) - sum(c * math.log(c) for c in pos) if counts else 0.0
    return cont + cat


def pair_tightness(a, b, w):
    na, nb = a[0], b[0]
    n = na + nb
    s = 0.0
    for i in range(3):
        m = na * a[1][i] / n + nb * b[1][i] / n
        u = ((m - a[1][i]) ** 2 + a[2][i]) * na / n + ((m - b[1][i]) ** 2 + b[2][i]) * nb / n
        s += math.log(u / w[i] + 1.0)
    cont = n * 0.5 * s
    counts = [p + q for p, q in zip(a[3], b[3])]
    pos = [c for c in counts if c > 0]
    return cont + sum(pos) * math.log(n) - sum(c * math.log(c) for c in pos)


def twostep_case(cfg, xs, c1, c2):
    loglik, delta, threshold, volume = cfg
    adjusted = delta is not None
    cat1 = C1.index(c1) if c1 in C1 else None
    cat2 = C2.index(c2) if c2 in C2 else None
    if not adjusted and (any(x is None for x in xs) or cat1 is None or cat2 is None):
        return 90027, "", None, [None] * 4
    q = sum(c[0] for c in CLUSTERS)
    f = (q - 1) / q if q >= 2 else 1.0
    w = [sd * sd * f for sd in SD]
    means = [x if x is not None else -1.7976931348623157e308 for x in xs]
    counts = [0] * 5
    if cat1 is not None:
        counts[cat1] = 1
    if cat2 is not None:
        counts[3 + cat2] = 1
    cv = [0 if x is None else 1 for x in xs] if adjusted else []
    kv = [0 if cat1 is None else 1, 0 if cat2 is None else 1] if adjusted else []
    case = (1, means, [0.0] * 3, counts, cv, kv)
    d = []
    for n, cm, cvar, cc, ccv, ckv, _ in CLUSTERS:
        cluster = (n, cm, cvar, cc, ccv, ckv)
        if not loglik:
            s = 0.0
            for i in range(3):
                if (cv and cv[i] == 0) or ccv[i] == 0:
                    continue
                wi = 1.0 if w[i] == 0 else w[i]
                s += (means[i] - cm[i]) ** 2 / wi
            d.append(s)
        elif not adjusted:
            d.append(pair_tightness(case, cluster, w) - 0.0 - tightness(n, cvar, cc, w))
        else:
            d.append(zeta(case, delta) + zeta(cluster, delta) - zeta(merge(cluster, case), delta))
    reported = numpy.array(d if loglik else [math.sqrt(v) for v in d])
    probs = softmax(-reported)
    winner = int(numpy.argmin(d))
    if threshold != -1.0:
        score = sum(reported[k] / CLUSTERS[k][6] * probs[k] for k in range(4))
        if score > threshold:
            return 0, "-1", None, [None] * 4
    smallest = d[winner]
    prediction = "c%d" % winner
    if volume is not None and smallest > volume:
        prediction = "-1"
    return 0, prediction, smallest if loglik else math.sqrt(smallest), list(probs)


def write_twostep(rng):
    xs = cases(rng, 500)
    with open(os.path.join(OUT, "twostep_python.txt"), "w") as f:
        f.write("S %s\n" % " ".join(fmt(v) for v in SD))
        for n, m, v, c, cv, kv, t in CLUSTERS:
            f.write("F %d %s %s %s %s %s %s\n" % (n, " ".join(fmt(x) for x in m), " ".join(fmt(x) for x in v),
                                                  " ".join(str(x) for x in c), " ".join(str(x) for x in cv),
                                                  " ".join(str(x) for x in kv), fmt(t)))
        for g, (loglik, delta, threshold, volume) in enumerate(CONFIGS):
            f.write("G %d %d %s %s %s\n" % (g, int(loglik), fmt(delta), fmt(threshold), fmt(volume)))
        for i, (x, c1, c2) in enumerate(xs):
            f.write("X %d %s %s %s\n" % (i, " ".join(fmt(v) for v in x), c1 or "-", c2 or "-"))
        for g, cfg in enumerate(CONFIGS):
            for i, (x, c1, c2) in enumerate(xs):
                status, prediction, distance, probs = twostep_case(cfg, x, c1, c2)
                f.write("T %d %d %d \"%s\" %s %s\n" % (g, i, status, prediction, fmt(distance),
                                                       " ".join(fmt(p) for p in probs)))


# ---------------------------------------------------------------- anomaly detection

OVERALL = [2.0, 3.5, 1.5, 0.04]
REPLACE_X2 = -1.5
REPLACE_C2 = "q"
ANOMALY = [
    # N, means (x1..x3, missProp), variances, counts (a b c p q), mean cluster distance
    (40, [0.8, -1.5, 3.5, 0.05], [1.8, 3.0, 1.2, 0.01], [20, 12, 8, 25, 15], 1.6),
    (25, [2.5, -3.0, 5.0, 0.10], [2.2, 2.0, 1.0, 0.02], [3, 15, 7, 10, 15], 2.1),
    (30, [-0.5, -1.0, 4.2, 0.02], [1.0, 2.6, 2.0, 0.005], [6, 6, 18, 20, 10], 0.0),
    (55, [1.2, -2.5, 4.0, 0.08], [1.4, 3.3, 1.6, 0.015], [25, 20, 10, 30, 25], 1.9),
]


def cont_dev(n, m, v, s, x):
    m2 = n / (n + 1) * m + x / (n + 1)
    v2 = n / (n + 1) * ((m2 - m) ** 2 + v) + (m2 - x) ** 2 / (n + 1)
    return 0.5 * ((n + 1) * math.log(v2 / s + 1) - n * math.log(v / s + 1))


def cat_dev(n, props, x):
    c = [math.floor(p * n + 0.5) for p in props]
    valid = [j for j in range(len(props)) if props[j] > 0 and c[j] > 0]
    a = (sum(c[j] * math.log(c[j]) for j in valid) - math.log(n) * sum(c[j] for j in valid)) / n
    others = [j for j in valid if j != x]
    b = (sum(c[j] * math.log(c[j]) for j in others) - math.log(n + 1) * sum(c[j] for j in others)) / (n + 1)
    s = 0.0
    if 0 <= x < len(props):
        q = (c[x] + 1) / (n + 1)
        s = q * math.log(q)
    e = -s - b
    return (a + e) * n + e


def almost_equal(a, b, k):
    if a == 0 and b == 0:
        return True
    if a == 0 or b == 0 or (a < 0) != (b < 0):
        return False
    return abs(abs(a) - abs(b)) / max(abs(a), abs(b)) <= k * EPS


def anomaly_case(xs, c1, c2):
    names = ["x1", "x2", "x3", "c1", "c2"]
    found = [None] * 5
    status = [0] * 5
    numbers = [0.0] * 5
    missing = 0
    aborted = False
    code, warning = 0, 0
    unknown = []

    def assign(c, w):
        nonlocal code, warning
        if w and code != 0 and not warning:
            return
        code, warning = c, w

    for i in range(3):
        if xs[i] is not None:
            status[i], numbers[i], found[i] = 2, xs[i], text(xs[i])
        elif i == 1:
            status[i], numbers[i], found[i] = 2, REPLACE_X2, text(REPLACE_X2)
            missing += 1
        else:
            missing += 1
            aborted = True
            assign(90029, 0)
    for i, (value, cats, replacement) in ((3, (c1, C1, None)), (4, (c2, C2, REPLACE_C2))):
        if value is None:
            if replacement is None:
                missing += 1
                aborted = True
                assign(90029, 0)
                continue
            value = replacement
            missing += 1
        found[i] = value
        if value not in cats:
            status[i] = 3
            unknown.append(i)
            assign(90027, 1)
            missing += 1
            continue
        status[i], numbers[i] = 1, cats.index(value)
    if aborted or unknown:
        reasons = ["%s|%s|.|NA" % (names[i], found[i]) for i in unknown[:3]]
        return (code, warning, ".", 0, None, None, reasons), None
    h = missing / 5
    total = sum(c[0] for c in ANOMALY)
    gdis, devs = [], []
    for n, m, v, counts, _ in ANOMALY:
        dev = []
        for i in range(3):
            dev.append(cont_dev(n, m[i], (n - 1) / n * v[i], OVERALL[i], numbers[i]))
        dev.append(cat_dev(n, [c / n for c in counts[0:3]], int(numbers[3] + 0.2)))
        dev.append(cat_dev(n, [c / n for c in counts[3:5]], int(numbers[4] + 0.2)))
        dev.append(cont_dev(n, m[3], (n - 1) / n * v[3], OVERALL[3], h))
        devs.append(dev)
        gdis.append(sum(dev))
    peer = 0
    for k in range(1, 4):
        if gdis[k] < gdis[peer]:
            peer = k
    w = sum(ANOMALY[k][0] * gdis[k] for k in range(4))
    npeer = ANOMALY[peer][0]
    gdi = gdis[peer]
    if ANOMALY[peer][4] > 0:
        index = gdi / ANOMALY[peer][4]
    elif gdi > 0 and w - npeer * gdi != 0:
        index = gdi / ((w - npeer * gdi) / (total - npeer))
    else:
        index = total / 4 / npeer
    best = devs[peer]
    tol = max(5000.0, 10.0 * ANOMALY[3][0])
    order = []
    for i, d in enumerate(best):
        at = len(order)
        for j, o in enumerate(order):
            if not almost_equal(d, best[o], tol) and d > best[o]:
                at = j
                break
        order.insert(at, i)
    n, m, v, counts, _ = ANOMALY[peer]
    reasons = []
    for i in order[:3]:
        impact = best[i] / gdi if gdi > 0 else (1.0 if best[i] != 0 else 1.0 / len(best))
        if i < 3:
            reasons.append("%s|%s|%s|%s" % (names[i], found[i], text(m[i]), fmt(impact)))
        elif i < 5:
            cats, slice_ = (C1, counts[0:3]) if i == 3 else (C2, counts[3:5])
            mode, top = 0, -1
            for j, c in enumerate(slice_):
                if c > top:
                    mode, top = j, c
            reasons.append("%s|%s|%s|%s" % (names[i], found[i], cats[mode], fmt(impact)))
        else:
            reasons.append("missProp|%s|%s|%s" % (text(h), text(m[3]), fmt(impact)))
    return (0, 0, "c%d" % peer, npeer, npeer / total, index, reasons), gdis


def write_anomaly(rng):
    xs = cases(rng, 500)
    with open(os.path.join(OUT, "anomaly_python.txt"), "w") as f:
        f.write("O %s\n" % " ".join(fmt(v) for v in OVERALL))
        f.write("P %s %s\n" % (fmt(REPLACE_X2), REPLACE_C2))
        for n, m, v, c, d in ANOMALY:
            f.write("A %d %s %s %s %s\n" % (n, " ".join(fmt(x) for x in m), " ".join(fmt(x) for x in v),
                                            " ".join(str(x) for x in c), fmt(d)))
        for i, (x, c1, c2) in enumerate(xs):
            f.write("X %d %s %s %s\n" % (i, " ".join(fmt(v) for v in x), c1 or "-", c2 or "-"))
        for i, (x, c1, c2) in enumerate(xs):
            (code, warning, cid, size, prop, index, reasons), gdis = anomaly_case(x, c1, c2)
            f.write("Y %d %d %d %s %d %s %s %s\n" % (i, code, warning, cid, size, fmt(prop), fmt(index),
                                                    " ".join(reasons)))
            if gdis is not None:
                f.write("D %d %s\n" % (i, " ".join(fmt(g) for g in gdis)))


# ---------------------------------------------------------------- documents

def dictionary(continuous):
    out = ['<DataDictionary numberOfFields="%d">' % (len(continuous) + 2)]
    out += ['<DataField name="%s" optype="continuous" dataType="double"/>' % name for name in continuous]
    for name, cats in (("c1", C1), ("c2", C2)):
        out.append('<DataField name="%s" optype="categorical" dataType="string">%s</DataField>'
                   % (name, "".join('<Value value="%s"/>' % c for c in cats)))
    out.append("</DataDictionary>")
    return out


def array(values, kind="real"):
    return '<Array n="%d" type="%s">%s</Array>' % (len(values), kind, " ".join(fmt(v) if kind == "real" else str(v) for v in values))


def category_stats(counts):
    return ['<PartitionFieldStats field="c1">%s</PartitionFieldStats>' % array(counts[0:3], "int"),
            '<PartitionFieldStats field="c2">%s</PartitionFieldStats>' % array(counts[3:5], "int")]


def document(lines):
    return "\n".join(['<?xml version="1.0" encoding="UTF-8"?>', '<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">',
                      '<Header description="clustering plug-in test fixture"/>'] + lines + ["</PMML>"]) + "\n"


def twostep_document(cfg):
    loglik, delta, threshold, volume = cfg
    noise = ' x-handleNoise="True" x-volume="%s"' % fmt(volume) if volume is not None else ""
    out = dictionary(["x1", "x2", "x3"])
    out.append('<ClusteringModel functionName="clustering" modelClass="distributionBased" algorithmName="TwoStep" '
               'numberOfClusters="%d"%s>' % (len(CLUSTERS), noise))
    if delta is not None:
        out.append('<Extension name="x-adjustment" value="%s"/>' % fmt(delta))
    if threshold != -1.0:
        out.append('<Extension name="x-outlier-threshold" value="%s"/>' % fmt(threshold))
    out.append("<MiningSchema>%s</MiningSchema>" % "".join('<MiningField name="%s"/>' % n for n in ("x1", "x2", "x3", "c1", "c2")))
    measure = '<Extension value="loglikelihood"/><euclidean/>' if loglik else "<squaredEuclidean/>"
    out.append('<ComparisonMeasure kind="distance">%s</ComparisonMeasure>' % measure)
    out += ['<ClusteringField field="x%d" fieldWeight="%s"/>' % (i + 1, fmt(sd * sd)) for i, sd in enumerate(SD)]
    out += ['<ClusteringField field="c1"/>', '<ClusteringField field="c2"/>']
    for k, (n, means, variances, counts, cv, kv, t) in enumerate(CLUSTERS):
        out.append('<Cluster name="c%d" size="%d"><Extension name="x-distance-threshold" value="%s"/>' % (k, n, fmt(t)))
        out.append(array(means))
        out.append('<Partition name="p%d" size="%d">' % (k, n))
        out += ['<PartitionFieldStats field="x%d"><Counts totalFreq="%d" missingFreq="%d"/></PartitionFieldStats>'
                % (i + 1, n, n - cv[i]) for i in range(3)]
        out += category_stats(counts)
        out.append("</Partition>")
        out.append("<Covariances><Matrix>%s</Matrix></Covariances></Cluster>" % array(variances))
    out.append("</ClusteringModel>")
    return document(out)


def anomaly_document():
    names = ["x1", "x2", "x3"]
    out = dictionary(names + ["missProp"])
    out.append('<ClusteringModel functionName="clustering" modelClass="distributionBased" algorithmName="AnomalyDetection" '
               'numberOfClusters="%d">' % len(ANOMALY))
    out.append('<MiningSchema><MiningField name="x1"/><MiningField name="x2" missingValueReplacement="%s"/>'
               '<MiningField name="x3"/><MiningField name="c1"/><MiningField name="c2" missingValueReplacement="%s"/>'
               '<MiningField name="missProp"><Extension name="missingPropVar"/></MiningField></MiningSchema>'
               % (fmt(REPLACE_X2), REPLACE_C2))
    out.append('<ComparisonMeasure kind="distance"><euclidean/></ComparisonMeasure>')
    out += ['<ClusteringField field="%s" fieldWeight="%s"/>' % (n, fmt(v)) for n, v in zip(names, OVERALL)]
    out += ['<ClusteringField field="c1"/>', '<ClusteringField field="c2"/>',
            '<ClusteringField field="missProp" fieldWeight="%s"/>' % fmt(OVERALL[3])]
    for k, (n, means, variances, counts, distance) in enumerate(ANOMALY):
        out.append('<Cluster name="c%d" size="%d"><Extension name="meanClusterDistance" value="%s"/>' % (k, n, fmt(distance)))
        out.append(array(means))
        out.append('<Partition name="p%d" size="%d">' % (k, n))
        out += category_stats(counts)
        out.append("</Partition>")
        out.append("<Covariances><Matrix>%s</Matrix></Covariances></Cluster>" % array(variances))
    out.append("</ClusteringModel>")
    return document(out)


def write_documents():
    os.makedirs(DOCUMENTS, exist_ok=True)
    written = [("twostep_%d.xml" % g, twostep_document(cfg), cfg[3] is None) for g, cfg in enumerate(CONFIGS)]
    written.append(("anomaly.xml", anomaly_document(), True))
    lint = shutil.which("xmllint")
    for name, text, valid in written:
        path = os.path.join(DOCUMENTS, name)
        with open(path, "w", newline="\n") as f:
            f.write(text)
        if valid and lint:
            subprocess.run([lint, "--noout", "--nonet", "--schema", SCHEMA, path], check=True, capture_output=True)


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = numpy.random.default_rng(SEED)
    write_twostep(rng)
    write_anomaly(rng)
    write_documents()


if __name__ == "__main__":
    main()
