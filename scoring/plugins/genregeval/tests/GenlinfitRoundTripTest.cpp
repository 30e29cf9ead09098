// Round trip of generalized linear fits: genlinfit fits a model, writes it as a PMML 4.1
// document (valid against the PMML 4.1 schema), the model factory reads it back through this
// plug-in, and every training record scored by the plug-in agrees with the builder's own record
// scoring: the mean (or the category and the category probabilities), the standard error of the
// linear predictor and the 95 % interval of the mean (the builder's chi-square interval). The
// documents genlinfit commits in testdata/pmml are scored against refits of the same models.
//
// The fits run on the shipped data (testdata: iris, warpbreaks, dietox) and on genlinfit's own
// generated fixtures (the offset, events/trials and multinomial columns).
//
// The mixed-model documents glmmfit commits in testdata/pmml (the fixed part of the fits) come
// with the builder's marginal predictions of their training records (<document>_mql.csv): the
// plug-in scores each record and must give the same mean or category probabilities.
#include "genlinfit/GZLAlgorithm.h"
#include "genlinfit/GZLFactory.h"
#include "genlinfit/GZLScore.h"
#include "genlinfit/GZLScoreStats.h"
#include "genlinfit/GZLSettings.h"
#include "genregeval/LRResult.h"
#include "genregeval/MLRResult.h"
#include "lsqcore/AkModelEffect.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/Record.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkVariable.h"

#include "PmmlDocumentText.h"
#include "QuotedCsv.h"
#include "SchemaLint.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace genlinfit_round_trip_test {

using namespace AkVelmoraScore_820;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkXML_820::AkVarList;
using AkXML_820::IAkVariable;
using GZLM_NAMESPACE_800::GZLFactory;
using GZLM_NAMESPACE_800::GZLScore;
using GZLM_NAMESPACE_800::GZLScoreStats;
using GZLM_NAMESPACE_800::GZLSettings;
using GZLM_NAMESPACE_800::IGZLAlgorithm;

// Both sides evaluate the same sums of products of the same betas; the document writes each
// beta with 15 significant digits, so predictions agree to about 1e-14 relative. 1e-12 (relative
// to the larger of 1 and the value) leaves room for the differing summation orders.
constexpr double kRoundTripTolerance = 1e-12;

const std::string kSchema = std::string(AK_TESTDATA_DIR) + "/../foundation/statbase/tests/data/schemas/pmml-4-1.xsd";
const std::string kGenlinfitData = std::string(AK_TESTDATA_DIR) + "/../builders/genlinfit/tests/data/";

// A data table: per column its name, its categories when it is categorical (texts in order of
// first appearance, numbers in ascending order) and its values; the builder's rows hold the
// category index of a categorical column, the raw rows the value itself (the number, or the
// index into the texts).
struct Table {
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> levels;
    std::vector<std::vector<double>> numericLevels;  // per column; empty unless a numeric factor
    std::vector<std::vector<double>> raw;
    std::vector<std::vector<double>> coded;

    int Column(const std::string& name) const {
        const auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? -1 : static_cast<int>(it - names.begin());
    }
    bool IsText(int c) const { return !levels[c].empty() && numericLevels[c].empty(); }
};

