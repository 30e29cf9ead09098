// The automatic linear modeling PMML writer over linear fits of mtcars (testdata/mtcars.csv):
// mpg on the factors cyl and gear and the covariates disp, hp and wt, and on the covariates
// alone, each with and without intercept. The parameters come from lsqcore's design over
// settings filled by hand, the estimates, analysis of variance and fit statistics from R's lm
// (tools/refgen/autolinfit_pmml_mtcars.R -> tests/data/alm_pmml_mtcars_r.txt).
//
// Both model forms of each fit are validated against the PMML 4.1 schema with xmllint (when
// installed) and compared with the documents in tests/data (Timestamp masked). Those documents
// were written by this test and reviewed by eye, element by element, against the writer's
// documented layout before they were committed; set AK_WRITE_PMML_GOLDEN=1 to rewrite them
// after a reviewed change. Independently of them, the betas and the RegressionTable's numbers
// are read out of the documents and compared with R's coefficients, and every
// GeneralRegressionModel is read back through the scoring core's model factory and general
// regression plug-in, which scores every mtcars record as R's predict does.
//
// The RegressionModel documents are not scored: the suite has no RegressionModel plug-in yet.

#include "DisplayCapture.h"
#include "GeneralRegressionReadBack.h"
#include "PmmlDocumentText.h"
#include "QuotedCsv.h"
#include "SchemaLint.h"

#include "autolinfit/output/ALMPMMLExporter.h"
#include "autolinfit/settings/ALMSettings.h"
#include "autolinfit/settings/ALMStatus.h"
#include "lsqcore/AkDesignMatrix.h"
#include "lsqcore/AkModelEffect.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/core/Record.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkVariable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace almpmml_exporter_test {

using AkALM_820::ALMPMMLExporter;
using AkALM_820::ALMSettings;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkXML_820::AkVarList;
using AkXML_820::IAkVariable;
using ReVero_820::AkBitSet;
using ReVero_820::AkModelEffect;
using ReVero_820::AkRegrParameter;
using ReVero_820::AkSymMatrix;
using ReVero_820::LiftInfo;
namespace ALMStatus = AkALM_820::ALMStatus;
namespace Score = AkVelmoraScore_820;

// The schema is found relative to the test data directory, while the compared documents lie in the
// source tree under kDataDir.
const std::string kSchema = std::string(AK_TESTDATA_DIR) + "/../foundation/statbase/tests/data/schemas/pmml-4-1.xsd";
// Ends with a slash because file names are appended directly. Golden documents are both read from
// here and rewritten here.
const std::string kDataDir = std::string(AK_SOURCE_TESTS_DIR) + "/data/";

// Numbers are written with 15 significant digits: a beta reads back within 5e-15 relative.
constexpr double kWrittenDigitsTolerance = 1e-14;
// The plug-in sums the written betas times the record's values: the rounding of each beta
// (5e-15 relative of at most 37) stays far below 1e-12 relative to the prediction.
constexpr double kPredictionTolerance = 1e-12;
// The covariate means of the factor tables and R's mean() sum the same 32 values.
constexpr double kMeanTolerance = 1e-13;

// ---- R's fits

struct RFit {
    // One entry per design parameter in the design's order, redundant ones included. The tests
    // pair it with the parameters purely by position.
    std::vector<double> estimates;
    // Parallel to the estimates; false marks a redundant parameter, which the document must show
    // with df 0.
    std::vector<bool> estimable;
    ReVero_820::AkRegANOVA anova;
    double rSquare = 0.0, adjRSquare = 0.0, aic = 0.0, aicc = 0.0;
    // One prediction per mtcars record, in the order of the CSV file.
    std::vector<double> predictions;
};

// The fits are keyed by the number in the reference file: 0 and 1 are the factor and covariate
// model with and without intercept, 2 and 3 the covariates-only model in the same order. The means
// are keyed by variable name.
struct RReference {
    std::map<int, RFit> fits;
    std::map<std::string, double> means;
};

// The file is parsed once, on the first call, and shared by the tests after that. If it cannot be
// opened, the failure is recorded in that first call and the maps stay empty, so a later `at`
// lookup throws.
const RReference& Reference() {
    static const RReference reference = [] {
        RReference r;
        std::ifstream in(kDataDir + "alm_pmml_mtcars_r.txt");
        EXPECT_TRUE(in.good());
        std::string line;
        // Each line starts with a tag that decides how the remaining fields are read.
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            // The reference numbers use a decimal point, so parsing must not depend on the global
            // locale.
            fields.imbue(std::locale::classic());
            std::string tag;
            fields >> tag;
            // A mean belongs to a variable and not to a fit. Its second field is a name, so it has
            // to be handled before a fit number is read.
            if (tag == "mean") {
                std::string name;
                double value = 0.0;
                fields >> name >> value;
                r.means[name] = value;
                continue;
            }
            int id = -1;
            fields >> id;
            // The entry is created by the first line that names the fit, so the lines of different
            // fits may be mixed.
            RFit& fit = r.fits[id];
            if (tag == "coef") {
                int index = 0, estimable = 0;
                double value = 0.0;
                // The index is read just to step over it. The estimates take the order of the
                // lines, so the file must list the coefficients in parameter order.
                fields >> index >> value >> estimable;
                fit.estimates.push_back(value);
                fit.estimable.push_back(estimable == 1);
            } else if (tag == "anova") {
                ReVero_820::AkRegANOVA& a = fit.anova;
                // The fields are positional and must stay in the order in which the R script
                // writes them.
                fields >> a.modelSS >> a.modelDF >> a.modelMS >> a.F >> a.pValue >> a.errorSS >> a.errorDF >>
                    a.errorMS >> a.totalSS >> a.totalDF;
            } else if (tag == "fit") {
                fields >> fit.rSquare >> fit.adjRSquare >> fit.aic >> fit.aicc;
            } else if (tag == "pred") {
                int row = 0;
                double value = 0.0;
                // The row number is not used either; predictions are stored in line order and
                // later compared with the record at the same position.
                fields >> row >> value;
                fit.predictions.push_back(value);
            }
        }
        return r;
    }();
    return reference;
}

