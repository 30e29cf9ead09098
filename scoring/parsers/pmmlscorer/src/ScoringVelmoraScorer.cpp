#include "pmmlscorer/ScoringVelmoraScorer.h"

#include "pmmlscorer/ScoringValueRecord.h"

#include "scorehub/ScoringStatus.h"
#include "scorehub/diag/ScoringTrace.h"
#include "scorehub/vocab/AkScoreTags.h"
#include "scorehub/xml/ScoringBaseParser.h"

#include "clustereval/AnomalyDetectionModel.h"
#include "clustereval/AnomalyDetectionResult.h"
#include "clustereval/ClusteringResult.h"
#include "clustereval/TwoStepClusterModel.h"
#include "discrimeval/DAModel.h"
#include "genregeval/CoxRegResult.h"
#include "genregeval/PCovMatrix.h"
#include "genregeval/RegressionModel.h"
#include "treeeval/ScoreNodeStats.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/NumericCategoryKey.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformationDictionary.h"

#include "statbase/settings/AkSettings.h"

#include <cmath>
#include <cstdio>

namespace AkScoring_820 {

using AkCommon_820::AkStatus;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;
using namespace AkVelmoraScore_820;

namespace {

const char* const kTraceFile = "scoring.log";

// Settings the scorer reads beside the scoring road's key table.
const char* const kAnomalyCutoff = "adAnomalyIndexCutoff";
const char* const kSuppressNonAnomalous = "adSupressNonAnomalousRecords";
const char* const kAnomalyFieldCount = "adNumAnomalyFields";
const char* const kAdScoreMethod = "adScoreMethod";
const char* const kTransactionalId = "assocTransactionalID";
const char* const kClusterLabelPrefix = "kmLabelPrefix";
const char* const kOnlyOutputValue = "assocIsOnlyOutputValue";
const char* const kOutputOrigInterval = "assocIsOutputOrigInterval";
const char* const kNameTable = "assocNameTable";
const char* const kStdDevRequired = "isStandardDeviationRequired";

// Model type codes of the scoring core that change what the scorer does.
constexpr int kTwoStep = 9;
constexpr int kKMeans = 10;
constexpr int kKohonenCluster = 11;
constexpr int kAssociation = 12;
constexpr int kAssociationRule = 13;
constexpr int kSequential = 14;
constexpr int kAnomaly = 22;
constexpr int kRuleSetDL = 24;
constexpr int kSelfLearning = 25;
constexpr int kCoxFirst = 26;
constexpr int kCoxSecond = 27;
constexpr int kKnnRegression = 32;
constexpr int kDiscriminant = 8;
constexpr int kKnnNoResponse = 34;

bool IsClassificationKind(int kind) {
    switch (kind) {
    case 0: case 2: case 3: case 4: case 6: case 10: case 15: case 18: case 20: case 21: case 24: case 26: return true;
    default: return false;
    }
}

bool IsRegressionKind(int kind) {
    switch (kind) {
    case 1: case 5: case 7: case 19: case 22: case 25: case 27: return true;
    default: return false;
    }
}

// The key a category value is filed under in "probcategory": numbers by the numeric category
// key, so that numeric categories match the plug-ins' own maps.
std::string MemberName(const ScoreValue& value) { return CategoryKey(value); }

} // namespace

std::string ScoringVelmoraScorer::ModelTypeText(int modelType) {
    static const char* const kTexts[] = {
        "UNKNOWN", "MLR", "CLR", "LR", "BLR", "GLR", "GZLR", "OR", "DA", "CLUSTER_TWOSTEP", "CLUSTER_KMEANS",
        "CLUSTER_KOHONEN", "ASSOCIATION", "ASSOCIATIONRULE", "SEQUENTIAL", "TREE_PMML", "TREE_RULESET",
        "TREE_BOOSTED", "NNETWORK_MLP", "NNETWORK_RBF", "NNETWORK_SOM", "NAIVE_BAYES", "ANOMALYDETECTION",
        "RULESET", "RULESET_DL", "SELF_LEARNING", "Plenth", "Tornith", "BAYESNET", "SVM_CSVC", "SVM_EPSILONSVR",
        "KNN_CLS", "KNN_REG", "KNN_MULRES", "KNN_NORESP", "MINING_CLS", "MINING_REG", "REG_CLS", "REG_REG",
        "UNKNOWN", "Vantrel_PMML"};
    if (modelType < 0 || modelType >= static_cast<int>(sizeof(kTexts) / sizeof(kTexts[0]))) return "UNKNOWN";
    return kTexts[modelType];
}

ScoringVelmoraScorer::ScoringVelmoraScorer(AkXML_820::AkSettings& settings, AkXML_820::AkVarList& varList,
                                           ScoreModel* model)
    : ScoringBaseScorer(settings, varList), fpModel(model) {
    settings.GetSettingValByName<double>(kAnomalyCutoff, fAnomalyCutoff);
    settings.GetSettingValByName<bool>(kSuppressNonAnomalous, fSuppressNonAnomalous);
    // An absent or negative count asks for no anomalous fields: the count sizes an array.
    int count = 0;
    if (settings.GetSettingValByName<int>(kAnomalyFieldCount, count) && count > 0) fAnomalyFieldCount = count;
    settings.GetSettingValByName<std::string>(kAdScoreMethod, fAdScoreMethod);
    if (settings.GetSettingValByName<std::string>(kTransactionalId, fTransactionField))
        fTransactional = !fTransactionField.empty();
    settings.GetSettingValByName<std::string>(kClusterLabelPrefix, fClusterLabelPrefix);
    settings.GetSettingValByName<bool>(kOnlyOutputValue, fOnlyOutputValue);
    settings.GetSettingValByName<bool>(kOutputOrigInterval, fOutputOrigInterval);
    std::vector<AkXML_820::AkSettings> table;
    if (settings.GetSettingValByName<std::vector<AkXML_820::AkSettings>>(kNameTable, table)) {
        for (const AkXML_820::AkSettings& entry : table) {
            std::string name, original, predicate;
            if (entry.GetSettingValByName<std::string>("name", name) &&
                entry.GetSettingValByName<std::string>("originalName", original) &&
                entry.GetSettingValByName<std::string>("predicate", predicate))
                fNameTable.emplace(name, std::make_pair(original, predicate));
        }
    }
    fpValueRecord = new ScoringValueRecord(fVarList.GetNumInputVars());
}

ScoringVelmoraScorer::~ScoringVelmoraScorer() {
    delete fpResult;
    delete fpPredictorDict;
    delete fpValueRecord;
    delete fpModel;
}

void ScoringVelmoraScorer::SetTransId(const std::string& name) {
    fTransactionField = name;
    fTransactional = true;
}

std::vector<std::string> ScoringVelmoraScorer::InputNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < fVarList.Size(); ++i)
        if (fVarList.GetVariableRole(i) == AkXML_820::IAkVariable::InputRole)
            names.push_back(fVarList.GetVarAt(i)->GetVariableName());
    if (names.empty())
        for (int i = 0; i < fVarList.Size(); ++i) names.push_back(fVarList.GetVarAt(i)->GetVariableName());
    if (names.empty() && fpPredictorDict != nullptr)
        for (const ScoreDictVar* var : fpPredictorDict->GetScoreDictVars()) names.push_back(var->GetName());
    return names;
}

