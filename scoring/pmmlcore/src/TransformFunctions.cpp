// The numeric, list, value-list, text and special helpers of the built-in Apply functions.
// S is the system-missing number; every helper answers S (or 0 for the comparisons and the
// logical functions) for arguments it cannot use and never throws.
#include "pmmlcore/TransformationDictionary.h"

#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/StringValue.h"

#include "statbase/dist/AkDistFun.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

namespace AkVelmoraScore_820 {

namespace {

using ReVero_820::AkDistFun;

// S is an ordinary finite double used as a marker. Arithmetic does not preserve it, so the helpers
// must look for it before they calculate.
constexpr double kSysmis = NumericValue::gSysmisValue;
// Arguments of exp above this overflow; at or below the lower one the result is taken as 0.
constexpr double kExpOverflow = 709.0;
// exp(-708) is about 3e-308, close to the smallest normal double.
constexpr double kExpUnderflow = -708.0;
// 1 / sqrt(2 pi), the normal density at its mean for a unit standard deviation.
constexpr double kInvSqrtTwoPi = 0.3989422804014327;
// Beyond this many standard deviations the normal density is taken as 0.
constexpr double kPdfCutoff = 37.61;
// A base below this raised to the power 0 gives 1 whatever it is (S included).
constexpr double kPowZeroBase = 1e-14;
// mod, round and trunc work only while the quotient or value lies strictly inside these.
constexpr double kIntRangeLow = -2147483648.0;
// The bounds themselves are excluded, so 2147483647 is refused while 2147483646.5 is accepted.
constexpr double kIntRangeHigh = 2147483647.0;

// An exact comparison, which NaN never passes; NaN is therefore treated as a present number.
bool IsSysmis(double x) { return x == kSysmis; }

// Strictly inside the int range; false for NaN.
bool InsideIntRange(double x) { return x > kIntRangeLow && x < kIntRangeHigh; }

int LengthOf(const std::string& s) {
    return s.size() > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(s.size());
}

// The numbers of the list that are not S, written into per-thread scratch that keeps its
// capacity, so that a median allocates nothing once the scratch has grown.
std::vector<double>& PresentScratch(const std::vector<double>& numbers) {
    // The returned reference is shared by all calls on the same thread: the next call overwrites
    // it, so a caller must finish with it first.
    thread_local std::vector<double> present;
    present.clear();
    for (double x : numbers) {
        if (!IsSysmis(x)) present.push_back(x);
    }
    return present;
}

// Exactly two numbers, neither of them S.
bool TwoPresent(const std::vector<double>& numbers) {
    return numbers.size() == 2 && !IsSysmis(numbers[0]) && !IsSysmis(numbers[1]);
}

// Exactly three numbers, none S, and a positive third (the standard deviation).
bool NormalArguments(const std::vector<double>& numbers) {
    // The size test comes first because it guards the indexing. The order is value or probability,
    // then mean, then standard deviation; a NaN deviation fails the last test.
    return numbers.size() == 3 && !IsSysmis(numbers[0]) && !IsSysmis(numbers[1]) && !IsSysmis(numbers[2]) &&
           numbers[2] > 0.0;
}

template <typename Map>
std::string MapBytes(const StringValue* text, int& length, Map map) {
    if (text == nullptr) {
        length = 0;
        return std::string();
    }
    std::string out = text->GetString();
    // The cast to unsigned char is needed because tolower and toupper are undefined for negative
    // values other than EOF. Bytes are mapped singly under the current C locale, so the size never
    // changes and the declared length can be passed on.
    for (char& c : out) c = static_cast<char>(map(static_cast<unsigned char>(c)));
    length = text->GetLength();
    return out;
}

// Needs distinct pointers that were made with new; null entries are harmless. The list is emptied
// so that no dangling pointer stays with the caller.
void DeleteAll(std::vector<ScoreValue*>& values) {
    for (ScoreValue* v : values) delete v;
    values.clear();
}

} // namespace

double TransformationDictionary::Plus(double x1, double x2) {
    // Without the test, S plus a large number would look like an ordinary result.
    return IsSysmis(x1) || IsSysmis(x2) ? kSysmis : x1 + x2;
}

double TransformationDictionary::Pow(double base, int power) {
    // Has to precede the S test, because S to the power 0 is meant to give 1 here. Larger bases
    // reach std::pow, which gives 1 as well.
    if (power == 0 && base < kPowZeroBase) return 1.0;
    if (IsSysmis(base)) return kSysmis;
    return std::pow(base, static_cast<double>(power));
}

double TransformationDictionary::Abs(double x) { return IsSysmis(x) ? kSysmis : std::fabs(x); }

// One comparison refuses negative numbers, NaN and S, which is itself negative. Ln and Log10 work
// alike, but refuse 0 too.
double TransformationDictionary::Sqrt(double x) { return x >= 0.0 ? std::sqrt(x) : kSysmis; }

double TransformationDictionary::Ln(double x) { return x > 0.0 ? std::log(x) : kSysmis; }

double TransformationDictionary::Log10(double x) { return x > 0.0 ? std::log10(x) : kSysmis; }

// S lies far below the int range, so the range test covers it without a test of its own.
double TransformationDictionary::Trunc(double x) { return InsideIntRange(x) ? std::trunc(x) : kSysmis; }

double TransformationDictionary::Exp(double x) {
    if (IsSysmis(x) || x > kExpOverflow) return kSysmis;
    if (x <= kExpUnderflow) return 0.0;
    return std::exp(x);
}

double TransformationDictionary::Mod(double x1, double x2) {
    if (IsSysmis(x1) || IsSysmis(x2) || x2 == 0.0) return kSysmis;
    const double quotient = x1 / x2;
    if (!InsideIntRange(quotient)) return kSysmis;
    // The quotient is cut towards zero, so the result takes the sign of x1: for -7 and 3 the
    // quotient is cut to -2 and the result is -7 + 6 = -1.
    return x1 - std::trunc(quotient) * x2;
}

double TransformationDictionary::Rnd(double x) {
    if (!InsideIntRange(x)) return kSysmis;
    const double r = std::trunc(x);
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. Comparing the fraction, rather than
    // adding 0.5 first, keeps the number just below 0.5 at 0.
    if (std::fabs(x) - std::fabs(r) >= 0.5) return x > 0.0 ? r + 1.0 : r - 1.0;
    return r;
}

double TransformationDictionary::Floor(double x) { return IsSysmis(x) ? kSysmis : std::floor(x); }

double TransformationDictionary::Ceil(double x) { return IsSysmis(x) ? kSysmis : std::ceil(x); }

double TransformationDictionary::CdfNorm(double x) { return IsSysmis(x) ? kSysmis : AkDistFun::CdfStdNorm(x); }

// S is not treated apart: a missing x1 gives 0, and a missing x2 gives 1 for any larger x1.
double TransformationDictionary::Threshold(double x1, double x2) { return x1 > x2 ? 1.0 : 0.0; }

double TransformationDictionary::Minus(const std::vector<double>& numbers) {
    return TwoPresent(numbers) ? numbers[0] - numbers[1] : kSysmis;
}

double TransformationDictionary::Multiply(const std::vector<double>& numbers) {
    return TwoPresent(numbers) ? numbers[0] * numbers[1] : kSysmis;
}

double TransformationDictionary::Divided(const std::vector<double>& numbers) {
    // The size and S tests must come first, as they guard the reading of numbers[1]. A divisor of
    // 0 gives S, not infinity.
    return TwoPresent(numbers) && numbers[1] != 0.0 ? numbers[0] / numbers[1] : kSysmis;
}

double TransformationDictionary::Sum(const std::vector<double>& numbers) {
    // Tells a sum of 0 from a list with nothing to add, which gives S.
    bool any = false;
    double sum = 0.0;
    for (double x : numbers) {
        if (IsSysmis(x)) continue;
        sum += x;
        any = true;
    }
    return any ? sum : kSysmis;
}

double TransformationDictionary::Max(const std::vector<double>& numbers) {
    bool any = false;
    double best = 0.0;
    for (double x : numbers) {
        if (IsSysmis(x)) continue;
        // The first present number is taken unconditionally. Starting from 0 alone would be wrong
        // for {-3, -5}, where the answer is -3.
        if (!any || x > best) best = x;
        any = true;
    }
    return any ? best : kSysmis;
}

double TransformationDictionary::Min(const std::vector<double>& numbers) {
    bool any = false;
    double best = 0.0;
    for (double x : numbers) {
        if (IsSysmis(x)) continue;
        if (!any || x < best) best = x;
        any = true;
    }
    return any ? best : kSysmis;
}

double TransformationDictionary::Mean(const std::vector<double>& numbers) {
    size_t count = 0;
    double sum = 0.0;
    for (double x : numbers) {
        if (IsSysmis(x)) continue;
        sum += x;
        ++count;
    }
    // Divides by the present numbers only: {2, S, 4} gives 6 / 2 = 3.
    return count > 0 ? sum / static_cast<double>(count) : kSysmis;
}

// The deviations from the mean are summed as squares relative to the largest one seen so far,
// so that neither huge nor tiny deviations overflow or underflow on the way.
double TransformationDictionary::Sd(const std::vector<double>& numbers) {
    // The first pass finds the mean and the second the spread, both skipping S. A list without
    // present numbers ends here.
    const double mean = Mean(numbers);
    if (IsSysmis(mean)) return kSysmis;
    double scale = 0.0;
    double sum = 1.0;
    size_t count = 0;
    for (double x : numbers) {
        if (IsSysmis(x)) continue;
        // Counted before the zero test, because a number equal to the mean still belongs in the
        // divisor.
        ++count;
        const double a = std::fabs(x - mean);
        // Skipping zero also prevents 0 / 0 below while scale is still 0.
        if (a == 0.0) continue;
        if (a > scale) {
            const double ratio = scale / a;
            // Re-expresses the old sum relative to the new largest deviation, whose own square
            // counts as 1. The starting sum of 1 vanishes at the first deviation, where ratio is
            // 0. For {1, 3} the mean is 2: the first step leaves scale 1 and sum 1, the second
            // makes sum 2, and the result is sqrt(2 / 1), about 1.414.
            sum = 1.0 + sum * ratio * ratio;
            scale = a;
        } else {
            const double ratio = a / scale;
            sum += ratio * ratio;
        }
    }
    // The divisor is count - 1, so a single number has no deviation. Two or more equal numbers
    // keep scale at 0 and give 0.
    if (count < 2) return kSysmis;
    return scale * std::sqrt(sum / static_cast<double>(count - 1));
}

double TransformationDictionary::Variance(const std::vector<double>& numbers) {
    const double sd = Sd(numbers);
    return IsSysmis(sd) ? kSysmis : sd * sd;
}

double TransformationDictionary::CdfNormal(const std::vector<double>& numbers) {
    if (!NormalArguments(numbers)) return kSysmis;
    return AkDistFun::CdfNorm(numbers[0], numbers[1], numbers[2]);
}

double TransformationDictionary::IdfNormal(const std::vector<double>& numbers) {
    // The range is tested in negated form so that a NaN probability is refused too. 0 and 1 are
    // excluded because their quantiles are infinite.
    if (!NormalArguments(numbers) || !(numbers[0] > 0.0 && numbers[0] < 1.0)) return kSysmis;
    // The median of a normal distribution is its mean, returned here exactly.
    if (numbers[0] == 0.5) return numbers[1];
    return AkDistFun::IdfNorm(numbers[0], numbers[1], numbers[2]);
}

double TransformationDictionary::PdfNormal(const std::vector<double>& numbers) {
    if (!NormalArguments(numbers)) return kSysmis;
    const double sd = numbers[2];
    const double z = (numbers[0] - numbers[1]) / sd;
    if (z == 0.0) return kInvSqrtTwoPi / sd;
    if (std::fabs(z) > kPdfCutoff) return 0.0;
    return std::exp(-0.5 * z * z) * kInvSqrtTwoPi / sd;
}

// S is the most negative finite double, so ordinary comparisons already place it below every
// other number.
double TransformationDictionary::lessThan(const std::vector<double>& numbers) {
    return numbers.size() == 2 && numbers[0] < numbers[1] ? 1.0 : 0.0;
}

double TransformationDictionary::lessOrEqual(const std::vector<double>& numbers) {
    // Two S values compare as equal and give 1, while a comparison with NaN gives 0.
    return numbers.size() == 2 && numbers[0] <= numbers[1] ? 1.0 : 0.0;
}

double TransformationDictionary::greaterThan(const std::vector<double>& numbers) {
    return numbers.size() == 2 && numbers[0] > numbers[1] ? 1.0 : 0.0;
}

double TransformationDictionary::greaterOrEqual(const std::vector<double>& numbers) {
    return numbers.size() == 2 && numbers[0] >= numbers[1] ? 1.0 : 0.0;
}

// S is non-zero here.
double TransformationDictionary::AndOperator(const std::vector<double>& numbers) {
    // An empty list would otherwise run through the loop and count as true.
    if (numbers.empty()) return 0.0;
    for (double x : numbers) {
        if (x == 0.0) return 0.0;
    }
    return 1.0;
}

double TransformationDictionary::OrOperator(const std::vector<double>& numbers) {
    for (double x : numbers) {
        // S and NaN differ from 0, so either one makes the result 1.
        if (x != 0.0) return 1.0;
    }
    return 0.0;
}

double TransformationDictionary::NotOperator(const std::vector<double>& numbers) {
    // Gives 1 only for a single 0; S, NaN and a list of another size give 0.
    return numbers.size() == 1 && numbers[0] == 0.0 ? 1.0 : 0.0;
}

double TransformationDictionary::MedianOperator(const std::vector<double>& numbers) {
    // Reordering below touches the scratch alone, so the caller's list keeps its order.
    std::vector<double>& present = PresentScratch(numbers);
    const size_t k = present.size();
    if (k == 0) return kSysmis;
    // NaN has no place in an order; a list holding one has no median.
    if (std::any_of(present.begin(), present.end(), [](double x) { return std::isnan(x); })) return std::nan("");
    const size_t mid = k / 2;
    // A partial sort is enough: it puts the right number at mid and nothing larger before it.
    std::nth_element(present.begin(), present.begin() + static_cast<std::ptrdiff_t>(mid), present.end());
    const double upper = present[mid];
    if (k % 2 == 1) return upper;
    // For an even count the other middle number is the largest of the front part. With {4, 1, 3,
    // 2}, mid is 2, upper is 3, lower is 2 and the median is 2.5.
    const double lower = *std::max_element(present.begin(), present.begin() + static_cast<std::ptrdiff_t>(mid));
    return (lower + upper) / 2.0;
}

double TransformationDictionary::ProductOperator(const std::vector<double>& numbers) {
    bool any = false;
    // Starts at 1 so that the first factor is kept; any still separates a product of 1 from a list
    // without present numbers.
    double product = 1.0;
    for (double x : numbers) {
        if (IsSysmis(x)) continue;
        product *= x;
        any = true;
    }
    return any ? product : kSysmis;
}

double TransformationDictionary::equal(std::vector<ScoreValue*>& values) {
    // The size and null tests guard the dereferencing, and values of different types are never
    // equal.
    const bool same = values.size() == 2 && values[0] != nullptr && values[1] != nullptr &&
                      values[0]->GetType() == values[1]->GetType() && *values[0] == *values[1];
    // Takes ownership: the values are deleted whatever the outcome, so the comparison has to be
    // finished before this point.
    DeleteAll(values);
    return same ? 1.0 : 0.0;
}

// Whatever equal cannot compare, such as a null value or a list of another size, counts as
// different and gives 1. The values are deleted by equal.
double TransformationDictionary::notEqual(std::vector<ScoreValue*>& values) { return 1.0 - equal(values); }

// Owns both arguments and deletes them on every path, so tested must not also be an entry of
// values. Null entries never match.
double TransformationDictionary::isIn(std::vector<ScoreValue*>& values, ScoreValue* tested) {
    bool found = false;
    if (tested != nullptr) {
        for (const ScoreValue* v : values) {
            if (v != nullptr && *tested == *v) {
                found = true;
                break;
            }
        }
    }
    DeleteAll(values);
    delete tested;
    return found ? 1.0 : 0.0;
}

double TransformationDictionary::isNotIn(std::vector<ScoreValue*>& values, ScoreValue* tested) {
    // A null tested value is found nowhere and therefore gives 1.
    return 1.0 - isIn(values, tested);
}

std::string TransformationDictionary::Ltrim(const StringValue* text, int& length) {
    if (text == nullptr) {
        length = 0;
        return std::string();
    }
    const std::string s = text->GetString();
    const int declared = std::max(text->GetLength(), 0);
    const size_t start = s.find_first_not_of(" \t");
    if (start == std::string::npos) {
        // A text of blanks and tabs only: all of it goes.
        length = declared - LengthOf(s);
        return std::string();
    }
    // The declared length shrinks by the characters removed, not to the size of the text: "  ab"
    // declared as 10 gives "ab" with length 8.
    length = declared - static_cast<int>(std::min(start, static_cast<size_t>(INT_MAX)));
    return s.substr(start);
}

// Removes blanks only, whereas Ltrim also removes tabs. The length becomes the size of the
// remaining text, so the declared length plays no part.
std::string TransformationDictionary::Rtrim(const StringValue* text, int& length) {
    if (text == nullptr) {
        length = 0;
        return std::string();
    }
    std::string s = text->GetString();
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    s.resize(n);
    length = LengthOf(s);
    return s;
}

std::string TransformationDictionary::Substring(const StringValue* text, int start, int& length) {
    length = 0;
    if (text == nullptr) return std::string();
    const std::string s = text->GetString();
    // 1-based; the last character is a valid start too.
    if (start < 1 || static_cast<size_t>(start) > s.size()) return std::string();
    // Positions count bytes: "abc" from 2 gives "bc" with length 2. A start outside the text has
    // already returned an empty text with length 0.
    std::string out = s.substr(static_cast<size_t>(start) - 1);
    length = LengthOf(out);
    return out;
}

std::string TransformationDictionary::ToLowerCase(const StringValue* text, int& length) {
    return MapBytes(text, length, [](unsigned char c) { return std::tolower(c); });
}

std::string TransformationDictionary::ToUpperCase(const StringValue* text, int& length) {
    return MapBytes(text, length, [](unsigned char c) { return std::toupper(c); });
}

// A piece with a negative declared length (a string field without width) is taken whole and
// counts with its own length.
std::string TransformationDictionary::Concat(const std::vector<std::string>& texts, const std::vector<int>& lengths,
                                             int& length) {
    std::string out;
    long long total = 0;
    // Pairs texts with lengths by position; surplus entries of the longer list are ignored.
    const size_t n = std::min(texts.size(), lengths.size());
    for (size_t i = 0; i < n; ++i) {
        const std::string& piece = texts[i];
        const int declared = lengths[i];
        if (declared < 0) {
            out += piece;
            total += static_cast<long long>(piece.size());
            continue;
        }
        const size_t fit = static_cast<size_t>(declared);
        // Each piece is cut or padded to its declared length. "ab" with 4, "xyz" with 2 and "q"
        // with -1 give "ab  xyq" and a total of 7.
        if (piece.size() >= fit) {
            out.append(piece, 0, fit);
        } else {
            out += piece;
            out.append(fit - piece.size(), ' ');
        }
        total += declared;
    }
    // The total is summed as long long and capped here, so many long pieces cannot overflow the
    // int.
    length = static_cast<int>(std::min<long long>(total, INT_MAX));
    return out;
}

double TransformationDictionary::OutlierHandle(double value, int mode, double center, double a, double b, double c) {
    if (IsSysmis(value)) return value;
    // The half width of the accepted interval. With center 10, a = 2, b = 3 and c = 4 it is 6 / 2
    // = 3, so 7 to 13 is accepted, limits included.
    const double w = a * b / std::sqrt(c);
    const double low = center - w;
    const double high = center + w;
    if (value < low || value > high) {
        // Only values outside the interval get here. With the limits 7 and 13, a value of 15
        // becomes 13 under AS_EXTREME_VALUES, stays 15 under AS_IS and becomes S under any other
        // mode.
        switch (mode) {
        case ScoreDictVar::AS_EXTREME_VALUES:
            return value < low ? low : high;
        case ScoreDictVar::AS_IS:
            return value;
        default:
            return kSysmis;
        }
    }
    return value;
}

// Picks the category whose mean lies nearest to target, measured in that category's own standard
// deviations. The three lists are parallel, with one entry for each category.
ScoreValue* TransformationDictionary::ImputeCatFieldMissingAgainstConTargetHandle(
    double target, const std::vector<ScoreValueLabel*>& labels, const std::vector<double>& means,
    const std::vector<double>& variances) {
    // The loop runs over means and reads variances at the same index, so a shorter variances list
    // is refused.
    if (variances.size() < means.size()) return nullptr;
    size_t best = 0;
    double bestZ = 0.0;
    for (size_t i = 0; i < means.size(); ++i) {
        const double z = std::fabs(target - means[i]) / std::sqrt(variances[i]);
        // The first category sets the starting distance, and a tie keeps the earlier one. For
        // target 5, means 0 and 6 and variances 100 and 0.25, the distances are 0.5 and 2, so the
        // first wins although 6 is closer in plain terms.
        if (i == 0 || z < bestZ) {
            best = i;
            bestZ = z;
        }
    }
    // labels may be shorter than means, so the index is checked before use.
    if (best >= labels.size() || labels[best] == nullptr) return nullptr;
    return labels[best]->GetValue();
}

} // namespace AkVelmoraScore_820
