#!/usr/bin/env python3
"""Reference values of the derived-field fixture of the scoring core's transformation dictionary.

Reads scoring/pmmlcore/tests/data/derived_fields_input.csv and writes
- scoring/pmmlcore/tests/data/derived_fields_python.csv: one row per input row, one column per
  derived field of the fixture that tests/DerivedFieldsGoldenTest.cpp builds;
- testdata/pmml/derived_fields.xml: the same data dictionary and derived fields written as a PMML
  document, with three more derived fields (below), which tests/TransformationEntryTest.cpp
  reads through the model factory and evaluates;
- scoring/pmmlcore/tests/data/derived_fields_extra_python.csv: the values of the three more
  fields.

The values are computed here from what each definition means, with other tools than the C++
code uses: numpy.interp for the inner part of a continuous normalisation (plus the straight
line through the two end points outside it), pandas.Interval containment for the bins of a
discretisation, Python dicts for value mappings, datetime subtraction for date differences and
decimal.Decimal (ROUND_HALF_UP: halves away from zero) for "round".

Input conventions (both files): fields separated by commas; a field in double quotes is a text
kept exactly as written (trailing blanks included, "" the empty text); an unquoted empty field
is a blank: a missing number or date, an absent text. Output: numbers in Python's shortest
round-trip form (repr), "sysmis" for the system-missing number, texts always in double quotes.

Data dictionary of the fixture:
  age     numeric, user-missing 999        income  numeric, user-missing -1 and 7777
  size    numeric, user-missing 8 and 9    code    string, user-missing "NA" and "X"
  colour  string, width 4                  name    string, no width
  pos     numeric                          start   date ("YYYY-MM-DD")

Derived fields, in evaluation order:
  ageFilled  FieldRef age, mapMissingTo 40
  incIs      NormContinuous income, points (1000, 0.3) (3000, 0.6) (8000, 1.4), outliers asIs
  incMiss    the same points, asMissingValues, mapMissingTo -1
  incExt     the same points, asExtremeValues
  sizeScore  MapValues size: 1 -> 10, 2 -> 20, 3 -> 30, 9 -> 90; unmatched values copied
  region     MapValues code (string): N North, S South, E East, X Cross; default "Other",
             mapMissingTo "Unknown"
  incBand    Discretize income: [0, 2000] -> 1, (2000, 5000) -> 2, [5000, 10000) -> the input
             itself; default 99, mapMissingTo -8, mapSysmisTo -9
  score      Apply "+"("*"(ageFilled, 2), "/"(income, 1000)), mapMissingTo -1 on the "+"
  band       Apply if(greaterOrEqual(score, 100), "high", if(lessThan(score, 0), "none", "low"))
  tag        Apply concat(substr(name, pos [FieldRef mapMissingTo 1]), "-", colour, "/", code),
             string width 12
  days       Apply date_days_difference(start, 2020-01-01T00:00:00)
  tenure     Apply "/"(round("*"(date_years_difference(start, 2020-01-01T00:00:00), 10)), 10)
  bandCode   MapValues band (a derived field): high -> 2, low -> 1; default 0

More fields, in the PMML document only:
  codeIsN      NormDiscrete code, value "N": 1 for N, 0 for any other present value; mapMissingTo -1
  incClosures  Discretize income with a bin of every closure: [0, 1000) -> 1, (1000, 2000] -> 2,
               (2000, 3000) -> 3, [3000, 5000] -> 4, (5000, 8000] -> the input (bin extension
               recodeIntervalCopy), [10000, 12000) -> sysmis (recodeTargetSysmis),
               [12000, +inf) -> 7 (an empty rightMargin); default 0, mapMissingTo -8,
               mapSysmisTo -9
  posMap       MapValues pos: 1 -> 100, 2 -> 200, a second row 2 -> 999 (the first wins), 3 ->
               sysmis (the InlineTable's leading recodeTargetSysmis); default 0, mapMissingTo -1
"""
import datetime
import decimal
import math
import os
import sys

