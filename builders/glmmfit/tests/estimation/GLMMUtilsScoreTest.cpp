// The score outputs of the component: request bits for the generalized linear model library and
// the flat result vector copied from the library's or the mixed model's per-record statistics.
// The statistics are filled by hand with a distinct value in every field, so each expected
// layout below names the field it expects at every position; the copies are exact.

#include "glmmfit/estimation/GLMMScoreStats.h"
#include "glmmfit/estimation/GLMMUtils.h"
#include "glmmfit/settings/GLMMSettings.h"

#include "genlinfit/GZLScoreStats.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkMV.h"
#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkVarList.h"

#include "ArmedAllocationCounter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glmm_utils_score_test {

using AkCommon_820::AkMV;
using AkGLMM_800::GLMMScoreStats;
using AkGLMM_800::GLMMSettings;
using AkGLMM_800::GLMMUtils;
using GLMMConst_800::ScoreType;
using GZLM_NAMESPACE_800::GZLScoreStats;
using Types = std::vector<ScoreType>;
using Values = std::vector<double>;

const double M = AkMV::Missing();

// The library's request bits, written out.
constexpr long kXb = 0x1, kSe = 0x2, kMean = 0x4, kCi = 0x8, kResid = 0x20, kPearson = 0x40, kCat = 0x1000,
               kConf1 = 0x2000, kConf2 = 0x4000, kPropensity = 0x8000;

enum class Target { Poisson, SingleBinomial, EventsTrialsBinomial, Nominal, Ordinal };

const char* Name(Target t) {
    switch (t) {
    case Target::Poisson: return "Poisson";
    case Target::SingleBinomial: return "single binomial";
    case Target::EventsTrialsBinomial: return "events/trials binomial";
    case Target::Nominal: return "nominal";
    case Target::Ordinal: return "ordinal";
    }
    return "";
}

// Settings with the target form the extraction looks at; multinomial targets with k categories.
GLMMSettings SettingsFor(Target t, int k = 4) {
    GLMMSettings s;
    switch (t) {
    case Target::Poisson:
        s.SetDistType(AkConst::DIST_POISSON);
        EXPECT_TRUE(s.SetDependent(0));
        break;
    case Target::SingleBinomial:
        s.SetDistType(AkConst::DIST_BINOMIAL);
        EXPECT_TRUE(s.SetDependent(0));
        break;
    case Target::EventsTrialsBinomial:
        s.SetDistType(AkConst::DIST_BINOMIAL);
        EXPECT_TRUE(s.SetEventsTrials(0, 1));
        break;
    case Target::Nominal:
    case Target::Ordinal:
        s.SetDistType(t == Target::Nominal ? AkConst::DIST_NOMINAL_MULTINOMIAL : AkConst::DIST_ORDINAL_MULTINOMIAL);
        EXPECT_TRUE(s.SetDependent(0));
        s.SetDependentSize(k);
        break;
    }
    return s;
}

Types AllTypes() {
    Types all;
    for (int t = 0; t <= 27; ++t) {
        if (t != 19 && t != 21) all.push_back(static_cast<ScoreType>(t));
    }
    return all;
}

// ---- request bits

TEST(GLMMUtilsScore, RequestBitsOfEachTypeForAMeanTarget) {
    // One row per score type for a Poisson target; 19 and 21 are not in the vocabulary but may
    // arrive as numbers and ask for nothing, as do the link-scale residuals.
    const std::vector<std::pair<int, long>> cases = {
        {0, kXb},          {1, kSe},     {2, kMean},        {3, kCi},        {4, kCi},     {5, 0},
        {6, kResid},       {7, 0},       {8, kPearson},     {9, kXb},        {10, kSe},    {11, kMean},
        {12, kCi},         {13, kCi},    {14, 0},           {15, kResid},    {16, 0},      {17, kPearson},
        {18, kMean},       {19, 0},      {20, kMean},       {21, 0},         {22, kConf1}, {23, kConf2},
        {24, kPropensity}, {25, kConf1}, {26, kConf2},      {27, kPropensity}};
    const GLMMSettings s = SettingsFor(Target::Poisson);
    for (const auto& [type, bit] : cases) {
        long flags = -1;
        GLMMUtils::TransformScoreTypeForGZLM(flags, {static_cast<ScoreType>(type)}, s);
        EXPECT_EQ(flags, bit) << "type " << type;
    }
}

