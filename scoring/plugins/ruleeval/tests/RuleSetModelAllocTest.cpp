// Once the first record has been scored, scoring allocates nothing: 1,000 records through one
// reused record and result under every selection method, with several rule sets, costs and a
// decision list (rule ids up to 15 bytes, the short-string length). This file holds the test
// binary's counting allocation functions.
#include "CountingOperatorNew.h"
#include "RuleFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace rule_set_model_alloc_test {

using namespace AkVelmoraScore_820;
using namespace ruletest;

TEST(RuleSetModelAlloc, CounterSeesAnAllocation) {
    AllocationCounting::ArmedCounter counter;
    AllocationCounting::NewAndDelete<NumericValue>(1.0);
    EXPECT_EQ(counter.Count(), 1);
}

struct AllocCase {
    const char* name;
    RuleSetModel::RuleSetMethod method;
    int models;
    bool costs;
    int type;
};

const AllocCase kCases[] = {
    {"firstHit", RuleSetModel::kFirstHit, 1, false, RuleSetModel::kRuleSetModelType},
    {"weightedMax", RuleSetModel::kWeightedMax, 1, false, RuleSetModel::kRuleSetModelType},
    {"weightedSum with costs", RuleSetModel::kWeightedSum, 1, true, RuleSetModel::kRuleSetModelType},
    {"two weightedSum models with costs", RuleSetModel::kWeightedSum, 2, true, RuleSetModel::kRuleSetModelType},
    {"decision list", RuleSetModel::kFirstHit, 2, false, RuleSetModel::kDecisionListModelType},
};

// Inputs that take every path: present, missing and declared missing numbers; categories,
// declared missing and a text that is no category.
const std::pair<const char*, const char*> kCycle[] = {{"2", "a"}, {"", "b"}, {"99", "c"}, {"7", "zz"}, {"0", "q"}, {"4", "b"}};

TEST(RuleSetModelAlloc, NoAllocationAfterTheFirstRecord) {
    for (const AllocCase& c : kCases) {
        SCOPED_TRACE(c.name);
        RuleDocument document(kMissingValuesDictionary,
                              {Simple("x", "greaterThan", "1"), Compound("and", {Simple("x", "lessThan", "5"), Set("c", "isIn", "a b")}),
                               Compound("surrogate", {Simple("c", "equal", "c"), Simple("x", "greaterOrEqual", "3")}),
                               Compound("xor", {Simple("c", "notEqual", "a"), Missing("x", "isMissing"), "<True/>"}),
                               Set("c", "isNotIn", "b"), "<True/>"});
        auto model = MakeModel(document, "T", c.models);
        model->SetModelType(c.type);
        const char* ids[] = {"rule-number-001", "rule-number-002", "rule-number-003", "rule-number-004", "rule-number-005", "r6"};
        for (int m = 0; m < c.models; ++m) {
            model->SetAllRuleSelectionMethods({c.method}, m);
            for (size_t r = 0; r < document.Count(); ++r) {
                ASSERT_TRUE(AddRule(*model, m, ids[r], r % 2 == 0 ? "yes" : "no", 0.1 * static_cast<double>(r + 1),
                                    static_cast<double>(r + m), document.Predicate(r)));
            }
        }
        if (c.costs) model->SetMisclassificationCost({{"yes", {{"no", 0.2}}}, {"no", {{"yes", 3.0}}}});
        CaseRecord record;
        Fill(record, {{"x", "1", true}, {"c", "a", false}});
        ScoreResult* result = nullptr;
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        std::string seen;
        {
            AllocationCounting::ArmedCounter counter;
            for (int i = 0; i < 1000; ++i) {
                const auto& [x, category] = kCycle[i % 6];
                if (*x == '\0') {
                    record.SetMissingValue("x");
                } else {
                    record.SetValue("x", x[0] == '9' ? 99.0 : static_cast<double>(x[0] - '0'));
                }
                record.SetValue("c", category);
                ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
            }
            EXPECT_EQ(counter.Count(), 0);
        }
        // The walk did real work: a rule fired on the last record.
        EXPECT_FALSE(FiredIDs(result).empty());
        delete result;
    }
}

}  // namespace rule_set_model_alloc_test