bool ParseNumber(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

std::vector<std::string> SplitLine(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    if (line.find(',') != std::string::npos) {
        std::istringstream in(line);
        while (std::getline(in, cell, ','))
            cells.push_back(cell);
    } else {
        std::istringstream in(line);
        while (in >> cell)
            cells.push_back(cell);
    }
    for (std::string& c : cells)
        if (!c.empty() && c.back() == '\r')
            c.pop_back();
    return cells;
}

// Reads a comma- or blank-separated table with a header line; columns named in factors and
// every column holding text are categorical.
Table ReadTable(const std::string& path, const std::set<std::string>& factors) {
    Table t;
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line))
        return t;
    t.names = SplitLine(line);
    const std::size_t k = t.names.size();
    std::vector<std::vector<std::string>> cells;
    while (std::getline(in, line))
        if (!line.empty() && line != "\r")
            cells.push_back(SplitLine(line));
    t.levels.assign(k, {});
    t.numericLevels.assign(k, {});
    for (std::size_t c = 0; c < k; ++c) {
        bool numeric = true;
        double v = 0.0;
        for (const auto& row : cells)
            numeric = numeric && ParseNumber(row[c], v);
        if (!numeric) {
            for (const auto& row : cells)
                if (std::find(t.levels[c].begin(), t.levels[c].end(), row[c]) == t.levels[c].end())
                    t.levels[c].push_back(row[c]);
        } else if (factors.count(t.names[c]) != 0) {
            std::set<double> distinct;
            for (const auto& row : cells) {
                ParseNumber(row[c], v);
                distinct.insert(v);
            }
            t.numericLevels[c].assign(distinct.begin(), distinct.end());
            for (double d : distinct)
                t.levels[c].push_back(NumericValue(d).GetString());
        }
    }
    for (const auto& row : cells) {
        std::vector<double> raw(k), coded(k);
        for (std::size_t c = 0; c < k; ++c) {
            if (!t.levels[c].empty() && t.numericLevels[c].empty()) {
                raw[c] = coded[c] =
                    static_cast<double>(std::find(t.levels[c].begin(), t.levels[c].end(), row[c]) - t.levels[c].begin());
            } else {
                ParseNumber(row[c], raw[c]);
                coded[c] = raw[c];
                const auto& lv = t.numericLevels[c];
                if (!lv.empty())
                    coded[c] = static_cast<double>(std::find(lv.begin(), lv.end(), raw[c]) - lv.begin());
            }
        }
        t.raw.push_back(raw);
        t.coded.push_back(coded);
    }
    return t;
}

// The variable list of the table as the builder's host describes it: categorical columns with
// their categories, the others continuous; the dependent (and the events field) as target.
AkVarList Variables(const Table& t, int target) {
    AkVarList vars;
    for (std::size_t c = 0; c < t.names.size(); ++c) {
        const auto role = static_cast<int>(c) == target ? IAkVariable::TargetRole : IAkVariable::InputRole;
        if (t.levels[c].empty()) {
            vars.AddContVar(t.names[c], "", role);
        } else if (!t.numericLevels[c].empty()) {
            vars.AddCatVar(t.names[c], "", t.numericLevels[c], role);
        } else {
            const int i = vars.AddCatVar(t.names[c], "", t.levels[c], role);
            if (i >= 0)
                vars.GetVarAt(i)->SetVariableStorage(IAkVariable::StringStorage);
        }
    }
    return vars;
}

// The record the plug-in scores: every column under its name, texts as text values.
std::unique_ptr<CaseRecord> PluginRecord(const Table& t, std::size_t row) {
    auto record = std::make_unique<CaseRecord>();
    for (std::size_t c = 0; c < t.names.size(); ++c) {
        const double v = t.raw[row][c];
        if (t.IsText(static_cast<int>(c)))
            record->Add(t.names[c], new StringValue(t.levels[c][static_cast<std::size_t>(v)]));
        else
            record->Add(t.names[c], new NumericValue(v));
    }
    return record;
}

AkCommon_820::Record BuilderRecord(const std::vector<double>& v) {
    AkCommon_820::Record r(static_cast<int>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i)
        r[static_cast<int>(i)] = v[i];
    return r;
}

// One model effect over the factor slots (then covariate slots) of vars.
ReVero_820::AkModelEffect Effect(const std::vector<int>& vars, int nFactors, std::initializer_list<int> factors,
                                 int covariate = -1) {
    ReVero_820::AkModelEffect e(nFactors, static_cast<int>(vars.size()) - nFactors, &vars);
    for (int f : factors)
        e.AddNewFactor(f, false);
    if (covariate >= 0)
        e.AddCovariate(covariate);
    return e;
}

enum class Compare { kMean, kBinary, kOrdinal, kNominal };

// A model: the data, the columns the builder treats as factors, what the settings say, and the
// committed document it is written as (empty: the test writes it).
struct RoundTripCase {
    const char* name;
    std::string data;
    std::set<std::string> factors;
    Compare compare;
    // Fills the settings; slots must outlive the fit (the effects point at it).
    std::function<void(GZLSettings&, const Table&, std::vector<int>& slots)> setup;
    std::string committed = {};
    bool withCovariance = true;
    // The target's category texts as the document writes them, when they are not the data's.
    std::vector<std::string> targetTexts = {};
};

int Col(const Table& t, const char* name) {
    const int c = t.Column(name);
    EXPECT_GE(c, 0) << name;
    return c;
}

int Levels(const Table& t, const char* name) { return static_cast<int>(t.levels[static_cast<std::size_t>(Col(t, name))].size()); }

