#!/usr/bin/env python3
"""An independent reading of the data preparation documents under standard PMML 4.1.

Package and functions: the Python standard library only (xml.etree.ElementTree, math, csv).

Reads the three reviewed documents of builders/prepfit/tests/data/documents (prep_nominal.xml,
prep_continuous.xml, prep_datetime.xml) and interprets them as PMML 4.1 defines them:

- the DataDictionary: a Value with property "missing" or "invalid" and, for our own extension,
  the closed range of "invalidRangeLower" to "invalidRangeUpper", make a value missing; a value
  outside a continuous field's Interval, or a text not among a categorical field's valid Values,
  is invalid;
- every DefineFunction as written (ParameterField, Apply, FieldRef, Constant) with the built-ins
  the documents use (+ - * / floor ceil sqrt ln exp if equal lessThan greaterThan); a missing
  argument makes a built-in missing, "if" without its third argument is missing when the
  condition fails, a function of dataType "integer" must give a whole number;
- NormContinuous (piecewise linear, mapMissingTo), MapValues (InlineTable, mapMissingTo,
  defaultValue, and the document's own extension "recodeElseCopy": an unmatched input is copied)
  and Discretize (DiscretizeBin intervals by their closure, defaultValue, mapMissingTo);
- an invalid input makes everything computed from it invalid: what a consumer then does is its
  invalid-value treatment, so the tests do not compare those values.

Identical subtrees of a definition are evaluated once per call (the calendar definitions write
every intermediate out where it is used; the reading shares them by their content).

Fixture rows: the nominal and continuous rows of builders/prepfit/tests/data/builds_r.csv (written
by prepfit_builds.R) and the eight rows of the date, time and text fixture of
builders/prepfit/tests/process/ADPProcessFixture.h, repeated below.

Output:
- builders/prepfit/tests/data/documents_python.csv: document,row,field,value for every derived
  field of the TransformationDictionary and every row: a number in Python's repr, a text in
  double quotes, "missing" or "invalid";
- builders/prepfit/tests/data/calendar_python.csv: kind,count,a,b,c: "date" with the day counts
  of builders/prepfit/tests/data/day_counts_r.csv (R's calendar, prepfit_day_counts.R) and
  fractional ones, giving year-from-date, month-from-date and day-from-date; "time" with second
  counts (negative, fractional, beyond a day) giving hour-, minute- and second-from-time. The
  script checks the whole day counts against R's calendar before writing.

Run: /usr/bin/python3 tools/refgen/prepfit_documents.py
"""
import csv
import math
import os
import xml.etree.ElementTree as ET

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DATA = os.path.join(ROOT, "builders", "prepfit", "tests", "data")
DOCUMENTS = ["prep_nominal", "prep_continuous", "prep_datetime"]


class Missing:
    def __repr__(self):
        return "missing"


class Invalid:
    def __repr__(self):
        return "invalid"


MISSING = Missing()
INVALID = Invalid()


def tag(element):
    return element.tag.split("}")[-1]


def children(element, name=None):
    return [c for c in element if name is None or tag(c) == name]


def absent(v):
    return v is MISSING or v is INVALID


def as_number(text):
    try:
        return float(text)
    except ValueError:
        return None


