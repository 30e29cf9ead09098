#ifndef PMMLSCORER_COXSCORER_H
#define PMMLSCORER_COXSCORER_H

#include "pmmlscorer/ScoringVelmoraScorer.h"

#include "statbase/core/AkStatus.h"
#include "statbase/variables/IAkVariable.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {
class ScoreCaseRecord;
class ScoreDictionary;
} // namespace AkVelmoraScore_820

namespace AkScoring_820 {

/// Field descriptors that travel with the Cox settings; the scorer sets only the storage text
/// (the second text) and the index.
namespace VORNPeerConstant {
struct cat_value {
    std::string value;
    std::string label;
    std::string marker;  ///< "true" or "false" for the two values of a flag
};
struct fieldinfo {
    std::string name;
    std::string storage;  ///< "integer", "real" or "string"
    std::string measure;
    std::string label;
    std::string format;
    std::uint32_t index = 0;
    std::vector<cat_value> values;
    void* data = nullptr;
    std::string width = "1";
    std::string decimals = "0";
    std::string role;
    std::string direction;
    std::vector<std::string> missing;
    std::string extra;
};
} // namespace VORNPeerConstant

/// The warning codes the Cox scorer collects (not statuses).
namespace VORNPeerErrorCode {
constexpr std::int32_t COX_INTERVALS_TIME_OUTOFRANGE_WARN = 11000;
constexpr std::int32_t COX_INTERVALS_TIME_OUTOFRANGEGRP_WARN = 11001;
constexpr std::int32_t COX_FIELD_TIME_OUTOFRANGE_WARN = 11002;
constexpr std::int32_t COX_PASTSURTIME_OUTOFRANGE_WARN = 11005;
constexpr std::int32_t COX_MAXMIN_WARN = 11006;
constexpr std::int32_t COX_TOTAL_TIME_OUTOFRANGE = 11007;
} // namespace VORNPeerErrorCode

/// The settings of the Cox scorer's future-time mode.
struct CoxScoreSettings {
    std::string futureTimeType;
    double futureTimeInterval = 0.0;
    std::uint64_t futureTimeNum = 0;
    std::string futureTimeFieldName;
    std::string pastSurvivalTimeFieldName;
    bool allProbabilities = false;
    bool cumulativeHazard = false;
    std::uint64_t predictionNum = 0;
    std::uint64_t scoreGroupNum = 0;
    std::uint64_t scoreGroupSize = 0;
    VORNPeerConstant::fieldinfo targetDescriptor;
    std::string targetTrueValue;
    std::string targetFalseValue;
    VORNPeerConstant::fieldinfo stratumDescriptor;
    std::vector<std::string> stratumCategories;
    VORNPeerConstant::fieldinfo futureTimeDescriptor;
    std::map<std::string, double> stratumMaxTimes;
    std::string stratumVarName;
    std::string survivalTimeVarName;
    VORNPeerConstant::fieldinfo pastSurvivalTimeDescriptor;
    std::string targetName;
    AkXML_820::IAkVariable::VariableStorage targetStorage = AkXML_820::IAkVariable::RealStorage;

    void SetFutureTimeType(const std::string& type) { futureTimeType = type; }
    void SetFutureTimeInterval(double interval) { futureTimeInterval = interval; }
    void SetFutureTimeNum(std::uint64_t count) { futureTimeNum = count; }
    void SetFutureTimeFieldName(const std::string& name) { futureTimeFieldName = name; }
    void SetPastSurvivalTimeFldNam(const std::string& name) { pastSurvivalTimeFieldName = name; }
    void SetAllProbabilitiesFlag(bool on) { allProbabilities = on; }
    void SetCumulativeHazardFlag(bool on) { cumulativeHazard = on; }
    void SetPredictionNum(std::uint64_t n) { predictionNum = n; }
    void SetScoreGroupNum(std::uint64_t n) { scoreGroupNum = n; }
    void SetScoreGroupSize(std::uint64_t n) { scoreGroupSize = n; }
    /// Copies the descriptor; a category marked "true" (or "false") becomes the true (false)
    /// value, the last of each winning.
    void SetTargetVar(const VORNPeerConstant::fieldinfo& descriptor);
    void SetTargetVar(const std::string& name, AkXML_820::IAkVariable::VariableStorage storage) {
        targetName = name;
        targetStorage = storage;
    }
    /// Copies the descriptor and appends its category values.
    void SetStratumVar(const VORNPeerConstant::fieldinfo& descriptor);
    void SetFutureTimeField(const VORNPeerConstant::fieldinfo& descriptor) { futureTimeDescriptor = descriptor; }
    void SetStratumCatValMaxMap(const std::map<std::string, double>& map) { stratumMaxTimes = map; }
    void SetStratumVarName(const std::string& name) { stratumVarName = name; }
    void SetSurvivalTimeVarName(const std::string& name) { survivalTimeVarName = name; }
    void SetPastSurvivalTimeVar(const VORNPeerConstant::fieldinfo& descriptor) { pastSurvivalTimeDescriptor = descriptor; }
    bool IsAllProbabilitiesChecked() const { return allProbabilities; }
    bool IsCumulativeHazardChecked() const { return cumulativeHazard; }
};

/// The scorer of the two Cox regression model kinds. With "future_time_as" "Intervals" or
/// "Fields" it answers, per record and future time, the survival probability S and cumulative
/// hazard H (conditional on a survived past time when one is given), checked against the largest
/// time of the record's stratum, in one map per future time under "cox-cumhazard". Otherwise it
/// is the generic scorer. Warnings are collected once each and never reset.
class CoxScorer : public ScoringVelmoraScorer {
public:
    /// Throws std::invalid_argument for "Fields" without a "time_field" (the generic parser turns
    /// it into no scorer and 260003). Takes ownership of `model`.
    CoxScorer(AkXML_820::AkSettings& settings, AkXML_820::AkVarList& varList, AkVelmoraScore_820::ScoreModel* model);
    ~CoxScorer() override;

