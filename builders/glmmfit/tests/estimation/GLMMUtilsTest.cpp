// Translation of the libraries' statuses into the mixed-model vocabulary, the warning lists they
// go to, the names of the codes and the status and enumeration displays. Expected values are
// written out by hand from the translation, destination and name tables.

#include "glmmfit/estimation/GLMMComponentDisplay.h"
#include "glmmfit/estimation/GLMMUtils.h"
#include "glmmfit/estimation/GLMMWarnings.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "statbase/core/AkWarnings.h"

#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using AkCommon_820::AkStatus;
using AkGLMM_800::GLMMTranslatedStatus;
using AkGLMM_800::GLMMUtils;
using AkGLMM_800::ParseErrCodeToStr;
using displaytest::Captured;
namespace Status = AkGLMM_800::GLMMStatus;

// A status with every detail set, so that a test sees whether details travel.
AkStatus WithDetails(long code, bool warning) {
    AkStatus s(code, warning);
    s.SetDiscreteDatum(0, 7);
    s.SetDiscreteDatum(1, 3);
    s.SetDiscreteDatum(2, -4);
    s.SetScaleDatum(0, 0.25);
    s.SetScaleDatum(1, 2.5);
    s.SetScaleDatum(2, -1e300);
    return s;
}

// What a library warning becomes.
enum class AsWarning { Warning, Error, Dropped };

struct TranslationCase {
    long libraryCode;
    long mixedCode;
    AsWarning asWarning;
    int warningDestination; // of the translated warning; errors always go to 0
};

// The translation table, one row per library code, and a few codes it does not list.
const std::vector<TranslationCase> kTranslationCases = {
    {319, 230085, AsWarning::Error, 0},
    {321, 230088, AsWarning::Warning, 1},
    {323, 230047, AsWarning::Warning, 1},
    {324, 230106, AsWarning::Warning, 1},
    {330, 230106, AsWarning::Warning, 1},
    {502, 230072, AsWarning::Warning, 0},
    {503, 230023, AsWarning::Warning, 0},
    {504, 230087, AsWarning::Warning, 0},
    {505, 230094, AsWarning::Warning, 0},
    {130002, 230024, AsWarning::Warning, 0},
    {130011, 230024, AsWarning::Warning, 0},
    {130018, 230072, AsWarning::Warning, 0},
    {130028, 230072, AsWarning::Warning, 0},
    {130050, 230072, AsWarning::Warning, 0},
    {130064, 230072, AsWarning::Warning, 0},
    {130065, 230072, AsWarning::Warning, 0},
    {130024, 230036, AsWarning::Warning, 0},
    {130030, 230047, AsWarning::Warning, 1},
    {130032, 230088, AsWarning::Warning, 1},
    {130035, 230106, AsWarning::Warning, 1},
    {130041, 230106, AsWarning::Warning, 1},
    {130044, 230096, AsWarning::Warning, 0},
    {130045, 230043, AsWarning::Warning, 0},
    {130051, 230094, AsWarning::Warning, 0},
    {130056, 230098, AsWarning::Warning, 1},
    {130057, 230092, AsWarning::Warning, 1},
    {130058, 230092, AsWarning::Warning, 1},
    {130074, 230092, AsWarning::Warning, 1},
    {130075, 230092, AsWarning::Warning, 1},
    {130069, 230037, AsWarning::Warning, 0},
    {130070, 230037, AsWarning::Warning, 0},
    {130072, 230046, AsWarning::Error, 0},
    {130073, 230086, AsWarning::Error, 0},
    {130079, 230089, AsWarning::Warning, 0},
    {130095, 230099, AsWarning::Warning, 1},
    // Untabled codes: 230055 as an error, dropped as a warning.
    {0, 230055, AsWarning::Dropped, 0},
    {3, 230055, AsWarning::Dropped, 0},
    {301, 230055, AsWarning::Dropped, 0},
    {317, 230055, AsWarning::Dropped, 0},
    {333, 230055, AsWarning::Dropped, 0},
    {501, 230055, AsWarning::Dropped, 0},
    {130009, 230055, AsWarning::Dropped, 0},
    {130053, 230055, AsWarning::Dropped, 0},
    {130096, 230055, AsWarning::Dropped, 0},
    {229999, 230055, AsWarning::Dropped, 0},
    {-5, 230055, AsWarning::Dropped, 0},
};