class Document:
    def __init__(self, path):
        self.root = ET.parse(path).getroot()
        self.data_fields = {}
        for field in self.root.iter():
            if tag(field) == "DataField":
                self.data_fields[field.get("name")] = field
        dictionary = [e for e in self.root if tag(e) == "TransformationDictionary"][0]
        self.functions = {f.get("name"): f for f in children(dictionary, "DefineFunction")}
        self.derived = children(dictionary, "DerivedField")
        self.keys = {}
        self.shapes = {}
        for f in self.functions.values():
            for e in children(f):
                if tag(e) != "ParameterField":
                    self.intern(e)

    # ---- identical subtrees share one key ----
    def intern(self, e):
        if id(e) in self.keys:
            return self.keys[id(e)]
        shape = (tag(e), tuple(sorted(e.attrib.items())), (e.text or "").strip(),
                 tuple(self.intern(c) for c in e))
        key = self.shapes.setdefault(shape, len(self.shapes))
        self.keys[id(e)] = key
        return key

    # ---- the data dictionary ----
    def original(self, name, value):
        field = self.data_fields[name]
        if value is None:
            return MISSING
        values = children(field, "Value")
        lower = upper = None
        for ext in children(field, "Extension"):
            if ext.get("name") == "invalidRangeLower":
                lower = float(ext.get("value"))
            if ext.get("name") == "invalidRangeUpper":
                upper = float(ext.get("value"))
        if isinstance(value, str):
            for v in values:
                if v.get("value") == value and v.get("property") in ("missing", "invalid"):
                    return MISSING
            valid = [v.get("value") for v in values if v.get("property", "valid") == "valid"]
            return value if not valid or value in valid else INVALID
        for v in values:
            if v.get("property") in ("missing", "invalid") and as_number(v.get("value")) == value:
                return MISSING
        if lower is not None and upper is not None and lower <= value <= upper:
            return MISSING
        if field.get("optype") == "continuous":
            for interval in children(field, "Interval"):
                if not in_interval(interval, value):
                    return INVALID
        else:
            valid = [as_number(v.get("value")) for v in values if v.get("property", "valid") == "valid"]
            if valid and value not in valid:
                return INVALID
        return value

    # ---- expressions ----
    def expression(self, e, scope, memo):
        key = self.keys.get(id(e))
        if key is not None and key in memo:
            return memo[key]
        v = self.evaluate(e, scope, memo)
        if key is not None:
            memo[key] = v
        return v

    def evaluate(self, e, scope, memo):
        t = tag(e)
        if t == "FieldRef":
            return scope[e.get("field")]
        if t == "Constant":
            text = (e.text or "").strip()
            number = as_number(text)
            return text if e.get("dataType") == "string" or number is None else number
        if t == "Apply":
            return self.apply(e, scope, memo)
        if t == "NormContinuous":
            return norm_continuous(e, scope[e.get("field")])
        if t == "MapValues":
            return map_values(e, scope)
        if t == "Discretize":
            return discretize(e, scope[e.get("field")])
        raise ValueError("unexpected expression " + t)

    def apply(self, e, scope, memo):
        f = e.get("function")
        args = children(e)
        if f == "if":
            condition = self.expression(args[0], scope, memo)
            if absent(condition):
                return condition
            if condition:
                return self.expression(args[1], scope, memo)
            return self.expression(args[2], scope, memo) if len(args) > 2 else MISSING
        a = [self.expression(x, scope, memo) for x in args]
        for v in a:
            if v is INVALID:
                return INVALID
        if f in self.functions:
            return self.call(f, a)
        if any(v is MISSING for v in a):
            return MISSING
        if f == "+":
            return a[0] + a[1]
        if f == "-":
            return a[0] - a[1]
        if f == "*":
            return a[0] * a[1]
        if f == "/":
            return a[0] / a[1] if a[1] != 0 else MISSING
        if f == "floor":
            return float(math.floor(a[0]))
        if f == "ceil":
            return float(math.ceil(a[0]))
        if f == "sqrt":
            return math.sqrt(a[0])
        if f == "ln":
            return math.log(a[0]) if a[0] > 0 else MISSING
        if f == "exp":
            return math.exp(a[0])
        if f == "equal":
            return a[0] == a[1]
        if f == "lessThan":
            return a[0] < a[1]
        if f == "greaterThan":
            return a[0] > a[1]
        raise ValueError("unexpected function " + f)

    def call(self, name, arguments):
        definition = self.functions[name]
        parameters = [p.get("name") for p in children(definition, "ParameterField")]
        body = [c for c in children(definition) if tag(c) != "ParameterField"][0]
        scope = dict(zip(parameters, arguments))
        v = self.expression(body, scope, {})
        if definition.get("dataType") == "integer" and not absent(v):
            assert float(v).is_integer(), (name, arguments, v)
        return v

    def derive(self, row):
        """The derived fields of one row, in document order: name -> value."""
        scope = {name: self.original(name, value) for name, value in row.items()}
        out = []
        for field in self.derived:
            expression = [c for c in children(field) if tag(c) not in ("Extension", "Value")]
            v = self.expression(expression[0], scope, {}) if expression else MISSING
            if not absent(v) and field.get("dataType") in ("integer", "double") and isinstance(v, str):
                v = float(v)
            if not absent(v) and field.get("dataType") == "string" and not isinstance(v, str):
                v = number_text(v)
            scope[field.get("name")] = v
            out.append((field.get("name"), v))
        return out


def in_interval(interval, x):
    closure = interval.get("closure")
    left, right = interval.get("leftMargin"), interval.get("rightMargin")
    if left is not None:
        if x < float(left) or (x == float(left) and closure.startswith("open")):
            return False
    if right is not None:
        if x > float(right) or (x == float(right) and closure.endswith("Open")):
            return False
    return True


def number_text(x):
    return str(int(x)) if float(x).is_integer() else repr(x)


def equal_text(cell, value):
    if isinstance(value, str):
        return cell == value
    number = as_number(cell)
    return number is not None and number == value


def norm_continuous(e, x):
    if x is INVALID:
        return INVALID
    if x is MISSING:
        m = e.get("mapMissingTo")
        return float(m) if m is not None else MISSING
    points = [(float(p.get("orig")), float(p.get("norm"))) for p in children(e, "LinearNorm")]
    (a0, b0), (a1, b1) = (points[0], points[1]) if x <= points[0][0] else (points[-2], points[-1])
    for (p0, q0), (p1, q1) in zip(points, points[1:]):
        if p0 <= x <= p1:
            (a0, b0), (a1, b1) = (p0, q0), (p1, q1)
            break
    return b0 + (x - a0) * (b1 - b0) / (a1 - a0)


