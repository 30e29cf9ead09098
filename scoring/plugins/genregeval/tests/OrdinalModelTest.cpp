// Ordinal regression scoring: ORModel and OGZLRModel built from MASS::polr fits under five
// links (the reference file genreg_ordinal_r.txt), and a table of edge cases with exact data.
#include "genregeval/GenRegStatus.h"
#include "genregeval/LRResult.h"
#include "genregeval/MLRResult.h"
#include "pmmlcore/NumericCategoryKey.h"
#include "genregeval/OGZLRModel.h"
#include "genregeval/ORModel.h"
#include "genregeval/PPCMatrix.h"
#include "genregeval/ParamTable.h"
#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VarStats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>


namespace ordinal_model_test {

using namespace AkVelmoraScore_820;


constexpr double kSysmis = NumericValue::gSysmisValue;
constexpr long kInvalid = GenRegStatus::kInvalidRecord;
// Record compares x and off with this sentinel exactly, so a test cannot use 1e300 as a real input
// value.
constexpr double kNoValue = 1e300; // a column left out of the record

struct GoldenRow {
    std::string f;
    double x = 0.0;
    // One probability per category in target order, so index 0 belongs to category 1.
    std::vector<double> probs;
};
struct GoldenFit {
    std::string method;
    int link = 0;
    // The cut points on the linear predictor's scale, one fewer than the categories: three of them
    // describe four categories.
    std::vector<double> zeta;
    // Slopes under R's coefficient names, which join factor and level: "fb" is level b of f, "fc"
    // is level c, and "x" is the covariate. Level a has no entry because it is the reference.
    std::map<std::string, double> coef;
    std::vector<GoldenRow> rows;
};

const std::vector<GoldenFit>& Golden() {
    // Parsed once, on the first call, and shared by later callers. A file that cannot be opened
    // yields an empty list rather than an error here, so a caller has to check the size before
    // trusting a loop over the fits.
    static const std::vector<GoldenFit> fits = [] {
        std::vector<GoldenFit> out;
        std::ifstream in(AK_SOURCE_TESTS_DIR "/data/genreg_ordinal_r.txt");
        std::string line;
        // Each line starts with a keyword that decides how the rest is read. The zeta, coef and
        // row lines attach to the latest fit through out.back(), so a fit line has to come before
        // them; on an empty list back() is undefined.
        while (std::getline(in, line)) {
            std::istringstream s(line);
            std::string kind;
            s >> kind;
            if (kind == "fit") {
                out.emplace_back();
                s >> out.back().method >> out.back().link;
            } else if (kind == "zeta") {
                double z = 0.0;
                while (s >> z) out.back().zeta.push_back(z);
            } else if (kind == "coef") {
                std::string name;
                double v = 0.0;
                s >> name >> v;
                out.back().coef[name] = v;
            } else if (kind == "row") {
                GoldenRow row;
                s >> row.f >> row.x;
                // The number of probabilities is not stored in the file: extraction runs until the
                // line is used up, and the test checks the count through the model's result.
                double p = 0.0;
                while (s >> p) row.probs.push_back(p);
                out.back().rows.push_back(row);
            }
        }
        return out;
    }();
    return fits;
}

// The fixture model: target y with categories 1..n, factor f (texts), covariate x, parameters
// p0 (thresholds), p1 (f = "b"), p2 (f = "c"), p3 (x).
struct OrdinalCase {
    bool generalized = false;
    int link = 0;
    // Their count sets the number of categories: {-1, 1} gives the target the categories 1, 2 and
    // 3.
    std::vector<double> thresholds; // n - 1 of them
    // With bX at 1 and f at the reference level a, the linear predictor is x itself, plus any
    // offset. That lets the edge cases choose eta directly through x.
    double bB = 0.0, bC = 0.0, bX = 1.0;
    double xMean = kSysmis;         // gives x statistics with that mean and no replacement
    // With 0 the model has no offset, and the "off" column that Record still writes plays no part.
    int offsetKind = 0;             // 1 variable "off", 2 value
    double offset = 0.0;
    // What happens to a missing x while validation is on: under 0 the mean from its statistics
    // stands in, or the record is refused if there are none; under 1 it is refused with a missing
    // prediction; under 2 it is refused and no prediction is set.
    int policy = 0;
    bool validation = true;
    bool predictionOnly = false;
};

// Assembles a ready-to-score model in a fixed order: dictionary and target first, then link,
// predictors, roles, parameters and offset, then Setup, then the cells of the two tables, and
// FinishSetup last. Steps that report success are checked with EXPECT, so a failure is recorded
// but the build carries on.
std::unique_ptr<OrdinalModel> Build(const OrdinalCase& design) {
    std::unique_ptr<OrdinalModel> model;
    if (design.generalized) {
        model = std::make_unique<OGZLRModel>();
    } else {
        model = std::make_unique<ORModel>();
    }
    const size_t n = design.thresholds.size() + 1;
    auto* data = new BaseDictionary();
    auto* target = new DictVar("y", ScoreDictVar::kNUMERIC_VAR);
    target->SetMLevel(ScoreDictVar::ORDINAL);
    // Added in ascending order, which is the order in which the thresholds cut the scale.
    for (size_t c = 1; c <= n; ++c) target->AddScoreValueLabel(new NumericValue(static_cast<double>(c)), std::to_string(c));
    data->AddVar("y", target);
    data->AddVar("f", new DictVar("f", ScoreDictVar::STRING_VAR));
    auto* x = new DictVar("x", ScoreDictVar::kNUMERIC_VAR);
    // Statistics are attached only on request, because their mean is what replaces a missing x
    // under policy 0. Without them the same record is refused.
    if (design.xMean != kSysmis) x->SetVarStats(new VarStats(-100.0, 100.0, design.xMean, 1.0));
    data->AddVar("x", x);
    data->AddVar("off", new DictVar("off", ScoreDictVar::kNUMERIC_VAR));
    model->SetScoreDictionary(data);
    EXPECT_TRUE(model->SetTargetVar("y"));
    model->SetLinkFunction(static_cast<OrdinalModel::CumulLinkFunction>(design.link));
    EXPECT_TRUE(model->AddPredictor("f"));
    EXPECT_TRUE(model->AddPredictor("x"));
    model->SetVarRole("f", ScoreModel::kRoleFactor);
    model->SetVarRole("x", ScoreModel::kRoleCovariate);
    for (const char* p : {"p0", "p1", "p2", "p3"}) EXPECT_TRUE(model->AddParameter(p, p));
    if (design.offsetKind == 1) {
        EXPECT_TRUE(model->SetOffsetVar(data->GetVar("off")));
        model->SetVarRole("off", RegressionModel::kRoleOffset);
    } else if (design.offsetKind == 2) {
        EXPECT_TRUE(model->SetOffsetValue(design.offset));
    }
    EXPECT_TRUE(model->Setup());
    ParamTable* table = model->GetParamTable();
    // Only categories 1 to n - 1 get a threshold. The last needs none, since its cumulative
    // probability is 1.
    for (size_t c = 0; c + 1 < n; ++c) {
        EXPECT_TRUE(table->SetCell(NumericCategoryKey(static_cast<double>(c + 1)), "p0", ParamTableCell(design.thresholds[c], 1)));
    }
    // The slopes are shared by all thresholds, so they are stored once, in the row of the last
    // category that has a threshold. For three categories that is row 2, which then holds p0 to
    // p3, while row 1 holds p0 alone.
    const std::string slopeRow = NumericCategoryKey(static_cast<double>(n - 1));
    EXPECT_TRUE(table->SetCell(slopeRow, "p1", ParamTableCell(design.bB, 1)));
    EXPECT_TRUE(table->SetCell(slopeRow, "p2", ParamTableCell(design.bC, 1)));
    EXPECT_TRUE(table->SetCell(slopeRow, "p3", ParamTableCell(design.bX, 1)));
    PPCMatrix* ppc = model->GetPPCMatrix();
    // For a factor the cell holds the level that switches the parameter on: p1 counts when f is
    // "b" and p2 when f is "c". Level a has no cell, so it adds nothing. For the covariate the
    // cell holds the power, so p3 multiplies x to the power 1.
    EXPECT_TRUE(ppc->SetCell("p1", "f", new StringValue("b")));
    EXPECT_TRUE(ppc->SetCell("p2", "f", new StringValue("c")));
    EXPECT_TRUE(ppc->SetCell("p3", "x", new NumericValue(1.0)));
    model->SetMissingValuePolicy(design.policy);
    model->SetScoreCaseValidationCheck(design.validation);
    model->SetPredictionOnly(design.predictionOnly);
    model->FinishSetup();
    return model;
}

// A value of kNoValue is stored under a name the model does not know, so the record keeps its
// three columns while the lookup of x or off finds nothing. This imitates an absent column, not
// one that holds a missing value.
std::unique_ptr<CaseRecord> Record(const std::string& f, double x, double off = 0.0) {
    auto record = std::make_unique<CaseRecord>();
    record->Add("f", new StringValue(f));
    record->Add(x == kNoValue ? "unused" : "x", new NumericValue(x == kNoValue ? 0.0 : x));
    record->Add(off == kNoValue ? "unused2" : "off", new NumericValue(off == kNoValue ? 0.0 : off));
    return record;
}

TEST(OrdinalModel, ProbabilitiesMatchPolrUnderEveryLink) {
    // Also catches a missing or unreadable reference file, which would otherwise leave the loop
    // below with nothing to check.
    ASSERT_EQ(Golden().size(), 5U);
    for (const GoldenFit& g : Golden()) {
        ASSERT_EQ(g.zeta.size(), 3U);
        for (const bool generalized : {true, false}) {
            SCOPED_TRACE(g.method + (generalized ? " OGZLRModel" : " ORModel"));
            // polr: P(Y <= k) = F(zeta_k - eta); ORModel's F(theta + eta) takes the negated slopes.
            const double sign = generalized ? 1.0 : -1.0;
            OrdinalCase design;
            design.generalized = generalized;
            design.link = g.link;
            design.thresholds = g.zeta;
            design.bB = sign * g.coef.at("fb");
            design.bC = sign * g.coef.at("fc");
            design.bX = sign * g.coef.at("x");
            auto model = Build(design);
            EXPECT_EQ(model->GetModelType(), 7);
            // Starts null so that the first GetScore creates the result; the later rows pass the
            // same object back in. Each row therefore also checks that nothing from the previous
            // record survives in it.
            ScoreResult* reused = nullptr;
            for (const GoldenRow& row : g.rows) {
                SCOPED_TRACE(row.f + " " + std::to_string(row.x));
                auto record = Record(row.f, row.x);
                ASSERT_TRUE(model->GetScore(record.get(), reused, false).IsOK());
                auto* result = dynamic_cast<MLRResult*>(reused);
                ASSERT_NE(result, nullptr);
                ASSERT_EQ(result->GetAllValuePercent().size(), 4U);
                size_t best = 0;
                for (size_t c = 0; c < 4; ++c) {
                    const NumericValue value(static_cast<double>(c + 1));
                    EXPECT_NEAR(result->GetPercent(&value), row.probs[c], 1e-10) << "category " << c + 1;
                    // The strict comparison keeps the first of equal probabilities, and best is
                    // 0-based while the categories start at 1.
                    if (row.probs[c] > row.probs[best]) best = c;
                }
                ASSERT_NE(result->GetPrediction(), nullptr);
                EXPECT_EQ(result->GetPrediction()->GetDouble(), static_cast<double>(best + 1));
            }
            delete reused;
        }
    }
}

// The link numbers are 0 logit, 1 cauchit, 2 complementary log-log, 3 negative log-log and 4
// probit. The exact comparisons pin where a guard takes over from the formula: logit at -708 would
// still be about 3e-308, a nonzero double, yet 0 is expected, while -707 has to stay above 0.
TEST(OrdinalModel, InverseLinksKeepTheirOwnGuards) {
    EXPECT_EQ(OrdinalModel::CInvLinkFunction(0, 709.5), 1.0);
    EXPECT_EQ(OrdinalModel::CInvLinkFunction(0, -708.0), 0.0);
    EXPECT_GT(OrdinalModel::CInvLinkFunction(0, -707.0), 0.0);
    EXPECT_EQ(OrdinalModel::CInvLinkFunction(1, 0.0), 0.5);
    EXPECT_EQ(OrdinalModel::CInvLinkFunction(2, -708.0), 0.0);
    EXPECT_EQ(OrdinalModel::CInvLinkFunction(2, 6.6), 1.0); // e^6.6 > 708
    EXPECT_EQ(OrdinalModel::CInvLinkFunction(3, 708.0), 1.0);
    EXPECT_EQ(OrdinalModel::CInvLinkFunction(3, -6.6), 0.0); // e^6.6 >= 708
    EXPECT_GT(OrdinalModel::CInvLinkFunction(3, -709.0 + 1e-9), -1.0);
    EXPECT_NEAR(OrdinalModel::CInvLinkFunction(4, 1.0), 0.84134474606854293, 1e-15);
    // A link number outside 0 to 4 gives the missing value, and so does a missing argument,
    // instead of a number that could pass for a probability.
    EXPECT_EQ(OrdinalModel::CInvLinkFunction(5, 0.0), kSysmis);
    EXPECT_EQ(OrdinalModel::CInvLinkFunction(0, kSysmis), kSysmis);
}

// The expected values follow from differences of cumulative probabilities. With thresholds -1 and
// 1 and eta 1, ORModel has F(0) = 0.5 and F(2) = 0.881, giving 0.5, 0.381, 0.119 and category 1.
// OGZLRModel subtracts eta, so F(-2) = 0.119 and F(0) = 0.5 give the mirror image and category 3.
TEST(OrdinalModel, EdgeCasesGiveExactCodesAndProbabilities) {
    const double l1 = 1.0 / (1.0 + std::exp(1.0)); // logit^-1(-1)
    const double l2 = 1.0 / (1.0 + std::exp(2.0)); // logit^-1(-2)
    struct Case {
        const char* name;
        OrdinalCase design;
        std::string f;
        double x;
        long code;                 // 0 for OK
        std::vector<double> probs; // empty: no pairs written
        double predicted;          // category; kSysmis for a missing prediction, 0 for none
        // Differs from Record's default of 0, so a design with an offset variable gets eta 1 from
        // x = 0 without naming the column. Only the designs with offsetKind 1 read it.
        double off = 1.0;          // the record's offset column
    };
    auto design = [](bool generalized, std::vector<double> thresholds) {
        OrdinalCase s;
        s.generalized = generalized;
        s.thresholds = std::move(thresholds);
        return s;
    };
    OrdinalCase shiftOR = design(false, {-1.0, 1.0});
    shiftOR.offsetKind = 2;
    // Large enough to push both thresholds beyond the logit guards at either sign, so the
    // probabilities come out as exact zeros and ones.
    shiftOR.offset = 800.0;
    OrdinalCase shiftOG = shiftOR;
    shiftOG.generalized = true;
    OrdinalCase meanX = design(false, {-1.0, 1.0});
    meanX.xMean = 1.0;
    OrdinalCase policy1 = design(true, {-1.0, 1.0});
    policy1.policy = 1;
    OrdinalCase policy2 = design(false, {-1.0, 1.0});
    policy2.policy = 2;
    OrdinalCase noCheck = design(false, {-1.0, 1.0});
    noCheck.validation = false;
    OrdinalCase factorB = design(false, {-1.0, 1.0});
    factorB.bB = 1.0;
    OrdinalCase cauchit = design(false, {-1.0, 1.0});
    cauchit.link = 1;
    OrdinalCase offVarOG = design(true, {-1.0, 1.0});
    offVarOG.offsetKind = 1;
    OrdinalCase offVarOR = design(false, {-1.0, 1.0});
    offVarOR.offsetKind = 1;
    OrdinalCase onlyPrediction = design(true, {-1.0, 1.0});
    onlyPrediction.predictionOnly = true;
    // Some rows need working out. Thresholds 1 and -1 give cumulative values 0.731 and 0.269; the
    // middle probability is 0, not -0.462, and the last is 1 - 0.731 = 0.269, so the three still
    // sum to 1. A threshold of -4e-15 moves F by a quarter of that, to 0.5 - 1e-15: ORModel sees
    // the second category as larger, while OGZLRModel treats the two as tied. Level b with slope 1
    // and x = -1 cancels to eta 0.
    const Case cases[] = {
        {"logit, eta 0, ORModel", design(false, {-1.0, 1.0}), "a", 0.0, 0, {l1, 1 - 2 * l1, l1}, 2},
        {"logit, eta 0, OGZLRModel", design(true, {-1.0, 1.0}), "a", 0.0, 0, {l1, 1 - 2 * l1, l1}, 2},
        {"eta 1 moves ORModel down", design(false, {-1.0, 1.0}), "a", 1.0, 0, {0.5, 1 - l2 - 0.5, l2}, 1},
        {"eta 1 moves OGZLRModel up", design(true, {-1.0, 1.0}), "a", 1.0, 0, {l2, 0.5 - l2, 0.5}, 3},
        {"cauchit at 0", cauchit, "a", 1.0, 0, {0.5, std::atan(2.0) / M_PI, 0.5 - std::atan(2.0) / M_PI}, 1},
        {"decreasing thresholds", design(false, {1.0, -1.0}), "a", 0.0, 0, {1 - l1, 0.0, l1}, 1},
        {"offset 800, ORModel", shiftOR, "a", 0.0, 0, {1.0, 0.0, 0.0}, 1},
        {"offset 800, OGZLRModel", shiftOG, "a", 0.0, 0, {0.0, 0.0, 1.0}, 3},
        {"tie, ORModel keeps the first", design(false, {0.0}), "a", 0.0, 0, {0.5, 0.5}, 1},
        {"tie, OGZLRModel keeps the first", design(true, {0.0}), "a", 0.0, 0, {0.5, 0.5}, 1},
        {"within 1e-14, ORModel takes the second", design(false, {-4e-15}), "a", 0.0, 0, {0.5 - 1e-15, 0.5 + 1e-15}, 2},
        {"within 1e-14, OGZLRModel keeps the first", design(true, {-4e-15}), "a", 0.0, 0, {0.5 - 1e-15, 0.5 + 1e-15}, 1},
        {"level b adds its slope", factorB, "b", -1.0, 0, {l1, 1 - 2 * l1, l1}, 2},
        {"unknown level contributes nothing", factorB, "z", 0.0, 0, {l1, 1 - 2 * l1, l1}, 2},
        {"missing x, policy 0, the mean 1 stands in", meanX, "a", kNoValue, 0, {0.5, 1 - l2 - 0.5, l2}, 1},
        {"missing x, policy 0 without statistics", design(false, {-1.0, 1.0}), "a", kNoValue, kInvalid, {}, kSysmis},
        {"missing x, policy 1", policy1, "a", kNoValue, kInvalid, {}, kSysmis},
        {"missing x, policy 2 leaves the prediction", policy2, "a", kNoValue, kInvalid, {}, 0},
        {"validation off: absent x is 0", noCheck, "a", kNoValue, 0, {l1, 1 - 2 * l1, l1}, 2},
        {"offset variable 1, OGZLRModel", offVarOG, "a", 0.0, 0, {l2, 0.5 - l2, 0.5}, 3},
        {"offset variable 1, ORModel", offVarOR, "a", 0.0, 0, {0.5, 1 - l2 - 0.5, l2}, 1},
        {"absent offset variable adds nothing, ORModel", offVarOR, "a", 0.0, 0, {l1, 1 - 2 * l1, l1}, 2, kNoValue},
        {"absent offset variable fails OGZLRModel", offVarOG, "a", 0.0, kInvalid, {}, kSysmis, kNoValue},
        {"prediction only: no pairs", onlyPrediction, "a", 1.0, 0, {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = Build(c.design);
        auto record = Record(c.f, c.x, c.off);
        // A result of another type is replaced.
        ScoreResult* result = new LRResult(nullptr);
        const AkScore::AkStatus status = model->GetScore(record.get(), result, false);
        EXPECT_EQ(status.IsOK() ? 0L : status.GetErrorCode(), c.code);
        if (!status.IsOK()) {
            // The failing predictor's position: x is 1, the offset variable 2.
            EXPECT_EQ(status.GetDiscreteDatum(0), c.off == kNoValue ? 2 : 1);
        }
        // This holds for refused records too: the result has the right type even when it carries
        // no pairs.
        auto* mlr = dynamic_cast<MLRResult*>(result);
        ASSERT_NE(mlr, nullptr);
        ASSERT_EQ(mlr->GetAllValuePercent().size(), c.probs.size());
        for (size_t k = 0; k < c.probs.size(); ++k) {
            const NumericValue value(static_cast<double>(k + 1));
            EXPECT_NEAR(mlr->GetPercent(&value), c.probs[k], 1e-15) << "category " << k + 1;
        }
        // Zero is not a category here, so it can stand for a null prediction, as distinct from a
        // prediction object that holds the missing value.
        if (c.predicted == 0) {
            EXPECT_EQ(mlr->GetPrediction(), nullptr);
        } else {
            ASSERT_NE(mlr->GetPrediction(), nullptr);
            EXPECT_EQ(mlr->GetPrediction()->GetDouble(), c.predicted);
        }
        delete result;
    }
}

TEST(OrdinalModel, SetupAndOffsetRules) {
    ORModel model;
    auto* data = new BaseDictionary();
    auto* target = new DictVar("y", ScoreDictVar::kNUMERIC_VAR);
    target->AddScoreValueLabel(new NumericValue(1.0), "1");
    data->AddVar("y", target);
    data->AddVar("off", new DictVar("off", ScoreDictVar::kNUMERIC_VAR));
    model.SetScoreDictionary(data);
    ASSERT_TRUE(model.SetTargetVar("y"));
    EXPECT_TRUE(model.SetOffsetVar(data->GetVar("off")));
    // A model takes one kind of offset: once a variable is set, a fixed value is turned down and
    // the variable stays in force.
    EXPECT_FALSE(model.SetOffsetValue(2.0));
    EXPECT_EQ(model.GetOffsetKind(), 1);
    EXPECT_EQ(model.GetOffsetVar(), data->GetVar("off"));
    // One category has no slope row.
    EXPECT_FALSE(model.Setup());
    // The offset variable is placed directly after the predictors, so with none added its index is
    // 0. In the models from Build it is 2, behind f and x.
    EXPECT_EQ(model.GetOffsetIndex(), 0);
    EXPECT_EQ(model.GetBasePredictorCount(), 0);

    ScoreResult* result = nullptr;
    // A null record is answered with a status, and the caller's result pointer stays null, so
    // there is nothing to delete.
    EXPECT_EQ(model.GetScore(nullptr, result, false).GetErrorCode(), kInvalid);
    EXPECT_EQ(result, nullptr);
}

TEST(OrdinalModel, OGZLRDisplayNamesLinkAndOffset) {
    OrdinalCase s;
    s.generalized = true;
    s.thresholds = {-1.0, 1.0};
    s.link = 3;
    s.offsetKind = 2;
    s.offset = 0.5;
    auto model = Build(s);
    std::ostringstream out;
    model->Display(out);
    const std::string text = out.str();
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the text begins with these lines.
    EXPECT_EQ(text.rfind("Begin display of OGZLRModel\nLink function: Negative log-log\nOffset value = 0.5\n", 0), 0U);
    EXPECT_NE(text.find("End display of OGZLRModel"), std::string::npos);
}


}  // namespace ordinal_model_test
