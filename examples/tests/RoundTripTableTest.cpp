// Every builder that writes PMML, read back: each row of the table fits a model on a small data
// set of testdata/, writes its PMML document, validates it against the PMML schema of its version
// (when xmllint is installed), reads it back through the scoring core's model factory and the
// plug-in that serves its model element, scores every training record and compares each answer
// with the builder's own scoring of the same record: numbers to 1e-12 relative (to the larger of
// 1 and the value), classes exactly, class probabilities to 1e-12, association rules as the same
// multiset of consequents with their confidences. A record the builder refuses to score must not
// be scored through the document either (an error, or a missing prediction).
//
// A row whose document meets a known fault is kept in the table and skipped with a message naming
// the fault; a document no plug-in reads (the sequence builder's) is validated, then skipped.
//
// The libraries keep quiet: with the display stream pointed at a buffer, neither the fit nor the
// scoring writes anything to standard output (caught at the file descriptor, so that printf and
// std::cout alike are seen).
#include "DataTable.h"

#include "apriorifit/AprioriAssociationAlgorithm.h"
#include "apriorifit/AprioriSettings.h"
#include "assoceval/AssocRuleDescriptor.h"
#include "assocbase/AssociationRule.h"
#include "assocbase/ItemSet.h"
#include "assocbase/SetDictionary.h"
#include "autolinfit/component/ALMAlgorithm.h"
#include "autolinfit/component/ALMFactory.h"
#include "carmafit/CarmaAssociationAlgorithm.h"
#include "carmafit/CarmaSettings.h"
#include "carmafit/HostInterfaces.h"
#include "genlinfit/GZLAlgorithm.h"
#include "genlinfit/GZLConst.h"
#include "genlinfit/GZLFactory.h"
#include "genlinfit/GZLScore.h"
#include "genlinfit/GZLScoreStats.h"
#include "genlinfit/GZLSettings.h"
#include "glmmfit/estimation/GLMMAlgorithm.h"
#include "glmmfit/estimation/GLMMFactory.h"
#include "glmmfit/settings/GLMMConst.h"
#include "glmmfit/settings/GLMMSettingsGenerator.h"
#include "lsqcore/AkLogRegSettings.h"
#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkRegFactory.h"
#include "lsqcore/AkRegSettings.h"
#include "lsqcore/AkRegrPMMLWriter.h"
#include "lsqcore/IAkRegComponent.h"
#include "lsqcore/IAkRegOutputStats.h"
#include "neuralfit/training/MLPFactory.h"
#include "neuralfit/training/RBFFactory.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"
#include "seqbase/Sequence.h"
#include "seqcarmafit/CarmaSequentialAlgorithm.h"
#include "seqcarmafit/SeqCarmaSettings.h"
#include "seqcarmafit/SeqHostInterfaces.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/Record.h"
#include "statbase/loading/AkDynamicLoadedLibrary.h"
#include "statbase/protocol/IAkAlgorithm.h"
#include "statbase/protocol/IAkFactory.h"
#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkContVar.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkEncoder.h"
#include "statbase/variables/IAkVariable.h"
#include "statbase/xml/AkXMLFormat.h"
#include "treecommon/EnvironmentSettings.h"
#include "treecommon/SystemMissing.h"
#include "treeinput/TreeInputAdapter.h"
#include "treemeta/Encoder.h"
#include "treemeta/ModelMetadata.h"
#include "treesettings/AlgSettings.h"
#include "treesettings/NodeImp.h"
#include "treexml/PMMLOutputAdapter.h"

#include "BuildSettingsDocument.h"
#include "DescriptorCapture.h"
#include "SchemaLint.h"
#include "TreeScratchDir.h"
#include "VariantRecordSource.h"
#include "ScopedLocale.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace round_trip_table_test {

namespace Score = AkVelmoraScore_820;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkXML_820::AkVarList;
using AkXML_820::IAkVariable;
using roundtrip::DataTable;

// Both roads evaluate the same model from the same numbers; a document writes them with 15 or
// more significant digits, so scores agree to about 1e-14 relative. 1e-12 leaves room for the
// differing orders of the sums.
constexpr double kTolerance = 1e-12;

// The name in Fitted::schema is appended directly, so the closing slash is needed.
const std::string kSchemaDir = std::string(AK_TESTDATA_DIR) + "/../foundation/statbase/tests/data/schemas/";

// --- what a row hands to the driver --------------------------------------------------------------

// One field of a record as the plug-in is given it.
struct Field {
    std::string name;
    // Selects which of s and x the driver reads when the field is not missing.
    bool text = false;
    std::string s;
    double x = 0.0;
    // Tested before text by the driver: a missing field becomes the system-missing number whatever
    // its column's type, and s and x are ignored.
    bool missing = false;
};

// The builder's answer for one record.
struct Answer {
    // Decides which of the other members the driver compares. For kRefused it compares none and
    // only requires that the document gives no usable prediction.
    enum Kind { kValue, kClass, kRules, kRefused } kind = kValue;
    double value = 0.0;                                  // kValue
    std::string category;                                // kClass
    // A negative index means that the prediction's text is compared with category; from 0 on, the
    // prediction's number is compared with the index instead and category only labels the failure
    // message.
    double categoryIndex = -1.0; // kClass, >= 0: the prediction is the category's index in the target's values
    std::vector<std::pair<std::string, double>> shares;  // kClass: probability per category (may be empty)
    std::multiset<std::pair<std::string, double>> rules; // kRules: consequent texts and confidence
};

// What a fit function leaves for the driver. Entry r of records and entry r of answers describe
// the same training record, so a fit must push to both together; the driver asserts equal sizes
// before it walks them.
struct Fitted {
    std::string document;
    std::string unread;  // non-empty: why no plug-in reads the document (it is only validated)
    // The driver puts the 4.1 schema here before it calls the fit, so a fit sets it only when its
    // document follows another version, as the association and sequence rows do.
    std::string schema;  // file of the schemas folder
    // The factory is asked for this element alone, so it has to match the model element the
    // builder wrote.
    std::string element; // model element the factory is asked for
    std::vector<std::vector<Field>> records;
    std::vector<Answer> answers;
};

// One table serves two suites, and the locale suite calls fit twice for one row, so a fit must
// build everything anew from its files and keep nothing between calls. The fits return void
// because the ASSERT macros leave the function with a plain return.
struct Row {
    const char* name;
    std::function<void(Fitted&)> fit; // fills the fit; test failures end the row
    const char* knownFault = nullptr; // non-null: skipped with this message
};

Field Num(const std::string& name, double x) { return {name, false, std::string(), x}; }
Field Text(const std::string& name, const std::string& s) { return {name, true, s, 0.0}; }
// Carries only the name. The driver turns it into a system-missing number, also when the column
// holds texts.
Field MissingField(const std::string& name) { return {name, false, std::string(), 0.0, true}; }

// The plug-in's record of a table row: numbers as numbers, text columns as their texts.
std::vector<Field> TableFields(const DataTable& t, std::size_t row) {
    // The whole row is handed over, the target column included; the model looks up its inputs by
    // name. Text cells go as level texts and not as codes, so a document that named its categories
    // in the wrong order would give other scores than the builder.
    std::vector<Field> fields;
    for (std::size_t c = 0; c < t.names.size(); ++c) {
        if (t.IsText(c))
            fields.push_back(Text(t.names[c], t.levels[c][static_cast<std::size_t>(t.coded[row][c])]));
        else
            fields.push_back(Num(t.names[c], t.raw[row][c]));
    }
    return fields;
}

// Cell i of the builder's record is column i of the given row. It must have the layout the fit was
// trained on, since the settings refer to columns by position.
AkCommon_820::Record BuilderRecord(const std::vector<double>& v) {
    AkCommon_820::Record r(static_cast<int>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) r[static_cast<int>(i)] = v[i];
    return r;
}

std::string Testdata(const std::string& name) { return std::string(AK_TESTDATA_DIR) + "/" + name; }

// --- the general linear, multinomial logistic and generalized linear models --------------------

// The regression factory's component fitted on the table, its document and its scores: the
// linear predictor of the general linear model, the category and its probabilities of the
// multinomial logistic model.
void FitRegFactory(Fitted& f, ReVero_820::AkRegSettings& settings, const DataTable& t, bool categorical) {
    // The caller has filled the settings with column positions of t. The component is trained on
    // the coded rows, where a text cell is its level's index, and the same component then gives
    // both the document and the expected scores.
    ReVero_820::AkRegFactory factory;
    std::unique_ptr<ReVero_820::IAkRegComponent> component(factory.CreateRegAlgorithm(settings));
    ASSERT_NE(component, nullptr) << factory.GetStatus().GetErrorCode();
    aktest::VectorRecordSource source(t.coded);
    source.NewPass();
    ASSERT_FALSE(component->BuildModel(source).IsError());
    // Nothing here deletes stats, which the component hands out; the component therefore stays
    // alive until the writer is done with them.
    ReVero_820::IAkRegOutputStats* stats = nullptr;
    ASSERT_FALSE(component->GetOutputStats(stats).IsError());
    ASSERT_NE(stats, nullptr);
    const AkVarList vars = roundtrip::Variables(t, settings.GetDependent());
    // The constructor has no return value, so a failure in it shows in GetStatus and has to be
    // checked before WriteDocument is called.
    const ReVero_820::AkRegrPMMLWriter writer(settings, vars, *stats);
    ASSERT_FALSE(writer.GetStatus().IsError());
    std::ostringstream out;
    ASSERT_FALSE(writer.WriteDocument(out, "round trip").IsError());
    f.document = out.str();
    f.element = "GeneralRegressionModel";
    const std::size_t dependent = static_cast<std::size_t>(settings.GetDependent());
    for (std::size_t r = 0; r < t.coded.size(); ++r) {
        // Starts as missing and not as 0, so that a score left unset could not pass for a real
        // prediction of zero.
        double predicted = AkMV::Missing();
        std::vector<double> probabilities;
        ASSERT_FALSE(component->Score(BuilderRecord(t.coded[r]), predicted, probabilities).IsError()) << r;
        Answer a;
        if (categorical) {
            a.kind = Answer::kClass;
            // The prediction is an index into the dependent's levels: 2 names the third level.
            // Probability k belongs to level k in the same order, so both lookups depend on the
            // coding that the training rows used.
            a.category = t.levels[dependent][static_cast<std::size_t>(predicted)];
            for (std::size_t k = 0; k < probabilities.size(); ++k)
                a.shares.emplace_back(t.levels[dependent][k], probabilities[k]);
        } else {
            // For a continuous dependent the prediction itself is compared, and the probabilities
            // are left aside.
            a.value = predicted;
        }
        f.records.push_back(TableFields(t, r));
        f.answers.push_back(a);
    }
}