TEST(GLMMUtilsTranslate, LibraryErrorsBecomeMixedModelErrorsWithoutDetails) {
    for (const TranslationCase& c : kTranslationCases) {
        const GLMMTranslatedStatus t = GLMMUtils::TranslateErrorWarningCode(WithDetails(c.libraryCode, false));
        EXPECT_EQ(t.status, Status::Error(c.mixedCode)) << c.libraryCode;
        EXPECT_EQ(t.destination, 0) << c.libraryCode;
    }
}

TEST(GLMMUtilsTranslate, LibraryWarningsArePromotedKeptOrDropped) {
    for (const TranslationCase& c : kTranslationCases) {
        const GLMMTranslatedStatus t = GLMMUtils::TranslateErrorWarningCode(WithDetails(c.libraryCode, true));
        switch (c.asWarning) {
        case AsWarning::Warning:
            EXPECT_EQ(t.status, Status::Warning(c.mixedCode)) << c.libraryCode;
            EXPECT_EQ(t.destination, c.warningDestination) << c.libraryCode;
            break;
        case AsWarning::Error:
            EXPECT_EQ(t.status, Status::Error(c.mixedCode)) << c.libraryCode;
            EXPECT_EQ(t.destination, 0) << c.libraryCode;
            break;
        case AsWarning::Dropped:
            EXPECT_TRUE(t.status.IsOK()) << c.libraryCode;
            EXPECT_EQ(t.status, AkStatus()) << c.libraryCode;
            EXPECT_EQ(t.destination, 0) << c.libraryCode;
            break;
        }
    }
}

// The codes the fit raises itself from other ranges keep code, severity and details; 316 names
// the variable and the value of the bad category, which must survive the translation.
TEST(GLMMUtilsTranslate, PassedOnCodesKeepTheirDetails) {
    for (long code : {1L, 2L, 6L, 303L, 304L, 307L, 315L, 316L}) {
        for (bool warning : {false, true}) {
            const AkStatus in = WithDetails(code, warning);
            const GLMMTranslatedStatus t = GLMMUtils::TranslateErrorWarningCode(in);
            EXPECT_EQ(t.status, in) << code << " warning " << warning;
            EXPECT_EQ(t.destination, 0) << code;
        }
    }
    AkStatus badCategory(316, false);
    badCategory.SetDiscreteDatum(1, 4);
    badCategory.SetScaleDatum(1, 2.5);
    const AkStatus out = GLMMUtils::TranslateErrorWarningCode(badCategory).status;
    EXPECT_TRUE(out.IsError());
    EXPECT_EQ(out.GetErrorCode(), 316);
    EXPECT_EQ(out.GetDiscreteDatum(1), 4);
    EXPECT_EQ(out.GetScaleDatum(1), 2.5);
}

TEST(GLMMUtilsTranslate, OwnCodesAndOkStayAsTheyAre) {
    EXPECT_EQ(GLMMUtils::TranslateErrorWarningCode(AkStatus()).status, AkStatus());
    EXPECT_EQ(GLMMUtils::TranslateErrorWarningCode(AkStatus()).destination, 0);

    const AkStatus perfectFit = WithDetails(Status::kPerfectFit, true);
    EXPECT_EQ(GLMMUtils::TranslateErrorWarningCode(perfectFit).status, perfectFit);
    EXPECT_EQ(GLMMUtils::TranslateErrorWarningCode(perfectFit).destination, 1);
    const AkStatus iterationLimit = WithDetails(Status::kIterationLimit, true);
    EXPECT_EQ(GLMMUtils::TranslateErrorWarningCode(iterationLimit).status, iterationLimit);
    EXPECT_EQ(GLMMUtils::TranslateErrorWarningCode(iterationLimit).destination, 0);
    // An error of a code whose warnings go to the document goes to list 0 like every error.
    const AkStatus perfectFitError = WithDetails(Status::kPerfectFit, false);
    EXPECT_EQ(GLMMUtils::TranslateErrorWarningCode(perfectFitError).status, perfectFitError);
    EXPECT_EQ(GLMMUtils::TranslateErrorWarningCode(perfectFitError).destination, 0);
    // The whole range from 230000 up is the library's own, named or not.
    for (long code : {230000L, 230055L, 230200L, 999999L}) {
        EXPECT_EQ(GLMMUtils::TranslateErrorWarningCode(WithDetails(code, false)).status, WithDetails(code, false));
        EXPECT_EQ(GLMMUtils::TranslateErrorWarningCode(WithDetails(code, true)).status, WithDetails(code, true));
    }
}

