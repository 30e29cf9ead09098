/*
 * Holds the options of one build as plain values that the rest of the component reads and, in
 * places, changes. The parser owns the object and hands out a raw pointer; KNNAlgorithm passes it
 * on to the data preparation, which hands it to the variable handlers and to the input validation.
 * Since they share one object, a value changed by one is seen by those that read it later. Apart
 * from the feature selection guard, the inline setters store what they get without checking it, so
 * ranges and consistency are up to whoever fills the record.
 */
#ifndef KNNFIT_KNNSETTINGS_H
#define KNNFIT_KNNSETTINGS_H

#include "knnfit/common/KNNConst.h"

#include "statbase/protocol/ProgressListener.h"

#include <string>
#include <vector>

namespace KNN_800 {

class KNNReporter;

/// Every option of one nearest-neighbour build. Fields are named by their index in the field
/// dictionary of the settings document (-1: no such field). The settings reader fills it; the
/// input validation may lower the K values; the component installs the progress listener.
/// Never copied: it owns the progress report.
class KNNSettings final {
public:
    /// The defaults of the constants below; every field index -1, every list empty.
    KNNSettings();
    ~KNNSettings();
    // A copy would hold the same raw report pointer, and two owners would then release one object.
    KNNSettings(const KNNSettings&) = delete;
    KNNSettings& operator=(const KNNSettings&) = delete;

    // Index 0 is a real field, so absence is tested against this value and not against zero.
    static constexpr int kNoField = -1;
    static constexpr int kDefaultSingleK = 3;
    static constexpr int kDefaultMinK = 3;
    static constexpr int kDefaultMaxK = 5;
    static constexpr int kDefaultVFoldValue = 10;
    static constexpr double kDefaultErrRange = 0.01;

    // The continuous handlers read this once, when they are constructed, so a later change does
    // not affect data already being prepared.
    KNNConst_800::RescaleMethod GetRescaleMeth() const { return fRescaleMeth; }
    void SetRescaleMeth(KNNConst_800::RescaleMethod v) { fRescaleMeth = v; }
    KNNConst_800::DistMetric GetDistanceMetric() const { return fDistanceMetric; }
    void SetDistanceMetric(KNNConst_800::DistMetric v) { fDistanceMetric = v; }
    KNNConst_800::ComputePredValFunc GetComputePredValFunc() const { return fComputePredValFunc; }
    void SetComputePredValFunc(KNNConst_800::ComputePredValFunc v) { fComputePredValFunc = v; }

    bool IsFeaImportance() const { return fFeaImportance; }
    void SetFeaImportance(bool v) { fFeaImportance = v; }
    bool IsFeaWeight() const { return fFeaWeight; }
    void SetFeaWeight(bool v) { fFeaWeight = v; }
    bool IsFeaSelection() const { return fFeaSelection; }
    void SetFeaSelection(bool v) { fFeaSelection = v; }
    bool IsAutoFeaSelection() const { return fAutoFeaSelection; }
    /// Takes effect only while feature selection is on.
    void SetAutoFeaSelection(bool v) {
        // SetFeaSelection(true) has to come first: with selection off, even a call with false is
        // dropped and the old flag stays. Turning selection off later does not clear the flag.
        if (fFeaSelection) fAutoFeaSelection = v;
    }
    int GetFeaNum() const { return fFeaNum; }
    void SetFeaNum(int v) { fFeaNum = v; }
    int GetSpecifiedFeaNum() const { return fSpecifiedFeaNum; }
    void SetSpecifiedFeaNum(int v) { fSpecifiedFeaNum = v; }
    double GetSpecifiedErrRange() const { return fSpecifiedErrRange; }
    void SetSpecifiedErrRange(double v) { fSpecifiedErrRange = v; }
    bool IsAutoKSelection() const { return fAutoKSelection; }
    void SetAutoKSelection(bool v) { fAutoKSelection = v; }
    // Validation can change the K values after parsing, so read them once the data are prepared
    // instead of keeping an early copy.
    int GetSingleK() const { return fSingleK; }
    void SetSingleK(int v) { fSingleK = v; }
    int GetMinK() const { return fMinK; }
    int GetMaxK() const { return fMaxK; }
    // Both ends change in one call, so to move one of them pass the current value of the other:
    // from the defaults, SetMinMaxK(GetMinK(), 9) gives 3 to 9.
    void SetMinMaxK(int minK, int maxK) {
        fMinK = minK;
        fMaxK = maxK;
    }
    int GetVFoldVariable() const { return fVFoldVariable; }
    int GetVFoldValue() const { return fVFoldValue; }
    void SetVFoldVarVal(int variable, int value) {
        fVFoldVariable = variable;
        fVFoldValue = value;
    }
    int GetCaseIDVar() const { return fCaseIDVar; }
    void SetCaseIDVar(int v) { fCaseIDVar = v; }
    int GetCaseLabelVar() const { return fCaseLabelVar; }
    void SetCaseLabelVar(int v) { fCaseLabelVar = v; }
    int GetFocalCaseVariable() const { return fFocalCaseVariable; }
    int GetFocalCaseValue() const { return fFocalCaseValue; }
    int GetOrdinaryCaseValue() const { return fOrdinaryCaseValue; }
    void SetFocalCaseVarVal(int variable, int focalValue, int ordinaryValue, bool specified) {
        fFocalCaseVariable = variable;
        fFocalCaseValue = focalValue;
        fOrdinaryCaseValue = ordinaryValue;
        fFocalSpecified = specified;
    }
    bool IfFocalSpecified() const { return fFocalSpecified; }
    void SetFocalSpecified(bool v) { fFocalSpecified = v; }
    const std::string& GetStringFocalCaseValue() const { return fStringFocalCaseValue; }
    void SetStringFocalCaseValue(const std::string& v) { fStringFocalCaseValue = v; }

