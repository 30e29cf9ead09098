/*
 * Gives each distinct number a code, counting up in order of first appearance. fCodeMap leads from
 * number to code and fvCategoryValues back again, with the number for a code at that index, so
 * both must grow together with fLastCode. Encode adds a number it does not know, while EncodeConst
 * only looks it up and answers -1.
 */
#include "pmmlcore/ScoreCatNumericEncoder.h"

#include "pmmlcore/NumericValue.h"

#include <cmath>

#include "EncoderLabels.h"

namespace AkVelmoraScore_820 {

namespace {

// Numbers per line of Display.
constexpr int kDisplayPerLine = 7;

} // namespace

ScoreCatNumericEncoder::ScoreCatNumericEncoder(int capacity) {
    // Only reserves room. A negative capacity would become a huge size_t, hence the test.
    if (capacity > 0) fvCategoryValues.reserve(static_cast<size_t>(capacity));
}

ScoreCatNumericEncoder::ScoreCatNumericEncoder(const std::vector<double>& numbers) {
    fvCategoryValues.reserve(numbers.size());
    // Repeats add nothing: 5, 2, 5 gives 5 the first code and 2 the next.
    for (double x : numbers) Encode(x);
}

ScoreCatNumericEncoder::ScoreCatNumericEncoder(const ScoreCatNumericEncoder& other)
    : ScoreEncoder(other),
      fCodeMap(other.fCodeMap),
      fvCategoryValues(other.fvCategoryValues),
      fLastCode(other.fLastCode) {}

ScoreCatNumericEncoder& ScoreCatNumericEncoder::operator=(const ScoreCatNumericEncoder& other) {
    if (this != &other) {
        fCodeMap = other.fCodeMap;
        fvCategoryValues = other.fvCategoryValues;
        // Labels are not taken over from other, and the old ones belonged to the codes just
        // replaced.
        fvValueLabels.clear();
        fLastCode = other.fLastCode;
    }
    return *this;
}

int ScoreCatNumericEncoder::Encode(double x) {
    // NaN equals nothing, itself included, so it cannot serve as a key of the map.
    if (std::isnan(x)) return -1;
    const auto found = fCodeMap.find(x);
    if (found != fCodeMap.end()) return found->second;
    const int code = fLastCode + 1;
    fCodeMap.emplace(x, code);
    fvCategoryValues.push_back(x);
    fLastCode = code;
    return code;
}

int ScoreCatNumericEncoder::Encode(const std::string& text) { return Encode(NumericValue(text).GetDouble()); }

int ScoreCatNumericEncoder::Encode(const ScoreValue* value) {
    return value != nullptr ? Encode(value->GetDouble()) : -1;
}

int ScoreCatNumericEncoder::EncodeConst(double x) const {
    if (std::isnan(x)) return -1;
    const auto found = fCodeMap.find(x);
    return found != fCodeMap.end() ? found->second : -1;
}

int ScoreCatNumericEncoder::EncodeConst(const ScoreValue* value) const {
    return value != nullptr ? EncodeConst(value->GetDouble()) : -1;
}

int ScoreCatNumericEncoder::EncodeConst(const std::string& text) const {
    return EncodeConst(NumericValue(text).GetDouble());
}

std::string ScoreCatNumericEncoder::Decode(int /*code*/) const { return std::string(); }

double ScoreCatNumericEncoder::DecodeNum(int code) const {
    // With three categories the codes 0 to 2 are valid; 3, or the -1 that Encode returns for NaN,
    // gives the system missing number.
    if (code < 0 || code >= GetNumberOfCategories()) return NumericValue::GetSysmisValue();
    return fvCategoryValues[static_cast<size_t>(code)];
}

ScoreEncoder* ScoreCatNumericEncoder::Clone() const { return new ScoreCatNumericEncoder(*this); }

void ScoreCatNumericEncoder::SetValueLabel(int code, const std::string& label) {
    SetCategoryLabel(fvValueLabels, GetNumberOfCategories(), code, label);
}

std::ostream& ScoreCatNumericEncoder::Display(std::ostream& out) const {
    out << "\tScoreCatNumericEncoder: " << "Last code = " << fLastCode << '\n';
    out << "\t\tNumeric values of categories: ";
    int onLine = 0;
    for (double x : fvCategoryValues) {
        out << x << ' ';
        // Eight numbers make a line of seven and a line of one; exactly seven are followed by an
        // empty line, as the closing line break still comes.
        if (++onLine == kDisplayPerLine) {
            out << '\n';
            onLine = 0;
        }
    }
    out << '\n';
    return out;
}

} // namespace AkVelmoraScore_820