// Sepal.Length on Species, Petal.Width and their product, so that the document must carry a
// separate slope per species besides the main effects.
void GeneralLinearIris(Fitted& f) {
    const DataTable t = roundtrip::ReadTable(Testdata("iris.csv"));
    const int y = t.Column("Sepal.Length"), species = t.Column("Species"), width = t.Column("Petal.Width");
    ReVero_820::AkRegSettings s;
    s.SetDependent(y);
    s.AddFactor(species, static_cast<int>(t.levels[static_cast<std::size_t>(species)].size()));
    s.AddCovariate(width);
    // The positions of the predictors, factors before covariates. In the effects of this table the
    // two numbers passed with slots are the counts of factors and covariates in it: (1, 1) here,
    // (0, 2) for two covariates, (2, 0) for two factors.
    const std::vector<int> slots = {species, width};
    ReVero_820::AkModelEffect a(1, 1, &slots), b(1, 1, &slots), ab(1, 1, &slots);
    a.AddNewFactor(species, false);
    b.AddCovariate(width);
    // Adding the factor and the covariate to one effect makes it their interaction; a and b hold
    // one predictor apiece and are the main effects.
    ab.AddNewFactor(species, false);
    ab.AddCovariate(width);
    s.AddModelEffect(a);
    s.AddModelEffect(b);
    s.AddModelEffect(ab);
    FitRegFactory(f, s, t, false);
}

// Species on the two sepal measurements, main effects only. The petal columns are still in the
// records given to the document, which must not be disturbed by fields its model does not use.
void MultinomialLogisticIris(Fitted& f) {
    const DataTable t = roundtrip::ReadTable(Testdata("iris.csv"));
    const int species = t.Column("Species");
    ReVero_820::AkLogRegSettings s;
    s.SetDependent(species);
    // The reference category is given as -1, which stands for the last one; the second argument is
    // the number of levels the dependent has in the table.
    s.SetDependentRefCat(-1, static_cast<int>(t.levels[static_cast<std::size_t>(species)].size()));
    const std::vector<int> slots = {t.Column("Sepal.Length"), t.Column("Sepal.Width")};
    std::vector<ReVero_820::AkModelEffect> effects;
    // One pass per covariate registers the column and gives it an effect of its own, so there is
    // no interaction term.
    for (int x : slots) {
        s.AddCovariate(x);
        ReVero_820::AkModelEffect e(0, 2, &slots);
        e.AddCovariate(x);
        s.AddModelEffect(e);
    }
    // The last argument is true because the dependent is a category: the answers become classes
    // with probabilities instead of numbers.
    FitRegFactory(f, s, t, true);
}

// tension (L, M, H; H the reference) on wool and breaks: a factor among the predictors of a
// multinomial logistic regression.
void MultinomialLogisticWarpbreaks(Fitted& f) {
    const DataTable t = roundtrip::ReadTable(Testdata("warpbreaks.csv"));
    const int tension = t.Column("tension"), wool = t.Column("wool"), breaks = t.Column("breaks");
    ReVero_820::AkLogRegSettings s;
    s.SetDependent(tension);
    s.SetDependentRefCat(-1, static_cast<int>(t.levels[static_cast<std::size_t>(tension)].size()));
    // A factor is registered with its number of levels, since the coded rows carry only the
    // indices 0 to that number minus 1.
    s.AddFactor(wool, static_cast<int>(t.levels[static_cast<std::size_t>(wool)].size()));
    s.AddCovariate(breaks);
    const std::vector<int> slots = {wool, breaks};
    ReVero_820::AkModelEffect a(1, 1, &slots), b(1, 1, &slots);
    a.AddNewFactor(wool, false);
    b.AddCovariate(breaks);
    s.AddModelEffect(a);
    s.AddModelEffect(b);
    FitRegFactory(f, s, t, true);
}

// breaks on wool, tension and their interaction: two factors of a general linear model.
void GeneralLinearWarpbreaks(Fitted& f) {
    // Both predictors are text columns, so the linear predictor is made of indicator terms alone
    // and the answers depend on the document matching level texts to parameters.
    const DataTable t = roundtrip::ReadTable(Testdata("warpbreaks.csv"));
    const int wool = t.Column("wool"), tension = t.Column("tension");
    ReVero_820::AkRegSettings s;
    s.SetDependent(t.Column("breaks"));
    s.AddFactor(wool, static_cast<int>(t.levels[static_cast<std::size_t>(wool)].size()));
    s.AddFactor(tension, static_cast<int>(t.levels[static_cast<std::size_t>(tension)].size()));
    const std::vector<int> slots = {wool, tension};
    ReVero_820::AkModelEffect a(2, 0, &slots), b(2, 0, &slots), ab(2, 0, &slots);
    a.AddNewFactor(wool, false);
    b.AddNewFactor(tension, false);
    // Two factors in one effect: the interaction, with a cell per pair of a wool and a tension.
    ab.AddNewFactor(wool, false);
    ab.AddNewFactor(tension, false);
    s.AddModelEffect(a);
    s.AddModelEffect(b);
    s.AddModelEffect(ab);
    FitRegFactory(f, s, t, false);
}

// A GZLM fit through the factory, written with the covariance of the estimates; scored as the
// mean (kValue) or, for a binary target, as the category probabilities.
void FitGzlm(Fitted& f, const DataTable& t,
             const std::function<void(GZLM_NAMESPACE_800::GZLSettings&, std::vector<int>&)>& setup, bool binary) {
    using namespace GZLM_NAMESPACE_800;
    // The setup callback fills the settings and the list of predictor columns. What is set after
    // it, the fixed scale and the tight convergence criterion, holds for both models whatever the
    // callback chose.
    GZLSettings settings;
    std::vector<int> slots;
    setup(settings, slots);
    settings.SetScaleType(GZLConst_800::SCALE_FIXED);
    settings.SetParamEstConCriterion(1e-12);
    GZLFactory factory;
    std::unique_ptr<IGZLAlgorithm> created(factory.CreateAlgorithm(settings, false));
    // The calls below are made on the concrete class. The cast gives null both when the factory
    // refused the settings and when it made another class, and created remains the owner either
    // way.
    auto* algorithm = dynamic_cast<GZLAlgorithm*>(created.get());
    ASSERT_NE(algorithm, nullptr) << "the settings were refused";
    // slots has been filled by the callback at this point; both callers list two columns.
    algorithm->SetNumOfPredictors(static_cast<int>(slots.size()));
    aktest::VectorRecordSource source(t.coded);
    ASSERT_FALSE(algorithm->BuildModel(source).IsError());
    const AkVarList vars = roundtrip::Variables(t, settings.GetDependent());
    std::ostringstream out;
    ASSERT_FALSE(algorithm->ExportPMML(vars, out, true, nullptr).IsError());
    f.document = out.str();
    f.element = "GeneralRegressionModel";
    GZLScoreStats scored(GZLConst_800::MODEL_GZLM);
    // Asks for the mean prediction only, which is the one value read from scored afterwards.
    const long types = GZLScore::kMEANPRED;
    const std::size_t dependent = static_cast<std::size_t>(settings.GetDependent());
    for (std::size_t r = 0; r < t.coded.size(); ++r) {
        ASSERT_FALSE(algorithm->Score(BuilderRecord(t.coded[r]), scored, &types).IsError()) << r;
        Answer a;
        if (binary) {
            // The mean is the probability of the category other than the reference (the last).
            const double event = scored.GetMEANPRED();
            a.kind = Answer::kClass;
            // Level 0 wins only above 0.5, and an exact 0.5 goes to the reference. A mean of 0.7
            // gives level 0 with shares 0.7 and 0.3. This holds for a target of exactly two levels
            // with the last as reference.
            a.category = t.levels[dependent][event > 0.5 ? 0 : 1];
            a.shares = {{t.levels[dependent][0], event}, {t.levels[dependent][1], 1.0 - event}};
        } else {
            a.value = scored.GetMEANPRED();
        }
        f.records.push_back(TableFields(t, r));
        f.answers.push_back(a);
    }
}

// Counts of breaks on two factors and their interaction. The answer is the mean after the inverse
// of the log link, not the linear predictor, so the document's link function is part of the
// comparison.
void GzlmPoissonWarpbreaks(Fitted& f) {
    const DataTable t = roundtrip::ReadTable(Testdata("warpbreaks.csv"));
    FitGzlm(
        f, t,
        [&](GZLM_NAMESPACE_800::GZLSettings& s, std::vector<int>& slots) {
            // The lambda runs inside the FitGzlm call, while t is alive, so capturing by reference
            // is enough.
            const int wool = t.Column("wool"), tension = t.Column("tension");
            s.SetDependent(t.Column("breaks"));
            s.AddFactor(wool, static_cast<int>(t.levels[static_cast<std::size_t>(wool)].size()));
            s.AddFactor(tension, static_cast<int>(t.levels[static_cast<std::size_t>(tension)].size()));
            s.SetDistType(AkConst::DIST_POISSON);
            s.SetLinkType(AkConst::LINK_LOG);
            s.SetInterceptUse(true);
            // Filled before the effects are built, because they are given its address. It is
            // FitGzlm's own vector, which counts the predictors from it once the callback has
            // returned.
            slots = {wool, tension};
            ReVero_820::AkModelEffect w(2, 0, &slots), te(2, 0, &slots), wt(2, 0, &slots);
            w.AddNewFactor(wool, false);
            te.AddNewFactor(tension, false);
            wt.AddNewFactor(wool, false);
            wt.AddNewFactor(tension, false);
            s.AddModelEffect(w);
            s.AddModelEffect(te);
            s.AddModelEffect(wt);
        },
        false);
}

