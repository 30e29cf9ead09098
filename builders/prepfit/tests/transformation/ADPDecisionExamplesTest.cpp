// The worked examples of the decisions taken from the statistics, as one table: each row runs a
// handler (or one of its steps) over a small field list and prints what it decided; the expected
// text is worked out by hand from the rules.
#include "prepfit/component/ADPStatus.h"
#include "prepfit/statistics/ADPUnivariate.h"
#include "prepfit/transformation/ADPBinningHandler.h"
#include "prepfit/transformation/ADPCategoryHandlers.h"
#include "prepfit/transformation/ADPConstructFeatureHandler.h"
#include "prepfit/transformation/ADPSelectionHandlers.h"
#include "prepfit/transformation/ADPSupervisedMerge.h"
#include "prepfit/transformation/ADPTransformRules.h"
#include "prepfit/transformation/ADPValueHandlers.h"

#include "transformation/ADPHandlerFixture.h"

#include "VectorRawRecordSource.h"

#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace adp_decision_examples_test {

using namespace AkADP_8_0_0;
using namespace ADPOperation_8_0_0;
using namespace ADPTransformation_8_0_0;
using ADPStatistic_8_0_0::MMNWInfo;
using AkCommon_820::RawData;
using AkXML_820::IAkVariable;
using aktest::RawInteger;
using aktest::RawMissing;
using aktest::RawReal;
using aktest::RawText;
namespace Status = AkADP_8_0_0::ADPStatus;
using adptest::ListOf;
using adptest::Rows;
using adptest::RunHandler;
using adptest::RunPass;

std::string Fixed(double x, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, x);
    return text;
}

// Gives the decision as text: the action number of the operation that excluded the field, or
// "kept". The table compares these numbers, so a field dropped for the wrong reason fails just as
// one that was not dropped.
std::string Exclusion(const ADPVariableHandleInfo* field) {
    return field->IsExcluded() ? std::to_string(field->GetExcludedOperation().GetAction()) : "kept";
}

// A one-field list of the given level over the given values, screened.
std::string Screened(IAkVariable::MeasureLevel level, bool ordinal, const std::vector<RawData>& values, bool screenCats) {
    ADPSettings settings;
    // The same ten 2s are expected to give 19 with this switch off and 20 with it on, so it
    // decides which exclusion a one-category field ends with.
    settings.SetScreeningCatFeature(screenCats);
    AkXML_820::AkVarList dictionary;
    if (level == IAkVariable::ContinuousLevel) {
        dictionary.AddContVar("f", "F", IAkVariable::InputRole);
    } else if (level == IAkVariable::StringCategoricalLevel) {
        // One category is declared, yet the text row feeds c0 to c100 and expects 21: the count
        // must come from the values read in the pass, not from the dictionary.
        dictionary.AddCatVar("f", "F", std::vector<std::string>{"a"}, IAkVariable::InputRole);
        dictionary.GetVarAt(0)->SetVariableStorage(IAkVariable::StringStorage);
    } else {
        // The ordinal flag reaches the field only in this branch. With 101 distinct integers it
        // alone turns the expected 21 into "kept".
        const AkXML_820::AkCatVar cat("f", "F", 5, IAkVariable::NumericCategoricalLevel, IAkVariable::InputRole, ordinal);
        dictionary.AddNewVar(&cat);
    }
    const auto list = ListOf(settings, dictionary);
    Rows rows;
    for (const RawData& v : values) rows.push_back({v});
    RunPass(*list, rows);
    if (!RunHandler(ADPFeatureScreenHandler(ADPOperationInfo(kFeatureScreening, kUnknownAction), *list, nullptr)).IsOK()) return "error";
    return Exclusion(list->GetVar(0));
}

// n records whose first `missing` ones are missing and whose others all differ. Distinct(10, 6)
// gives six missing records and the integers 6, 7, 8 and 9. Five missing out of ten are expected
// to be kept and six to be excluded, so exactly half still passes.
std::vector<RawData> Distinct(int n, int missing, bool text = false) {
    std::vector<RawData> v;
    for (int i = 0; i < n; ++i) {
        if (i < missing) v.push_back(RawMissing(text ? 3 : 1));
        else v.push_back(text ? RawText("c" + std::to_string(i)) : RawInteger(i));
    }
    return v;
}