ScoreDictionary* ScoringVelmoraScorer::PredictorDictionary() {
    if (fpPredictorDict == nullptr && fpModel != nullptr) fpPredictorDict = fpModel->GetVarsOfRole(ScoreModel::kRolePredictor);
    return fpPredictorDict;
}

const ScoreDictVar* ScoringVelmoraScorer::FindVar(const std::string& name) const {
    const ScoreDictVar* var = fpPredictorDict != nullptr ? fpPredictorDict->GetVar(name) : nullptr;
    if (var == nullptr && fpTransDict != nullptr) var = fpTransDict->GetVar(name);
    return var;
}

bool ScoringVelmoraScorer::IsReady() {
    if (fpModel == nullptr) return false;
    const int type = fpModel->GetModelType();
    if (type == kAnomaly)
        if (auto* anomaly = dynamic_cast<AnomalyDetectionModel*>(fpModel)) anomaly->SetNumberOfReason(fAnomalyFieldCount);
    if (fpPredictorDict == nullptr) fpPredictorDict = fpModel->GetVarsOfRole(ScoreModel::kRolePredictor);
    if (fpTransDict == nullptr) fpTransDict = fpModel->GetTransformationDictionary();
    if (fReady) return true;
    LayOut(*fpValueRecord);
    fReady = true;
    return true;
}