// ---- mtcars and the fitted models

// The variable list's layout, which the records follow: the target, the two factors (category
// codes in the records) and the three covariates.
enum Var { kMpg = 0, kCyl = 1, kDisp = 2, kHp = 3, kWt = 4, kGear = 5, kNVars = 6 };
// Indexed by Var, so the order must match the enum. The names serve as CSV headers, dictionary
// names and the field names expected in the documents.
const char* const kNames[kNVars] = {"mpg", "cyl", "disp", "hp", "wt", "gear"};
// The position in this list is the category code used in the design's records: 4 is 0, 6 is 1 and
// 8 is 2.
const std::vector<double> kCylLevels = {4, 6, 8};
const std::vector<double> kGearLevels = {3, 4, 5};

// mtcars' columns of the model, in the layout above, with the raw values of the factors.
const std::vector<std::vector<double>>& Mtcars() {
    // Read once and kept, since each set of inputs goes through the rows several times.
    static const std::vector<std::vector<double>> rows = [] {
        const quotedcsv::CsvTable t = quotedcsv::ReadCsvFile(std::string(AK_TESTDATA_DIR) + "/mtcars.csv");
        std::vector<std::vector<double>> out;
        for (const quotedcsv::CsvRow& r : t.rows) {
            std::vector<double> v(kNVars);
            // Columns are looked up by header, so their order in the CSV file does not matter; the
            // result follows Var.
            for (int c = 0; c < kNVars; ++c)
                v[static_cast<std::size_t>(c)] =
                    quotedcsv::ParseNumber(r[static_cast<std::size_t>(t.Column(kNames[c]))].text);
            out.push_back(v);
        }
        return out;
    }();
    return rows;
}

// Gives the position of the value in the list, so 6 in {4, 6, 8} gives 1. A value that is not
// listed gives the list's size, 3 here, which is no valid code.
int LevelCode(const std::vector<double>& levels, double value) {
    return static_cast<int>(std::find(levels.begin(), levels.end(), value) - levels.begin());
}

// The dictionary of the fit: mpg the target, cyl and gear numeric categorical (or cyl
// continuous), disp, hp and wt continuous with their ranges; 32 records unweighted and weighted.
std::unique_ptr<AkVarList> Variables(bool cylContinuous = false, bool withGear = true) {
    auto vars = std::make_unique<AkVarList>();
    // Finds the smallest and largest value of one column, starting from the first row so that no
    // artificial bound can remain in the result.
    auto range = [](int c, double& lo, double& hi) {
        lo = hi = Mtcars().front()[static_cast<std::size_t>(c)];
        for (const auto& r : Mtcars()) {
            lo = std::min(lo, r[static_cast<std::size_t>(c)]);
            hi = std::max(hi, r[static_cast<std::size_t>(c)]);
        }
    };
    // Variables are added in Var order, so a variable's index in the dictionary equals its enum
    // value. The settings and the error data in the edge cases rely on that.
    for (int c = 0; c < kNVars; ++c) {
        // `cylContinuous` affects cyl alone; gear is categorical whenever it is present.
        if ((c == kCyl && !cylContinuous) || c == kGear) {
            // gear is the last variable, so leaving it out ends the loop and shifts no other
            // index.
            if (c == kGear && !withGear)
                break;
            vars->AddCatVar(kNames[c], "", c == kCyl ? kCylLevels : kGearLevels, IAkVariable::InputRole);
        } else {
            double lo = 0.0, hi = 0.0;
            range(c, lo, hi);
            vars->AddContVar(kNames[c], "", lo, hi, c == kMpg ? IAkVariable::TargetRole : IAkVariable::InputRole,
                             false, 0);
        }
    }
    // Both counts are 32 here. Edge cases change the weighted one to see which source the writer
    // takes its record count from.
    vars->SetUnWeightedCount(32);
    vars->SetWeightedCount(32);
    return vars;
}

// The kind decides the effects, the slots and whether R's numbers or made-up ones are used.
// MakeInputs holds the mapping.
enum class Kind {
    kFactorsAndCovariates,  // cyl + gear + disp + hp + wt (R's fits 0 and 1)
    kCovariatesOnly,        // disp + hp + wt (R's fits 2 and 3)
    kFactorsOnly,           // cyl + gear, made-up estimates
    kFactorByCovariate,     // disp + cyl*hp + gear, made-up estimates
};

// Everything the writer is given, at stable addresses (the writer keeps references).
struct Inputs {
    // Held by pointer so that an edge case can replace the whole dictionary. That has to happen
    // before the exporter is made, because the exporter is given the object and not the pointer.
    std::unique_ptr<AkVarList> vars;
    ALMSettings settings;
    // Variable indices of the predictors, factors first and covariates after them. Each effect is
    // given this vector's address, so it has to live as long as the effects do.
    std::vector<int> slots;
    std::vector<AkRegrParameter> parameters;
    std::vector<double> estimates;
    AkBitSet estimable;
    std::vector<double> covariateMeans;
    double totalWeight = 0.0;
    ReVero_820::AkRegANOVA anova;
    std::vector<double> importance;
    // Kept apart from the list so that an edge case can pass null for "no importance". It points
    // into this same object, so copying or moving an Inputs would leave it pointing at the old
    // one; MakeInputs therefore hands out a unique_ptr.
    const std::vector<double>* importancePtr = &importance;
    AkBitSet selectedEffects;
    std::vector<LiftInfo> gains;
    double rSquare = 0.0, adjRSquare = 0.0, totalFreqWeight = 32.0, aic = 0.0, aicc = 0.0;
    int nEffects = 0;
    int rFit = -1;  // R's fit of these inputs, -1 for made-up estimates
};