TEST(GLMMUtilsScore, RequestBitsOfCombinedRequestsByTarget) {
    struct Case {
        Target target;
        Types types;
        long flags;
    };
    const std::vector<Case> cases = {
        // The predicted value is the category where the target has categories.
        {Target::Poisson, {ScoreType(2)}, kMean},
        {Target::EventsTrialsBinomial, {ScoreType(2)}, kMean},
        {Target::SingleBinomial, {ScoreType(2)}, kCat},
        {Target::SingleBinomial, {ScoreType(11)}, kCat},
        {Target::Nominal, {ScoreType(2)}, kCat},
        {Target::Ordinal, {ScoreType(11)}, kCat},
        // Category and probabilities together.
        {Target::SingleBinomial, {ScoreType(2), ScoreType(18)}, kCat | kMean},
        {Target::Nominal, {ScoreType(18), ScoreType(2), ScoreType(22), ScoreType(26), ScoreType(24)},
         kMean | kCat | kConf1 | kConf2 | kPropensity},
        // Repeats and both forms of one output set one bit.
        {Target::Poisson, {ScoreType(3), ScoreType(4), ScoreType(12), ScoreType(13)}, kCi},
        // The issue's request.
        {Target::Poisson,
         {ScoreType(0), ScoreType(1), ScoreType(2), ScoreType(3), ScoreType(4), ScoreType(9), ScoreType(10),
          ScoreType(6), ScoreType(8)},
         kXb | kSe | kMean | kCi | kResid | kPearson},
        {Target::Poisson, AllTypes(), kXb | kSe | kMean | kCi | kResid | kPearson | kConf1 | kConf2 | kPropensity},
        {Target::Ordinal, AllTypes(),
         kXb | kSe | kCat | kCi | kResid | kPearson | kMean | kConf1 | kConf2 | kPropensity},
        // Nothing asked: nothing requested, whatever flags held before.
        {Target::Nominal, {}, 0},
    };
    for (const Case& c : cases) {
        long flags = 0x7fff0000;
        GLMMUtils::TransformScoreTypeForGZLM(flags, c.types, SettingsFor(c.target));
        EXPECT_EQ(flags, c.flags) << Name(c.target) << ", " << c.types.size() << " types";
    }
}

// ---- library statistics

// Every library value distinct; the diagnostics the extraction never reads hold values that
// would show up if it did.
GZLScoreStats FilledLibraryStats() {
    GZLScoreStats s(GZLConst_800::MODEL_GZLMMM);
    s.Initialize();
    s.SetXBPRED(0.5);
    s.SetXBSTDERROR(1.5);
    s.SetMEANPRED(2.5);
    s.SetCIMEANPRED({3.5, 4.5});
    s.SetRESID(6.5);
    s.SetPEARSONRESID(8.5);
    s.SetCATPRED(1.0);
    s.SetConf1(22.5);
    s.SetConf2(23.5);
    s.SetRawPropensity(24.5);
    s.SetLEVERAGE(-10.0);
    s.SetDEVIANCERESID(-11.0);
    s.SetSTDPEARSONRESID(-12.0);
    s.SetSTDDEVIANCERESID(-13.0);
    s.SetLIKELIHOODRESID(-14.0);
    s.SetCOOK(-15.0);
    return s;
}

// The per-category lists of a nominal target with four categories (three non-reference).
void SetNominalLists(GZLScoreStats& s) {
    s.SetXBPREDNOMINAL({100.0, 101.0, 102.0});
    s.SetXBSTDERRORNOMINAL({110.0, 111.0, 112.0});
    s.SetMEANPREDNOMINAL({120.0, 121.0, 122.0, 123.0});
    s.SetCIMEANPREDNOMINAL({{130.0, 131.0}, {132.0, 133.0}, {134.0, 135.0}, {136.0, 137.0}});
}

// The lists of an ordinal target with four categories (three thresholds).
void SetOrdinalLists(GZLScoreStats& s) {
    s.SetXBPREDMULTINOMIAL({200.0, 201.0, 202.0});
    s.SetXBSTDERRORMULTINOMIAL({210.0, 211.0, 212.0});
    s.SetMEANPREDMULTINOMIAL({220.0, 221.0, 222.0});
    s.SetCIMEANPREDMULTINOMIAL({{230.0, 231.0}, {232.0, 233.0}, {234.0, 235.0}});
}