    // The list getters return references to the members: a later Set call on the same list changes
    // what the holder sees and can invalidate its iterators.
    const std::vector<int>& GetCatResVar() const { return fvCatResVar; }
    void SetCatResVar(const std::vector<int>& v) { fvCatResVar = v; }
    const std::vector<int>& GetContResVar() const { return fvContResVar; }
    void SetContResVar(const std::vector<int>& v) { fvContResVar = v; }
    const std::vector<int>& GetResList() const { return fvResList; }
    void SetResList(const std::vector<int>& v) { fvResList = v; }
    const std::vector<int>& GetCatFeaVar() const { return fvCatFeaVar; }
    void SetCatFeaVar(const std::vector<int>& v) { fvCatFeaVar = v; }
    const std::vector<int>& GetContFeaVar() const { return fvContFeaVar; }
    void SetContFeaVar(const std::vector<int>& v) { fvContFeaVar = v; }
    const std::vector<int>& GetFeaList() const { return fvFeaList; }
    void SetFeaList(const std::vector<int>& v) { fvFeaList = v; }
    const std::vector<int>& GetForcedFeature() const { return fvForcedFeature; }
    void SetForcedFeature(const std::vector<int>& v) { fvForcedFeature = v; }
    const std::vector<int>& GetSpecifiedFeature() const { return fvSpecifiedFeature; }
    void SetSpecifiedFeature(const std::vector<int>& v) { fvSpecifiedFeature = v; }
    const std::vector<double>& GetSpecifiedFeatureWeight() const { return fvSpecifiedFeatureWeight; }
    void SetSpecifiedFeatureWeight(const std::vector<double>& v) { fvSpecifiedFeatureWeight = v; }
    // Data preparation turns these fields on and leaves the rest off. A training record with a
    // missing value in one of them is dropped, except for a categorical case label, while other
    // fields are stored as they came.
    const std::vector<int>& GetUsedVar() const { return fvUsedVar; }
    void SetUsedVar(const std::vector<int>& v) { fvUsedVar = v; }
    // Serves as the row width of the training data: with 12 here, a record of 11 or 13 values ends
    // the read with an error.
    int GetTotalVarNum() const { return fTotalVarNum; }
    void SetTotalVarNum(int v) { fTotalVarNum = v; }

    const std::string& GetTempDir() const { return fTempDir; }
    void SetTempDir(const std::string& v) { fTempDir = v; }
    const std::string& GetFiledFormat() const { return fFiledFormat; }
    void SetFiledFormat(const std::string& v) { fFiledFormat = v; }

    AkCommon_820::ProgressListener* GetProgressListener() const { return fpProgressListener; }
    // The training read tests this for null once and keeps the pointer for its whole loop, so the
    // listener must not be replaced from within a progress call.
    KNNReporter* GetReporter() const { return fpReporter; }
    /// Keeps the listener (not owned) and replaces the progress report: none for a null
    /// listener, a new one otherwise.
    void SetProgressListener(AkCommon_820::ProgressListener* listener);

    /// The diagnostic dump, through the display stream.
    virtual void Display() const;

private:
    // This field and the focal case field stay in their own units when rescaling is on, so their
    // values can be read back as they came.
    int fCaseIDVar;
    int fCaseLabelVar;
    int fFocalCaseVariable;
    int fFocalCaseValue;
    int fOrdinaryCaseValue;
    bool fFocalSpecified;
    std::string fStringFocalCaseValue;
    int fVFoldVariable;
    int fVFoldValue;
    std::vector<int> fvCatResVar;
    // A continuous field listed here is not rescaled, so the target keeps its original units.
    std::vector<int> fvContResVar;
    std::vector<int> fvResList;
    std::vector<int> fvCatFeaVar;
    std::vector<int> fvContFeaVar;
    std::vector<int> fvFeaList;
    int fFeaNum;
    std::vector<int> fvForcedFeature;
    std::vector<int> fvSpecifiedFeature;
    std::vector<double> fvSpecifiedFeatureWeight;
    std::vector<int> fvUsedVar;
    int fTotalVarNum;
    KNNConst_800::RescaleMethod fRescaleMeth;
    KNNConst_800::DistMetric fDistanceMetric;
    KNNConst_800::ComputePredValFunc fComputePredValFunc;
    bool fAutoKSelection;
    int fSingleK;
    int fMinK;
    int fMaxK;
    bool fFeaSelection;
    bool fAutoFeaSelection;
    int fSpecifiedFeaNum;
    double fSpecifiedErrRange;
    bool fFeaImportance;
    bool fFeaWeight;
    std::string fTempDir;
    std::string fFiledFormat;
    AkCommon_820::ProgressListener* fpProgressListener;
    KNNReporter* fpReporter;
};

} // namespace KNN_800

#endif
