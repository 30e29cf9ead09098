#ifndef GENERICSCORER_AKSCORER_H
#define GENERICSCORER_AKSCORER_H

#include "genericscorer/IAkScoreComputer.h"

#include "statbase/core/Value.h"
#include "statbase/variables/AkVarList.h"

#include <vector>

namespace AkXML_820 {
class IAkEncoder;
}

namespace AkTransformNS_8_0_0 {
class AkTransformation;
}

namespace AkScoring_820 {

class ScoringModel;

/// Turns category codes into values and back around a scoring call (the encoded mode shared by
/// both computers). The tables hold the encoders of the model's variables (not owned) and are
/// built at the first encoded call.
class AkCodeTables {
public:
    bool IsBuilt() const { return fBuilt; }
    /// One input entry per field of `input`: the encoder of the model variable of that name.
    /// With `outputsFromModel` the same for the fields of `output`, else the output entries stay empty.
    void Build(const AkXML_820::AkVarList& variables, const AkCommon_820::ValueRecord& input,
               const AkCommon_820::ValueRecord& output, bool outputsFromModel);
    /// The input's codes replaced by their categories (in `working`, a copy of the input).
    void Decode(AkCommon_820::ValueRecord& working) const;
    /// The output fields that have an encoder turned into codes (reals).
    void Encode(AkCommon_820::ValueRecord& output) const;

private:
    bool fBuilt = false;
    std::vector<const AkXML_820::IAkEncoder*> fvInput;
    std::vector<const AkXML_820::IAkEncoder*> fvOutput;
};

/// The score computer of a scoring model: describes the model's inputs, targets and outputs for
/// the host (which outputs by the output switches of the settings) and scores through the model.
class AkScorer : public AkXML_820::IAkScoreComputer {
public:
    /// Configures the outputs at once; without a model the status is error 260001.
    AkScorer(ScoringModel* model, bool ownsModel);
    ~AkScorer() override;
    AkScorer(const AkScorer&) = delete;
    AkScorer& operator=(const AkScorer&) = delete;

    /// Null: the scoring models cannot be copied.
    AkXML_820::IAkScoreComputer* Clone() const override;
    AkCommon_820::AkStatus Score(AkCommon_820::ValueRecord& input, AkCommon_820::ValueRecord& output, bool encoded) override;
    AkCommon_820::AkStatus Scorable(AkCommon_820::ValueRecord& record) override;
    AkCommon_820::AkStatus GetInputVariables(AkXML_820::AkVarList& out) const override;
    int GetNTargetVariables() const override { return fTargets.Size(); }
    const AkXML_820::IAkVariable* GetTargetVarInfo(int i) const override { return fTargets.GetVarAt(i); }
    AkCommon_820::AkStatus GetOutputInfo(AkXML_820::AkVarList& out,
                                         std::vector<AkXML_820::AkScoringResult>& results) const override;
    const AkXML_820::AkSettings* GetSettings() const override { return fpSettings; }
    AkXML_820::AkSettings* GetSettings() override { return fpSettings; }
    const AkXML_820::AkVarList* GetVarList() const override { return fpVarList; }
    std::string GetModelType() const override;
    int GetType() const override;
    std::string GetSubType() const override;
    std::vector<std::string> GetDerivedFields() const override;
    bool HasDerivedPredictor() const override;
    std::string GetModelID() const override;
    AkCommon_820::AkStatus GetStatus() const override { return fStatus; }
    void Display(std::ostream& os) const override;

    /// The computer model type of a framework model type (model element numbers, 16 and 17 of
    /// the header pass): 17 for unknown and anything above 15.
    static int ComputerModelType(int modelType);
    /// The category values naming the probability outputs.
    const std::vector<AkCommon_820::Value>& GetCategoryValues() const { return fvCategoryValues; }

private:
    AkCommon_820::AkStatus ConfigureOutputs();
    void Describe(const std::string& name, AkXML_820::ScoreResultType type);

    ScoringModel* fpModel;
    bool fOwnsModel;
    AkXML_820::AkSettings* fpSettings = nullptr;
    AkXML_820::AkVarList* fpVarList = nullptr;
    AkXML_820::AkVarList fInputs;
    AkXML_820::AkVarList fTargets;
    AkXML_820::AkVarList fOutputs;
    std::vector<AkXML_820::AkScoringResult> fvResults;
    std::vector<AkCommon_820::Value> fvCategoryValues;
    AkCodeTables fCodes;
    // The decoded copies of an encoded call, kept so that their storage serves every record.
    AkCommon_820::ValueRecord fWorkingInput;
    AkCommon_820::ValueRecord fWorkingOutput;
    AkCommon_820::AkStatus fStatus;
};

/// The score computer of a document that holds only a transformation dictionary: computes the
/// derived fields through the model's transformation component.
class AkTransformScorer : public AkXML_820::IAkScoreComputer {
public:
    /// Without a model the status is error 260001.
    AkTransformScorer(ScoringModel* model, bool ownsModel);
    ~AkTransformScorer() override;
    AkTransformScorer(const AkTransformScorer&) = delete;
    AkTransformScorer& operator=(const AkTransformScorer&) = delete;

    /// Null.
    AkXML_820::IAkScoreComputer* Clone() const override { return nullptr; }
    AkCommon_820::AkStatus Score(AkCommon_820::ValueRecord& input, AkCommon_820::ValueRecord& output, bool encoded) override;
    /// One null field per derived field.
    AkCommon_820::AkStatus Scorable(AkCommon_820::ValueRecord& record) override;
    AkCommon_820::AkStatus GetInputVariables(AkXML_820::AkVarList& out) const override;
    int GetNTargetVariables() const override { return fDerived.Size(); }
    const AkXML_820::IAkVariable* GetTargetVarInfo(int i) const override { return fDerived.GetVarAt(i); }
    AkCommon_820::AkStatus GetOutputInfo(AkXML_820::AkVarList& out,
                                         std::vector<AkXML_820::AkScoringResult>& results) const override;
    /// Null: this computer has no settings.
    const AkXML_820::AkSettings* GetSettings() const override { return nullptr; }
    AkXML_820::AkSettings* GetSettings() override { return nullptr; }
    const AkXML_820::AkVarList* GetVarList() const override { return fpVarList; }
    std::string GetModelType() const override { return "Transformation"; }
    int GetType() const override { return 16; }
    std::string GetSubType() const override { return std::string(); }
    /// The derived field names in alphabetical order.
    std::vector<std::string> GetDerivedFields() const override;
    bool HasDerivedPredictor() const override { return true; }
    std::string GetModelID() const override { return std::string(); }
    AkCommon_820::AkStatus GetStatus() const override { return fStatus; }
    void Display(std::ostream& os) const override;

private:
    ScoringModel* fpModel;
    bool fOwnsModel;
    AkTransformNS_8_0_0::AkTransformation* fpTransformation = nullptr;  // owned by the model
    AkXML_820::AkVarList* fpVarList = nullptr;
    AkXML_820::AkVarList fInputs;
    AkXML_820::AkVarList fDerived;
    std::vector<AkXML_820::AkScoringResult> fvResults;
    AkCodeTables fCodes;
    // The decoded copies of an encoded call, kept so that their storage serves every record.
    AkCommon_820::ValueRecord fWorkingInput;
    AkCommon_820::ValueRecord fWorkingOutput;
    AkCommon_820::AkStatus fStatus;
};

} // namespace AkScoring_820

#endif
