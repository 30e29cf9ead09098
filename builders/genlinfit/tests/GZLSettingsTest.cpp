/*
 * Checks a settings object for generalized linear and GEE models through its public setters,
 * getters and validity calls. Tests build their own GZLSettings objects, so they share nothing but
 * constant tables and two small builders, and can run in any order. Most follow one path: put the
 * object into a known state, make a call that must be accepted or refused, then read the getters
 * to see what was stored. The later tests build on this by combining distribution, link, scale and
 * effects, and look at the overall verdict, at copying and at the text dump. Within a test the
 * order of calls matters, because many setters depend on roles or types set before them.
 */
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"

#include "lsqcore/AkLsqStatus.h"
#include "statbase/core/AkMV.h"

#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace gzl_settings_test {

using namespace AkConst;
using namespace GZLConst_800;
using AkCommon_820::AkMV;
using GZLM_NAMESPACE_800::GZLSettings;
using ReVero_820::AkModelEffect;
namespace Status = GZLM_NAMESPACE_800::GZLStatus;
namespace LsqStatus = ReVero_820::AkLsqStatus;

// Stands for "no value" both as an argument and in the case tables. Results are tested with
// AkMV::IsMissing rather than by comparing them with this constant.
const double kMiss = AkMV::Missing();

// Settings for distribution d with link l; the negative binomial gets its default parameter 1.
GZLSettings WithDistLink(int d, int l) {
    // Takes plain integers so that a loop can run through the codes, including link code 15, which
    // has no link function. Scale, dependent and intercept stay at their defaults, so the result
    // suits the checks on the pair but not IsValid as a whole.
    GZLSettings s;
    s.SetDistType(DistType(d));
    s.SetLinkType(LinkType(l));
    return s;
}

// The object is const, so each getter used here must be callable on a const object. Doubles are
// compared exactly, which works because a default is stored and read back without arithmetic.
TEST(GZLSettingsTest, DefaultsAfterConstruction) {
    const GZLSettings s;
    // The four base defaults the GZLM overrides.
    EXPECT_FALSE(s.GetInterceptUse());
    EXPECT_EQ(s.GetDependentNCategs(), 0);
    EXPECT_EQ(s.GetDependentRefCateg(), 0);
    EXPECT_EQ(s.GetLLConCriterion(), 1e-6);
    // Inherited defaults kept.
    EXPECT_EQ(s.GetDependent(), -1);
    EXPECT_EQ(s.GetParamEstConCriterion(), 1e-6);
    EXPECT_EQ(s.GetMaxIterations(), 100);
    EXPECT_EQ(s.GetMaxStepHalvingValue(), 5);
    EXPECT_EQ(s.GetIterationFrequency(), 1);
    EXPECT_EQ(s.GetTolerance(), 1e-12);
    EXPECT_EQ(s.GetConfidenceLevel(), 0.95);
    EXPECT_EQ(s.GetCovbType(), COVB_MODEL);
    EXPECT_EQ(s.GetFrequencyWeightVar(), -1);
    EXPECT_EQ(s.GetRegrWeightVar(), -1);
    // Own options.
    EXPECT_EQ(s.GetNSkippedReports(), 0);
    EXPECT_EQ(s.GetGZLModelType(), MODEL_GZLM);
    EXPECT_TRUE(s.IsModelGZLM());
    EXPECT_TRUE(s.GetInitParams().empty());
    EXPECT_TRUE(AkMV::IsMissing(s.GetInitDistParam()));
    // Variable indices start at 0, which is a usable index, so -1 is the mark for "no variable".
    // The same holds for the dependent, events, offset and weight variables.
    EXPECT_EQ(s.GetTrials(), -1);
    EXPECT_TRUE(AkMV::IsMissing(s.GetTrialsValue()));
    EXPECT_EQ(s.GetDependentType(), DEPENDENT_UNKNOWN);
    EXPECT_EQ(s.GetEvents(), -1);
    EXPECT_EQ(s.GetOffset(), -1);
    EXPECT_TRUE(AkMV::IsMissing(s.GetOffsetValue()));
    EXPECT_EQ(s.GetOffsetType(), OFFSET_NONE);
    EXPECT_EQ(s.GetNumGEESubjectVars(), 0);
    EXPECT_EQ(s.GetNumWSVars(), 0);
    EXPECT_EQ(s.GetDistType(), DIST_NORMAL);
    EXPECT_EQ(s.GetDistParamType(), DIST_PARAM_FIXED);
    EXPECT_TRUE(AkMV::IsMissing(s.GetDistParam()));
    EXPECT_EQ(s.GetLinkType(), LINK_IDENTITY);
    EXPECT_TRUE(AkMV::IsMissing(s.GetLinkParam()));
    EXPECT_FALSE(s.IsNegBin0());
    EXPECT_FALSE(s.GetModelFittingTest());
    EXPECT_FALSE(s.GetGEFTest());
    EXPECT_EQ(s.GetNumOfEffectFactors(), 0);
    EXPECT_EQ(s.GetNumOfEffectCovariates(), 0);
    EXPECT_EQ(s.GetHessianCompMethod(), HESSIAN_FISHER_SCORING);
    EXPECT_EQ(s.GetScaleType(), SCALE_MLE);
    EXPECT_EQ(s.GetScaleValue(), 1.0);
    // This default lies outside the range of its own setter: SetCSIteration(0) is refused in the
    // next test, while 20 is accepted.
    EXPECT_EQ(s.GetCSIteration(), 0);
    EXPECT_EQ(s.GetFNIteration(), 1);
    EXPECT_EQ(s.GetToleranceHessian(), 1e-6);
    EXPECT_EQ(s.GetEffectAnalysisType(), ANALYSIS_NONE);
    EXPECT_EQ(s.GetEffectAnalysisStat(), EFFECT_STAT_NONE);
    EXPECT_TRUE(s.GetWorkCorrMatrix().empty());
    EXPECT_TRUE(s.IsSorted());
    EXPECT_TRUE(s.IsAdjustCorr());
    EXPECT_EQ(s.GetGEECovbType(), COVB_ROBUST);
    EXPECT_EQ(s.GetGEEHConverge(), 0.0);
    EXPECT_EQ(s.GetGEEPConverge(), 1e-6);
    EXPECT_EQ(s.GetGEEPConvergeType(), CONV_ABSOLUTE);
    EXPECT_EQ(s.GetGEEMaxIterations(), 100);
    EXPECT_EQ(s.GetUpdateCorr(), 1);
    EXPECT_FALSE(s.IsGEESortBySubjectWS());
    EXPECT_EQ(s.GetGEECorrType(), CORR_INDEPENDENT);
    EXPECT_EQ(s.GetGEEMDependentPar(), 0.0);
    EXPECT_EQ(s.GetCIType(), CI_WALD);
    EXPECT_EQ(s.GetCIConvProfile(), 1e-4);
    EXPECT_EQ(s.GetHConvergeType(), CONV_ABSOLUTE);
    EXPECT_EQ(s.GetLConvergeType(), CONV_ABSOLUTE);
    EXPECT_EQ(s.GetPConvergeType(), CONV_ABSOLUTE);
    EXPECT_EQ(s.GetLLType(), LL_FULL);
    EXPECT_EQ(s.GetNEmmeansSpecs(), 0);
    EXPECT_EQ(s.GetMaxIterationsPLCI(), 0);
    EXPECT_EQ(s.GetToleranceLogLikePLCI(), 1e-4);
    EXPECT_EQ(s.GetToleranceHessianPLCI(), 1e-4);
    EXPECT_EQ(s.GetMaxIterationsSQP(), 0);
    EXPECT_EQ(s.GetToleranceLogLikeSQP(), 1e-4);
    EXPECT_EQ(s.GetToleranceParamSQP(), 1e-4);
    EXPECT_EQ(s.GetToleranceHessianSQP(), 1e-4);
    EXPECT_EQ(s.GetTolLogLikeTypeIandIII(), 1e-4);
    EXPECT_EQ(s.GetHConvergeTypeSQP(), CONV_ABSOLUTE);
    EXPECT_EQ(s.GetLConvergeTypeSQP(), CONV_ABSOLUTE);
    EXPECT_EQ(s.GetPConvergeTypeSQP(), CONV_ABSOLUTE);
    EXPECT_EQ(s.GetLConvergeTypeTypeIandIII(), CONV_ABSOLUTE);
    EXPECT_EQ(s.GetThetaEstTypeGZLMMM(), THETA_EST_ML_AND_REML);
    EXPECT_EQ(s.GetModelID(), 0);
    EXPECT_EQ(s.GetMaxIndex(), -1);
    // Neither an intercept nor an effect is present yet; either one is enough to make a model
    // non-empty for IsValidSettings.
    EXPECT_TRUE(s.IsEmptyModel());
    EXPECT_EQ(s.GetModelType(), 0);
}