    bool IsReady() override;
    AkCommon_820::AkStatus Score(const AkCommon_820::ValueRecord& input, AkCommon_820::ValueRecord& output) override;
    AkCommon_820::AkStatus Scorable(AkCommon_820::ValueRecord& output) override;

    void InitWarnSpecifiedMap();
    void ParseSettings(AkXML_820::AkSettings& settings);
    void ConfigureScoreGroupInfo();
    /// Stores the target's flag values and the time fields' storages as settings; true when a
    /// true or false value was found.
    bool ParseDataModel(const std::string& xml, const std::string& targetName);
    AkCommon_820::AkStatus PrepareScore(const std::string& futureStorage, const std::string& pastStorage, int pastIndex,
                                        int futureIndex);
    /// Copies the input into the scorer's record (future and past time fields included) and
    /// answers its case record.
    const AkVelmoraScore_820::ScoreCaseRecord* FillScoreRecord(const AkCommon_820::ValueRecord& input);
    AkCommon_820::AkStatus DoScore(const AkVelmoraScore_820::ScoreCaseRecord* record, AkCommon_820::ValueRecord& output);
    bool AdjustScoreValue(const AkVelmoraScore_820::ScoreCaseRecord* record, std::uint64_t group, double& s, double& h,
                          bool& ok);
    bool ComputeScoreValue(const AkVelmoraScore_820::ScoreCaseRecord* record, double time, double& s, double& h, bool& ok);
    void ExportScoreValue(std::uint64_t group, double s, double h, bool ok, AkCommon_820::Value& element,
                          const std::string& trueValue, const std::string& falseValue);
    bool SetWarningCodes(const AkVelmoraScore_820::ScoreCaseRecord* record, const std::string& type, double time, bool& ok);
    void SetPastTimeWarnCode(double past, double total, bool& ok);
    /// Stream extraction in the classic locale; true when it neither failed nor went bad
    /// (text after the number is ignored).
    static bool Str2Double(const std::string& text, double& out);
    static bool Str2Int(const std::string& text, int& out);
    bool IsDataMatchPMML(const AkVelmoraScore_820::ScoreDictionary* dictionary) const;

    std::vector<std::int32_t> GetWarningCodes() const { return fvWarningCodes; }
    double GetMaxAllowedValueForTime() const { return fAllowedTime; }
    bool IsAllScoreCasesInvalid() const { return fAllCasesInvalid; }
    const CoxScoreSettings& GetCoxSettings() const { return *fpCoxSettings; }
    bool IsFutureTimeMode() const { return fFutureTimeMode; }
    /// The target's values read back from "trueValue1" and "falseValue1".
    const std::string& GetTargetTrueValue() const { return fTargetTrueValue; }
    const std::string& GetTargetFalseValue() const { return fTargetFalseValue; }

private:
    void Raise(const char* key, std::int32_t code);
    // The record's value of a field read by its storage text ("integer" or "real"); false when
    // absent, missing or of another storage.
    bool ReadTime(const std::string& name, const std::string& storage, double& out) const;
    // The model's stratum key of the record's stratum value; false when the value is absent.
    bool StratumKey(std::string& key) const;

    std::unique_ptr<CoxScoreSettings> fpCoxSettings;
    std::vector<std::int32_t> fvWarningCodes;
    std::map<std::string, bool> fWarningIssued;
    double fAllowedTime = 0.0;
    bool fAllCasesInvalid = true;
    std::vector<std::string> fvInputNames;
    bool fFutureTimeMode = false;
    std::string fTargetTrueValue;
    std::string fTargetFalseValue;
    std::string fFutureTimeStorage;
    std::string fPastTimeStorage;
    // Looked up once: the stratum map of the model and the end-time slot of the record.
    bool fMapRead = false;
    std::map<std::string, double> fStratumMaxTimes;
    int fEndTimeSlot = -2;
    const AkVelmoraScore_820::ScoreCaseRecord* fpCurrent = nullptr;  // the record being scored
};

} // namespace AkScoring_820

#endif