// Factor f and covariates xs, main effects only.
void MainEffects(GZLSettings& s, const Table& t, std::vector<int>& slots, const char* f,
                 std::initializer_list<const char*> xs) {
    const int fc = Col(t, f);
    EXPECT_GT(s.AddFactor(fc, Levels(t, f)), 0);
    slots = {fc};
    for (const char* x : xs) {
        EXPECT_GT(s.AddCovariate(Col(t, x)), 0);
        slots.push_back(Col(t, x));
    }
    EXPECT_TRUE(s.AddModelEffect(Effect(slots, 1, {fc})));
    for (std::size_t i = 1; i < slots.size(); ++i)
        EXPECT_TRUE(s.AddModelEffect(Effect(slots, 1, {}, slots[i])));
}

void Family(GZLSettings& s, AkConst::DistType dist, AkConst::LinkType link) {
    s.SetDistType(dist);
    s.SetLinkType(link);
}

std::string Testdata(const char* file) { return std::string(AK_TESTDATA_DIR) + "/" + file; }

std::vector<RoundTripCase> Cases() {
    std::vector<RoundTripCase> cases;
    cases.push_back({"normal identity, iris", Testdata("iris.csv"), {}, Compare::kMean,
                     [](GZLSettings& s, const Table& t, std::vector<int>& slots) {
                         EXPECT_TRUE(s.SetDependent(Col(t, "Sepal.Length")));
                         MainEffects(s, t, slots, "Species", {"Petal.Width", "Petal.Length"});
                         Family(s, AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY);
                         s.SetScaleType(GZLConst_800::SCALE_MLE);
                     }});
    cases.push_back({"gamma log, dietox", Testdata("gee_dietox.csv"), {"cu"}, Compare::kMean,
                     [](GZLSettings& s, const Table& t, std::vector<int>& slots) {
                         EXPECT_TRUE(s.SetDependent(Col(t, "weight")));
                         MainEffects(s, t, slots, "cu", {"time"});
                         Family(s, AkConst::DIST_GAMMA, AkConst::LINK_LOG);
                         s.SetScaleType(GZLConst_800::SCALE_MLE);
                     }});
    cases.push_back({"Poisson log with offset, fixture", kGenlinfitData + "gzlalg_fixture_r.txt", {"a", "b"},
                     Compare::kMean, [](GZLSettings& s, const Table& t, std::vector<int>& slots) {
                         EXPECT_TRUE(s.SetDependent(Col(t, "nb")));
                         EXPECT_TRUE(s.SetOffset(Col(t, "o")));
                         MainEffects(s, t, slots, "a", {"x"});
                         Family(s, AkConst::DIST_POISSON, AkConst::LINK_LOG);
                     }});
    cases.push_back({"binomial events/trials logit, fixture", kGenlinfitData + "gzlalg_fixture_r.txt", {"a", "b"},
                     Compare::kMean, [](GZLSettings& s, const Table& t, std::vector<int>& slots) {
                         EXPECT_TRUE(s.SetEventsTrials(Col(t, "events"), Col(t, "trials")));
                         MainEffects(s, t, slots, "a", {"x"});
                         Family(s, AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT);
                     }});
    for (int reference : {-1, 0}) {
        cases.push_back({reference < 0 ? "binary logit, warpbreaks wool, last category reference"
                                       : "binary logit, warpbreaks wool, first category reference",
                         Testdata("warpbreaks.csv"), {}, Compare::kBinary,
                         [reference](GZLSettings& s, const Table& t, std::vector<int>& slots) {
                             EXPECT_TRUE(s.SetDependent(Col(t, "wool")));
                             EXPECT_TRUE(s.SetDependentRefCateg(reference));
                             MainEffects(s, t, slots, "tension", {"breaks"});
                             Family(s, AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT);
                         }});
    }
    cases.push_back({"ordinal cumulative logit, warpbreaks tension", Testdata("warpbreaks.csv"), {},
                     Compare::kOrdinal, [](GZLSettings& s, const Table& t, std::vector<int>& slots) {
                         EXPECT_TRUE(s.SetDependent(Col(t, "tension")));
                         s.SetDependentSize(Levels(t, "tension"));
                         EXPECT_TRUE(s.SetDependentRefCateg(-1));
                         MainEffects(s, t, slots, "wool", {"breaks"});
                         Family(s, AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_LOGIT);
                     }});
    cases.push_back({"nominal logit, warpbreaks tension", Testdata("warpbreaks.csv"), {}, Compare::kNominal,
                     [](GZLSettings& s, const Table& t, std::vector<int>& slots) {
                         EXPECT_TRUE(s.SetDependent(Col(t, "tension")));
                         s.SetDependentSize(Levels(t, "tension"));
                         EXPECT_TRUE(s.SetDependentRefCateg(-1));
                         MainEffects(s, t, slots, "wool", {"breaks"});
                         Family(s, AkConst::DIST_NOMINAL_MULTINOMIAL, AkConst::LINK_LOGIT);
                     }});
    // The documents genlinfit commits, written from these fits of its fixtures, with and without
    // the covariance of the estimates.
    const std::string fixture = kGenlinfitData + "gzlalg_fixture_r.txt";
    const std::string multinomial = kGenlinfitData + "gzlalg_multinomial_fixture_r.txt";
    struct Committed {
        const char* document;
        const std::string* data;
        Compare compare;
        std::function<void(GZLSettings&, const Table&, std::vector<int>&)> setup;
        std::vector<std::string> targetTexts;
    };
    const Committed committed[] = {
        {"gzlm_poisson_offset", &fixture, Compare::kMean,
         [](GZLSettings& s, const Table& t, std::vector<int>& slots) {
             EXPECT_TRUE(s.SetDependent(Col(t, "events")));
             EXPECT_TRUE(s.SetOffset(Col(t, "o")));
             MainEffects(s, t, slots, "a", {"x"});
             Family(s, AkConst::DIST_POISSON, AkConst::LINK_LOG);
         },
         {}},
        {"gzlm_binomial_events_trials", &fixture, Compare::kMean,
         [](GZLSettings& s, const Table& t, std::vector<int>& slots) {
             EXPECT_TRUE(s.SetEventsTrials(Col(t, "events"), Col(t, "trials")));
             MainEffects(s, t, slots, "a", {"x"});
             Family(s, AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT);
         },
         {}},
        {"gzlm_binomial_flag_probit", &fixture, Compare::kBinary,
         [](GZLSettings& s, const Table& t, std::vector<int>& slots) {
             EXPECT_TRUE(s.SetDependent(Col(t, "b")));
             MainEffects(s, t, slots, "a", {"x"});
             Family(s, AkConst::DIST_BINOMIAL, AkConst::LINK_PROBIT);
         },
         {}},
        {"gzlm_ordinal_cumlogit", &multinomial, Compare::kOrdinal,
         [](GZLSettings& s, const Table& t, std::vector<int>& slots) {
             EXPECT_TRUE(s.SetDependent(Col(t, "ord")));
             s.SetDependentSize(4);
             EXPECT_TRUE(s.SetDependentRefCateg(-1));
             MainEffects(s, t, slots, "a", {"x"});
             Family(s, AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_LOGIT);
         },
         {}},
        {"gzlm_nominal_gains", &multinomial, Compare::kNominal,
         [](GZLSettings& s, const Table& t, std::vector<int>& slots) {
             EXPECT_TRUE(s.SetDependent(Col(t, "nom")));
             s.SetDependentSize(3);
             EXPECT_TRUE(s.SetDependentRefCateg(-1));
             MainEffects(s, t, slots, "a", {"x"});
             Family(s, AkConst::DIST_NOMINAL_MULTINOMIAL, AkConst::LINK_LOGIT);
         },
         {"red", "green", "blue"}},
        {"gzlm_negbin_k0", &fixture, Compare::kMean,
         [](GZLSettings& s, const Table& t, std::vector<int>& slots) {
             EXPECT_TRUE(s.SetDependent(Col(t, "nb")));
             MainEffects(s, t, slots, "a", {"x"});
             Family(s, AkConst::DIST_NEGATIVE_BINOMIAL, AkConst::LINK_LOG);
             s.SetDistParamType(GZLConst_800::DIST_PARAM_FIXED);
             s.SetNegBin0(true);
         },
         {}},
    };
    for (const Committed& c : committed)
        for (bool covariance : {true, false}) {
            RoundTripCase rt{c.document, *c.data, {"a", "b", "ord", "nom"}, c.compare, c.setup};
            rt.committed = std::string(c.document) + (covariance ? "_cov" : "") + ".xml";
            rt.withCovariance = covariance;
            rt.targetTexts = c.targetTexts;
            cases.push_back(rt);
        }
    return cases;
}

