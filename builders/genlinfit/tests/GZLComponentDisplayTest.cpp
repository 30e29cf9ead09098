/*
 * Pins, character for character, the text the display functions print for enum values, statuses
 * and lists of them. Each test wraps a display call in a lambda and hands it to Captured, then
 * compares the result with a whole expected string, so line breaks and spacing count as much as
 * the words. Two table-driven tests cover single enum values and status codes, with the fallback
 * texts for unnamed ones; the later tests cover default and warning statuses and then lists, the
 * empty list included. Every expected text begins with a line break and none ends with one, which
 * is how successive displays stay on separate lines.
 */
#include "genlinfit/GZLComponentDisplay.h"
#include "genlinfit/GZLStatus.h"

#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace gzl_component_display_test {

using namespace GZLConst_800;
using namespace GZLComponentDisplay_800;
using AkCommon_820::AkStatus;
using displaytest::Captured;
namespace Status = GZLM_NAMESPACE_800::GZLStatus;

// One row of the enum table. Holding the call as a function lets rows for different enum types,
// each with its own DisplayC overload, share one vector.
struct TextCase {
    // Not run when the table is built; it must run inside Captured for its output to be collected.
    std::function<void()> show;
    // Points at a string literal, which lives for the whole program, so copying the row into the
    // vector is harmless.
    const char* expected;
};

// Every DisplayC text and fallback, written out by hand from the table of display names.
TEST(GZLComponentDisplayTest, DisplayCTextsAndFallbacks) {
    // The enum type, not just the number, picks the text: 0 gives "Wald" as a CIType but
    // "Independent" as a CorrType. The fallback also depends on the type: DistParam and
    // ScaleMethod print "Type unrecognized", the others "unrecognized". StoppingCriteria(5) is a
    // gap between named values, so a plain upper-bound check would not be enough there.
    // EffectAnalysisStat(2) has a text of its own and is not a fallback. The "Dist param" row
    // shows that the label is printed as passed.
    const std::vector<TextCase> cases = {
        {[] { DisplayC("C", StoppingCriteria(0)); }, "\nC = None of the stopping criteria satisfied"},
        {[] { DisplayC("C", StoppingCriteria(1)); }, "\nC = All convergence criteria are satisfied"},
        {[] { DisplayC("C", StoppingCriteria(2)); },
         "\nC = The maximum number of step-halvings was reached, but the log likelihood value cannot be further "
         "improved"},
        {[] { DisplayC("C", StoppingCriteria(3)); },
         "\nC = All convergence criteria are satisfied, but the final Hessian matrix is not positive definite"},
        {[] { DisplayC("C", StoppingCriteria(4)); },
         "\nC = An unexpected singularity in the Hessian matrix was encountered. There may be undetected complete "
         "or quasi-complete separation in the data"},
        {[] { DisplayC("C", StoppingCriteria(5)); }, "\nC = unrecognized"},
        {[] { DisplayC("C", StoppingCriteria(6)); },
         "\nC = This model has perfect fit. The log likelihood is missing because the scale parameter is zero"},
        {[] { DisplayC("C", StoppingCriteria(7)); },
         "\nC = The maximum number of iterations was reached, but convergence was not achieved"},
        {[] { DisplayC("C", StoppingCriteria(8)); },
         "\nC = The log likelihood value is approaching zero. There may be a complete separation in the data"},
        {[] { DisplayC("C", StoppingCriteria(9)); },
         "\nC = A quasi-complete separation may exist in the data. Some parameter estimates will tend to infinity"},
        {[] { DisplayC("C", StoppingCriteria(10)); }, "\nC = No iterations performed"},
        {[] { DisplayC("C", StoppingCriteria(11)); }, "\nC = unrecognized"},
        {[] { DisplayC("C", StoppingCriteria(12)); }, "\nC = unrecognized"},
        {[] { DisplayC("C", StoppingCriteria(-1)); }, "\nC = unrecognized"},
        {[] { DisplayC("Dist param", DistParam(0)); }, "\nDist param = Maximum likelihood estimate"},
        {[] { DisplayC("C", DistParam(1)); }, "\nC = Fixed value"},
        {[] { DisplayC("C", DistParam(2)); }, "\nC = Type unrecognized"},
        {[] { DisplayC("C", DistParam(-1)); }, "\nC = Type unrecognized"},
        {[] { DisplayC("C", ScaleMethod(0)); }, "\nC = MLE (Maximum likelihood estimate)"},
        {[] { DisplayC("C", ScaleMethod(1)); }, "\nC = Deviance"},
        {[] { DisplayC("C", ScaleMethod(2)); }, "\nC = Pearson chi-square"},
        {[] { DisplayC("C", ScaleMethod(3)); }, "\nC = Fixed value"},
        {[] { DisplayC("C", ScaleMethod(4)); }, "\nC = Type unrecognized"},
        {[] { DisplayC("C", CIType(0)); }, "\nC = Wald"},
        {[] { DisplayC("C", CIType(1)); }, "\nC = Profile"},
        {[] { DisplayC("C", CIType(2)); }, "\nC = unrecognized"},
        {[] { DisplayC("C", CorrType(0)); }, "\nC = Independent"},
        {[] { DisplayC("C", CorrType(1)); }, "\nC = AR(1)"},
        {[] { DisplayC("C", CorrType(2)); }, "\nC = Exchangeable"},
        {[] { DisplayC("C", CorrType(3)); }, "\nC = Fixed"},
        {[] { DisplayC("C", CorrType(4)); }, "\nC = M-dependent"},
        {[] { DisplayC("C", CorrType(5)); }, "\nC = Unstructured"},
        {[] { DisplayC("C", CorrType(6)); }, "\nC = unrecognized"},
        {[] { DisplayC("C", EffectAnalysisStat(0)); }, "\nC = Wald"},
        {[] { DisplayC("C", EffectAnalysisStat(1)); }, "\nC = Likelihood Ratio"},
        {[] { DisplayC("C", EffectAnalysisStat(2)); }, "\nC = None (undefined)"},
        {[] { DisplayC("C", EffectAnalysisStat(3)); }, "\nC = unrecognized"},
        {[] { DisplayC("C", LLType(0)); }, "\nC = Full"},
        {[] { DisplayC("C", LLType(1)); }, "\nC = Kernel"},
        {[] { DisplayC("C", LLType(2)); }, "\nC = unrecognized"},
        {[] { DisplayC("C", ModelType(0)); }, "\nC = GZLM"},
        {[] { DisplayC("C", ModelType(1)); }, "\nC = GEE"},
        {[] { DisplayC("C", ModelType(2)); }, "\nC = GZLM called from GLMM"},
        {[] { DisplayC("C", ModelType(3)); }, "\nC = unrecognized"},
        {[] { DisplayC("C", ModelType(-5)); }, "\nC = unrecognized"},
    };
    // Many rows share a label and even a text, so the index in the message is what identifies a
    // failing row. EXPECT_EQ lets the remaining rows run after a failure.
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(Captured(cases[i].show), cases[i].expected) << "case " << i;
}