// A translated status and its destination feed AddWarning directly: the perfect fit of the
// generalized linear model library reaches the document's list only, the optimizer's iteration
// limit the host's, and a dropped or promoted one neither.
TEST(GLMMUtilsTranslate, FeedsTheTwoWarningLists) {
    AkCommon_820::AkWarnings warnings;
    for (long code : {130075L, 505L, 501L, 130072L}) {
        const GLMMTranslatedStatus t = GLMMUtils::TranslateErrorWarningCode(AkStatus(code, true));
        warnings.AddWarning(t.status, t.destination);
    }
    EXPECT_EQ(warnings.GetWarnings(true), (std::vector<AkStatus>{Status::Warning(Status::kIterationLimit)}));
    EXPECT_EQ(warnings.GetWarnings(false), (std::vector<AkStatus>{Status::Warning(Status::kPerfectFit)}));
}

TEST(GLMMUtilsDestination, DocumentCodesGoToListOne) {
    std::vector<long> listOne = {230047, 230076, 230088, 230092, 230114};
    for (long code = 230098; code <= 230109; ++code) listOne.push_back(code);
    for (long code = 230000; code <= 230120; ++code) {
        const bool one = std::find(listOne.begin(), listOne.end(), code) != listOne.end();
        EXPECT_EQ(GLMMUtils::GetDestinationOfWarningCode(AkStatus(code, true)), one ? 1 : 0) << code;
        // The severity does not matter.
        EXPECT_EQ(GLMMUtils::GetDestinationOfWarningCode(AkStatus(code, false)), one ? 1 : 0) << code;
    }
    for (long code : {0L, 1L, 316L, 130057L})
        EXPECT_EQ(GLMMUtils::GetDestinationOfWarningCode(AkStatus(code, true)), 0) << code;
}

TEST(GLMMUtilsNames, CodeNames) {
    const std::vector<std::pair<int, const char*>> names = {
        {0, "No error"},
        {303, "InternalError"},
        {230001, "NullPointer"},
        {230008, "DuplicatedEffectInFixed"},
        {230011, "DuplicatedVarInRepeatedSubjectAndMeasure"},
        {230013, "RepeatedMeasureAsSubjectInRandom"},
        {230014, "RandomSubjectNotInRepeated"},
        {230015, "NoSubjectInRepeated"},
        {230016, "DuplicatedEffectInRandoms"},
        {230017, "NoEffectsInRandom"},
        {230022, "UnmatchedDistributionAndLink"},
        {230023, "InsufficientMemory"},
        {230024, "NoValidCase"},
        {230025, "DuplicatedRepeatedLevels"},
        {230026, "DuplicatedRepeatedLevelForCaseWeight"},
        {230027, "ConstTargetBinomial"},
        {230028, "RecordsNotGrouped"},
        {230031, "IllegalDependentValInGammaOrIGauss"},
        {230032, "IllegalDependentValInNebinomialOrPoisson"},
        {230033, "InvalidInitialValue"},
        {230036, "IterationTerminatedButNoConv"},
        {230037, "ConvButHessianNotPositive"},
        {230038, "SingularHessian"},
        {230043, "QuasiCompleteSeparation"},
        {230046, "InvalidCaseInLastIteration"},
        {230047, "EmptyGeneralEstFunction"},
        {230086, "NoValidCasesForSpecifiedLinkFunction"},
        // Codes without a name, among them neighbours of named ones.
        {230092, "Unrecognized error code"},
        {230055, "Unrecognized error code"},
        {230002, "Unrecognized error code"},
        {230087, "Unrecognized error code"},
        {230119, "Unrecognized error code"},
        {1, "Unrecognized error code"},
        {304, "Unrecognized error code"},
        {316, "Unrecognized error code"},
        {-1, "Unrecognized error code"},
    };
    for (const auto& n : names) {
        std::string text = "left over";
        ParseErrCodeToStr(n.first, text);
        EXPECT_EQ(text, n.second) << n.first;
    }
}

TEST(GLMMComponentDisplay, Status) {
    using GLMMComponentDisplay_800::DisplayStatus;
    EXPECT_EQ(Captured([] { DisplayStatus("Fit status", Status::Error(Status::kNoValidCase)); }),
              "\nFit status\nIsError = true\nerror code = 230024\nNoValidCase");
    EXPECT_EQ(Captured([] { DisplayStatus("W", Status::Warning(Status::kPerfectFit)); }),
              "\nW\nIsError = false\nerror code = 230092\nUnrecognized error code");
    EXPECT_EQ(Captured([] { DisplayStatus("OK", AkStatus()); }), "\nOK\nIsError = false\nerror code = 0\nNo error");
}

