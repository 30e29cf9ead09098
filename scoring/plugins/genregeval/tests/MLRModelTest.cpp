// Multinomial logistic scoring: models built from nnet::multinom fits of the R reference file
// (categories 1 to 4, the same fit with category codes 1000001 to 1000004, and with a fixed
// offset of -800), the shift by the largest linear predictor, ties, the missing-value policies
// with a new, a reused and a replaced result, the offset kinds, prediction only, and the
// result class.
#include "ArmedAllocationCounter.h"
#include "MlrGoldenReader.h"
#include "TestRegressionModel.h"

#include "genregeval/GenRegStatus.h"
#include "genregeval/MLRModel.h"
#include "genregeval/MLRResult.h"
#include "pmmlcore/NumericCategoryKey.h"
#include "genregeval/ParamTable.h"
#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VarStats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace mlr_model_test {

using namespace AkVelmoraScore_820;

// The missing number plays two parts here: as a record's value it means no data, and as a helper's
// argument it means that no substitute is set. Both are tested with plain equality, so the
// constant has to be an ordinary number that equals itself, which a NaN would not.
constexpr double kSysmis = NumericValue::gSysmisValue;
constexpr long kInvalid = GenRegStatus::kInvalidRecord;

// The reference file is read on the first call and then kept for the whole run, so the references
// to its models and rows that the tests hold stay valid. The data is shared between tests and
// therefore handed out as const.
const mlrgolden::Golden& Golden() {
    static const mlrgolden::Golden golden = mlrgolden::ReadGolden();
    return golden;
}

// With the default argument the variable gets no statistics object and thus no substitute. The
// missing-value tests rely on this: under the default policy a missing x fails the record instead
// of being filled in.
DictVar* NumericVar(const std::string& name, double replacement = kSysmis) {
    auto* var = new DictVar(name, ScoreDictVar::kNUMERIC_VAR);
    if (replacement != kSysmis) {
        auto* stats = new VarStats(-100.0, 100.0, 0.0, 1.0);
        const NumericValue value(replacement);
        stats->SetMissingReplacement(&value);
        var->SetVarStats(stats);
    }
    return var;
}

// A nominal target whose value label set lists the categories in the given order.
DictVar* NumericTarget(const std::string& name, const std::vector<std::string>& categories) {
    // The order of the texts matters, because the label set decides the category rows of the
    // model: {"3", "10", "2"} gives row 0 to "3", row 1 to "10" and row 2 to "2". The label keeps
    // the text, while the value is the parsed number that predictions are compared with.
    auto* var = new DictVar(name, ScoreDictVar::kNUMERIC_VAR);
    var->SetMLevel(ScoreDictVar::NOMINAL);
    for (const std::string& text : categories) var->AddScoreValueLabel(new NumericValue(std::stod(text)), text);
    return var;
}

DictVar* StringTarget(const std::string& name, const std::vector<std::string>& categories) {
    auto* var = new DictVar(name, ScoreDictVar::STRING_VAR);
    var->SetMLevel(ScoreDictVar::NOMINAL);
    for (const std::string& text : categories) var->AddScoreValueLabel(new StringValue(text), text);
    return var;
}

struct Options {
    int policy = -1;              // set before FinishSetup; -1 keeps the default
    bool validation = true;
    double x1Replacement = kSysmis;
    bool offsetVariable = false;  // the offset from the column lexp instead of the file's
};

// The model of the reference file with that id, built as a translator would: predictors a
// (numeric factor), x1 and x2, parameters p0 to p7, betas of the non-reference categories and
// the numeric PP matrix.
std::unique_ptr<MLRModel> Build(const std::string& id, const Options& o = Options()) {
    // The steps depend on each other. The dictionary comes before the names looked up in it, and
    // target, predictors, parameters and offset before Setup, which creates the parameter table
    // and sizes the PP matrix. Cells can be written only after that, and FinishSetup comes last.
    // An unknown id throws from at().
    const mlrgolden::Model& g = Golden().models.at(id);
    auto model = std::make_unique<MLRModel>();
    auto* data = new BaseDictionary();
    data->AddVar(g.target, NumericTarget(g.target, g.categories));
    data->AddVar("a", NumericVar("a"));
    data->AddVar("x1", NumericVar("x1", o.x1Replacement));
    data->AddVar("x2", NumericVar("x2"));
    data->AddVar("lexp", NumericVar("lexp"));
    model->SetScoreDictionary(data);
    EXPECT_TRUE(model->SetTargetVar(g.target));
    for (const mlrgolden::Predictor& p : g.predictors) {
        EXPECT_TRUE(model->AddPredictor(p.name));
        model->SetVarRole(p.name, p.factor ? ScoreModel::kRoleFactor : ScoreModel::kRoleCovariate);
    }
    for (const mlrgolden::Parameter& p : g.parameters) EXPECT_TRUE(model->AddParameter(p.name, p.label));
    // The offset is either a column or the file's fixed number, since a model takes one offset
    // only. It must be set before Setup, and as a variable it is placed behind the predictors:
    // with a, x1 and x2 it becomes entry 3.
    if (o.offsetVariable) {
        EXPECT_TRUE(model->SetOffsetVar(data->GetVar("lexp")));
        model->SetVarRole("lexp", RegressionModel::kRoleOffset);
    } else if (g.offsetKind == "fixed") {
        EXPECT_TRUE(model->SetOffsetValue(std::stod(g.offsetText)));
    }
    EXPECT_TRUE(model->Setup());
    for (const mlrgolden::CatBeta& b : g.catBetas) {
        // The table is addressed by the category's key, which has to keep all digits. Printed with
        // the six significant digits that streams use by default, 1000001 to 1000004 would all
        // read 1e+06 and their betas would land in one row.
        const std::string key = NumericCategoryKey(std::stod(b.category));
        EXPECT_TRUE(model->GetParamTable()->SetCell(key, g.parameters.at(static_cast<size_t>(b.parameter)).name,
                                                    ParamTableCell(b.beta, 1)));
    }
    // Rows are parameters and columns are predictors. Setup fills the matrix with the missing
    // number, and only the cells listed in the file are overwritten, so a parameter without a cell
    // for a predictor does not depend on it.
    auto& numeric = model->GetNumericPPMatrix();
    for (const mlrgolden::PPCell& c : g.ppCells) {
        numeric.at(static_cast<size_t>(c.parameter)).at(static_cast<size_t>(model->GetPredictorIndex(c.predictor))) =
            c.value;
    }
    // The policy found after the build can differ from the one set. The default 0 needs a
    // substitute to work with: one on x1 alone keeps it at 0, and with none on any predictor the
    // model ends up with policy 1.
    if (o.policy >= 0) model->SetMissingValuePolicy(o.policy);
    model->SetScoreCaseValidationCheck(o.validation);
    model->FinishSetup();
    return model;
}