using aktest::ReadTextFile;

struct Fitted {
    Table table;
    GZLSettings settings;
    std::vector<int> slots;
    aktest::VectorRecordSource source;
    std::unique_ptr<IGZLAlgorithm> algorithm;
    AkVarList variables;
    int target = -1;
};

std::unique_ptr<Fitted> Fit(const RoundTripCase& c) {
    auto f = std::make_unique<Fitted>();
    f->table = ReadTable(c.data, c.factors);
    EXPECT_FALSE(f->table.coded.empty()) << c.data;
    GZLSettings& s = f->settings;
    s.SetInterceptUse(true);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    s.SetTestType(AkConst::TEST_CHI_SQUARE);
    EXPECT_TRUE(s.SetParamEstConCriterion(1e-12));
    c.setup(s, f->table, f->slots);
    EXPECT_TRUE(s.IsValid());
    f->target = s.IsEventsTrialsForBinomial() ? s.GetEvents() : s.GetDependent();
    f->variables = Variables(f->table, f->target);
    f->source = aktest::VectorRecordSource(f->table.coded);
    f->algorithm.reset(GZLFactory().CreateAlgorithm(s, false));
    if (f->algorithm == nullptr) {
        ADD_FAILURE() << "settings refused";
        return nullptr;
    }
    const AkStatus built = f->algorithm->BuildModel(f->source);
    if (built.IsError()) {
        ADD_FAILURE() << "fit failed with " << built.GetErrorCode();
        return nullptr;
    }
    f->algorithm->SetNumOfPredictors(static_cast<int>(f->slots.size()));
    return f;
}