TEST(GLMMUtilsScore, LibraryScalarOutputsInRequestOrder) {
    // Every type, in order, for a Poisson and a single binomial target: the MQL types read the
    // library's one form; the link-scale residuals have no library value.
    const Values poisson = {0.5,  1.5,  2.5,  3.5, 4.5, M, 6.5, M, 8.5,  0.5,  1.5,  2.5, 3.5,
                            4.5,  M,    6.5,  M,   8.5, 2.5, 2.5, 22.5, 23.5, 24.5, 22.5, 23.5, 24.5};
    Values binomial = poisson;
    binomial[2] = 1.0;  // type 2: the predicted category
    binomial[11] = 1.0; // type 11
    const GZLScoreStats stats = FilledLibraryStats();
    Values values = {9.0, 9.0}; // emptied first
    GLMMUtils::ExtractScoreResultsForGZLM(stats, AllTypes(), SettingsFor(Target::Poisson), values);
    EXPECT_EQ(values, poisson);
    GLMMUtils::ExtractScoreResultsForGZLM(stats, AllTypes(), SettingsFor(Target::SingleBinomial), values);
    EXPECT_EQ(values, binomial);
    // An events/trials binomial target predicts its mean proportion.
    GLMMUtils::ExtractScoreResultsForGZLM(stats, AllTypes(), SettingsFor(Target::EventsTrialsBinomial), values);
    EXPECT_EQ(values, poisson);

    // Types 19 and 21 hold their place with the missing value.
    GLMMUtils::ExtractScoreResultsForGZLM(stats, {ScoreType(19), ScoreType(0), ScoreType(21)},
                                          SettingsFor(Target::Poisson), values);
    EXPECT_EQ(values, (Values{M, 0.5, M}));

    // Category first, then the probability.
    GLMMUtils::ExtractScoreResultsForGZLM(stats, {ScoreType(2), ScoreType(18)}, SettingsFor(Target::SingleBinomial),
                                          values);
    EXPECT_EQ(values, (Values{1.0, 2.5}));
}

TEST(GLMMUtilsScore, LibraryMultinomialVectorsAndTheirFills) {
    // Every output a multinomial target has, and the residuals (which add nothing there).
    const Types request = {ScoreType(0),  ScoreType(6),  ScoreType(1),  ScoreType(2),  ScoreType(3),
                           ScoreType(4),  ScoreType(18), ScoreType(8),  ScoreType(22), ScoreType(23),
                           ScoreType(24), ScoreType(19), ScoreType(9),  ScoreType(20), ScoreType(13)};
    struct Case {
        const char* name;
        Target target;
        bool lists;
        Values expected;
    };
    const std::vector<Case> cases = {
        {"nominal", Target::Nominal, true,
         {100, 101, 102,                 // 0: k - 1 linear predictors
          110, 111, 112,                 // 1
          1.0,                           // 2: category
          130, 132, 134, 136,            // 3: lower ends
          131, 133, 135, 137,            // 4: upper ends
          120, 121, 122, 123,            // 18: k probabilities
          22.5, 23.5, 24.5,              // 22, 23, 24
          100, 101, 102,                 // 9 reads the one form
          120, 121, 122, 123,            // 20
          131, 133, 135, 137}},          // 13
        {"nominal, nothing computed", Target::Nominal, false,
         {M, M, M, M, M, M, 1.0, M, M, M, M, M, M, M, M, M, M, M, M, 22.5, 23.5, 24.5, M, M, M, M, M, M, M, M, M, M, M}},
        {"ordinal", Target::Ordinal, true,
         {200, 201, 202, 210, 211, 212, 1.0, 230, 232, 234, 231, 233, 235, 220, 221, 222, 22.5, 23.5, 24.5, 200, 201,
          202, 220, 221, 222, 231, 233, 235}},
        {"ordinal, nothing computed", Target::Ordinal, false,
         {M, M, M, M, M, M, 1.0, M, M, M, M, M, M, M, M, M, 22.5, 23.5, 24.5, M, M, M, M, M, M, M, M, M}},
    };
    for (const Case& c : cases) {
        GZLScoreStats stats = FilledLibraryStats();
        if (c.lists) {
            if (c.target == Target::Nominal)
                SetNominalLists(stats);
            else
                SetOrdinalLists(stats);
        }
        Values values;
        GLMMUtils::ExtractScoreResultsForGZLM(stats, request, SettingsFor(c.target, 4), values);
        EXPECT_EQ(values, c.expected) << c.name;
    }
}