TEST(GLMMComponentDisplay, VectorOfStatuses) {
    using GLMMComponentDisplay_800::DisplayVStatus;
    EXPECT_EQ(Captured([] { DisplayVStatus("Warnings", {}); }), "\nWarnings  size = 0");
    const std::vector<AkStatus> statuses = {Status::Warning(Status::kRecordsNotGrouped), AkStatus(303, false)};
    EXPECT_EQ(Captured([&] { DisplayVStatus("Warnings", statuses); }),
              "\nWarnings  size = 2"
              "\n\nindex = 0\nIsError = false\nerror code = 230028\nRecordsNotGrouped"
              "\n\nindex = 1\nIsError = true\nerror code = 303\nInternalError");
}

TEST(GLMMComponentDisplay, EnumerationTexts) {
    using namespace GLMMConst_800;
    using GLMMComponentDisplay_800::DisplayC;
    struct TextCase {
        std::function<void()> show;
        const char* expected;
    };
    const std::vector<TextCase> cases = {
        {[] { DisplayC("Covariance", CovarType(0)); }, "\nCovariance = AR1"},
        {[] { DisplayC("C", CovarType(6)); }, "\nC = TP(t)"},
        {[] { DisplayC("C", CovarType(16)); }, "\nC = UNR"},
        {[] { DisplayC("C", CovarType(17)); }, "\nC = FAH1"},
        {[] { DisplayC("C", CovarType(18)); }, "\nC = unrecognized"},
        {[] { DisplayC("C", CovarType(-1)); }, "\nC = unrecognized"},
        {[] { DisplayC("Theta", ThetaEstType(0)); }, "\nTheta = PL"},
        {[] { DisplayC("Theta", ThetaEstType(1)); }, "\nTheta = REPL"},
        {[] { DisplayC("Theta", ThetaEstType(2)); }, "\nTheta = unrecognized"},
        {[] { DisplayC("L", LinearApprType(0)); }, "\nL = PQL"},
        {[] { DisplayC("L", LinearApprType(1)); }, "\nL = MQL"},
        {[] { DisplayC("L", LinearApprType(2)); }, "\nL = unrecognized"},
        {[] { DisplayC("P", CovarParamType(0)); }, "\nP = Variance"},
        {[] { DisplayC("P", CovarParamType(1)); }, "\nP = Correlation"},
        {[] { DisplayC("P", CovarParamType(2)); }, "\nP = General"},
        {[] { DisplayC("P", CovarParamType(3)); }, "\nP = unrecognized"},
        {[] { DisplayC("I", InitialValuesType(0)); }, "\nI = ResidualSum"},
        {[] { DisplayC("I", InitialValuesType(1)); }, "\nI = MINQUE(0)"},
        {[] { DisplayC("I", InitialValuesType(2)); }, "\nI = User-specified"},
        {[] { DisplayC("I", InitialValuesType(-2)); }, "\nI = unrecognized"},
        {[] { DisplayC("D", DegreesFreedomType(0)); }, "\nD = Residual"},
        {[] { DisplayC("D", DegreesFreedomType(1)); }, "\nD = Satterthwaite"},
        {[] { DisplayC("D", DegreesFreedomType(2)); }, "\nD = Between-within"},
        {[] { DisplayC("D", DegreesFreedomType(3)); }, "\nD = None"},
        {[] { DisplayC("D", DegreesFreedomType(4)); }, "\nD = unrecognized"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(Captured(c.show), c.expected);
}

TEST(GLMMWarningsTest, KeepsOneOfEachEqualStatusInOrder) {
    AkGLMM_800::GLMMWarnings w;
    EXPECT_TRUE(w.GetWarnings().empty());
    AkStatus detailed = Status::Warning(Status::kRecordsDropped);
    detailed.SetDiscreteDatum(0, 5);
    w.AddWarning(Status::Warning(Status::kRecordsDropped));
    w.AddWarnings({Status::Warning(Status::kPerfectFit), Status::Warning(Status::kRecordsDropped), detailed,
                   Status::Error(Status::kRecordsDropped), Status::Warning(Status::kPerfectFit)});
    // Equal means code, severity and details: the detailed warning and the error are kept.
    EXPECT_EQ(w.GetWarnings(), (std::vector<AkStatus>{Status::Warning(Status::kRecordsDropped),
                                                       Status::Warning(Status::kPerfectFit), detailed,
                                                       Status::Error(Status::kRecordsDropped)}));
    AkGLMM_800::GLMMWarnings copy = w;
    w.ClearWarnings();
    EXPECT_TRUE(w.GetWarnings().empty());
    EXPECT_EQ(copy.GetWarnings().size(), 4u);
    w.AddWarning(Status::Warning(Status::kPerfectFit));
    EXPECT_EQ(w.GetWarnings().size(), 1u);
}

} // namespace
