#!/usr/bin/env python3
"""Writes large documents of the forms that once took the readers quadratic time or memory.

    fuzz/large_documents.py <folder> [scale]

scale (default 1) multiplies every size. The documents, at scale 1:

  forest_1000.xml      a MiningModel of 1,000 TreeModel segments (majority vote), 2 KB each
  forest_10000.xml     the same with 10,000 segments (about 21 MB)
  wide_tree.xml        a TreeModel whose root has 100,000 children (about 12 MB)
  nb_targets.xml       a NaiveBayesModel whose target has 10,000 values
  knn_values.xml       a NearestNeighborModel with a categorical input of 100,000 values
  seq_counts.xml       a sequence lattice whose counts announce 100,000,000 sequences
  many_fields.xml      a TreeModel over a DataDictionary of 100,000 fields, each with an Extension
  derived_fields.xml   a TreeModel over 40,000 derived fields (NormContinuous, Discretize, MapValues)
  nested_segments.xml  2,000 MiningModels, each the only segment of the one above, around a tree

Time and memory of reading them are in fuzz/README.md; nothing here is committed output.
"""
import os
import sys


def forest(n):
    fields = "".join('<DataField name="x%d" optype="continuous" dataType="double"/>' % i for i in range(4))
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n<PMML version="4.1"><DataDictionary numberOfFields="5">',
           fields, '<DataField name="y" optype="categorical" dataType="string"><Value value="a"/><Value value="b"/>'
           '<Value value="c"/></DataField></DataDictionary>',
           '<MiningModel functionName="classification"><MiningSchema>',
           "".join('<MiningField name="x%d"/>' % i for i in range(4)),
           '<MiningField name="y" usageType="predicted"/></MiningSchema><Segmentation multipleModelMethod="majorityVote">']
    schema = ("<MiningSchema>" + "".join('<MiningField name="x%d"/>' % i for i in range(4)) +
              '<MiningField name="y" usageType="predicted"/></MiningSchema>')
    for s in range(n):
        def leaf(score, field, op, value, counts):
            dist = "".join('<ScoreDistribution value="%s" recordCount="%d"/>' % (v, c) for v, c in zip("abc", counts))
            return ('<Node score="%s" recordCount="%d"><SimplePredicate field="%s" operator="%s" value="%s"/>%s</Node>'
                    % (score, sum(counts), field, op, value, dist))
        cut = 0.25 + (s % 97) / 200.0
        inner = lambda f, side: ('<Node score="%s" recordCount="20"><SimplePredicate field="x%d" operator="%s" value="%.3f"/>'
                                 '<ScoreDistribution value="a" recordCount="8"/><ScoreDistribution value="b" recordCount="7"/>'
                                 '<ScoreDistribution value="c" recordCount="5"/>%s%s</Node>'
                                 % ("a" if side else "b", f, "lessThan" if side else "greaterOrEqual", cut,
                                    leaf("a", "x%d" % ((f + 1) % 4), "lessThan", "%.3f" % (1 - cut), (6, 2, 1)),
                                    leaf("c", "x%d" % ((f + 1) % 4), "greaterOrEqual", "%.3f" % (1 - cut), (2, 5, 4))))
        out.append('<Segment id="%d"><True/><TreeModel functionName="classification" splitCharacteristic="binarySplit">%s'
                   '<Node score="a" recordCount="40"><True/><ScoreDistribution value="a" recordCount="16"/>'
                   '<ScoreDistribution value="b" recordCount="14"/><ScoreDistribution value="c" recordCount="10"/>%s%s'
                   '</Node></TreeModel></Segment>' % (s + 1, schema, inner(s % 4, True), inner(s % 4, False)))
    out.append("</Segmentation></MiningModel></PMML>\n")
    return "".join(out)