// The new row as a record; the column named absent is filed under another name, so that
// every record keeps the layout whose positions the model caches on its first record.
std::unique_ptr<CaseRecord> Row(size_t row, const std::string& absent = "") {
    auto record = std::make_unique<CaseRecord>();
    for (const std::string& column : Golden().columns) {
        record->Add(column == absent ? "unused" : column, new NumericValue(Golden().Value(row, column)));
    }
    return record;
}

MLRResult* AsMLR(ScoreResult* result) {
    // The failure is recorded with EXPECT because the fatal ASSERT macros can be used only in
    // functions that return void. The returned pointer is a view of the same object, and the
    // caller still deletes the result through its own pointer.
    auto* mlr = dynamic_cast<MLRResult*>(result);
    EXPECT_NE(mlr, nullptr);
    return mlr;
}

// Checks a scored result against R's probabilities and prediction for a row.
void ExpectRow(const mlrgolden::Model& g, const mlrgolden::Prediction& expected, const MLRResult& result) {
    ASSERT_EQ(result.GetAllValuePercent().size(), g.categories.size());
    for (size_t c = 0; c < g.categories.size(); ++c) {
        const NumericValue value(std::stod(g.categories[c]));
        EXPECT_NEAR(result.GetPercent(&value), expected.probs[c], 1e-12) << "category " << g.categories[c];
    }
    ASSERT_NE(result.GetPrediction(), nullptr);
    EXPECT_EQ(result.GetPrediction()->GetDouble(), std::stod(expected.predicted));
    const NumericValue predicted(std::stod(expected.predicted));
    // Exact equality is right here, because the confidence is the stored percentage of the
    // predicted category and not a second calculation.
    EXPECT_EQ(result.GetConfidence(), result.GetPercent(&predicted));
}

TEST(MLRModel, ProbabilitiesAndPredictionMatchMultinom) {
    // The count guards the list of ids below: a model added to the reference file would otherwise
    // go untested without notice.
    ASSERT_EQ(Golden().models.size(), 3U);
    for (const char* id : {"mlr", "mlr_codes", "mlr_offset"}) {
        SCOPED_TRACE(id);
        const mlrgolden::Model& g = Golden().models.at(id);
        auto model = Build(id);
        EXPECT_EQ(model->GetModelType(), 1);
        ASSERT_EQ(model->GetCategoryMap().size(), 4U);
        ScoreResult* reused = nullptr;
        for (const auto& entry : g.rows) {
            SCOPED_TRACE("row " + std::to_string(entry.first));
            auto record = Row(static_cast<size_t>(entry.first));
            ScoreResult* fresh = nullptr;
            ASSERT_TRUE(model->GetScore(record.get(), fresh, false).IsOK());
            ASSERT_EQ(fresh->GetScoreResultType(), 3);
            for (size_t c = 0; c < 4; ++c) {
                const double eta = entry.second.etas[c];
                // The tolerance grows with the size of the value but has a floor. An eta of -800
                // may differ by 8e-10, while a reference category with eta 0 still gets 1e-12
                // instead of a tolerance of zero.
                EXPECT_NEAR(model->GetLinearPredictors()[c], eta, 1e-12 * std::max(1.0, std::fabs(eta)));
            }
            ExpectRow(g, entry.second, *AsMLR(fresh));
            // Pairs in byte order of the category texts.
            const auto& pairs = AsMLR(fresh)->GetAllValuePercent();
            // For these models the row order and the byte order of the texts are the same, so this
            // loop cannot tell them apart. The test on ties uses labels for which they differ.
            for (size_t c = 0; c < pairs.size(); ++c) EXPECT_EQ(pairs[c].first->GetDouble(), std::stod(g.categories[c]));
            delete fresh;

            // The same result through every row: updated in place, the pair values kept.
            const ScoreValue* firstPairValue = reused != nullptr ? AsMLR(reused)->GetAllValuePercent()[0].first : nullptr;
            // Both addresses are taken before the call and are null on the first row, where the
            // call creates the result. From the second row on they must stay the same: callers may
            // hold on to the value objects while their contents change.
            const ScoreValue* heldPrediction = reused != nullptr ? reused->GetPrediction() : nullptr;
            ASSERT_TRUE(model->GetScore(record.get(), reused, false).IsOK());
            ExpectRow(g, entry.second, *AsMLR(reused));
            if (firstPairValue != nullptr) {
                EXPECT_EQ(AsMLR(reused)->GetAllValuePercent()[0].first, firstPairValue);
                EXPECT_EQ(reused->GetPrediction(), heldPrediction);
            }
        }
        delete reused;
    }
}