// n copies of one value, the first `missing` of them overwritten by missing records of the same
// storage type. `missing` may equal n, which leaves no valid value, but must not exceed it, since
// the loop writes by index into a vector of n elements.
std::vector<RawData> Repeated(RawData value, int n, int missing) {
    std::vector<RawData> v(static_cast<size_t>(n), value);
    for (int i = 0; i < missing; ++i) v[static_cast<size_t>(i)] = RawMissing(value.storageType);
    return v;
}

// Unsupervised merging of one numeric field whose category k + 1 holds counts[k] records: the
// minimum count and the groups of source categories, "{1 2} {3}", or "none" without a merge.
std::string Unsupervised(const std::vector<int>& counts, bool ordinal) {
    ADPSettings settings;
    AkXML_820::AkVarList dictionary;
    const AkXML_820::AkCatVar cat("f", "F", 5, IAkVariable::NumericCategoricalLevel, IAkVariable::InputRole, ordinal);
    dictionary.AddNewVar(&cat);
    dictionary.GetVarAt(0)->SetVariableStorage(IAkVariable::IntegerStorage);
    const auto list = ListOf(settings, dictionary);
    Rows rows;
    for (size_t k = 0; k < counts.size(); ++k) {
        // The category value is its position plus one, so the counts 20, 65, 5, 10 become twenty
        // 1s, sixty-five 2s, five 3s and ten 4s, 100 records in all.
        for (int i = 0; i < counts[k]; ++i) rows.push_back({RawInteger(static_cast<int64_t>(k + 1))});
    }
    RunPass(*list, rows);
    ADPUnsupervisedMergeHandler handler(ADPOperationInfo(kHandleCategoricalFeatures, kMergeCatFeatureForSparse), *list, nullptr);
    if (!handler.DoTransformation().IsOK()) return "error";
    // The minimums expected in the table agree with a tenth of the records, rounded to the nearest
    // whole number: 100 records give 10, 25 give 3, and 21 or 24 give 2.
    std::string out = "min " + std::to_string(handler.GetMinimumCount());
    // A merge appends a field, so a list that still holds one field means that none took place.
    // This test must come before index 1 is used.
    if (list->Size() == 1) return out + " none";
    const auto* rule = dynamic_cast<const ADPUnsupervisedMergeMappingRule*>(list->GetVar(1)->GetTransformRule());
    // Turns the table of source value to merged value around. The map sorts by merged value, so
    // the printed order also checks how the groups are numbered: the nominal row with group sizes
    // 15, 20 and 65 lists {3 4} {1} {2}, while the ordinal row keeps the category order, {1} {2
    // 3}.
    std::map<double, std::vector<double>> groups;
    for (const auto& [value, group] : rule->GetNumericValueMappingTable()) groups[group].push_back(value);
    for (const auto& [group, members] : groups) {
        out += " {";
        for (size_t m = 0; m < members.size(); ++m) out += (m ? " " : "") + Fixed(members[m], 0);
        out += "}";
    }
    return out;
}

std::string Reordered() {
    ADPSettings settings;
    AkXML_820::AkVarList dictionary;
    dictionary.AddCatVar("s", "S", std::vector<std::string>{"a", "b", "c"}, IAkVariable::InputRole);
    dictionary.GetVarAt(0)->SetVariableStorage(IAkVariable::StringStorage);
    const auto list = ListOf(settings, dictionary);
    Rows rows;
    // Five a, two b, five c. The rarest value comes first, and the tie between a and c is expected
    // to keep a before c.
    for (int i = 0; i < 12; ++i) rows.push_back({RawText(i < 5 ? "a" : i < 7 ? "b" : "c")});
    RunPass(*list, rows);
    if (!RunHandler(ADPReorderHandler(ADPOperationInfo(kHandleCategoricalFeatures, kReorderCatFeature), *list, nullptr)).IsOK()) return "error";
    const auto* rule = dynamic_cast<const ADPReorderFunctionRule*>(list->GetVar(1)->GetTransformRule());
    std::string out;
    for (const std::string& value : rule->GetOrderedStringValues()) out += (out.empty() ? "" : " ") + value;
    return out;
}

