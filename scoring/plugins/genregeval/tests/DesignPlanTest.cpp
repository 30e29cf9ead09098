// The generalized design value resolved once per model into per-parameter terms: the values it
// gives must be the ones of the cell-by-cell rule (a covariate v with exponent e contributes
// v^e for e > 0 and v != 1, nothing for e <= 0, and zeroes the term when v is 0 or the
// product underflows; a factor compares its cell with the value by the cell's own operator==),
// bit for bit, for exponent 1 (multiplied without pow), other exponents, and factor cells and
// values of every kind.
#include "TestRegressionModel.h"

#include "genregeval/PPCMatrix.h"
#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace design_plan_test {

using namespace AkVelmoraScore_820;

using Rule = TestRegressionModel::DesignRule;

// The cell-by-cell rule for one covariate, written out independently of the model.
double CovariateRule(double v, double e) {
    if (v == 0.0) return 0.0;
    double term = 1.0;
    if (e > 0.0 && v != 1.0) term *= std::pow(v, e);
    // A product that underflows ends the term as 0, whatever its sign.
    return term == 0.0 ? 0.0 : term;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A model over predictors x (covariate) and g (numeric factor without labels), parameters p0
// (intercept) and p1 with the given cells; validation off so that any value reaches the plan.
std::unique_ptr<TestRegressionModel> Model(ScoreValue* xCell, ScoreValue* gCell) {
    auto model = std::make_unique<TestRegressionModel>();
    auto* data = new BaseDictionary();
    data->AddVar("x", new DictVar("x", ScoreDictVar::kNUMERIC_VAR));
    data->AddVar("g", new DictVar("g", ScoreDictVar::kNUMERIC_VAR));
    model->SetScoreDictionary(data);
    model->AddPredictor("x");
    model->SetVarRole("x", ScoreModel::kRoleCovariate);
    model->AddPredictor("g");
    model->SetVarRole("g", ScoreModel::kRoleFactor);
    model->AddParameter("p0", "");
    model->AddParameter("p1", "");
    EXPECT_TRUE(model->Setup());
    if (xCell != nullptr) model->GetPPCMatrix()->SetCell("p1", "x", xCell);
    if (gCell != nullptr) model->GetPPCMatrix()->SetCell("p1", "g", gCell);
    model->FinishSetup();
    model->SetScoreCaseValidationCheck(false);
    return model;
}

// Reads a record holding the given values (null: the slot is left out) and answers the design
// value of p1 with beta 1.
double DesignOf(TestRegressionModel& model, ScoreValue* x, ScoreValue* g) {
    CaseRecord record;
    if (x != nullptr) record.Add("x", x);
    if (g != nullptr) record.Add("g", g);
    bool predictionMissing = false;
    model.ReadPredictorsByVarIndex(&record, false, TestRegressionModel::SubstituteSource::kReplacementOnly,
                                   predictionMissing);
    EXPECT_EQ(model.DesignValue(0, 1.0, Rule::kGeneralized), 1.0); // the intercept has no cells
    return model.DesignValue(1, 1.0, Rule::kGeneralized);
}

TEST(DesignPlan, CovariateTermsMatchTheCellRuleBitForBit) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double values[] = {3.0, -2.5, 1.0, -1.0, -0.0, 0.0, 1e-310, -7e-320, 1e308, inf, -inf, nan, 0.1};
    const double exponents[] = {1.0, 2.0, 0.5, 3.0, 2.5, 1.0 + 1e-15, 0.0, -1.0, nan};
    for (const double e : exponents) {
        auto model = Model(new NumericValue(e), nullptr);
        for (const double v : values) {
            SCOPED_TRACE("exponent " + std::to_string(e) + ", value " + std::to_string(v));
            // Several records through one model: the plan is made once and reused.
            const double got = DesignOf(*model, new NumericValue(v), nullptr);
            const double expected = CovariateRule(v, e);
            EXPECT_TRUE(SameBits(got, expected) || (std::isnan(got) && std::isnan(expected)))
                << "got " << got << ", expected " << expected;
        }
    }
}