void ScoringVelmoraScorer::LayOut(ScoringValueRecord& record) {
    const int type = fpModel->GetModelType();
    const std::vector<std::string> names = InputNames();
    if (fpPredictorDict != nullptr) {
        if (type == kRuleSetDL && fpModel->GetDictionary() != nullptr)
            record.SetUpNameIndexMap(fpModel->GetDictionary()->GetScoreDictVars());
        else
            record.SetUpNameIndexMap(names);
        for (const std::string& name : names) {
            const ScoreDictVar* var = FindVar(name);
            if (var == nullptr)
                record.Add(name, new StringValue(""), nullptr);
            else if (var->GetVarType() == ScoreDictVar::kNUMERIC_VAR)
                record.Add(name, new NumericValue(), var);
            else if (var->GetVarType() == ScoreDictVar::DATE_TIME_VAR)
                record.Add(name, new DateTimeValue(), var);
            else
                record.Add(name, new StringValue(""), var);
        }
        return;
    }
    if (type != kAssociation && type != kAssociationRule) {
        for (const std::string& name : names) {
            const AkXML_820::IAkVariable* var = fVarList.GetVariable(name);
            if (var == nullptr) continue;
            if (var->GetVariableStorage() == AkXML_820::IAkVariable::StringStorage)
                record.Add(name, new StringValue(""), nullptr);
            else
                record.Add(name, new NumericValue(), nullptr);
        }
    }
    if (type == kSequential)
        for (const char* name : {"sequence", "returnType", "maxReturn", "fromCurrent"})
            record.Add(name, new StringValue(""), nullptr);
}

ValueRecord* ScoringVelmoraScorer::GetValueRecord(int size) {
    if (fpModel != nullptr && (fpModel->GetModelType() == kAssociation || fpModel->GetModelType() == kAssociationRule))
        return new ValueRecord(2);
    // The scorer keeps its own record: a caller that deletes the one it was given must not
    // leave the scorer writing into freed memory.
    auto* record = new ScoringValueRecord(size);
    if (IsReady()) LayOut(*record);
    return record;
}

std::string ScoringVelmoraScorer::GetType() {
    logTrace(kTraceFile, 2, "Enter:%s", "GetType");
    const std::string text = IsReady() ? ModelTypeText(fpModel->GetModelType()) : "UNKNOWN";
    logTrace(kTraceFile, 2, "  Score Type is :%s", text.c_str());
    logTrace(kTraceFile, 2, "Exit :%s.", "GetType");
    return text;
}

void ScoringVelmoraScorer::CopyInput(const ValueRecord& input) {
    const int n = input.Size();
    if (n != static_cast<int>(fvInputNames.size())) {
        fvInputNames = input.Names(true);
        fvInputIndexes.assign(fvInputNames.size(), -1);
        fvInputVars.assign(fvInputNames.size(), nullptr);
        for (size_t i = 0; i < fvInputNames.size(); ++i) {
            fvInputIndexes[i] = fpValueRecord->IndexOf(fvInputNames[i]);
            if (fpPredictorDict != nullptr) fvInputVars[i] = FindVar(fvInputNames[i]);
        }
    }
    for (int i = 0; i < n; ++i) {
        const std::string& name = fvInputNames[static_cast<size_t>(i)];
        const int slot = fvInputIndexes[static_cast<size_t>(i)];
        const Value& v = input[i];
        if (fpPredictorDict != nullptr) {
            const ScoreDictVar* var = fvInputVars[static_cast<size_t>(i)];
            if (var == nullptr) continue;
            if (var->GetVarType() == ScoreDictVar::kNUMERIC_VAR) {
                if (slot >= 0) fpValueRecord->SetValue(slot, v.GetReal());
                else fpValueRecord->SetValue(name, v.GetReal());
            } else if (var->GetVarType() == ScoreDictVar::DATE_TIME_VAR) {
                if (slot >= 0) fpValueRecord->SetValue(slot, v.GetReal(), var->GetDateTimeType());
                else fpValueRecord->SetValue(name, v.GetReal(), var->GetDateTimeType());
            } else {
                fTextBuffer = v.GetType() == Value::STRING_TYPE ? v.GetStringRef() : v.GetString();
                if (slot >= 0) fpValueRecord->SetValue(slot, fTextBuffer);
                else fpValueRecord->SetValue(name, fTextBuffer);
            }
        } else {
            fTextBuffer = v.GetType() == Value::STRING_TYPE ? v.GetStringRef() : v.GetString();
            if (slot >= 0) fpValueRecord->SetValue(slot, fTextBuffer);
            else fpValueRecord->SetValue(name, fTextBuffer);
        }
    }
}

