/*
 * Turns statuses, numbers, lists, univariate statistics and variable lists into plain text that
 * compares exactly from run to run. The two dump functions build their text from the small
 * formatters for numbers, quoted strings and bracketed lists, so a change to one of those shifts
 * both listings. No state is kept between calls, and the text is returned rather than written
 * anywhere.
 */
#ifndef XMLPARSE_TESTS_XMLDUMPUTIL_H
#define XMLPARSE_TESTS_XMLDUMPUTIL_H

// Readable listings of statuses, values and variable lists for the golden-listing tests.

#include "statbase/variables/AkContEncoder.h"
#include "statbase/variables/AkContVar.h"
#include "statbase/core/AkStatus.h"
#include "statbase/variables/AkVarList.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace xmlparse_test {

inline std::string Num(double v) {
    // The match is exact, so only the two extreme finite doubles get names; a neighbouring value
    // prints as digits.
    if (v == DBL_MAX) return "DBL_MAX";
    if (v == -DBL_MAX) return "-DBL_MAX";
    std::ostringstream out;
    // A new stream takes the global C++ locale, which could bring a decimal comma or digit
    // grouping. With 17 significant digits different doubles give different text, so 0.1 prints as
    // 0.10000000000000001.
    out.imbue(std::locale::classic());
    out.precision(17);
    out << v;
    return out.str();
}

// Gives the kind and the code only, such as "warning 12"; a warning is told apart from an error
// only once IsOK has answered false.
inline std::string Status(const AkCommon_820::AkStatus& s) {
    if (s.IsOK()) return "OK";
    return std::string(s.IsWarning() ? "warning " : "error ") + std::to_string(s.GetErrorCode());
}

inline std::string Quote(const std::string& s) { return "\"" + s + "\""; }

inline std::string List(const std::vector<std::string>& v) {
    std::string out = "[";
    // The space goes before every item but the first, so an empty vector gives "[]" and a, b give
    // ["a" "b"].
    for (size_t i = 0; i < v.size(); ++i) out += (i ? " " : "") + Quote(v[i]);
    return out + "]";
}
inline std::string List(const std::vector<double>& v) {
    std::string out = "[";
    for (size_t i = 0; i < v.size(); ++i) out += (i ? " " : "") + Num(v[i]);
    return out + "]";
}
inline std::string List(const std::vector<int>& v) {
    std::string out = "[";
    for (size_t i = 0; i < v.size(); ++i) out += (i ? " " : "") + std::to_string(v[i]);
    return out + "]";
}
// The List overloads must stay declared above: for vectors of standard or built-in types a later
// one would not be found. {{1, 2}, {3}} gives "[[1 2] [3]]".
template <typename T>
std::string Rows(const std::vector<std::vector<T> >& m) {
    std::string out = "[";
    for (size_t i = 0; i < m.size(); ++i) out += (i ? " " : "") + List(m[i]);
    return out + "]";
}

// One field's univariate statistics, as the .unistats listings hold them.
inline std::string DumpUniStats(const std::string& name, double total, bool categorical, const double summary[4],
                                const std::vector<double>& cutPoints, const std::vector<double>& frequencies,
                                bool openLeft) {
    std::ostringstream out;
    out << Quote(name) << " total " << Num(total);
    // The categorical branch reads neither summary nor cutPoints nor openLeft; the other reads
    // summary as min, max, mean, sd.
    if (categorical) {
        out << " categorical\n    frequencies " << List(frequencies) << "\n";
    } else {
        out << " continuous min " << Num(summary[0]) << " max " << Num(summary[1]) << " mean " << Num(summary[2])
            << " sd " << Num(summary[3]) << "\n    cut points " << List(cutPoints) << " frequencies "
            << List(frequencies) << " open left " << (openLeft ? "true" : "false") << "\n";
    }
    return out.str();
}

// Every variable with what its encoder knows.
inline std::string DumpVarList(const AkXML_820::AkVarList& list) {
    using namespace AkXML_820;
    std::ostringstream out;
    for (int i = 0; i < list.Size(); ++i) {
        const IAkVariable* v = list.GetVarAt(i);
        const IAkEncoder* e = v->GetEncoder();
        out << "[" << i << "] " << Quote(v->GetVariableName()) << " label " << Quote(v->GetVariableLabel())
            << " level " << v->GetMeasureLevel() << " role " << v->GetVariableRole() << " storage "
            << v->GetVariableStorage() << " categories " << v->GetNumberOfCategories() << "\n";
        if (const AkContVar* c = dynamic_cast<const AkContVar*>(v)) {
            out << "    range " << Num(c->GetMin()) << " .. " << Num(c->GetMax()) << ", bins " << c->GetNBins();
            // The encoder may be null here: dynamic_cast then yields null and the bins are listed
            // as "none".
            const AkContEncoder* ce = dynamic_cast<const AkContEncoder*>(e);
            const AkBinningEncoder* b = ce ? ce->GetBinningEncoder() : nullptr;
            out << ", binned at " << (b ? List(b->GetBinningCutpoints()) : std::string("none")) << "\n";
        } else if (e != nullptr) {
            std::vector<std::string> texts;
            std::vector<double> numbers;
            // Codes run from 0, so categories are listed in code order, not sorted. The encoder
            // type decides which of the two vectors fills.
            for (int code = 0; code < e->GetNumberOfCategories(); ++code) {
                if (e->GetEncoderType() == IAkEncoder::CatNumEncoderType) {
                    numbers.push_back(e->DecodeNum(code));
                } else {
                    texts.push_back(e->Decode(code));
                }
            }
            out << "    categories "
                << (e->GetEncoderType() == IAkEncoder::CatNumEncoderType ? List(numbers) : List(texts)) << "\n";
        }
        if (e == nullptr) continue;
        if (const std::vector<std::string>* labels = e->GetValueLabels()) {
            out << "    value labels " << List(*labels) << "\n";
        }
        // Numeric missing values win over texts. Neither branch ends the line, because labels may
        // follow on it.
        if (const std::vector<double>* missing = e->GetDiscreteMissValues()) {
            out << "    missing values " << List(*missing);
        } else if (const std::vector<std::string>* missing = e->GetDiscreteMissValuesStr()) {
            out << "    missing texts " << List(*missing);
        }
        if (const std::vector<std::string>* labels = e->GetMissValueLabels()) out << " labels " << List(*labels);
        double low = 0, high = 0;
        if (e->GetMissingInterval(low, high)) {
            out << "\n    missing interval " << Num(low) << " .. " << Num(high);
        }
        // Written even when nothing is missing, so such a variable ends with an empty line that
        // the listing includes.
        out << "\n";
    }
    return out.str();
}

} // namespace xmlparse_test

#endif