// Refused setters answer false and leave the stored value as it was.
TEST(GZLSettingsTest, RefusedSettersChangeNothing) {
    GZLSettings s;
    EXPECT_FALSE(s.SetNSkippedReports(-1));
    EXPECT_EQ(s.GetNSkippedReports(), 0);
    EXPECT_FALSE(s.SetScaleValue(0.0));
    EXPECT_FALSE(s.SetScaleValue(-2.0));
    EXPECT_EQ(s.GetScaleValue(), 1.0);
    // An accepted value follows the refusals, because a setter that refused everything would pass
    // the checks above.
    EXPECT_TRUE(s.SetScaleValue(2.5));
    EXPECT_EQ(s.GetScaleValue(), 2.5);
    EXPECT_FALSE(s.SetCSIteration(0));
    EXPECT_EQ(s.GetCSIteration(), 0);
    EXPECT_TRUE(s.SetCSIteration(20));
    EXPECT_EQ(s.GetCSIteration(), 20);
    EXPECT_FALSE(s.SetFNIteration(0));
    EXPECT_EQ(s.GetFNIteration(), 1);
    EXPECT_FALSE(s.SetToleranceHessian(-1e-9));
    EXPECT_EQ(s.GetToleranceHessian(), 1e-6);
    // Zero is the inclusive lower bound for this tolerance, whereas the scale value above must be
    // strictly positive. The pair -1e-9 and 0.0 pins the boundary from both sides.
    EXPECT_TRUE(s.SetToleranceHessian(0.0));
    EXPECT_EQ(s.GetToleranceHessian(), 0.0);
    EXPECT_FALSE(s.SetGEEHConverge(-1.0));
    EXPECT_FALSE(s.SetGEEPConverge(-1.0));
    EXPECT_FALSE(s.SetGEEMaxIterations(-1));
    EXPECT_FALSE(s.SetUpdateCorr(-1));
    EXPECT_FALSE(s.SetCIConvProfile(-1.0));
    EXPECT_FALSE(s.SetMaxIterationsPLCI(-1));
    EXPECT_FALSE(s.SetToleranceLogLikePLCI(-1.0));
    EXPECT_FALSE(s.SetToleranceHessianPLCI(-1.0));
    EXPECT_FALSE(s.SetMaxIterationsSQP(-1));
    EXPECT_FALSE(s.SetToleranceLogLikeSQP(-1.0));
    EXPECT_FALSE(s.SetToleranceParamSQP(-1.0));
    EXPECT_FALSE(s.SetToleranceHessianSQP(-1.0));
    EXPECT_FALSE(s.SetTolLogLikeTypeIandIII(-1.0));
    // An untouched object supplies the expected values, so these comparisons keep holding if a
    // default is changed on purpose; only the defaults test then needs an edit.
    const GZLSettings fresh;
    EXPECT_EQ(s.GetGEEHConverge(), fresh.GetGEEHConverge());
    EXPECT_EQ(s.GetGEEPConverge(), fresh.GetGEEPConverge());
    EXPECT_EQ(s.GetGEEMaxIterations(), fresh.GetGEEMaxIterations());
    EXPECT_EQ(s.GetUpdateCorr(), fresh.GetUpdateCorr());
    EXPECT_EQ(s.GetCIConvProfile(), fresh.GetCIConvProfile());
    EXPECT_EQ(s.GetMaxIterationsPLCI(), 0);
    EXPECT_EQ(s.GetToleranceLogLikeSQP(), 1e-4);
    EXPECT_EQ(s.GetTolLogLikeTypeIandIII(), 1e-4);
    EXPECT_TRUE(s.SetGEEMaxIterations(0));
    EXPECT_EQ(s.GetGEEMaxIterations(), 0);
    // The lowest accepted reference category is -1, a special value and not a category code. For a
    // binomial dependent it acts like reference category 1, as CheckDepCategory shows.
    EXPECT_FALSE(s.SetDependentRefCateg(-2));
    EXPECT_EQ(s.GetDependentRefCateg(), 0);
    EXPECT_TRUE(s.SetDependentRefCateg(-1));
    EXPECT_EQ(s.GetDependentRefCateg(), -1);
}

