/*
 * Translates status codes raised by the least-squares, optimizer and generalized linear model
 * libraries into the mixed-model code range, and answers small questions about codes,
 * distributions and exponentials. A status passes through up to three stages: codes that are
 * already understood go through untouched, one skipped-records warning is rebuilt with its count,
 * and the rest is looked up in a sorted table. Errors and warnings then part ways, because an
 * unlisted error must still be reported while an unlisted warning is dropped. Both tables are
 * constant and their order is checked at compile time, so nothing here keeps state between calls.
 */
#include "glmmfit/estimation/GLMMUtils.h"

#include "genlinfit/GZLStatus.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkLsqStatus.h"
#include "minimizer/AkOptimStatus.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkPower.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace AkGLMM_800 {

using AkCommon_820::AkStatus;

namespace {

namespace Lsq = ReVero_820::AkLsqStatus;
namespace Optim = ReVero_820::AkOptimStatus;
namespace Gzl = GZLM_NAMESPACE_800::GZLStatus;

// Codes at and above this belong to the mixed-model library.
constexpr long kOwnRangeStart = 230000;

// One row of the translation table. Several rows may share a target, as 324 and 330 do, so the
// mapping cannot be turned round to recover the library code.
struct CodeMap {
    // The search key: it must be unique and ascending over the table.
    long from;
    long to;
};

// The library codes with a mixed-model meaning, sorted by library code.
constexpr CodeMap kTranslation[] = {
    {Lsq::kDependentReferenceAbsent, GLMMStatus::kTargetNotCategory},          // 319
    {Lsq::kNothingToTest, GLMMStatus::kTranslated230088},                      // 321
    {Lsq::kNoEstimableParameter, GLMMStatus::kEmptyGeneralEstFunction},        // 323
    {Lsq::kSingleCategory, GLMMStatus::kOneLevelCompareFactor},                // 324
    {Lsq::kSingleRowTest, GLMMStatus::kOneLevelCompareFactor},                 // 330
    {Optim::kNumericalFailure, GLMMStatus::kNumericalFailure},                  // 502
    {Optim::kNoStorage, GLMMStatus::kInsufficientMemory},                      // 503
    {Optim::kConstraintsViolated, GLMMStatus::kOptimizerFailure},              // 504
    {Optim::kIterationLimit, GLMMStatus::kIterationLimit},                     // 505
    {Gzl::kNoValidTrainRecords, GLMMStatus::kNoValidCase},                     // 130002
    {Gzl::kNoValidRecords, GLMMStatus::kNoValidCase},                          // 130011
    {Gzl::kCantBuildModel, GLMMStatus::kNumericalFailure},                     // 130018
    {Gzl::kStepHalvingProblem, GLMMStatus::kIterationTerminatedButNoConv},     // 130024
    {Gzl::kDivideByZero, GLMMStatus::kNumericalFailure},                       // 130028
    {Gzl::kGEFMatrixEmpty, GLMMStatus::kEmptyGeneralEstFunction},              // 130030
    {Gzl::kLMatrixEmpty, GLMMStatus::kTranslated230088},                       // 130032
    {Gzl::kOneCategCompareFactor, GLMMStatus::kOneLevelCompareFactor},         // 130035
    {Gzl::kOneCategCompareCombination, GLMMStatus::kOneLevelCompareFactor},    // 130041
    {Gzl::kCompleteSeparation, GLMMStatus::kTranslated230096},                 // 130044
    {Gzl::kQuasiCompleteSeparation, GLMMStatus::kQuasiCompleteSeparation},     // 130045
    {Gzl::kNoCovarianceMatrix, GLMMStatus::kNumericalFailure},                 // 130050
    {Gzl::kLoopIterLargeMaxIter, GLMMStatus::kIterationLimit},                 // 130051
    {Gzl::kDegreeFreedomIsZero, GLMMStatus::kTranslated230098},                // 130056
    {Gzl::kDevianceChiSquareIsZero, GLMMStatus::kPerfectFit},                  // 130057
    {Gzl::kPearsonChiSquareIsZero, GLMMStatus::kPerfectFit},                   // 130058
    {Gzl::kDeviancePearsonConstLikelihoodMissing, GLMMStatus::kNumericalFailure}, // 130064
    {Gzl::kLogLikelihoodCovarianceNotSucceed, GLMMStatus::kNumericalFailure},  // 130065
    {Gzl::kSingularHessian, GLMMStatus::kConvButHessianNotPositive},           // 130069
    {Gzl::kHessianNotPositiveDefinite, GLMMStatus::kConvButHessianNotPositive}, // 130070
    {Gzl::kInvalidRecordsForLinkFunction, GLMMStatus::kInvalidCaseInLastIteration}, // 130072
    {Gzl::kAllInvalidRecordsForLinkFunction, GLMMStatus::kNoValidCasesForSpecifiedLinkFunction}, // 130073
    {Gzl::kScaleIsZero, GLMMStatus::kPerfectFit},                              // 130074
    {Gzl::kPerfectFit, GLMMStatus::kPerfectFit},                               // 130075
    {Gzl::kInvalidRecordsOverflow, GLMMStatus::kTranslated230089},             // 130079
    {Gzl::kAICCUndefined, GLMMStatus::kNumericalProblem},                      // 130095
    {Gzl::kFittedProbabilityZeroOrOne, GLMMStatus::kTranslated230096},         // 130098: separated data
};

// Codes below the library's range that are passed on unchanged, details included: the record
// checks' 316 names the variable and the value, which the host needs to find the record.
constexpr long kPassedOn[] = {Lsq::kCancelled,
                              GLMMStatus::kSourceCannotRestart,
                              GLMMStatus::kModelNotBuilt,
                              Lsq::kBadRequest,
                              Lsq::kNullRecordInEstimation, Lsq::kNoValidRecord, Lsq::kShortRecord,
                              Lsq::kBadCategory};

long MapLibraryCode(long code) {
    // Finds the first row whose key is not below the code. Looking up 322 therefore lands on the
    // row for 323, which is why the key still has to be compared for equality afterwards.
    const auto it = std::lower_bound(std::begin(kTranslation), std::end(kTranslation), code,
                                     [](const CodeMap& e, long c) { return e.from < c; });
    // The end test must come first, since a code above the last key yields an iterator that may
    // not be dereferenced. A code with no row gives kInternalError, which the caller also reads as
    // "no translation".
    return it != std::end(kTranslation) && it->from == code ? it->to : GLMMStatus::kInternalError;
}

bool IsPassedOn(long code) {
    // A linear search, because kPassedOn is not kept in order; new entries can go anywhere.
    return std::find(std::begin(kPassedOn), std::end(kPassedOn), code) != std::end(kPassedOn);
}

// Warnings of the libraries that mean the fit cannot go on.
bool IsPromotedToError(long code) {
    // Expects a code that has already been translated, not a library code. The table produces
    // these three from 319, 130072 and 130073.
    return code == GLMMStatus::kInvalidCaseInLastIteration || code == GLMMStatus::kTargetNotCategory ||
           code == GLMMStatus::kNoValidCasesForSpecifiedLinkFunction;
}

// One row of the name table, pairing a status code with the text handed out for it.
struct CodeName {
    long code;
    // Points at a string literal, so it needs no release and stays valid for the whole run.
    const char* name;
};

// Sorted by code.
constexpr CodeName kNames[] = {
    {0, "No error"},
    {Lsq::kBadRequest, "InternalError"},
    {GLMMStatus::kNullPointer, "NullPointer"},
    {GLMMStatus::kDuplicatedEffectInFixed, "DuplicatedEffectInFixed"},
    {GLMMStatus::kDuplicatedVarInRepeatedSubjectAndMeasure, "DuplicatedVarInRepeatedSubjectAndMeasure"},
    {GLMMStatus::kRepeatedMeasureAsSubjectInRandom, "RepeatedMeasureAsSubjectInRandom"},
    {GLMMStatus::kRandomSubjectNotInRepeated, "RandomSubjectNotInRepeated"},
    {GLMMStatus::kNoSubjectInRepeated, "NoSubjectInRepeated"},
    {GLMMStatus::kDuplicatedEffectInRandoms, "DuplicatedEffectInRandoms"},
    {GLMMStatus::kNoEffectsInRandom, "NoEffectsInRandom"},
    {GLMMStatus::kUnmatchedDistributionAndLink, "UnmatchedDistributionAndLink"},
    {GLMMStatus::kInsufficientMemory, "InsufficientMemory"},
    {GLMMStatus::kNoValidCase, "NoValidCase"},
    {GLMMStatus::kDuplicatedRepeatedLevels, "DuplicatedRepeatedLevels"},
    {GLMMStatus::kDuplicatedRepeatedLevelForCaseWeight, "DuplicatedRepeatedLevelForCaseWeight"},
    {GLMMStatus::kConstTargetBinomial, "ConstTargetBinomial"},
    {GLMMStatus::kRecordsNotGrouped, "RecordsNotGrouped"},
    {GLMMStatus::kIllegalDependentValInGammaOrIGauss, "IllegalDependentValInGammaOrIGauss"},
    {GLMMStatus::kIllegalDependentValInNebinomialOrPoisson, "IllegalDependentValInNebinomialOrPoisson"},
    {GLMMStatus::kInvalidInitialValue, "InvalidInitialValue"},
    {GLMMStatus::kIterationTerminatedButNoConv, "IterationTerminatedButNoConv"},
    {GLMMStatus::kConvButHessianNotPositive, "ConvButHessianNotPositive"},
    {GLMMStatus::kSingularHessian, "SingularHessian"},
    {GLMMStatus::kQuasiCompleteSeparation, "QuasiCompleteSeparation"},
    {GLMMStatus::kInvalidCaseInLastIteration, "InvalidCaseInLastIteration"},
    {GLMMStatus::kEmptyGeneralEstFunction, "EmptyGeneralEstFunction"},
    {GLMMStatus::kNoValidCasesForSpecifiedLinkFunction, "NoValidCasesForSpecifiedLinkFunction"},
};

// The text for a code that has no row in kNames.
constexpr char kUnrecognizedCode[] = "Unrecognized error code";

// The look-ups search both tables by halving.
template <typename Entry, std::size_t N, typename Key>
constexpr bool IsSortedBy(const Entry (&table)[N], Key key) {
    // Starts at 1 so that each entry is compared with its predecessor; a table of one entry passes
    // without a comparison.
    for (std::size_t i = 1; i < N; ++i) {
        // The comparison is strict, so equal neighbours fail as well. With a duplicate key the
        // binary search would stop at the first row and the second could never be reached.
        if (!(key(table[i - 1]) < key(table[i]))) return false;
    }
    return true;
}
// A row added in the wrong place stops the build here instead of making some look-ups miss at run
// time.
static_assert(IsSortedBy(kTranslation, [](const CodeMap& e) { return e.from; }), "translation table out of order");
static_assert(IsSortedBy(kNames, [](const CodeName& e) { return e.code; }), "name table out of order");

} // namespace

