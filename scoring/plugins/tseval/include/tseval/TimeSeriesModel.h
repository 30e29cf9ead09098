#ifndef TSEVAL_TIMESERIESMODEL_H
#define TSEVAL_TIMESERIESMODEL_H

#include "tseval/ExponentialSmoothing.h"
#include "tseval/TimeSeries.h"

#include "pmmlcore/BaseModel.h"
#include "pmmlcore/ScoreResult.h"

#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class ScoreCaseRecord;
class ScoreValue;

/// The result of a time-series model (kind 28): the point forecast, owned, its confidence
/// limits and a standard deviation (each -1 until set). Copies refer to the same target and
/// own a clone of the prediction.
class TimeSeriesRegResult : public ScoreRegResult {
public:
    explicit TimeSeriesRegResult(const ScoreDictVar* target) : fpTarget(target) {}
    /// A clone of the prediction; standard deviation and limits start at -1.
    TimeSeriesRegResult(const TimeSeriesRegResult& other);
    /// Takes the target and a clone of the prediction; keeps its standard deviation and limits.
    TimeSeriesRegResult& operator=(const TimeSeriesRegResult& other);
    ~TimeSeriesRegResult() override;
    /// Deletes the held prediction (unless it is value itself) and takes value.
    void SetPrediction(ScoreValue* value) override;
    ScoreValue* GetPrediction() const override { return fpPrediction; }
    const ScoreDictVar* GetTarget() const override { return fpTarget; }
    /// No effect.
    void SetConfidence(double) override {}
    /// Always -1.
    double GetConfidence() const override { return -1.0; }
    int GetScoreResultType() const override { return RT_TIME_SERIES_REG; }
    void SetStdDev(double v) override { fStdDev = v; }
    double GetStdDev() const override { return fStdDev; }
    void SetUpperConfLimit(double v) { fUpper = v; }
    double GetUpperConfLimit() const { return fUpper; }
    void SetLowerConfLimit(double v) { fLower = v; }
    double GetLowerConfLimit() const { return fLower; }

private:
    const ScoreDictVar* fpTarget;
    ScoreValue* fpPrediction = nullptr;
    double fStdDev = -1.0;
    double fLower = -1.0;
    double fUpper = -1.0;
};

/// The scoring model of a PMML "TimeSeriesModel" in its exponential smoothing form (model
/// type 40): a record's order field gives the forecast step h, the result carries the h-step
/// forecast with its confidence limits.
class TimeSeriesModel : public BaseModel {
public:
    static constexpr int kModelType = 40;
    static constexpr int kFunctionTimeSeries = 6;
    /// The role of the order field.
    static constexpr VarRole kRoleOrder = 8;

    TimeSeriesModel() = default;
    TimeSeriesModel(const TimeSeriesModel&) = delete;
    TimeSeriesModel& operator=(const TimeSeriesModel&) = delete;
    /// Deletes the forecaster and every time series record.
    ~TimeSeriesModel() override;

    void SetPredictionOnly(bool on) override { fPredictionOnly = on; }
    bool GetPredictionOnly() const override { return fPredictionOnly; }
    /// Role 1: the target alone; any other role: the fields of that role, the order field
    /// counted among the predictors (role 2). Null without a target, a data dictionary or a
    /// field of the role.
    ScoreDictionary* GetVarsOfRole(VarRole role) const override;
    /// Error 90029 for a null record; 90027 for an absent or invalid input; 90029 for a
    /// missing input the policy does not replace; else OK, the forecast missing when the
    /// forecaster cannot answer the step.
    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override;
    int GetModelType() const override { return kModelType; }
    void Display(std::ostream& out) const override;

    void SetUpDictVarIndex(const ScoreCaseRecord* record, bool derivedGiven);
    AkScore::AkStatus ValidScoreInputs(ScoreResult*& result, const ScoreCaseRecord* record, bool derivedGiven,
                                       const ScoreCaseRecord** derivedRecord, bool& skip, bool& replaced,
                                       std::vector<const ScoreValue*>& inputs);
    AkScore::AkStatus HandleMissAndInvalidValue(bool missing, bool invalid, const ScoreDictVar* field,
                                                ScoreResult*& result);
    static bool IsMissScoreValue(const ScoreDictVar* field, const ScoreValue* value);
    static bool IsInvalidScoreValue(const ScoreDictVar* field, const ScoreValue* value);
    static const ScoreValue* GetMissReplacement(const ScoreDictVar* field);

    void SetForecastPeriod(int period);
    void SetModelName(const std::string& s) { fModelName = s; }
    const std::string& GetModelName() const { return fModelName; }
    void SetFunctionName(const std::string& s) { fFunctionName = s; }
    const std::string& GetFunctionName() const { return fFunctionName; }
    void SetAlgorithmName(const std::string& s) { fAlgorithmName = s; }
    const std::string& GetAlgorithmName() const { return fAlgorithmName; }
    void SetBestFit(const std::string& s) { fBestFit = s; }
    const std::string& GetBestFit() const { return fBestFit; }
    void SetTargetFieldName(const std::string& s) { fTargetFieldName = s; }
    const std::string& GetTargetFieldName() const { return fTargetFieldName; }
    /// "timeSeries" sets the function type to 6; answers the function type.
    int FunctionNameToType(const std::string& name);
    int GetFunctionType() const { return fFunctionType; }
    /// Takes the record; a series not used for prediction hands its values to the forecaster.
    void AddTimeSeries(TimeSeries* series);
    void ResetAllTimeSeries();
    const std::vector<TimeSeries*>& GetTimeSeries() const { return fvTimeSeries; }
    /// Takes the forecaster.
    void SetExponentialSmoothing(ExponentialSmoothing* forecaster);
    ExponentialSmoothing* GetExponentialSmoothing() const { return fpForecaster; }
    void AddPredictorVarName(const std::string& name) { fvPredictorNames.push_back(name); }
    const std::vector<std::string>& GetPredictorVarNames() const { return fvPredictorNames; }
    void SetOrderField(const ScoreDictVar* field) { fpOrderField = field; }
    const ScoreDictVar* GetOrderField() const { return fpOrderField; }

private:
    void SetMissingPrediction(ScoreResult* result) const;

    std::string fModelName;
    std::string fFunctionName = "timeSeries";
    int fFunctionType = 0;
    std::string fAlgorithmName;
    std::string fBestFit = "ExponentialSmoothing";
    std::vector<TimeSeries*> fvTimeSeries;
    ExponentialSmoothing* fpForecaster = nullptr;
    bool fPredictionOnly = false;
    bool fIndexSet = false;
    std::vector<std::string> fvPredictorNames;
    std::string fTargetFieldName;
    const ScoreDictVar* fpOrderField = nullptr;
    TSDataSeriesArray fvNoPredictors;
    // The input values of the record being scored, kept between records to spare an allocation.
    std::vector<const ScoreValue*> fvInputs;
};

} // namespace AkVelmoraScore_820

#endif
