/*
 * Keeps the state that multinomial record scorers share: the covariance parts, the current record
 * with its offset and sparse design rows, and the degrees of freedom for intervals. The
 * constructor accepts covariance matrices only when their sizes match the model. For each record
 * StartRecord must come first, because it drops the rows of the previous record; ExpandRows then
 * builds the fixed and random rows at most once. Residual degrees of freedom give one t percentile
 * for the whole scorer, while a Satterthwaite object needs its blocks handed over before it is
 * asked about random effects.
 */
#include "glmmfit/estimation/GLMMMultinomialScorerBase.h"

#include "GLMMScorerParts.h"

#include "glmmfit/estimation/GLMMAccumStats.h"
#include "glmmfit/estimation/GLMMInference.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/dist/AkMathFun.h"

#include <algorithm>
#include <string>

namespace AkGLMM_800 {

using AkCommon_820::AkMV;

namespace {

// Casts a signed count or index for use with vectors. A negative value would turn into a huge one,
// so callers check the sign or clamp with max(0, n) first.
std::size_t U(int i) { return static_cast<std::size_t>(i); }

} // namespace

// Takes the covariance parts from the inference object and delegates. A null inference passes null
// matrices on, which leaves the scorer able to predict but without a covariance to work from.
GLMMMultinomialScorerBase::GLMMMultinomialScorerBase(const GLMMCovar_800::GLMMDesignMatrix* design,
                                                     const GLMMInference* inference, GLMMAccumStats* accumStats,
                                                     const std::vector<double>& beta,
                                                     const std::vector<double>& gamma, const GLMMSettings& settings,
                                                     const std::vector<GLMMConst_800::ScoreType>& scoreTypes,
                                                     bool transformed, bool thresholdEntry)
    : GLMMMultinomialScorerBase(design, inference != nullptr ? inference->GetFixedPEMatrix() : nullptr,
                                inference != nullptr ? inference->GetC21LeftPart() : nullptr,
                                inference != nullptr ? inference->GetC22FirstPart() : nullptr, accumStats, beta,
                                gamma, settings, scoreTypes, transformed, thresholdEntry) {}

// Without a design all its counts are zero. A missing offset value counts as 0, and the t
// percentile stays missing until SetNDfByResidualMethod is called.
GLMMMultinomialScorerBase::GLMMMultinomialScorerBase(
    const GLMMCovar_800::GLMMDesignMatrix* design, const ReVero_820::AkSymMatrix* c11,
    const ReVero_820::AkRectMatrix* c21LeftPart, const ReVero_820::AkSymBlockDiagMatrix* c22FirstPart,
    GLMMAccumStats* accumStats, const std::vector<double>& beta, const std::vector<double>& gamma,
    const GLMMSettings& settings, const std::vector<GLMMConst_800::ScoreType>& scoreTypes, bool transformed,
    bool thresholdEntry)
    : fpDesign(design),
      fpAccumStats(accumStats),
      frSettings(settings),
      frScoreTypes(scoreTypes),
      frBeta(beta),
      frGamma(gamma),
      fpC11(nullptr),
      fpC21LeftPart(nullptr),
      fpC22FirstPart(nullptr),
      fpRecord(nullptr),
      fNFixedEntries(design != nullptr ? design->GetNFixedEffects() : 0),
      fNFixedParams(design != nullptr ? design->GetNFixedParameters() : 0),
      fNRandomEntries(design != nullptr ? design->GetNRandomEffects() : 0),
      fNRandParamsInSS(design != nullptr ? design->GetNRandParamsInSS() : 0),
      fNSuperSubjects(design != nullptr ? design->GetNSuperSubjects() : 0),
      fNCategories(settings.GetDependentNCategs()),
      fOffset(0.0),
      fOffsetVar(settings.GetOffset()),
      fOffsetValue(AkMV::IsMissing(settings.GetOffsetValue()) ? 0.0 : settings.GetOffsetValue()),
      fbRowsDone(false),
      fbRowsOK(false),
      fbTransformed(transformed),
      fbThresholdEntry(thresholdEntry),
      fpSatterthwaite(nullptr),
      fbSatterthwaiteBlocksGiven(false),
      fResidualDF(settings.GetDF()),
      fTPercentile(AkMV::Missing()) {
    const int p = fNFixedParams;
    const int r = static_cast<int>(frGamma.size());
    // C11 must have one row per fixed parameter; otherwise the pointer stays null and later code
    // treats the covariance as unavailable.
    if (c11 != nullptr && c11->GetNRows() == p)
        fpC11 = c11;
    // The two random parts are accepted together or not at all, so testing one pointer answers for
    // both. With 12 fixed parameters and 40 gammas, C21L must be 40 by 12 and C22F must have 40
    // rows.
    if (r > 0 && c21LeftPart != nullptr && c22FirstPart != nullptr && c21LeftPart->GetNRows() == r &&
        c21LeftPart->GetNCols() == p && c22FirstPart->GetNRows() == r) {
        fpC21LeftPart = c21LeftPart;
        fpC22FirstPart = c22FirstPart;
    }
    if (fNCategories >= 2)
        fvTies.reserve(U(fNCategories));
    fvXIndices.reserve(U(std::max(fNFixedEntries, 0)));
    fvXValues.reserve(U(std::max(fNFixedEntries, 0)));
    fvZIndices.reserve(U(std::max(fNRandomEntries, 0)));
    fvZValues.reserve(U(std::max(fNRandomEntries, 0)));
}

GLMMMultinomialScorerBase::~GLMMMultinomialScorerBase() = default;

// A new object has not seen the derivative blocks yet, so the flag is reset and the next hand-over
// runs again.
void GLMMMultinomialScorerBase::SetSatterthwaite(ReVero_820::AkSatterthwaite* satterthwaite) {
    fpSatterthwaite = satterthwaite;
    fbSatterthwaiteBlocksGiven = false;
}

// Gives every category the same degrees of freedom and caches the matching t percentile, which
// intervals use when no Satterthwaite object is set.
double GLMMMultinomialScorerBase::SetNDfByResidualMethod(double df) {
    fResidualDF = df;
    std::fill(fvIntervalDF.begin(), fvIntervalDF.end(), df);
    fTPercentile = Percentile(df);
    return fTPercentile;
}

double GLMMMultinomialScorerBase::Percentile(double df) const {
    return scorerparts::TPercentile(frSettings.GetConfidenceLevel(), df);
}

// Keeps the result of the hand-over as the flag: after a success later calls do nothing, after a
// failure the next call tries again.
void GLMMMultinomialScorerBase::HandOverSatterthwaiteBlocks() {
    if (!fbSatterthwaiteBlocksGiven)
        fbSatterthwaiteBlocksGiven = scorerparts::HandOverSatterthwaiteBlocks(
            fpSatterthwaite, fpAccumStats, frGamma, fpC21LeftPart, fpC22FirstPart, fvvWZXDeriv, fvvWZZDeriv);
}

// The measure is the probability at the given category index; a wrong vector length or an index
// out of range leaves out untouched.
bool GLMMMultinomialScorerBase::HighestConfidence(double& out, const std::vector<double>& probs, int index) const {
    if (static_cast<int>(probs.size()) != fNCategories || index < 0 || index >= fNCategories)
        return false;
    out = probs[U(index)];
    return true;
}

// Probabilities 0.5, 0.3 and 0.2 give 0.5 - 0.3 = 0.2; a tie for the largest gives 0.
bool GLMMMultinomialScorerBase::ConfidenceDifference(double& out, const std::vector<double>& probs) const {
    if (fNCategories < 2 || static_cast<int>(probs.size()) != fNCategories)
        return false;
    double first = 0.0;
    double second = 0.0;
    ReVero_820::AkMathFun::FindTwoLargest(probs, first, second);
    out = first - second;
    return true;
}

// ---- per record ----

bool GLMMMultinomialScorerBase::StartRecord(const AkCommon_820::Record& record, const std::vector<int>& requiredVars) {
    // Only the address is kept, so the record must stay alive until its scoring is finished.
    fpRecord = &record;
    fbRowsDone = false;
    fbRowsOK = false;
    if (record.GetAll() == nullptr || fOffsetVar >= record.Size())
        return false;
    for (int v : requiredVars)
        if (v >= record.Size())
            return false;
    // A non-negative offset variable is an index into the record and takes precedence over the
    // constant offset.
    fOffset = fOffsetVar >= 0 ? record.GetAll()[fOffsetVar] : fOffsetValue;
    return true;
}

bool GLMMMultinomialScorerBase::ExpandRows() {
    // A failed expansion is remembered too, so repeated requests for one record return the same
    // answer without expanding again.
    if (fbRowsDone)
        return fbRowsOK;
    fbRowsDone = true;
    fbRowsOK = false;
    if (fpDesign == nullptr || fpRecord == nullptr || fNCategories < 2)
        return false;
    const double* values = fpRecord->GetAll();
    // The number of entries must equal the count taken from the design at construction; a
    // threshold entry also requires a row that is not empty.
    if (!fpDesign->ExpandRowX(values, fvXIndices, fvXValues, fbTransformed, 0) ||
        (fbThresholdEntry && fvXIndices.empty()) || static_cast<int>(fvXIndices.size()) != fNFixedEntries)
        return false;
    if (!fpDesign->ExpandRowZ(values, fvZIndices, fvZValues, false, 0) ||
        static_cast<int>(fvZIndices.size()) != fNRandomEntries)
        return false;
    fbRowsOK = true;
    return true;
}

// Gamma holds one block of random parameters per super-subject: 10 super-subjects with 4
// parameters each need 40 values.
bool GLMMMultinomialScorerBase::EstimatesFit(bool withGamma) const {
    return static_cast<int>(frBeta.size()) == fNFixedParams &&
           (!withGamma || static_cast<int>(frGamma.size()) == fNSuperSubjects * fNRandParamsInSS);
}

// ---- display ----

void GLMMMultinomialScorerBase::DisplayBegin(const char* name) const {
    using namespace AkDisplay_820;
    DisplayText(1L, std::string(name) + " display begin");
    DisplayI("Number of score types", static_cast<int>(frScoreTypes.size()));
}

void GLMMMultinomialScorerBase::DisplayEnd(const char* name) const {
    using namespace AkDisplay_820;
    DisplayB("C11 available", fpC11 != nullptr);
    // One pointer speaks for both matrices because the constructor sets them as a pair.
    DisplayB("C21 and C22 parts available", fpC21LeftPart != nullptr);
    DisplayB("Satterthwaite", fpSatterthwaite != nullptr);
    DisplayD("Residual degrees of freedom", fResidualDF);
    DisplayD("t percentile", fTPercentile);
    DisplayText(1L, std::string(name) + " display end");
}

} // namespace AkGLMM_800