import numpy
import pandas

S = -1.7976931348623157e308  # the system-missing number
EPS = 2.22045e-14            # relative tolerance of numeric equality
INT_MIN, INT_MAX = -2147483648, 2147483647

NORM_POINTS = [(1000.0, 0.3), (3000.0, 0.6), (8000.0, 1.4)]
EPOCH_2020 = datetime.datetime(2020, 1, 1)

MISSING = {
    "age": [999.0],
    "income": [-1.0, 7777.0],
    "size": [8.0, 9.0],
    "code": ["NA", "X"],
}
COLOUR_WIDTH = 4
TAG_WIDTH = 12


def split_line(line):
    """Fields of one line as (text, quoted) pairs."""
    fields, i = [], 0
    while True:
        if i < len(line) and line[i] == '"':
            end = line.index('"', i + 1)
            fields.append((line[i + 1:end], True))
            i = end + 1
        else:
            end = line.find(",", i)
            end = len(line) if end < 0 else end
            fields.append((line[i:end], False))
            i = end
        if i >= len(line):
            return fields
        assert line[i] == ","
        i += 1


def read_input(path):
    with open(path) as f:
        lines = [l.rstrip("\n") for l in f if l.strip()]
    header = [t for t, _ in split_line(lines[0])]
    rows = []
    for line in lines[1:]:
        fields = split_line(line)
        rows.append(dict(zip(header, fields)))
    return rows


# A record value: a float for numbers (S when blank), a str for texts (None when blank), a
# datetime.date (None when blank) for the date.
def number(field):
    text, quoted = field
    assert not quoted
    return S if text == "" else float(text)


def text(field):
    t, quoted = field
    return t if (quoted or t != "") else None


def date(field):
    t, _ = field
    return None if t == "" else datetime.date.fromisoformat(t)


def num_equal(a, b):
    """Numeric equality of the scoring values: 0 only equals 0, otherwise relative."""
    if a == 0.0 or b == 0.0:
        return a == b
    return abs(a - b) < max(abs(a), abs(b)) * EPS


def text_equal(a, b):
    """Texts compare without their trailing blanks."""
    return a.rstrip(" ") == b.rstrip(" ")


def num_missing(name, x):
    return x == S or any(num_equal(x, m) for m in MISSING.get(name, []))


def text_missing(name, t):
    return t is None or any(text_equal(t, m) for m in MISSING.get(name, []))


# ---- the kinds of expression -------------------------------------------------------------

def field_ref(x, missing, map_missing_to):
    return map_missing_to if missing else x


def norm_continuous(x, missing, outliers, map_missing_to=None):
    if missing:
        return S if map_missing_to is None else map_missing_to
    xs = numpy.array([p[0] for p in NORM_POINTS])
    ys = numpy.array([p[1] for p in NORM_POINTS])
    lo, hi = xs[0], xs[-1]
    if lo <= x <= hi:
        return float(numpy.interp(x, xs, ys))
    # Out of range: the end nearer to x (the lower one on a tie).
    near_low = abs(x - lo) <= abs(x - hi)
    if outliers == "asIs":
        (x0, y0), (x1, y1) = (NORM_POINTS[0], NORM_POINTS[1]) if near_low else (NORM_POINTS[-2], NORM_POINTS[-1])
        return y0 + (x - x0) * (y1 - y0) / (x1 - x0)
    if outliers == "asExtremeValues":
        return float(ys[0] if near_low else ys[-1])
    return S if map_missing_to is None else map_missing_to  # asMissingValues


def map_size(x):
    """size: first matching encoding, even for a declared-missing value; else the input copied."""
    for key, out in ((1.0, 10.0), (2.0, 20.0), (3.0, 30.0), (9.0, 90.0)):
        if x != S and num_equal(x, key):
            return out
    return x  # recodeElseCopy: missing or not, the input's own number