// The name of every code of the table, and the unnamed codes, transcribed by hand.
TEST(GZLComponentDisplayTest, StatusNamesOfEveryCode) {
    // Codes are plain numbers rather than the GZLStatus constants, so renumbering a constant does
    // not silently shift the expectation. 130050, 130088 and 130095 lie among the named codes yet
    // take the fallback text. A number not listed, such as 130003, is not checked.
    const std::vector<std::pair<long, const char*>> names = {
        {0, "No error"},
        {130002, "NoValidTrainRecords"},
        {130009, "InvalidSettings"},
        {130010, "InvalidCatValue"},
        {130011, "NoValidRecords"},
        {130018, "CantBuildModel"},
        {130024, "StepHalvingProblem"},
        {130025, "InitialValueFailed"},
        {130027, "ModelNotBuilt"},
        {130028, "DivideByZero"},
        {130030, "GEFMatrixEmpty"},
        {130032, "LMatrixEmpty"},
        {130035, "OneCategCompareFactor"},
        {130036, "PolynShortMetric"},
        {130037, "PolynLongMetric"},
        {130038, "InvalidContrastCateg"},
        {130039, "InvalidEmmeansIndex"},
        {130040, "InvalidEmmeansTestIndex"},
        {130041, "OneCategCompareCombination"},
        {130042, "HiRefCatDifferent"},
        {130043, "IncompleteCompareFactor"},
        {130044, "CompleteSeparation"},
        {130045, "QuasiCompleteSeparation"},
        {130046, "NoScoreSettings"},
        {130047, "InvalidScoreType"},
        {130048, "ScoringFailed"},
        {130050, "Unrecognized error code"},
        {130051, "LoopIterLargeMaxIter"},
        {130053, "InvalidRecords"},
        {130054, "CasesWithSameSubjWS"},
        {130056, "DegreeFreedomIsZero"},
        {130057, "DevianceChiSquareIsZero"},
        {130058, "PearsonChiSquareIsZero"},
        {130059, "CorrFixedNumberMismatch"},
        {130060, "CorrFixedNumberOutRange"},
        {130061, "InvalidCovarianceMatrix"},
        {130062, "NoMetadataForVar"},
        {130063, "NoFactorCategs"},
        {130064, "DeviancePearsonConstLikelihoodMissing"},
        {130065, "LogLikelihoodCovarianceNotSucceed"},
        {130066, "InitialParameterNumberInvalid"},
        {130069, "SingularHessian"},
        {130070, "HessianNotPositiveDefinite"},
        {130072, "InvalidRecordsForLinkFunction"},
        {130073, "AllInvalidRecordsForLinkFunction"},
        {130074, "ScaleIsZero"},
        {130075, "PerfectFit"},
        {130076, "OmnibusStatNegative"},
        {130077, "CasesWithDiffFW"},
        {130078, "CaseWithUnusedCategory"},
        {130079, "InvalidRecordsOverflow"},
        {130080, "ComputeInitialStepSize"},
        {130081, "ScaleAndKBothMle"},
        {130082, "KIsZero"},
        {130083, "LMatrixNotExist"},
        {130085, "LRStatisticProblem"},
        {130086, "NoValidLRTests"},
        {130087, "NoValidPLCIStats"},
        {130088, "Unrecognized error code"},
        {130089, "NewPass"},
        {130090, "PostEstimation"},
        {130093, "OutputFileError"},
        {130094, "InternalError"},
        {130095, "Unrecognized error code"},
        {130096, "GEEExportNotSupported"},
        {130097, "InformationMatrixTooLarge"},
        {130098, "FittedProbabilityZeroOrOne"},
        // Codes outside the table.
        {130000, "Unrecognized error code"},
        {130001, "Unrecognized error code"},
        {130099, "Unrecognized error code"},
        {301, "Unrecognized error code"},
        {-1, "Unrecognized error code"},
    };
    for (const auto& n : names) {
        // The false passed to AkStatus below is what prints as "IsError = true", whatever the
        // code: even the row for 0 expects an error flag beside "No error". For 130009 the whole
        // text is "\nS\nIsError = true\nerror code = 130009\nInvalidSettings".
        const std::string expected = "\nS\nIsError = true\nerror code = " + std::to_string(n.first) + "\n" + n.second;
        EXPECT_EQ(Captured([&] { DisplayStatus("S", AkStatus(n.first, false)); }), expected) << n.first;
    }
}