// The variants must agree for different reasons. New codes only rename the rows, and an offset
// adds the same number to each linear predictor, which cancels in exp(eta) / sum of exp(eta). The
// small tolerance leaves room for the rounding of etas near -800.
TEST(MLRModel, CodesAndOffsetVariantsAgreeWithThePlainModel) {
    auto plain = Build("mlr");
    auto codes = Build("mlr_codes");
    auto offset = Build("mlr_offset");
    for (size_t row = 0; row < Golden().newRows.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        auto record = Row(row);
        ScoreResult* results[3] = {nullptr, nullptr, nullptr};
        ASSERT_TRUE(plain->GetScore(record.get(), results[0], false).IsOK());
        ASSERT_TRUE(codes->GetScore(record.get(), results[1], false).IsOK());
        ASSERT_TRUE(offset->GetScore(record.get(), results[2], false).IsOK());
        const auto& p0 = AsMLR(results[0])->GetAllValuePercent();
        for (int k = 1; k < 3; ++k) {
            const auto& pk = AsMLR(results[k])->GetAllValuePercent();
            ASSERT_EQ(pk.size(), 4U);
            for (size_t c = 0; c < 4; ++c) EXPECT_NEAR(pk[c].second, p0[c].second, 1e-13);
        }
        // 1000001 + i predicted where the plain model predicts 1 + i: the codes stay apart.
        EXPECT_EQ(results[1]->GetPrediction()->GetDouble(), results[0]->GetPrediction()->GetDouble() + 1000000.0);
        EXPECT_EQ(results[2]->GetPrediction()->GetDouble(), results[0]->GetPrediction()->GetDouble());
        for (ScoreResult* r : results) delete r;
    }
}

// A model of two or three categories with intercepts only: the linear predictor of row c is
// offset + intercepts[c] (the first row is the reference when its intercept is 0).
std::unique_ptr<MLRModel> InterceptModel(const std::vector<std::string>& categories, const std::vector<double>& intercepts,
                                         double offset, bool stringTarget = false) {
    // The single parameter p0 has no cell in the PP matrix, so x adds nothing to the linear
    // predictors. A record must still carry a valid x, because a missing predictor fails the
    // record whether or not a parameter uses it.
    auto model = std::make_unique<MLRModel>();
    auto* data = new BaseDictionary();
    data->AddVar("t", stringTarget ? StringTarget("t", categories) : NumericTarget("t", categories));
    data->AddVar("x", NumericVar("x"));
    model->SetScoreDictionary(data);
    EXPECT_TRUE(model->SetTargetVar("t"));
    EXPECT_TRUE(model->AddPredictor("x"));
    model->SetVarRole("x", ScoreModel::kRoleCovariate);
    EXPECT_TRUE(model->AddParameter("p0", ""));
    EXPECT_TRUE(model->SetOffsetValue(offset));
    EXPECT_TRUE(model->Setup());
    // Both vectors are read with the same index, so intercepts needs at least as many entries as
    // categories. A reference row gets its cell too, with the value 0.
    for (size_t c = 0; c < categories.size(); ++c) {
        model->GetParamTable()->SetCell(categories[c], "p0", ParamTableCell(intercepts[c], 1));
    }
    model->FinishSetup();
    return model;
}

