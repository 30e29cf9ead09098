// Translation of the libraries' statuses into the mixed-model vocabulary, the warning lists they
// go to, the names of the codes and the status and enumeration displays. Expected values are
// written out by hand from the translation, destination and name tables.

#include "genlinfit/GZLStatus.h"
#include "glmmfit/estimation/GLMMComponentDisplay.h"
#include "glmmfit/estimation/GLMMUtils.h"
#include "glmmfit/estimation/GLMMWarnings.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkLsqStatus.h"
#include "minimizer/AkOptimStatus.h"
#include "statbase/core/AkWarnings.h"

#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace glmm_utils_test {

using AkCommon_820::AkStatus;
using AkGLMM_800::GLMMTranslatedStatus;
using AkGLMM_800::GLMMUtils;
using AkGLMM_800::ParseErrCodeToStr;
using displaytest::Captured;
namespace Status = AkGLMM_800::GLMMStatus;
namespace Optim = ReVero_820::AkOptimStatus;
namespace Lsq = ReVero_820::AkLsqStatus;
namespace Gzl = GZLM_NAMESPACE_800::GZLStatus;

// A status with every detail set, so that a test sees whether details travel.
AkStatus WithDetails(long code, bool warning) {
    // The six values differ from one another, so a detail that moves to another slot, or between
    // the discrete and the scale data, makes the status unequal just as a lost detail does. The
    // negative datum and the -1e300 would also show a copy that narrows or clamps its values.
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

// Both table tests walk these rows. The error test reads libraryCode and mixedCode only; the
// warning test looks at asWarning first and uses mixedCode for Warning and Error rows. In a
// Dropped row mixedCode therefore describes just the error form of the code.
struct TranslationCase {
    long libraryCode;
    long mixedCode;
    AsWarning asWarning;
    // Read only for rows marked Warning. The 0 in Error and Dropped rows fills the column, because
    // those branches of the warning test compare with a literal 0.
    int warningDestination; // of the translated warning; errors always go to 0
};

// The translation table, one row per library code, and a few codes it does not list.
const std::vector<TranslationCase> kTranslationCases = {
    {Lsq::kDependentReferenceAbsent, Status::kTargetNotCategory, AsWarning::Error, 0},
    {Lsq::kNothingToTest, Status::kTranslated230088, AsWarning::Warning, 1},
    {Lsq::kNoEstimableParameter, Status::kEmptyGeneralEstFunction, AsWarning::Warning, 1},
    {Lsq::kSingleCategory, Status::kOneLevelCompareFactor, AsWarning::Warning, 1},
    {Lsq::kSingleRowTest, Status::kOneLevelCompareFactor, AsWarning::Warning, 1},
    {Optim::kNumericalFailure, Status::kNumericalFailure, AsWarning::Warning, 0},
    {Optim::kNoStorage, Status::kInsufficientMemory, AsWarning::Warning, 0},
    {Optim::kConstraintsViolated, Status::kOptimizerFailure, AsWarning::Warning, 0},
    {Optim::kIterationLimit, Status::kIterationLimit, AsWarning::Warning, 0},
    {Gzl::kNoValidTrainRecords, Status::kNoValidCase, AsWarning::Warning, 0},
    {Gzl::kNoValidRecords, Status::kNoValidCase, AsWarning::Warning, 0},
    {Gzl::kCantBuildModel, Status::kNumericalFailure, AsWarning::Warning, 0},
    {Gzl::kDivideByZero, Status::kNumericalFailure, AsWarning::Warning, 0},
    {Gzl::kNoCovarianceMatrix, Status::kNumericalFailure, AsWarning::Warning, 0},
    {Gzl::kDeviancePearsonConstLikelihoodMissing, Status::kNumericalFailure, AsWarning::Warning, 0},
    {Gzl::kLogLikelihoodCovarianceNotSucceed, Status::kNumericalFailure, AsWarning::Warning, 0},
    {Gzl::kStepHalvingProblem, Status::kIterationTerminatedButNoConv, AsWarning::Warning, 0},
    {Gzl::kGEFMatrixEmpty, Status::kEmptyGeneralEstFunction, AsWarning::Warning, 1},
    {Gzl::kLMatrixEmpty, Status::kTranslated230088, AsWarning::Warning, 1},
    {Gzl::kOneCategCompareFactor, Status::kOneLevelCompareFactor, AsWarning::Warning, 1},
    {Gzl::kOneCategCompareCombination, Status::kOneLevelCompareFactor, AsWarning::Warning, 1},
    {Gzl::kCompleteSeparation, Status::kTranslated230096, AsWarning::Warning, 0},
    {Gzl::kQuasiCompleteSeparation, Status::kQuasiCompleteSeparation, AsWarning::Warning, 0},
    {Gzl::kLoopIterLargeMaxIter, Status::kIterationLimit, AsWarning::Warning, 0},
    {Gzl::kDegreeFreedomIsZero, Status::kTranslated230098, AsWarning::Warning, 1},
    {Gzl::kDevianceChiSquareIsZero, Status::kPerfectFit, AsWarning::Warning, 1},
    {Gzl::kPearsonChiSquareIsZero, Status::kPerfectFit, AsWarning::Warning, 1},
    {Gzl::kScaleIsZero, Status::kPerfectFit, AsWarning::Warning, 1},
    {Gzl::kPerfectFit, Status::kPerfectFit, AsWarning::Warning, 1},
    {Gzl::kSingularHessian, Status::kConvButHessianNotPositive, AsWarning::Warning, 0},
    {Gzl::kHessianNotPositiveDefinite, Status::kConvButHessianNotPositive, AsWarning::Warning, 0},
    {Gzl::kInvalidRecordsForLinkFunction, Status::kInvalidCaseInLastIteration, AsWarning::Error, 0},
    {Gzl::kAllInvalidRecordsForLinkFunction, Status::kNoValidCasesForSpecifiedLinkFunction, AsWarning::Error, 0},
    {Gzl::kInvalidRecordsOverflow, Status::kTranslated230089, AsWarning::Warning, 0},
    {Gzl::kAICCUndefined, Status::kNumericalProblem, AsWarning::Warning, 1},
    {Gzl::kFittedProbabilityZeroOrOne, Status::kTranslated230096, AsWarning::Warning, 0},
    // Untabled codes: 230055 as an error, dropped as a warning.
    {0, Status::kInternalError, AsWarning::Dropped, 0},
    {3, Status::kInternalError, AsWarning::Dropped, 0},
    {Lsq::kNoDependent, Status::kInternalError, AsWarning::Dropped, 0},
    {Lsq::kNotConverged, Status::kInternalError, AsWarning::Dropped, 0},
    {Lsq::kUnknownLevel, Status::kInternalError, AsWarning::Dropped, 0},
    {Optim::kComputationFailed, Status::kInternalError, AsWarning::Dropped, 0},
    {Gzl::kInvalidSettings, Status::kInternalError, AsWarning::Dropped, 0},
    {Gzl::kGEEExportNotSupported, Status::kInternalError, AsWarning::Dropped, 0},
    {229999, Status::kInternalError, AsWarning::Dropped, 0},
    {-5, Status::kInternalError, AsWarning::Dropped, 0},
};

// The input carries all the details of WithDetails, while the expected status is built bare from
// the mixed-model code. Equality thus holds only if the translation builds a fresh status instead
// of replacing the code inside the old one.
TEST(GLMMUtilsTranslate, LibraryErrorsBecomeMixedModelErrorsWithoutDetails) {
    for (const TranslationCase& c : kTranslationCases) {
        const GLMMTranslatedStatus t = GLMMUtils::TranslateErrorWarningCode(WithDetails(c.libraryCode, false));
        EXPECT_EQ(t.status, Status::Error(c.mixedCode)) << c.libraryCode;
        // A literal 0 instead of the row's destination: Gzl::kPerfectFit has 1 in the table for
        // its warning, yet the same code as an error must report 0.
        EXPECT_EQ(t.destination, 0) << c.libraryCode;
    }
}

// One row of each kind, traced: Lsq::kSingleRowTest becomes the warning kOneLevelCompareFactor for
// list 1, Lsq::kDependentReferenceAbsent becomes the error kTargetNotCategory with destination 0,
// and Optim::kComputationFailed becomes a plain OK status. The expected statuses are bare again,
// so no detail of the library may travel here either.
TEST(GLMMUtilsTranslate, LibraryWarningsArePromotedKeptOrDropped) {
    for (const TranslationCase& c : kTranslationCases) {
        const GLMMTranslatedStatus t = GLMMUtils::TranslateErrorWarningCode(WithDetails(c.libraryCode, true));
        switch (c.asWarning) {
        case AsWarning::Warning:
            EXPECT_EQ(t.status, Status::Warning(c.mixedCode)) << c.libraryCode;
            EXPECT_EQ(t.destination, c.warningDestination) << c.libraryCode;
            break;
        case AsWarning::Error:
            // A promoted warning changes its severity on the way. A caller therefore has to test
            // the translated status for an error, not the one the library returned.
            EXPECT_EQ(t.status, Status::Error(c.mixedCode)) << c.libraryCode;
            EXPECT_EQ(t.destination, 0) << c.libraryCode;
            break;
        case AsWarning::Dropped:
            EXPECT_TRUE(t.status.IsOK()) << c.libraryCode;
            // Comparing with a default status asks for more than IsOK: it also fails when details
            // of the dropped warning stay behind in an otherwise OK status.
            EXPECT_EQ(t.status, AkStatus()) << c.libraryCode;
            EXPECT_EQ(t.destination, 0) << c.libraryCode;
            break;
        }
    }
}

// The library's skipped-records warning becomes the dropped-records warning with the count (datum
// 0) it carries; as an error it is an internal error like any other unlisted code.
TEST(GLMMUtilsTranslate, SkippedRecordsKeepTheirCount) {
    // This code has no row in kTranslationCases, because the table tests demand a bare status
    // whereas here datum 0 has to survive: 7 goes in and 7 comes out. Only that slot is filled, so
    // the test leaves open what happens to other details.
    AkStatus skipped = AkStatus(Gzl::kInvalidRecords, true);
    skipped.SetDiscreteDatum(0, 7);
    const GLMMTranslatedStatus t = GLMMUtils::TranslateErrorWarningCode(skipped);
    AkStatus expected = Status::Warning(Status::kRecordsDropped);
    expected.SetDiscreteDatum(0, 7);
    EXPECT_EQ(t.status, expected);
    EXPECT_EQ(t.destination, 0);
    EXPECT_EQ(GLMMUtils::TranslateErrorWarningCode(AkStatus(Gzl::kInvalidRecords, false)).status,
              Status::Error(Status::kInternalError));
}

// The codes the fit raises itself from other ranges keep code, severity and details; 316 names
// the variable and the value of the bad category, which must survive the translation.
TEST(GLMMUtilsTranslate, PassedOnCodesKeepTheirDetails) {
    for (long code : {Lsq::kCancelled, Status::kSourceCannotRestart, Status::kModelNotBuilt, Lsq::kBadRequest,
                      Lsq::kNullRecordInEstimation, Lsq::kNoValidRecord, Lsq::kShortRecord, Lsq::kBadCategory}) {
        for (bool warning : {false, true}) {
            const AkStatus in = WithDetails(code, warning);
            const GLMMTranslatedStatus t = GLMMUtils::TranslateErrorWarningCode(in);
            // The whole status is compared with the input for both severities, which makes sixteen
            // combinations of eight codes. None of them may be recoded, promoted or dropped, so
            // giving one of these codes a row in the translation table would break this test.
            EXPECT_EQ(t.status, in) << code << " warning " << warning;
            EXPECT_EQ(t.destination, 0) << code;
        }
    }
    // A second look at the bad category, with slot 1 alone filled and read back through the
    // accessors. It pins the slots themselves and does not depend on the status comparison taking
    // details into account.
    AkStatus badCategory(Lsq::kBadCategory, false);
    badCategory.SetDiscreteDatum(1, 4);
    badCategory.SetScaleDatum(1, 2.5);
    const AkStatus out = GLMMUtils::TranslateErrorWarningCode(badCategory).status;
    EXPECT_TRUE(out.IsError());
    EXPECT_EQ(out.GetErrorCode(), Lsq::kBadCategory);
    EXPECT_EQ(out.GetDiscreteDatum(1), 4);
    EXPECT_EQ(out.GetScaleDatum(1), 2.5);
}

// Because the mixed-model codes come back unchanged, translating a status that has already been
// translated does no harm: a perfect-fit warning stays the same warning and still reports list 1.
// An OK status stays OK and reports destination 0.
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
    for (long code : {230000L, Status::kInternalError, 230200L, 999999L}) {
        EXPECT_EQ(GLMMUtils::TranslateErrorWarningCode(WithDetails(code, false)).status, WithDetails(code, false));
        EXPECT_EQ(GLMMUtils::TranslateErrorWarningCode(WithDetails(code, true)).status, WithDetails(code, true));
    }
}