AkStatus ScoringVelmoraScorer::Score(const ValueRecord& input, ValueRecord& output) {
    if (fpModel == nullptr || !IsReady()) return ScoringStatus::Error(ScoringStatus::kNoModel);
    const ScoreCaseRecord* caseRecord = nullptr;
    if (const auto* own = dynamic_cast<const ScoringValueRecord*>(&input)) {
        caseRecord = own->GetCaseRecord();
    } else {
        CopyInput(input);
        caseRecord = fpValueRecord->GetCaseRecord();
    }
    const AkScore::AkStatus scored = fpModel->GetScore(caseRecord, fpResult, true);
    if (!scored.IsOK() || fpResult == nullptr) return ScoringStatus::Error(ScoringStatus::kInputMissing);
    WriteOutputs(output);
    return AkStatus();
}

// ---- output declaration ----

void ScoringVelmoraScorer::DeclarePrediction(ValueRecord& output) {
    const int type = fpModel->GetModelType();
    switch (type) {
    case kTwoStep: case kKMeans: case kKohonenCluster: case kAssociation: case kAssociationRule: case kSelfLearning:
    case kKnnNoResponse: return;
    default: break;
    }
    const ScoreDictVar* target = fpModel->GetTargetVar();
    if (target == nullptr)
        output.Add(AkScoreTags::AkSCORE_PREDICTION, Value::NULL_VALUE);
    else if (target->GetVarType() == ScoreDictVar::STRING_VAR && type != kAnomaly)
        output.Add(AkScoreTags::AkSCORE_PREDICTION, Value::STRING_VALUE);
    else
        output.Add(AkScoreTags::AkSCORE_PREDICTION, Value::REAL_VALUE);
}

void ScoringVelmoraScorer::DeclareClassification(ValueRecord& output) {
    const int type = fpModel->GetModelType();
    if (type != kDiscriminant) output.Add(AkScoreTags::AkSCORE_CONFIDENCE, Value());
    if (type == 23 || type == kRuleSetDL) return;
    output.Add(AkScoreTags::AkSCORE_PROBABILITY, Value());
    if (output.IndexOf(AkScoreTags::AkSCORE_PROBCATEGORY) < 0) output.Add(AkScoreTags::AkSCORE_PROBCATEGORY, Value());
    const ScoreDictVar* target = fpModel->GetTargetVar();
    if (target == nullptr) return;
    Value& members = output[AkScoreTags::AkSCORE_PROBCATEGORY];
    const ScoreValueLabelSet* labels = target->GetValueLabels();
    if (labels != nullptr && labels->Size() > 0) {
        for (const ScoreValueLabel* label : labels->GetAllValueLabels())
            if (label != nullptr && label->GetValue() != nullptr) members[MemberName(*label->GetValue())] = Value();
    } else if (type == kDiscriminant) {
        if (const auto* da = dynamic_cast<const DAModel*>(fpModel))
            for (const std::string& name : da->GetCategoryNames()) members[name] = Value();
    }
}

