"""The nearest neighbour builder's choice of K, of the features and their importances, on the
fixture of knnfit_model.R (builders/knnfit/tests/data/knn_model_fixture.csv).

Writes builders/knnfit/tests/data/knn_selection_golden.csv, one line per result:
  kind,target,k,features,values
  kselect   target y or z, k the chosen K, values the errors of K = 3..7: V-fold cross-validation
            over the field "fold" (5 folds) with all 7 features: the mean over folds of the fold's
            sum of squared errors (z) or misclassification rate (y)
  fixed     forward selection of 3 features among x1..x5 with K = 5 on leave-one-out errors:
            features in order of addition, values the error after each addition
  auto      the automatic stop with R = 0.01
  forced    x3 forced, 2 more features: values start with the error of x3 alone
  joint     K 3..7 with 2 features each: k the chosen K, features its list, values the final
            error of every K
  importance  after "fixed": features the selected ones, values (e_j + 1/m) / (1 + sum e)
  sfs       target z only: the set SequentialFeatureSelector(KNeighborsRegressor(5, "brute"),
            forward, cv = LeaveOneOut()) selects, in field order
Features are field positions of the builder's records (id 0, focal 1, x1..x5 2..6, c1 7, c2 8).

The neighbours come from brute force over rescaled one-hot columns (x to 2 x / 10 - 1, each
category an indicator: a mismatch counts 2), as the builder's Euclidean distance. The vote of
a categorical target is the builder's (most votes, then the larger training count, then the
lowest code), transcribed here; scikit-learn's cross_val_predict over PredefinedSplit(fold)
with KNeighborsRegressor / KNeighborsClassifier(algorithm = "brute") checks the transcription
(sums of squares to 1e-9; classes where the vote does not tie). The script stops when the K-th
and (K+1)-th distance of a row tie within 1e-9, where the choice of neighbours is ambiguous.
Run from the repository root: /usr/bin/python3 tools/refgen/knnfit_selection.py
"""
import csv

import numpy as np
from sklearn.feature_selection import SequentialFeatureSelector
from sklearn.model_selection import LeaveOneOut, PredefinedSplit, cross_val_predict
from sklearn.neighbors import KNeighborsClassifier, KNeighborsRegressor

DATA = "builders/knnfit/tests/data/"
rows = list(csv.DictReader(open(DATA + "knn_model_fixture.csv")))
N = len(rows)
x = np.array([[float(r["x%d" % i]) for i in range(1, 6)] for r in rows])
c1 = np.array([int(r["c1"]) for r in rows])
c2 = np.array([int(r["c2"]) for r in rows])
y = np.array([int(r["y"]) for r in rows])
z = np.array([float(r["z"]) for r in rows])
fold = np.array([int(r["fold"]) for r in rows])
FIELD = {"x1": 2, "x2": 3, "x3": 4, "x4": 5, "x5": 6, "c1": 7, "c2": 8}


def columns(name):
    if name.startswith("x"):
        return (2.0 * x[:, int(name[1]) - 1] / 10.0 - 1.0)[:, None]
    codes, n = (c1, 3) if name == "c1" else (c2, 4)
    return np.stack([(codes == k).astype(float) for k in range(n)], axis=1)


SQ = {}
for name in FIELD:
    cols = columns(name)
    SQ[name] = ((cols[:, None, :] - cols[None, :, :]) ** 2).sum(axis=2)
COUNTS = np.bincount(y, minlength=3)


def vote(labels):
    v = np.bincount(labels, minlength=3)
    cand = np.flatnonzero(v == v.max())
    cand = cand[COUNTS[cand] == COUNTS[cand].max()]
    return int(cand.min())


def ordered(dist, i, pool, kmax, ks):
    d = dist[i, pool]
    order = np.argsort(d, kind="stable")
    for k in ks:
        if k < len(order) and abs(d[order[k]] - d[order[k - 1]]) <= 1e-9 * max(d[order[k]], 1e-300):
            raise SystemExit("tied neighbours at row %d" % i)
    return pool[order[:kmax]]


def loo_error(features, target, k):
    dist = sum(SQ[f] for f in features)
    hits, sse = 0, 0.0
    everyone = np.arange(N)
    for i in range(N):
        nn = ordered(dist, i, everyone[everyone != i], k, [k])
        if target == "y":
            hits += vote(y[nn]) == y[i]
        else:
            sse += (z[nn].mean() - z[i]) ** 2
    return 1.0 - hits / N if target == "y" else sse


