#ifndef KNNFIT_KNNMODEL_H
#define KNNFIT_KNNMODEL_H

#include "knnfit/common/KNNCancelInfo.h"
#include "knnfit/search/KNNMinKValues.h"

#include "statbase/core/AkStatus.h"
#include "statbase/core/Record.h"

#include <vector>

namespace AkXML_820 {
class AkVarList;
}

namespace KNN_800 {

class KNNDataPreparation;
class KNNModelSelection;
class KNNSettings;
class KNNSingleResponseModel;

/// The nearest neighbour model over the prepared training cases: one response model per target
/// (categorical targets first), K and features chosen by the model selection, and scoring into
/// one result vector per target. A vector holds, for the K neighbours found (nearest first),
/// their case IDs, their distances, the target's prediction block and their case labels:
/// 4K + n entries for a categorical target of n categories (probabilities with all K, then the
/// class with the nearest 1 .. K), 4K for a continuous one (the prediction with the nearest
/// 1 .. K), 3K for the single vector of a model without target.
class KNNModel {
public:
    /// Over the prepared data (settings, dictionary and rows borrowed from it) and the build's
    /// cancel state.
    KNNModel(KNNDataPreparation& preparation, KNNCancelInfo& cancel);
    virtual ~KNNModel();
    KNNModel(const KNNModel&) = delete;
    KNNModel& operator=(const KNNModel&) = delete;

    /// Makes the response models, runs the selection (when there is a target) and builds the
    /// search structures. Errors: the selection's, the tree's.
    AkCommon_820::AkStatus BuildModel();
    /// Fills one result vector per target (one for a model without target). Errors: 200049 (a
    /// record of another width, or a missing feature; results untouched), 200064 (no neighbour;
    /// results not defined). A record whose case ID is missing may find the training case it
    /// equals; one with a case ID leaves out a training case at distance 0 with that ID.
    AkCommon_820::AkStatus Score(const AkCommon_820::Record& record, std::vector<std::vector<double>>& results);
    bool IsModelBuilt() const { return fBuilt; }
    virtual AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    const std::vector<KNNSingleResponseModel*>& GetAllModels() const { return fvModels; }
    /// Null when the selection did not run.
    const KNNModelSelection* GetModelSelection() const { return fpSelection; }
    /// The K searched when the targets share one search.
    int GetLargestK() const { return fLargestK; }
    bool IsSharedNeighbours() const { return fShared; }
    /// The diagnostic dump, through the display stream.
    virtual void Display() const;

private:
    void CreateResponseModels();
    void ComputeLargestK();
    void SetUsedFields();
    // Writes one result vector from the neighbours found: case IDs, distances, the model's
    // prediction block for the transformed record (with a target), case labels.
    void FillResult(KNNSingleResponseModel* model, KNNMinKValues& neighbours, std::vector<double>& out);

    const KNNSettings* fpSettings;
    const AkXML_820::AkVarList* fpDictionary;
    KNNCancelInfo* fpCancel;
    KNNDataPreparation* fpPreparation;
    KNNModelSelection* fpSelection;
    std::vector<KNNSingleResponseModel*> fvModels;
    int fTargetCount;
    int fLargestK;
    bool fBuilt;
    bool fSelects;
    bool fShared;
    int fFieldCount;
    int fCaseIdField;
    int fCaseLabelField;
    const std::vector<const double*>* fpRows;
    AkCommon_820::AkStatus fStatus;
    std::vector<double> fvTransformed;  // the record to score, transformed; sized once
};

} // namespace KNN_800

#endif
