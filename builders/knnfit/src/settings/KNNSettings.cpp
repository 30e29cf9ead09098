/*
 * Sets the starting values of a nearest-neighbour run's settings, owns the progress reporter that
 * goes with them and prints them for diagnosis. A fresh object has a fixed K, no feature selection
 * or weighting, and kNoField for each variable position. SetProgressListener ties the reporter to
 * the listener: one exists just while a non-null listener is set, and the destructor frees the
 * last one.
 */
#include "knnfit/settings/KNNSettings.h"

#include "knnfit/progress/KNNReporter.h"

#include "statbase/core/AkDisplay.h"

namespace KNN_800 {

using namespace AkDisplay_820;

// fpReporter has to start as null, because both SetProgressListener and the destructor delete it
// without a test.
KNNSettings::KNNSettings()
    : fCaseIDVar(kNoField),
      fCaseLabelVar(kNoField),
      fFocalCaseVariable(kNoField),
      fFocalCaseValue(0),
      fOrdinaryCaseValue(0),
      fFocalSpecified(false),
      fVFoldVariable(kNoField),
      fVFoldValue(kDefaultVFoldValue),
      fFeaNum(0),
      fTotalVarNum(0),
      fRescaleMeth(KNNConst_800::Normalized),
      fDistanceMetric(KNNConst_800::Euclidean),
      fComputePredValFunc(KNNConst_800::Mean),
      fAutoKSelection(false),
      fSingleK(kDefaultSingleK),
      fMinK(kDefaultMinK),
      fMaxK(kDefaultMaxK),
      fFeaSelection(false),
      fAutoFeaSelection(false),
      fSpecifiedFeaNum(0),
      fSpecifiedErrRange(kDefaultErrRange),
      fFeaImportance(false),
      fFeaWeight(false),
      fpProgressListener(nullptr),
      fpReporter(nullptr) {}

// The reporter is owned here, the listener is not: it stays with whoever passed it in.
KNNSettings::~KNNSettings() { delete fpReporter; }

// Each call, even with the same listener, discards the old reporter, so a pointer to it taken
// earlier dangles afterwards. Clearing the field before the allocation keeps the destructor from
// deleting twice if new throws.
void KNNSettings::SetProgressListener(AkCommon_820::ProgressListener* listener) {
    fpProgressListener = listener;
    delete fpReporter;
    fpReporter = nullptr;
    if (listener != nullptr) fpReporter = new KNNReporter();
}

void KNNSettings::Display() const {
    DisplayText(1, "KNNSettings display start");
    // These three choices print as two-way tests: whatever is not the first value shows as the
    // second text.
    DisplayS("RescaleMethod", fRescaleMeth == KNNConst_800::Normalized ? "Normalized" : "Not normalized");
    DisplayS("DistMetric", fDistanceMetric == KNNConst_800::Euclidean ? "Euclidean" : "City block");
    DisplayS("ComputePredValFunc", fComputePredValFunc == KNNConst_800::Mean ? "Mean" : "Median");
    DisplayB("IsFeaImportance", fFeaImportance);
    DisplayB("IsFeaSelection", fFeaSelection);
    DisplayB("IsAutoFeaSelection", fAutoFeaSelection);
    DisplayB("IsFeaWeight", fFeaWeight);
    DisplayB("IsAutoKSelection", fAutoKSelection);
    DisplayB("IfSpecifiedFocalCaseVariable", fFocalSpecified);
    DisplayI("TotalVarNum", fTotalVarNum);
    DisplayI("FeatureNum", fFeaNum);
    DisplayI("SpecifiedFeaNum", fSpecifiedFeaNum);
    DisplayD("SpecifiedErrRange", fSpecifiedErrRange);
    DisplayI("SpecifiedK", fSingleK);
    DisplayI("MinK", fMinK);
    DisplayI("MaxK", fMaxK);
    DisplayI("VFoldValue", fVFoldValue);
    DisplayI("VFoldVariable", fVFoldVariable);
    DisplayI("FocalCaseValue", fFocalCaseValue);
    DisplayI("FocalCaseVariable", fFocalCaseVariable);
    DisplayI("CaseIDVariable", fCaseIDVar);
    DisplayS("FileTempDir", fTempDir);
    DisplayIV("Forced variable", fvForcedFeature);
    DisplayIV("Response categorical variable", fvCatResVar);
    DisplayIV("Response continuous variable", fvContResVar);
    DisplayIV("Feature categorical variable", fvCatFeaVar);
    DisplayIV("Feature continuous variable", fvContFeaVar);
    DisplayText(1, "End of KNNSettings display");
    DisplayText(1, "");
}

} // namespace KNN_800