// Builds one effect from variable indices. `factors` and `covariates` are taken by value because
// the function extends the first of them.
AkModelEffect Effect(const std::vector<int>& slots, int nFactorSlots, std::vector<int> factors,
                     std::vector<int> covariates) {
    // The second argument is the number of covariate slots: five slots with two factors leave
    // three.
    AkModelEffect e(nFactorSlots, static_cast<int>(slots.size()) - nFactorSlots, &slots);
    for (int f : factors)
        e.AddNewFactor(f, false);
    for (int c : covariates)
        e.AddCovariate(c);
    // The setting wants one list with the effect's variables, factors first. For cyl by hp this
    // gives {1, 3}.
    factors.insert(factors.end(), covariates.begin(), covariates.end());
    e.SetVarsIndicesForTheEffectInSetting(factors);
    return e;
}

// Prepares everything the exporter needs: the settings by hand, the parameters, covariate means
// and total weight from a real design over mtcars, and the estimates either from R or from a
// simple formula. The export flag is left alone, so callers must set it for the RegressionModel
// form.
std::unique_ptr<Inputs> MakeInputs(Kind kind, bool intercept) {
    auto in = std::make_unique<Inputs>();
    in->vars = Variables();
    ALMSettings& s = in->settings;
    EXPECT_TRUE(s.SetDependent(kMpg));
    s.SetInterceptUse(intercept);
    const bool factors = kind != Kind::kCovariatesOnly;
    const bool covariates = kind != Kind::kFactorsOnly;
    if (factors) {
        // The 3 is the number of categories, as listed in kCylLevels and kGearLevels.
        s.AddFactor(kCyl, 3);
        s.AddFactor(kGear, 3);
        // The slots follow the order in which the factors, and below the covariates, are given to
        // the settings.
        in->slots = {kCyl, kGear};
    }
    if (covariates) {
        for (int c : {kDisp, kHp, kWt})
            s.AddCovariate(c);
        in->slots.insert(in->slots.end(), {kDisp, kHp, kWt});
    }
    // Without factors each slot is a covariate slot.
    const int nFactorSlots = factors ? 2 : 0;
    std::vector<AkModelEffect> effects;
    // The order of the effects fixes the order of the parameters, and the estimates are matched to
    // them by position. Reordering the effects of a fit taken from R would pair its coefficients
    // with the wrong parameters.
    switch (kind) {
    case Kind::kFactorsAndCovariates:
        effects = {Effect(in->slots, 2, {kCyl}, {}), Effect(in->slots, 2, {kGear}, {}),
                   Effect(in->slots, 2, {}, {kDisp}), Effect(in->slots, 2, {}, {kHp}),
                   Effect(in->slots, 2, {}, {kWt})};
        break;
    case Kind::kCovariatesOnly:
        effects = {Effect(in->slots, 0, {}, {kDisp}), Effect(in->slots, 0, {}, {kHp}),
                   Effect(in->slots, 0, {}, {kWt})};
        break;
    case Kind::kFactorsOnly:
        effects = {Effect(in->slots, 2, {kCyl}, {}), Effect(in->slots, 2, {kGear}, {})};
        break;
    case Kind::kFactorByCovariate:
        effects = {Effect(in->slots, nFactorSlots, {}, {kDisp}), Effect(in->slots, nFactorSlots, {kCyl}, {kHp}),
                   Effect(in->slots, nFactorSlots, {kGear}, {})};
        break;
    }
    for (const AkModelEffect& e : effects)
        EXPECT_TRUE(s.AddModelEffect(e));
    in->nEffects = static_cast<int>(effects.size());

    // The design's parameters and factor tables over every record, factor values as codes.
    ReVero_820::AkCancelInfo cancel;
    AkCommon_820::AkWarnings warnings;
    // The design lives just for this function. Its parameters, covariate means and total weight
    // are copied out below before it is destroyed.
    ReVero_820::AkDesignMatrix design(s, cancel, warnings);
    // The records go through the factor tables before CreateParameters is called, so that the
    // categories and means are known when the parameters are made.
    for (const auto& row : Mtcars()) {
        AkCommon_820::Record r(kNVars);
        for (int c = 0; c < kNVars; ++c)
            r[c] = row[static_cast<std::size_t>(c)];
        // The design works on category codes, so the raw values are overwritten here: cyl 8
        // becomes 2 and gear 3 becomes 0. The dictionary keeps the raw values, which is why the
        // documents show them.
        r[kCyl] = LevelCode(kCylLevels, row[kCyl]);
        r[kGear] = LevelCode(kGearLevels, row[kGear]);
        design.GetFactorTables()->UpdateAll(r);
    }
    EXPECT_TRUE(design.CreateParameters().IsOK());
    in->parameters = design.GetFixedParameters();
    in->covariateMeans = design.GetFactorTables()->GetCovariateMeans();
    in->totalWeight = design.GetFactorTables()->GetTotalWeight();
    // All effects count as selected.
    in->selectedEffects = AkBitSet(std::vector<bool>(effects.size(), true));

    const bool fromR = kind == Kind::kFactorsAndCovariates || kind == Kind::kCovariatesOnly;
    if (fromR) {
        // For example, covariates only without intercept gives 2 + 1 = 3, which is the number of
        // that fit in the reference file.
        in->rFit = (kind == Kind::kFactorsAndCovariates ? 0 : 2) + (intercept ? 0 : 1);
        const RFit& fit = Reference().fits.at(in->rFit);
        in->estimates = fit.estimates;
        in->estimable = AkBitSet(fit.estimable);
        in->anova = fit.anova;
        in->rSquare = fit.rSquare;
        in->adjRSquare = fit.adjRSquare;
        in->aic = fit.aic;
        in->aicc = fit.aicc;
    } else {
        // Gives -1.25, -0.75, -0.25 and so on. The edge cases quote these numbers: with an
        // intercept, -1.25 is the intercept and -0.75 the disp coefficient; without one, -1.25
        // falls to cyl 4. Changing the formula means changing those texts.
        for (std::size_t i = 0; i < in->parameters.size(); ++i)
            in->estimates.push_back(0.5 * static_cast<double>(i) - 1.25);
        in->estimable = AkBitSet(std::vector<bool>(in->parameters.size(), true));
        // The sums of squares and the degrees of freedom add up: 900 + 226 = 1126 and 4 + 27 = 31.
        in->anova.modelSS = 900.0;
        in->anova.modelDF = 4;
        in->anova.modelMS = 225.0;
        in->anova.F = 25.0;
        in->anova.pValue = 1e-8;
        in->anova.errorSS = 226.0;
        in->anova.errorDF = 27;
        in->anova.errorMS = 226.0 / 27.0;
        in->anova.totalSS = 1126.0;
        in->anova.totalDF = 31;
        in->rSquare = 0.8;
        in->adjRSquare = 0.77;
        in->aic = 160.0;
        in->aicc = 162.5;
    }
    // Importances (one per active factor, then covariate) and gains rows made up for the
    // documents: the passes that compute them are not part of the writer. The covariates-only
    // fits keep no gains, to show the empty chart.
    const std::size_t nPredictors = (factors ? 2u : 0u) + (covariates ? 3u : 0u);
    // Gives 0.05, 0.10, 0.15 and so on, so cyl has 0.05, gear 0.10 and disp 0.15 in the model with
    // factors. The importance edge cases look for these values in the text.
    for (std::size_t i = 0; i < nPredictors; ++i)
        in->importance.push_back(0.05 * static_cast<double>(i + 1));
    if (kind != Kind::kCovariatesOnly)
        in->gains = {{2, 61.5, 30.25, 31.5}, {16, 388.25, 20.5, 24.75}, {32, 642.9, 10.125, 20.0906}};
    return in;
}

