#ifndef KNNEVAL_KNNSCOREMODEL_H
#define KNNEVAL_KNNSCOREMODEL_H

#include "knneval/KNNIter.h"

#include "pmmlcore/BaseModel.h"
#include "pmmlcore/TargetRescale.h"

#include "statbase/core/Record.h"
#include "statbase/protocol/IAkAlgorithm.h"
#include "statbase/variables/AkVarList.h"

#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class ScoreValue;

// Scores a nearest-neighbour model through the algorithm the builder rebuilt from the model's
// own training data: each case becomes a builder record, the builder finds the neighbours and
// predictions, and a new result of the model's kind carries them.
class KNNScoreModel : public BaseModel {
public:
    static constexpr int kTypeClassification = 31;
    static constexpr int kTypeRegression = 32;
    static constexpr int kTypeNoTarget = 34;

    KNNScoreModel() = default;
    KNNScoreModel(const KNNScoreModel&) = delete;
    KNNScoreModel& operator=(const KNNScoreModel&) = delete;
    ~KNNScoreModel() override;

    void SetPredictionOnly(bool on) override { fPredictionOnly = on; }
    bool GetPredictionOnly() const override { return fPredictionOnly; }
    ScoreDictionary* GetVarsOfRole(VarRole role) const override;
    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override;
    int GetModelType() const override;
    void Display(std::ostream& out) const override;

    bool SetAlgorithm(AkCommon_820::IAkAlgorithm* algorithm);
    bool SetVarList(const AkXML_820::AkVarList& list);
    bool SetTargetVar(const ScoreDictVar* target);
    /// The Target's bounds, rescaling and cast of a continuous target's predictions.
    void SetTargetRescale(const TargetRescale& rescale) { fTargetRescale = rescale; }
    bool SetPredictorVars(const std::vector<std::string>& names);
    bool SetCaseLabelVar(const std::string& name);
    void SetNeedDerivedPredictor(bool on) { fDerivedPredictors = on; }
    /// Per variable of the list: whether it is a float field, whose continuous numbers are
    /// read in single precision (as its training instances are).
    void SetSinglePrecisionVars(const std::vector<unsigned char>& single) { fvSinglePrecisionVars = single; }
    bool NeedDerivedPredictor() const { return fDerivedPredictors; }
    AkCommon_820::IAkAlgorithm* GetAlgorithm() const { return fpAlgorithm; }

private:
    bool GetRecordFromScoreCase(const ScoreCaseRecord* record, const ScoreCaseRecord* derived);
    bool GetScoreResult(ScoreResult* result, const std::vector<double>& v) const;
    std::string DecodeCaseLabelVar(double x) const;

    bool fPredictionOnly = false;
    AkCommon_820::IAkAlgorithm* fpAlgorithm = nullptr;
    AkXML_820::AkVarList fVarList;
    KNNEncoder* fpEncoder = nullptr;
    const ScoreDictVar* fpTarget = nullptr;
    TargetRescale fTargetRescale;
    std::vector<std::string> fvPredictors;
    std::vector<const ScoreValue*> fvTargetCategories;
    std::string fCaseLabelName;
    const AkXML_820::IAkEncoder* fpCaseLabelEncoder = nullptr;
    bool fDerivedPredictors = false;
    std::vector<unsigned char> fvSinglePrecisionVars;

    // Reused per record.
    AkCommon_820::Record fRecord{0};
    std::vector<std::string> fvVarNames;
    std::vector<double> fvValues;
    std::vector<std::vector<double>> fvResults;
};

} // namespace AkVelmoraScore_820

#endif