TEST(MLRModel, LargestLinearPredictorIsAlwaysSubtracted) {
    struct Case {
        const char* name;
        double offset;
        std::vector<double> intercepts;
        std::vector<double> probs;  // by row
        double predicted;
    };
    const double e1 = std::exp(-1.0);
    // exp(800) overflows a double, and exp(-800) and exp(-801) both underflow to 0, which would
    // leave 0 / 0. After subtracting the largest value, (800, 0) becomes (0, -800) with
    // probabilities 1 and 0, and (-800, -801) becomes (0, -1) with about 0.731 and 0.269. In the
    // third case the largest value is in the second row, so the shift cannot simply use the first.
    const Case cases[] = {
        {"(800, 0) shifts to (0, -800)", 0.0, {800.0, 0.0}, {1.0, 0.0}, 1.0},
        {"(-800, -801) still gives probabilities", -800.0, {0.0, -1.0}, {1.0 / (1.0 + e1), e1 / (1.0 + e1)}, 1.0},
        {"(-801, -800)", -800.0, {-1.0, 0.0}, {e1 / (1.0 + e1), 1.0 / (1.0 + e1)}, 2.0},
        {"far below the bound is 0", 0.0, {0.0, -710.0}, {1.0, 0.0}, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = InterceptModel({"1", "2"}, c.intercepts, c.offset);
        auto record = std::make_unique<CaseRecord>();
        // The record holds the predictor alone. Scoring does not need the target's column.
        record->Add("x", new NumericValue(1.0));
        ScoreResult* result = nullptr;
        ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
        const auto& pairs = AsMLR(result)->GetAllValuePercent();
        ASSERT_EQ(pairs.size(), 2U);
        EXPECT_NEAR(pairs[0].second, c.probs[0], 1e-15);
        EXPECT_NEAR(pairs[1].second, c.probs[1], 1e-15);
        EXPECT_EQ(result->GetPrediction()->GetDouble(), c.predicted);
        delete result;
    }
}

TEST(MLRModel, TieGoesToTheEarlierRowWhilePairsFollowNameOrder) {
    // Rows in the label set's order: "3" is row 0, "10" row 1, "2" row 2; names in byte order
    // are "10", "2", "3".
    auto model = InterceptModel({"3", "10", "2"}, {0.5, 0.5, -0.25}, 0.0);
    auto record = std::make_unique<CaseRecord>();
    record->Add("x", new NumericValue(1.0));
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
    // Rows 0 and 1 share the largest linear predictor 0.5. The lower row wins, which is "3",
    // although "10" comes first among the pairs; choosing the maximum while walking the pairs in
    // name order would give 10.
    EXPECT_EQ(result->GetPrediction()->GetDouble(), 3.0);
    const auto& pairs = AsMLR(result)->GetAllValuePercent();
    ASSERT_EQ(pairs.size(), 3U);
    EXPECT_EQ(pairs[0].first->GetDouble(), 10.0);
    EXPECT_EQ(pairs[1].first->GetDouble(), 2.0);
    EXPECT_EQ(pairs[2].first->GetDouble(), 3.0);
    // After the shift by 0.5 the linear predictors are 0, 0 and -0.75, so the sum is 2 + 0.472 =
    // 2.472. The tied categories get about 0.404 each and "2" gets about 0.191.
    const double s = 2.0 + std::exp(-0.75);
    EXPECT_NEAR(pairs[0].second, 1.0 / s, 1e-15);
    EXPECT_NEAR(pairs[1].second, std::exp(-0.75) / s, 1e-15);
    EXPECT_NEAR(result->GetConfidence(), 1.0 / s, 1e-15);

    // A reused result whose numeric prediction gets the category "3" holds the number 3 in the
    // same value object, and a string target predicts the category's text.
    const ScoreValue* held = result->GetPrediction();
    // The old number is spoiled first. Without this the 3 left from the first call would pass the
    // check even if the second call wrote nothing.
    dynamic_cast<NumericValue*>(result->GetPrediction())->SetDoubleValue(-5.0);
    ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
    EXPECT_EQ(result->GetPrediction(), held);
    EXPECT_EQ(result->GetPrediction()->GetDouble(), 3.0);
    auto text = InterceptModel({"b", "a"}, {0.0, 1.0}, 0.0, true);
    ScoreResult* textResult = nullptr;
    ASSERT_TRUE(text->GetScore(record.get(), textResult, false).IsOK());
    EXPECT_EQ(textResult->GetPrediction()->GetString(), "a");
    // Row 0 is "b", yet the first pair is "a": text categories follow the byte order of their
    // names as well.
    EXPECT_EQ(AsMLR(textResult)->GetAllValuePercent()[0].first->GetString(), "a");
    delete textResult;
    delete result;
}

TEST(MLRModel, MissingValuePoliciesGiveExactCodesDatumAndResults) {
    // x1 (predictor 1) is absent from row 0; with the substitute 0.5 the record scores as row 0
    // itself (x1 = 0.5 there).
    struct Case {
        const char* name;
        int policy;
        double replacement;
        bool validation;
        long code;        // 0 for OK
        int policyAfter;
        bool asRow0;      // OK results equal row 0's
    };
    // The substitute is used only under policy 0: the same 0.5 does not help under policies 1 and
    // 2, which refuse the record. Those two differ in what they leave in the result, a missing
    // prediction under 1 and an untouched one under 2. With validation off the absent value is not
    // looked for and nothing fails.
    const Case cases[] = {
        {"policy 0, substitute", -1, 0.5, true, 0, 0, true},
        {"policy 0 without substitute becomes 1", -1, kSysmis, true, kInvalid, 1, false},
        {"policy 1", 1, 0.5, true, kInvalid, 1, false},
        {"policy 2", 2, 0.5, true, kInvalid, 2, false},
        {"validation off: the absent value counts 0", 1, 0.5, false, 0, 1, false},
    };
    const mlrgolden::Model& g = Golden().models.at("mlr");
    auto record = Row(0, "x1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options o;
        o.policy = c.policy;
        o.x1Replacement = c.replacement;
        o.validation = c.validation;
        auto model = Build("mlr", o);
        EXPECT_EQ(model->GetMissingValuePolicy(), c.policyAfter);

        // A new result.
        ScoreResult* fresh = nullptr;
        AkScore::AkStatus status = model->GetScore(record.get(), fresh, false);
        EXPECT_EQ(status.IsOK() ? 0L : status.GetErrorCode(), c.code);
        if (!status.IsOK()) {
            // Datum 0 is the index of the failing entry in the order in which the predictors were
            // added, counted from 0. An offset variable counts after them.
            EXPECT_EQ(status.GetDiscreteDatum(0), 1);
        }
        // A refused record still yields a result object when the caller passed null, so the caller
        // has to delete it on failure too.
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->GetScoreResultType(), 3);
        if (c.code == 0) {
            if (c.asRow0) ExpectRow(g, g.rows.at(0), *AsMLR(fresh));
            EXPECT_EQ(AsMLR(fresh)->GetAllValuePercent().size(), 4U);
        } else {
            EXPECT_TRUE(AsMLR(fresh)->GetAllValuePercent().empty());
            if (c.policyAfter == 2) {
                EXPECT_EQ(fresh->GetPrediction(), nullptr);
            } else {
                ASSERT_NE(fresh->GetPrediction(), nullptr);
                EXPECT_EQ(fresh->GetPrediction()->GetType(), ScoreValue::NUMERIC);
                EXPECT_EQ(fresh->GetPrediction()->GetDouble(), kSysmis);
            }
        }

        // A reused result from a good record: a failure writes into its prediction value (or
        // leaves it under policy 2) and leaves its pairs.
        ScoreResult* reused = nullptr;
        auto good = Row(0);
        ASSERT_TRUE(model->GetScore(good.get(), reused, false).IsOK());
        const ScoreValue* held = reused->GetPrediction();
        const double heldPercent = AsMLR(reused)->GetAllValuePercent()[0].second;
        status = model->GetScore(record.get(), reused, false);
        EXPECT_EQ(status.IsOK() ? 0L : status.GetErrorCode(), c.code);
        EXPECT_EQ(reused->GetPrediction(), held);
        if (c.code != 0) {
            // The 2.0 on the left of the colon is a category and not the policy: it is the
            // prediction for the good row 0, which policy 2 leaves standing.
            EXPECT_EQ(reused->GetPrediction()->GetDouble(), c.policyAfter == 2 ? 2.0 : kSysmis);
            // After a failure the pairs still belong to the previous record. A caller that reuses
            // a result must look at the status before reading any percentages.
            EXPECT_EQ(AsMLR(reused)->GetAllValuePercent()[0].second, heldPercent);
        }

        // A result of another type is replaced.
        ScoreResult* other = new TestRegResult();
        // The 42 must not survive. The replacement starts without a prediction, which is why
        // policy 2 ends with null here but with the earlier category in the reused result above.
        other->SetPrediction(new NumericValue(42.0));
        status = model->GetScore(record.get(), other, false);
        EXPECT_EQ(status.IsOK() ? 0L : status.GetErrorCode(), c.code);
        EXPECT_EQ(other->GetScoreResultType(), 3);
        if (c.code != 0 && c.policyAfter != 2) {
            EXPECT_EQ(other->GetPrediction()->GetDouble(), kSysmis);
        } else if (c.code != 0) {
            EXPECT_EQ(other->GetPrediction(), nullptr);
        }
        if (!c.validation) {
            // x1 entered as 0: the linear predictors are those of the record with x1 = 0.
            std::vector<double> etas = model->GetLinearPredictors();
            ScoreResult* check = nullptr;
            auto zero = std::make_unique<CaseRecord>();
            for (const std::string& column : Golden().columns) {
                zero->Add(column, new NumericValue(column == "x1" ? 0.0 : Golden().Value(0, column)));
            }
            ASSERT_TRUE(model->GetScore(zero.get(), check, false).IsOK());
            EXPECT_EQ(model->GetLinearPredictors(), etas);
            // Row 0 has x1 = 0.5, so a different eta for category row 1 shows that x1 really
            // counts in this model. Otherwise the comparison with the zero record would prove
            // nothing.
            EXPECT_NE(etas[1], g.rows.at(0).etas[1]);
            delete check;
        }
        delete fresh;
        delete reused;
        delete other;
    }
}

