// The GZLM PMML document: fits built through the factory are written and compared with reviewed
// documents in testdata/pmml (the Timestamp masked), validated against the PMML 4.1 schema with
// xmllint when it is installed, and their ParamMatrix read back against the fitted estimates.
// Set AK_WRITE_PMML_GOLDEN=1 to rewrite the documents after a reviewed change.

#include "genlinfit/GZLAlgorithm.h"
#include "genlinfit/GZLFactory.h"
#include "genlinfit/GZLPMMLExporter.h"
#include "genlinfit/GZLPMMLTags.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkMV.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkVariable.h"

#include "GZLFitFixture.h"
#include "GZLGoldenTable.h"
#include "PmmlDocumentText.h"
#include "SchemaLint.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace gzlpmml_exporter_test {


using gzlfit::MakeEffect;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkXML_820::AkVarList;
using AkXML_820::IAkVariable;
using GZLM_NAMESPACE_800::GZLAlgorithm;
using GZLM_NAMESPACE_800::GZLFactory;
using GZLM_NAMESPACE_800::GZLPMMLExporter;
using GZLM_NAMESPACE_800::GZLSettings;
using GZLM_NAMESPACE_800::IGZLAlgorithm;
using ReVero_820::AkModelEffect;
namespace GZLStatus = GZLM_NAMESPACE_800::GZLStatus;

// The path climbs out of the test data directory with "..", so the schema is shared with the
// statbase tests and the two source trees must keep their relative places. It is used only when
// xmllint was found.
const std::string kSchema = std::string(AK_TESTDATA_DIR) + "/../foundation/statbase/tests/data/schemas/pmml-4-1.xsd";
// Ends with a slash because file names are appended to it directly.
const std::string kGoldenDir = std::string(AK_TESTDATA_DIR) + "/pmml/";

// Beta is written with 15 significant digits: it reads back within 5e-15 relative.
constexpr double kBetaReadBackTolerance = 1e-14;

// Pins spellings that look like slips but are part of the written format. The space at the end of
// "cumulativeLink " comes out as cumulativeLink ="logit", which XML allows before the equals sign,
// and the ordinal case further down searches for exactly that text.
TEST(GZLPMMLTagsTest, TableHoldsTheVocabularyWithItsIrregularSpellings) {
    namespace T = GZLPMMLTags_800;
    // Adding or removing a tag changes this count, so the number has to move with the table.
    EXPECT_EQ(T::kTagCount, 100);
    EXPECT_EQ(T::XML_ATT_CUMLINK, "cumulativeLink ");
    EXPECT_EQ(T::XML_VAL_LINK_CUMNUClOGIT, "cumlogit");
    EXPECT_EQ(T::XML_VAL_DIST_ORDMULt, "multinomial");
    // Compares two constants with each other, so the link and the distribution may change their
    // text only together.
    EXPECT_EQ(T::XML_VAL_LINK_NEGBIN, T::XML_VAL_DIST_NEGBIN);
    EXPECT_EQ(T::XML_ATT_PPC_PARAMNAME, T::XML_ATT_PC_PARAMNAME);
    EXPECT_EQ(T::XML_ATT_TARGET_CATEGORY, "targetCategory");
    EXPECT_EQ(T::XML_ELE_MODEL, "GeneralRegressionModel");
    EXPECT_EQ(T::XML_VAL_NAME_APP, "ORLIX Statistics");
    EXPECT_EQ(T::XML_VAL_EXT_EXTENDER, AkPMMLTags::XML_VAL_VORNCOM);
    EXPECT_FALSE(T::XML_VAL_EXT_EXTENDER.empty());
}


// Columns of gzlalg_fixture_r.txt and gzlalg_multinomial_fixture_r.txt.
enum FixCol { kA = 0, kB, kX, kO, kTrials, kEvents, kG, kZ, kNB };
// The numbers serve twice: as the column of a fixture row, which the settings refer to, and as the
// position in the variable list. MultinomialVariables must therefore add its variables in this
// order.
enum MultCol { kMA = 0, kMX, kOrd, kNom };