TEST(GLMMUtilsScore, LibraryFillsFollowTheCategoryCount) {
    // Two categories: one linear predictor and two probabilities (nominal), one of each
    // (ordinal). An initialized record of a library that computed nothing.
    GZLScoreStats stats(GZLConst_800::MODEL_GZLMMM);
    stats.Initialize();
    const Types request = {ScoreType(0), ScoreType(18), ScoreType(3)};
    Values values;
    GLMMUtils::ExtractScoreResultsForGZLM(stats, request, SettingsFor(Target::Nominal, 2), values);
    EXPECT_EQ(values, (Values{M, M, M, M, M}));
    GLMMUtils::ExtractScoreResultsForGZLM(stats, request, SettingsFor(Target::Ordinal, 2), values);
    EXPECT_EQ(values, (Values{M, M, M}));
    GLMMUtils::ExtractScoreResultsForGZLM(stats, request, SettingsFor(Target::Nominal, 7), values);
    EXPECT_EQ(values.size(), 6u + 7u + 7u);
}

// ---- mixed-model statistics

// Every scalar field holds its PQL or MQL type number + 0.5 (the probabilities of 18 and 20
// share the mean fields of 2 and 11); the categories 1 (PQL) and 0 (MQL); the vectors and pairs
// of a nominal target with three categories, PQL from 100 and MQL from 200.
GLMMScoreStats FilledMixedStats() {
    GLMMScoreStats s;
    double* fields[] = {&s.xbPred,         &s.xbStdError,     &s.predValue,          &s.lbCIMeanPred,
                        &s.ubCIMeanPred,   &s.xbResid,        &s.meanResid,          &s.xbPearsonResid,
                        &s.pearsonResid,   &s.mqlXbPred,      &s.mqlXbStdError,      &s.mqlPredValue,
                        &s.mqlLbCIMeanPred, &s.mqlUbCIMeanPred, &s.mqlXbResid,       &s.mqlMeanResid,
                        &s.mqlXbPearsonResid, &s.mqlPearsonResid};
    for (int i = 0; i < 18; ++i) *fields[i] = i + 0.5;
    s.confidenceHighest = 22.5;
    s.confidenceDifference = 23.5;
    s.propensity = 24.5;
    s.mqlConfidenceHighest = 25.5;
    s.mqlConfidenceDifference = 26.5;
    s.mqlPropensity = 27.5;
    s.predCategory = 1;
    s.mqlPredCategory = 0;
    s.xbPredCat = {100, 101};
    s.xbStdErrorCat = {110, 111};
    s.predProbabilities = {120, 121, 122};
    s.ciPairs = {{130, 131}, {132, 133}, {134, 135}};
    s.mqlXbPredCat = {200, 201};
    s.mqlXbStdErrorCat = {210, 211};
    s.mqlPredProbabilities = {220, 221, 222};
    s.mqlCiPairs = {{230, 231}, {232, 233}, {234, 235}};
    return s;
}

TEST(GLMMUtilsScore, MixedScalarOutputsReadTheirOwnForm) {
    // Every type in order: types 0 to 17 and 22 to 27 read the field of their own number,
    // 18 and 20 the PQL and MQL means.
    const Values poisson = {0.5,  1.5,  2.5,  3.5,  4.5,  5.5,  6.5,  7.5,  8.5,  9.5,  10.5, 11.5, 12.5,
                            13.5, 14.5, 15.5, 16.5, 17.5, 2.5,  11.5, 22.5, 23.5, 24.5, 25.5, 26.5, 27.5};
    Values binomial = poisson;
    binomial[2] = 1.0;  // the PQL category
    binomial[11] = 0.0; // the MQL category
    const GLMMScoreStats stats = FilledMixedStats();
    Values values = {9.0};
    GLMMUtils::ExtractScoreResultsForGLMM(stats, AllTypes(), SettingsFor(Target::Poisson), values);
    EXPECT_EQ(values, poisson);
    GLMMUtils::ExtractScoreResultsForGLMM(stats, AllTypes(), SettingsFor(Target::SingleBinomial), values);
    EXPECT_EQ(values, binomial);
    GLMMUtils::ExtractScoreResultsForGLMM(stats, AllTypes(), SettingsFor(Target::EventsTrialsBinomial), values);
    EXPECT_EQ(values, poisson);

    GLMMUtils::ExtractScoreResultsForGLMM(stats, {ScoreType(21), ScoreType(27), ScoreType(19)},
                                          SettingsFor(Target::Poisson), values);
    EXPECT_EQ(values, (Values{M, 27.5, M}));
}