TEST(MLRModel, StringTargetMissingPredictionIsEmptyOrNull) {
    auto model = InterceptModel({"lo", "hi"}, {0.0, 1.0}, 0.0, true);
    EXPECT_EQ(model->GetMissingValuePolicy(), 1);
    auto good = std::make_unique<CaseRecord>();
    good->Add("x", new NumericValue(1.0));
    auto bad = std::make_unique<CaseRecord>();
    // Here the column is present and holds the missing number, whereas the policy test leaves the
    // column out. Both lead to the same error code.
    bad->Add("x", new NumericValue(kSysmis));

    ScoreResult* fresh = nullptr;
    AkScore::AkStatus status = model->GetScore(bad.get(), fresh, false);
    EXPECT_EQ(status.GetErrorCode(), kInvalid);
    EXPECT_EQ(status.GetDiscreteDatum(0), 0);
    ASSERT_NE(fresh->GetPrediction(), nullptr);
    EXPECT_EQ(fresh->GetPrediction()->GetType(), ScoreValue::STRING);
    EXPECT_EQ(fresh->GetPrediction()->GetString(), "");

    ScoreResult* reused = nullptr;
    ASSERT_TRUE(model->GetScore(good.get(), reused, false).IsOK());
    EXPECT_EQ(reused->GetPrediction()->GetString(), "hi");
    EXPECT_EQ(model->GetScore(bad.get(), reused, false).GetErrorCode(), kInvalid);
    // The reused value now holds the four letters NULL as text and is not a null pointer. A caller
    // can tell a failed record by the status, not by testing the prediction pointer.
    EXPECT_EQ(reused->GetPrediction()->GetString(), "NULL");
    // The next good record writes the category back into the same value.
    const ScoreValue* held = reused->GetPrediction();
    ASSERT_TRUE(model->GetScore(good.get(), reused, false).IsOK());
    EXPECT_EQ(reused->GetPrediction(), held);
    EXPECT_EQ(reused->GetPrediction()->GetString(), "hi");
    // A null record fails and leaves the result alone.
    EXPECT_EQ(model->GetScore(nullptr, reused, false).GetErrorCode(), kInvalid);
    EXPECT_EQ(reused->GetPrediction(), held);
    ScoreResult* none = nullptr;
    // A null record is refused before any result is made, so a null result pointer stays null.
    // This differs from a missing predictor value, which does create a result.
    EXPECT_EQ(model->GetScore(nullptr, none, false).GetErrorCode(), kInvalid);
    EXPECT_EQ(none, nullptr);
    delete fresh;
    delete reused;
}

