#ifndef KNNFIT_KNNFEATURESELECTION_H
#define KNNFIT_KNNFEATURESELECTION_H

#include "knnfit/common/KNNCancelInfo.h"

#include "statbase/core/AkStatus.h"

#include <vector>

namespace KNN_800 {

class KNNPredictionFactory;
class KNNSettings;
class KNNSingleResponseModel;

/// Forward selection of one response's features with a fixed number of additions: from the
/// forced features, each step adds the candidate whose addition gives the smallest leave-one-out
/// error (the first one on ties). The error list lines up with the feature list from the ends.
class KNNSpecificNumFS {
public:
    /// Over the settings, the candidates (copied) and the borrowed prediction factory.
    KNNSpecificNumFS(const KNNSettings& settings, const std::vector<int>& candidates, KNNPredictionFactory& factory);
    virtual ~KNNSpecificNumFS() = default;
    KNNSpecificNumFS(const KNNSpecificNumFS&) = delete;
    KNNSpecificNumFS& operator=(const KNNSpecificNumFS&) = delete;

    /// One selection for the model with k neighbours. Errors: the tree's, 1 (cancelled),
    /// 200064, 200060 (a squared error overflowed).
    virtual AkCommon_820::AkStatus ExecuteSelect(KNNSingleResponseModel* model, int k);
    /// The forward loop over the remaining candidates until CheckCondition says stop.
    virtual AkCommon_820::AkStatus SpecificSelect(KNNSingleResponseModel* model, int k);
    /// The error of the forced features alone becomes the first error.
    virtual AkCommon_820::AkStatus ComputeError(KNNSingleResponseModel* model, int k);
    virtual void Display() const {}
    /// True while fewer than the specified number of features have been added.
    virtual bool CheckCondition();

    /// New candidates; the feature list back to the forced features, no error.
    void Reset(const std::vector<int>& candidates);
    const std::vector<int>& GetFeatureList() const { return fvFeatures; }
    const std::vector<double>& GetFeatureErrors() const { return fvErrors; }
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }

protected:
    /// The leave-one-out error of the features with k neighbours (the tree rebuilt on them).
    AkCommon_820::AkStatus PredictFeature(const std::vector<int>& features, double& error, int k,
                                          KNNSingleResponseModel* model);
    /// One forward step: every candidate tried in the last slot of features, the best kept.
    AkCommon_820::AkStatus DoSelection(std::vector<int>& features, std::vector<int>& candidates,
                                       std::vector<double>& scratchErrors, int k, KNNSingleResponseModel* model);
    /// Puts the first candidate with the smallest scratch error into the slot, records its error
    /// and removes it from the candidates.
    void SelectAndSaveFeat(std::vector<int>& features, std::vector<int>& candidates,
                           std::vector<double>& scratchErrors);

    const KNNSettings* fpSettings;
    std::vector<int> fvCandidates;
    std::vector<int> fvFeatures;
    std::vector<double> fvErrors;
    KNNPredictionFactory* fpFactory;
    int fSpecifiedNum;
    bool fForcedError;
    AkCommon_820::AkStatus fStatus;
    std::vector<double> fvScratchErrors;
};

/// Forward selection with the automatic stop: an addition that brings the error to exactly 0
/// is undone; a relative change of at most R without worsening stops (the feature kept); a
/// worsening of more than 2R is undone and stops; anything else goes on.
class KNNAutoFS : public KNNSpecificNumFS {
public:
    KNNAutoFS(const KNNSettings& settings, const std::vector<int>& candidates, KNNPredictionFactory& factory);

    AkCommon_820::AkStatus ExecuteSelect(KNNSingleResponseModel* model, int k) override;
    bool CheckCondition() override;
    void Display() const override {}

private:
    // The first error: of the forced features, or of the best single candidate.
    AkCommon_820::AkStatus ComputeInitialError(KNNSingleResponseModel* model, int k);

    AkCommon_820::AkStatus fAutoStatus;
    bool fHasForced;
};