// The fixtures' categorical columns hold numbers: numeric categories, written as "double".
AkVarList FixtureVariables(int target) {
    // Variables are added in FixCol order, a at 0 up to nb at 8, because the settings and GetVarAt
    // address them by position. Inserting one in the middle would shift the ones after it.
    AkVarList v;
    v.AddCatVar("a", "", std::vector<double>{0, 1, 2}, IAkVariable::InputRole);
    v.AddCatVar("b", "", std::vector<double>{0, 1},
                target == kB ? IAkVariable::TargetRole : IAkVariable::InputRole);
    // Within this loop only events can become the target; nb gets its role afterwards.
    for (const char* name : {"x", "o", "trials", "events", "g", "z", "nb"})
        v.AddContVar(name, "", std::string(name) == "events" && target == kEvents ? IAkVariable::TargetRole
                                                                                    : IAkVariable::InputRole);
    // Looks nb up by position, so it has to come after the loop that adds it.
    if (target == kNB)
        v.GetVarAt(kNB)->SetVariableRole(IAkVariable::TargetRole);
    return v;
}

AkVarList MultinomialVariables(bool ordinal) {
    // One of ord and nom is the target and the other stays in the list as an input, although no
    // effect of the fit uses it.
    AkVarList v;
    v.AddCatVar("a", "", std::vector<double>{0, 1, 2}, IAkVariable::InputRole);
    v.AddContVar("x", "", IAkVariable::InputRole);
    v.AddCatVar("ord", "", std::vector<double>{0, 1, 2, 3},
                ordinal ? IAkVariable::TargetRole : IAkVariable::InputRole);
    v.AddCatVar("nom", "", std::vector<std::string>{"red", "green", "blue"},
                ordinal ? IAkVariable::InputRole : IAkVariable::TargetRole);
    // A text field: its data field says string, so that a reader accepts its values.
    v.GetVarAt(kNom)->SetVariableStorage(IAkVariable::StringStorage);
    // Labels run parallel to the values: red is "Red", green has an empty label and blue is
    // "Blue". The gains of the nominal fit are expected to carry these as targetFieldDisplayValue.
    v.GetVarAt(kNom)->GetEncoder()->SetValueLabels({"Red", "", "Blue"});
    return v;
}

// Selects the settings, fixture and variable roles in BuildFit. The last one is reached there
// through the default branch, so a new fit that is not multinomial needs a case of its own.
enum Fit { kPoissonOffset, kBinomialEventsTrials, kFlagProbit, kOrdinalLogit, kNominalGains, kNegBinZero };

// One fit with the stem of its document names; the test adds "_cov" and ".xml", so renaming an
// entry means renaming its two files in testdata/pmml.
struct FitCase {
    Fit fit;
    const char* name;
};

const FitCase kFits[] = {{kPoissonOffset, "gzlm_poisson_offset"},
                         {kBinomialEventsTrials, "gzlm_binomial_events_trials"},
                         {kFlagProbit, "gzlm_binomial_flag_probit"},
                         {kOrdinalLogit, "gzlm_ordinal_cumlogit"},
                         {kNominalGains, "gzlm_nominal_gains"},
                         {kNegBinZero, "gzlm_negbin_k0"}};

// Keeps everything one fit was built from together with the fitted algorithm. It lives on the
// heap, so the settings and the source keep their addresses when BuildFit returns, and the
// algorithm, declared after them, is destroyed before them.
struct Built {
    GZLSettings settings;
    AkVarList variables;
    aktest::VectorRecordSource src;
    std::unique_ptr<IGZLAlgorithm> algorithm;
    AkStatus status;
};