def map_region(code):
    if code is None:
        return ""  # no value at all: a text output stays empty
    table = {"N": "North", "S": "South", "E": "East", "X": "Cross"}
    for key, out in table.items():
        if text_equal(key, code):
            return out
    if text_missing("code", code):
        return "Unknown"
    return "Other"


BINS = [
    (pandas.Interval(0.0, 2000.0, closed="both"), 1.0),
    (pandas.Interval(2000.0, 5000.0, closed="neither"), 2.0),
    (pandas.Interval(5000.0, 10000.0, closed="left"), None),  # the input value itself
]


def discretize_income(x, bins, default):
    """The first bin holding x gives its value (None: x itself); then mapSysmisTo -9 for the
    system-missing number, mapMissingTo -8 for a declared-missing value, else the default."""
    if x != S:
        for interval, out in bins:
            if x in interval:
                return x if out is None else out
    if x == S:
        return -9.0
    if num_missing("income", x):
        return -8.0
    return default


def income_band(x):
    return discretize_income(x, BINS, 99.0)


def score(age_filled, income):
    if num_missing("income", income):
        return -1.0  # the sum is missing: the node's mapMissingTo
    return age_filled * 2.0 + income / 1000.0


def band(s):
    if s >= 100.0:
        return "high"
    return "none" if s < 0.0 else "low"


def fit(piece, length):
    """A concat piece fitted to its declared length; a negative length keeps it whole."""
    if length < 0:
        return piece
    return piece[:length].ljust(length, " ")


def saturate_trunc(x):
    if math.isnan(x):
        return None
    if x >= INT_MAX:
        return INT_MAX
    if x <= INT_MIN:
        return INT_MIN
    return int(x)  # toward zero


def tag(name, pos, colour, code):
    # substr(name, pos): positions 1 .. length select the text from there to its end.
    p = saturate_trunc(1.0 if pos == S else pos)
    source = name if name is not None else ""
    piece = source[p - 1:] if (p is not None and 1 <= p <= len(source)) else ""
    pieces = [
        (piece, len(piece)),
        ("-", 1),
        (colour if colour is not None else "", COLOUR_WIDTH),
        ("/", 1),
        (code if code is not None else "", -1),  # a text field without width
    ]
    joined = "".join(fit(t, n) for t, n in pieces)
    return joined[:TAG_WIDTH]


def days(start):
    if start is None:
        return S
    return (datetime.datetime.combine(start, datetime.time()) - EPOCH_2020).total_seconds() / 86400.0


def round_half_away(x):
    return float(decimal.Decimal(x).quantize(decimal.Decimal(1), rounding=decimal.ROUND_HALF_UP))


def tenure(start):
    if start is None:
        return S
    years = days(start) / 365.25
    return round_half_away(years * 10.0) / 10.0


def band_code(b):
    return {"high": 2.0, "low": 1.0}.get(b, 0.0)


COLUMNS = ["ageFilled", "incIs", "incMiss", "incExt", "sizeScore", "region", "incBand", "score",
           "band", "tag", "days", "tenure", "bandCode"]


def derive(row):
    age = number(row["age"])
    income = number(row["income"])
    size = number(row["size"])
    code = text(row["code"])
    colour = text(row["colour"])
    name = text(row["name"])
    pos = number(row["pos"])
    start = date(row["start"])

    out = {}
    out["ageFilled"] = field_ref(age, num_missing("age", age), 40.0)
    inc_missing = num_missing("income", income)
    out["incIs"] = norm_continuous(income, inc_missing, "asIs")
    out["incMiss"] = norm_continuous(income, inc_missing, "asMissingValues", -1.0)
    out["incExt"] = norm_continuous(income, inc_missing, "asExtremeValues")
    out["sizeScore"] = map_size(size)
    out["region"] = map_region(code)
    out["incBand"] = income_band(income)
    out["score"] = score(out["ageFilled"], income)
    out["band"] = band(out["score"])
    out["tag"] = tag(name, pos, colour, code)
    out["days"] = days(start)
    out["tenure"] = tenure(start)
    out["bandCode"] = band_code(out["band"])
    return out