bool ScoringVelmoraScorer::StdDevDeclared() const {
    bool required = false;
    if (fpSettings->GetSettingValByName<bool>(kStdDevRequired, required) && required) return true;
    const auto* regression = dynamic_cast<const RegressionModel*>(fpModel);
    const PCovMatrix* cov = regression != nullptr ? regression->GetPCovMatrix() : nullptr;
    if (cov == nullptr) return false;
    for (const std::vector<double>& row : cov->GetCells())
        for (double cell : row)
            if (!(cell == 0.0)) return true;  // an undefined entry counts as not 0
    return false;
}

AkStatus ScoringVelmoraScorer::Scorable(ValueRecord& output) {
    logTrace(kTraceFile, 2, "Enter:%s", "Scorable");
    if (fpModel == nullptr || !IsReady()) {
        logTrace(kTraceFile, 2, "Exit :%s. Ret: %ld", "Scorable", 0L);
        return AkStatus();
    }
    const int type = fpModel->GetModelType();
    DeclarePrediction(output);
    // The result kind comes from one scoring of the (empty) case record.
    if (fpResult == nullptr) (void)fpModel->GetScore(fpValueRecord->GetCaseRecord(), fpResult, true);
    if (fpResult != nullptr) {
        const int kind = fpResult->GetScoreResultType();
        if (IsClassificationKind(kind)) DeclareClassification(output);
        if (IsRegressionKind(kind) && kind != 22) {
            bool declare;
            if ((type >= 1 && type <= 7) || type == kCoxFirst || type == kCoxSecond)
                declare = StdDevDeclared();
            else
                declare = kind != 7 && kind != 27;
            if (declare) output.Add(AkScoreTags::AkSCORE_STDDEV, Value());
        }
        switch (kind) {
        case 0:
        case 1: output.Add(AkScoreTags::AkSCORE_TREE_NODESTATS, Value()); break;
        case 9:
            if (type == kKMeans) {
                output.Add(AkScoreTags::AkSCORE_CLUSTERING_KMEANS_CLUSTERID, Value());
                output.Add(AkScoreTags::AkSCORE_CLUSTERING_KMEANS_DISTANCE, Value());
            } else if (type == kKohonenCluster) {
                output.Add(AkScoreTags::AkSCORE_CLUSTERING_KOHONEN, Value());
            } else {
                output.Add(AkScoreTags::AkSCORE_CLUSTERING_CLUSTERID, Value());
                if (const auto* twoStep = dynamic_cast<const TwoStepClusterModel*>(fpModel)) {
                    if (twoStep->GetOutputDist()) output.Add(AkScoreTags::AkSCORE_CLUSTERING_KMEANS_DISTANCE, Value());
                    if (twoStep->GetOutputProbs()) {
                        if (output.IndexOf(AkScoreTags::AkSCORE_PROBCATEGORY) < 0)
                            output.Add(AkScoreTags::AkSCORE_PROBCATEGORY, Value());
                        Value& members = output[AkScoreTags::AkSCORE_PROBCATEGORY];
                        if (const auto* cls = dynamic_cast<const ScoreClsResult*>(fpResult))
                            for (const auto& pair : cls->GetAllValuePercent())
                                if (pair.first != nullptr) members[MemberName(*pair.first)] = Value();
                    }
                }
            }
            break;
        case 14: {
            if (fAdScoreMethod == "FLAG_ONLY") {
                output.Add(AkScoreTags::AkSCORE_ANOMALY_FLAG, Value());
            } else if (fAdScoreMethod == "SCORE_ONLY") {
                output.Add(AkScoreTags::AkSCORE_ANOMALY_INDEX, Value());
            } else {
                output.Add(AkScoreTags::AkSCORE_ANOMALY_FLAG, Value());
                output.Add(AkScoreTags::AkSCORE_ANOMALY_INDEX, Value());
            }
            output.Add(AkScoreTags::AkSCORE_ANOMALY_CLUSTERID, Value());
            Value info;
            info.Resize(fAnomalyFieldCount);
            output.Add(AkScoreTags::AkSCORE_ANOMALY_ANOMVARINFO, info);
            break;
        }
        case 17:
            output.Add(AkScoreTags::AkSCORE_COX_CUMHAZARD, Value());
            output.Add(AkScoreTags::AkSCORE_COX_DEADSTRING, Value());
            break;
        case 28:
            output.Add(AkScoreTags::AkSCORE_TIMESERIES_LOWERCONFIDENCE, Value());
            output.Add(AkScoreTags::AkSCORE_TIMESERIES_UPPERCONFIDENCE, Value());
            output.Add(AkScoreTags::AkSCORE_TIMESERIES_NOISERESIDUALS, Value());
            break;
        default: break;
        }
    }
    logTrace(kTraceFile, 2, "Exit :%s. Ret: %ld", "Scorable", 0L);
    return AkStatus();
}