/// Runs the forward selection for every response model and keeps the per-response lists.
class KNNFeatureSelection {
public:
    /// Over the settings, the response models and the cancel state; joint use takes K from the
    /// caller. Preparation errors (GetStatus): 200005 (a forced feature not among the
    /// features), 200046 (the first model has no prediction summary).
    KNNFeatureSelection(const KNNSettings& settings, std::vector<KNNSingleResponseModel*>& models,
                        KNNCancelInfo& cancel, bool jointUse);
    virtual ~KNNFeatureSelection();
    KNNFeatureSelection(const KNNFeatureSelection&) = delete;
    KNNFeatureSelection& operator=(const KNNFeatureSelection&) = delete;

    /// Selects the features of every response model (k only in joint use, else each model's
    /// K) and gives each model its list. Answers the preparation's error, or the selector's.
    AkCommon_820::AkStatus SelectFeature(int k);
    const std::vector<std::vector<int>>& GetFeatureList() const { return fvFeatureLists; }
    const std::vector<std::vector<double>>& GetFeatureErrors() const { return fvErrorLists; }
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    /// Gives the selector the candidates again.
    void Reset();
    virtual void Display() const {}

private:
    void Initialize();
    void GetCandidateFeature();
    void CheckAndPrepare();
    void CreateFactory();
    void CreateTheFS();
    void SetModelFeature(int response);

    const KNNSettings* fpSettings;
    std::vector<KNNSingleResponseModel*>* fpModels;
    KNNCancelInfo* fpCancel;
    KNNSpecificNumFS* fpSelector;
    KNNPredictionFactory* fpFactory;
    std::vector<int> fvCandidates;
    bool fAutomatic;
    int fSpecifiedNum;
    std::vector<std::vector<int>> fvFeatureLists;
    std::vector<std::vector<double>> fvErrorLists;
    bool fJointUse;
    AkCommon_820::AkStatus fStatus;
};

/// The joint choice: the feature selection run for every K of the range; per response the K
/// whose final error is smallest (the smallest K on ties), with the features found for it.
class KNNBothKAndFeaSelection {
public:
    KNNBothKAndFeaSelection(std::vector<KNNSingleResponseModel*>& models, KNNFeatureSelection& selection,
                            const KNNSettings& settings, KNNCancelInfo& cancel);
    virtual ~KNNBothKAndFeaSelection() = default;

    /// Runs the selections and gives each model its K and features. Errors: the selection's,
    /// 200061 for a squared error that overflowed; no K is set by a failed choice.
    AkCommon_820::AkStatus DoSelectKAndFeature();
    /// Entry r * (MaxK - MinK + 1) + i: response r at K = MinK + i.
    const std::vector<std::vector<int>>& GetFeatureList() const { return fvFeatureLists; }
    const std::vector<std::vector<double>>& GetErrorList() const { return fvErrorLists; }
    const std::vector<int>& GetSeletedK() const { return fvChosenK; }
    const std::vector<std::vector<int>>& GetSelectedFeaList() const { return fvChosenFeatures; }
    /// The MaxK - MinK + 1 lists of response r, in K order.
    const std::vector<std::vector<int>>& GetOneResFeatureList(int r);
    const std::vector<std::vector<double>>& GetOneResErrorList(int r);
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    virtual void Display() const {}

private:
    void Initialize();
    void Clear();
    void GetKAndFeatureList(const std::vector<double>& finalErrors);
    void SaveToModels();

    std::vector<KNNSingleResponseModel*>* fpModels;
    KNNFeatureSelection* fpSelection;
    std::vector<std::vector<int>> fvFeatureLists;
    std::vector<std::vector<double>> fvErrorLists;
    std::vector<int> fvChosenK;
    std::vector<std::vector<int>> fvChosenFeatures;
    std::vector<std::vector<int>> fvOneResFeatures;
    std::vector<std::vector<double>> fvOneResErrors;
    [[maybe_unused]] const KNNSettings* fpSettings;
    int fMaxK;
    int fMinK;
    [[maybe_unused]] KNNCancelInfo* fpCancel;
    AkCommon_820::AkStatus fStatus;
};

} // namespace KNN_800

#endif
