#ifndef GENREGEVAL_COXREGMODEL_H
#define GENREGEVAL_COXREGMODEL_H

#include "genregeval/RegressionModel.h"

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class CoxRegResult;

/// A proportional hazards (Cox regression) model. Per record it reads the end time and, when
/// stratified, the stratum value, forms the linear predictor centred at the base points,
/// looks the stratum's baseline cumulative hazard up at the end time and returns the survival
/// probability exp(-H0(t) exp(eta)) with the cumulative hazard H0(t) exp(eta) in a CoxRegResult.
/// The parameter table has a single row, the dummy category; there is no covariance matrix.
class CoxRegModel : public RegressionModel {
public:
    using Matrix = std::vector<std::vector<double>>;
    using HazardTable = std::map<double, double>; // time -> baseline cumulative hazard

    /// The key of the maximum-time map of an unstratified model.
    static constexpr const char* kNoStratumKey = "No_StratumVariable_";
    /// The row name of the parameter table.
    static constexpr const char* kDummyCategory = "CoxRegDummy";

    /// modelType is what GetModelType answers (26 or 27).
    explicit CoxRegModel(int modelType);
    /// Deletes the factor levels.
    ~CoxRegModel() override;

    // Set-up by the translator.
    void SetEndTimeVariableName(const std::string& name) { fEndTimeVariableName = name; }
    const std::string& GetEndTimeVariableName() const { return fEndTimeVariableName; }
    void SetStartTimeVariableName(const std::string& name) { fStartTimeVariableName = name; }
    const std::string& GetStartTimeVariableName() const { return fStartTimeVariableName; }
    void SetSubjectVariableName(const std::string& name) { fSubjectVariableName = name; }
    const std::string& GetSubjectVariableName() const { return fSubjectVariableName; }
    void SetStratumVarName(const std::string& name) { fStratumVarName = name; }
    std::string GetStratumVarName() const { return fStratumVarName; }
    /// The baseline tables, one per stratum (one when unstratified), the stratum values as
    /// written in the document (parallel to the tables) and the stratum variable's name (empty
    /// when unstratified).
    void SetCumHazardTable(const std::vector<HazardTable>& tables, const std::vector<std::string>& categories,
                           const std::string& stratumVariableName);
    const std::vector<HazardTable>& GetCumHazardTables() const { return fvCumHazardTables; }
    const std::vector<std::string>& GetStratumCategs() const { return fvStratumCategories; }
    const std::string& GetStratumVariableName() const { return fStratumVariableName; }
    /// The lower and upper time bound of each table.
    void SetMinMaxTime(const std::vector<double>& minTimes, const std::vector<double>& maxTimes);
    const std::vector<double>& GetMinTimes() const { return fvMinTimes; }
    const std::vector<double>& GetMaxTimes() const { return fvMaxTimes; }
    /// The base point of each parameter's design column, by parameter index (or empty).
    void SetBasePointTable(const std::vector<double>& basePoints) { fvBasePointTable = basePoints; }
    const std::vector<double>& GetBasePointTable() const { return fvBasePointTable; }
    void SetStratumCatValMaxMap(const std::map<std::string, double>& map) { fStratumMaxTimeMap = map; }
    std::map<std::string, double> GetStratumCatValMaxMap() const { return fStratumMaxTimeMap; }
    /// The status variable's event values, each followed by a comma; every new result gets it.
    void SetTargetString(const std::string& eventValues) { fEventValues = eventValues; }
    const std::string& GetTargetString() const { return fEventValues; }
    /// The contrast matrix of a factor and its levels (row and column positions); takes
    /// ownership of the levels. False for a name that is not a predictor (the levels are then
    /// deleted) or a negative predictor index.
    bool SetContrastMatrix(const std::string& factor, const Matrix& matrix, const std::vector<ScoreValue*>& levels);
    const std::vector<Matrix>& GetContrastMatrices() const { return fvContrastMatrices; }

    /// Gives the parameter table its single dummy row, resolves the predictors and creates the
    /// tables. False when a predictor is in neither dictionary, when the model has contrast
    /// matrices and a factor lacks one, or when the baseline tables, their bounds and the
    /// stratum values do not line up one per stratum (one in all when unstratified); a model
    /// given no baseline at all passes (the translator hands it over later).
    bool Setup() override;
    /// Scores one record into a CoxRegResult (created, or replacing a result of another type).
    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override;
    int GetModelType() const override { return fModelType; }
    void Display(std::ostream& out) const override;

    /// The last record's linear predictor and baseline cumulative hazard (system-missing when
    /// the end time lies after the table).
    double GetLinearPredictor() const { return fEta; }
    double GetBaselineHazard() const { return fBaselineHazard; }
    /// The lower time bound of table s: its smallest time, or the minimum time given for it
    /// when the table is empty.
    double LowerBound(size_t s) const;

private:
    // Fills betas and the reference values beta_i * base point_i when there is one base point
    // per parameter; marks the reference values computed in every case.
    void computeRefValues(std::vector<double>& betas, int n);
    // The linear predictor; 90017 for a factor level without a contrast cell.
    AkScore::AkStatus LinearPredictor(double& eta) const;
    // The stratum of a record's stratum value; -1 when none matches.
    int FindStratum(const ScoreValue& value) const;
    // The baseline cumulative hazard of table s at t.
    double BaselineHazard(size_t s, double t) const;
    // True when the value is absent, NaN or missing for the data-dictionary variable of that name.
    bool MissingByDictionary(const std::string& name, const ScoreValue* value) const;

    std::string fDummyCategory = kDummyCategory;
    std::vector<Matrix> fvContrastMatrices;
    std::vector<std::vector<ScoreValue*>> fvFactorLevels;
    std::vector<double> fvBasePointTable;
    std::vector<HazardTable> fvCumHazardTables;
    std::string fStratumVariableName;
    std::vector<std::string> fvStratumCategories;
    std::vector<double> fvStratumNumbers; // the categories as numbers, for numeric stratum values
    std::string fEndTimeVariableName;
    std::string fStartTimeVariableName;
    std::string fSubjectVariableName;
    std::vector<double> fvMinTimes;
    std::vector<double> fvMaxTimes;
    std::string fEventValues;
    std::vector<double> fvRefValues;
    bool fRefValuesComputed = false;
    int fModelType;
    std::map<std::string, double> fStratumMaxTimeMap;
    std::string fStratumVarName;
    bool fHasContrasts = false;
    double fEta = 0.0;
    double fBaselineHazard = 0.0;
    // The substitutes of covariates under policy 0 (one per predictor, made on first use).
};

} // namespace AkVelmoraScore_820

#endif