// Follows one object through the three forms of the dependent: single variable, events with a
// trials variable, events with a constant number of trials. SetDependent does not replace an
// existing dependent, but the events setters do, and they must then release the roles of the
// variables they drop.
TEST(GZLSettingsTest, SingleDependentAndEventsForms) {
    GZLSettings s;
    EXPECT_TRUE(s.SetDependent(1));
    EXPECT_EQ(s.GetDependentType(), DEPENDENT_SINGLE);
    EXPECT_FALSE(s.SetDependent(0));  // a second dependent
    EXPECT_EQ(s.GetDependent(), 1);
    EXPECT_EQ(s.GetEvents(), -1);

    // Replaces single dependent 1 by the pair 2 and 3. The role vector grows to index 3, hence
    // four entries, and entry 1 goes back to unspecified; a role left behind there would keep
    // variable 1 in the model.
    EXPECT_TRUE(s.SetEventsTrials(2, 3));
    // ASSERT rather than EXPECT, because the following lines index the vector and would read past
    // its end if it were shorter.
    ASSERT_EQ(s.GetVariableTypes().size(), 4u);
    EXPECT_EQ(s.GetVariableTypes()[1], VAR_UNSPECIFIED);
    EXPECT_EQ(s.GetVariableTypes()[2], VAR_DEPENDENT);
    EXPECT_EQ(s.GetVariableTypes()[3], VAR_TRIALS);
    // The events variable is reported by both GetDependent and GetEvents, so the two must move
    // together when the form changes.
    EXPECT_EQ(s.GetDependent(), 2);
    EXPECT_EQ(s.GetEvents(), 2);
    EXPECT_EQ(s.GetTrials(), 3);
    EXPECT_TRUE(AkMV::IsMissing(s.GetTrialsValue()));
    EXPECT_EQ(s.GetDependentType(), DEPENDENT_EVENTS_TRIALS);
    EXPECT_FALSE(s.HasVariable(1));

    // Refusals of the constant-trials form change nothing.
    EXPECT_FALSE(s.SetEventsConstTrials(4, 0.0));
    // The number of trials must be present and strictly positive, so zero, a missing value and -1
    // are all turned down while the events index 4 itself would be fine.
    EXPECT_FALSE(s.SetEventsConstTrials(4, kMiss));
    EXPECT_FALSE(s.SetEventsConstTrials(4, -1.0));
    EXPECT_FALSE(s.SetEventsConstTrials(-1, 10.0));
    EXPECT_FALSE(s.SetEventsConstTrials(3, 10.0));  // the trials variable has a role
    EXPECT_EQ(s.GetDependentType(), DEPENDENT_EVENTS_TRIALS);
    EXPECT_EQ(s.GetTrials(), 3);

    // Only now does the form change: the count 10 takes the place of trials variable 3, so
    // GetTrials falls back to -1 and the roles of both 2 and 3 are released.
    EXPECT_TRUE(s.SetEventsConstTrials(4, 10.0));
    EXPECT_EQ(s.GetDependentType(), DEPENDENT_EVENTS_CONST_TRIALS);
    EXPECT_EQ(s.GetEvents(), 4);
    EXPECT_EQ(s.GetTrials(), -1);
    EXPECT_EQ(s.GetTrialsValue(), 10.0);
    EXPECT_FALSE(s.HasVariable(2));
    // The former trials variable is no longer part of the model.
    EXPECT_FALSE(s.HasVariable(3));
    EXPECT_EQ(s.GetVariableTypes()[4], VAR_DEPENDENT);

    // A fresh object shows that a refused call does not even enlarge the role vector, which must
    // still be empty after three failures. Negative indices and one variable used for both parts
    // are refused.
    GZLSettings t;
    EXPECT_FALSE(t.SetEventsTrials(-1, 3));
    EXPECT_FALSE(t.SetEventsTrials(2, -1));
    EXPECT_FALSE(t.SetEventsTrials(2, 2));
    EXPECT_EQ(t.GetDependentType(), DEPENDENT_UNKNOWN);
    EXPECT_TRUE(t.GetVariableTypes().empty());
    // AddFactor answers with the number of factors held after the call, so the first one gives 1.
    // Its second argument is the category count.
    ASSERT_EQ(t.AddFactor(5, 3), 1);
    // Variable 5 is already a factor, so it is tried once as events and once as trials; a check on
    // only one of the two arguments would let the other call through.
    EXPECT_FALSE(t.SetEventsTrials(5, 6));
    EXPECT_FALSE(t.SetEventsTrials(6, 5));
    EXPECT_EQ(t.GetDependent(), -1);
}

// The events setters refuse a GEE subject or within-subject variable, whichever side it is on,
// and change nothing.
TEST(GZLSettingsTest, EventsSettersRefuseSubjectVariables) {
    GZLSettings s;
    ASSERT_TRUE(s.AddGEESubjectVar(5, 10));
    ASSERT_TRUE(s.AddGEEWSVar(6, 3));
    ASSERT_TRUE(s.SetDependent(1));
    // Plain auto makes a copy of the roles, not a reference, so the later comparison is with the
    // state before the refused calls.
    const auto rolesBefore = s.GetVariableTypes();
    // HasVariable does not count the subject role as in use, so a setter relying on it alone would
    // accept variable 5 here and overwrite its role.
    EXPECT_FALSE(s.SetEventsTrials(5, 2));
    EXPECT_FALSE(s.SetEventsTrials(2, 6));
    EXPECT_FALSE(s.SetEventsConstTrials(5, 10.0));
    EXPECT_FALSE(s.SetEventsConstTrials(6, 10.0));
    EXPECT_EQ(s.GetVariableTypes(), rolesBefore);
    EXPECT_EQ(s.GetDependent(), 1);
    EXPECT_EQ(s.GetDependentType(), DEPENDENT_SINGLE);
    EXPECT_EQ(s.GetTrials(), -1);
    EXPECT_TRUE(AkMV::IsMissing(s.GetTrialsValue()));
    EXPECT_TRUE(s.HasSubjectVar(5));
    // HasSubjectVar also answers true for within-subject variable 6. The reverse does not hold:
    // HasWSVar is false for a plain subject variable, as the next test shows.
    EXPECT_TRUE(s.HasSubjectVar(6));
    EXPECT_TRUE(s.HasWSVar(6));
}

