#!/usr/bin/env python3
"""Reference values of the derived-field fixture as the field transformation component sees it.

The component carries every original value into the scoring core's case record: a text field
always as a text, so a text that the input leaves blank (absent) arrives as the empty text.
This script computes the fixture's sixteen derived fields (the definitions and the input rows of
pmmlcore_derived_fields.py, which holds the reference computations: numpy.interp, pandas.Interval,
Python dicts, datetime and decimal.Decimal) with that one change of input, and writes

- scoring/fieldxform/tests/data/fieldxform_derived_python.csv: id, then the values of the
  derived fields in evaluation order (numbers in Python's repr, "sysmis", texts in double
  quotes), as pmmlcore_derived_fields.py writes them;
- scoring/fieldxform/tests/data/fieldxform_derived_texts_python.csv: the same values as the
  text form of the component hands them out: texts as they are, numbers in C's "%g" form (six
  significant digits, Python's '%g' operator), the system-missing number as "Undefined"; every
  field in double quotes.

Reads scoring/pmmlcore/tests/data/derived_fields_input.csv.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pmmlcore_derived_fields as ref  # noqa: E402


def text_as_carried(field):
    """A text field as the component carries it: a blank is the empty text."""
    t, _ = field
    return t


ref.text = text_as_carried

COLUMNS = ref.COLUMNS + ref.EXTRA_COLUMNS


def derive_all(row):
    values = ref.derive(row)
    values.update(ref.derive_extra(row))
    return values


def as_text(v):
    if isinstance(v, str):
        return v
    return "Undefined" if v == ref.S else "%g" % v


def main(values_out, texts_out, input_path):
    ref.write_table(values_out, input_path, COLUMNS, derive_all)
    texts_out.write("id," + ",".join(COLUMNS) + "\n")
    for row in ref.read_input(input_path):
        values = derive_all(row)
        texts = [as_text(values[c]) for c in COLUMNS]
        assert all('"' not in t for t in texts)
        texts_out.write(row["id"][0] + "," + ",".join('"' + t + '"' for t in texts) + "\n")


if __name__ == "__main__":
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    input_path = os.path.join(root, "scoring", "pmmlcore", "tests", "data", "derived_fields_input.csv")
    data = os.path.join(root, "scoring", "fieldxform", "tests", "data")
    values_path = os.path.join(data, "fieldxform_derived_python.csv")
    texts_path = os.path.join(data, "fieldxform_derived_texts_python.csv")
    if len(sys.argv) > 1 and sys.argv[1] == "-":
        main(sys.stdout, sys.stdout, input_path)
    else:
        with open(values_path, "w") as values_out, open(texts_path, "w") as texts_out:
            main(values_out, texts_out, input_path)
        print(values_path, texts_path)