// flagReference: the reference category of the flag target (0, the settings' default, makes
// category 1 the event).
std::unique_ptr<Built> BuildFit(Fit fit, int flagReference = 0) {
    auto b = std::make_unique<Built>();
    GZLSettings& s = b->settings;
    s.SetInterceptUse(true);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    // EXPECT rather than ASSERT: gtest's fatal assertions compile only in functions that return
    // void. A setup call that fails is recorded and the building goes on. The tight criterion lets
    // the estimates settle far enough to be compared as text.
    EXPECT_TRUE(s.SetParamEstConCriterion(1e-12));
    // Decides both the branch of settings and the fixture table read below; the two have to agree,
    // since the column numbers differ between the tables.
    const bool multinomial = fit == kOrdinalLogit || fit == kNominalGains;
    // Static storage keeps the lists alive after the call. Each variable stands at the position
    // equal to its column number (a 0, b 1, x 2), so an index means the same either way.
    static const std::vector<int> fixVars = {kA, kB, kX};
    static const std::vector<int> multVars = {kMA, kMX};
    if (multinomial) {
        const bool ordinal = fit == kOrdinalLogit;
        EXPECT_TRUE(s.SetDependent(ordinal ? kOrd : kNom));
        // Must match the categories given in MultinomialVariables: 0 to 3 for ord, three colours
        // for nom.
        s.SetDependentSize(ordinal ? 4 : 3);
        // As a host asks: no reference category. The nominal fit then takes the first observed
        // category; the ordinal document names the last.
        EXPECT_TRUE(s.SetDependentRefCateg(-1));
        // The add calls answer a number, positive on success, so the check is "> 0" and not a
        // truth value.
        EXPECT_GT(s.AddFactor(kMA, 3), 0);
        EXPECT_GT(s.AddCovariate(kMX), 0);
        // The ordinal fit takes the cumulative logit, whose document carries cumulativeLink and
        // neither linkFunction nor distribution.
        s.SetDistType(ordinal ? AkConst::DIST_ORDINAL_MULTINOMIAL : AkConst::DIST_NOMINAL_MULTINOMIAL);
        s.SetLinkType(ordinal ? AkConst::LINK_CUM_LOGIT : AkConst::LINK_LOGIT);
        EXPECT_TRUE(s.AddModelEffect(MakeEffect(multVars, 1, {0})));
        EXPECT_TRUE(s.AddModelEffect(MakeEffect(multVars, 1, {}, 1)));
        b->variables = MultinomialVariables(ordinal);
    } else {
        EXPECT_GT(s.AddFactor(kA, 3), 0);
        EXPECT_GT(s.AddCovariate(kX), 0);
        // Only steers the roles in the variable list; the dependent is set separately in each
        // case, and the two must name the same column. The first two cases keep kEvents.
        int target = kEvents;
        switch (fit) {
        case kPoissonOffset:
            EXPECT_TRUE(s.SetDependent(kEvents));
            EXPECT_TRUE(s.SetOffset(kO));
            s.SetDistType(AkConst::DIST_POISSON);
            s.SetLinkType(AkConst::LINK_LOG);
            break;
        case kBinomialEventsTrials:
            // Takes the place of SetDependent: events and trials together form the response, while
            // the variable list still marks events as the target.
            EXPECT_TRUE(s.SetEventsTrials(kEvents, kTrials));
            s.SetDistType(AkConst::DIST_BINOMIAL);
            s.SetLinkType(AkConst::LINK_LOGIT);
            break;
        case kFlagProbit:
            target = kB;
            EXPECT_TRUE(s.SetDependent(kB));
            EXPECT_TRUE(s.SetDependentRefCateg(flagReference));
            s.SetDistType(AkConst::DIST_BINOMIAL);
            s.SetLinkType(AkConst::LINK_PROBIT);
            break;
        // Negative binomial with its parameter held at 0. The variance mu + k * mu^2 is then mu,
        // that of a Poisson, and the document is expected to say distribution="poisson" with
        // distParameter="0".
        default:
            target = kNB;
            EXPECT_TRUE(s.SetDependent(kNB));
            s.SetDistType(AkConst::DIST_NEGATIVE_BINOMIAL);
            s.SetLinkType(AkConst::LINK_LOG);
            s.SetDistParamType(GZLConst_800::DIST_PARAM_FIXED);
            s.SetNegBin0(true);
            break;
        }
        // Main effects of a and x. With the intercept and the three levels of a this makes five
        // parameters, the count the flag test relies on; b is listed but belongs to no effect.
        EXPECT_TRUE(s.AddModelEffect(MakeEffect(fixVars, 2, {kA})));
        EXPECT_TRUE(s.AddModelEffect(MakeEffect(fixVars, 2, {}, kX)));
        b->variables = FixtureVariables(target);
    }
    // Checked once effects, distribution and link are all in place, since validity concerns the
    // combination.
    EXPECT_TRUE(s.IsValid()) << fit;
    const GZLGoldenTable t =
        ReadGoldenTable(multinomial ? "gzlalg_multinomial_fixture_r.txt" : "gzlalg_fixture_r.txt");
    b->src = aktest::VectorRecordSource(t.rows);
    // The factory hands over a raw pointer, which the unique_ptr takes into its ownership. If it
    // is null, nothing is built and status keeps its initial value, so the pointer has to be
    // looked at as well as the status.
    b->algorithm.reset(GZLFactory().CreateAlgorithm(s, false));
    if (b->algorithm)
        b->status = b->algorithm->BuildModel(b->src);
    return b;
}

