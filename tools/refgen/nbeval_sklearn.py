"""Binned iris naive Bayes document for the nbeval plug-in: the training counts of binned iris.

Run: /usr/bin/python3 tools/refgen/nbeval_sklearn.py (from anywhere). numpy (Debian
python3-numpy); reads testdata/iris.csv. Writes, below
scoring/plugins/nbeval/tests/data/:
  iris_binned.xml  a PMML 4.1 NaiveBayesModel document (threshold 0.5): every measurement is
      binned at the fixed cut points below (numpy.digitize(right = True): a value equal to a cut
      point goes to the lower bin) and written as a DerivedField with a Discretize of bins "b0",
      "b1", ... inside its BayesInput, the PairCounts being the training counts per bin and
      species. It validates with xmllint --noout --schema pmml-4-1.xsd.
The expected answers for the document are e1071's (tools/refgen/nbeval_e1071.R writes
nb_e1071_iris.txt): the document's threshold stands in for a probability of 0, which
CategoricalNB's alpha, added to every count, does not reproduce.
Cut points are values that occur in the data, so records on cut points are among the rows.
"""
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
OUT = os.path.join(ROOT, "scoring", "plugins", "nbeval", "tests", "data")
ALPHA = 0.5
FIELDS = ["Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"]
CUTS = [[5.0, 5.8, 6.5], [2.8, 3.0, 3.3], [1.9, 4.2, 5.1], [0.6, 1.3, 1.8]]


def num(x):
    return "%.17g" % x


def main():
    rows = [line.strip().split(",") for line in open(os.path.join(ROOT, "testdata", "iris.csv"))][1:]
    x = np.array([[float(v) for v in r[:4]] for r in rows])
    species = [r[4] for r in rows]
    classes = sorted(set(species), key=species.index)
    y = np.array([classes.index(s) for s in species])
    codes = np.column_stack([np.digitize(x[:, f], CUTS[f], right=True) for f in range(4)])
    n = np.bincount(y, minlength=len(classes)).astype(float)

    dd = ['<DataField name="%s" optype="continuous" dataType="double"/>' % f for f in FIELDS]
    dd.append('<DataField name="Species" optype="categorical" dataType="string">' +
              "".join('<Value value="%s"/>' % c for c in classes) + "</DataField>")
    inputs = []
    for f, name in enumerate(FIELDS):
        cuts = CUTS[f]
        bins = []
        for b in range(len(cuts) + 1):
            left = ' leftMargin="%s"' % cuts[b - 1] if b > 0 else ""
            right = ' rightMargin="%s"' % cuts[b] if b < len(cuts) else ""
            bins.append('<DiscretizeBin binValue="b%d"><Interval closure="openClosed"%s%s/></DiscretizeBin>' %
                        (b, left, right))
        derived = ('<DerivedField name="%s_bin" optype="categorical" dataType="string"><Discretize field="%s">%s'
                   "</Discretize></DerivedField>" % (name, name, "".join(bins)))
        pairs = []
        for b in range(len(cuts) + 1):
            counts = "".join('<TargetValueCount value="%s" count="%d"/>' %
                             (c, np.sum((codes[:, f] == b) & (y == k))) for k, c in enumerate(classes))
            pairs.append('<PairCounts value="b%d"><TargetValueCounts>%s</TargetValueCounts></PairCounts>' %
                         (b, counts))
        inputs.append('<BayesInput fieldName="%s">%s%s</BayesInput>' % (name, derived, "".join(pairs)))
    output = "".join('<TargetValueCount value="%s" count="%d"/>' % (c, n[k]) for k, c in enumerate(classes))
    schema = "".join('<MiningField name="%s"/>' % f for f in FIELDS) + \
        '<MiningField name="Species" usageType="predicted"/>'
    text = ('<?xml version="1.0" encoding="UTF-8"?>\n<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">'
            '<Header copyright="none"><Application name="scikit-learn CategoricalNB" version="1.2"/></Header>\n'
            '<DataDictionary numberOfFields="5">' + "\n".join(dd) + "</DataDictionary>\n"
            '<NaiveBayesModel functionName="classification" threshold="%s"><MiningSchema>%s</MiningSchema>\n'
            "<BayesInputs>%s</BayesInputs>\n<BayesOutput fieldName=\"Species\"><TargetValueCounts>%s"
            "</TargetValueCounts></BayesOutput></NaiveBayesModel></PMML>\n" %
            (ALPHA, schema, "\n".join(inputs), output))
    with open(os.path.join(OUT, "iris_binned.xml"), "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