// A translated status and its destination feed AddWarning directly: the perfect fit of the
// generalized linear model library reaches the document's list only, the optimizer's iteration
// limit the host's, and a dropped or promoted one neither.
TEST(GLMMUtilsTranslate, FeedsTheTwoWarningLists) {
    // The four codes cover the four outcomes. The perfect fit is stored under destination 1 and
    // the iteration limit under destination 0. The failed computation arrives at AddWarning as an
    // OK status and the link failure as an error, both with destination 0, and AddWarning must
    // store neither of them.
    AkCommon_820::AkWarnings warnings;
    for (long code : {Gzl::kPerfectFit, Optim::kIterationLimit, Optim::kComputationFailed, Gzl::kInvalidRecordsForLinkFunction}) {
        const GLMMTranslatedStatus t = GLMMUtils::TranslateErrorWarningCode(AkStatus(code, true));
        warnings.AddWarning(t.status, t.destination);
    }
    // The argument true selects the list filled with destination 0, the host's, and false the one
    // filled with destination 1, the document's. Each is compared as a whole, so an extra entry
    // fails as well as a missing one.
    EXPECT_EQ(warnings.GetWarnings(true), (std::vector<AkStatus>{Status::Warning(Status::kIterationLimit)}));
    EXPECT_EQ(warnings.GetWarnings(false), (std::vector<AkStatus>{Status::Warning(Status::kPerfectFit)}));
}