TEST(MLRModel, OffsetKinds) {
    MLRModel fixed;
    EXPECT_EQ(fixed.GetOffsetKind(), MLRModel::kOffsetNone);
    EXPECT_EQ(fixed.GetOffsetValue(), 0.0);
    EXPECT_TRUE(fixed.SetOffsetValue(-3.0));
    // The first offset accepted is final. The later calls return false and change nothing, so the
    // value stays -3 and the kind stays fixed even after an attempt with a variable.
    EXPECT_FALSE(fixed.SetOffsetValue(4.0));
    const DictVar var("v", ScoreDictVar::kNUMERIC_VAR);
    EXPECT_FALSE(fixed.SetOffsetVar(&var));
    EXPECT_EQ(fixed.GetOffsetKind(), MLRModel::kOffsetFixed);
    EXPECT_EQ(fixed.GetOffsetValue(), -3.0);
    EXPECT_EQ(fixed.GetOffsetVar(), nullptr);

    MLRModel variable;
    // A refused null does not use up the single setting: the call after it still succeeds.
    EXPECT_FALSE(variable.SetOffsetVar(nullptr));
    EXPECT_TRUE(variable.SetOffsetVar(&var));
    EXPECT_FALSE(variable.SetOffsetValue(1.0));
    EXPECT_FALSE(variable.SetOffsetVar(&var));
    EXPECT_EQ(variable.GetOffsetKind(), MLRModel::kOffsetVariable);
    // The model keeps the address and not a copy, so the variable has to outlive the model.
    EXPECT_EQ(variable.GetOffsetVar(), &var);

    // The offset variable follows the predictors, enters every linear predictor and leaves the
    // probabilities of the plain model.
    Options o;
    o.offsetVariable = true;
    auto model = Build("mlr", o);
    ASSERT_EQ(model->GetPredictorVars().size(), 4U);
    EXPECT_EQ(model->GetPredictorRoles()[3], RegressionModel::kRoleOffset);
    const mlrgolden::Model& g = Golden().models.at("mlr");
    ScoreResult* result = nullptr;
    for (size_t row : {0U, 7U, 12U}) {
        auto record = Row(row);
        ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
        const double lexp = Golden().Value(row, "lexp");
        // With an offset variable this is the value read from the last record scored, so it
        // changes from call to call.
        EXPECT_EQ(model->GetOffsetValue(), lexp);
        for (size_t c = 0; c < 4; ++c) {
            EXPECT_NEAR(model->GetLinearPredictors()[c], g.rows.at(static_cast<int>(row)).etas[c] + lexp, 1e-12);
        }
        ExpectRow(g, g.rows.at(static_cast<int>(row)), *AsMLR(result));
    }
    // A missing offset fails like a predictor, at its position after the predictors.
    auto record = std::make_unique<CaseRecord>();
    for (const std::string& column : Golden().columns) {
        record->Add(column, new NumericValue(column == "lexp" ? kSysmis : Golden().Value(0, column)));
    }
    const AkScore::AkStatus status = model->GetScore(record.get(), result, false);
    EXPECT_EQ(status.GetErrorCode(), kInvalid);
    EXPECT_EQ(status.GetDiscreteDatum(0), 3);
    delete result;
}

TEST(MLRModel, PredictionOnlyAddsNoPairs) {
    auto model = Build("mlr_codes");
    model->SetPredictionOnly(true);
    const mlrgolden::Model& g = Golden().models.at("mlr_codes");
    ScoreResult* reused = nullptr;
    for (const auto& entry : g.rows) {
        auto record = Row(static_cast<size_t>(entry.first));
        ScoreResult* fresh = nullptr;
        ASSERT_TRUE(model->GetScore(record.get(), fresh, false).IsOK());
        EXPECT_TRUE(AsMLR(fresh)->GetAllValuePercent().empty());
        EXPECT_EQ(fresh->GetPrediction()->GetDouble(), std::stod(entry.second.predicted));
        // The confidence is looked up among the pairs. Without pairs there is nothing to find, and
        // -1 stands for no value.
        EXPECT_EQ(fresh->GetConfidence(), -1.0);
        delete fresh;
        ASSERT_TRUE(model->GetScore(record.get(), reused, false).IsOK());
        EXPECT_EQ(reused->GetPrediction()->GetDouble(), std::stod(entry.second.predicted));
    }
    delete reused;
}