// wool (A, B; B the reference) on tension and breaks, binomial logit.
void GzlmBinaryLogitWarpbreaks(Fitted& f) {
    const DataTable t = roundtrip::ReadTable(Testdata("warpbreaks.csv"));
    FitGzlm(
        f, t,
        [&](GZLM_NAMESPACE_800::GZLSettings& s, std::vector<int>& slots) {
            const int tension = t.Column("tension"), breaks = t.Column("breaks");
            s.SetDependent(t.Column("wool"));
            // The reference is the last level, wool B. FitGzlm relies on this when it reads the
            // mean as the probability of level 0; with another reference its classes and shares
            // would be swapped.
            s.SetDependentRefCateg(-1);
            s.AddFactor(tension, static_cast<int>(t.levels[static_cast<std::size_t>(tension)].size()));
            s.AddCovariate(breaks);
            s.SetDistType(AkConst::DIST_BINOMIAL);
            s.SetLinkType(AkConst::LINK_LOGIT);
            s.SetInterceptUse(true);
            // A factor and a covariate in this order, which the (1, 1) of the effects below
            // repeats.
            slots = {tension, breaks};
            ReVero_820::AkModelEffect a(1, 1, &slots), b(1, 1, &slots);
            a.AddNewFactor(tension, false);
            b.AddCovariate(breaks);
            s.AddModelEffect(a);
            s.AddModelEffect(b);
        },
        true);
}

// --- the mixed model ---------------------------------------------------------------------------

// A mixed model of a build-settings document of testdata/settings over a CSV file of testdata/
// (sleepstudy: Reaction ~ Days with a random intercept and slope by Subject, the settings of the
// mixed-model demo; cbpp: binomial events out of trials by period with a random intercept by
// herd). The document holds the fixed part, scored as the builder's marginal mean (for an
// events/trials model, the expected events of the record).
void FitMixed(Fitted& f, const char* settingsFile, const char* dataFile) {
    using namespace AkGLMM_800;
    // The steps depend on one another: the settings document is read, ParseRequiredVars supplies
    // the variables with their encoders, the rows are coded by these, the record count is entered,
    // and only then are the model settings generated from the variables.
    settingsdocument::SettingsDocument doc =
        settingsdocument::ReadSettingsDocumentFile(Testdata(std::string("settings/") + settingsFile));
    // The message is evaluated only when the assertion fails, so front() is called only on a list
    // that has an entry.
    ASSERT_TRUE(doc.errors.empty()) << doc.errors.front();
    GLMMSettingsGenerator generator(doc.settings);
    ASSERT_FALSE(generator.ParseRequiredVars(doc.vars).IsError());
    const DataTable t = roundtrip::ReadTable(Testdata(dataFile));
    // The records in the order of the settings' fields, each coded by its encoder.
    std::vector<std::vector<double>> rows;
    // Entry v is the table column of settings variable v. The settings may list their fields in
    // another order than the CSV file, and may leave columns out.
    std::vector<std::size_t> at;
    for (int v = 0; v < doc.vars.Size(); ++v) {
        const int c = t.Column(doc.vars.GetVarAt(v)->GetVariableName());
        // Column answers an unknown name with a negative number; cast to size_t it would be a huge
        // index.
        ASSERT_GE(c, 0);
        at.push_back(static_cast<std::size_t>(c));
    }
    for (const std::vector<double>& raw : t.raw) {
        std::vector<double> row;
        for (std::size_t v = 0; v < at.size(); ++v) {
            const AkXML_820::IAkEncoder* encoder = doc.vars.GetEncoderAt(static_cast<int>(v));
            // Only a categorical encoder for numbers that already knows categories codes the cell.
            // A field without an encoder, or one whose encoder has no categories, goes in as its
            // raw number.
            const bool coded = encoder != nullptr &&
                               encoder->GetEncoderType() == AkXML_820::IAkEncoder::CatNumEncoderType &&
                               encoder->GetNumberOfCategories() > 0;
            row.push_back(coded ? encoder->EncodeConst(raw[at[v]]) : raw[at[v]]);
        }
        rows.push_back(row);
    }
    // The record count is entered in a copy, and it is this copy that the settings and the
    // algorithm are made from; doc.vars keeps the state in which the rows were coded.
    AkVarList vars(doc.vars);
    vars.SetUnWeightedCount(static_cast<double>(rows.size()));
    ASSERT_FALSE(generator.GenerateGLMMSettings(vars).IsError());
    GLMMSettings settings = generator.GetGLMMSettings();
    GLMMFactory factory;
    std::unique_ptr<AkCommon_820::IAkAlgorithm> made(factory.CreateAkAlgorithm(settings, vars));
    auto* algorithm = dynamic_cast<GLMMAlgorithm*>(made.get());
    ASSERT_NE(algorithm, nullptr) << factory.GetStatus().GetErrorCode();
    // One score type is asked for, so Score answers one value per record. The size check in the
    // loop makes sure that values[0] is this mean.
    algorithm->SetCompScoreTypes({GLMMConst_800::SCORE_MQL_MEANPRED});
    aktest::VectorRecordSource source(rows);
    ASSERT_FALSE(algorithm->BuildModel(source, nullptr).IsError());
    std::ostringstream out;
    ASSERT_FALSE(algorithm->ExportModel(out, nullptr).IsError());
    f.document = out.str();
    f.element = "GeneralRegressionModel";
    std::vector<std::vector<double>> lists;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::vector<double> values;
        ASSERT_FALSE(algorithm->Score(BuilderRecord(rows[r]), values, lists).IsError()) << r;
        ASSERT_EQ(values.size(), 1u);
        Answer a;
        a.value = values[0];
        // The builder scored the coded row in settings order, the document gets the table's row by
        // field name. Index r means the same record in both, as one coded row was made for each
        // raw one.
        f.records.push_back(TableFields(t, r));
        f.answers.push_back(a);
    }
}

// --- automatic linear modeling -----------------------------------------------------------------

// mpg of mtcars on the other columns (cyl and gear numeric categorical), forward stepwise; with
// withId the car's name is the record identifier. regressionModel asks for the RegressionModel
// form of the document.
void FitAlm(Fitted& f, bool withId, bool regressionModel) {
    using namespace AkALM_820;
    // Naming cyl and gear here makes the reader keep their distinct numbers in numericLevels,
    // which the loop below uses to tell a numeric category from a continuous column.
    const DataTable t = roundtrip::ReadTable(Testdata("mtcars.csv"), {"cyl", "gear"});
    const std::vector<std::string> inputs = {"cyl", "disp", "hp", "drat", "wt", "qsec", "vs", "am", "gear", "carb"};
    std::vector<std::string> fields;
    // The identifier comes first, so with it the other cells of a row move up by one. Nothing
    // below counts cells by hand: the rows and the variable list grow in the same loop.
    if (withId) fields.push_back("model");
    fields.push_back("mpg");
    fields.insert(fields.end(), inputs.begin(), inputs.end());
    AkVarList vars;
    // The rows are filled column by column: a field adds its variable and then one cell to each
    // row, which keeps cell i of a row and variable i of vars together.
    std::vector<std::vector<double>> rows(t.raw.size());
    for (const std::string& name : fields) {
        const std::size_t c = static_cast<std::size_t>(t.Column(name));
        if (name == "model") {
            // The sorted copy has another order than the table's levels, so the table's code
            // cannot be used as it is. The code is turned back into the car's name, and the
            // variable's encoder gives the name its index in the sorted list.
            std::vector<std::string> names = t.levels[c];
            std::sort(names.begin(), names.end());
            const int i = vars.AddCatVar(name, name, names, IAkVariable::RecordIDRole);
            for (std::size_t r = 0; r < rows.size(); ++r)
                rows[r].push_back(
                    vars.GetEncoderAt(i)->EncodeConst(t.levels[c][static_cast<std::size_t>(t.coded[r][c])]));
        } else if (!t.numericLevels[c].empty()) {
            // The categories are the numbers themselves, and the encoder maps a raw value such as
            // 6 cylinders to its category's code.
            const int i = vars.AddCatVar(name, name, t.numericLevels[c], IAkVariable::InputRole);
            for (std::size_t r = 0; r < rows.size(); ++r)
                rows[r].push_back(vars.GetEncoderAt(i)->EncodeConst(t.raw[r][c]));
        } else {
            // A continuous variable is declared with its range, here the smallest and largest
            // value of the column; the first record starts both, so the table must not be empty.
            double lo = t.raw[0][c], hi = lo;
            for (const auto& raw : t.raw) {
                lo = std::min(lo, raw[c]);
                hi = std::max(hi, raw[c]);
            }
            vars.AddContVar(name, name, lo, hi,
                            name == "mpg" ? IAkVariable::TargetResponseRole : IAkVariable::InputRole, false, 0);
            for (std::size_t r = 0; r < rows.size(); ++r) rows[r].push_back(t.raw[r][c]);
        }
    }
    // No record carries a weight, so the weighted and the unweighted count are both the number of
    // rows.
    vars.SetUnWeightedCount(static_cast<double>(rows.size()));
    vars.SetWeightedCount(static_cast<double>(rows.size()));
    // These settings are a tree of named values, not a class of their own; the field names in it
    // are those given to vars above.
    AkXML_820::AkSettings tree;
    tree.AddSetting("TargetField", std::string("mpg"), true);
    tree.AddSetting("InputFieldList", inputs, true);
    tree.AddSetting("Intercept", 1.0, true);
    tree.AddSetting("VarSelectionMethod", std::string("forwardStepwise"), true);
    tree.AddSetting("CriteriaForForwardStepwise", std::string("FStatistics"), true);
    ALMFactory factory;
    std::unique_ptr<AkCommon_820::IAkAlgorithm> made(factory.CreateAkAlgorithm(tree, vars));
    auto* algorithm = dynamic_cast<ALMAlgorithm*>(made.get());
    ASSERT_NE(algorithm, nullptr) << factory.GetStatus().GetErrorCode();
    aktest::VectorRecordSource source(rows);
    ASSERT_FALSE(algorithm->BuildModel(source, nullptr).IsError());
    // Set after the build and before the export: it changes the form of the document, not the
    // fitted model. The two forms can therefore be held against the same kind of answers.
    algorithm->GetALMSettings().SetExportPMML(regressionModel);
    std::ostringstream out;
    ASSERT_FALSE(algorithm->ExportModel(out, nullptr).IsError());
    f.document = out.str();
    // The factory knows the two forms by different element names, so the name has to change
    // together with the export form.
    f.element = regressionModel ? "RegressionModel" : "GeneralRegressionModel";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::vector<double> values;
        std::vector<std::vector<double>> lists;
        ASSERT_FALSE(algorithm->Score(BuilderRecord(rows[r]), values, lists).IsError()) << r;
        ASSERT_FALSE(values.empty());
        Answer a;
        // The first value is the prediction of mpg. Further values and the lists are not compared.
        a.value = values[0];
        f.records.push_back(TableFields(t, r));
        f.answers.push_back(a);
    }
}