std::unique_ptr<ScoreModel> ReadBack(const std::string& document) {
    std::istringstream in(document);
    try {
        return std::unique_ptr<ScoreModel>(ModelFactory::MakeModelFromXML(in, {"GeneralRegressionModel"}, "UTF-8"));
    } catch (const VlmException& e) {
        ADD_FAILURE() << "the document was refused: " << e.GetErrorCode() << " " << e.GetErrorMessage();
    }
    return nullptr;
}

void ExpectSame(double plugin, double builder, const std::string& what) {
    if (AkMV::IsMissing(builder)) {
        EXPECT_EQ(plugin, NumericValue::gSysmisValue) << what;
        return;
    }
    EXPECT_NEAR(plugin, builder, kRoundTripTolerance * std::max(1.0, std::fabs(builder))) << what;
}

// The probability the plug-in gives the category with that text; -1 when it gives none.
double Probability(const ScoreResult& result, const std::string& text) {
    const auto& cls = static_cast<const ScoreClsResult&>(result);
    for (const auto& [value, percent] : cls.GetAllValuePercent())
        if (value != nullptr && value->GetString() == text)
            return percent;
    return -1.0;
}

// Scores every record of the fit's table on both sides and compares.
void CompareEveryRecord(Fitted& f, ScoreModel& model, Compare compare, bool withCovariance,
                        const std::vector<std::string>& targetTexts) {
    const Table& t = f.table;
    const int target = f.target;
    const std::vector<std::string>& categories =
        targetTexts.empty() ? t.levels[static_cast<std::size_t>(target)] : targetTexts;
    GZLScoreStats stats(GZLConst_800::MODEL_GZLM);
    const long types = GZLScore::kXBPRED | GZLScore::kXBSTDERROR | GZLScore::kMEANPRED | GZLScore::kCIMEANPRED |
                       GZLScore::kCATPRED;
    const auto* algorithm = dynamic_cast<const GZLM_NAMESPACE_800::GZLAlgorithm*>(f.algorithm.get());
    const std::vector<int> positions = algorithm != nullptr ? algorithm->GetCategoryPositions() : std::vector<int>();
    ScoreResult* result = nullptr;
    int categoryMismatches = 0;
    const bool failedBefore = ::testing::Test::HasFailure();
    for (std::size_t row = 0; row < t.coded.size(); ++row) {
        // One record's differences tell the story; the case stops there.
        if (::testing::Test::HasFailure() && !failedBefore)
            break;
        const std::string at = " at record " + std::to_string(row);
        const AkStatus scored = f.algorithm->Score(BuilderRecord(t.coded[row]), stats, &types);
        ASSERT_TRUE(scored.IsOK()) << scored.GetErrorCode() << at;
        const std::unique_ptr<CaseRecord> record = PluginRecord(t, row);
        const AkScore::AkStatus status = model.GetScore(record.get(), result, false);
        ASSERT_TRUE(status.IsOK()) << status.GetErrorCode() << at;
        ASSERT_NE(result, nullptr);
        ASSERT_NE(result->GetPrediction(), nullptr) << at;
        if (compare == Compare::kMean) {
            ASSERT_EQ(result->GetScoreResultType(), ScoreResult::RT_LR) << at;
            const auto& lr = static_cast<const LRResult&>(*result);
            ExpectSame(lr.GetPrediction()->GetDouble(), stats.GetMEANPRED(), "mean" + at);
            if (withCovariance) {
                ExpectSame(lr.GetStdDev(), stats.GetXBSTDERROR(), "standard error of eta" + at);
                ExpectSame(lr.GetCIBottom(), stats.GetCIMEANPRED().first, "lower bound" + at);
                ExpectSame(lr.GetCITop(), stats.GetCIMEANPRED().second, "upper bound" + at);
            }
            continue;
        }
        ASSERT_EQ(result->GetScoreResultType(), ScoreResult::RT_MLR) << at;
        std::vector<double> expected;
        if (compare == Compare::kBinary) {
            // The builder's mean is the probability of the event, the category other than the
            // reference.
            const int reference = f.settings.GetDependentRefCateg() == 0 ? 0 : 1;
            expected.assign(2, 0.0);
            expected[static_cast<std::size_t>(1 - reference)] = stats.GetMEANPRED();
            expected[static_cast<std::size_t>(reference)] = 1.0 - stats.GetMEANPRED();
        } else if (compare == Compare::kOrdinal) {
            // Cumulative probabilities to category probabilities.
            double previous = 0.0;
            for (double g : stats.GetMEANPREDMULTINOMIAL()) {
                expected.push_back(g - previous);
                previous = g;
            }
            expected.push_back(1.0 - previous);
        } else {
            // The fit orders the categories with the reference last: dictionary category k is
            // at position positions[k].
            const std::vector<double>& byPosition = stats.GetMEANPREDNOMINAL();
            expected.assign(byPosition.size(), AkMV::Missing());
            for (std::size_t k = 0; k < byPosition.size(); ++k) {
                const int at = k < positions.size() ? positions[k] : static_cast<int>(k);
                if (at >= 0 && static_cast<std::size_t>(at) < byPosition.size())
                    expected[k] = byPosition[static_cast<std::size_t>(at)];
            }
        }
        ASSERT_EQ(expected.size(), categories.size()) << at;
        for (std::size_t k = 0; k < categories.size(); ++k)
            ExpectSame(Probability(*result, categories[k]), expected[k], "probability of " + categories[k] + at);
        double predicted = stats.GetCATPRED();
        ASSERT_FALSE(AkMV::IsMissing(predicted)) << at;
        if (compare == Compare::kNominal && !positions.empty()) {
            const auto it = std::find(positions.begin(), positions.end(), static_cast<int>(predicted));
            ASSERT_NE(it, positions.end()) << at;
            predicted = static_cast<double>(it - positions.begin());
        }
        if (result->GetPrediction()->GetString() != categories[static_cast<std::size_t>(predicted)])
            ++categoryMismatches;
    }
    EXPECT_EQ(categoryMismatches, 0) << "records predicted in another category than the builder's";
    delete result;
}