// A text feature A, B, C against a two-category target: A 20/20, B 35/5, C 19/21. The pair
// (A, C) differs least (its p-value is the largest, above 0.05); B differs from both.
std::string SupervisedMerge() {
    ADPSettings settings;
    AkXML_820::AkVarList dictionary;
    dictionary.AddCatVar("f", "F", std::vector<std::string>{"A"}, IAkVariable::InputRole);
    dictionary.GetVarAt(0)->SetVariableStorage(IAkVariable::StringStorage);
    // f is field 0 and t field 1, so the merged feature is appended as field 2, the index read
    // below.
    dictionary.AddCatVar("t", "T", std::vector<double>{1, 2}, IAkVariable::TargetRole);
    const auto list = ListOf(settings, dictionary);
    Rows rows;
    const auto put = [&rows](const char* f, int t, int n) {
        for (int i = 0; i < n; ++i) rows.push_back({RawText(f), RawInteger(t)});
    };
    // The shares of target category 1 are 0.5 for A, 0.875 for B and 0.475 for C. The chi-square
    // of A against C is about 0.05 and that of A against B about 13.1, so only A and C join; the
    // joined 39/41 still differs from B.
    put("A", 1, 20);
    put("A", 2, 20);
    put("B", 1, 35);
    put("B", 2, 5);
    put("C", 1, 19);
    put("C", 2, 21);
    adptest::GatherAgainstTarget(*list, rows);
    if (!RunHandler(ADPSupervisedMergeHandler(ADPOperationInfo(kHandleCategoricalFeatures, kMergeCatFeatureForAsso), *list, nullptr)).IsOK())
        return "error";
    const auto* rule = dynamic_cast<const ADPSupervisedMergeMappingRule*>(list->GetVar(2)->GetTransformRule());
    std::string out;
    for (const auto& [from, to] : rule->GetStrMapInfos()) out += (out.empty() ? "" : " ") + from + ":" + to;
    return out;
}

// Target categories whose field means are 1, 2 and 10 over three records each, at the level
// 0.001: the critical range lies between 1 and 8, so 1 and 2 pool and 10 stays alone. The pools'
// deviations are equal (sqrt(1.5 / 5) and sqrt(0.6 / 2)): the cut lies half-way between the pool
// means 1.5 and 10.
std::string Binned() {
    ADPSettings settings;
    // The list has no fields: the handler gets its category records by hand, so neither a
    // dictionary nor a data pass is needed.
    ADPVariableHandleList list(settings);
    ADPSupervisedBinningHandler handler(ADPOperationInfo(kHandleContinuousFeatures, kBinContFeature), list, nullptr);
    // The first two numbers of a record are the mean and the sum of squared deviations; the final
    // 9 is the total of the records. Pooling 1 and 2 gives the mean 1.5 and the sum 6 * 0.25 =
    // 1.5.
    handler.SetCategoryRecords({MMNWInfo{1, 0, 3, 3}, MMNWInfo{2, 0, 3, 3}, MMNWInfo{10, 0.6, 3, 3}}, 9);
    handler.DoSupervisedBinning(0.001);
    // The cuts are computed from the pools, so this call has to follow the binning.
    handler.ComputeCutPointOfBins();
    const double d = handler.GetCriticalDifference();
    // The critical difference is checked only as a range: it must exceed the gap of 1 between 1
    // and 2 and stay below the gap of 8 between 2 and 10. Outside that range the number itself is
    // printed, so the failed comparison shows it.
    std::string out = d > 1 && d < 8 ? "D in (1, 8) pools" : "D " + Fixed(d, 6) + " pools";
    for (double m : handler.GetPoolMeans()) out += " " + Fixed(m, 12);
    out += " cuts";
    for (double c : handler.GetCutPoints()) out += " " + Fixed(c, 9);
    return out;
}

