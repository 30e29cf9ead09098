#!/usr/bin/env python3
"""Extracts the PMML vocabulary of the scoring core from the vocabulary table of the design
document and writes

  scoring/pmmlcore/tests/data/pmml_vocabulary.txt     the golden file the test reads
  scoring/pmmlcore/include/pmmlcore/PMMLModelTags.def the X-macro table the library expands

Both come from the same rows; the test compares the compiled constants with the golden file,
so a hand edit of the table that the golden file does not share fails.

The folder of the design documents is taken from the environment variable AK_DESIGN_DIR;
every Markdown file in it is searched for the section headed "...: PMML vocabulary" that
describes `PMMLModelTags` (the foundation's vocabulary has a section of the same title). Rows of
that section are two-column-pair Markdown table rows: | `NAME` | "text" | `NAME` | "text" |,
read left to right. The one entry without a quoted text is the vendor's extender value,
which the library takes from statbase; it is written as the name alone.

Python standard library only: glob, os, re.
"""
import glob
import os
import re
import sys

FAMILIES = [  # prefix, count stated by the document; checked against the rows found
    ("XML_ELE_", 174), ("XML_ATT_", 281), ("XML_VAL_", 182), ("XML_VORN_", 72),
    ("XML_EXT_", 21), ("XML_ELM_", 3), ("XML_MSTAT_", 2),
]
EXTENDER = "XML_VAL_EXTENSION_EXTENDER"
# Texts the model plug-ins read that the design table does not list, appended after its rows
# in this order (the tree plug-in's document test, algorithm names, cost types and extensions; the
# ensemble plug-in's modelName of the combined form).
PLUGIN_ROWS = [
    ("XML_VAL_APPLICATION_VORN", "VORN"),
    ("XML_VAL_APPLICATION_SKELNOR", "Skelnor"),
    ("XML_VAL_OLD_VERSION_PREFIX", "2"),
    ("XML_VAL_OLD_VERSION_3_0", "3.0"),
    ("XML_VAL_ALGORITHM_C5", "C5"),
    ("XML_VAL_ALGORITHM_C5_LOWER", "c5"),
    ("XML_VAL_ALGORITHM_RULESET", "RuleSet"),
    ("XML_VAL_FALSE", "false"),
    ("XML_ATT_NODE_ID", "id"),
    ("XML_VAL_EXT_NAME_SCOREMETHOD", "x-scoreMethod"),
    ("XML_VAL_SCOREMETHOD_VOTING", "voting"),
    ("XML_VAL_EXT_NAME_PROBABILITY", "probability"),
    ("XML_VAL_EXT_NAME_NODEID", "x-nodeId"),
    ("XML_VAL_COST_TYPE_TEXT", "A"),
    ("XML_VAL_COST_TYPE_DOUBLE", "D"),
    ("XML_VAL_COST_TYPE_INTEGER", "J"),
    # the clustering plug-in: comparison matrices, measure parameters and vendor extensions
    ("XML_ELE_COMPARISONS", "Comparisons"),
    ("XML_ELE_MATCELL", "MatCell"),
    ("XML_ATT_MATCELL_ROW", "row"),
    ("XML_ATT_MATCELL_COL", "col"),
    ("XML_ATT_DIAGDEFAULT", "diagDefault"),
    ("XML_ATT_OFFDIAGDEFAULT", "offDiagDefault"),
    ("XML_ATT_P_PARAMETER", "p-parameter"),
    ("XML_ATT_C00_PARAMETER", "c00-parameter"),
    ("XML_ATT_C01_PARAMETER", "c01-parameter"),
    ("XML_ATT_C10_PARAMETER", "c10-parameter"),
    ("XML_ATT_C11_PARAMETER", "c11-parameter"),
    ("XML_ATT_D00_PARAMETER", "d00-parameter"),
    ("XML_ATT_D01_PARAMETER", "d01-parameter"),
    ("XML_ATT_D10_PARAMETER", "d10-parameter"),
    ("XML_ATT_D11_PARAMETER", "d11-parameter"),
    ("XML_VAL_LOGLIKELIHOOD", "loglikelihood"),
    ("XML_VAL_EUCLIDEAN", "euclidean"),
    ("XML_VAL_EXT_OUTLIERTHRESHOLD", "x-outlier-threshold"),
    ("XML_VAL_EXT_ADJUSTMENT", "x-adjustment"),
    ("XML_VAL_EXT_CLUSTERSIZE", "N"),
    ("XML_VAL_EXT_DISTANCETHRESHOLD", "x-distance-threshold"),
    ("XML_ELE_COUNTS", "Counts"),
    ("XML_ATT_TOTALFREQ", "totalFreq"),
    ("XML_ATT_MISSINGFREQ", "missingFreq"),
    ("XML_VAL_CLUSTERID_FIELD", "VelmoraScoreClusterID"),
    ("XML_VAL_CLUSTERID_LABEL", "ClusterID"),
    # the ensemble plug-in: the modelName of the combined form
    ("XML_VAL_MINING_ENSEMBLE", "ensemble"),
]
CELL = re.compile(r'`(XML_[A-Za-z0-9_]+)`\s*\|\s*("(?:[^"]*)"|\([^)]*\))')