class GenlinfitRoundTrip : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR)); }
    void TearDown() override { VlmDynamicLoadedLibrary::SetPluginFolder(""); }
};

// One case: fit, write (or read the committed document), validate, read back, compare.
void RoundTrip(const RoundTripCase& c, const std::string& xmllint) {
    std::unique_ptr<Fitted> f = Fit(c);
    ASSERT_NE(f, nullptr);
    std::string document;
    if (c.committed.empty()) {
        std::ostringstream out;
        const AkStatus exported = f->algorithm->ExportPMML(f->variables, out, c.withCovariance, nullptr);
        ASSERT_TRUE(exported.IsOK()) << exported.GetErrorCode();
        document = out.str();
    } else {
        document = ReadTextFile(std::string(AK_TESTDATA_DIR) + "/pmml/" + c.committed);
        ASSERT_FALSE(document.empty()) << c.committed;
    }
    if (!xmllint.empty()) {
        const aktest::LintResult lint = aktest::Validate(xmllint, kSchema, document);
        EXPECT_EQ(lint.exitCode, 0) << lint.output;
    }
    std::unique_ptr<ScoreModel> model = ReadBack(document);
    ASSERT_NE(model, nullptr);
    CompareEveryRecord(*f, *model, c.compare, c.withCovariance, c.targetTexts);
}