TEST(MLRModel, ReusedResultIsScoredWithoutAllocating) {
    // Numeric categories (keys of seven digits) and text categories, each into a reused result.
    auto codes = Build("mlr_codes");
    // The records are built in advance, and each model scores once before counting starts.
    // Creating records, results and whatever a first call sets up allocates memory, and only the
    // repeated calls are promised to do without.
    std::vector<std::unique_ptr<CaseRecord>> records;
    for (size_t row = 0; row < Golden().newRows.size(); ++row) records.push_back(Row(row));
    ScoreResult* result = nullptr;
    ASSERT_TRUE(codes->GetScore(records[0].get(), result, false).IsOK());

    auto text = InterceptModel({"low", "high"}, {0.0, 1.0}, 0.0, true);
    auto x = std::make_unique<CaseRecord>();
    x->Add("x", new NumericValue(1.0));
    ScoreResult* textResult = nullptr;
    ASSERT_TRUE(text->GetScore(x.get(), textResult, false).IsOK());
    {
        // The counter lives in its own block, so that only the scoring calls fall under it and it
        // is gone before the results are deleted.
        AllocationCounting::ArmedCounter counter;
        for (const auto& record : records) {
            ASSERT_TRUE(codes->GetScore(record.get(), result, false).IsOK());
        }
        ASSERT_TRUE(text->GetScore(x.get(), textResult, false).IsOK());
        EXPECT_EQ(counter.Count(), 0);
    }
    EXPECT_EQ(result->GetPrediction()->GetDouble(), 1000002.0);  // row 14
    delete result;
    delete textResult;
}

TEST(MLRModel, SetupTakesTheLabelSetAndReportsUnknownPredictors) {
    auto model = std::make_unique<MLRModel>();
    auto* data = new BaseDictionary();
    data->AddVar("t", NumericTarget("t", {"1000002", "1000001", "0.5"}));
    data->AddVar("x", NumericVar("x"));
    model->SetScoreDictionary(data);
    ASSERT_TRUE(model->SetTargetVar("t"));
    model->AddPredictor("x");
    model->AddPredictor("nowhere");
    model->AddParameter("p0", "");
    model->AddParameter("p1", "");
    EXPECT_FALSE(model->Setup());
    // Rows follow the label set and not the size of the numbers: 0.5 was listed last and gets row
    // 2. The map is complete although Setup returned false because of the unknown predictor.
    const RegressionModel::NameIndexMap expected{{"1000002", 0}, {"1000001", 1}, {"0.5", 2}};
    EXPECT_EQ(model->GetCategoryMap(), expected);
    ASSERT_NE(model->GetParamTable(), nullptr);
    // Two parameters by two predictors, with the unknown name counted as a column. Each cell holds
    // the missing number until it is written.
    EXPECT_EQ(model->GetNumericPPMatrix(),
              (std::vector<std::vector<double>>(2, std::vector<double>(2, kSysmis))));

    MLRModel unlabelled;
    auto* plain = new BaseDictionary();
    // NumericVar adds neither value labels nor the nominal level, unlike NumericTarget. Such a
    // variable is accepted as the target, and the refusal comes only from Setup.
    plain->AddVar("t", NumericVar("t"));
    unlabelled.SetScoreDictionary(plain);
    ASSERT_TRUE(unlabelled.SetTargetVar("t"));
    EXPECT_FALSE(unlabelled.Setup());
}

