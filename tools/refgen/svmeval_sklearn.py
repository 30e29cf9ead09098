"""References of the svmeval plug-in from scikit-learn (Debian's python3-sklearn 1.2).

Run: /usr/bin/python3 tools/refgen/svmeval_sklearn.py (from anywhere). Reads testdata/iris.csv.
Writes, below scoring/plugins/svmeval/tests/data/:
  linearsvc_iris.xml     sklearn.svm.LinearSVC (one-vs-rest, random_state=0, max_iter=100000)
                         fitted on iris, written as a PMML 4.1 SupportVectorMachineModel with one
                         one-against-all machine per class: the machine's one support vector is
                         the class's negated weight vector (coef_) with coefficient 1 and
                         absoluteValue the negated intercept, so the smallest decision value
                         belongs to the class with the largest decision_function. It validates
                         with xmllint --noout --schema pmml-4-1.xsd.
  linearsvc_iris.txt     one line per iris record: the four measurements and predict()'s class
  kernels_sklearn.txt    random sparse pairs and the four kernels of sklearn.metrics.pairwise
                         (linear_kernel, polynomial_kernel, rbf_kernel, sigmoid_kernel)

kernels_sklearn.txt: '#' lines are comments; one pair per line,
  <gamma> <coef0> <degree> x <index>:<value>... y <index>:<value>... k <linear> <polynomial> <rbf> <sigmoid>
with 0-based ascending indices of the non-zero entries of 8-dimensional vectors (about half of
the entries zero, the values uniform on [-2, 2]) and numbers written with repr().
"""
import csv
import os

import numpy as np
from sklearn.metrics import pairwise
from sklearn.svm import LinearSVC

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "scoring", "plugins", "svmeval", "tests", "data")
FIELDS = ["Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"]


def read_iris():
    with open(os.path.join(ROOT, "testdata", "iris.csv"), newline="") as f:
        rows = list(csv.DictReader(f))
    x = np.array([[float(r[name]) for name in FIELDS] for r in rows])
    y = np.array([r["Species"] for r in rows])
    return x, y


def write_linearsvc():
    x, y = read_iris()
    fit = LinearSVC(random_state=0, max_iter=100000).fit(x, y)
    classes = list(fit.classes_)
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">',
             '<Header><Application name="scikit-learn" version="1.2"/></Header>',
             '<DataDictionary numberOfFields="5">']
    lines += ['<DataField name="%s" optype="continuous" dataType="double"/>' % f for f in FIELDS]
    lines.append('<DataField name="Species" optype="categorical" dataType="string">%s</DataField>'
                 % "".join('<Value value="%s"/>' % c for c in classes))
    lines += ['</DataDictionary>', '<SupportVectorMachineModel functionName="classification">', '<MiningSchema>']
    lines += ['<MiningField name="%s"/>' % f for f in FIELDS]
    lines += ['<MiningField name="Species" usageType="predicted"/>', '</MiningSchema>', '<LinearKernelType/>',
              '<VectorDictionary numberOfVectors="%d">' % len(classes), '<VectorFields numberOfFields="4">']
    lines += ['<FieldRef field="%s"/>' % f for f in FIELDS]
    lines.append('</VectorFields>')
    for c, w in zip(classes, fit.coef_):
        lines += ['<VectorInstance id="w_%s">' % c,
                  '<REAL-SparseArray n="4"><Indices>1 2 3 4</Indices><REAL-Entries>%s</REAL-Entries></REAL-SparseArray>'
                  % " ".join(repr(float(-v)) for v in w),
                  '</VectorInstance>']
    lines.append('</VectorDictionary>')
    for c, b in zip(classes, fit.intercept_):
        lines += ['<SupportVectorMachine targetCategory="%s">' % c,
                  '<SupportVectors numberOfSupportVectors="1" numberOfAttributes="4">'
                  '<SupportVector vectorId="w_%s"/></SupportVectors>' % c,
                  '<Coefficients numberOfCoefficients="1" absoluteValue="%s"><Coefficient value="1"/></Coefficients>'
                  % repr(float(-b)),
                  '</SupportVectorMachine>']
    lines += ['</SupportVectorMachineModel>', '</PMML>']
    with open(os.path.join(OUT, "linearsvc_iris.xml"), "w") as f:
        f.write("\n".join(lines) + "\n")
    predicted = fit.predict(x)
    with open(os.path.join(OUT, "linearsvc_iris.txt"), "w") as f:
        f.write("# Written by tools/refgen/svmeval_sklearn.py: iris measurements and LinearSVC.predict.\n")
        for row, c in zip(x, predicted):
            f.write(" ".join(repr(float(v)) for v in row) + " " + c + "\n")


def sparse_text(v):
    return " ".join("%d:%r" % (i, float(v[i])) for i in range(len(v)) if v[i] != 0.0)


def write_kernels():
    rng = np.random.default_rng(20261217)
    lines = ["# Written by tools/refgen/svmeval_sklearn.py with sklearn.metrics.pairwise; format in the script."]
    for _ in range(40):
        x = rng.uniform(-2.0, 2.0, 8) * (rng.uniform(size=8) < 0.5)
        y = rng.uniform(-2.0, 2.0, 8) * (rng.uniform(size=8) < 0.5)
        gamma = float(rng.choice([0.05, 0.25, 0.5, 1.0]))
        coef0 = float(rng.choice([-1.0, 0.0, 0.5, 1.0]))
        degree = int(rng.choice([1, 2, 3, 4]))
        X, Y = x.reshape(1, -1), y.reshape(1, -1)
        k = [pairwise.linear_kernel(X, Y)[0, 0],
             pairwise.polynomial_kernel(X, Y, degree=degree, gamma=gamma, coef0=coef0)[0, 0],
             pairwise.rbf_kernel(X, Y, gamma=gamma)[0, 0],
             pairwise.sigmoid_kernel(X, Y, gamma=gamma, coef0=coef0)[0, 0]]
        lines.append("%r %r %d x %s y %s k %s" % (gamma, coef0, degree, sparse_text(x), sparse_text(y),
                                                 " ".join(repr(float(v)) for v in k)))
    with open(os.path.join(OUT, "kernels_sklearn.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write_linearsvc()
    write_kernels()