// ---- writing ----

void ScoringVelmoraScorer::RefreshOutputSlots(const ValueRecord& output) {
    if (fSlots.record == &output && fSlots.size == output.Size()) return;
    fSlots = OutputSlots();
    fSlots.record = &output;
    fSlots.size = output.Size();
    fSlots.prediction = output.IndexOf(AkScoreTags::AkSCORE_PREDICTION);
    fSlots.probability = output.IndexOf(AkScoreTags::AkSCORE_PROBABILITY);
    fSlots.probcategory = output.IndexOf(AkScoreTags::AkSCORE_PROBCATEGORY);
    fSlots.confidence = output.IndexOf(AkScoreTags::AkSCORE_CONFIDENCE);
    fSlots.stddev = output.IndexOf(AkScoreTags::AkSCORE_STDDEV);
    fSlots.nodestats = output.IndexOf(AkScoreTags::AkSCORE_TREE_NODESTATS);
    fSlots.kohonen = output.IndexOf(AkScoreTags::AkSCORE_CLUSTERING_KOHONEN);
    fSlots.clusterid = output.IndexOf(AkScoreTags::AkSCORE_CLUSTERING_CLUSTERID);
    fSlots.kmeansId = output.IndexOf(AkScoreTags::AkSCORE_CLUSTERING_KMEANS_CLUSTERID);
    fSlots.kmeansDistance = output.IndexOf(AkScoreTags::AkSCORE_CLUSTERING_KMEANS_DISTANCE);
    fSlots.anomalyFlag = output.IndexOf(AkScoreTags::AkSCORE_ANOMALY_FLAG);
    fSlots.anomalyIndex = output.IndexOf(AkScoreTags::AkSCORE_ANOMALY_INDEX);
    fSlots.anomalyCluster = output.IndexOf(AkScoreTags::AkSCORE_ANOMALY_CLUSTERID);
    fSlots.anomalyInfo = output.IndexOf(AkScoreTags::AkSCORE_ANOMALY_ANOMVARINFO);
    fSlots.cumHazard = output.IndexOf(AkScoreTags::AkSCORE_COX_CUMHAZARD);
}

void ScoringVelmoraScorer::WriteClassification(ValueRecord& output) {
    const auto* cls = dynamic_cast<const ScoreClsResult*>(fpResult);
    if (cls == nullptr) return;
    const ScoreValue* pred = fpResult->GetPrediction();
    if (fSlots.probability >= 0) output[fSlots.probability] = cls->GetPercent(pred);
    if (fSlots.probcategory >= 0) {
        Value& members = output[fSlots.probcategory];
        for (const auto& pair : cls->GetAllValuePercent())
            if (pair.first != nullptr) members[MemberName(*pair.first)] = pair.second;
    }
    if (fSlots.confidence >= 0) output[fSlots.confidence] = fpResult->GetConfidence();
}