TEST(GZLSettingsTest, RolesAndHasVariable) {
    GZLSettings s;
    // The role vector is still empty here, so even index 0 lies past its end. Negative and too
    // large indices must answer false and not be used to read the vector.
    EXPECT_FALSE(s.HasVariable(-1));
    EXPECT_FALSE(s.HasVariable(0));
    ASSERT_TRUE(s.SetOffset(4));
    // The role vector grows to the largest index set, new entries unspecified.
    ASSERT_EQ(s.GetVariableTypes().size(), 5u);
    EXPECT_EQ(s.GetVariableTypes()[4], VAR_OFFSET);
    EXPECT_EQ(s.GetVariableTypes()[2], VAR_UNSPECIFIED);
    EXPECT_EQ(s.GetMaxIndex(), 4);
    EXPECT_TRUE(s.HasVariable(4));
    EXPECT_FALSE(s.HasVariable(2));
    // Index 5 is the first one past the five entries, the boundary case of the range check.
    EXPECT_FALSE(s.HasVariable(5));
    ASSERT_TRUE(s.AddGEESubjectVar(7, 2));
    EXPECT_EQ(s.GetMaxIndex(), 7);
    EXPECT_EQ(s.GetVariableTypes()[7], VAR_SUBJECT);
    // The subject role does not count as in use.
    EXPECT_FALSE(s.HasVariable(7));
    EXPECT_TRUE(s.HasSubjectVar(7));
    EXPECT_FALSE(s.HasSubjectVar(8));
    EXPECT_FALSE(s.HasSubjectVar(-1));
    EXPECT_FALSE(s.HasWSVar(7));
}

TEST(GZLSettingsTest, Offset) {
    GZLSettings s;
    EXPECT_FALSE(s.SetOffsetValue(kMiss));
    // A constant offset can later be replaced by an offset variable, but not the other way round.
    // The test takes both directions in turn on one object.
    EXPECT_TRUE(s.SetOffsetValue(0.25));
    EXPECT_EQ(s.GetOffsetType(), OFFSET_VALUE);
    EXPECT_EQ(s.GetOffsetValue(), 0.25);
    EXPECT_FALSE(s.SetOffset(-1));
    ASSERT_EQ(s.AddFactor(3, 2), 1);
    // Variable 3 is a factor, so it cannot become the offset, and the constant 0.25 set earlier
    // must stay in force after the refusal.
    EXPECT_FALSE(s.SetOffset(3));
    EXPECT_EQ(s.GetOffsetType(), OFFSET_VALUE);
    EXPECT_TRUE(s.SetOffset(4));
    EXPECT_EQ(s.GetOffset(), 4);
    EXPECT_EQ(s.GetOffsetType(), OFFSET_VARIABLE);
    // Taking a variable clears the constant, so that at most one source of the offset is set at a
    // time.
    EXPECT_TRUE(AkMV::IsMissing(s.GetOffsetValue()));
    EXPECT_FALSE(s.SetOffsetValue(0.5));
    EXPECT_EQ(s.GetOffsetType(), OFFSET_VARIABLE);
    EXPECT_TRUE(AkMV::IsMissing(s.GetOffsetValue()));
}

TEST(GZLSettingsTest, GEEVariables) {
    GZLSettings s;
    // A subject variable needs a size of at least 1 and a non-negative index.
    EXPECT_FALSE(s.AddGEESubjectVar(5, 0));
    EXPECT_FALSE(s.AddGEESubjectVar(-1, 3));
    EXPECT_TRUE(s.AddGEESubjectVar(5, 10));
    // A repeated subject variable is refused, and so is the same variable in the within-subject
    // list. A duplicate accepted here would show up as a second entry in the vectors compared
    // below, which run in parallel: entry i of the sizes belongs to entry i of the variables.
    EXPECT_FALSE(s.AddGEESubjectVar(5, 10));
    EXPECT_FALSE(s.AddGEEWSVar(5, 3));
    EXPECT_TRUE(s.AddGEEWSVar(6, 3));
    EXPECT_EQ(s.GetGEESubjectVars(), std::vector<int>({5}));
    EXPECT_EQ(s.GetGEESubjectVarSizes(), std::vector<int>({10}));
    EXPECT_EQ(s.GetGEEWSVars(), std::vector<int>({6}));
    EXPECT_EQ(s.GetGEEWSVarSizes(), std::vector<int>({3}));
    EXPECT_EQ(s.GetNumGEESubjectVars(), 1);
    EXPECT_EQ(s.GetNumWSVars(), 1);
    // A variable with another role becomes a subject variable.
    ASSERT_EQ(s.AddCovariate(2), 1);
    // Subject variables are more permissive than the offset or events setters: an existing
    // covariate role does not block the call, it is overwritten.
    EXPECT_TRUE(s.AddGEESubjectVar(2, 4));
    EXPECT_EQ(s.GetVariableTypes()[2], VAR_SUBJECT);
}

TEST(GZLSettingsTest, DistributionAndLinkParameters) {
    GZLSettings s;
    EXPECT_FALSE(s.SetDistParam(2.0));  // normal
    // The Tweedie parameter must lie strictly between 1 and 2. Both end points are refused and the
    // accepted 1.5 survives them.
    s.SetDistType(DIST_TWEEDIE);
    EXPECT_TRUE(s.SetDistParam(1.5));
    EXPECT_FALSE(s.SetDistParam(1.0));
    EXPECT_FALSE(s.SetDistParam(2.0));
    EXPECT_EQ(s.GetDistParam(), 1.5);

    GZLSettings nb;
    // Link first, distribution second: choosing the distribution fills in its default 1, and the
    // link parameter must follow it. From then on one SetDistParam call moves both, as 2.5 shows;
    // two different values would leave distribution and link disagreeing.
    nb.SetLinkType(LINK_NEGATIVE_BINOMIAL);
    nb.SetDistType(DIST_NEGATIVE_BINOMIAL);
    EXPECT_EQ(nb.GetDistParam(), 1.0);
    EXPECT_EQ(nb.GetLinkParam(), 1.0);
    EXPECT_FALSE(nb.SetDistParam(0.0));
    EXPECT_FALSE(nb.SetDistParam(-1.0));
    EXPECT_TRUE(nb.SetDistParam(2.5));
    EXPECT_EQ(nb.GetDistParam(), 2.5);
    EXPECT_EQ(nb.GetLinkParam(), 2.5);

    // The opposite order, distribution first. The link is still the default identity, which takes
    // no parameter, so the link parameter stays missing even when the distribution parameter
    // becomes 3.
    GZLSettings nbLog;
    nbLog.SetDistType(DIST_NEGATIVE_BINOMIAL);
    EXPECT_EQ(nbLog.GetDistParam(), 1.0);
    EXPECT_TRUE(AkMV::IsMissing(nbLog.GetLinkParam()));
    EXPECT_TRUE(nbLog.SetDistParam(3.0));
    EXPECT_TRUE(AkMV::IsMissing(nbLog.GetLinkParam()));
    // Switching to the matching link afterwards picks up the current parameter 3, not the default
    // 1.
    nbLog.SetLinkType(LINK_NEGATIVE_BINOMIAL);
    EXPECT_EQ(nbLog.GetLinkParam(), 3.0);
}