# ---- the fields of the PMML document only ---------------------------------------------------

def code_is_n(code):
    if code is None or text_missing("code", code):
        return -1.0
    return 1.0 if text_equal(code, "N") else 0.0


CLOSURE_BINS = [
    (pandas.Interval(0.0, 1000.0, closed="left"), 1.0),
    (pandas.Interval(1000.0, 2000.0, closed="right"), 2.0),
    (pandas.Interval(2000.0, 3000.0, closed="neither"), 3.0),
    (pandas.Interval(3000.0, 5000.0, closed="both"), 4.0),
    (pandas.Interval(5000.0, 8000.0, closed="right"), None),  # the input value itself
    (pandas.Interval(10000.0, 12000.0, closed="left"), S),
    (pandas.Interval(12000.0, math.inf, closed="left"), 7.0),
]


def income_closures(x):
    return discretize_income(x, CLOSURE_BINS, 0.0)


def pos_map(x):
    for key, out in ((3.0, S), (1.0, 100.0), (2.0, 200.0), (2.0, 999.0)):
        if x != S and num_equal(x, key):
            return out
    return -1.0 if x == S else 0.0


EXTRA_COLUMNS = ["codeIsN", "incClosures", "posMap"]


def derive_extra(row):
    return {
        "codeIsN": code_is_n(text(row["code"])),
        "incClosures": income_closures(number(row["income"])),
        "posMap": pos_map(number(row["pos"])),
    }


# ---- the PMML document ------------------------------------------------------------------------

def data_dictionary():
    def missing(values):
        return "".join('<Value value="%s" property="missing"/>' % v for v in values)
    fields = [
        ('age', 'continuous', 'double', missing(["999"])),
        ('income', 'continuous', 'double', missing(["-1", "7777"])),
        ('size', 'ordinal', 'double', missing(["8", "9"])),
        ('code', 'categorical', 'string', missing(["NA", "X"])),
        ('colour', 'categorical', 'string', '<Extension name="width" value="%d"/>' % COLOUR_WIDTH),
        ('name', 'categorical', 'string', ''),
        ('pos', 'continuous', 'double', ''),
        ('start', 'continuous', 'date', ''),
    ]
    lines = ['  <DataDictionary numberOfFields="%d">' % len(fields)]
    for name, optype, data_type, content in fields:
        lines.append('    <DataField name="%s" optype="%s" dataType="%s">%s</DataField>'
                     % (name, optype, data_type, content))
    lines.append('  </DataDictionary>')
    return lines


def xml_field_ref(name, map_missing_to=None):
    extra = '' if map_missing_to is None else ' mapMissingTo="%s"' % map_missing_to
    return '<FieldRef field="%s"%s/>' % (name, extra)


def xml_constant(text, data_type=None):
    extra = '' if data_type is None else ' dataType="%s"' % data_type
    return '<Constant%s>%s</Constant>' % (extra, text)


def xml_apply(function, *args, map_missing_to=None):
    extra = '' if map_missing_to is None else ' mapMissingTo="%s"' % map_missing_to
    return '<Apply function="%s"%s>%s</Apply>' % (function, extra, "".join(args))


def xml_derived(name, optype, data_type, content):
    return '    <DerivedField name="%s" optype="%s" dataType="%s">%s</DerivedField>' % (
        name, optype, data_type, content)


def xml_interval(closure, left=None, right=None):
    text = '<Interval closure="%s"' % closure
    if left is not None:
        text += ' leftMargin="%s"' % left
    if right is not None:
        text += ' rightMargin="%s"' % right
    return text + '/>'