TEST(GLMMUtilsDestination, DocumentCodesGoToListOne) {
    std::vector<long> listOne = {Status::kEmptyGeneralEstFunction, Status::kBadResidualCovType,
                                 Status::kTranslated230088, Status::kPerfectFit, Status::kHasSubjectNotUse};
    // Both ends belong to the block, and every code between the two constants is expected in list
    // one. A new code placed between them has to be a document code too, or this loop must be
    // split.
    for (long code = Status::kTranslated230098; code <= Status::kPredictorTooManyValues; ++code) listOne.push_back(code);
    // The scan covers 121 consecutive codes, so it also checks that the neighbours of the listed
    // codes stay in list 0, which a test of the listed codes alone would not notice.
    for (long code = 230000; code <= 230120; ++code) {
        const bool one = std::find(listOne.begin(), listOne.end(), code) != listOne.end();
        EXPECT_EQ(GLMMUtils::GetDestinationOfWarningCode(AkStatus(code, true)), one ? 1 : 0) << code;
        // The severity does not matter.
        EXPECT_EQ(GLMMUtils::GetDestinationOfWarningCode(AkStatus(code, false)), one ? 1 : 0) << code;
    }
    // Codes of the other libraries are not looked up through their translation:
    // Gzl::kDevianceChiSquareIsZero gives 0 here although its translation, the perfect fit, gives
    // 1. The destination has to be asked for after the translation, not before.
    for (long code : {0L, Lsq::kCancelled, Lsq::kBadCategory, Gzl::kDevianceChiSquareIsZero})
        EXPECT_EQ(GLMMUtils::GetDestinationOfWarningCode(AkStatus(code, true)), 0) << code;
}