// Returns the status to report together with its destination. The destination is worked out for
// warnings alone; OK results, errors and dropped warnings keep 0.
GLMMTranslatedStatus GLMMUtils::TranslateErrorWarningCode(const AkStatus& status) {
    // Starts from the incoming status, so the early returns below hand it back with its details
    // intact.
    GLMMTranslatedStatus result{status, 0};
    if (status.IsOK()) return result;
    const long code = status.GetErrorCode();
    // Has to run before the table look-up: these codes have no row there, so 316, for instance,
    // would come out as kInternalError and lose the variable and value it carries.
    if (code >= kOwnRangeStart || IsPassedOn(code)) {
        if (status.IsWarning()) result.destination = GetDestinationOfWarningCode(status);
        return result;
    }
    // Applies to the warning form only. The code has no row in kTranslation, so without this
    // branch the warning would be dropped further down and its count lost.
    if (code == Gzl::kInvalidRecords && status.IsWarning()) {
        // The records the library skipped (missing values, bad weights) are counted as the
        // mixed-model passes count theirs: the dropped-records warning keeps the count.
        result.status = GLMMStatus::Warning(GLMMStatus::kRecordsDropped);
        // The replacement status is built from the code alone, so the count has to be carried over
        // explicitly.
        result.status.SetDiscreteDatum(0, status.GetDiscreteDatum(0));
        result.destination = GetDestinationOfWarningCode(result.status);
        return result;
    }
    const long mapped = MapLibraryCode(code);
    // Every error stays an error. One without a row is reported as kInternalError, so a failure is
    // never silenced by a gap in the table.
    if (status.IsError()) {
        result.status = GLMMStatus::Error(mapped);
        return result;
    }
    // For a warning, a missing row means the mixed model has nothing to say about it, so a
    // default-constructed status takes its place.
    if (mapped == GLMMStatus::kInternalError) {
        result.status = AkStatus();
    } else if (IsPromotedToError(mapped)) {
        // A library warning 130073, for example, ends up here as the error
        // kNoValidCasesForSpecifiedLinkFunction, and its destination stays 0.
        result.status = GLMMStatus::Error(mapped);
    } else {
        result.status = GLMMStatus::Warning(mapped);
        result.destination = GetDestinationOfWarningCode(result.status);
    }
    return result;
}