// Validity of every distribution (rows 0-8) with every link code (columns 0-15), transcribed
// from the distribution-link table; codes above 14 have no link function and only the nominal
// model, which never evaluates its link, accepts them. The negative binomial has its default
// parameter 1.
const char* const kValidPairs[9] = {
    //0123456789012345
    "0110000010000000",  // normal
    "1111101111000000",  // binomial
    "0110000010000000",  // gamma
    "0110000010000000",  // inverse Gaussian
    "0110010010000000",  // negative binomial
    "0110000010000000",  // Poisson
    "0000000000111110",  // ordinal multinomial
    "0110000010000000",  // Tweedie
    "1111111111111111",  // nominal multinomial
};

// Canonical links with the link parameter missing (so no power link is canonical here).
const char* const kCanonicalPairs[9] = {
    //0123456789012345
    "0100000000000000",  // normal: identity
    "0000100000000000",  // binomial: logit
    "0000000000000000",  // gamma: power -1 only
    "0000000000000000",  // inverse Gaussian: power -2 only
    "0000010000000000",  // negative binomial: its own link
    "0010000000000000",  // Poisson: log
    "0000000000001000",  // ordinal: cumulative logit
    "0000000000000000",  // Tweedie: power 1 - p only
    "1111111111111111",  // nominal: always canonical
};

// Goes through all 144 pairs of 9 distributions and 16 link codes and compares three answers with
// the tables: validity, canonical link, and the result of CheckDistLink, which may also change the
// link.
TEST(GZLSettingsTest, DistLinkTableForEveryPair) {
    for (int d = 0; d <= 8; ++d) {
        for (int l = 0; l <= 15; ++l) {
            const bool valid = kValidPairs[d][l] == '1';
            // A new object for each pair, because CheckDistLink can rewrite the link. For the same
            // reason the two read-only questions are asked before it.
            GZLSettings s = WithDistLink(d, l);
            EXPECT_EQ(s.IsValidDistLink(), valid) << "dist " << d << " link " << l;
            EXPECT_EQ(s.IsCanonicalLink(), kCanonicalPairs[d][l] == '1') << "dist " << d << " link " << l;

            // CheckDistLink: valid pairs unchanged; the ordinal model maps its plain links.
            int expectedLink = l;
            bool expectedCheck = valid;
            if (d == DIST_ORDINAL_MULTINOMIAL) {
                // Indexed by the link code, giving the cumulative code it becomes, with -1 for "no
                // counterpart". Code 4 (logit) becomes 12 (cumulative logit); codes 10 to 14 map
                // to themselves; code 15, although invalid by the table, becomes 12 as well. Code
                // 1 has -1, so the link stays 1 and the check must fail.
                const int mapped[16] = {11, -1, -1, -1, 12, -1, 13, -1, -1, 14, 10, 11, 12, 13, 14, 12};
                if (mapped[l] >= 0) {
                    expectedLink = mapped[l];
                    expectedCheck = true;
                }
            }
            EXPECT_EQ(s.CheckDistLink(), expectedCheck) << "dist " << d << " link " << l;
            // Read after CheckDistLink, since that call does the mapping. A failed check must
            // leave the link as it was.
            EXPECT_EQ(static_cast<int>(s.GetLinkType()), expectedLink) << "dist " << d << " link " << l;
            if (expectedCheck) {
                // Whatever CheckDistLink accepts must then pass the plain validity test, so a
                // mapped link may not land on another invalid code.
                EXPECT_TRUE(s.IsValidDistLink()) << "dist " << d << " link " << l;
            }
        }
    }
}

TEST(GZLSettingsTest, CanonicalPowerLinksCompareExactly) {
    struct Case {
        int dist;
        double distParam;  // missing: not set
        double linkParam;
        bool canonical;
    };
    // Pairs of neighbouring values show that no tolerance is applied. For Tweedie the canonical
    // power is 1 - p: p = 1.5 gives exactly -0.5, and the next double below it already fails. For
    // p = 1.2 the subtraction gives about -0.19999999999999996, so the literal -0.2 does not
    // match. Poisson with power 0 is not canonical either, although its log link is.
    const Case cases[] = {
        {DIST_NORMAL, kMiss, 1.0, true},
        {DIST_NORMAL, kMiss, 1.0000000000000002, false},
        {DIST_GAMMA, kMiss, -1.0, true},
        {DIST_GAMMA, kMiss, -2.0, false},
        {DIST_INVERSE_GAUSSIAN, kMiss, -2.0, true},
        {DIST_INVERSE_GAUSSIAN, kMiss, -1.0, false},
        {DIST_POISSON, kMiss, 0.0, false},
        {DIST_TWEEDIE, 1.5, -0.5, true},
        {DIST_TWEEDIE, 1.5, -0.5000000000000001, false},
        {DIST_TWEEDIE, 1.2, 1.0 - 1.2, true},
        {DIST_TWEEDIE, 1.2, -0.2, false},  // 1 - 1.2 is not -0.2 in binary
    };
    for (const Case& c : cases) {
        // The distribution must come before its parameter: a new object is normal, and the normal
        // distribution refuses SetDistParam.
        GZLSettings s;
        s.SetDistType(DistType(c.dist));
        // Rows without a distribution parameter skip the setter, which would refuse the call and
        // stop the test.
        if (!AkMV::IsMissing(c.distParam)) {
            ASSERT_TRUE(s.SetDistParam(c.distParam));
        }
        s.SetLinkType(LINK_POWER);
        s.SetLinkParam(c.linkParam);
        EXPECT_EQ(s.IsCanonicalLink(), c.canonical) << c.dist << " " << c.linkParam;
    }
}

// A valid normal identity model with a dependent and the intercept.
GZLSettings ValidModel() {
    GZLSettings s;
    s.SetDependent(0);
    // Without the intercept the model would have no terms, and IsValidSettings(false) would report
    // it as empty.
    s.SetInterceptUse(true);
    return s;
}