def wide_tree(n):
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n<PMML version="4.1"><DataDictionary numberOfFields="2">'
           '<DataField name="x" optype="continuous" dataType="double"/>'
           '<DataField name="y" optype="categorical" dataType="string"><Value value="a"/><Value value="b"/></DataField>'
           '</DataDictionary><TreeModel functionName="classification"><MiningSchema><MiningField name="x"/>'
           '<MiningField name="y" usageType="predicted"/></MiningSchema><Node score="a" recordCount="%d"><True/>' % n]
    for i in range(n):
        out.append('<Node score="%s" recordCount="1"><SimplePredicate field="x" operator="lessThan" value="%d"/></Node>'
                   % ("ab"[i % 2], i + 1))
    out.append("</Node></TreeModel></PMML>\n")
    return "".join(out)


def nb_targets(n):
    values = "".join('<Value value="t%d"/>' % j for j in range(n))
    counts = "".join('<TargetValueCount value="t%d" count="%d"/>' % (j, 1 + j % 7) for j in range(n))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<PMML version="4.1"><DataDictionary>'
            '<DataField name="c" optype="categorical" dataType="string"><Value value="u"/><Value value="v"/></DataField>'
            '<DataField name="y" optype="categorical" dataType="string">%s</DataField></DataDictionary>'
            '<NaiveBayesModel functionName="classification" threshold="1"><MiningSchema><MiningField name="c"/>'
            '<MiningField name="y" usageType="predicted"/></MiningSchema><BayesInputs><BayesInput fieldName="c">'
            '<PairCounts value="u"><TargetValueCounts>%s</TargetValueCounts></PairCounts>'
            '<PairCounts value="v"><TargetValueCounts>%s</TargetValueCounts></PairCounts></BayesInput></BayesInputs>'
            '<BayesOutput fieldName="y"><TargetValueCounts>%s</TargetValueCounts></BayesOutput></NaiveBayesModel></PMML>\n'
            % (values, counts, counts, counts))


def knn_values(n):
    values = "".join('<Value value="v%d"/>' % j for j in range(n))
    rows = "".join("<row><x>%d</x><c>v%d</c><y>%s</y></row>" % (i, i % n, "ab"[i % 2]) for i in range(40))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<PMML version="4.1"><DataDictionary numberOfFields="3">'
            '<DataField name="x" optype="continuous" dataType="double"/>'
            '<DataField name="c" optype="categorical" dataType="string">%s</DataField>'
            '<DataField name="y" optype="categorical" dataType="string"><Value value="a"/><Value value="b"/></DataField>'
            '</DataDictionary><NearestNeighborModel functionName="classification" numberOfNeighbors="3">'
            '<MiningSchema><MiningField name="x"/><MiningField name="c"/><MiningField name="y" usageType="predicted"/>'
            '</MiningSchema><Output><OutputField name="p" feature="predictedValue"/></Output>'
            '<TrainingInstances><InstanceFields><InstanceField field="x" column="x"/><InstanceField field="c" column="c"/>'
            '<InstanceField field="y" column="y"/></InstanceFields><InlineTable>%s</InlineTable></TrainingInstances>'
            '<ComparisonMeasure kind="distance"><euclidean/></ComparisonMeasure>'
            '<KNNInputs><KNNInput field="x"/><KNNInput field="c"/></KNNInputs></NearestNeighborModel></PMML>\n'
            % (values, rows))


def seq_counts(n):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<SequentialAssociationLattice version="1"><SeqAssociationLattice>'
            '<SeqInputStats numberOfSequences="%d" numberOfSets="%d" maxSequenceSize="2" numberOfItems="%d"/>'
            '<Item id="1" value="1"/><Itemset id="1" numberOfItems="1"><ItemRef itemRef="1"/></Itemset>'
            '<LatticeLevel level="0" numberOfSequences="%d"></LatticeLevel>'
            '</SeqAssociationLattice></SequentialAssociationLattice>\n' % (n, n, n, n))


def many_fields(n):
    fields = "".join('<DataField name="f%d" optype="continuous" dataType="double"><Extension name="x-measure" '
                     'value="scale"/></DataField>' % i for i in range(n))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<PMML version="4.1"><DataDictionary numberOfFields="%d">%s'
            '<DataField name="y" optype="categorical" dataType="string"><Value value="a"/><Value value="b"/></DataField>'
            '</DataDictionary><TreeModel functionName="classification"><MiningSchema><MiningField name="f0"/>'
            '<MiningField name="y" usageType="predicted"/></MiningSchema><Node score="a"><True/>'
            '<Node score="a"><SimplePredicate field="f0" operator="lessThan" value="1"/></Node>'
            '<Node score="b"><SimplePredicate field="f0" operator="greaterOrEqual" value="1"/></Node></Node></TreeModel>'
            '</PMML>\n' % (n + 1, fields))