using aktest::CountOccurrences;
using aktest::MaskTimestamp;
using aktest::ParamMatrixBetas;

// Fits written with and without the covariance: schema-valid, equal to the reviewed documents and
// carrying the estimates.
TEST(GZLPMMLExporterTest, FitsAreWrittenAsReviewedValidDocuments) {
    // An empty path means that no xmllint was found; the schema check is then skipped and the
    // other checks still run.
    const std::string xmllint = aktest::FindXmllint();
    // Only the presence of the variable counts, so setting it to 0 rewrites the documents too.
    const bool writeGolden = std::getenv("AK_WRITE_PMML_GOLDEN") != nullptr;
    for (const FitCase& c : kFits) {
        // Six fits with two variants each give twelve documents, for example
        // gzlm_negbin_k0_cov.xml and gzlm_negbin_k0.xml.
        for (bool covariance : {true, false}) {
            const std::string name = std::string(c.name) + (covariance ? "_cov" : "") + ".xml";
            SCOPED_TRACE(name);
            // Fitted anew for each variant, so gains and tables set on one algorithm do not reach
            // the next document.
            std::unique_ptr<Built> b = BuildFit(c.fit);
            ASSERT_NE(b->algorithm, nullptr);
            ASSERT_FALSE(b->status.IsError()) << b->status.GetErrorCode();
            // The setters and the model are reached through the concrete class. The cast is
            // unchecked and holds only as long as the factory creates a GZLAlgorithm for these
            // settings.
            auto* alg = static_cast<GZLAlgorithm*>(b->algorithm.get());
            alg->SetNumOfPredictors(2);
            if (c.fit == kNominalGains) {
                // Gains for the first and last categories only, and a 3 x 3 classification table.
                alg->SetGainCls({{{5, 4.0, 0.9, 0.95}, {10, 3.0, 0.5, 0.7}}, {}, {{8, 6.0, 0.8, 0.85}}});
                // Two cells on and off the diagonal plus a fractional weight of 2.5, so the
                // document also shows how a count that is not whole is written.
                ReVero_820::AkClassificationMatrix table(3);
                table.UpdateData(30.0, 0, 0);
                table.UpdateData(7.0, 1, 0);
                table.UpdateData(2.5, 2, 1);
                alg->SetClassification(table);
            }
            std::ostringstream out;
            const AkStatus st = b->algorithm->ExportPMML(b->variables, out, covariance, nullptr);
            ASSERT_TRUE(st.IsOK()) << st.GetErrorCode();
            // The time of writing differs from run to run and would break the comparison. The
            // schema check below takes the unmasked text, because the mask need not be a valid
            // timestamp.
            const std::string document = MaskTimestamp(out.str());

            if (!xmllint.empty()) {
                const aktest::LintResult lint = aktest::Validate(xmllint, kSchema, out.str());
                EXPECT_EQ(lint.exitCode, 0) << lint.output;
            }
            if (writeGolden) {
                // The temporary stream closes at the end of this statement, so the file is
                // complete when it is read back below. Binary mode keeps the line ends as written.
                // In a rewriting run the comparison then sees the document just stored.
                std::ofstream(kGoldenDir + name, std::ios::binary) << document;
            }
            EXPECT_EQ(document, aktest::ReadTextFile(kGoldenDir + name));

            // Independent of the stored documents: even when they are being rewritten, the betas
            // must agree with the model.
            const std::vector<double> estimates = alg->GetModel()->GetParameters(false);
            const std::vector<double> betas = ParamMatrixBetas(document);
            // Fatal, because the loop indexes both vectors with one counter.
            ASSERT_EQ(betas.size(), estimates.size());
            // The tolerance is relative: an estimate of 2 may be off by 2e-14, and an estimate of
            // 0 must read back as exactly 0.
            for (std::size_t i = 0; i < betas.size(); ++i)
                EXPECT_NEAR(betas[i], estimates[i], kBetaReadBackTolerance * std::fabs(estimates[i])) << i;
            EXPECT_EQ(CountOccurrences(document, "<PCovMatrix"), covariance ? 1 : 0);
        }
    }
}