TEST(GZLSettingsTest, IsValidSettingsCodes) {
    GZLSettings fresh;
    // This object lacks both a dependent and any term, yet the code is kNoDependent, so the
    // dependent is tested before the empty model. The flag true does not excuse a missing
    // dependent.
    EXPECT_EQ(fresh.IsValidSettings(false).GetErrorCode(), LsqStatus::kNoDependent);
    EXPECT_TRUE(fresh.IsValidSettings(false).IsError());
    EXPECT_EQ(fresh.IsValidSettings(true).GetErrorCode(), LsqStatus::kNoDependent);
    EXPECT_FALSE(fresh.IsValid());

    GZLSettings empty;
    empty.SetDependent(0);
    EXPECT_EQ(empty.IsValidSettings(false).GetErrorCode(), LsqStatus::kEmptyModel);
    // The flag allows an empty model: the same object fails with false and passes with true.
    EXPECT_TRUE(empty.IsValidSettings(true).IsOK());

    GZLSettings withEffect;
    withEffect.SetDependent(0);
    // The intercept stays off here, so the single covariate effect alone has to make the model
    // non-empty.
    ASSERT_EQ(withEffect.AddCovariate(1), 1);
    std::vector<int> vars = {1};
    AkModelEffect effect(0, 1, &vars);
    ASSERT_EQ(effect.AddCovariate(1), 1);
    ASSERT_TRUE(withEffect.AddModelEffect(effect));
    EXPECT_TRUE(withEffect.IsValidSettings(false).IsOK());

    GZLSettings ok = ValidModel();
    EXPECT_TRUE(ok.IsValidSettings(false).IsOK());
    // Error codes come from two sets: the missing dependent and the empty model use the LsqStatus
    // codes, while success and general invalidity are compared with the codes of GZLStatus.
    EXPECT_EQ(ok.IsValidSettings(false).GetErrorCode(), Status::kNoError);

    // Poisson with log is a valid pair, but the default scale method is maximum likelihood, which
    // Poisson does not accept. Changing only the scale method is enough to make the settings
    // valid, which shows where the error came from.
    GZLSettings poisson = ValidModel();
    poisson.SetDistType(DIST_POISSON);
    poisson.SetLinkType(LINK_LOG);
    const auto st = poisson.IsValidSettings(false);
    EXPECT_TRUE(st.IsError());
    EXPECT_EQ(st.GetErrorCode(), Status::kInvalidSettings);
    poisson.SetScaleType(SCALE_DEVIANCE);
    EXPECT_TRUE(poisson.IsValidSettings(false).IsOK());
}

// Each test of IsValid on its own, in the order they are made.
TEST(GZLSettingsTest, IsValidTests) {
    {  // 2: the events forms need the binomial
        GZLSettings s;
        ASSERT_TRUE(s.SetEventsConstTrials(0, 5.0));
        // Set early because the binomial also refuses the default scale method; otherwise the
        // final IsValid would fail for a reason this block is not about.
        s.SetScaleType(SCALE_DEVIANCE);
        EXPECT_FALSE(s.IsValidVariables());
        s.SetDistType(DIST_BINOMIAL);
        s.SetLinkType(LINK_LOGIT);
        // The model has neither intercept nor effects and still passes, so IsValid does not judge
        // an empty model. That is left to IsValidSettings.
        EXPECT_TRUE(s.IsValid());
    }
    {  // 3: a GEE model needs a subject variable
        GZLSettings s = ValidModel();
        s.SetGZLModelType(MODEL_GEE);
        EXPECT_FALSE(s.IsValid());
        ASSERT_TRUE(s.AddGEESubjectVar(3, 4));
        EXPECT_TRUE(s.IsValid());
    }
    {  // 4: the pair
        GZLSettings s = ValidModel();
        s.SetDistType(DIST_BINOMIAL);
        // The binomial and ordinal cases below both refuse maximum likelihood scaling, so a fixed
        // scale keeps the link as the only thing that can fail.
        s.SetScaleType(SCALE_FIXED);
        EXPECT_TRUE(s.IsValid());  // binomial with identity
        s.SetDistType(DIST_GAMMA);
        s.SetLinkType(LINK_LOGIT);
        EXPECT_FALSE(s.IsValid());
        // The logit link carried over from above is invalid for the ordinal model until
        // CheckDistLink replaces it with the cumulative logit. IsValid passes only after that
        // call.
        s.SetDistType(DIST_ORDINAL_MULTINOMIAL);
        EXPECT_FALSE(s.IsValidDistLink());
        EXPECT_TRUE(s.CheckDistLink());
        EXPECT_EQ(s.GetLinkType(), LINK_CUM_LOGIT);
        EXPECT_TRUE(s.IsValid());
    }
    {  // 6: the Fisher-to-Newton switch (5 cannot fail: the base refuses fewer than 1 step-halving)
        GZLSettings s = ValidModel();
        // The refused 0 leaves the default of 5 halvings in place, so the iteration check still
        // passes. A maximum of 0 iterations is accepted as valid.
        EXPECT_FALSE(s.SetMaxStepHalvingValue(0));
        EXPECT_TRUE(s.IsValidIterations());
        EXPECT_TRUE(s.SetMaxIterations(0));
        EXPECT_TRUE(s.IsValid());
    }
    {  // 7: the tolerances
        GZLSettings s = ValidModel();
        // All three tolerances at zero would leave no criterion in force. Each setter accepts zero
        // by itself, so only the combined check can catch this.
        ASSERT_TRUE(s.SetLLConCriterion(0.0));
        ASSERT_TRUE(s.SetParamEstConCriterion(0.0));
        ASSERT_TRUE(s.SetToleranceHessian(0.0));
        EXPECT_FALSE(s.IsValidTolerance());
        EXPECT_FALSE(s.IsValid());
        EXPECT_EQ(s.IsValidSettings(false).GetErrorCode(), Status::kInvalidSettings);
        // Each round copies the all-zero object and makes one tolerance positive, showing that any
        // single one of the three is enough.
        for (int which = 0; which < 3; ++which) {
            GZLSettings t = s;
            if (which == 0) t.SetLLConCriterion(1e-8);
            if (which == 1) t.SetParamEstConCriterion(1e-8);
            if (which == 2) t.SetToleranceHessian(1e-8);
            EXPECT_TRUE(t.IsValidTolerance()) << which;
        }
    }
    {  // 8: the scale method by distribution
        // Indexed by distribution code and used for method 0 only. Methods 1 to 3 are expected to
        // pass for each distribution and method 4 to fail for each: distribution 1 fails with
        // method 0, passes with 3 and fails with 4.
        const bool mleOk[9] = {true, false, true, true, false, false, false, true, false};
        for (int d = 0; d <= 8; ++d) {
            GZLSettings s;
            s.SetDistType(DistType(d));
            for (int m = 0; m <= 4; ++m) {
                s.SetScaleType(ScaleMethod(m));
                const bool expected = m == 0 ? mleOk[d] : m <= 3;
                EXPECT_EQ(s.IsValidScaleType(), expected) << "dist " << d << " method " << m;
            }
        }
    }
}