def fail(message):
    sys.stderr.write("pmmlcore_vocabulary.py: " + message + "\n")
    sys.exit(1)


def find_section(folder):
    for path in sorted(glob.glob(os.path.join(folder, "*.md"))):
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
        for i, line in enumerate(lines):
            if line.startswith("# ") and line.rstrip().endswith(": PMML vocabulary"):
                end = i + 1
                while end < len(lines) and not lines[end].startswith("# "):
                    end += 1
                section = lines[i + 1:end]
                if any("`PMMLModelTags`" in text for text in section):
                    return section
    fail("no section headed 'PMML vocabulary' describing PMMLModelTags in " + folder)


def main():
    folder = os.environ.get("AK_DESIGN_DIR")
    if not folder:
        fail("set AK_DESIGN_DIR to the folder of the design documents")
    rows = []
    for line in find_section(folder):
        if not line.startswith("| `XML_"):
            continue
        for name, text in CELL.findall(line):
            if text.startswith('"'):
                rows.append((name, text[1:-1]))
            elif name == EXTENDER:
                rows.append((name, None))
            else:
                fail("entry without a text: " + name)
    names = [n for n, _ in rows]
    if len(set(names)) != len(names):
        fail("duplicate names")
    for prefix, count in FAMILIES:
        found = sum(1 for n in names if n.startswith(prefix))
        if found != count:
            fail("%s: %d entries, expected %d" % (prefix, found, count))
    if len(rows) != sum(c for _, c in FAMILIES):
        fail("entries outside the seven families")
    rows += PLUGIN_ROWS
    names = [n for n, _ in rows]
    if len(set(names)) != len(names):
        fail("a plug-in row repeats a name")
    for _, text in rows:
        if text is not None and ("\t" in text or "\\" in text or '"' in text):
            fail("text needs escaping: " + text)

    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    golden = os.path.join(root, "scoring/pmmlcore/tests/data/pmml_vocabulary.txt")
    table = os.path.join(root, "scoring/pmmlcore/include/pmmlcore/PMMLModelTags.def")
    with open(golden, "w", encoding="utf-8", newline="\n") as f:
        f.write("# The PMML vocabulary of the scoring core, in declaration order: name TAB text.\n")
        f.write("# The vendor's extender value is given by name alone (its text is statbase's).\n")
        for name, text in rows:
            f.write(name + ("" if text is None else "\t" + text) + "\n")
    with open(table, "w", encoding="utf-8", newline="\n") as f:
        f.write("// The PMML vocabulary of the scoring core, in declaration order. Generated by\n"
                "// tools/refgen/pmmlcore_vocabulary.py; do not edit by hand.\n"
                "// PMML_TAG(name, text) is one constant character array; PMML_TAG_EXTENDER(name) is\n"
                "// the vendor's extender value, which is statbase's AkPMMLTags::XML_VAL_VORNCOM itself.\n"
                "#if !defined(PMML_TAG) || !defined(PMML_TAG_EXTENDER)\n"
                "#error \"define PMML_TAG(name, text) and PMML_TAG_EXTENDER(name) before including PMMLModelTags.def\"\n"
                "#endif\n\n")
        for name, text in rows:
            if text is None:
                f.write("PMML_TAG_EXTENDER(%s)\n" % name)
            else:
                f.write('PMML_TAG(%s, "%s")\n' % (name, text))


if __name__ == "__main__":
    main()
