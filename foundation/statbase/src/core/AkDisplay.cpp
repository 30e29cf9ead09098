/*
 * Formats scalars, vectors, maps and packed triangles as labelled text and writes them to one
 * shared output stream. Number helpers append to a string, a line collector groups items into rows
 * of fixed length, and finished lines end up in DisplayText. That function puts its newlines
 * before the text, so a dump leaves its last line open and the next one starts by closing it. The
 * stream is std::cout until SetOutStream replaces it, and it is not owned. Reals equal to the
 * system-missing value print as "miss" in most dumps, though not in the map of doubles.
 */
#include "statbase/core/AkDisplay.h"

#include "statbase/core/AkMV.h"

#include <charconv>
#include <cstring>
#include <ctime>
#include <iostream>

namespace AkDisplay_820 {

namespace {

// The current display stream. Not owned; &std::cout is a constant address, so the pointer is
// valid before any other static initialiser could dump.
std::ostream* gOut = &std::cout;

using AkCommon_820::AkMV;

// Number text is produced with std::to_chars: its general format with a precision is defined
// as printf's "%.<p>g" in the "C" locale, so the output does not depend on the process locale
// and needs no allocation.
void AppendReal(std::string& out, double v, int precision) {
    // Ample room: with the largest precision used here, 17, the longest text is a sign, 17 digits,
    // a point and a five-character exponent, 24 in all. The error code of the result is therefore
    // not examined.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
    out.append(buf, r.ptr);
}

// Six significant digits, trailing zeros dropped: 0.5 stays "0.5" and 1234567 becomes
// "1.23457e+06".
void AppendG(std::string& out, double v) { AppendReal(out, v, 6); }

// " %g", or " miss" for the system-missing value.
void AppendItemG(std::string& out, double v) {
    if (AkMV::IsMissing(v)) {
        out += " miss";
    } else {
        out += ' ';
        AppendG(out, v);
    }
}

template <typename Int>
void AppendInt(std::string& out, Int v) {
    // A 64-bit integer needs at most 20 characters with its sign.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void AppendTwoDigits(std::string& out, int v) {
    // Only 0 to 9 are padded; other values, negative ones included, are written as they are.
    if (v >= 0 && v < 10) out += '0';
    AppendInt(out, v);
}

void WriteLine(std::string const& text) { DisplayText(1L, text); }

// Header line of a sequence dump: label + " (size = n)".
void WriteSizeHeader(std::string const& label, std::size_t n) {
    std::string line = label;
    line += " (size = ";
    AppendInt(line, n);
    line += ')';
    WriteLine(line);
}

// Collects items into value lines of a fixed number of items. The first line starts from
// `first`, every later line from `later`; a line is written as soon as it is full, and the last
// line only if it holds at least one item.
class ValueLines {
public:
    // fpLater is kept as a pointer and read again after each full line, so it has to outlive the
    // object; the callers here pass literals.
    ValueLines(int perLine, char const* first = " ", char const* later = " ")
        : fPerLine(perLine), fpLater(later), fLine(first) {}

    // The line to append the next item to; call Done() after appending it.
    std::string& Item() { return fLine; }

    void Done() {
        // With 10 items per line, 23 items give two lines from Done and a last one of three from
        // Finish.
        if (++fCount == fPerLine) {
            WriteLine(fLine);
            fLine.assign(fpLater);
            fCount = 0;
        }
    }