TEST(GZLSettingsTest, ModelTypeAndDependentSize) {
    GZLSettings s;
    s.SetDependent(0);
    // The size is set once, while the distribution is normal, and reported as 0. The 4 must still
    // be remembered, because it reappears when the distribution becomes multinomial.
    s.SetDependentSize(4);
    EXPECT_EQ(s.GetModelType(), 0);
    EXPECT_EQ(s.GetDependentSize(), 0);
    s.SetDistType(DIST_BINOMIAL);
    EXPECT_EQ(s.GetModelType(), 1);
    // The binomial reports two categories whatever size was set, so the stored 4 does not show
    // here.
    EXPECT_EQ(s.GetDependentSize(), 2);
    EXPECT_TRUE(s.IsSingleDependentForBinomial());
    EXPECT_FALSE(s.IsEventsTrialsForBinomial());
    s.SetDistType(DIST_ORDINAL_MULTINOMIAL);
    EXPECT_EQ(s.GetModelType(), 2);
    EXPECT_EQ(s.GetDependentSize(), 4);
    s.SetDistType(DIST_NOMINAL_MULTINOMIAL);
    // The nominal model shares model type 1 with the single-variable binomial, so the type alone
    // does not tell them apart; the dependent size does, 4 against 2.
    EXPECT_EQ(s.GetModelType(), 1);
    EXPECT_EQ(s.GetDependentSize(), 4);

    GZLSettings e;
    ASSERT_TRUE(e.SetEventsTrials(0, 1));
    e.SetDistType(DIST_BINOMIAL);
    // Events with trials are counts and not categories, so this binomial has model type 0 and size
    // 0, like the normal model.
    EXPECT_EQ(e.GetModelType(), 0);
    EXPECT_EQ(e.GetDependentSize(), 0);
    EXPECT_TRUE(e.IsEventsTrialsForBinomial());
}

TEST(GZLSettingsTest, CheckDepCategory) {
    GZLSettings b;
    b.SetDependent(0);
    b.SetDistType(DIST_BINOMIAL);
    // Reference category 0: the event is category 1.
    EXPECT_EQ(b.CheckDepCategory(1.0), 1.0);
    EXPECT_EQ(b.CheckDepCategory(0.0), 0.0);
    // A code that is neither the event nor the reference answers 0, the same as the reference, so
    // the result alone does not reveal an out-of-range code.
    EXPECT_EQ(b.CheckDepCategory(2.0), 0.0);
    // Codes are rounded as everywhere else: 0.6 and 1.2 are category 1, 0.4 category 0.
    EXPECT_EQ(b.CheckDepCategory(0.6), 1.0);
    EXPECT_EQ(b.CheckDepCategory(1.2), 1.0);
    EXPECT_EQ(b.CheckDepCategory(0.4), 0.0);
    EXPECT_EQ(b.CheckDepCategory(1.6), 0.0);
    // Reference category 1 or -1: the event is category 0.
    for (int ref : {1, -1}) {
        ASSERT_TRUE(b.SetDependentRefCateg(ref));
        EXPECT_EQ(b.CheckDepCategory(1.0), 0.0) << ref;
        EXPECT_EQ(b.CheckDepCategory(0.0), 1.0) << ref;
    }

    GZLSettings events;
    ASSERT_TRUE(events.SetEventsConstTrials(0, 10.0));
    events.SetDistType(DIST_BINOMIAL);
    // In the events form the value is a count, so it passes through unchanged instead of being
    // turned into 0 or 1.
    EXPECT_EQ(events.CheckDepCategory(7.0), 7.0);

    for (int d : {DIST_ORDINAL_MULTINOMIAL, DIST_NOMINAL_MULTINOMIAL}) {
        GZLSettings m;
        m.SetDependent(0);
        m.SetDistType(DistType(d));
        // For the multinomial models the answer says whether the rounded code is one of the
        // categories 0 to size - 1. With size 3, codes 0 and 2 give 1 and code 3 gives 0.
        m.SetDependentSize(3);
        EXPECT_EQ(m.CheckDepCategory(2.0), 1.0) << d;
        EXPECT_EQ(m.CheckDepCategory(0.0), 1.0) << d;
        // Rounded codes: 2.49 is category 2, 2.5 would be 3; -0.5 is category 0, -0.51 none.
        EXPECT_EQ(m.CheckDepCategory(2.49), 1.0) << d;
        EXPECT_EQ(m.CheckDepCategory(2.5), 0.0) << d;
        EXPECT_EQ(m.CheckDepCategory(3.0), 0.0) << d;
        EXPECT_EQ(m.CheckDepCategory(-0.5), 1.0) << d;
        EXPECT_EQ(m.CheckDepCategory(-0.51), 0.0) << d;
        // NaN compares false with everything, so a range test written as two rejections would let
        // it through; it must come out as no category, and so must the missing value.
        EXPECT_EQ(m.CheckDepCategory(std::nan("")), 0.0) << d;
        EXPECT_EQ(m.CheckDepCategory(kMiss), 0.0) << d;
    }

    GZLSettings poisson;
    poisson.SetDependent(0);
    poisson.SetDistType(DIST_POISSON);
    // For a distribution without categories the value is returned as it is, with no rounding.
    EXPECT_EQ(poisson.CheckDepCategory(3.25), 3.25);
}