def xml_inline_rows(pairs):
    return "".join('<row><in>%s</in><out>%s</out></row>' % pair for pair in pairs)


def transformation_dictionary():
    points = "".join('<LinearNorm orig="%r" norm="%r"/>' % p for p in NORM_POINTS)
    new_year = xml_constant("1577836800", "dateTimeSecondsSince[1970]")  # 2020-01-01T00:00:00
    fields = [
        xml_derived("ageFilled", "continuous", "double", xml_field_ref("age", "40")),
        xml_derived("incIs", "continuous", "double", '<NormContinuous field="income" outliers="asIs">%s</NormContinuous>' % points),
        xml_derived("incMiss", "continuous", "double",
                '<NormContinuous field="income" outliers="asMissingValues" mapMissingTo="-1">%s</NormContinuous>' % points),
        xml_derived("incExt", "continuous", "double",
                '<NormContinuous field="income" outliers="asExtremeValues">%s</NormContinuous>' % points),
        xml_derived("sizeScore", "continuous", "double",
                '<MapValues outputColumn="out"><FieldColumnPair field="size" column="in"/>'
                '<InlineTable>%s</InlineTable><Extension name="recodeElseCopy"/></MapValues>'
                % xml_inline_rows([("1", "10"), ("2", "20"), ("3", "30"), ("9", "90")])),
        xml_derived("region", "categorical", "string",
                '<MapValues outputColumn="out" defaultValue="Other" mapMissingTo="Unknown">'
                '<FieldColumnPair field="code" column="in"/><InlineTable>%s</InlineTable></MapValues>'
                % xml_inline_rows([("N", "North"), ("S", "South"), ("E", "East"), ("X", "Cross")])),
        xml_derived("incBand", "ordinal", "double",
                '<Discretize field="income" defaultValue="99" mapMissingTo="-8">'
                '<DiscretizeBin binValue="1">%s</DiscretizeBin>'
                '<DiscretizeBin binValue="2">%s</DiscretizeBin>'
                '<DiscretizeBin binValue="0">%s<Extension name="recodeIntervalCopy"/></DiscretizeBin>'
                '<Extension name="mapSysmisTo" value="-9"/></Discretize>'
                % (xml_interval("closedClosed", 0, 2000), xml_interval("openOpen", 2000, 5000),
                   xml_interval("closedOpen", 5000, 10000))),
        xml_derived("score", "continuous", "double",
                xml_apply("+", xml_apply("*", xml_field_ref("ageFilled"), xml_constant("2")),
                      xml_apply("/", xml_field_ref("income"), xml_constant("1000")), map_missing_to="-1")),
        xml_derived("band", "categorical", "string",
                xml_apply("if", xml_apply("greaterOrEqual", xml_field_ref("score"), xml_constant("100")),
                      xml_constant("high", "string"),
                      xml_apply("if", xml_apply("lessThan", xml_field_ref("score"), xml_constant("0")),
                            xml_constant("none", "string"), xml_constant("low", "string")))),
        xml_derived("tag", "categorical", "string",
                '<Extension name="width" value="%d"/>' % TAG_WIDTH +
                xml_apply("concat", xml_apply("substr", xml_field_ref("name"), xml_field_ref("pos", "1")), xml_constant("-", "string"),
                      xml_field_ref("colour"), xml_constant("/", "string"), xml_field_ref("code"))),
        xml_derived("days", "continuous", "double", xml_apply("date_days_difference", xml_field_ref("start"), new_year)),
        xml_derived("tenure", "continuous", "double",
                xml_apply("/", xml_apply("round", xml_apply("*", xml_apply("date_years_difference", xml_field_ref("start"), new_year),
                                                xml_constant("10"))), xml_constant("10"))),
        xml_derived("bandCode", "continuous", "double",
                '<MapValues outputColumn="out" defaultValue="0"><FieldColumnPair field="band" column="in"/>'
                '<InlineTable>%s</InlineTable></MapValues>' % xml_inline_rows([("high", "2"), ("low", "1")])),
        xml_derived("codeIsN", "continuous", "double", '<NormDiscrete field="code" value="N" mapMissingTo="-1"/>'),
        xml_derived("incClosures", "ordinal", "double",
                '<Discretize field="income" defaultValue="0" mapMissingTo="-8">'
                '<DiscretizeBin binValue="1">%s</DiscretizeBin>'
                '<DiscretizeBin binValue="2">%s</DiscretizeBin>'
                '<DiscretizeBin binValue="3">%s</DiscretizeBin>'
                '<DiscretizeBin binValue="4">%s</DiscretizeBin>'
                '<Extension name="recodeIntervalCopy">%s</Extension>'
                '<Extension name="recodeTargetSysmis">%s</Extension>'
                '<DiscretizeBin binValue="7">%s</DiscretizeBin>'
                '<Extension name="mapSysmisTo" value="-9"/></Discretize>'
                % (xml_interval("closedOpen", 0, 1000), xml_interval("openClosed", 1000, 2000),
                   xml_interval("openOpen", 2000, 3000), xml_interval("closedClosed", 3000, 5000),
                   xml_interval("openClosed", 5000, 8000), xml_interval("closedOpen", 10000, 12000),
                   xml_interval("closedOpen", 12000, ""))),
        xml_derived("posMap", "continuous", "double",
                '<MapValues outputColumn="out" defaultValue="0" mapMissingTo="-1">'
                '<FieldColumnPair field="pos" column="in"/>'
                '<InlineTable><Extension name="recodeTargetSysmis" value="3"/>%s</InlineTable></MapValues>'
                % xml_inline_rows([("1", "100"), ("2", "200"), ("2", "999")])),
    ]
    return ['  <TransformationDictionary>'] + fields + ['  </TransformationDictionary>']