// Names exist for some of the codes only, and the rest share one fallback text. That holds even
// for codes in regular use, such as the perfect fit, so the text cannot serve to tell statuses
// apart; the number has to be shown with it.
TEST(GLMMUtilsNames, CodeNames) {
    const std::vector<std::pair<int, const char*>> names = {
        {0, "No error"},
        {Lsq::kBadRequest, "InternalError"},
        {Status::kNullPointer, "NullPointer"},
        {Status::kDuplicatedEffectInFixed, "DuplicatedEffectInFixed"},
        {Status::kDuplicatedVarInRepeatedSubjectAndMeasure, "DuplicatedVarInRepeatedSubjectAndMeasure"},
        {Status::kRepeatedMeasureAsSubjectInRandom, "RepeatedMeasureAsSubjectInRandom"},
        {Status::kRandomSubjectNotInRepeated, "RandomSubjectNotInRepeated"},
        {Status::kNoSubjectInRepeated, "NoSubjectInRepeated"},
        {Status::kDuplicatedEffectInRandoms, "DuplicatedEffectInRandoms"},
        {Status::kNoEffectsInRandom, "NoEffectsInRandom"},
        {Status::kUnmatchedDistributionAndLink, "UnmatchedDistributionAndLink"},
        {Status::kInsufficientMemory, "InsufficientMemory"},
        {Status::kNoValidCase, "NoValidCase"},
        {Status::kDuplicatedRepeatedLevels, "DuplicatedRepeatedLevels"},
        {Status::kDuplicatedRepeatedLevelForCaseWeight, "DuplicatedRepeatedLevelForCaseWeight"},
        {Status::kConstTargetBinomial, "ConstTargetBinomial"},
        {Status::kRecordsNotGrouped, "RecordsNotGrouped"},
        {Status::kIllegalDependentValInGammaOrIGauss, "IllegalDependentValInGammaOrIGauss"},
        {Status::kIllegalDependentValInNebinomialOrPoisson, "IllegalDependentValInNebinomialOrPoisson"},
        {Status::kInvalidInitialValue, "InvalidInitialValue"},
        {Status::kIterationTerminatedButNoConv, "IterationTerminatedButNoConv"},
        {Status::kConvButHessianNotPositive, "ConvButHessianNotPositive"},
        {Status::kSingularHessian, "SingularHessian"},
        {Status::kQuasiCompleteSeparation, "QuasiCompleteSeparation"},
        {Status::kInvalidCaseInLastIteration, "InvalidCaseInLastIteration"},
        {Status::kEmptyGeneralEstFunction, "EmptyGeneralEstFunction"},
        {Status::kNoValidCasesForSpecifiedLinkFunction, "NoValidCasesForSpecifiedLinkFunction"},
        // Codes without a name, among them neighbours of named ones.
        {Status::kPerfectFit, "Unrecognized error code"},
        {Status::kInternalError, "Unrecognized error code"},
        {230002, "Unrecognized error code"},
        {Status::kOptimizerFailure, "Unrecognized error code"},
        {Status::kNoValidCasesForDistribution, "Unrecognized error code"},
        {1, "Unrecognized error code"},
        {Lsq::kNullRecordInEstimation, "Unrecognized error code"},
        {Lsq::kBadCategory, "Unrecognized error code"},
        {-1, "Unrecognized error code"},
    };
    for (const auto& n : names) {
        // The string starts with other text, so the test fails if the function appends to it, or
        // leaves it alone for a code it has no name for.
        std::string text = "left over";
        ParseErrCodeToStr(n.first, text);
        EXPECT_EQ(text, n.second) << n.first;
    }
}