TEST(GZLSettingsTest, AddModelEffectRecordsEffectVariables) {
    GZLSettings s;
    ASSERT_EQ(s.AddFactor(1, 3), 1);
    ASSERT_EQ(s.AddFactor(2, 4), 2);
    ASSERT_EQ(s.AddCovariate(3), 1);
    ASSERT_EQ(s.AddCovariate(4), 2);
    std::vector<int> vars = {1, 2, 3, 4};
    // The two numbers match the factors and covariates listed in vars, factors first: 1 and 2,
    // then 3 and 4. The effect itself uses only factor 2.
    AkModelEffect b(2, 2, &vars);
    ASSERT_TRUE(b.AddNewFactor(2, false));
    AkModelEffect axb(2, 2, &vars);
    ASSERT_TRUE(axb.AddNewFactor(1, false));
    ASSERT_TRUE(axb.AddNewFactor(2, false));
    ASSERT_EQ(axb.AddCovariate(4), 1);
    EXPECT_TRUE(s.AddModelEffect(b));
    EXPECT_TRUE(s.AddModelEffect(axb));
    EXPECT_EQ(s.GetNumOfModelEffects(), 2);
    // Variables are recorded in the order in which effects first use them, not in the order they
    // were added: the first effect brings 2, the second brings 1 and must not repeat 2. The sizes
    // follow the same order, 4 for factor 2 and 3 for factor 1. Covariate 3 is in no effect and so
    // is absent.
    EXPECT_EQ(s.GetEffectFactors(), std::vector<int>({2, 1}));
    EXPECT_EQ(s.GetEffectFactorSizes(), std::vector<int>({4, 3}));
    EXPECT_EQ(s.GetEffectCovariates(), std::vector<int>({4}));
    EXPECT_FALSE(s.IsEmptyModel());
}

// An effect over a factor never added has no category count: it is refused and nothing is
// appended anywhere.
TEST(GZLSettingsTest, AddModelEffectRefusesUnknownFactor) {
    GZLSettings s;
    ASSERT_EQ(s.AddFactor(1, 3), 1);
    std::vector<int> vars = {1, 7};
    AkModelEffect effect(2, 0, &vars);
    // The known factor 1 comes before the unknown 7 on purpose. Code that recorded factors while
    // still checking them would leave 1 behind after the refusal.
    ASSERT_TRUE(effect.AddNewFactor(1, false));
    ASSERT_TRUE(effect.AddNewFactor(7, false));
    EXPECT_FALSE(s.AddModelEffect(effect));
    EXPECT_EQ(s.GetNumOfModelEffects(), 0);
    EXPECT_EQ(s.GetNumOfEffectFactors(), 0);
    EXPECT_TRUE(s.GetEffectFactorSizes().empty());
}

TEST(GZLSettingsTest, CopyToInterceptOnlyModel) {
    GZLSettings s;
    s.SetDependent(0);
    s.SetInterceptUse(true);
    ASSERT_EQ(s.AddFactor(1, 3), 1);
    ASSERT_EQ(s.AddCovariate(2), 1);
    std::vector<int> vars = {1, 2};
    AkModelEffect a(1, 1, &vars);
    ASSERT_TRUE(a.AddNewFactor(1, false));
    ASSERT_TRUE(s.AddModelEffect(a));
    // Four values: intercept first, scale last, and the effect's parameters between them. The
    // intercept-only copy keeps the ends, 0.5 and 3.5, and drops 1.5 and 2.5.
    s.SetInitParams({0.5, 1.5, 2.5, 3.5});

    GZLSettings c;
    c.Copy(s, true);
    EXPECT_EQ(c.GetInitParams(), std::vector<double>({0.5, 3.5}));
    EXPECT_EQ(c.GetNumOfModelEffects(), 0);
    EXPECT_EQ(c.GetNumOfEffectFactors(), 0);
    EXPECT_TRUE(c.GetEffectFactorSizes().empty());
    EXPECT_EQ(c.GetNumOfEffectCovariates(), 0);
    // Only what belongs to the effects is dropped. The declared factors and covariates and the
    // dependent survive the copy.
    EXPECT_EQ(c.GetFactors(), std::vector<int>({1}));
    EXPECT_EQ(c.GetCovariates(), std::vector<int>({2}));
    EXPECT_EQ(c.GetDependent(), 0);

    // Without the intercept and with a fixed scale no initial value belongs to the null model.
    GZLSettings noIntercept = s;
    noIntercept.SetInterceptUse(false);
    noIntercept.SetScaleType(SCALE_FIXED);
    // The target already holds an earlier copy, so each further call also checks that old
    // contents, here the two initial values, are replaced and not kept.
    c.Copy(noIntercept, true);
    EXPECT_TRUE(c.GetInitParams().empty());
    // Only the scale's value when the intercept is off.
    noIntercept.SetScaleType(SCALE_MLE);
    c.Copy(noIntercept, true);
    EXPECT_EQ(c.GetInitParams(), std::vector<double>({3.5}));
    // Too few values: kept as they are.
    GZLSettings shortInit = s;
    // One value cannot hold both an intercept and a scale, so there is nothing to pick apart and
    // the vector is copied as it stands.
    shortInit.SetInitParams({0.5});
    c.Copy(shortInit, true);
    EXPECT_EQ(c.GetInitParams(), std::vector<double>({0.5}));
    // Without the flag a plain copy.
    c.Copy(s, false);
    EXPECT_EQ(c.GetNumOfModelEffects(), 1);
    EXPECT_EQ(c.GetInitParams().size(), 4u);
}

// The dump names the dependent form with the fields that go with it, and weights only when set.
TEST(GZLSettingsTest, DisplayShowsTheDependentForm) {
    GZLSettings s;
    ASSERT_TRUE(s.SetEventsTrials(2, 3));
    s.SetDistType(DIST_BINOMIAL);
    const std::string text = displaytest::Captured([&] { s.Display(); });
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // text begins with the header.
    EXPECT_EQ(text.rfind("\nGZLSettings display start", 0), 0u);
    const std::string end = "\nGZLSettings display end";
    // Must stop the test when the text is too short: the sizes are unsigned, so the subtraction
    // below would wrap around and substr would throw.
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
    // The three lines are searched for as one string, so they must appear in this order with
    // nothing between them.
    EXPECT_NE(text.find("\nDependent form = Pair of variables: events and trials\nEvents variable = 2\nTrials variable = 3"),
              std::string::npos);
    EXPECT_NE(text.find("\nDistribution = Binomial"), std::string::npos);
    EXPECT_NE(text.find("\nModel type = GZLM"), std::string::npos);
    EXPECT_EQ(text.find("Frequency weight variable"), std::string::npos);
    // The same object is dumped again after the weight is set, so the weight line, absent above,
    // can only come from this call.
    ASSERT_TRUE(s.SetFrequencyWeightVar(5));
    EXPECT_NE(displaytest::Captured([&] { s.Display(); }).find("\nFrequency weight variable = 5"), std::string::npos);
}

}  // namespace gzl_settings_test