def forward(target, k, candidates, forced, number=None, auto_range=None):
    cand = [f for f in candidates if f not in forced]
    feats, errors = list(forced), []
    if forced:
        errors.append(loo_error(feats, target, k))
    elif auto_range is not None:
        trial = [loo_error([c], target, k) for c in cand]
        best = int(np.argmin(trial))
        feats.append(cand.pop(best))
        errors.append(trial[best])
        if errors[-1] == 0.0:
            return feats, errors
    while cand:
        if number is not None and len(errors) - (1 if forced else 0) >= number:
            break
        trial = [loo_error(feats + [c], target, k) for c in cand]
        best = int(np.argmin(trial))
        feats.append(cand.pop(best))
        errors.append(trial[best])
        if auto_range is not None:
            cur, prev = errors[-1], errors[-2]
            if cur == 0.0:
                feats.pop(); errors.pop(); break
            rel = abs(prev - cur) / prev
            if rel <= auto_range and cur <= prev:
                break
            if cur > prev and rel > 2 * auto_range:
                feats.pop(); errors.pop(); break
    return feats, errors


def num(v):
    return "%.17g" % v


lines = ["kind,target,k,features,values"]


def emit(kind, target, k, feats, values):
    lines.append(",".join([kind, target, str(k), " ".join(str(FIELD[f]) for f in feats),
                           " ".join(num(v) for v in values)]))


# Choice of K by 5-fold cross-validation over all seven features.
ALL = ["x1", "x2", "x3", "x4", "x5", "c1", "c2"]
KS = list(range(3, 8))
dist = sum(SQ[f] for f in ALL)
X = np.hstack([columns(f) for f in ALL])
for target in ("y", "z"):
    errors = np.zeros(len(KS))
    for f in range(5):
        inside = np.flatnonzero(fold == f)
        pool = np.flatnonzero(fold != f)
        hits, sse = np.zeros(len(KS)), np.zeros(len(KS))
        for i in inside:
            nn = ordered(dist, i, pool, KS[-1], KS)
            for j, k in enumerate(KS):
                if target == "y":
                    hits[j] += vote(y[nn[:k]]) == y[i]
                else:
                    sse[j] += (z[nn[:k]].mean() - z[i]) ** 2
        errors += (1.0 - hits / len(inside)) / 5 if target == "y" else sse / 5
    for j, k in enumerate(KS):
        split = PredefinedSplit(fold)
        if target == "z":
            pred = cross_val_predict(KNeighborsRegressor(n_neighbors=k, algorithm="brute"), X, z, cv=split)
            assert abs(((pred - z) ** 2).sum() / 5 - errors[j]) <= 1e-9 * errors[j]
        else:
            pred = cross_val_predict(KNeighborsClassifier(n_neighbors=k, algorithm="brute"), X, y, cv=split)
            # Rows whose vote does not tie must agree with the transcription.
            for f in range(5):
                pool = np.flatnonzero(fold != f)
                for i in np.flatnonzero(fold == f):
                    v = np.bincount(y[ordered(dist, i, pool, k, [k])], minlength=3)
                    if (v == v.max()).sum() == 1:
                        assert pred[i] == int(np.argmax(v))
    emit("kselect", target, KS[int(np.argmin(errors))], [], errors)

# Feature selection among the continuous features (single categorical features tie massively).
CONT = ["x1", "x2", "x3", "x4", "x5"]
selected = {}
for target in ("y", "z"):
    feats, errors = forward(target, 5, CONT, [], number=3)
    selected[target] = feats
    emit("fixed", target, 5, feats, errors)
    feats, errors = forward(target, 5, CONT, [], auto_range=0.01)
    emit("auto", target, 5, feats, errors)
    feats, errors = forward(target, 5, CONT, ["x3"], number=2)
    emit("forced", target, 5, feats, errors)
    finals, lists = [], []
    for k in KS:
        feats, errors = forward(target, k, CONT, [], number=2)
        finals.append(errors[-1])
        lists.append(feats)
    best = int(np.argmin(finals))
    emit("joint", target, KS[best], lists[best], finals)
    feats = selected[target]
    e = np.array([loo_error([f for f in feats if f != g], target, 5) for g in feats])
    emit("importance", target, 5, feats, (e + 1.0 / len(feats)) / (1.0 + e.sum()))

XC = np.hstack([columns(f) for f in CONT])
sfs = SequentialFeatureSelector(KNeighborsRegressor(n_neighbors=5, algorithm="brute"), n_features_to_select=3,
                                direction="forward", cv=LeaveOneOut(), scoring="neg_mean_squared_error")
sfs.fit(XC, z)
chosen = [CONT[i] for i in np.flatnonzero(sfs.get_support())]
assert sorted(chosen) == sorted(selected["z"]), (chosen, selected["z"])
emit("sfs", "z", 5, chosen, [])

with open(DATA + "knn_selection_golden.csv", "w") as out:
    out.write("\n".join(lines) + "\n")