TEST_F(GenlinfitRoundTrip, WrittenDocumentsScoreAsTheBuilder) {
    const std::string xmllint = aktest::FindXmllint();
    for (const RoundTripCase& c : Cases()) {
        SCOPED_TRACE(c.committed.empty() ? std::string(c.name) : c.committed);
        RoundTrip(c, xmllint);
    }
}

// The mixed-model documents against the builder's marginal predictions: the data columns come
// first in the predictions file, then "mean" or one probability "P(category)" per target
// category (the category's value in the document).
TEST_F(GenlinfitRoundTrip, MixedModelDocumentsScoreAsTheBuildersMarginalPredictions) {
    const std::string xmllint = aktest::FindXmllint();
    for (const char* name : {"glmm_sleepstudy", "glmm_cbpp_events_trials", "glmm_nominal", "glmm_ordinal"}) {
        SCOPED_TRACE(name);
        const std::string base = std::string(AK_TESTDATA_DIR) + "/pmml/" + name;
        const std::string document = ReadTextFile(base + ".xml");
        ASSERT_FALSE(document.empty());
        if (!xmllint.empty()) {
            const aktest::LintResult lint = aktest::Validate(xmllint, kSchema, document);
            EXPECT_EQ(lint.exitCode, 0) << lint.output;
        }
        const quotedcsv::CsvTable predictions = quotedcsv::ReadCsvFile(base + "_mql.csv");
        ASSERT_FALSE(predictions.rows.empty());
        const std::vector<std::string>& header = predictions.header;
        std::size_t nData = 0;
        while (nData < header.size() && header[nData] != "mean" && header[nData].rfind("P(", 0) != 0)
            ++nData;
        ASSERT_GT(nData, 0u);
        ASSERT_LT(nData, header.size());
        const bool mean = header[nData] == "mean";
        // An events/trials model predicts the events of the record: per trial it is the mean the
        // builder's file holds.
        const std::smatch trialsMatch = [&] {
            std::smatch m;
            std::regex_search(document, m, std::regex("trialsVariable=\"([^\"]*)\""));
            return m;
        }();
        const std::string trialsName = trialsMatch.empty() ? std::string() : trialsMatch[1].str();
        const auto trialsAt = std::find(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(nData), trialsName);
        ASSERT_TRUE(trialsName.empty() || trialsAt != header.begin() + static_cast<std::ptrdiff_t>(nData));
        std::unique_ptr<ScoreModel> model = ReadBack(document);
        ASSERT_NE(model, nullptr);
        ScoreResult* result = nullptr;
        for (std::size_t row = 0; row < predictions.rows.size() && !::testing::Test::HasFailure(); ++row) {
            const std::string at = " at record " + std::to_string(row);
            const quotedcsv::CsvRow& r = predictions.rows[row];
            CaseRecord record;
            for (std::size_t c = 0; c < nData; ++c)
                record.Add(header[c], new NumericValue(quotedcsv::ParseNumber(r[c].text)));
            const AkScore::AkStatus status = model->GetScore(&record, result, false);
            ASSERT_TRUE(status.IsOK()) << status.GetErrorCode() << at;
            ASSERT_NE(result, nullptr);
            ASSERT_NE(result->GetPrediction(), nullptr) << at;
            if (mean) {
                ASSERT_EQ(result->GetScoreResultType(), ScoreResult::RT_LR) << at;
                const double trials =
                    trialsName.empty() ? 1.0 : quotedcsv::ParseNumber(r[static_cast<std::size_t>(trialsAt - header.begin())].text);
                ExpectSame(result->GetPrediction()->GetDouble() / trials, quotedcsv::ParseNumber(r[nData].text),
                           "mean" + at);
                continue;
            }
            ASSERT_EQ(result->GetScoreResultType(), ScoreResult::RT_MLR) << at;
            for (std::size_t c = nData; c < header.size(); ++c) {
                const std::string& heading = header[c];
                const std::string category = heading.substr(2, heading.size() - 3);
                ExpectSame(Probability(*result, category), quotedcsv::ParseNumber(r[c].text),
                           "probability of " + category + at);
            }
        }
        delete result;
    }
}

}  // namespace genlinfit_round_trip_test