// Attributes and model-explanation parts the documents must carry, case by case.
TEST(GZLPMMLExporterTest, ModelAttributesAndExplanationFollowTheFit) {
    // Texts are searched for literally in the whole document, so a present entry that spans
    // several attributes also fixes their order and spacing.
    struct Expect {
        Fit fit;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const std::vector<Expect> cases = {
        {kPoissonOffset,
         {"modelType=\"generalizedLinear\" modelName=\"GZLM\" algorithmName=\"GZLM\" functionName=\"regression\" "
          "offsetVariable=\"o\" linkFunction=\"log\" distribution=\"poisson\"",
          "<MiningField name=\"o\"/>", "numOfRecords=\"60\" numOfRecordsWeighted=\"60\"",
          // A continuous target writes its regression gains as one LiftData without attributes.
          "<LiftData>\n<ModelLiftGraph>\n<LiftGraph>\n<XCoordinates>\n<Array type=\"int\" n=\"1\">3</Array>"},
         {"targetReferenceCategory", "ConfusionMatrix", "linkParameter"}},
        {kBinomialEventsTrials, {"trialsVariable=\"trials\" linkFunction=\"logit\" distribution=\"binomial\""},
         // A binomial fit whose classification table was never set writes none; an events/trials
         // target writes no regression gains.
         {"ConfusionMatrix", "targetReferenceCategory", "LiftData"}},
        {kFlagProbit,
         {"modelType=\"multinomialLogistic\" modelName=\"GZLM\" algorithmName=\"GZLM\" "
          "targetReferenceCategory=\"0\" functionName=\"classification\" linkFunction=\"probit\"",
          "<PCell targetCategory=\"1\" parameterName=\"P0000001\""},
         {"ConfusionMatrix", "LiftData"}},
        {kOrdinalLogit,
         {"modelType=\"ordinalMultinomial\"", "targetReferenceCategory=\"3\"", "cumulativeLink =\"logit\""},
         {"distribution=", "linkFunction="}},
        // The fit takes the first observed category as the reference when none is asked for.
        {kNominalGains,
         {"targetReferenceCategory=\"red\"", "<ConfusionMatrix>",
          "<LiftData targetFieldValue=\"red\" targetFieldDisplayValue=\"Red\">",
          "<LiftData targetFieldValue=\"blue\" targetFieldDisplayValue=\"Blue\">", "targetCategory=\"green\"",
          "targetCategory=\"blue\""},
         {"targetFieldValue=\"green\"", "targetCategory=\"red\""}},
        {kNegBinZero, {"linkFunction=\"log\" linkParameter=\"0\" distribution=\"poisson\" distParameter=\"0\""}, {}},
    };
    for (const Expect& e : cases) {
        // The trace shows the enumerator's number, for example 4 for the nominal fit.
        SCOPED_TRACE(static_cast<int>(e.fit));
        std::unique_ptr<Built> b = BuildFit(e.fit);
        ASSERT_FALSE(b->status.IsError());
        auto* alg = static_cast<GZLAlgorithm*>(b->algorithm.get());
        // Set for every fit, including those that must not write it. The absence of LiftData for
        // the events/trials and flag targets thus shows the exporter leaving it out and not a lack
        // of data. The leading 3 is the value expected in XCoordinates.
        alg->SetGainsRegr({{3, 1.5, 2.0, 2.5}});
        if (e.fit == kNominalGains) {
            // One entry per category in the order red, green, blue. The empty middle one is why no
            // LiftData may name green.
            alg->SetGainCls({{{5, 4.0, 0.9, 0.95}}, {}, {{8, 6.0, 0.8, 0.85}}});
            // A table that was set but holds no counts is still written; for the other fits none
            // is set and no ConfusionMatrix is expected.
            alg->SetClassification(ReVero_820::AkClassificationMatrix(3));
        }
        std::ostringstream out;
        ASSERT_TRUE(b->algorithm->ExportPMML(b->variables, out, false, nullptr).IsOK());
        const std::string document = out.str();
        for (const std::string& text : e.present)
            EXPECT_NE(document.find(text), std::string::npos) << text << "\n" << document;
        for (const std::string& text : e.absent)
            EXPECT_EQ(document.find(text), std::string::npos) << text;
        if (e.fit == kNominalGains) {
            // One quality element per category with gains, the confusion matrix in the first.
            EXPECT_EQ(CountOccurrences(document, "<PredictiveModelQuality "), 2);
            // The open prefix counts LiftData elements with and without attributes.
            EXPECT_EQ(CountOccurrences(document, "<LiftData"), 2);
            // Both searches return the first occurrence, so the matrix stands ahead of all gains.
            EXPECT_LT(document.find("<ConfusionMatrix>"), document.find("<LiftData"));
            EXPECT_EQ(CountOccurrences(document, "<ConfusionMatrix>"), 1);
        } else {
            EXPECT_EQ(CountOccurrences(document, "<PredictiveModelQuality "), 1);
        }
    }
}

// A reader takes a binary target's mean as the probability of the target's first category, so
// the flag target's event (the category other than the reference, whose probability the betas
// give) is listed first in its DataField, its value label with it; the PCells name the event.
TEST(GZLPMMLExporterTest, FlagTargetListsItsEventFirst) {
    struct Case {
        int reference;
        const char* first;
        const char* second;
    };
    // With reference 0 the event is 1 and is listed first. Reference -1 asks for none and is
    // expected to behave like 1: the last category becomes the reference and 0 the event.
    const Case cases[] = {{0, "1", "0"}, {1, "0", "1"}, {-1, "0", "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        std::unique_ptr<Built> b = BuildFit(kFlagProbit, c.reference);
        ASSERT_FALSE(b->status.IsError());
        // Labels follow the categories' own order, 0 "no" and 1 "yes", and are set after the fit.
        // The exporter has to move each label along with its value when it puts the event first.
        b->variables.GetVarAt(kB)->GetEncoder()->SetValueLabels({"no", "yes"});
        std::ostringstream out;
        ASSERT_TRUE(b->algorithm->ExportPMML(b->variables, out, true, nullptr).IsOK());
        const std::string document = out.str();
        const std::string label = std::string(c.first) == "1" ? "yes" : "no";
        // Runs on into the second value, so it proves the order of the two and not merely that
        // both are there. It stops before the second label, which is left unchecked.
        const std::string field = std::string("<DataField name=\"b\" optype=\"categorical\" dataType=\"double\">\n") +
                                  "<Value value=\"" + c.first + "\" displayValue=\"" + label +
                                  "\" property=\"valid\"/>\n<Value value=\"" + c.second + "\" displayValue=";
        EXPECT_NE(document.find(field), std::string::npos) << document;
        // Five cells: the intercept, the three levels of a, and x.
        EXPECT_EQ(CountOccurrences(document, std::string("<PCell targetCategory=\"") + c.first + "\""), 5);
        EXPECT_EQ(CountOccurrences(document, std::string("<PCell targetCategory=\"") + c.second + "\""), 0);
        // The reason for exporting with the covariance here: its cells name a target category in
        // tRow, and that must not be the reference either.
        EXPECT_EQ(CountOccurrences(document, std::string("tRow=\"") + c.second + "\""), 0);
    }
}

// With frequency weights numOfRecords is the count of records and numOfRecordsWeighted the sum of
// their weights (warpbreaks with the weights of tools/refgen/genlinfit_algorithm.R).
TEST(GZLPMMLExporterTest, RecordCountsSeparateRecordsFromWeightedRecords) {
    // Column numbers of the warpbreaks table; the variables below are added in the same order,
    // with kFreq as "f".
    enum { kWool = 0, kTension, kBreaks, kFreq };
    static const std::vector<int> vars = {kWool, kTension};
    GZLSettings s;
    s.SetInterceptUse(true);
    ASSERT_TRUE(s.SetParamEstConCriterion(1e-12));
    ASSERT_TRUE(s.SetDependent(kBreaks));
    ASSERT_GT(s.AddFactor(kWool, 2), 0);
    ASSERT_GT(s.AddFactor(kTension, 3), 0);
    ASSERT_TRUE(s.SetFrequencyWeightVar(kFreq));
    s.SetDistType(AkConst::DIST_POISSON);
    s.SetLinkType(AkConst::LINK_LOG);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    ASSERT_TRUE(s.AddModelEffect(MakeEffect(vars, 2, {kWool})));
    ASSERT_TRUE(s.AddModelEffect(MakeEffect(vars, 2, {kTension})));
    ASSERT_TRUE(s.IsValid());
    const GZLGoldenTable t = ReadGoldenTable("gzlalg_warpbreaks_r.txt");
    double weighted = 0.0;
    for (std::size_t r = 0; r < t.rows.size(); ++r)
        weighted += t.Get(r, "f");
    // Guards the test itself: if the weights summed to the number of rows, swapped counts would go
    // unnoticed.
    ASSERT_NE(weighted, static_cast<double>(t.rows.size()));
    aktest::VectorRecordSource src(t.rows);
    std::unique_ptr<IGZLAlgorithm> alg(GZLFactory().CreateAlgorithm(s, false));
    ASSERT_NE(alg, nullptr);
    ASSERT_FALSE(alg->BuildModel(src).IsError());
    AkVarList v;
    v.AddCatVar("wool", "", std::vector<std::string>{"A", "B"}, IAkVariable::InputRole);
    v.AddCatVar("tension", "", std::vector<std::string>{"L", "M", "H"}, IAkVariable::InputRole);
    v.AddContVar("breaks", "", IAkVariable::TargetRole);
    v.AddContVar("f", "", IAkVariable::InputRole);
    std::ostringstream out;
    ASSERT_TRUE(alg->ExportPMML(v, out, true, nullptr).IsOK());
    std::ostringstream expected;
    // Both numbers go through the default stream format, which writes a whole sum below a million
    // without a decimal point.
    expected << "numOfRecords=\"" << t.rows.size() << "\" numOfRecordsWeighted=\"" << weighted << "\"";
    EXPECT_NE(out.str().find(expected.str()), std::string::npos) << expected.str() << "\n" << out.str();
}

// A direct exporter over a small parameter list: the covariance check, the failed state and the
// information criteria that were never set.
struct SmallModel {
    // Variable 0 is the target y and variable 1 the covariate x, matching the indices given to the
    // settings.
    SmallModel() {
        variables.AddContVar("y", "", IAkVariable::TargetRole);
        variables.AddContVar("x", "", IAkVariable::InputRole);
        EXPECT_TRUE(settings.SetDependent(0));
        EXPECT_GT(settings.AddCovariate(1), 0);
        settings.SetInterceptUse(true);
        settings.SetDistType(AkConst::DIST_POISSON);
        settings.SetLinkType(AkConst::LINK_LOG);
        static const std::vector<int> vars = {1};
        EXPECT_TRUE(settings.AddModelEffect(MakeEffect(vars, 0, {}, 1)));
        // Six parameters with estimates 0, 0.5 up to 2.5. No fit is run; the exporter takes the
        // lists as they are, and six is the size a covariance has to match.
        for (int i = 0; i < 6; ++i) {
            ReVero_820::AkRegrParameter p;
            parameters.push_back(p);
            estimates.push_back(0.5 * i);
        }
        // One bit per parameter, replacing the empty set the member starts with.
        redundancy = ReVero_820::AkBitSet(6);
    }
    GZLSettings settings;
    AkVarList variables;
    std::vector<ReVero_820::AkRegrParameter> parameters;
    std::vector<double> estimates;
    ReVero_820::AkBitSet redundancy{0};
};

TEST(GZLPMMLExporterTest, CovarianceOfWrongSizeFailsAndTheExporterStaysFailed) {
    SmallModel m;
    GZLPMMLExporter exporter(m.settings, m.variables, nullptr, m.parameters, m.estimates, m.redundancy,
                             AkMV::Missing());
    // Five rows against six parameters.
    ReVero_820::AkSymMatrix fiveRows(5, true);
    // The second pass asks the same exporter again: it must repeat the error, and neither pass may
    // leave a partly written document in the stream.
    for (int pass = 0; pass < 2; ++pass) {
        std::ostringstream out;
        const AkStatus st = exporter.ExportPMML(out, &fiveRows);
        EXPECT_TRUE(st.IsError());
        EXPECT_EQ(st.GetErrorCode(), GZLStatus::kInvalidCovarianceMatrix);
        EXPECT_TRUE(out.str().empty());
    }
    // Without a covariance the stored error still holds.
    std::ostringstream out;
    EXPECT_EQ(exporter.ExportPMML(out, nullptr).GetErrorCode(), GZLStatus::kInvalidCovarianceMatrix);
    EXPECT_TRUE(out.str().empty());
    EXPECT_EQ(exporter.GetStatus().GetErrorCode(), GZLStatus::kInvalidCovarianceMatrix);
}

TEST(GZLPMMLExporterTest, UnsetInformationCriteriaAreLeftOutAndSetOnesWritten) {
    SmallModel m;
    {
        GZLPMMLExporter exporter(m.settings, m.variables, nullptr, m.parameters, m.estimates, m.redundancy,
                                 AkMV::Missing());
        std::ostringstream out;
        ASSERT_TRUE(exporter.ExportPMML(out, nullptr).IsOK());
        EXPECT_EQ(out.str().find("BIC="), std::string::npos);
        EXPECT_EQ(out.str().find("AICc="), std::string::npos);
    }
    GZLPMMLExporter exporter(m.settings, m.variables, nullptr, m.parameters, m.estimates, m.redundancy,
                             AkMV::Missing());
    exporter.SetBICValue(12.5);
    // Zero is a proper value and has to be written, so an unset criterion cannot be recognised by
    // comparing with 0.
    exporter.SetAICCValue(0.0);
    exporter.SetSampleSize(7.0);
    exporter.SetTotalWeight(9.5);
    std::ostringstream out;
    ASSERT_TRUE(exporter.ExportPMML(out, nullptr).IsOK());
    // The sample size 7 and the weight 9.5 differ so that a mix-up would show. The number of
    // predictors was not set and is still written, as 0, unlike the criteria.
    const std::string expected =
        "numOfRecords=\"7\" numOfRecordsWeighted=\"9.5\" numOfPredictors=\"0\" BIC=\"12.5\" AICc=\"0\"";
    EXPECT_NE(out.str().find(expected), std::string::npos) << out.str();
}

TEST(GZLPMMLExporterTest, MissingCovariateVariableFailsTheConsistencyCheck) {
    SmallModel m;
    // The settings name covariate 1, but this list ends at index 0.
    AkVarList onlyTarget;
    onlyTarget.AddContVar("y", "", IAkVariable::TargetRole);
    GZLPMMLExporter exporter(m.settings, onlyTarget, nullptr, m.parameters, m.estimates, m.redundancy,
                             AkMV::Missing());
    // Called directly first, then through ExportPMML, which must report the same code before it
    // writes anything.
    const AkStatus st = exporter.CheckConsistency();
    EXPECT_EQ(st.GetErrorCode(), GZLStatus::kNoMetadataForVar);
    std::ostringstream out;
    EXPECT_EQ(exporter.ExportPMML(out, nullptr).GetErrorCode(), GZLStatus::kNoMetadataForVar);
    EXPECT_TRUE(out.str().empty());
}

TEST(GZLPMMLExporterTest, ExportBeforeBuildAnswersModelNotBuilt) {
    GZLSettings s;
    GZLAlgorithm alg(s);
    AkVarList v;
    std::ostringstream out;
    // The variable list is empty too, yet the answer is that the model is not built: that
    // condition takes precedence over missing variables.
    EXPECT_EQ(alg.ExportPMML(v, out, true, nullptr).GetErrorCode(), GZLStatus::kModelNotBuilt);
    EXPECT_TRUE(out.str().empty());
}


}  // namespace gzlpmml_exporter_test