// --- neural networks ---------------------------------------------------------------------------

// A target of a CSV file of testdata/ on numeric inputs (the host's dictionary with their means,
// standard deviations and ranges), a perceptron or a radial basis function network. A text target
// is scored as the class and the output units' probabilities, a numeric one as the prediction.
// With update the trained network is updated once more on the same records (for a perceptron a
// gradient-descent update, which prints the network's weights to the display stream).
void FitNeural(Fitted& f, const char* file, const char* targetName, const std::vector<std::string>& inputs,
               bool perceptron, bool blanks = false, bool update = false) {
    using namespace AkNeural_820;
    // The dictionary, the rows, the blank pattern and the scoring input all follow the order of
    // the given input names, with the target as the last cell of a row.
    const DataTable t = roundtrip::ReadTable(Testdata(file));
    AkVarList dictionary;
    std::vector<std::vector<double>> rows(t.raw.size());
    const double n = static_cast<double>(t.raw.size());
    const int targetColumn = t.Column(targetName);
    ASSERT_GE(targetColumn, 0);
    const std::size_t target = static_cast<std::size_t>(targetColumn);
    // The type of the target column alone decides between classification and regression; no
    // argument says which is wanted.
    const bool categorical = t.IsText(target);
    double targetMean = 0.0, targetSd = 1.0;
    // With the target behind the inputs, cells 0 to width - 1 of a row are the network's input as
    // they stand, which the scoring loop uses.
    std::vector<std::string> fields = inputs;
    fields.push_back(targetName);
    for (const std::string& name : fields) {
        const int column = t.Column(name);
        ASSERT_GE(column, 0) << name;
        const std::size_t c = static_cast<std::size_t>(column);
        if (c == target && categorical) {
            const int i = dictionary.AddCatVar(name, "", t.levels[c], IAkVariable::TargetRole);
            dictionary.GetVarAt(i)->SetVariableStorage(IAkVariable::StringStorage);
            // The target's cell is its level index, in the order in which the levels were given to
            // the dictionary. The output units are read back in that order.
            for (std::size_t r = 0; r < rows.size(); ++r) rows[r].push_back(t.coded[r][c]);
            continue;
        }
        // Range, mean and standard deviation come from the complete column, also when some of its
        // cells are blanked further down, so the blanks do not change the scaling the host hands
        // over.
        double sum = 0, lo = t.raw[0][c], hi = lo;
        for (const auto& raw : t.raw) {
            sum += raw[c];
            lo = std::min(lo, raw[c]);
            hi = std::max(hi, raw[c]);
        }
        // The sum of squared distances from the mean, divided by n - 1 below: the sample standard
        // deviation, which needs at least two records.
        double squares = 0;
        for (const auto& raw : t.raw) squares += (raw[c] - sum / n) * (raw[c] - sum / n);
        const int i = dictionary.AddContVar(name, "", lo, hi,
                                            c == target ? IAkVariable::TargetRole : IAkVariable::InputRole, false, 0);
        // The index was just returned by AddContVar, so the entry is a continuous variable and can
        // take a mean and a standard deviation.
        auto* v = static_cast<AkXML_820::AkContVar*>(dictionary.GetVarAt(i));
        v->SetMean(sum / n);
        v->SetStdDev(std::sqrt(squares / (n - 1)));
        v->SetVariableStorage(IAkVariable::RealStorage);
        // Kept to undo the standardization when scoring. With a mean of 20 and a deviation of 6,
        // an output of 0.5 stands for 20 + 6 * 0.5 = 23.
        if (c == target) {
            targetMean = sum / n;
            targetSd = std::sqrt(squares / (n - 1));
        }
        // The number of cells the rows already hold, which is the position of this input. With
        // blanks, input 0 is missing in records 0, 9, 18, input 1 in 6, 15, input 2 in 3, 12 and
        // input 3 in 0, 9 again. On the four iris inputs every third record thus lacks something,
        // and the target is left whole.
        const std::size_t p = rows.empty() ? 0 : rows[0].size();
        for (std::size_t r = 0; r < rows.size(); ++r)
            rows[r].push_back(blanks && c != target && (r + 3 * p) % 9 == 0 ? AkMV::Missing() : t.raw[r][c]);
    }
    // Without weights the weighted count equals the number of records, blanked ones included.
    dictionary.SetWeightedCount(n);
    const int count = static_cast<int>(rows.size());
    aktest::VectorRecordSource records(rows);
    std::unique_ptr<INeuralAlgorithm> network;
    if (perceptron) {
        MLPSettings settings(dictionary, count);
        // Caps the training at 200 passes over the data. The table compares two scorings of one
        // network, so it does not need the best network, only a trained one.
        settings.SetMaxNDataPasses(200);
        MLPFactory factory;
        network.reset(factory.CreateNeuralAlgorithm(settings, dictionary, records, nullptr, nullptr));
    } else {
        RBFSettings settings(dictionary, count);
        RBFFactory factory;
        network.reset(factory.CreateNeuralAlgorithm(settings, dictionary, records, nullptr, nullptr));
    }
    ASSERT_NE(network, nullptr);
    ASSERT_FALSE(network->Train(count, -1).IsError());
    if (update) {
        // Training has already read from this source, so it is set back to the start before the
        // update reads the same records.
        records.NewPass();
        ASSERT_FALSE(network->Update(records, count).IsError());
    }
    // Exported after the optional update, so the document and the Score calls below both hold the
    // updated weights.
    std::ostringstream out;
    ASSERT_FALSE(network->ExportModelXML(out, 0, nullptr).IsError());
    f.document = out.str();
    f.element = "NeuralNetwork";
    const int width = static_cast<int>(inputs.size());
    // output starts without cells and is read only after a Score without error, which must leave
    // one cell per level of a text target or a single one for a number.
    AkCommon_820::Record input(width), output(0);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (int k = 0; k < width; ++k) input[k] = rows[r][static_cast<std::size_t>(k)];
        const AkStatus scored = network->Score(input, output);
        Answer a;
        // An error is accepted only when cells were blanked. On a complete table it ends the row,
        // so a network that refuses good records cannot pass as one that refuses consistently.
        if (scored.IsError()) {
            // The network scores no record that misses an input: the document must refuse it too.
            ASSERT_TRUE(blanks) << r;
            a.kind = Answer::kRefused;
        } else if (categorical) {
            a.kind = Answer::kClass;
            std::size_t best = 0;
            for (std::size_t k = 0; k < t.levels[target].size(); ++k) {
                a.shares.emplace_back(t.levels[target][k], output[static_cast<int>(k)]);
                // Strictly greater, so of equal outputs the first level wins. The document has to
                // settle a tie in the same way, because classes are compared exactly.
                if (output[static_cast<int>(k)] > output[static_cast<int>(best)]) best = k;
            }
            a.category = t.levels[target][best];
        } else {
            // The output unit is the target standardized by the mean and standard deviation
            // the host gave.
            a.value = targetMean + targetSd * output[0];
        }
        // Built from rows and not from t.raw, so that the cells blanked for the builder are
        // missing for the document as well. The target is not handed over.
        std::vector<Field> record;
        for (std::size_t k = 0; k < inputs.size(); ++k)
            record.push_back(AkMV::IsMissing(rows[r][k]) ? MissingField(inputs[k]) : Num(inputs[k], rows[r][k]));
        f.records.push_back(record);
        f.answers.push_back(a);
    }
}