def derived_fields(n):
    forms = []
    for i in range(n):
        form = i % 3
        if form == 0:
            forms.append('<DerivedField name="d%d" optype="continuous" dataType="double"><NormContinuous field="x">'
                         '<LinearNorm orig="0" norm="0"/><LinearNorm orig="1" norm="%d"/></NormContinuous></DerivedField>'
                         % (i, i + 1))
        elif form == 1:
            forms.append('<DerivedField name="d%d" optype="categorical" dataType="string"><Discretize field="x">'
                         '<DiscretizeBin binValue="lo"><Interval closure="openOpen" rightMargin="%d"/></DiscretizeBin>'
                         '</Discretize></DerivedField>' % (i, i))
        else:
            forms.append('<DerivedField name="d%d" optype="continuous" dataType="double"><MapValues outputColumn="out">'
                         '<FieldColumnPair field="c" column="in"/><InlineTable><row><in>u</in><out>%d</out></row>'
                         '<row><in>v</in><out>1</out></row></InlineTable></MapValues></DerivedField>' % (i, i))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<PMML version="4.1"><DataDictionary>'
            '<DataField name="x" optype="continuous" dataType="double"/>'
            '<DataField name="c" optype="categorical" dataType="string"><Value value="u"/><Value value="v"/></DataField>'
            '<DataField name="y" optype="categorical" dataType="string"><Value value="a"/><Value value="b"/></DataField>'
            '</DataDictionary><TransformationDictionary>%s</TransformationDictionary>'
            '<TreeModel functionName="classification"><MiningSchema><MiningField name="x"/>'
            '<MiningField name="y" usageType="predicted"/></MiningSchema><Node score="a"><True/>'
            '<Node score="a"><SimplePredicate field="d0" operator="lessThan" value="1"/></Node>'
            '<Node score="b"><SimplePredicate field="d0" operator="greaterOrEqual" value="1"/></Node></Node></TreeModel>'
            '</PMML>\n' % "".join(forms))


def nested_segments(n):
    schema = '<MiningSchema><MiningField name="x"/><MiningField name="y" usageType="predicted"/></MiningSchema>'
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<PMML version="4.1"><DataDictionary>'
            '<DataField name="x" optype="continuous" dataType="double"/>'
            '<DataField name="y" optype="categorical" dataType="string"><Value value="a"/><Value value="b"/></DataField>'
            '</DataDictionary>' +
            ('<MiningModel functionName="classification">' + schema +
             '<Segmentation multipleModelMethod="selectFirst"><Segment><True/>') * n +
            '<TreeModel functionName="classification">' + schema + '<Node score="a"><True/></Node></TreeModel>' +
            '</Segment></Segmentation></MiningModel>' * n + '</PMML>\n')


def main():
    folder = sys.argv[1]
    scale = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0
    os.makedirs(folder, exist_ok=True)
    documents = {
        "forest_1000.xml": forest(int(1000 * scale)),
        "forest_10000.xml": forest(int(10000 * scale)),
        "wide_tree.xml": wide_tree(int(100000 * scale)),
        "nb_targets.xml": nb_targets(int(10000 * scale)),
        "knn_values.xml": knn_values(int(100000 * scale)),
        "seq_counts.xml": seq_counts(int(100000000 * scale)),
        "many_fields.xml": many_fields(int(100000 * scale)),
        "derived_fields.xml": derived_fields(int(40000 * scale)),
        "nested_segments.xml": nested_segments(int(2000 * scale)),
    }
    for name, text in documents.items():
        with open(os.path.join(folder, name), "w") as out:
            out.write(text)
        print("%-18s %10d bytes" % (name, len(text)))


if __name__ == "__main__":
    main()