// The exporter refers to the members of `in`, so the inputs must outlive it, and a change to the
// settings made after this call is still seen by it.
std::unique_ptr<ALMPMMLExporter> MakeExporter(Inputs& in) {
    auto exporter = std::make_unique<ALMPMMLExporter>(in.settings, *in.vars, nullptr, in.parameters, in.estimates,
                                                      in.estimable, in.covariateMeans, in.totalWeight, in.anova,
                                                      in.importancePtr, &in.selectedEffects, &in.gains);
    // The statistics below are not constructor arguments and are set one by one. A missing
    // R-square can be passed in this way too.
    exporter->SetRSquare(in.rSquare);
    exporter->SetAdjRSquare(in.adjRSquare);
    exporter->SetTotalFreqWeight(in.totalFreqWeight);
    exporter->SetSelectedEffsNum(in.nEffects);
    exporter->SetAIC(in.aic);
    exporter->SetAICC(in.aicc);
    return exporter;
}

enum class Form { kGeneral, kRegression };

// The document of one export with its status; the RegressionModel form sets the settings' flag.
std::string Export(Inputs& in, Form form, AkStatus& status) {
    // Makes a new exporter for each call. An exporter keeps its first error, so sharing one would
    // let one export spoil the next.
    std::ostringstream out;
    auto exporter = MakeExporter(in);
    status = form == Form::kGeneral ? exporter->ExportPMML(out, nullptr) : exporter->ExportRegModelPMML(out, nullptr);
    // The returned status and the one stored in the exporter must be the same.
    EXPECT_EQ(exporter->GetStatus(), status);
    return out.str();
}

// Collects the first capture group of each match as a number, in document order. The pattern
// therefore needs exactly the group that encloses the number.
std::vector<double> Numbers(const std::string& document, const std::string& pattern) {
    std::vector<double> values;
    const std::regex re(pattern);
    for (std::sregex_iterator i(document.begin(), document.end(), re), e; i != e; ++i)
        values.push_back(std::strtod((*i)[1].str().c_str(), nullptr));
    return values;
}

// The tolerance is relative for magnitudes above 1 and absolute below: a coefficient of 37 may
// differ by 3.7e-13, one of 0.02 by 1e-14.
void ExpectWritten(double written, double reference, const std::string& what) {
    EXPECT_NEAR(written, reference, kWrittenDigitsTolerance * std::max(1.0, std::fabs(reference))) << what;
}

// ---- the documents

struct DocumentCase {
    // The golden file name without its ending; the test appends _grm.xml or _rm.xml for the two
    // forms.
    const char* name;
    Kind kind;
    bool intercept;
};

// These cases use the two kinds that have a fit in R. The tests look the fit up by `rFit`, which
// is -1 for the other kinds and would make `at` throw.
const DocumentCase kDocuments[] = {
    {"alm_mtcars_factors_covariates", Kind::kFactorsAndCovariates, true},
    {"alm_mtcars_factors_covariates_nointercept", Kind::kFactorsAndCovariates, false},
    {"alm_mtcars_covariates", Kind::kCovariatesOnly, true},
    {"alm_mtcars_covariates_nointercept", Kind::kCovariatesOnly, false},
};

class ALMPMMLDocuments : public almpmml::PluginFolderTest {};