// Each displayed line begins with a line break and none follows the last one, so consecutive
// displays join up without blank lines. The expected strings fix the order as well: title,
// severity, number, name.
TEST(GLMMComponentDisplay, Status) {
    using GLMMComponentDisplay_800::DisplayStatus;
    EXPECT_EQ(Captured([] { DisplayStatus("Fit status", Status::Error(Status::kNoValidCase)); }),
              "\nFit status\nIsError = true\nerror code = 230024\nNoValidCase");
    // A warning prints IsError = false exactly as the OK status below does. Only the code line
    // tells the two apart, here 230092 against 0.
    EXPECT_EQ(Captured([] { DisplayStatus("W", Status::Warning(Status::kPerfectFit)); }),
              "\nW\nIsError = false\nerror code = 230092\nUnrecognized error code");
    EXPECT_EQ(Captured([] { DisplayStatus("OK", AkStatus()); }), "\nOK\nIsError = false\nerror code = 0\nNo error");
}

TEST(GLMMComponentDisplay, VectorOfStatuses) {
    using GLMMComponentDisplay_800::DisplayVStatus;
    // An empty list still prints its title and size, and no index block follows.
    EXPECT_EQ(Captured([] { DisplayVStatus("Warnings", {}); }), "\nWarnings  size = 0");
    const std::vector<AkStatus> statuses = {Status::Warning(Status::kRecordsNotGrouped), Lsq::Error(Lsq::kBadRequest)};
    // Each element repeats the three lines of a single status, but an index line after a blank
    // line takes the place of the title. The lambda captures by reference because it needs the
    // local vector; the captures with fixed arguments need nothing.
    EXPECT_EQ(Captured([&] { DisplayVStatus("Warnings", statuses); }),
              "\nWarnings  size = 2"
              "\n\nindex = 0\nIsError = false\nerror code = 230028\nRecordsNotGrouped"
              "\n\nindex = 1\nIsError = true\nerror code = 303\nInternalError");
}