// The order counts: it fixes the input cells of the network and with them which cells the blank
// pattern hits.
const std::vector<std::string> kIrisInputs = {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"};
const std::vector<std::string> kMtcarsInputs = {"disp", "hp", "wt", "qsec"};

// --- nearest neighbours ------------------------------------------------------------------------

// R's Pima training data, K chosen from 3 to 9 by 10-fold cross-validation (the settings of the
// nearest neighbour demo); the builder is loaded by name. The target is type (No, Yes) on the
// seven measurements, or with regression bmi on the other six.
void NearestNeighbourPima(Fitted& f, bool regression) {
    // The builder is driven from outside, as a host would do it: settings as an XML text, the
    // factory from a loaded library, records of 11 cells. Its results come as one flat list per
    // record that has to be taken apart by position.
    const DataTable t = roundtrip::ReadTable(Testdata("pima_train.csv"));
    const std::vector<std::string> measurements = {"npreg", "glu", "bp", "skin", "bmi", "ped", "age"};
    const std::size_t type = static_cast<std::size_t>(t.Column("type"));
    // The order No, Yes is relied on three times: the coded target, the Value elements of the
    // dictionary below and the two probabilities in the results.
    ASSERT_EQ(t.levels[type], (std::vector<std::string>{"No", "Yes"}));
    const std::string target = regression ? "bmi" : "type";
    // Fifteen significant digits for the margins of the measurement fields.
    auto number = [](double v) { return AkXML_820::ReplaceSep(v, "%.15g"); };
    // The order of the data fields is the layout of the records: id in cell 0, focal in 1, the
    // seven measurements in 2 to 8, type in 9 and fold in 10. A field added here moves the cells
    // in both loops below.
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PMML version=\"4.1\">\n<DataDictionary numberOfFields=\"11\">\n"
        "<DataField name=\"id\" optype=\"continuous\" dataType=\"integer\"><Interval closure=\"closedClosed\" "
        "leftMargin=\"0\" rightMargin=\"100000\"/></DataField>\n"
        "<DataField name=\"focal\" optype=\"continuous\" dataType=\"double\"><Interval closure=\"closedClosed\" "
        "leftMargin=\"0\" rightMargin=\"1\"/></DataField>\n";
    for (const std::string& m : measurements) {
        // The interval of a measurement is its observed range, so no training value lies outside
        // the declared margins.
        const std::size_t c = static_cast<std::size_t>(t.Column(m));
        double lo = t.raw[0][c], hi = lo;
        for (const auto& raw : t.raw) {
            lo = std::min(lo, raw[c]);
            hi = std::max(hi, raw[c]);
        }
        s += "<DataField name=\"" + m +
             "\" optype=\"continuous\" dataType=\"double\"><Interval closure=\"closedClosed\" leftMargin=\"" +
             number(lo) + "\" rightMargin=\"" + number(hi) + "\"/></DataField>\n";
    }
    s += "<DataField name=\"type\" optype=\"categorical\" dataType=\"string\"><Value value=\"No\"/><Value "
         "value=\"Yes\"/></DataField>\n"
         "<DataField name=\"fold\" optype=\"categorical\" dataType=\"integer\">";
    // The ten folds 0 to 9 match the VFoldValue of 10 and the r % 10 that assigns them.
    for (int k = 0; k < 10; ++k) s += "<Value value=\"" + std::to_string(k) + "\"/>";
    s += "</DataField>\n</DataDictionary>\n<MiningBuildTask><Extension><Parameters>\n"
         "<Parameter name=\"CaseIDVar\" value=\"id\"/>\n<Parameter name=\"FocalVar\" value=\"focal\"/>\n"
         "<Parameter name=\"target\"><ListValue><Value value=\"" +
         target + "\"/></ListValue></Parameter>\n<Parameter name=\"inputs\"><ListValue>";
    // bmi is among the measurements and drops out of the inputs when it is the target, leaving
    // six. type is not in the list, so the classification keeps all seven.
    for (const std::string& m : measurements)
        if (m != target) s += "<Value value=\"" + m + "\"/>";
    s += "</ListValue></Parameter>\n<Parameter name=\"IsAutoKSelection\" value=\"true\"/>\n"
         "<Parameter name=\"MinK\" value=\"3\"/>\n<Parameter name=\"MaxK\" value=\"9\"/>\n"
         "<Parameter name=\"VFoldVar\" value=\"fold\"/>\n<Parameter name=\"VFoldValue\" value=\"10\"/>\n"
         "</Parameters></Extension></MiningBuildTask>\n</PMML>\n";

    // This is the folder of the builders' loader. The fixture sets the one of the scoring core's
    // loader, which is a different class, so it does not serve here.
    ASSERT_TRUE(AkCommon_820::AkDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR));
    // Declared before the factory and the algorithm. Locals are destroyed in reverse order, so
    // these objects, whose code lives in the library, are gone before the library object is.
    AkCommon_820::AkDynamicLoadedLibrary library("knnfit", 1);
    auto entry = reinterpret_cast<GetAkFactoryFunction>(library.GetSymbolAddress("GetAkFactory"));
    ASSERT_NE(entry, nullptr) << library.GetErrorText();
    std::unique_ptr<::IAkFactory> factory(entry());
    std::istringstream settings(s);
    std::unique_ptr<AkCommon_820::IAkAlgorithm> algorithm(factory->CreateAkAlgorithm(settings));
    ASSERT_NE(algorithm, nullptr);
    aktest::VectorRecordSource source;
    const std::size_t id = static_cast<std::size_t>(t.Column("id"));
    for (std::size_t r = 0; r < t.raw.size(); ++r) {
        // Zero-filled, and the focal cell 1 is not written again, so it is 0 for every training
        // record. The type cell is filled in the regression too, where it is neither target nor
        // input.
        std::vector<double> row(11, 0.0);
        row[0] = t.raw[r][id];
        for (std::size_t j = 0; j < measurements.size(); ++j)
            row[2 + j] = t.raw[r][static_cast<std::size_t>(t.Column(measurements[j]))];
        row[9] = t.coded[r][type];
        // Folds are dealt out in turn: record 23 falls in fold 3. Being fixed, they give the same
        // choice of K on every run, which the comparison between two locales needs.
        row[10] = static_cast<double>(r % 10);
        source.Add(row);
    }
    ASSERT_FALSE(algorithm->BuildModel(source, nullptr).IsError());
    std::ostringstream out;
    ASSERT_FALSE(algorithm->ExportModel(out, nullptr).IsError());
    f.document = out.str();
    f.element = "NearestNeighborModel";
    std::vector<double> values;
    std::vector<std::vector<double>> results;
    for (std::size_t r = 0; r < t.raw.size(); ++r) {
        // What the plug-in sends the builder: the measurements, no case id, focal or fold, the
        // target unknown.
        AkCommon_820::Record record(11);
        // Cells that are not set below stay missing: the case id, the focal mark and, in the
        // regression, the bmi to be predicted.
        for (int j = 0; j < 11; ++j) record[j] = AkMV::Missing();
        std::vector<Field> fields;
        for (std::size_t j = 0; j < measurements.size(); ++j) {
            // The target is withheld from both sides, from the builder's record and from the
            // document's fields.
            if (measurements[j] == target) continue;
            const double x = t.raw[r][static_cast<std::size_t>(t.Column(measurements[j]))];
            record[static_cast<int>(2 + j)] = x;
            fields.push_back(Num(measurements[j], x));
        }
        // The two categorical cells hold codes, and -1 is no category's code. This replaces the
        // missing value written by the loop above.
        record[9] = -1;
        record[10] = -1;
        ASSERT_FALSE(algorithm->Score(record, values, results).IsError()) << r;
        // The flat result list. K was chosen by cross-validation, so it is not known here and is
        // worked out from the length of the list.
        const std::vector<double>& v = results.front();
        Answer a;
        if (regression) {
            // K case ids, K distances, the mean of the nearest 1 .. K, K case labels.
            const std::size_t k = v.size() / 4;
            // With K = 5 the list has 20 entries: ids in 0 to 4, distances in 5 to 9, means in 10
            // to 14, labels in 15 to 19. Entry 3 * 5 - 1 = 14 is the mean over the nearest 5.
            a.value = v[3 * k - 1];
        } else {
            // K case ids, K distances, the two class probabilities, the class by the nearest
            // 1 .. K, K case labels.
            const std::size_t k = (v.size() - 2) / 4;
            // With K = 5 the list has 22 entries, and (22 - 2) / 4 gives 5 back. The probabilities
            // are entries 10 and 11, the classes by the nearest 1 to 5 are 12 to 16, so 3 * 5 + 1
            // = 16 is the class by all five.
            a.kind = Answer::kClass;
            a.shares = {{"No", v[2 * k]}, {"Yes", v[2 * k + 1]}};
            a.category = t.levels[type][static_cast<std::size_t>(v[3 * k + 1])];
            // The nearest neighbour result answers the builder's category index as its prediction
            // (the score parsers turn it into the category); the shares name the categories.
            a.categoryIndex = v[3 * k + 1];
        }
        f.records.push_back(fields);
        f.answers.push_back(a);
    }
}

// --- trees -------------------------------------------------------------------------------------