// Two inputs correlated at r: over 40 records from orthogonal +-1 columns, or for r = 0.9 the five
// records (0, 0), (1, 1), (-2, -1), (2, 2), (-1, -2), whose correlation 9/10 the one-pass sums
// reach to the last bit. The group found at the thresholds 0.9 and 0.8 of the first two cycles,
// then the construction run.
std::string Constructed(double r) {
    Rows rows;
    // An exact comparison of doubles, which works because the table passes this same literal. Both
    // columns sum to 0 with squares adding up to 10, and the products add up to 9, hence 9/10.
    if (r == 0.9) {
        for (const auto& [a, b] : std::vector<std::pair<double, double>>{{0, 0}, {1, 1}, {-2, -1}, {2, 2}, {-1, -2}})
            rows.push_back({RawReal(a), RawReal(b)});
    }
    for (int i = 0; i < 40 && r != 0.9; ++i) {
        // a flips with each record and c after every two, so the four sign pairs occur ten times
        // each and the products a * c cancel. b then has variance r * r + (1 - r * r) = 1 and
        // correlates with a at r.
        const double a = i % 2 ? -1 : 1;
        const double c = (i / 2) % 2 ? -1 : 1;
        rows.push_back({RawReal(a), RawReal(r * a + std::sqrt(1 - r * r) * c)});
    }
    ADPSettings settings;
    AkXML_820::AkVarList dictionary;
    dictionary.AddContVar("a", "A", IAkVariable::InputRole);
    dictionary.AddContVar("b", "B", IAkVariable::InputRole);
    auto list = ListOf(settings, dictionary);
    adptest::GatherAgainstTarget(*list, rows);
    std::string out;
    {
        ADPConstructFeatureHandler handler(ADPOperationInfo(kHandleContinuousFeatures, kConstructContFeature), *list, nullptr);
        for (double threshold : {0.9, 0.9 - 0.1}) {
            std::vector<int> group;
            // Asks the search alone before the full run. A group of 2 means that the pair was
            // found, 0 that its correlation did not pass: 0.9 fails at 0.9 and passes at 0.8, so
            // the test is strict, and -0.97 passes, so the sign does not count.
            if (handler.FindConstructFeatures(threshold, {0, 1}, group).IsError()) return "error";
            out += "at " + Fixed(threshold, 1) + ": " + std::to_string(group.size()) + "; ";
        }
        if (!handler.DoTransformation().IsOK()) return "error";
    }
    // Taking the two inputs off the size leaves the built features. Just one is expected, so the
    // searches above must not append any field themselves.
    out += std::to_string(list->Size() - 2) + " built, a " + Exclusion(list->GetVar(0)) + ", b " + Exclusion(list->GetVar(1));
    return out;
}

// A continuous field of 8 valid values and 2 missing, replaced by its mean: the replacement's SD
// over the source's.
std::string ReplacementSdRatio() {
    ADPSettings settings;
    AkXML_820::AkVarList dictionary;
    dictionary.AddContVar("x", "X", IAkVariable::InputRole);
    const auto list = ListOf(settings, dictionary);
    Rows rows;
    // The squares 0 to 49 have the mean 17.5. Two records filled with that mean add nothing to the
    // sum of squared deviations while the divisor grows from 7 to 9, so the SD shrinks by sqrt(7 /
    // 9).
    for (int i = 0; i < 8; ++i) rows.push_back({RawReal(i * i)});
    rows.push_back({RawMissing(2)});
    rows.push_back({RawMissing(2)});
    RunPass(*list, rows);
    const double sd = dynamic_cast<const ADPStatistic_8_0_0::ADPUnivarCont*>(list->GetVar(0)->GetUnivariateStatistics())->GetSD();
    if (!RunHandler(ADPMissingValueHandler(ADPOperationInfo(kHandleMissingValue, kUnknownAction), *list, nullptr)).IsOK()) return "error";
    // No pass runs after the handler, so the handler itself must have supplied the replacement's
    // statistics.
    const double replaced = dynamic_cast<const ADPStatistic_8_0_0::ADPUnivarCont*>(list->GetVar(1)->GetUnivariateStatistics())->GetSD();
    return Fixed(replaced / sd, 14);
}

// The check point over a weight, an input and (optionally) a target, some excluded.
std::string CheckPoint(bool target, bool targetExcluded, bool inputExcluded) {
    ADPSettings settings;
    // Index 0 must match the weight being added to the dictionary first; x is then field 1 and y
    // field 2.
    settings.SetFrequencyWeightFeatureIndex(0);
    AkXML_820::AkVarList dictionary;
    dictionary.SetWeightVar("w", "W", IAkVariable::TruncateWeight);
    dictionary.AddContVar("x", "X", IAkVariable::InputRole);
    if (target) dictionary.AddContVar("y", "Y", IAkVariable::TargetRole);
    const auto list = ListOf(settings, dictionary);
    const ADPOperationInfo screen(kFeatureScreening, kScreenConstantFeature);
    if (inputExcluded) list->GetVar(1)->ExcludeThisVariable(screen, true);
    // Field 2 exists only with a target, so targetExcluded may be set only together with target.
    if (targetExcluded) list->GetVar(2)->ExcludeThisVariable(screen, true);
    const AkCommon_820::AkStatus status = RunHandler(ADPCheckPointHandler(ADPOperationInfo(kCheckPoint, kUnknownAction), *list, nullptr));
    return status.IsOK() ? "OK" : std::to_string(status.GetErrorCode());
}