TEST(GLMMUtilsScore, MixedCategoryNotPredictedIsMissing) {
    GLMMScoreStats stats = FilledMixedStats();
    stats.predCategory = -1;
    stats.mqlPredCategory = -1;
    Values values;
    GLMMUtils::ExtractScoreResultsForGLMM(stats, {ScoreType(2), ScoreType(11), ScoreType(18)},
                                          SettingsFor(Target::SingleBinomial), values);
    EXPECT_EQ(values, (Values{M, M, 2.5}));
    GLMMUtils::ExtractScoreResultsForGLMM(stats, {ScoreType(11), ScoreType(2)}, SettingsFor(Target::Ordinal, 3),
                                          values);
    EXPECT_EQ(values, (Values{M, M}));
}

TEST(GLMMUtilsScore, MixedMultinomialVectorsInBothForms) {
    const Types request = {ScoreType(0),  ScoreType(9),  ScoreType(5),  ScoreType(1),  ScoreType(10),
                           ScoreType(2),  ScoreType(11), ScoreType(3),  ScoreType(12), ScoreType(4),
                           ScoreType(13), ScoreType(18), ScoreType(20), ScoreType(6),  ScoreType(14),
                           ScoreType(7),  ScoreType(15), ScoreType(8),  ScoreType(16), ScoreType(17),
                           ScoreType(19), ScoreType(21), ScoreType(22), ScoreType(25), ScoreType(23),
                           ScoreType(26), ScoreType(24), ScoreType(27)};
    const Values expected = {100,  101,  200,  201,  110,  111,  210,  211,  1.0,  0.0,  130,  132,
                             134,  230,  232,  234,  131,  133,  135,  231,  233,  235,  120,  121,
                             122,  220,  221,  222,  22.5, 25.5, 23.5, 26.5, 24.5, 27.5};
    const GLMMScoreStats stats = FilledMixedStats();
    for (Target t : {Target::Nominal, Target::Ordinal}) {
        Values values;
        GLMMUtils::ExtractScoreResultsForGLMM(stats, request, SettingsFor(t, 3), values);
        EXPECT_EQ(values, expected) << Name(t);
    }
}

TEST(GLMMUtilsScore, MixedEmptyVectorsAddNothing) {
    GLMMScoreStats stats = FilledMixedStats();
    stats.xbPredCat.clear();
    stats.mqlPredProbabilities.clear();
    stats.ciPairs.clear();
    Values values;
    GLMMUtils::ExtractScoreResultsForGLMM(
        stats, {ScoreType(0), ScoreType(10), ScoreType(20), ScoreType(3), ScoreType(4), ScoreType(22)},
        SettingsFor(Target::Nominal, 3), values);
    EXPECT_EQ(values, (Values{210, 211, 22.5}));
}

// ---- the request [0, 1, 2, 3, 4, 9, 10, 6, 8]

TEST(GLMMUtilsScore, IssueRequestLayouts) {
    const Types request = {ScoreType(0), ScoreType(1), ScoreType(2),  ScoreType(3), ScoreType(4),
                           ScoreType(9), ScoreType(10), ScoreType(6), ScoreType(8)};
    const GLMMScoreStats mixed = FilledMixedStats();
    GZLScoreStats library = FilledLibraryStats();
    Values values;

    // Mean target: nine values, the MQL pair from its own fields (mixed) or the library's one form.
    GLMMUtils::ExtractScoreResultsForGLMM(mixed, request, SettingsFor(Target::Poisson), values);
    EXPECT_EQ(values, (Values{0.5, 1.5, 2.5, 3.5, 4.5, 9.5, 10.5, 6.5, 8.5}));
    GLMMUtils::ExtractScoreResultsForGZLM(library, request, SettingsFor(Target::Poisson), values);
    EXPECT_EQ(values, (Values{0.5, 1.5, 2.5, 3.5, 4.5, 0.5, 1.5, 6.5, 8.5}));

    // Single binomial: the category in third place.
    GLMMUtils::ExtractScoreResultsForGLMM(mixed, request, SettingsFor(Target::SingleBinomial), values);
    EXPECT_EQ(values, (Values{0.5, 1.5, 1.0, 3.5, 4.5, 9.5, 10.5, 6.5, 8.5}));

    // Nominal with three categories: vectors in place of the scalars, no residuals at the end.
    GLMMUtils::ExtractScoreResultsForGLMM(mixed, request, SettingsFor(Target::Nominal, 3), values);
    EXPECT_EQ(values, (Values{100, 101, 110, 111, 1.0, 130, 132, 134, 131, 133, 135, 200, 201, 210, 211}));

    // The same for a library nominal model with four categories, and for one that computed no
    // lists (k - 1 and k missing values).
    SetNominalLists(library);
    GLMMUtils::ExtractScoreResultsForGZLM(library, request, SettingsFor(Target::Nominal, 4), values);
    EXPECT_EQ(values, (Values{100, 101, 102, 110, 111, 112, 1.0, 130, 132, 134, 136, 131, 133, 135, 137, 100, 101,
                              102, 110, 111, 112}));
    library.Initialize();
    GLMMUtils::ExtractScoreResultsForGZLM(library, request, SettingsFor(Target::Nominal, 4), values);
    EXPECT_EQ(values, Values(3 + 3 + 1 + 4 + 4 + 3 + 3, M));
}