TEST(DesignPlan, FactorCellsCompareAsTheirOwnOperatorDoes) {
    using Make = ScoreValue* (*)();
    struct Case {
        const char* name;
        Make cell;
        Make value;
    };
    const auto dateTwo = [] { return static_cast<ScoreValue*>(new DateTimeValue(2.0, ScoreDictVar::DT_DATE_DAYS_SINCE_1970)); };
    const Case cases[] = {
        {"equal numbers", [] { return static_cast<ScoreValue*>(new NumericValue(2.0)); },
         [] { return static_cast<ScoreValue*>(new NumericValue(2.0)); }},
        {"numbers within the tolerance", [] { return static_cast<ScoreValue*>(new NumericValue(2.0)); },
         [] { return static_cast<ScoreValue*>(new NumericValue(2.0 * (1.0 + 4e-15))); }},
        {"other number", [] { return static_cast<ScoreValue*>(new NumericValue(2.0)); },
         [] { return static_cast<ScoreValue*>(new NumericValue(3.0)); }},
        {"zero and minus zero", [] { return static_cast<ScoreValue*>(new NumericValue(0.0)); },
         [] { return static_cast<ScoreValue*>(new NumericValue(-0.0)); }},
        {"both system-missing", [] { return static_cast<ScoreValue*>(new NumericValue(NumericValue::gSysmisValue)); },
         [] { return static_cast<ScoreValue*>(new NumericValue(NumericValue::gSysmisValue)); }},
        {"number cell, date-time value", [] { return static_cast<ScoreValue*>(new NumericValue(2.0)); }, dateTwo},
        {"date-time cell, number value", dateTwo, [] { return static_cast<ScoreValue*>(new NumericValue(2.0)); }},
        {"date-time cell and value", dateTwo, dateTwo},
        {"number cell, text value", [] { return static_cast<ScoreValue*>(new NumericValue(2.0)); },
         [] { return static_cast<ScoreValue*>(new StringValue("2")); }},
        {"text cell, text value", [] { return static_cast<ScoreValue*>(new StringValue("b")); },
         [] { return static_cast<ScoreValue*>(new StringValue("b")); }},
        {"text cell, number value", [] { return static_cast<ScoreValue*>(new StringValue("2")); },
         [] { return static_cast<ScoreValue*>(new NumericValue(2.0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<ScoreValue> cell(c.cell());
        const std::unique_ptr<ScoreValue> value(c.value());
        const double expected = (*cell == *value) ? 1.0 : 0.0;
        auto model = Model(nullptr, c.cell());
        EXPECT_EQ(DesignOf(*model, nullptr, c.value()), expected);
    }
}

TEST(DesignPlan, AbsentValuesZeroEveryTermTheyAppearIn) {
    auto model = Model(new NumericValue(1.0), new NumericValue(2.0));
    EXPECT_EQ(DesignOf(*model, new NumericValue(3.0), new NumericValue(2.0)), 3.0);
    EXPECT_EQ(DesignOf(*model, nullptr, new NumericValue(2.0)), 0.0);
    EXPECT_EQ(DesignOf(*model, new NumericValue(3.0), nullptr), 0.0);
    // A record with both again scores as the first did.
    EXPECT_EQ(DesignOf(*model, new NumericValue(-4.0), new NumericValue(2.0)), -4.0);
}

TEST(DesignPlan, RecreatedTablesAreReadCellByCellUntilTheNextFinishSetup) {
    auto model = Model(new NumericValue(1.0), nullptr);
    EXPECT_EQ(DesignOf(*model, new NumericValue(3.0), nullptr), 3.0);
    // Setup again makes new, empty tables: the plan of the old cells must not be used.
    ASSERT_TRUE(model->Setup());
    model->GetPPCMatrix()->SetCell("p1", "x", new NumericValue(2.0));
    EXPECT_EQ(DesignOf(*model, new NumericValue(3.0), nullptr), 9.0);
    model->FinishSetup();
    EXPECT_EQ(DesignOf(*model, new NumericValue(3.0), nullptr), 9.0);
}

}  // namespace design_plan_test