def write_pmml(out):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!-- Written by tools/refgen/pmmlcore_derived_fields.py; do not edit. -->',
             '<PMML version="4.2" xmlns="http://www.dmg.org/PMML-4_2">',
             '  <Header description="Derived-field fixture of the scoring core"/>']
    lines += data_dictionary() + transformation_dictionary() + ['</PMML>']
    out.write("\n".join(lines) + "\n")


def write_extra(out, input_path):
    write_table(out, input_path, EXTRA_COLUMNS, derive_extra)


def format_value(v):
    if isinstance(v, str):
        assert '"' not in v
        return '"' + v + '"'
    return "sysmis" if v == S else repr(float(v))


def write_table(out, input_path, columns, derive_row):
    """One line per input row: its id, then the derived values of the columns."""
    out.write("id," + ",".join(columns) + "\n")
    for row in read_input(input_path):
        values = derive_row(row)
        out.write(row["id"][0] + "," + ",".join(format_value(values[c]) for c in columns) + "\n")


def main(out, input_path):
    write_table(out, input_path, COLUMNS, derive)


if __name__ == "__main__":
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    data = os.path.join(root, "scoring", "pmmlcore", "tests", "data")
    input_path = os.path.join(data, "derived_fields_input.csv")
    path = os.path.join(data, "derived_fields_python.csv")
    extra_path = os.path.join(data, "derived_fields_extra_python.csv")
    pmml_path = os.path.join(root, "testdata", "pmml", "derived_fields.xml")
    if len(sys.argv) > 1 and sys.argv[1] == "-":
        main(sys.stdout, input_path)
        write_extra(sys.stdout, input_path)
        write_pmml(sys.stdout)
    else:
        with open(path, "w") as f:
            main(f, input_path)
        with open(extra_path, "w") as f:
            write_extra(f, input_path)
        with open(pmml_path, "w") as f:
            write_pmml(f)
        print(path, extra_path, pmml_path)