// ---- records that were not scored

TEST(GLMMUtilsScore, ResetStatisticsGiveEveryValueMissing) {
    // A record that cannot be scored leaves reset statistics: every position of the layout is
    // still there, and missing.
    GLMMScoreStats mixed = FilledMixedStats();
    mixed.Reset();
    Values values;
    GLMMUtils::ExtractScoreResultsForGLMM(mixed, AllTypes(), SettingsFor(Target::SingleBinomial), values);
    EXPECT_EQ(values, Values(AllTypes().size(), M));
    // The multinomial vectors keep the lengths the scorer gave them.
    GLMMUtils::ExtractScoreResultsForGLMM(mixed, AllTypes(), SettingsFor(Target::Nominal, 3), values);
    EXPECT_EQ(values, Values(2 * (2 + 2 + 1 + 3 + 3 + 3) + 6, M));

    GZLScoreStats library = FilledLibraryStats();
    library.Initialize();
    GLMMUtils::ExtractScoreResultsForGZLM(library, AllTypes(), SettingsFor(Target::Poisson), values);
    EXPECT_EQ(values, Values(AllTypes().size(), M));
}

TEST(GLMMUtilsScore, ExtractionAllocatesNothingOnceSized) {
    const GLMMScoreStats mixed = FilledMixedStats();
    GZLScoreStats library(GZLConst_800::MODEL_GZLMMM);
    library.Initialize();
    const GLMMSettings nominal = SettingsFor(Target::Nominal, 4);
    const Types request = AllTypes();
    Values values;
    GLMMUtils::ExtractScoreResultsForGLMM(mixed, request, nominal, values);
    GLMMUtils::ExtractScoreResultsForGZLM(library, request, nominal, values);
    long flags = 0;
    {
        AllocationCounting::ArmedCounter counter;
        for (int record = 0; record < 3; ++record) {
            GLMMUtils::ExtractScoreResultsForGLMM(mixed, request, nominal, values);
            GLMMUtils::ExtractScoreResultsForGZLM(library, request, nominal, values);
            GLMMUtils::TransformScoreTypeForGZLM(flags, request, nominal);
        }
        EXPECT_EQ(counter.Count(), 0);
    }
    EXPECT_FALSE(values.empty());
}

// ---- the flag target's true category

TEST(GLMMUtilsScore, TrueIndexOfFlagVariables) {
    AkXML_820::AkVarList vars;
    using V = AkXML_820::IAkVariable;
    ASSERT_EQ(vars.AddContVar("x", "x", V::InputRole), 0);
    ASSERT_EQ(vars.AddCatVar("flag1", "flag1", 2, V::NumericCategoricalLevel, V::InputRole), 1);
    ASSERT_EQ(vars.AddCatVar("flag0", "flag0", 2, V::StringCategoricalLevel, V::InputRole), 2);
    ASSERT_EQ(vars.AddCatVar("plain", "plain", 2, V::NumericCategoricalLevel, V::InputRole), 3);
    dynamic_cast<AkXML_820::AkCatVar&>(*vars.GetVarAt(1)).SetBinaryFlag(true, 1);
    dynamic_cast<AkXML_820::AkCatVar&>(*vars.GetVarAt(2)).SetBinaryFlag(true, 0);

    const std::vector<std::pair<int, int>> cases = {{0, -1}, {1, 1}, {2, 0}, {3, -1}, {4, -1}, {-1, -1}};
    for (const auto& [variable, index] : cases)
        EXPECT_EQ(GLMMUtils::GetTrueIndexForFlagVar(variable, vars), index) << "variable " << variable;
}

}  // namespace glmm_utils_score_test