// The target of a CSV file of testdata/ on its other columns (text columns nominal, numeric ones
// continuous) grown through the tree input adapter by the given grower (stop rules: parents of 20
// records, children of 5, depth 4), written by the tree PMML writer; scored as the grower's leaf:
// its class and class probabilities, or its mean. With blanks, about one predictor cell in nine is
// missing (record r's predictor p when r + 3p is a multiple of 9), so that records take surrogate
// and missing-value routes.
void FitTree(Fitted& f, const char* file, const char* targetName, tree_800::AlgorithmType type,
             const char* algorithmName, bool blanks = false) {
    // Follows from the grower alone. It sets the target's measurement level, whether classes are
    // counted, and which information is read from a leaf.
    const bool regression = type == tree_800::kCartRegression || type == tree_800::kChaidRegression;
    const DataTable t = roundtrip::ReadTable(Testdata(file));
    const int targetColumn = t.Column(targetName);
    ASSERT_GE(targetColumn, 0);
    const std::size_t target = static_cast<std::size_t>(targetColumn);
    mdt_800::Variable y(targetName);
    y.SetMeasurementLevel(regression ? global_800::kContinuous : global_800::kNominal);
    // Storage is chosen by the column and level by the task, so a target of numbers can be nominal
    // for a classification and still be stored as numbers.
    y.SetStorageType(t.IsText(target) ? global_800::kStringStorage : global_800::kNumericStorage);
    mdt_800::ModelMetadata metadata(y);
    // The target goes first and the predictors follow in table order. The metadata receives the
    // predictors in the same loop, so predictor p is cell p + 1 of a record.
    std::vector<std::size_t> columns{target};
    for (std::size_t c = 0; c < t.names.size(); ++c) {
        if (c == target) continue;
        mdt_800::Variable x(t.names[c]);
        x.SetMeasurementLevel(t.IsText(c) ? global_800::kNominal : global_800::kContinuous);
        x.SetStorageType(t.IsText(c) ? global_800::kStringStorage : global_800::kNumericStorage);
        metadata.AddPredictor(x);
        columns.push_back(c);
    }
    std::vector<std::vector<mdt_800::Variant>> records;
    for (std::size_t r = 0; r < t.raw.size(); ++r) {
        std::vector<mdt_800::Variant> row;
        for (std::size_t c : columns) {
            const std::size_t p = row.size(); // 0 for the target, then the predictors from 1
            // The target, cell 0, is left whole. p - 1 is the predictor's number: the first
            // predictor is blank in records 0, 9, 18, the second in 6, 15, the third in 3, 12. A
            // default-made Variant stands for the missing cell.
            if (blanks && p > 0 && (r + 3 * (p - 1)) % 9 == 0)
                row.emplace_back();
            else if (t.IsText(c))
                row.emplace_back(t.levels[c][static_cast<std::size_t>(t.coded[r][c])]);
            else
                row.emplace_back(t.raw[r][c]);
        }
        records.push_back(std::move(row));
    }
    // Declared before the environment and the adapter, so it is destroyed after them and the
    // directory outlasts the tree that works in it.
    TreeScratchDir scratch;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(scratch.Path().c_str());
    std::unique_ptr<tia::TreeInputAdapter> adapter(
        tia::TreeInputAdapterFactory::CreateTreeInputAdapter(metadata, type, &env));
    ASSERT_NE(adapter, nullptr);
    // Has to succeed before GetAlgSettings is dereferenced. settings refers to the adapter's own
    // object, so the changes below reach the tree only because they come before
    // CreateTreeAlgorithm.
    ASSERT_FALSE(adapter->CreateAlgSettings().IsError());
    tree_800::AlgSettings& settings = *adapter->GetAlgSettings();
    if (!regression) {
        // A set keeps one entry per distinct target value; its size is the number of classes. A
        // regression target has no classes, so this is left out there.
        std::set<double> classes;
        for (const auto& raw : t.raw) classes.insert(raw[target]);
        settings.GetCoreSettings().GetTargetSettings()->SetNumValues(static_cast<int>(classes.size()));
    }
    settings.GetStopRule().SetMaxDepth(4);
    settings.GetStopRule().SetMinParentSize(20);
    settings.GetStopRule().SetMinChildSize(5);
    VariantRecordSource host(records);
    ASSERT_FALSE(adapter->CreateTreeAlgorithm(host, nullptr).IsError());
    tree_800::TreeAlgorithm* tree = adapter->GetTreeAlgorithm();
    ASSERT_NE(tree, nullptr);
    ASSERT_FALSE(tree->CreateRoot().IsError());
    ASSERT_FALSE(tree->Grow(nullptr).IsError());
    // A tree that is only a root would give one answer for every record, and the comparison would
    // say nothing about the splits in the document.
    ASSERT_GT(tree->GetRoot()->GetNumChildren(), 0u);
    // Taken from the adapter and not from the local metadata it was made from, since the encoders
    // used below must be those the tree was grown with.
    const mdt_800::ModelMetadata& meta = adapter->GetMetadata();
    TreeOut_800::PMMLOutputAdapter pmml;
    pmml.SetAlgorithmName(algorithmName);
    std::ostringstream out;
    pmml.GeneratePMML(out, *tree, &meta, tree_800::kLearningSample);
    f.document = out.str();
    f.element = "TreeModel";
    // A class as the document writes it: a text as it is, a number by its shortest text.
    auto classText = [&](int code) {
        // A code may decode to several values or to none. The first one names the class, and an
        // empty list gives an empty text.
        const std::vector<mdt_800::Variant> values = meta.GetTarget().GetEncoding()->Decode(code).GetAllValues();
        if (values.empty()) return std::string();
        // Type 0 is a text. A number goes through the scoring core's NumericValue, so that it is
        // formatted like the prediction text the driver compares it with.
        if (values.front().GetType() == 0) return static_cast<const std::string&>(values.front());
        return Score::NumericValue(static_cast<double>(values.front())).GetString();
    };
    // The leaf search and the leaf's statistics are reached through the implementation class, not
    // through the node interface that GetRoot answers with.
    const auto* root = static_cast<const tree_800::NodeImp*>(tree->GetRoot());
    const std::vector<mdt_800::Variable>& predictors = meta.GetPredictors();
    for (std::size_t r = 0; r < records.size(); ++r) {
        std::vector<double> codes;
        std::vector<Field> fields;
        for (std::size_t p = 0; p < predictors.size(); ++p) {
            // Skips the target in cell 0: predictor p of the metadata is cell p + 1.
            const mdt_800::Variant& v = records[r][p + 1];
            const mdt_800::Encoder* encoder = predictors[p].GetEncoding();
            // Type 3 is the empty Variant. The grower gets the system-missing code and the
            // document a missing field, so both must take the same surrogate or missing-value
            // route.
            if (v.GetType() == 3) {
                codes.push_back(systemMissingValue());
                fields.push_back(MissingField(predictors[p].GetName()));
                continue;
            }
            // The grower drops codes through the tree and the document gets the original text or
            // number. A predictor without an encoder is passed as its plain value.
            codes.push_back(encoder != nullptr ? encoder->Encode(v) : static_cast<double>(v));
            if (v.GetType() == 0)
                fields.push_back(Text(predictors[p].GetName(), static_cast<const std::string&>(v)));
            else
                fields.push_back(Num(predictors[p].GetName(), static_cast<double>(v)));
        }
        // codes has one entry per predictor in metadata order, blanks included; the continue above
        // pushes its code first, so no position is skipped.
        const tree_800::NodeImp* leaf = root->DropObservationThroughTree(codes.data());
        ASSERT_NE(leaf, nullptr) << r;
        Answer a;
        if (regression) {
            // Statistics are asked for by sample, and the learning sample is the one the document
            // was written from.
            a.value = leaf->GetRegInfo(tree_800::kLearningSample)->GetPrediction();
        } else {
            const tree_800::ClsInfoImp* info = leaf->GetClsInfo(tree_800::kLearningSample);
            a.kind = Answer::kClass;
            a.category = classText(info->GetPrediction());
            // Class k is a target code, and the same text function names the predicted class and
            // the shares, so the two cannot differ in spelling.
            for (int k = 0; k < info->GetNumClasses(); ++k)
                a.shares.emplace_back(classText(k), info->GetClassProbability(k));
        }
        f.records.push_back(fields);
        f.answers.push_back(a);
    }
}

// --- association rules -------------------------------------------------------------------------

using Baskets = std::vector<std::vector<int>>;

// A view of one basket, not a copy. fpItems must point to a living vector before either method is
// called, since neither checks it for null.
class BasketTransaction : public ASSOC_NAMESPACE_800::Transaction {
public:
    const std::vector<int>* fpItems = nullptr;
    int GetItem(int index) const override { return (*fpItems)[static_cast<std::size_t>(index)]; }
    int GetNumItems() const override { return static_cast<int>(fpItems->size()); }
};

// Hands out the baskets one after the other through a single transaction object, which each Next
// points at another basket. A transaction is therefore valid only until the following Next, and
// the baskets must outlive the source.
class BasketSource : public ASSOC_NAMESPACE_800::MultiPassTransIter {
public:
    explicit BasketSource(const Baskets& baskets) : fBaskets(baskets) {}
    bool HasMore() override { return fNext < fBaskets.size(); }
    ASSOC_NAMESPACE_800::Transaction* Next() override {
        // At the end the answer is null, also to a caller that did not ask HasMore first.
        if (fNext >= fBaskets.size()) return nullptr;
        fTransaction.fpItems = &fBaskets[fNext++];
        return &fTransaction;
    }
    // Goes back to the first basket, so a miner can read the data as often as it needs.
    int NewPass() override {
        fNext = 0;
        return 0;
    }

private:
    const Baskets& fBaskets;
    std::size_t fNext = 0;
    BasketTransaction fTransaction;
};

// The rules document of Titanic's 2,201 passengers (support 0.05, confidence 0.8) mined by
// Apriori or CARMA; every passenger's basket scored as the multiset of the rules whose antecedent
// it holds (every consequent, in or out of the basket, repeated ones too), by consequent and
// confidence.
void FitAssociation(Fitted& f, bool apriori) {
    using namespace ASSOC_NAMESPACE_800;
    // The two thresholds are used for the mining, for the document and for the expected rules.
    // They must be the same in all three, or the document would hold other rules than the answers
    // count.
    constexpr double kSupport = 0.05;
    constexpr double kConfidence = 0.8;
    const DataTable t = roundtrip::ReadTable(Testdata("titanic_transactions.csv"));
    Baskets baskets;
    for (const auto& raw : t.raw) {
        std::vector<int> basket;
        // Each column of the file holds an item number, so a basket is the whole row.
        for (double item : raw) basket.push_back(static_cast<int>(item));
        baskets.push_back(basket);
    }
    // The source and the settings are declared before the two algorithms, which are given their
    // addresses, and so are destroyed after them.
    BasketSource source(baskets);
    AprioriSettings aprioriSettings;
    CarmaSettings carmaSettings;
    std::unique_ptr<AprioriAssociationAlgorithm> a;
    std::unique_ptr<CarmaAssociationAlgorithm> c;
    // Borrowed from whichever algorithm ran. Both owners live to the end of the function, so the
    // pointer stays good while the rules are read.
    SetDictionary* lattice = nullptr;
    std::ostringstream out;
    if (apriori) {
        aprioriSettings.SetMaxLengthSet(4);
        aprioriSettings.SetMaxTranLength(4);
        aprioriSettings.SetSupport(kSupport);
        a = std::make_unique<AprioriAssociationAlgorithm>(&aprioriSettings, &source);
        ASSERT_FALSE(a->Run(1 << 30).IsError());
        ASSERT_FALSE(a->ExportRulesXML(out, kSupport, kConfidence, false).IsError());
        lattice = a->GetLattice();
    } else {
        carmaSettings.SetMaxLengthSet(4);
        carmaSettings.SetMaxTranLength(4);
        carmaSettings.SetSupportSource(new ConstantSupport(kSupport));
        c = std::make_unique<CarmaAssociationAlgorithm>(&carmaSettings, &source);
        // The first phase reads the transactions and the second one works on what it left in the
        // lattice, so the order is fixed and the export comes last.
        ASSERT_FALSE(c->RunPhaseI(1 << 30).IsError());
        ASSERT_FALSE(c->RunPhaseIIrandom().IsError());
        ASSERT_FALSE(c->ExportRulesXML(out, kSupport, kConfidence, false).IsError());
        lattice = c->GetLattice();
    }
    ASSERT_NE(lattice, nullptr);
    f.document = out.str();
    // Replaces the 4.1 schema the driver puts in by default.
    f.schema = "pmml-3-2.xsd";
    f.element = "AssociationModel";
    // The rules the document holds: every rule at the thresholds, redundant ones included.
    std::vector<AssociationRule> rules;
    AkCommon_820::AkStatus* status = lattice->CreateNgetRules(kSupport, kConfidence, rules, nullptr, false);
    // The status is read before it may be deleted. It can be null, the lattice's own shared OK
    // object, which must not be deleted, or a separate object that is deleted here.
    const bool failed = status != nullptr && status->IsError();
    if (status != nullptr && status != lattice->GetOkStatus()) delete status;
    ASSERT_FALSE(failed);
    // Without rules each expected multiset would be empty, and a document without rules would pass
    // as well.
    ASSERT_FALSE(rules.empty());
    // Writes an item set independently of its order, sorted as texts and not as numbers: items 10
    // and 2 give "10 2". The driver joins the document's consequents in the same way, so the two
    // must be changed together.
    auto itemsText = [](const ItemSet& s) {
        std::vector<std::string> texts;
        for (int i = 0; i < s.getSize(); ++i) texts.push_back(std::to_string(s.getItems()[i]));
        std::sort(texts.begin(), texts.end());
        std::string joined;
        for (const std::string& text : texts) joined += (joined.empty() ? "" : " ") + text;
        return joined;
    };
    for (const std::vector<int>& basket : baskets) {
        Answer answer;
        answer.kind = Answer::kRules;
        std::string text;
        for (int item : basket) text += (text.empty() ? "" : " ") + std::to_string(item);
        for (const AssociationRule& rule : rules) {
            const ItemSet& antecedent = rule.getAntecedent();
            // Stays true for an empty antecedent, which every basket holds, and the loop stops at
            // the first item that is absent.
            bool held = true;
            for (int i = 0; held && i < antecedent.getSize(); ++i)
                held = std::find(basket.begin(), basket.end(), antecedent.getItems()[i]) != basket.end();
            // A multiset, because two rules with different antecedents can share a consequent and
            // a confidence, and both have to be counted.
            if (held) answer.rules.emplace(itemsText(rule.getConsequent()), rule.getConfidence());
        }
        // The basket is one text with its items separated by blanks. The fields beside it are
        // options for the answer, chosen so that it covers what the multiset counts: many results,
        // repeated consequents, no lower bound on the confidence.
        f.records.push_back({Text("Basket", text), Num("maxNumResult", 100000), Num("RepeatConsequents", 1),
                             Num("CompConsBasket", 2), Num("minConf", 0)});
        f.answers.push_back(answer);
    }
}