def map_values(e, scope):
    pair = children(e, "FieldColumnPair")[0]
    x = scope[pair.get("field")]
    if x is INVALID:
        return INVALID
    if x is MISSING:
        return e.get("mapMissingTo") if e.get("mapMissingTo") is not None else MISSING
    output = e.get("outputColumn")
    for table in children(e, "InlineTable"):
        for row in children(table, "row"):
            cells = {tag(c): (c.text or "") for c in row}
            if equal_text(cells[pair.get("column")], x):
                return cells[output]
    if e.get("defaultValue") is not None:
        return e.get("defaultValue")
    if any(ext.get("name") == "recodeElseCopy" for ext in children(e, "Extension")):
        return x
    return MISSING


def discretize(e, x):
    if x is INVALID:
        return INVALID
    if x is MISSING:
        return e.get("mapMissingTo") if e.get("mapMissingTo") is not None else MISSING
    for b in children(e, "DiscretizeBin"):
        if in_interval(children(b, "Interval")[0], x):
            return b.get("binValue")
    return e.get("defaultValue") if e.get("defaultValue") is not None else MISSING


def build_rows():
    """The nominal and continuous fixtures as field -> value (None for an empty cell)."""
    fields = {"nominal": ["x", "z", "s", "t"], "continuous": ["u", "v", "w", "y"]}
    rows = {"nominal": [], "continuous": []}
    with open(os.path.join(DATA, "builds_r.csv"), newline="") as f:
        for r in csv.reader(f):
            if r[0] in rows:
                rows[r[0]].append({n: (float(c) if c != "" else None) for n, c in zip(fields[r[0]], r[1:5])})
    return rows["nominal"], rows["continuous"]


# The date, time and text fixture (ADPProcessFixture.h): frequency and analysis weights, name,
# code, born (days since 1970), clock (seconds), stamp, x and the target t. NaN weights are
# missing.
DATE_TIME_ROWS = [
    (1, 1, "ann ", "x", 10960, 100, 1e9, 1.5, 1), (2.5, 1, "bob\t", "y", 11000, 200, 1e9, 2.5, 2),
    (0.4, 1, "cy", "x", 11050, 3000, 1e9, 95, 1), (-1.6, 1, "n/a", "y", 11100, 45, 1e9, 4, 2),
    (None, 1, "dee", "x", 11138, 600, 1e9, 5.5, 1), (1, 0.001, "ann", "y", 10990, 1200, 1e9, 6, 2),
    (2, 2, "eve  ", "x", 11020, 1800, 1e9, 7, 1), (1, 1, "n/a", "y", 11080, 2400, 1e9, 99, 2),
]
DATE_TIME_FIELDS = ["fw", "aw", "name", "code", "born", "clock", "stamp", "x", "t"]


def value_text(v):
    if absent(v):
        return repr(v)
    if isinstance(v, str):
        assert '"' not in v
        return '"' + v + '"'
    return repr(float(v))


def write_documents(out_path):
    nominal, continuous = build_rows()
    datetime_rows = [dict(zip(DATE_TIME_FIELDS, r)) for r in DATE_TIME_ROWS]
    fixtures = {"prep_nominal": nominal, "prep_continuous": continuous, "prep_datetime": datetime_rows}
    with open(out_path, "w", newline="") as out:
        out.write("document,row,field,value\n")
        for name in DOCUMENTS:
            document = Document(os.path.join(DATA, "documents", name + ".xml"))
            for i, row in enumerate(fixtures[name]):
                for field, v in document.derive(row):
                    out.write("%s,%d,%s,%s\n" % (name, i, field, value_text(v)))


def write_calendar(out_path):
    document = Document(os.path.join(DATA, "documents", "prep_datetime.xml"))
    with open(os.path.join(DATA, "day_counts_r.csv"), newline="") as f:
        r_calendar = [tuple(int(c) for c in row) for row in list(csv.reader(f))[1:]]
    names = ("year-from-date", "month-from-date", "day-from-date")
    with open(out_path, "w", newline="") as out:
        out.write("kind,count,a,b,c\n")
        for days, year, month, day in r_calendar:
            got = tuple(document.call(n, [float(days)]) for n in names)
            assert got == (year, month, day), (days, got, (year, month, day))
            out.write("date,%d,%d,%d,%d\n" % ((days,) + tuple(int(g) for g in got)))
        # Fractional day counts truncate toward zero: 29.56 is day 29, -0.5 is day 0.
        for days in (29.56, 59.999, 365.25, -0.5, -1.5, -365.75, 11016.9):
            got = tuple(document.call(n, [days]) for n in names)
            out.write("date,%r,%d,%d,%d\n" % ((days,) + tuple(int(g) for g in got)))
        clock = ("hour-from-time", "minute-from-time", "second-from-time")
        for seconds in (0.0, 59.9, 3599.0, 3600.0, 86399.0, 86400.0, 90061.5, 200000.0, -1.0, -3601.0,
                        -86400.0, -90061.7, 45296.0, 1e9):
            got = tuple(document.call(n, [seconds]) for n in clock)
            out.write("time,%r,%d,%d,%d\n" % ((seconds,) + tuple(int(g) for g in got)))


if __name__ == "__main__":
    write_documents(os.path.join(DATA, "documents_python.csv"))
    write_calendar(os.path.join(DATA, "calendar_python.csv"))