TEST(GLMMComponentDisplay, EnumerationTexts) {
    using namespace GLMMConst_800;
    using GLMMComponentDisplay_800::DisplayC;
    // DisplayC is overloaded on the enumeration type, so the calls cannot share one argument
    // column. Wrapping each call in a function object lets one table hold all the types.
    struct TextCase {
        std::function<void()> show;
        const char* expected;
    };
    // Casting from a number pins the text to the numeric value instead of to the enumerator's
    // name, so a reordered enumeration fails here. For each type the first value past the last
    // known one is tried, for example 18 after FAH1 at 17, and must print the fallback text.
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
    // Traced: the first call stores the plain dropped-records warning. From the list of five, the
    // perfect fit is added, the plain warning is skipped as a repeat, the detailed one and the
    // error are added, and the second perfect fit is skipped. Four remain, in the order of their
    // first appearance.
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
    // The copy has to own its entries: clearing the source leaves all four in place.
    AkGLMM_800::GLMMWarnings copy = w;
    w.ClearWarnings();
    EXPECT_TRUE(w.GetWarnings().empty());
    EXPECT_EQ(copy.GetWarnings().size(), 4u);
    // Clearing must also forget which statuses were seen. The perfect fit was stored before, and
    // if a trace of it remained it would be taken for a repeat and the list would stay empty.
    w.AddWarning(Status::Warning(Status::kPerfectFit));
    EXPECT_EQ(w.GetWarnings().size(), 1u);
}

}  // namespace glmm_utils_test