// --- sequence rules ----------------------------------------------------------------------------

namespace seq = SEQUENCE_NAMESPACE_800;

// Hands out pointers into the caller's vector, so the vector must outlive the source and must not
// grow while it is read. Like the basket source it answers null at the end and can be rewound.
class CustomerSource : public seq::SequenceIterator {
public:
    explicit CustomerSource(std::vector<seq::Sequence>& customers) : fCustomers(customers) {}
    bool HasMore() override { return fNext < fCustomers.size(); }
    seq::Sequence* Next() override { return fNext < fCustomers.size() ? &fCustomers[fNext++] : nullptr; }
    int NewPass() override {
        fNext = 0;
        return 0;
    }

private:
    std::vector<seq::Sequence>& fCustomers;
    std::size_t fNext = 0;
};

// The sequence rules of the generated customers (support 0.05, confidence 0.5, sequences of up
// to 4 items) as the PMML 3.2 SequenceModel document the sequence builder writes.
void SequenceRules(Fitted& f) {
    const DataTable t = roundtrip::ReadTable(Testdata("sequences.csv"));
    const std::size_t customer = static_cast<std::size_t>(t.Column("customer"));
    const std::size_t time = static_cast<std::size_t>(t.Column("time"));
    const std::size_t item = static_cast<std::size_t>(t.Column("item"));
    // Per customer the list of purchases, each a time with the items bought at that time.
    std::vector<std::vector<std::pair<double, std::vector<int>>>> sets;
    // A row opens a new customer when its number differs from the row before, so the file must be
    // sorted by customer, and no first customer may be -1. Rows (1, time 1, item 5), (1, 1, 7),
    // (1, 2, 3), (2, 1, 5) give customer 1 the sets {5, 7} and {3} and customer 2 the set {5}.
    double last = -1.0;
    for (const auto& raw : t.raw) {
        if (raw[customer] != last) sets.emplace_back();
        last = raw[customer];
        auto& customerSets = sets.back();
        // A new item set starts for a customer's first row or when the time changes; rows of one
        // time must therefore stand together.
        if (customerSets.empty() || customerSets.back().first != raw[time]) customerSets.push_back({raw[time], {}});
        customerSets.back().second.push_back(static_cast<int>(raw[item]));
    }
    std::vector<seq::Sequence> customers;
    for (const auto& customerSets : sets) {
        seq::Sequence s;
        for (const auto& set : customerSets) {
            // Created with the number of items it is going to hold, followed by its time.
            seq::TimedItemSet timed(static_cast<int>(set.second.size()), set.first);
            for (int i : set.second) timed.AddItem(i);
            s.AddTimedItemSet(&timed);
        }
        customers.push_back(s);
    }
    CustomerSource source(customers);
    // The settings get the address of this local object, so it is declared before them and before
    // the builder that mines with it.
    seq::ConstantSequenceSupport schedule(0.05);
    seq::SeqCarmaSettings settings;
    settings.SetMaxSequenceSize(4);
    settings.SetSupportSource(&schedule);
    seq::CarmaSequentialAlgorithm builder(settings, &source);
    ASSERT_FALSE(builder.RunPhaseI(1 << 30).IsError());
    ASSERT_FALSE(builder.RunPhaseIIRandom().IsError());
    std::ostringstream out;
    ASSERT_FALSE(builder.ExportRulesXML(out, 0.05, 1.0, 0.5, 1.0, 0.0, 1.0, 'C', false).IsError());
    f.document = out.str();
    f.schema = "pmml-3-2.xsd";
    f.element = "SequenceModel";
    // Leaves records and answers empty on purpose: the driver skips the row after the validation,
    // before it would demand records.
    f.unread = "no plug-in of the suite serves SequenceModel documents: the sequence lattice plug-in reads the "
               "builder's lattice document, which is not PMML";
}

// --- the table -----------------------------------------------------------------------------------

const Row kRows[] = {
    {"GzlmPoissonWarpbreaks", GzlmPoissonWarpbreaks},
    {"GzlmBinaryLogitWarpbreaks", GzlmBinaryLogitWarpbreaks},
    {"GeneralLinearModelIris", GeneralLinearIris},
    {"MultinomialLogisticIris", MultinomialLogisticIris},
    {"GeneralLinearModelWarpbreaks", GeneralLinearWarpbreaks},
    {"MultinomialLogisticWarpbreaks", MultinomialLogisticWarpbreaks},
    {"MixedModelSleepstudy", [](Fitted& f) { FitMixed(f, "glmm_sleepstudy_demo.xml", "sleepstudy.csv"); }},
    {"MixedModelBinomialCbpp", [](Fitted& f) { FitMixed(f, "glmm_cbpp.xml", "cbpp.csv"); }},
    {"AutoLinearGeneralRegressionMtcars", [](Fitted& f) { FitAlm(f, false, false); }},
    {"AutoLinearRegressionModelMtcars", [](Fitted& f) { FitAlm(f, false, true); }},
    {"AutoLinearRecordIdMtcars", [](Fitted& f) { FitAlm(f, true, false); }},
    {"PerceptronIris", [](Fitted& f) { FitNeural(f, "iris.csv", "Species", kIrisInputs, true); }},
    {"RadialBasisFunctionIris", [](Fitted& f) { FitNeural(f, "iris.csv", "Species", kIrisInputs, false); }},
    {"PerceptronIrisBlanks", [](Fitted& f) { FitNeural(f, "iris.csv", "Species", kIrisInputs, true, true); }},
    {"PerceptronIrisUpdated",
     [](Fitted& f) { FitNeural(f, "iris.csv", "Species", kIrisInputs, true, false, true); }},
    {"RadialBasisFunctionIrisBlanks", [](Fitted& f) { FitNeural(f, "iris.csv", "Species", kIrisInputs, false, true); }},
    {"PerceptronRegressionMtcars", [](Fitted& f) { FitNeural(f, "mtcars.csv", "mpg", kMtcarsInputs, true); }},
    {"RadialBasisFunctionRegressionMtcars", [](Fitted& f) { FitNeural(f, "mtcars.csv", "mpg", kMtcarsInputs, false); }},
    {"NearestNeighbourRegressionPima", [](Fitted& f) { NearestNeighbourPima(f, true); }},
    {"NearestNeighbourPima", [](Fitted& f) { NearestNeighbourPima(f, false); }},
    {"CartIris", [](Fitted& f) { FitTree(f, "iris.csv", "Species", tree_800::kCartClassification, "C&RT"); }},
    {"ChaidIris", [](Fitted& f) { FitTree(f, "iris.csv", "Species", tree_800::kChaidClassification, "CHAID"); }},
    {"QuestIris", [](Fitted& f) { FitTree(f, "iris.csv", "Species", tree_800::kQuest, "QUEST"); }},
    {"CartRegressionCars",
     [](Fitted& f) { FitTree(f, "car_test_frame.csv", "Price", tree_800::kCartRegression, "C&RT"); }},
    {"ChaidRegressionCars",
     [](Fitted& f) { FitTree(f, "car_test_frame.csv", "Price", tree_800::kChaidRegression, "CHAID"); }},
    {"ChaidKyphosis",
     [](Fitted& f) { FitTree(f, "kyphosis.csv", "Kyphosis", tree_800::kChaidClassification, "CHAID"); }},
    {"CartKyphosis", [](Fitted& f) { FitTree(f, "kyphosis.csv", "Kyphosis", tree_800::kCartClassification, "C&RT"); }},
    {"QuestCarsType", [](Fitted& f) { FitTree(f, "car_test_frame.csv", "Type", tree_800::kQuest, "QUEST"); }},
    {"CartIrisBlanks",
     [](Fitted& f) { FitTree(f, "iris.csv", "Species", tree_800::kCartClassification, "C&RT", true); }},
    {"ChaidIrisBlanks",
     [](Fitted& f) { FitTree(f, "iris.csv", "Species", tree_800::kChaidClassification, "CHAID", true); }},
    {"QuestIrisBlanks", [](Fitted& f) { FitTree(f, "iris.csv", "Species", tree_800::kQuest, "QUEST", true); }},
    {"CartRegressionCarsBlanks",
     [](Fitted& f) { FitTree(f, "car_test_frame.csv", "Price", tree_800::kCartRegression, "C&RT", true); }},
    {"AprioriTitanic", [](Fitted& f) { FitAssociation(f, true); }},
    {"CarmaTitanic", [](Fitted& f) { FitAssociation(f, false); }},
    {"SequenceRules", SequenceRules},
};

// The row's name in the test's output.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// The allowance is absolute up to 1 and relative beyond: 1e-12 for an expected 0.001, 2.5e-10 for
// an expected 250. A NaN on either side compares as false and so counts as a difference.
bool Near(double got, double expected) {
    return std::fabs(got - expected) <= kTolerance * std::max(1.0, std::fabs(expected));
}

