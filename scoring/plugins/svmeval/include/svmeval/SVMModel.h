#ifndef SVMEVAL_SVMMODEL_H
#define SVMEVAL_SVMMODEL_H

#include "pmmlcore/BaseModel.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/OutputFieldSet.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TargetRescale.h"
#include "svmeval/SVMKernelFunction.h"
#include "svmeval/SVMModelData.h"
#include "svmeval/SVMMultiProbLearn.h"

#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ReVero_820 {
class AkSymMatrix;
}

namespace AkVelmoraScore_820 {

class ScoreClsResult;
class ScoreValue;

/// The scoring model of a PMML SupportVectorMachineModel. Each machine m gives a decision value
/// f_m(x) = b_m + Σ α_mi·K(x, s_mi) over the record's input vector x; a regression predicts
/// f_0(x), a classification votes (one-against-all, threshold rule, one-against-one) or, with
/// the vendor probability extension, couples Platt's pairwise probabilities into class
/// probabilities. Per-record work reuses buffers sized on the first record and allocates
/// nothing after it; missing inputs that cannot be replaced get the model's own placeholder
/// prediction, so a result must not outlive the model.
class SVMModel : public BaseModel {
public:
    /// Missing-value policy 0 (replace where the mining field gives a replacement).
    SVMModel();
    SVMModel(const SVMModel&) = delete;
    SVMModel& operator=(const SVMModel&) = delete;
    /// Deletes the model data, the kernel and the coupling's state.
    ~SVMModel() override;

    void SetPredictionOnly(bool on) override { fPredictionOnly = on; }
    bool GetPredictionOnly() const override { return fPredictionOnly; }
    /// A new dictionary of clones: the target for role 1, else every data field of the role;
    /// null without a target, a data dictionary or a field of the role.
    ScoreDictionary* GetVarsOfRole(VarRole role) const override;
    /// Scores one record. Error 90029 without a record, model data or target, and for a missing
    /// input that is not replaced (the prediction is then the model's placeholder: the
    /// system-missing number for a numeric target, the empty text otherwise); error 90027 for
    /// an invalid input, a winner outside the categories or a voting route the machines do not
    /// support. Reuses result when it is of the model's kind, else replaces it.
    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override;
    /// 29 classification, 30 regression, 0 before the model data is set.
    int GetModelType() const override { return fModelType; }
    void Display(std::ostream& out) const override;

    /// Takes ownership of data (a previous one is deleted; null changes nothing), sets the
    /// model type, resolves the input fields and builds the kernel.
    void SetSupportVectorMachineModel(SVMModelData* data);
    /// How a regression target's Target element post-processes the prediction (bounds, then
    /// factor and constant, then the cast); the standard deviation is scaled by |factor|. The
    /// default leaves the prediction as the machine gives it.
    void SetTargetRescale(const TargetRescale& rescale) { fTargetRescale = rescale; }
    const SVMModelData* GetSupportVectorMachineModel() const { return fpModelData; }
    /// Takes the base's target field and rebuilds the category labels and values from its
    /// value labels.
    void SetTargetCategories();
    /// The target's category values, in the order of its value labels.
    const std::vector<const ScoreValue*>& GetTargetCategories() const { return fvCategoryValues; }
    const std::vector<std::string>& GetTargetCategoryLabels() const { return fvCategoryLabels; }
    void SetUpModelType(bool classification);
    void SetTargetVar(ScoreDictVar* target) { fpTargetVar = target; }
    /// The input fields, parallel to the model data's field reference names; an entry is null
    /// for a name found in neither dictionary.
    const std::vector<ScoreDictVar*>& GetInputVars() const { return fvInputVars; }
    const AkSVM_700::SVMKernelFunction* GetKernelFunction() const { return fpKernel.get(); }

    /// The pairwise probability of a decision value under Platt's sigmoid with slope a and offset
    /// b, 1/(1 + exp(f·a + b)) in its overflow-free forms, clamped to [1e-7, 0.9999999].
    static double ComputeVORNZValue(double decisionValue, double a, double b);

    /// The decision values of the last classification, one per machine.
    const std::vector<double>& GetDecisionValues() const { return fvDecisionValues; }

    /// The document's Output fields: every scored record's result then holds their values
    /// under their names.
    void SetOutputFields(const OutputFieldSet& fields) { fOutputFields = fields; }
    const OutputFieldSet& GetOutputFields() const { return fOutputFields; }

private:
    OutputFieldSet fOutputFields;
    void SetUpFieldRefs();
    void SetUpSVMKFEvaluate();
    AkScore::AkStatus FillCaseRecord(const ScoreCaseRecord* record, ScoreResult* result, bool derivedGiven);
    AkScore::AkStatus HandleMissInvalidValue(const ScoreDictVar* var, bool invalid, ScoreResult* result,
                                             double& replacement) const;
    void SetPlaceholderPrediction(ScoreResult* result) const;
    double ScoreSVMByKernelType(size_t machine) const;
    AkScore::AkStatus ScoreSVMClsModel(ScoreClsResult* result);
    AkScore::AkStatus ScoreSVMRegModel(ScoreResult* result) const;
    AkScore::AkStatus DoVotingForSVMCls(int& winner, double& confidence);
    void VoteForOneAgainstAll(int& winner) const;
    // The probabilities of one vote cast whole: 1 for winner, 0 for every other class; the
    // confidence 1.
    void GiveWholeVote(int winner, double& confidence);
    int GetTicketByBinaryClass(size_t machine) const;
    AkScore::AkStatus GetTicketByMultiClass(int& winner, double& confidence);
    AkScore::AkStatus GetVORNTicketByBinaryClass(int& winner, double& confidence);
    AkScore::AkStatus GetVORNTicketByMultiClass(int& winner, double& confidence);
    bool CalculateClassProbabilites();
    bool DoMultiProbLearn();
    AkScore::AkStatus FillSVMVORNClsResult(ScoreClsResult* result, int winner, double confidence) const;

    bool fPredictionOnly = false;
    // The Target's post-processing of a regression prediction.
    TargetRescale fTargetRescale;
    ScoreDictVar* fpTargetVar = nullptr;
    int fModelType = 0;
    bool fIndexMapSet = false;
    SVMModelData* fpModelData = nullptr;
    std::vector<ScoreDictVar*> fvInputVars;
    std::vector<std::string> fvCategoryLabels;
    std::vector<const ScoreValue*> fvCategoryValues;
    std::unique_ptr<AkSVM_700::SVMKernelFunction> fpKernel;

    // Placeholder predictions for records with a missing input, owned here and handed to
    // classification results (which do not own their prediction).
    NumericValue fMissingNumber;
    StringValue fEmptyText;

    // Per-record buffers, sized on the first record and reused.
    std::vector<int> fvXIndex;
    std::vector<double> fvXValue;
    std::vector<double> fvDecisionValues;
    std::vector<double> fvProbabilities;
    std::vector<int> fvVotes;
    std::vector<double> fvPairProbabilities; // k×k, row-major, zero diagonal
    std::unique_ptr<ReVero_820::AkSymMatrix> fpCouplingQ;
    std::unique_ptr<AkSVM_700::SVMMultiProbLearn> fpCoupler;
};

} // namespace AkVelmoraScore_820

#endif