TEST_F(ALMPMMLDocuments, BothFormsMatchTheSchemaAndTheReviewedDocuments) {
    // An empty path means that xmllint was not found. The schema check is then skipped, while the
    // comparison with the stored document still runs.
    const std::string xmllint = aktest::FindXmllint();
    // Being set is what counts, not the value, so setting the variable to 0 also rewrites the
    // documents.
    const bool writeGolden = std::getenv("AK_WRITE_PMML_GOLDEN") != nullptr;
    for (const DocumentCase& c : kDocuments) {
        for (Form form : {Form::kGeneral, Form::kRegression}) {
            const std::string name = std::string(c.name) + (form == Form::kGeneral ? "_grm" : "_rm") + ".xml";
            SCOPED_TRACE(name);
            std::unique_ptr<Inputs> in = MakeInputs(c.kind, c.intercept);
            // The RegressionModel form is refused unless this flag is on, and the general form
            // runs here with it off.
            in->settings.SetExportPMML(form == Form::kRegression);
            AkStatus status;
            const std::string document = Export(*in, form, status);
            // Without a successful export there is no document to check, and a golden file must
            // not be overwritten with an empty one.
            ASSERT_TRUE(status.IsOK()) << status.GetErrorCode();
            if (!xmllint.empty()) {
                const aktest::LintResult lint = aktest::Validate(xmllint, kSchema, document);
                EXPECT_EQ(lint.exitCode, 0) << lint.output;
            }
            // The Timestamp holds the local time as ctime lays it out, without the line end.
            EXPECT_TRUE(std::regex_search(
                document, std::regex("<Timestamp>[A-Z][a-z]{2} [A-Z][a-z]{2} [ 1-3][0-9] "
                                     "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}</Timestamp>")));
            // The time differs with each run, so it is replaced before the text is stored or
            // compared. Its format has been checked just above.
            const std::string masked = aktest::MaskTimestamp(document);
            // The unnamed stream is closed at the end of its statement, so the comparison below
            // already reads the new file; in this mode it confirms the write and nothing more.
            // Binary mode keeps the line ends as they are.
            if (writeGolden)
                std::ofstream(kDataDir + name, std::ios::binary) << masked;
            EXPECT_EQ(masked, aktest::ReadTextFile(kDataDir + name));
        }
    }
}

// Checks what the other document tests take for granted: that R's estimates and the design's
// parameters have the same length and start alike, so that pairing them by position makes sense.
TEST_F(ALMPMMLDocuments, DesignAndFactorTablesMatchR) {
    for (const DocumentCase& c : kDocuments) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Inputs> in = MakeInputs(c.kind, c.intercept);
        ASSERT_EQ(in->parameters.size(), in->estimates.size());
        // The first parameter is the intercept exactly when one was asked for.
        EXPECT_EQ(in->parameters.front().IsIntercept(), c.intercept);
        EXPECT_EQ(in->totalWeight, 32.0);
        ASSERT_EQ(in->covariateMeans.size(), 3u);
        // disp, hp and wt are neighbours in Var, so kDisp + k walks through them in the order of
        // the covariate means.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(in->covariateMeans[static_cast<std::size_t>(k)], Reference().means.at(kNames[kDisp + k]),
                        kMeanTolerance * Reference().means.at(kNames[kDisp + k]));
    }
}

// Reads the numbers back out of both documents and compares them with R directly, so a mistake
// that had found its way into a golden document would still show here.
TEST_F(ALMPMMLDocuments, WrittenNumbersAreRsCoefficients) {
    for (const DocumentCase& c : kDocuments) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Inputs> in = MakeInputs(c.kind, c.intercept);
        const RFit& fit = Reference().fits.at(in->rFit);
        AkStatus status;
        const std::string general = Export(*in, Form::kGeneral, status);
        ASSERT_TRUE(status.IsOK());
        const std::vector<double> betas = aktest::ParamMatrixBetas(general);
        ASSERT_EQ(betas.size(), fit.estimates.size());
        // The betas are expected in parameter order, redundant parameters included, as the size
        // check above requires.
        for (std::size_t i = 0; i < betas.size(); ++i)
            ExpectWritten(betas[i], fit.estimates[i], "beta " + std::to_string(i));
        // df tells an estimable parameter, 1, from a redundant one, 0.
        const std::vector<double> dfs = Numbers(general, "<PCell [^>]*df=\"([^\"]*)\"");
        ASSERT_EQ(dfs.size(), fit.estimable.size());
        for (std::size_t i = 0; i < dfs.size(); ++i)
            EXPECT_EQ(dfs[i], fit.estimable[i] ? 1.0 : 0.0) << i;
        // The leading space in the pattern keeps adj-r-squared from matching as well.
        const std::vector<double> r2 = Numbers(general, " r-squared=\"([^\"]*)\"");
        ASSERT_EQ(r2.size(), 1u);
        ExpectWritten(r2[0], fit.rSquare, "r-squared");
        const std::vector<double> sse = Numbers(general, "sumSquaredError=\"([^\"]*)\"");
        ASSERT_EQ(sse.size(), 1u);
        ExpectWritten(sse[0], fit.anova.errorSS, "sumSquaredError");

        // The RegressionTable: intercept (0 without one), then the covariates' coefficients,
        // then the non-reference categories' in parameter order (redundant ones included).
        in->settings.SetExportPMML(true);
        // Reuses the same inputs with the flag switched on; Export makes a new exporter, so
        // nothing carries over from the general form.
        const std::string regression = Export(*in, Form::kRegression, status);
        ASSERT_TRUE(status.IsOK());
        const std::vector<double> intercept = Numbers(regression, "<RegressionTable intercept=\"([^\"]*)\"");
        ASSERT_EQ(intercept.size(), 1u);
        // Without an intercept the table still has the attribute, with the value 0.
        ExpectWritten(intercept[0], c.intercept ? fit.estimates[0] : 0.0, "intercept");
        // Three parameters for cyl and three for gear.
        const std::size_t nFactorParams = c.kind == Kind::kFactorsAndCovariates ? 6 : 0;
        // Skips the intercept, if there is one, to reach the first factor parameter.
        const std::size_t first = c.intercept ? 1 : 0;
        // The covariates are the last three parameters, but the table lists them first. With
        // factors and an intercept the expected order of the estimates is 7, 8, 9 and then 1 to 6.
        std::vector<double> expected(fit.estimates.end() - 3, fit.estimates.end());
        expected.insert(expected.end(), fit.estimates.begin() + static_cast<std::ptrdiff_t>(first),
                        fit.estimates.begin() + static_cast<std::ptrdiff_t>(first + nFactorParams));
        // Matches numeric and categorical predictors alike, so the comparison also fixes the order
        // between the two groups.
        const std::vector<double> coefficients = Numbers(regression, "coefficient=\"([^\"]*)\"");
        ASSERT_EQ(coefficients.size(), expected.size());
        for (std::size_t i = 0; i < coefficients.size(); ++i)
            ExpectWritten(coefficients[i], expected[i], "coefficient " + std::to_string(i));
    }
}