// Points the display stream at a buffer for the length of a test and gives the scoring core its
// plug-in folder. Both are global, so they are put back for the tests that follow.
class RoundTrip : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        // Saved before anything here can fail. TearDown also runs after a failed SetUp and
        // dereferences this pointer.
        fpSavedDisplay = AkDisplay_820::GetOutStream();
        AkDisplay_820::SetOutStream(fDisplay);
        ASSERT_TRUE(Score::VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR));
    }
    void TearDown() override {
        Score::VlmDynamicLoadedLibrary::SetPluginFolder("");
        // The buffer is destroyed with the fixture, so the global stream must not be left pointing
        // at it.
        AkDisplay_820::SetOutStream(*fpSavedDisplay);
    }

    // Takes what the libraries print for display. Its contents are not compared; only what slips
    // past it to standard output is an error.
    std::ostringstream fDisplay;
    std::ostream* fpSavedDisplay = nullptr;
};

// Runs a row from the fit to the scores: the fit under an output capture, validation, reading the
// document back, then record by record the builder's answer against the document's.
TEST_P(RoundTrip, DocumentScoresEveryTrainingRecordAsTheBuilder) {
    const Row& row = GetParam();
    if (row.knownFault != nullptr) GTEST_SKIP() << row.knownFault;
    Fitted f;
    // Set before the fit, which may name another schema.
    f.schema = "pmml-4-1.xsd";
    {
        // The block ends this capture before the validator runs and before the second capture
        // starts, so that output is blamed on the step that wrote it.
        aktest::DescriptorCapture fitOutput;
        ASSERT_TRUE(fitOutput.Ok());
        // An ASSERT that fails inside the fit only leaves the fit. Without this wrapper the test
        // would go on with a half-filled result.
        ASSERT_NO_FATAL_FAILURE(row.fit(f));
        EXPECT_EQ(fitOutput.Text(), "") << "the fit wrote to standard output";
    }
    ASSERT_FALSE(f.document.empty());

    // An empty path means that the tool is not installed; the schema check is then left out and
    // the scoring still runs.
    const std::string xmllint = aktest::FindXmllint();
    if (!xmllint.empty()) {
        const aktest::LintResult lint = aktest::Validate(xmllint, kSchemaDir + f.schema, f.document);
        EXPECT_EQ(lint.exitCode, 0) << lint.output;
    }
    // Placed after the validation, which is the part of the test such a document can still take.
    if (!f.unread.empty()) GTEST_SKIP() << f.unread;
    // The loop indexes both vectors with r, so unequal lengths would read past the end. An empty
    // table would pass without having compared anything, hence the second check.
    ASSERT_EQ(f.records.size(), f.answers.size());
    ASSERT_FALSE(f.records.empty());

    aktest::DescriptorCapture scoringOutput;
    ASSERT_TRUE(scoringOutput.Ok());
    std::unique_ptr<Score::ScoreModel> model;
    try {
        std::istringstream in(f.document);
        model.reset(Score::ModelFactory::MakeModelFromXML(in, {f.element}, "UTF-8"));
    } catch (const Score::VlmException& e) {
        FAIL() << "the document was refused: " << e.GetErrorCode() << " " << e.GetErrorMessage();
    }
    ASSERT_NE(model, nullptr);

    // Handed to GetScore by reference for each record without being reset, so from the second
    // record on it comes in pointing at the previous result.
    Score::ScoreResult* result = nullptr;
    std::unique_ptr<Score::ScoreResult> owned;
    // HasFailure also sees earlier failures: output written by the fit or a schema error means
    // that no record is scored. Otherwise the first record that differs ends the loop, so one
    // fault is not reported for each record.
    for (std::size_t r = 0; r < f.records.size() && !HasFailure(); ++r) {
        SCOPED_TRACE("record " + std::to_string(r + 1));
        Score::CaseRecord record;
        for (const Field& field : f.records[r]) {
            if (field.missing)
                record.Add(field.name, new Score::NumericValue(Score::NumericValue::GetSysmisValue()));
            else if (field.text)
                record.Add(field.name, new Score::StringValue(field.s));
            else
                record.Add(field.name, new Score::NumericValue(field.x));
        }
        const AkScore::AkStatus status = model->GetScore(&record, result, false);
        // Lets go of the old pointer without deleting it, since GetScore was given that pointer
        // and may have handed it back. With reset alone, an unchanged pointer would be deleted and
        // then kept.
        owned.release();
        owned.reset(result);
        const Answer& expected = f.answers[r];
        // An error status, no result, no prediction and a missing prediction all count as a
        // refusal. The failure message reads the prediction only when the check fails, and then it
        // exists.
        if (expected.kind == Answer::kRefused) {
            EXPECT_FALSE(status.IsOK() && result != nullptr && result->GetPrediction() != nullptr &&
                         !result->GetPrediction()->IsSystemMissingValue())
                << "the builder refuses the record, the document scores it: " << result->GetPrediction()->GetString();
            continue;
        }
        ASSERT_TRUE(status.IsOK()) << status.GetErrorCode();
        ASSERT_NE(result, nullptr);
        ASSERT_NE(result->GetPrediction(), nullptr);
        switch (expected.kind) {
        case Answer::kValue: EXPECT_PRED2(Near, result->GetPrediction()->GetDouble(), expected.value); break;
        case Answer::kClass: {
            // An index is a small whole number, which a double holds exactly, so it is compared
            // without a tolerance.
            if (expected.categoryIndex >= 0.0)
                EXPECT_EQ(result->GetPrediction()->GetDouble(), expected.categoryIndex) << expected.category;
            else
                EXPECT_EQ(result->GetPrediction()->GetString(), expected.category);
            // The shares are part of the classification result class only, so a result of another
            // kind fails here. The cast pointer is borrowed; owned still holds the object.
            const auto* cls = dynamic_cast<const Score::ScoreClsResult*>(result);
            ASSERT_NE(cls, nullptr);
            for (const auto& [category, share] : expected.shares) {
                // Stays missing when the result has no entry for the category, and the comparison
                // then fails. Categories that only the result has are not looked at.
                double got = AkMV::Missing();
                for (const auto& [value, percent] : cls->GetAllValuePercent())
                    if (value != nullptr && value->GetString() == category) got = percent;
                EXPECT_PRED2(Near, got, share) << category;
            }
            break;
        }
        case Answer::kRules: {
            const auto* rules = dynamic_cast<const Score::AssociationRuleResult*>(result);
            ASSERT_NE(rules, nullptr);
            ASSERT_NE(rules->GetRules(), nullptr);
            // Both sides are brought to the same form: the items of a consequent sorted as texts
            // and joined by blanks, paired with the confidence.
            std::vector<std::pair<std::string, double>> got;
            for (const Score::AssocRuleDescriptor& rule : *rules->GetRules()) {
                std::vector<std::string> items = rule.GetConsequent();
                std::sort(items.begin(), items.end());
                std::string joined;
                for (const std::string& item : items) joined += (joined.empty() ? "" : " ") + item;
                got.emplace_back(joined, rule.GetCriterionValue());
            }
            // Sorted pairs have the order in which a multiset is walked, so the two can be
            // compared position by position. Confidences of one consequent that differ by rounding
            // may change places, but then they are within the tolerance of each other.
            std::sort(got.begin(), got.end());
            // Fatal, because the loop below indexes got by the expected rules.
            ASSERT_EQ(got.size(), expected.rules.size());
            std::size_t i = 0;
            for (const auto& [consequent, confidence] : expected.rules) {
                EXPECT_EQ(got[i].first, consequent);
                EXPECT_PRED2(Near, got[i].second, confidence) << consequent;
                ++i;
            }
            break;
        }
        // Already handled before the switch; it stands here so that each kind has its case.
        case Answer::kRefused: break;
        }
    }
    // Covers reading the document as well as scoring, since the capture began before the factory
    // was called.
    EXPECT_EQ(scoringOutput.Text(), "") << "the scoring wrote to standard output";
}

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Builders, RoundTrip, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// A host that runs in a locale whose decimal separator is a comma gets the document it gets in the
// C locale: builders write numbers as classic-locale text, and a time stamp in ctime's layout with
// its English names (only the clock's digits may differ between two fits).
class RoundTripInDecimalCommaLocale : public RoundTrip {};

// Turns the digits inside each time stamp into 0, so "Jan 12 08:15:30" becomes "Jan 00 00:00:00".
// Names, spaces and colons stay, so a month name or layout taken from the locale still shows as a
// difference.
std::string WithoutClockDigits(std::string document) {
    const std::string open = "<Timestamp>";
    for (std::size_t at = document.find(open); at != std::string::npos; at = document.find(open, at + 1)) {
        // Without a closing tag this is npos, and the bound on the document's size ends the loop.
        // Replacing digits one for one keeps the length, so the positions found remain valid.
        const std::size_t end = document.find("</Timestamp>", at);
        for (std::size_t i = at + open.size(); i < end && i < document.size(); ++i)
            if (document[i] >= '0' && document[i] <= '9') document[i] = '0';
    }
    return document;
}

// Fits the row twice, once in each locale, and compares the two documents as text. The fit must
// therefore be repeatable to the last digit: the same data, folds and starting values on both
// runs.
TEST_P(RoundTripInDecimalCommaLocale, DocumentIsTheCLocales) {
    const Row& row = GetParam();
    if (row.knownFault != nullptr) GTEST_SKIP() << row.knownFault;
    Fitted inC;
    {
        // Scoped to the block, so that the process locale is put back before the German one is
        // set.
        xmltest::ScopedProcessLocale c("C");
        ASSERT_TRUE(c.ok());
        ASSERT_NO_FATAL_FAILURE(row.fit(inC));
    }
    ASSERT_FALSE(inC.document.empty());
    // Switched on after the first fit is complete and kept until the test ends. Where the locale
    // is not installed the test is skipped.
    xmltest::ScopedProcessLocale german("de_DE.UTF-8");
    if (!german.ok()) GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (scripts/setup-deps.sh makes it)";
    // Makes sure that the switch took effect: with a point still in force the two documents would
    // agree and prove nothing.
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
    Fitted inGerman;
    ASSERT_NO_FATAL_FAILURE(row.fit(inGerman));
    EXPECT_EQ(WithoutClockDigits(inGerman.document), WithoutClockDigits(inC.document));
}

INSTANTIATE_TEST_SUITE_P(Builders, RoundTripInDecimalCommaLocale, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace round_trip_table_test