TEST(GZLComponentDisplayTest, DisplayStatusOfOkAndWarning) {
    // A default status also has code 0 and the name "No error", but prints IsError = false, unlike
    // the code 0 row of the table above, which is built with false.
    EXPECT_EQ(Captured([] { DisplayStatus("Build status", AkStatus()); }),
              "\nBuild status\nIsError = false\nerror code = 0\nNo error");
    // The name lookup does not depend on the flag: 130088 gets the same fallback text as a warning
    // as it does as an error.
    EXPECT_EQ(Captured([] { DisplayStatus("W", Status::Warning(Status::kLargeHessianConvergence)); }),
              "\nW\nIsError = false\nerror code = 130088\nUnrecognized error code");
}

TEST(GZLComponentDisplayTest, DisplayVStatus) {
    // An empty list still prints its heading and size, with nothing after them.
    EXPECT_EQ(Captured([] { DisplayVStatus("Warnings", {}); }), "\nWarnings (size = 0)");
    // An error between two warnings shows that the flag is taken from each element, and the last
    // element has a code without a name.
    const std::vector<AkStatus> statuses = {Status::Warning(Status::kStepHalvingProblem), Status::Error(Status::kInvalidSettings),
                                             Status::Warning(Status::kNoCovarianceMatrix)};
    // Each element is set off by a blank line, and "index = i", counted from 0, stands where
    // DisplayStatus prints its label.
    EXPECT_EQ(Captured([&] { DisplayVStatus("Warnings", statuses); }),
              "\nWarnings (size = 3)"
              "\n\nindex = 0\nIsError = false\nerror code = 130024\nStepHalvingProblem"
              "\n\nindex = 1\nIsError = true\nerror code = 130009\nInvalidSettings"
              "\n\nindex = 2\nIsError = false\nerror code = 130050\nUnrecognized error code");
}

TEST(GZLComponentDisplayTest, DisplayVCrit) {
    EXPECT_EQ(Captured([] { DisplayVCrit("Criteria", {}); }), "\nCriteria (size = 0)");
    // The unnamed value 11 sits in the middle, so the test also shows that a fallback does not end
    // the list and that elements keep their order rather than being sorted by value.
    const std::vector<StoppingCriteria> criteria = {StoppingCriteria(1), StoppingCriteria(11),
                                                    StoppingCriteria(10)};
    // Elements have the "label = text" form of DisplayC, here with the fixed label "Stopping
    // criterion"; the caller's label appears only in the heading.
    EXPECT_EQ(Captured([&] { DisplayVCrit("Criteria", criteria); }),
              "\nCriteria (size = 3)"
              "\n\nindex = 0\nStopping criterion = All convergence criteria are satisfied"
              "\n\nindex = 1\nStopping criterion = unrecognized"
              "\n\nindex = 2\nStopping criterion = No iterations performed");
}

TEST(GZLComponentDisplayTest, DisplayVResults) {
    // Rows may differ in length; the empty second one checks that a row without values still gets
    // its index and size.
    const std::vector<std::vector<double>> results = {{1.5, -2.0}, {}};
    // Values follow on one line after two spaces, parted by single spaces, and -2.0 prints as "-2"
    // without trailing zeros. The empty row has no value line at all, not a blank one.
    EXPECT_EQ(Captured([&] { DisplayVResults("Results", results); }),
              "\nResults (size = 2)"
              "\n\nindex = 0\nvResults (size = 2)\n  1.5 -2"
              "\n\nindex = 1\nvResults (size = 0)");
}

}  // namespace gzl_component_display_test