// Closes the loop without looking at the text: the document is loaded as a scoring model and its
// predictions are compared with R's for the same records.
TEST_F(ALMPMMLDocuments, GeneralRegressionModelScoresAsRsPredict) {
    for (const DocumentCase& c : kDocuments) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Inputs> in = MakeInputs(c.kind, c.intercept);
        AkStatus status;
        const std::string document = Export(*in, Form::kGeneral, status);
        ASSERT_TRUE(status.IsOK());
        std::unique_ptr<Score::ScoreModel> model = almpmml::ReadBack(document);
        ASSERT_NE(model, nullptr);
        const std::vector<double>& predictions = Reference().fits.at(in->rFit).predictions;
        // Asserted so that the loop covers each mtcars record and never reads past the rows.
        ASSERT_EQ(predictions.size(), Mtcars().size());
        // Starts as null, is passed to each GetScore call of this document and is deleted once
        // after the last record.
        Score::ScoreResult* result = nullptr;
        for (std::size_t row = 0; row < predictions.size(); ++row) {
            Score::CaseRecord record;
            // Fields are given by name and with their raw values, so cyl is 4, 6 or 8 here and not
            // the design's code, matching the categories in the document.
            for (int v = 0; v < kNVars; ++v)
                record.Add(kNames[v], new Score::NumericValue(Mtcars()[row][static_cast<std::size_t>(v)]));
            const AkScore::AkStatus scored = model->GetScore(&record, result, false);
            ASSERT_TRUE(scored.IsOK()) << scored.GetErrorCode() << " at record " << row;
            ASSERT_NE(result, nullptr);
            // The result must be of the regression type before its prediction is read as a number.
            ASSERT_EQ(result->GetScoreResultType(), Score::ScoreResult::RT_LR);
            ASSERT_NE(result->GetPrediction(), nullptr);
            EXPECT_NEAR(result->GetPrediction()->GetDouble(), predictions[row],
                        kPredictionTolerance * std::max(1.0, std::fabs(predictions[row])))
                << "record " << row;
        }
        delete result;
    }
}

// ---- edge cases

enum class Forms { kGeneral, kRegression, kBoth };