TEST(ADPDecisionExamplesTest, Table) {
    using C = IAkVariable::MeasureLevel;
    const C cont = IAkVariable::ContinuousLevel;
    const C num = IAkVariable::NumericCategoricalLevel;
    const C text = IAkVariable::StringCategoricalLevel;
    // Written with the same 14 digits as the result of the replacement row, since the two are
    // compared as text.
    const std::string sqrt79 = Fixed(std::sqrt(7.0 / 9.0), 14);
    struct Row {
        const char* example;
        std::function<std::string()> run;
        std::string expected;
    };
    // In the unsupervised rows, 5 is below the minimum of 10 and joins the next smallest count; 3
    // and 4 stay joined although their 7 is still below 10; ordinal 20, 1 would shrink to a single
    // category and is left alone. The correlation row is one-tailed: t = 0.5 * sqrt(10 / 0.75) =
    // 1.826 with 10 degrees of freedom gives 0.049, where both tails would give 0.098. In the last
    // row the weight does not count as an input.
    const Row rows[] = {
        {"replacement SD, 8 valid of 10", ReplacementSdRatio, sqrt79},
        // Screening: the last test that held names the exclusion (20 after 18 after 19).
        {"screen: constant", [&] { return Screened(cont, false, Repeated(RawReal(4), 10, 0), false); }, "19"},
        {"screen: constant, 6 of 10 missing", [&] { return Screened(cont, false, Repeated(RawReal(4), 10, 6), false); }, "18"},
        {"screen: 5 of 10 missing", [&] { return Screened(cont, false, Distinct(10, 5), false); }, "kept"},
        {"screen: 6 of 10 missing", [&] { return Screened(cont, false, Distinct(10, 6), false); }, "18"},
        {"screen: no valid value", [&] { return Screened(cont, false, Repeated(RawReal(4), 10, 10), false); }, "18"},
        {"screen: one category", [&] { return Screened(num, false, Repeated(RawInteger(2), 10, 0), false); }, "19"},
        {"screen: one dominant category", [&] { return Screened(num, false, Repeated(RawInteger(2), 10, 0), true); }, "20"},
        {"screen: 101 nominal categories", [&] { return Screened(num, false, Distinct(101, 0), false); }, "21"},
        {"screen: 101 ordinal categories", [&] { return Screened(num, true, Distinct(101, 0), false); }, "kept"},
        {"screen: 101 texts", [&] { return Screened(text, false, Distinct(101, 0, true), false); }, "21"},
        // Unsupervised merging: the five cases; category k holds the k-th count.
        {"unsupervised: nominal 20, 65, 5, 10", [] { return Unsupervised({20, 65, 5, 10}, false); }, "min 10 {3 4} {1} {2}"},
        {"unsupervised: nominal 93, 3, 4", [] { return Unsupervised({93, 3, 4}, false); }, "min 10 {2 3} {1}"},
        {"unsupervised: nominal 50, 50", [] { return Unsupervised({50, 50}, false); }, "min 10 none"},
        {"unsupervised: ordinal 20, 3, 2", [] { return Unsupervised({20, 3, 2}, true); }, "min 3 {1} {2 3}"},
        {"unsupervised: ordinal 20, 1", [] { return Unsupervised({20, 1}, true); }, "min 2 none"},
        {"unsupervised: 24 records, one category", [] { return Unsupervised({24}, false); }, "min 2 none"},
        {"reorder a:5, b:2, c:5", Reordered, "b a c"},
        {"supervised merge of A, B, C", SupervisedMerge, "A:1 B:0 C:1"},
        {"binning of means 1, 2, 10", Binned, "D in (1, 8) pools 1.500000000000 10.000000000000 cuts 5.750000000"},
        {"construction at 0.95", [] { return Constructed(0.95); }, "at 0.9: 2; at 0.8: 2; 1 built, a 44, b 44"},
        {"construction at exactly 0.9", [] { return Constructed(0.9); }, "at 0.9: 0; at 0.8: 2; 1 built, a 44, b 44"},
        {"construction at -0.97", [] { return Constructed(-0.97); }, "at 0.9: 2; at 0.8: 2; 1 built, a 44, b 44"},
        {"correlation test r = 0.5, n = 12", [] { return Fixed(CorrelationSignificance(0.5, 12, false), 3); }, "0.049"},
        {"check point: no target, one input", [] { return CheckPoint(false, false, false); }, "OK"},
        {"check point: target excluded, input left", [] { return CheckPoint(true, true, false); }, std::to_string(Status::kAllTargetsExcluded)},
        {"check point: only the weight left", [] { return CheckPoint(false, false, true); }, std::to_string(Status::kNoInputLeft)},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure. Each row builds its
    // own settings and list, so the order of the rows does not matter.
    for (const Row& row : rows) EXPECT_EQ(row.run(), row.expected) << row.example;
}

}  // namespace adp_decision_examples_test