// Expects a code that is already in the mixed-model range; an untranslated library code falls
// through to 0.
int GLMMUtils::GetDestinationOfWarningCode(const AkStatus& status) {
    const long code = status.GetErrorCode();
    // The middle test is an inclusive range, so a new code numbered between its two ends gets
    // destination 1 without being named here.
    const bool documentMessage =
        code == GLMMStatus::kEmptyGeneralEstFunction || code == GLMMStatus::kBadResidualCovType ||
        code == GLMMStatus::kTranslated230088 || code == GLMMStatus::kPerfectFit ||
        (code >= GLMMStatus::kTranslated230098 && code <= GLMMStatus::kPredictorTooManyValues) ||
        code == GLMMStatus::kHasSubjectNotUse;
    return documentMessage ? 1 : 0;
}

void ParseErrCodeToStr(int code, std::string& text) {
    // The cast gives the search value the same type as the table keys. Between two listed codes
    // the search stops at the higher one, hence the equality test below.
    const auto it = std::lower_bound(std::begin(kNames), std::end(kNames), static_cast<long>(code),
                                     [](const CodeName& e, long c) { return e.code < c; });
    // Replaces whatever the text held before, for unknown codes too.
    text = it != std::end(kNames) && it->code == code ? it->name : kUnrecognizedCode;
}

bool GLMMUtils::IsFixedScaleDistribution(AkConst::DistType dist) {
    // The listed distributions are the discrete ones. Any other value, including one added to the
    // enumeration later, counts as having no fixed scale.
    switch (dist) {
    case AkConst::DIST_BINOMIAL:
    case AkConst::DIST_NEGATIVE_BINOMIAL:
    case AkConst::DIST_POISSON:
    case AkConst::DIST_ORDINAL_MULTINOMIAL:
    case AkConst::DIST_NOMINAL_MULTINOMIAL: return true;
    default: return false;
    }
}

double GLMMUtils::ExponentOrMissing(double x) {
    // A missing value has to be caught before the power function, which would otherwise treat its
    // marker as an ordinary number.
    if (AkCommon_820::AkMV::IsMissing(x))
        return AkCommon_820::AkMV::Missing();
    // Exponent delivers its result through this reference argument; the starting value keeps the
    // variable defined before the call.
    double out = 0.0;
    ReVero_820::AkPower::Exponent(x, out);
    return out;
}

} // namespace AkGLMM_800
