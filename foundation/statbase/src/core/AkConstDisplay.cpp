/*
 * Writes enumeration values as readable "label = text" lines on the current display stream. Each
 * overload picks the text table of its enumeration, the number of the first entry and a fallback
 * text, and passes them with the value to one shared writer. The tables are indexed by the numeric
 * value of the enumerator, so their order has to follow the enumeration's numbering. A value
 * outside its table still produces a line, with the fallback as its text.
 */
#include "statbase/core/AkConstDisplay.h"

#include "statbase/core/AkDisplay.h"

#include <utility>

namespace AkDisplay_820 {

namespace {

// The display texts of one enumeration: fpTexts[value - fFirst] for fFirst <= value < fFirst + fN,
// the fallback for every other value.
struct EnumTexts {
    int fFirst;
    int fN;
    // Not owned. The tables in this namespace have static storage, so the small struct can be
    // built afresh for each call.
    const char* const* fpTexts;
    const char* fpFallback;

    const char* Text(int value) const {
        // The lower bound is tested first, so the subtraction is never negative when it is
        // compared with fN or used as an index.
        if (value < fFirst || value - fFirst >= fN)
            return fpFallback;
        const char* t = fpTexts[value - fFirst];
        // A null entry marks a value inside the range that has no text; it reads the same as a
        // value outside it.
        return t != nullptr ? t : fpFallback;
    }
};

// N is deduced from the array, so adding a text at the end of a table extends the accepted range
// without another edit.
template <int N>
constexpr EnumTexts Texts(int first, const char* const (&texts)[N], const char* fallback) {
    return EnumTexts{first, N, texts, fallback};
}

const char kUnrecognized[] = "unrecognized";
// Second fallback wording. Which of the two an enumeration gets is chosen in its DisplayC
// overload.
const char kTypeUnrecognized[] = "Type unrecognized";

const char* const kVariableType[] = {"Variable type unspecified (default)",
                                     "Frequency Weight: positive int values",
                                     "Regression Weight: positive values",
                                     "Factor for any model, categorical",
                                     "Covariate for any model, continuous",
                                     "Dependent or Events variable",
                                     "Offset Variable type",
                                     "Trials variable in GZLM or GLMM",
                                     "Subject variable"};
const char* const kContrastType[] = {"Simple Contrast",        "Contrast by Deviation", "Contrast by Helmert",
                                     "Contrast by Difference", "Contrast Repeated",     "Contrast by Polynomial",
                                     "Pairwise Contrast"};
const char* const kDistType[] = {"Normal",            "Binomial", "Gamma",
                                 "Inverse Gaussian",  "Negative binomial", "Poisson",
                                 "Ordinal Multinomial", "Tweedie"};
const char* const kLinkType[] = {"Complementary log-log",
                                 "Identity",
                                 "Log",
                                 "Log complement",
                                 "Logit",
                                 "Negative binomial",
                                 "Negative log-log",
                                 "Odds power",
                                 "Power",
                                 "Probit",
                                 "Cumulative Cauchit",
                                 "Cumulative complementary log-log",
                                 "Cumulative logit",
                                 "Cumulative negative log-log",
                                 "Cumulative probit"};
// Starts at value 1, as the overload passes 1 for the first entry: 1 is "Fisher scoring", 3 is
// "Hybrid", and 0 falls back.
const char* const kHessianCompMethod[] = {"Fisher scoring", "Newton-Raphson", "Hybrid"};
// Value 1 has no text of its own.
const char* const kTestType[] = {"Wald F test", nullptr, "Chi-Square test"};
const char* const kPAdjustMethod[] = {"Least significance difference", "Bonferroni", "Sequential Bonferroni",
                                      "Sidak", "Sequential Sidak"};
const char* const kEmmScaleType[] = {"Original", "Transformed"};
const char* const kCategOrder[] = {"Ascending", "Descending", "Data"};
const char* const kCategRef[] = {"High Category", "Low Category", "Category specified by value"};
const char* const kClassMissing[] = {"Exclude user missing in classification variables",
                                     "Include user missing in classification variables"};
// Also numbered from 1, unlike its neighbours: 1 is absolute and 2 is relative convergence.
const char* const kConvType[] = {"Absolute convergence", "Relative convergence"};
const char* const kDependentType[] = {"Unknown type", "Single variable", "Pair of variables: events and trials",
                                      "Events variable and constant trials"};
const char* const kEffectAnalysisType[] = {"Analysis type I", "Analysis type III", "Both types I and III",
                                           "Analysis type None (no effect analysis)"};
const char* const kOffsetType[] = {"No offset", "Offset variable", "Offset value"};
const char* const kCovbType[] = {"Model", "Robust"};

// Takes the label by value and extends that copy, so the overloads can move their own argument in.
void Write(std::string label, const EnumTexts& table, int value) {
    label += " = ";
    label += table.Text(value);
    // The 1 asks for one newline before the text; nothing is written after it, so the line stays
    // open until the next output.
    DisplayText(1L, label);
}

} // namespace

void DisplayC(std::string label, AkConst::AkVariableType value) {
    // The enumeration converts implicitly to the int that Write expects, and the label's buffer is
    // handed over instead of copied.
    Write(std::move(label), Texts(0, kVariableType, kUnrecognized), value);
}
void DisplayC(std::string label, AkConst::AkContrastType value) {
    Write(std::move(label), Texts(0, kContrastType, kUnrecognized), value);
}
void DisplayC(std::string label, AkConst::DistType value) {
    Write(std::move(label), Texts(0, kDistType, kTypeUnrecognized), value);
}
void DisplayC(std::string label, AkConst::LinkType value) {
    Write(std::move(label), Texts(0, kLinkType, kTypeUnrecognized), value);
}
void DisplayC(std::string label, AkConst::AkHessianCompMethod value) {
    // First value is 1 here; passing 0 would shift each name by one.
    Write(std::move(label), Texts(1, kHessianCompMethod, kTypeUnrecognized), value);
}
void DisplayC(std::string label, AkConst::AkTestType value) {
    // Value 1 hits the null entry, so it prints "unrecognized" although it lies between two named
    // values.
    Write(std::move(label), Texts(0, kTestType, kUnrecognized), value);
}
void DisplayC(std::string label, AkConst::AkPAdjustMethod value) {
    Write(std::move(label), Texts(0, kPAdjustMethod, kUnrecognized), value);
}
void DisplayC(std::string label, AkConst::AkEmmScaleType value) {
    Write(std::move(label), Texts(0, kEmmScaleType, kUnrecognized), value);
}
void DisplayC(std::string label, AkConst::AkCategOrder value) {
    Write(std::move(label), Texts(0, kCategOrder, kUnrecognized), value);
}
void DisplayC(std::string label, AkConst::AkCategRef value) {
    // The one overload with a fallback text of its own.
    Write(std::move(label), Texts(0, kCategRef, "Category unrecognized"), value);
}
void DisplayC(std::string label, AkConst::AkClassMissing value) {
    Write(std::move(label), Texts(0, kClassMissing, kUnrecognized), value);
}
void DisplayC(std::string label, AkConst::AkConvType value) {
    // First value is 1, so 0 prints "unrecognized" rather than a convergence type.
    Write(std::move(label), Texts(1, kConvType, kUnrecognized), value);
}
void DisplayC(std::string label, AkConst::AkDependentType value) {
    Write(std::move(label), Texts(0, kDependentType, kTypeUnrecognized), value);
}
void DisplayC(std::string label, AkConst::AkEffectAnalysisType value) {
    Write(std::move(label), Texts(0, kEffectAnalysisType, kUnrecognized), value);
}
void DisplayC(std::string label, AkConst::AkOffsetType value) {
    Write(std::move(label), Texts(0, kOffsetType, kTypeUnrecognized), value);
}
void DisplayC(std::string label, AkConst::AkCovbType value) {
    Write(std::move(label), Texts(0, kCovbType, kUnrecognized), value);
}

} // namespace AkDisplay_820