    void Finish() {
        // The count decides, not the string, because a line without items still holds its prefix.
        // After an exact multiple of the line length nothing is pending and no blank line appears.
        if (fCount > 0) WriteLine(fLine);
        fCount = 0;
    }

private:
    int fPerLine;
    char const* fpLater;
    std::string fLine;
    int fCount = 0;
};

void WriteReals(double const* a, long n, ValueLines& lines) {
    for (long i = 0; i < n; ++i) {
        // Each item brings its own leading blank, so the prefixes given to ValueLines only add
        // indentation.
        AppendItemG(lines.Item(), a[i]);
        lines.Done();
    }
    lines.Finish();
}

std::string IndexLabel(char const* prefix, std::size_t i, char const* suffix) {
    std::string label = prefix;
    AppendInt(label, i);
    label += suffix;
    return label;
}

// Appends open + first + "," + second + close, each value as `append` writes it.
template <typename Pair, typename AppendValue>
void AppendPairItem(std::string& out, Pair const& p, char const* open, char const* close, AppendValue append) {
    out += open;
    append(out, p.first);
    out += ',';
    append(out, p.second);
    out += close;
}

template <typename Map, typename AppendValue>
void WritePairMap(std::string const& label, Map const& m, AppendValue append) {
    if (m.empty()) {
        WriteLine(label + " <empty>");
        return;
    }
    WriteLine(label);
    // The size goes on a separate "map size = n" line, not in the header as it does for vectors.
    DisplayI("map size", static_cast<int>(m.size()));
    // The first line has no prefix and later ones get one blank, so continuation lines sit one
    // column further in.
    ValueLines lines(10, "", " ");
    for (auto const& e : m) {
        AppendPairItem(lines.Item(), e, " (", ")", append);
        lines.Done();
    }
    lines.Finish();
}

// A size header, then one line per pair: the first as a " %g" item, a blank, and the second as
// `appendSecond` writes it.
template <typename Second, typename AppendSecond>
void WriteRealPairLines(std::string const& label, std::vector<std::pair<double, Second>> const& v,
                        AppendSecond appendSecond) {
    WriteSizeHeader(label, v.size());
    std::string line;
    for (auto const& p : v) {
        // The buffer is reset but keeps its capacity. The prefix and the item's own blank give two
        // leading blanks.
        line.assign(" ");
        AppendItemG(line, p.first);
        line += ' ';
        appendSecond(line, p.second);
        WriteLine(line);
    }
}

} // namespace

// Stores the address only, so the stream has to stay alive until another one is set or the last
// dump is done.
void SetOutStream(std::ostream& s) { gOut = &s; }

std::ostream* GetOutStream() { return gOut; }

// Writes n newlines and then the text, with none after it. A count of zero or less continues the
// current line. Each piece is flushed as it is written.
void DisplayText(long const& n, char const* text) {
    if (text == nullptr) return;
    std::ostream& os = *gOut;
    char const nl = os.widen('\n');
    for (long i = 0; i < n; ++i) {
        os.put(nl);
        os.flush();
    }
    os.write(text, static_cast<std::streamsize>(std::strlen(text)));
    os.flush();
}

void DisplayText(long const& n, std::string const& text) {
    std::ostream& os = *gOut;
    char const nl = os.widen('\n');
    for (long i = 0; i < n; ++i) {
        os.put(nl);
        os.flush();
    }
    // Up to the first NUL the text holds, as for a C string.
    std::size_t len = text.find('\0');
    // Text such as "ab", NUL, "cd" is cut to "ab", which keeps this overload in step with the one
    // taking a C string.
    if (len == std::string::npos) len = text.size();
    os.write(text.data(), static_cast<std::streamsize>(len));
    os.flush();
}

void DisplayB(std::string label, bool v) {
    label += v ? " = true" : " = false";
    WriteLine(label);
}

void DisplayI(std::string label, int v) {
    label += " = ";
    AppendInt(label, v);
    WriteLine(label);
}

void DisplayD(std::string label, double v) {
    label += " = ";
    if (AkMV::IsMissing(v))
        label += "miss";
    else
        AppendG(label, v);
    WriteLine(label);
}

void DisplayDF(std::string label, double v) {
    label += " = ";
    if (AkMV::IsMissing(v))
        label += "miss";
    else
        AppendReal(label, v, 17);
    WriteLine(label);
}

void DisplayS(std::string label, std::string v) {
    label += " = ";
    label += v;
    WriteLine(label);
}

void DisplayTimeStamp(std::string label) {
    std::time_t now = std::time(nullptr);
    // If the clock or the conversion to local time fails, nothing is written, not even the label.
    if (now == static_cast<std::time_t>(-1)) return;
    std::tm t;
    if (localtime_r(&now, &t) == nullptr) return;
    label += ": ";
    // tm counts years from 1900 and months from 0, hence the offsets: month field 2 is written as
    // "03". All fields, time included, are joined by hyphens.
    AppendInt(label, t.tm_year + 1900);
    label += '-';
    AppendTwoDigits(label, t.tm_mon + 1);
    label += '-';
    AppendTwoDigits(label, t.tm_mday);
    label += '-';
    AppendTwoDigits(label, t.tm_hour);
    label += '-';
    AppendTwoDigits(label, t.tm_min);
    label += '-';
    AppendTwoDigits(label, t.tm_sec);
    WriteLine(label);
}

void DisplayDA(std::string label, double const* a, int n, bool withSize) {
    if (withSize) {
        label += " (size = ";
        AppendInt(label, n);
        label += ')';
    }
    WriteLine(label);
    // The label line is already out. Returning before the array is touched lets callers pass a
    // null pointer with a count of zero.
    if (n <= 0) return;
    ValueLines lines(10);
    WriteReals(a, n, lines);
}

void DisplayDAS(double const* a, int n) {
    if (n <= 0) return;
    // No label and no size, for values that need no heading; an empty array writes nothing at all.
    ValueLines lines(10, "", " ");
    WriteReals(a, n, lines);
}

void DisplayDV(std::string label, std::vector<double> const& v, bool onePerLine) {
    WriteSizeHeader(label, v.size());
    if (!onePerLine) {
        ValueLines lines(10);
        // The count goes through long, the type WriteReals loops over. An empty vector has only
        // its header line.
        WriteReals(v.data(), static_cast<long>(v.size()), lines);
        return;
    }
    // One value per line at 17 digits: "  = 0.5" for a number and " miss" for the missing value.
    std::string line;
    for (double x : v) {
        line.assign(" ");
        if (AkMV::IsMissing(x)) {
            line += "miss";
        } else {
            line += " = ";
            AppendReal(line, x, 17);
        }
        WriteLine(line);
    }
}

void DisplayIV(std::string label, std::vector<int> const& v) {
    WriteSizeHeader(label, v.size());
    // Integers take 25 to a line, booleans 35, and reals and strings 10.
    ValueLines lines(25);
    for (int x : v) {
        std::string& line = lines.Item();
        line += ' ';
        AppendInt(line, x);
        lines.Done();
    }
    lines.Finish();
}

void DisplayUV(std::string label, std::vector<unsigned int> const& v) {
    WriteSizeHeader(label, v.size());
    ValueLines lines(25);
    for (unsigned int x : v) {
        std::string& line = lines.Item();
        line += ' ';
        AppendInt(line, x);
        lines.Done();
    }
    lines.Finish();
}

void DisplayBV(std::string label, std::vector<bool> const& v) {
    WriteSizeHeader(label, v.size());
    ValueLines lines(35);
    for (bool x : v) {
        lines.Item() += x ? " t" : " f";
        lines.Done();
    }
    lines.Finish();
}

void DisplaySV(std::string label, std::vector<std::string> const& v) {
    WriteSizeHeader(label, v.size());
    ValueLines lines(10);
    for (std::string const& s : v) {
        std::string& line = lines.Item();
        // Quotes only delimit the item; a quote or line break inside the string is written
        // unchanged.
        line += " \"";
        line += s;
        line += '"';
        lines.Done();
    }
    lines.Finish();
}

void DisplayVPD(std::string label, std::vector<std::pair<double, double>> const& v) {
    WriteRealPairLines(label, v, AppendItemG);
}

void DisplayVPDI(std::string label, std::vector<std::pair<double, int>> const& v) {
    // The second value is an int and has no missing form; only the first can print as "miss".
    WriteRealPairLines(label, v, AppendInt<int>);
}

void DisplayVPII(std::string label, std::vector<std::pair<int, int>> const& v) {
    WriteSizeHeader(label, v.size());
    ValueLines lines(10);
    for (auto const& p : v) {
        // Here the blank follows each pair, so lines read " (1,2) (3,4) " with a trailing blank.
        AppendPairItem(lines.Item(), p, "(", ") ", AppendInt<int>);
        lines.Done();
    }
    lines.Finish();
}

void DisplayDVV(std::string label, std::vector<std::vector<double>> const& v, bool onePerLine) {
    if (v.empty()) {
        WriteLine(label + " <none>");
        return;
    }
    WriteLine(label);
    // Each inner vector has its own header with its index and size, so rows of different lengths
    // stay readable.
    for (std::size_t i = 0; i < v.size(); ++i) DisplayDV(IndexLabel("vec[", i, "]"), v[i], onePerLine);
}

void DisplaySVV(std::string label, std::vector<std::vector<std::string>> const& v) {
    if (v.empty()) {
        WriteLine(label + " <none>");
        return;
    }
    WriteLine(label);
    for (std::size_t i = 0; i < v.size(); ++i) DisplaySV(IndexLabel("vec[", i, "]"), v[i]);
}

void DisplayBVV(std::string label, std::vector<std::vector<bool>> const& rows,
                std::string const& falseText, std::string const& trueText) {
    label += " ( number of rows =  ";
    AppendInt(label, rows.size());
    if (!rows.empty()) {
        label += ", number of columns =  ";
        // The column count is taken from the first row only. Each row is then written at its own
        // length, and an empty row becomes an empty line.
        AppendInt(label, rows.front().size());
    }
    label += " )";
    WriteLine(label);
    std::string line;
    for (auto const& row : rows) {
        line.clear();
        // The two texts are joined without a separator, so any spacing has to be part of them.
        for (bool x : row) line += x ? trueText : falseText;
        WriteLine(line);
    }
}

void DisplayIIM(std::string label, std::map<int, int> const& m) {
    WritePairMap(label, m, [](std::string& out, int x) { AppendInt(out, x); });
}

void DisplayVIM(std::string label, std::map<int, int> const& m) {
    if (m.empty()) {
        WriteLine(label + " <empty>");
        return;
    }
    WriteLine(label);
    std::string line;
    // All pairs go on a single line whatever their number, and the map size is not written, unlike
    // DisplayIIM.
    for (auto const& e : m) AppendPairItem(line, e, " (", ")", AppendInt<int>);
    WriteLine(line);
}

void DisplayDDM(std::string label, std::map<double, double> const& m) {
    // Uses the plain number format, so a missing value appears here as its number, not as "miss".
    WritePairMap(label, m, [](std::string& out, double x) { AppendG(out, x); });
}

void DisplaySLDM(std::string label, std::map<std::vector<std::string>, double> const& m) {
    if (m.empty()) {
        WriteLine(label + " <empty>");
        return;
    }
    WriteLine(label);
    for (auto const& e : m) {
        // Every entry takes two dumps: the key with its size header and value lines, then the
        // value on a line of its own.
        DisplaySV("Map's StringList:", e.first);
        DisplayD("Map's double", e.second);
    }
}

void DisplayIntVecDVecMap(std::string label, std::map<std::vector<int>, std::vector<double>> const& m) {
    if (m.empty()) {
        WriteLine(label + " <empty>");
        return;
    }
    WriteLine(label);
    for (auto const& e : m) {
        DisplayIV("Map key", e.first);
        DisplayDV("Map value", e.second, false);
    }
}

void DisplayIntVecIntMap(std::string label, std::map<std::vector<int>, int> const& m) {
    if (m.empty()) {
        WriteLine(label + " <empty>");
        return;
    }
    WriteLine(label);
    for (auto const& e : m) {
        DisplayIV("Map key", e.first);
        DisplayI("Map value", e.second);
    }
}

namespace {

// Shows the rows of a packed lower triangle. Row i occupies [i(i+1)/2, i(i+1)/2 + i + 1); a
// row that runs past the end of the vector shows what remains of it and ends the dump.
template <typename ShowRow>
void ForEachTriangleRow(std::vector<double> const& v, int nRows, ShowRow show) {
    // Row offsets are worked out in long long because i * (i + 1) passes the range of a 32-bit int
    // from i = 46341 on.
    long long const size = static_cast<long long>(v.size());
    for (long long i = 0; i < nRows; ++i) {
        long long const start = i * (i + 1) / 2;
        long long const end = start + i + 1;
        // With 5 elements and 3 rows, rows 0 and 1 use elements 0 to 2; row 2 would need 3 to 5,
        // so it shows 3 and 4 and the dump stops.
        if (end > size) {
            long long const count = start < size ? size - start : 0;
            // When nothing remains, the callback gets a null pointer with a count of zero, which
            // both display functions accept without reading it.
            show(i, count > 0 ? v.data() + start : nullptr, static_cast<int>(count));
            return;
        }
        show(i, v.data() + start, static_cast<int>(i + 1));
    }
}

} // namespace

void DisplayDVTR(std::string label, std::vector<double> const& v, int nRows) {
    // The header states the counts as given, so a vector too short for nRows can be recognised
    // from it.
    label += " (number of elements = ";
    AppendInt(label, v.size());
    label += ", number of rows = ";
    AppendInt(label, nRows);
    label += ')';
    WriteLine(label);
    ForEachTriangleRow(v, nRows, [](long long i, double const* a, int n) {
        // A cut-off row with no elements still writes its label, since DisplayDA returns only
        // after the label line.
        DisplayDA(IndexLabel("row  ", static_cast<std::size_t>(i), ": "), a, n, false);
    });
}

void DisplayDVTRS(std::vector<double> const& v, int nRows) {
    // Rows carry no labels here, and a cut-off row with no elements leaves no trace in the output.
    ForEachTriangleRow(v, nRows, [](long long, double const* a, int n) { DisplayDAS(a, n); });
}

} // namespace AkDisplay_820