void ScoringVelmoraScorer::WriteOutputs(ValueRecord& output) {
    RefreshOutputSlots(output);
    const int kind = fpResult->GetScoreResultType();
    const ScoreValue* pred = fpResult->GetPrediction();
    if (kind == 9) {
        const auto* cluster = dynamic_cast<const ClusteringResult*>(fpResult);
        if (cluster != nullptr && fSlots.kohonen >= 0) {
            const int x = cluster->GetPosition().first;
            const int y = cluster->GetPosition().second;
            Value& map = output[fSlots.kohonen];
            map[AkScoreTags::AkSCORE_CLUSTERING_KOHONEN_X] = x;
            map[AkScoreTags::AkSCORE_CLUSTERING_KOHONEN_Y] = y;
            char text[64];
            std::snprintf(text, sizeof(text), "X=%d, Y=%d", x, y);
            map[AkScoreTags::AkSCORE_CLUSTERING_KOHONEN_XY] = text;
        }
        const std::string id = pred != nullptr ? pred->GetString() : std::string();
        if (fSlots.clusterid >= 0) output[fSlots.clusterid] = id;
        if (fSlots.kmeansId >= 0)
            output[fSlots.kmeansId] = fClusterLabelPrefix.empty() ? id : fClusterLabelPrefix + "-" + id;
        if (cluster != nullptr && fSlots.kmeansDistance >= 0) output[fSlots.kmeansDistance] = cluster->GetDistance();
    } else if (kind == 14) {
        const double index = pred != nullptr ? pred->GetDouble() : Value::SYSMISVALUE;
        if (fSlots.anomalyFlag >= 0) output[fSlots.anomalyFlag] = fAnomalyCutoff <= index ? "T" : "F";
        if (fSlots.anomalyIndex >= 0) {
            output[fSlots.anomalyIndex] = index;
            if (fAnomalyCutoff > index && fSuppressNonAnomalous) output[fSlots.anomalyIndex] = Value::REAL_VALUE;
        }
        if (const auto* anomaly = dynamic_cast<const AnomalyDetectionResult*>(fpResult)) {
            if (fSlots.anomalyCluster >= 0) {
                // A peer group counted from 0 is reported counted from 1; a peer group named by
                // a text that is no integer keeps its name rather than becoming group 1.
                const std::string& id = anomaly->GetClusterID();
                int number = 0;
                if (ScoringBaseParser::ParseInt(id, number))
                    output[fSlots.anomalyCluster] = static_cast<double>(number) + 1.0;
                else
                    output[fSlots.anomalyCluster] = id;
            }
            if (fSlots.anomalyInfo >= 0) {
                const auto& reasons = anomaly->GetAnomalousVariableInfo();
                Value& info = output[fSlots.anomalyInfo];
                for (int i = 0; i < fAnomalyFieldCount && i < static_cast<int>(reasons.size()); ++i) {
                    const auto& reason = reasons[static_cast<size_t>(i)];
                    Value& element = info[i];
                    element[AkScoreTags::AkSCORE_ANOMALY_VARNAME] = reason.varName;
                    element[AkScoreTags::AkSCORE_ANOMALY_VARVALUE] = reason.varValue;
                    element[AkScoreTags::AkSCORE_ANOMALY_NORMVALUE] = reason.normValue;
                    element[AkScoreTags::AkSCORE_ANOMALY_AVRIMPACT] = reason.varImpact;
                }
            }
        }
    } else if (kind == 17) {
        if (const auto* cox = dynamic_cast<const CoxRegResult*>(fpResult))
            if (fSlots.cumHazard >= 0) output[fSlots.cumHazard] = cox->GetCumHazardValue();
    }

    if (fSlots.prediction >= 0) {
        Value& prediction = output[fSlots.prediction];
        if (pred == nullptr) {
            prediction.Clear();
        } else if (pred->GetType() != ScoreValue::NUMERIC) {
            prediction = pred->GetString();
        } else {
            prediction = pred->GetDouble();
        }
    }

    if (IsClassificationKind(kind) || (kind == 9 && fSlots.probcategory >= 0)) {
        WriteClassification(output);
    } else if (IsRegressionKind(kind)) {
        if (const auto* reg = dynamic_cast<const ScoreRegResult*>(fpResult))
            if (fSlots.stddev >= 0) output[fSlots.stddev] = reg->GetStdDev();
    }

    if ((kind == 0 || kind == 1) && fSlots.nodestats >= 0) {
        if (const auto* node = dynamic_cast<const ScoreNodeStats*>(fpResult))
            output[fSlots.nodestats][AkScoreTags::AkSCORE_TREE_NODEID] = node->GetNodeID();
    }
}

} // namespace AkScoring_820