// One row of the table: the inputs to start from, a change to make to them, the forms it applies
// to and what is expected. An expected error code also means an empty document; `present` and
// `absent` are searched in each form that runs.
struct EdgeCase {
    const char* name;
    Kind kind;
    bool intercept;
    // Runs after the inputs and the export flag are set and before the exporter is made, so it can
    // override both.
    std::function<void(Inputs&)> change;
    Forms forms;
    long code;  // 0: OK
    std::vector<long> data;  // expected discrete data 0, 1, ... of an error
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

// The expected texts are literal pieces of the document, including attribute order and line
// breaks, so a change in the writer's layout has to be followed here.
std::vector<EdgeCase> EdgeCases() {
    const auto none = [](Inputs&) {};
    return {
        {"no factor: no FactorList", Kind::kCovariatesOnly, true, none, Forms::kGeneral, 0, {},
         {"<CovariateList>"}, {"<FactorList"}},
        {"no covariate: no CovariateList, no covariate statistics", Kind::kFactorsOnly, true, none, Forms::kGeneral, 0,
         {}, {"<FactorList>", "<UnivariateStats field=\"mpg\">"},
         {"<CovariateList", "<UnivariateStats field=\"disp\""}},
        {"importance list of another length: no importance at all", Kind::kFactorsAndCovariates, true,
         [](Inputs& in) { in.importance.pop_back(); }, Forms::kBoth, 0, {}, {"<MiningField name=\"cyl\"/>"},
         {"importance="}},
        {"importance outside [0, 1]: left out for that field only", Kind::kFactorsAndCovariates, true,
         [](Inputs& in) { in.importance[1] = 1.5; }, Forms::kBoth, 0, {},
         {"<MiningField importance=\"0.05\" name=\"cyl\"/>", "<MiningField name=\"gear\"/>",
          "<MiningField importance=\"0.15\" name=\"disp\"/>"},
         {}},
        {"no importance", Kind::kCovariatesOnly, true, [](Inputs& in) { in.importancePtr = nullptr; }, Forms::kGeneral,
         0, {}, {"<MiningField name=\"disp\"/>"}, {"importance="}},
        {"missing R-square: no r-squared, the counts still written", Kind::kCovariatesOnly, true,
         [](Inputs& in) { in.rSquare = AkMV::Missing(); }, Forms::kBoth, 0, {},
         {"adj-r-squared=", "numOfRecords=\"32\" numOfRecordsWeighted=\"32\" numOfPredictors=\"3\""},
         {" r-squared="}},
        {"ignored factor table: the dictionary's weighted count", Kind::kCovariatesOnly, true,
         [](Inputs& in) {
             // The dictionary says 40.5 and the frequency weight 29, so the number in the document
             // tells which source was used. With the factor table ignored it is 40.5.
             in.settings.SetIgnoreFillFactorTable(true);
             in.vars->SetWeightedCount(40.5);
             in.totalFreqWeight = 29.0;
         },
         Forms::kBoth, 0, {}, {"numOfRecordsWeighted=\"40.5\""}, {"numOfRecordsWeighted=\"29\""}},
        {"factor table used: the total frequency weight set", Kind::kCovariatesOnly, true,
         [](Inputs& in) {
             // The same two numbers as in the previous case but without the ignore flag, and now
             // 29 has to win.
             in.vars->SetWeightedCount(40.5);
             in.totalFreqWeight = 29.0;
         },
         Forms::kGeneral, 0, {}, {"numOfRecordsWeighted=\"29\""}, {}},
        {"default model identifier", Kind::kCovariatesOnly, true, none, Forms::kBoth, 0, {},
         {"<Extension extender=\"AkSuite\" name=\"modelID\" value=\"0\"/>"}, {}},
        {"model identifier set by the host", Kind::kCovariatesOnly, true, [](Inputs& in) { in.settings.SetModelID(7); },
         Forms::kBoth, 0, {}, {"<Extension extender=\"AkSuite\" name=\"modelID\" value=\"7\"/>"}, {}},
        {"factor continuous in the dictionary", Kind::kFactorsAndCovariates, true,
         [](Inputs& in) { in.vars = Variables(true); }, Forms::kBoth, ALMStatus::kInvalidFactorCategories, {kCyl}, {},
         {}},
        {"factor missing from the dictionary", Kind::kFactorsAndCovariates, true,
         [](Inputs& in) { in.vars = Variables(false, false); }, Forms::kBoth, ALMStatus::kNoMetadata, {kGear, 0}, {},
         {}},
        {"covariate not continuous", Kind::kCovariatesOnly, true,
         [](Inputs& in) {
             // A new dictionary in which disp is categorical. cyl is kept, although the model does
             // not use it, so that disp stays at index 2, the first value expected in the error
             // data.
             in.vars = std::make_unique<AkVarList>();
             in.vars->AddContVar("mpg", "", IAkVariable::TargetRole);
             in.vars->AddCatVar("cyl", "", kCylLevels, IAkVariable::InputRole);
             in.vars->AddCatVar("disp", "", std::vector<double>{1, 2}, IAkVariable::InputRole);
             in.vars->AddContVar("hp", "", IAkVariable::InputRole);
             in.vars->AddContVar("wt", "", IAkVariable::InputRole);
         },
         Forms::kBoth, ALMStatus::kNoMetadata, {kDisp, 0}, {}, {}},
        {"RegressionModel not asked for", Kind::kCovariatesOnly, true,
         [](Inputs& in) { in.settings.SetExportPMML(false); }, Forms::kRegression, ALMStatus::kRegModelNotRequested, {},
         {}, {}},
        {"one estimate fewer than parameters", Kind::kFactorsAndCovariates, true,
         [](Inputs& in) { in.estimates.pop_back(); }, Forms::kBoth, ALMStatus::kParameterCountMismatch, {}, {}, {}},
        {"one estimate more than parameters", Kind::kCovariatesOnly, false,
         [](Inputs& in) { in.estimates.push_back(1.0); }, Forms::kBoth, ALMStatus::kParameterCountMismatch, {}, {},
         {}},
        {"no parameters", Kind::kCovariatesOnly, true,
         [](Inputs& in) {
             // Both lists are emptied, so their sizes agree at 0. The export must still be refused
             // with the mismatch code.
             in.parameters.clear();
             in.estimates.clear();
         },
         Forms::kRegression, ALMStatus::kParameterCountMismatch, {}, {}, {}},
        {"factor-by-covariate parameter ends the table", Kind::kFactorByCovariate, true, none, Forms::kRegression, 0,
         {},
         {"<RegressionTable intercept=\"-1.25\">\n"
          "<NumericPredictor name=\"disp\" exponent=\"1\" coefficient=\"-0.75\"/>"
          "\n</RegressionTable>"},
         {"<CategoricalPredictor", "<NumericPredictor name=\"hp\""}},
        {"no intercept: 0 and the first parameter a predictor", Kind::kFactorsOnly, false, none, Forms::kRegression, 0,
         {},
         {"<RegressionTable intercept=\"0\">\n<CategoricalPredictor name=\"cyl\" value=\"4\" coefficient=\"-1.25\"/>"},
         {"<NumericPredictor"}},
    };
}

// Runs each case in the forms it names, with new inputs for each run because `change` alters them.
TEST(ALMPMMLExporterEdges, TableOfCases) {
    for (const EdgeCase& c : EdgeCases()) {
        for (Form form : {Form::kGeneral, Form::kRegression}) {
            // Skips a form when the case is restricted to the other one; kBoth passes both
            // conditions.
            if ((form == Form::kGeneral && c.forms == Forms::kRegression) ||
                (form == Form::kRegression && c.forms == Forms::kGeneral))
                continue;
            SCOPED_TRACE(std::string(c.name) +
                         (form == Form::kGeneral ? " (GeneralRegressionModel)" : " (RegressionModel)"));
            std::unique_ptr<Inputs> in = MakeInputs(c.kind, c.intercept);
            // Set before the change is applied, so that the case "RegressionModel not asked for"
            // can switch it off again.
            in->settings.SetExportPMML(form == Form::kRegression);
            c.change(*in);
            AkStatus status;
            const std::string document = Export(*in, form, status);
            if (c.code == 0) {
                EXPECT_TRUE(status.IsOK()) << status.GetErrorCode();
                // Asserted first, because an empty document would satisfy each text that is
                // expected to be absent.
                ASSERT_FALSE(document.empty());
            } else {
                EXPECT_TRUE(status.IsError());
                EXPECT_EQ(status.GetErrorCode(), c.code);
                // The discrete data name what the error is about. For the factor missing from the
                // dictionary they are 5, the index of gear, and 0. A case without listed data
                // checks none.
                for (std::size_t i = 0; i < c.data.size(); ++i)
                    EXPECT_EQ(status.GetDiscreteDatum(static_cast<unsigned>(i)), c.data[i]) << "datum " << i;
                // A refused export must leave the stream untouched, not end with half a document.
                EXPECT_EQ(document, "");
            }
            // The whole document is printed on a failure here, since the missing text alone does
            // not show what was written in its place.
            for (const std::string& text : c.present)
                EXPECT_NE(document.find(text), std::string::npos) << text << "\n" << document;
            for (const std::string& text : c.absent)
                EXPECT_EQ(document.find(text), std::string::npos) << text;
        }
    }
}

TEST(ALMPMMLExporterEdges, CovarianceOfAnotherSizeIsRefusedByBothForms) {
    for (Form form : {Form::kGeneral, Form::kRegression}) {
        std::unique_ptr<Inputs> in = MakeInputs(Kind::kCovariatesOnly, true);
        in->settings.SetExportPMML(form == Form::kRegression);
        auto exporter = MakeExporter(*in);
        // The four are the intercept, disp, hp and wt, so a matrix of size 3 is one short.
        const AkSymMatrix covariance(3, true);  // the model has 4 parameters
        std::ostringstream out;
        const AkStatus status =
            form == Form::kGeneral ? exporter->ExportPMML(out, &covariance)
                                   : exporter->ExportRegModelPMML(out, &covariance);
        EXPECT_EQ(status.GetErrorCode(), ALMStatus::kCovarianceWrongSize);
        EXPECT_TRUE(status.IsError());
        // The size is checked before the first output, so nothing has reached the stream.
        EXPECT_TRUE(out.str().empty());
    }
}

// Shows that an exporter's error is final: the following calls return the stored status and write
// nothing.
TEST(ALMPMMLExporterEdges, AnErrorStoredByOneExportIsAnsweredByTheNext) {
    std::unique_ptr<Inputs> in = MakeInputs(Kind::kCovariatesOnly, true);
    auto exporter = MakeExporter(*in);
    std::ostringstream first;
    // MakeInputs does not set the export flag, which is what makes this call fail.
    EXPECT_EQ(exporter->ExportRegModelPMML(first, nullptr).GetErrorCode(), ALMStatus::kRegModelNotRequested);
    // The general form alone would succeed on these inputs; after the error it writes nothing.
    std::ostringstream second;
    const AkStatus status = exporter->ExportPMML(second, nullptr);
    EXPECT_TRUE(status.IsError());
    EXPECT_EQ(status.GetErrorCode(), ALMStatus::kRegModelNotRequested);
    EXPECT_TRUE(first.str().empty());
    EXPECT_TRUE(second.str().empty());
    // The cause is removed here, and the exporter sees the changed settings, yet the third call
    // still gives the old error. A new attempt needs a new exporter.
    in->settings.SetExportPMML(true);
    std::ostringstream third;
    EXPECT_EQ(exporter->ExportRegModelPMML(third, nullptr).GetErrorCode(), ALMStatus::kRegModelNotRequested);
    EXPECT_TRUE(third.str().empty());
}

TEST(ALMPMMLExporterEdges, ACovarianceOfTheRightSizeWritesPCovMatrixBeforeParamMatrix) {
    std::unique_ptr<Inputs> in = MakeInputs(Kind::kCovariatesOnly, true);
    auto exporter = MakeExporter(*in);
    AkSymMatrix covariance(4, true);
    // Fills the diagonal with 0.25, 0.5, 0.75 and 1.0, one variance per parameter.
    for (int i = 0; i < 4; ++i)
        covariance.SetElem(i, i, 0.25 * (i + 1));
    std::ostringstream out;
    ASSERT_TRUE(exporter->ExportPMML(out, &covariance).IsOK());
    const std::string document = out.str();
    const std::size_t pcov = document.find("<PCovMatrix type=\"model\">");
    ASSERT_NE(pcov, std::string::npos);
    // The elements must follow the order PPMatrix, PCovMatrix, ParamMatrix. If PPMatrix were
    // absent, its search would give npos, which is not smaller than `pcov`, and the check would
    // fail.
    EXPECT_LT(document.find("</PPMatrix>"), pcov);
    EXPECT_LT(pcov, document.find("<ParamMatrix>"));
}

TEST(ALMPMMLExporterEdges, DisplayListsTheWritersState) {
    std::unique_ptr<Inputs> in = MakeInputs(Kind::kCovariatesOnly, true);
    auto exporter = MakeExporter(*in);
    std::ostringstream out;
    // The export comes first because the expected text includes the line about the finished
    // consistency check.
    ASSERT_TRUE(exporter->ExportPMML(out, nullptr).IsOK());
    const std::string text = displaytest::Captured([&] { exporter->Display(); });
    const char* const order[] = {"ALMPMMLExporter display start", "Metadata for PMML:", "Model is ALM", "Factors:",
                                 "Covariates:", "Number of parameters", "Parameter estimates",
                                 "Parameter redundancy indicators", "Consistency has been checked",
                                 "Error code in status", "ALMPMMLExporter display end"};
    // Each search starts where the previous text was found, so the entries must appear in this
    // order; other text may stand between them.
    std::size_t at = 0;
    for (const char* line : order) {
        const std::size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << text;
        at = found;
    }
}

}  // namespace almpmml_exporter_test