TEST(MLRResult, PairsPercentsAndCopies) {
    DictVar* target = NumericTarget("t", {"1000001", "1000002"});
    // No dictionary holds the target in this test, so the test owns it. The owner is declared
    // before the results, which keep the target's address, and is therefore destroyed after them.
    std::unique_ptr<DictVar> owner(target);
    MLRResult result(target);
    EXPECT_EQ(result.GetScoreResultType(), 3);
    EXPECT_EQ(result.GetTarget(), target);
    EXPECT_EQ(result.GetPrediction(), nullptr);
    EXPECT_EQ(result.GetConfidence(), -1.0);
    EXPECT_TRUE(result.AddValuePercent(new NumericValue(1000001.0), 0.25));
    EXPECT_TRUE(result.AddValuePercent(new NumericValue(1000002.0), 0.75));
    EXPECT_FALSE(result.AddValuePercent(new NumericValue(1000003.0), 0.5));  // not a category
    EXPECT_FALSE(result.AddValuePercent(new NumericValue(kSysmis), 0.5));
    ASSERT_EQ(result.GetAllValuePercent().size(), 2U);

    EXPECT_TRUE(result.SetPercent("1000002", 0.5));
    // 1e+06 is what both categories become with six significant digits. It must match neither, or
    // one category's percentage could be written to the other.
    EXPECT_FALSE(result.SetPercent("1e+06", 0.5));
    const NumericValue second(1000002.0);
    const NumericValue absent(7.0);
    EXPECT_EQ(result.GetPercent(&second), 0.5);
    EXPECT_EQ(result.GetPercent(&absent), -1.0);
    EXPECT_EQ(result.GetPercent(nullptr), -1.0);

    result.SetPrediction(new NumericValue(1000002.0));
    result.SetConfidence(0.9);  // ignored
    // The predicted category 1000002 was added with 0.75 and then changed to 0.5. The confidence
    // follows the current pair, and neither the first percentage nor the 0.9 shows.
    EXPECT_EQ(result.GetConfidence(), 0.5);

    MLRResult copy(result);
    ASSERT_EQ(copy.GetAllValuePercent().size(), 2U);
    // A copy has its own value objects, so changing or deleting one result leaves the other
    // intact. Only the target is shared between them.
    EXPECT_NE(copy.GetPrediction(), result.GetPrediction());
    EXPECT_NE(copy.GetAllValuePercent()[0].first, result.GetAllValuePercent()[0].first);
    EXPECT_EQ(copy.GetConfidence(), 0.5);
    MLRResult assigned(nullptr);
    assigned.AddValuePercent(new StringValue("any"), 1.0);  // no target: accepted
    assigned = copy;
    EXPECT_EQ(assigned.GetTarget(), target);
    // Two pairs and not three: assignment drops the pair held before and takes over the target
    // along with the values.
    EXPECT_EQ(assigned.GetAllValuePercent().size(), 2U);
    EXPECT_EQ(assigned.GetPrediction()->GetDouble(), 1000002.0);
}

// A category number that counts the reads of its number, which matching a pair by its
// category key makes once per pair tried.
class CountedNumber : public NumericValue {
public:
    CountedNumber(double number, long& reads) : NumericValue(number), fReads(reads) {}
    double GetDouble() const override {
        ++fReads;
        return NumericValue::GetDouble();
    }

private:
    // A reference lets the const GetDouble count, and all numbers of one result add to the same
    // total. The counter must outlive them.
    long& fReads;
};

TEST(MLRModel, ReusedResultOfManyCategoriesIsRefilledWithoutASearchPerCategory) {
    // Categories 1 .. n with intercepts 0.01 c: category c has probability
    // exp(0.01 c) / sum_j exp(0.01 j). A result that holds the pairs in the model's order has
    // each written in its own pair: the pairs tried grow with n, not with its square.
    long counts[2] = {0, 0};
    const int sizes[2] = {40, 160};
    for (int s = 0; s < 2; ++s) {
        const int n = sizes[s];
        std::vector<std::string> categories;
        std::vector<double> intercepts;
        double sum = 0.0;
        for (int c = 1; c <= n; ++c) {
            categories.push_back(std::to_string(c));
            intercepts.push_back(0.01 * c);
            sum += std::exp(0.01 * c);
        }
        auto model = InterceptModel(categories, intercepts, 0.0);
        auto record = std::make_unique<CaseRecord>();
        record->Add("x", new NumericValue(1.0));
        ScoreResult* first = nullptr;
        ASSERT_TRUE(model->GetScore(record.get(), first, false).IsOK());
        std::unique_ptr<ScoreResult> firstOwned(first);
        // The same pairs, in the order the model wrote them, as counting values.
        long reads = 0;
        auto* reused = new MLRResult(first->GetTarget());
        // The pairs are taken from a scored result because the model writes them in byte order of
        // the names, "1", "10", "11" and so on, not in numeric order. The percentage -1 cannot be
        // a probability, so a pair that is not refilled shows up in the check below.
        for (const ScoreClsResult::ValuePercent& pair : AsMLR(first)->GetAllValuePercent()) {
            ASSERT_TRUE(reused->AddValuePercent(new CountedNumber(pair.first->GetDouble(), reads), -1.0));
        }
        ScoreResult* result = reused;
        // Adding the pairs may itself read the numbers, so the count starts again just before the
        // call under test.
        reads = 0;
        ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
        std::unique_ptr<ScoreResult> owned(result);
        ASSERT_EQ(result, reused);
        // The count is saved before the GetPercent checks, which search the pairs and read the
        // numbers as well.
        counts[s] = reads;
        ASSERT_EQ(reused->GetAllValuePercent().size(), static_cast<size_t>(n));
        for (int c = 1; c <= n; c += n / 8) {
            const NumericValue category(c);
            EXPECT_NEAR(reused->GetPercent(&category), std::exp(0.01 * c) / sum, 1e-13) << c;
        }
        ASSERT_NE(result->GetPrediction(), nullptr);
        EXPECT_EQ(result->GetPrediction()->GetDouble(), n);
    }
    // At least one read per category shows that the counting values were really used; a count of 0
    // would make the limit below meaningless.
    EXPECT_GE(counts[0], sizes[0]);
    // With four times the categories, linear work gives about four times the reads, and the factor
    // 5 leaves some slack. A search from the start for each category would grow about sixteenfold,
    // from roughly 800 to roughly 12800 pairs tried.
    EXPECT_LE(counts[1], 5 * counts[0]) << counts[0] << " reads for " << sizes[0] << " categories, " << counts[1]
                                        << " for " << sizes[1];
}

}  // namespace mlr_model_test
