/*
 * Provides what the regression models share: the name maps and tables, the reading and checking of
 * a case's predictors, and the design values multiplied by the coefficients. Setup registers
 * names, resolves them to variables, creates and fills the tables, and ends with FinishSetup,
 * which caches coefficients, substitutes and a flat design plan. Scoring then prepares record
 * positions, reads predictors by one of two ways, and forms the design values from what was read.
 * The values read are kept in members, so one model object can handle only one case at a time.
 */
#include "genregeval/RegressionModel.h"

#include "genregeval/GenRegStatus.h"
#include "pmmlcore/NumericCategoryKey.h"
#include "genregeval/PCovMatrix.h"
#include "genregeval/PPCMatrix.h"
#include "genregeval/ParamTable.h"
#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/FieldPrecision.h"
#include "pmmlcore/RememberedCast.h"
#include "pmmlcore/ScoreCaseRecord.h"
#include "pmmlcore/ScoreEncoder.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/ScoreVarStats.h"
#include "pmmlcore/ScoringLog.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformVar.h"
#include "pmmlcore/TransformationDictionary.h"

#include "NameIndex.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace AkVelmoraScore_820 {

namespace {

constexpr double kSysmis = NumericValue::gSysmisValue;

// The number of a covariate's missing-value replacement; system-missing when the variable has
// none. A replacement that is itself system-missing stands in for nothing: the record then
// fails as if there were no replacement, rather than scoring a missing number as valid.
double ReplacementNumber(const ScoreDictVar* var) {
    if (var == nullptr || var->GetVarStats() == nullptr) return kSysmis;
    const ScoreValue* replacement = var->GetVarStats()->GetMissingReplacement();
    return replacement != nullptr ? replacement->GetDouble() : kSysmis;
}

// The code an encoder gives a category it does not know, and the substitute of a missing
// factor when missing factors are allowed: it matches no category.
constexpr double kUnknownCategory = -1.0;
// The text a reused string prediction holds when the prediction is missing.
const char* const kMissingText = "NULL";

RegressionModel::NameIndexVector ToVector(const std::map<std::string, int>& map) {
    return RegressionModel::NameIndexVector(map.begin(), map.end());
}

// The value at a remembered position of a record; null when the position lies outside the
// record (a later record may be shorter than the one the position was taken from).
const ScoreValue* ValueAt(const ScoreCaseRecord* record, int position) {
    if (position < 0) return nullptr;
    const std::vector<ScoreValue*>& values = record->GetAllValues();
    return static_cast<size_t>(position) < values.size() ? values[static_cast<size_t>(position)] : nullptr;
}

// The value of var in the record of derived values: at its value index when the record has a
// name index, else (or when absent there) by name.
const ScoreValue* FromDerivedRecord(const ScoreDictVar* var, const ScoreCaseRecord* derivedRecord) {
    if (derivedRecord == nullptr) return nullptr;
    const ScoreValue* value = derivedRecord->HasMap() ? ValueAt(derivedRecord, var->GetValueIndex()) : nullptr;
    return value != nullptr ? value : derivedRecord->Get(var->GetName());
}

bool InRole(ScoreModel::VarRole actual, ScoreModel::VarRole wanted, bool dataDictionary) {
    if (wanted != ScoreModel::kRolePredictor) return actual == wanted;
    // Active inputs include the model's factors, covariates and, for data fields, the
    // survival and offset variables.
    if (dataDictionary) {
        // The range tests rest on the order in which the role values are declared; a role inserted
        // between these ends would be counted as an active input too.
        return (actual >= ScoreModel::kRolePredictor && actual <= ScoreModel::kRoleSubject) ||
               actual == RegressionModel::kRoleOffset;
    }
    return actual >= ScoreModel::kRolePredictor && actual <= ScoreModel::kRoleCovariate;
}

} // namespace

// Replacement is the starting policy, and FinishSetup turns it into the missing policy when no
// predictor has anything to substitute.
RegressionModel::RegressionModel() { SetMissingValuePolicy(kMVPolicyReplace); }

RegressionModel::~RegressionModel() {
    delete fpParamTable;
    delete fpPCovMatrix;
    delete fpPPCMatrix;
}

// Only the data dictionary is searched, so a derived variable cannot become the target by its
// name.
bool RegressionModel::SetTargetVar(const std::string& name) {
    ScoreDictionary* data = GetDictionary();
    const ScoreDictVar* var = data == nullptr ? nullptr : data->GetVar(name);
    if (var == nullptr) return false;
    return SetTargetVar(var);
}

bool RegressionModel::SetTargetVar(const ScoreDictVar* var) {
    if (var == nullptr) return false;
    // The old role is cleared before the new one is set. In the other order, setting the same
    // variable again would leave it without its target role.
    if (fpTargetVar != nullptr) SetVarRole(fpTargetVar, kRoleNone);
    fpTargetVar = var;
    SetVarRole(var, kRoleTarget);
    return true;
}

ScoreDictVar* RegressionModel::GetTargetVar() const {
    // The target belongs to the model's own (non-const) dictionary.
    return const_cast<ScoreDictVar*>(fpTargetVar);
}

// The index is the map's size before insertion, so the first name gets 0 and the next 1. A
// repeated name is refused before its label is pushed, which keeps fvParamLabels in step with the
// indexes.
bool RegressionModel::AddParameter(const std::string& name, const std::string& label) {
    if (fParameterMap.count(name) != 0) return false;
    fParameterMap.emplace(name, static_cast<int>(fParameterMap.size()));
    fvParamLabels.push_back(label);
    return true;
}

bool RegressionModel::AddPredictor(const std::string& name) {
    if (fPredictorMap.count(name) != 0) return false;
    fPredictorMap.emplace(name, static_cast<int>(fPredictorMap.size()));
    return true;
}

// Rows follow the order of adding, while walking the map follows the keys: adding "b" and then "a"
// gives rows 0 and 1, yet the walk meets "a" first. Code that walks the map must therefore take
// the row from the entry.
bool RegressionModel::AddCategory(const std::string& key) {
    if (fCategoryMap.count(key) != 0) return false;
    fCategoryMap.emplace(key, static_cast<int>(fCategoryMap.size()));
    return true;
}

// A data field wins over a derived variable of the same name, because the transformation
// dictionary is asked only when the first search finds nothing.
const ScoreDictVar* RegressionModel::FindVar(const std::string& name) const {
    const ScoreDictionary* data = GetDictionary();
    const ScoreDictVar* var = data == nullptr ? nullptr : data->GetVar(name);
    if (var == nullptr && GetTransformationDictionary() != nullptr) {
        var = static_cast<const ScoreDictionary*>(GetTransformationDictionary())->GetVar(name);
    }
    return var;
}

// Slots follow the predictor index, not the walk through the map. The first unknown name ends the
// work with false, leaving the slots not yet visited null and with the absent role.
bool RegressionModel::ResolvePredictors() {
    const size_t n = fPredictorMap.size();
    // The plan and the plain variables belong to the variables resolved before; FinishSetup
    // makes them again.
    ForgetResolvedPredictors();
    fvPredictorVars.assign(n, nullptr);
    fvPredictorRoles.assign(n, kRoleAbsent);
    fvDerivedVars.assign(n, nullptr);
    for (const auto& [name, index] : fPredictorMap) {
        const ScoreDictVar* var = FindVar(name);
        if (var == nullptr) return false;
        const size_t i = static_cast<size_t>(index);
        fvPredictorVars[i] = var;
        fvPredictorRoles[i] = GetVarRole(var);
        if (var->IsDerivedVariable()) fvDerivedVars[i] = dynamic_cast<TransformVar*>(GetTransformationDictionary()->GetVar(name));
    }
    return true;
}

// Adds a slot behind the resolved predictors, as for an offset. The three vectors must grow
// together, since they are read with the same index; the predictor map does not grow, so the
// matrix has no column for this slot.
void RegressionModel::AppendPredictorVar(const ScoreDictVar* var) {
    ForgetResolvedPredictors();
    fvPredictorVars.push_back(var);
    fvPredictorRoles.push_back(GetVarRole(var));
    TransformVar* derived = nullptr;
    if (var != nullptr && var->IsDerivedVariable() && GetTransformationDictionary() != nullptr) {
        derived = dynamic_cast<TransformVar*>(GetTransformationDictionary()->GetVar(var->GetName()));
    }
    fvDerivedVars.push_back(derived);
}

// Both tables start empty and take their sizes from the maps, so names must be registered before
// this call and the cells filled after it. A second call throws away what was filled.
void RegressionModel::CreateTables() {
    delete fpParamTable;
    fpParamTable = new ParamTable(this);
    delete fpPPCMatrix;
    fpPPCMatrix = new PPCMatrix(this);
    // The plan points into the matrix just deleted.
    ForgetResolvedPredictors();
}

// Clearing the flag sends DesignValue back to walking the matrix itself, so values can still be
// formed until BuildDesignPlan runs again.
void RegressionModel::ForgetResolvedPredictors() {
    fDesignPlanReady = false;
    fvDesignTerms.clear();
    fvDesignTermStart.clear();
    fvPlainVars.clear();
}

// Made on first request and then kept. Its size comes from the maps and model type at that moment,
// so later calls return the same matrix even if the maps have grown.
PCovMatrix* RegressionModel::CreatePCovMatrix() {
    if (fpPCovMatrix == nullptr) fpPCovMatrix = new PCovMatrix(this);
    return fpPCovMatrix;
}

// Must run after the tables are filled and the predictor slots are final, because it copies
// coefficients and sizes the per-case buffers from them. Changes made to the parameter table
// afterwards do not reach fvBetas or fvCategoryBetas.
bool RegressionModel::FinishSetup() {
    fParamCount = static_cast<int>(fParameterMap.size());
    fPredictorCount = static_cast<int>(fvPredictorVars.size());
    const size_t params = static_cast<size_t>(fParamCount);
    const size_t predictors = static_cast<size_t>(fPredictorCount);

    // A missing table or cell reads as coefficient 0, which drops the parameter from the sums
    // instead of failing.
    auto betaAt = [this](int row, int j) {
        const ParamTableCell* cell = fpParamTable == nullptr ? nullptr : fpParamTable->GetCell(row, j);
        return cell == nullptr ? 0.0 : cell->GetBeta();
    };
    fvBetas.assign(params, 0.0);
    for (int j = 0; j < fParamCount; ++j) fvBetas[static_cast<size_t>(j)] = betaAt(0, j);
    fvCategoryBetas.assign(fCategoryMap.size(), std::vector<double>(params, 0.0));
    for (const auto& entry : fCategoryMap) {
        const int row = entry.second;
        if (row < 0 || static_cast<size_t>(row) >= fvCategoryBetas.size()) continue;
        for (int j = 0; j < fParamCount; ++j) fvCategoryBetas[static_cast<size_t>(row)][static_cast<size_t>(j)] = betaAt(row, j);
    }

    fvDesignVector.assign(params, 0.0);
    fvPredictorValues.assign(predictors, 0.0);
    fvHeldValues.assign(predictors, nullptr);
    fvHeldNumbers.assign(predictors, 0.0);
    fvHeldKinds.assign(predictors, 0);
    fvPlainVars.assign(predictors, nullptr);
    for (size_t i = 0; i < predictors; ++i) {
        const ScoreDictVar* var = fvPredictorVars[i];
        // The exact class is asked for, not a subclass, because a subclass may override how values
        // are checked or indexed. Such variables keep a null entry and go through the general
        // calls.
        if (var != nullptr && typeid(*var) == typeid(DictVar)) fvPlainVars[i] = static_cast<const DictVar*>(var);
    }
    fvSubstituteValues.resize(predictors);
    // Resizing keeps the derived variables already resolved and only pads missing slots with null.
    fvDerivedVars.resize(predictors, nullptr);
    if (fvPredictorRoles.empty()) {
        for (const ScoreDictVar* var : fvPredictorVars) fvPredictorRoles.push_back(GetVarRole(var));
    }
    fvPredictorRoles.resize(predictors, kRoleAbsent);
    fvSinglePrecisionNumbers.assign(predictors, 0);
    for (size_t i = 0; i < predictors; ++i) {
        const ScoreDictVar* var = fvPredictorVars[i];
        const bool offset = fOffsetKind == kOffsetVariable && var == fpOffsetVar;
        // Factors are left out on purpose of the flag's use: their numbers are compared with the
        // matrix cells, whereas covariates and the offset enter the arithmetic.
        fvSinglePrecisionNumbers[i] =
            (fvPredictorRoles[i] == kRoleCovariate || offset) && var != nullptr && HoldsSinglePrecision(*var);
    }

    if (GetMissingValuePolicy() == kMVPolicyReplace) {
        // System-missing in a slot means that it has no substitute. A covariate with replacement 5
        // gets 5, a factor gets -1 if missing factors are allowed, and the other slots stay as
        // they are.
        fvSubstitutes.assign(predictors, kSysmis);
        bool any = false;
        for (size_t i = 0; i < predictors; ++i) {
            const ScoreDictVar* var = fvPredictorVars[i];
            if (fvPredictorRoles[i] == kRoleFactor && fAllowMissingFactors) {
                fvSubstitutes[i] = kUnknownCategory;
                any = true;
            } else if (fvPredictorRoles[i] == kRoleCovariate && ReplacementNumber(var) != kSysmis) {
                fvSubstitutes[i] = ReplacementNumber(var);
                any = true;
            } else if (SubstitutesMeans() && fvPredictorRoles[i] == kRoleCovariate && var != nullptr &&
                       var->GetVarStats() != nullptr && var->GetVarStats()->GetMean() != kSysmis) {
                any = true; // the model reads the mean itself
            }
        }
        if (!any) {
            // With nothing to substitute, both policies end in the same missing prediction and
            // error. The change lasts: a later FinishSetup skips this block unless the policy is
            // set to replace again.
            SetMissingValuePolicy(kMVPolicyMissing);
            fvSubstitutes.clear();
        }
    }

    // Lists, for each parameter, the predictors that take part, so that DesignValue need not test
    // empty cells for every case. A row of system-missing, 2 and 1 gives the list 1, 2.
    fvActivePredictors.clear();
    if (!fvNumericPPMatrix.empty()) {
        fvActivePredictors.assign(params, std::vector<int>());
        for (size_t j = 0; j < params && j < fvNumericPPMatrix.size(); ++j) {
            const std::vector<double>& row = fvNumericPPMatrix[j];
            for (size_t k = 0; k < predictors && k < row.size(); ++k) {
                if (row[k] != kSysmis) fvActivePredictors[j].push_back(static_cast<int>(k));
            }
        }
    }

    // Comes after the roles are padded to the number of slots, since the plan reads a role for
    // each slot it covers.
    BuildDesignPlan();

    // The record of derived values must exist before the first record is scored; a dictionary
    // already prepared is left as it is.
    if (fNeedDerivedPredictor && GetTransformationDictionary() != nullptr) {
        GetTransformationDictionary()->SetUpDerivedCaseRecord();
    }
    return true;
}

RegressionModel::NameIndexVector RegressionModel::GetParameterVector() const { return ToVector(fParameterMap); }
RegressionModel::NameIndexVector RegressionModel::GetPredictorVector() const { return ToVector(fPredictorMap); }
RegressionModel::NameIndexVector RegressionModel::GetCategoryVector() const { return ToVector(fCategoryMap); }
int RegressionModel::GetParameterIndex(const std::string& name) const { return IndexIn(fParameterMap, name); }
int RegressionModel::GetPredictorIndex(const std::string& name) const { return IndexIn(fPredictorMap, name); }

// Each call allocates a new dictionary filled with clones, so changes to it do not touch the
// model's variables. A clone that AddVar refuses is deleted here, as nothing else would hold it.
BaseDictionary* RegressionModel::GetVarsOfRole(VarRole role) const {
    auto* out = new BaseDictionary();
    auto collect = [&](const ScoreDictionary* dictionary, bool isData) {
        if (dictionary == nullptr) return;
        for (const std::string& name : dictionary->GetVarNames()) {
            const ScoreDictVar* var = dictionary->GetVar(name);
            if (var == nullptr || !InRole(GetVarRole(name), role, isData)) continue;
            ScoreDictVar* copy = var->Clone();
            if (!out->AddVar(name, copy)) delete copy;
        }
    };
    collect(GetDictionary(), true);
    collect(GetTransformationDictionary(), false);
    return out;
}

void RegressionModel::DisplayMap(const std::string& title, const NameIndexMap& map, std::ostream& out) {
    out << title << " :  size = " << map.size() << "\n";
    for (const auto& [name, index] : map) out << "\t" << name << "\t" << index << "\n";
}

void RegressionModel::DisplayMatrix(const std::string& title, const std::vector<std::vector<double>>& matrix,
                                    std::ostream& out) {
    // The width is taken from the first row, and the test for an empty matrix keeps that row from
    // being read when there is none.
    out << title << " :  size = " << matrix.size() << " by " << (matrix.empty() ? 0 : matrix[0].size()) << "\n";
    for (const auto& row : matrix) {
        for (double x : row) out << "\t" << x;
        out << "\n";
    }
}

void RegressionModel::Display(std::ostream& out) const {
    out << "\nBegin display of RegressionModel.\n";
    out << "The target: " << (fpTargetVar == nullptr ? std::string() : fpTargetVar->GetName()) << "\n";
    out << "df = " << fDF << "\n";
    DisplayMap("Target categories", fCategoryMap, out);
    DisplayMap("Parameters", fParameterMap, out);
    DisplayMap("Predictors", fPredictorMap, out);
    if (fpParamTable != nullptr) {
        fpParamTable->Display(out);
    } else {
        out << "ParamTable not present\n";
    }
    if (fpPCovMatrix != nullptr) {
        DisplayMatrix("PCovMatrix", fpPCovMatrix->GetCells(), out);
    } else {
        out << "PCovMatrix not present\n";
    }
    if (fpPPCMatrix != nullptr) {
        fpPPCMatrix->Display(out);
    } else {
        out << "PPCMatrix not present\n";
    }
    out << "End display of RegressionModel.\n\n";
}

// Takes positions from this one record and writes them into the dictionary variables as well as
// the model's own lists. Later records are read at the same positions, with a lookup by name when
// a position yields nothing. The record must not be null.
void RegressionModel::SetUpDictVarIndex(const ScoreCaseRecord* record, bool derivedGiven) {
    auto indexAll = [record](ScoreDictionary* dictionary) {
        if (dictionary == nullptr) return;
        for (const std::string& name : dictionary->GetVarNames()) {
            ScoreDictVar* var = dictionary->GetVar(name);
            if (var != nullptr) var->SetValueIndex(record->GetIndex(name));
        }
    };
    indexAll(GetDictionary());
    if (derivedGiven) indexAll(GetTransformationDictionary());

    fIndexesReady = true;
    fPredictorCount = static_cast<int>(fvPredictorVars.size());
    const size_t n = fvPredictorVars.size();
    // The value -1 marks a position that is not known; ValueAt answers it with null, which leads
    // the readers on to the lookup by name.
    fvRecordIndex.assign(n, -1);
    if (fNeedDerivedPredictor) fvDerivedIndex.assign(n, -1);
    for (size_t i = 0; i < n; ++i) {
        const ScoreDictVar* var = fvPredictorVars[i];
        if (var == nullptr) continue;
        if (var->IsDerivedVariable()) {
            // If derived values are not given with the record, the loop above left these variables
            // alone, so this is the index they already held.
            if (i < fvDerivedIndex.size()) fvDerivedIndex[i] = var->GetValueIndex();
            if (derivedGiven) fvRecordIndex[i] = var->GetValueIndex();
        } else {
            fvRecordIndex[i] = var->GetValueIndex();
        }
    }
}

// Runs the indexing once, on the first record that has a name index. Records without one leave the
// flag unset, so a later record can still supply the positions.
void RegressionModel::PrepareIndexes(const ScoreCaseRecord* record, bool derivedGiven) {
    if (!fIndexesReady && record != nullptr && record->HasMap()) SetUpDictVarIndex(record, derivedGiven);
}

// Null means that no separate derived record is in use: the model needs none, there is no
// dictionary, or the caller's record already carries the derived values.
const ScoreCaseRecord* RegressionModel::FetchDerivedRecord(const ScoreCaseRecord* record, bool derivedGiven) {
    TransformationDictionary* derived = GetTransformationDictionary();
    if (!fNeedDerivedPredictor || derived == nullptr || derivedGiven) return nullptr;
    return derived->GetValuesForDerivedVars(record, GetDictionary());
}

// A derived variable that the caller did not supply comes from the derived source alone. Anything
// else is tried at its remembered position, then by name in the record, and last from the derived
// source, so a value in the record wins over a computed one.
const ScoreValue* RegressionModel::CachedValue(int i, const ScoreCaseRecord* record, bool derivedGiven,
                                               const ScoreCaseRecord* derivedRecord, DerivedSource source) {
    const size_t at = static_cast<size_t>(i);
    const ScoreDictVar* var = fvPredictorVars[at];
    if (var == nullptr) return nullptr;

    auto fromDerivedSource = [&]() -> const ScoreValue* {
        // In this mode the single variable is computed on demand; otherwise its value is picked
        // from the derived record that was filled beforehand.
        if (source == DerivedSource::kEvaluate) {
            TransformVar* derived = at < fvDerivedVars.size() ? fvDerivedVars[at] : nullptr;
            return derived == nullptr ? nullptr
                                      : derived->GetTransformedValue(record, GetDictionary(), GetTransformationDictionary());
        }
        if (derivedRecord == nullptr) return nullptr;
        const int position = at < fvDerivedIndex.size() ? fvDerivedIndex[at] : -1;
        const ScoreValue* value = ValueAt(derivedRecord, position);
        return value != nullptr ? value : derivedRecord->Get(var->GetName());
    };

    if (var->IsDerivedVariable() && !derivedGiven) return fromDerivedSource();
    const ScoreValue* value = nullptr;
    if (record->HasMap() && at < fvRecordIndex.size()) value = ValueAt(record, fvRecordIndex[at]);
    if (value == nullptr) value = record->Get(var->GetName());
    if (value == nullptr) value = fromDerivedSource();
    return value;
}

// The value must not be null. Dates are converted with the variable's own date-time type, texts
// become the encoder's code, and a text without an encoder becomes -1, which the check in
// ReadPredictorsCached treats as a failure. Other types read as 0.
double RegressionModel::CachedNumber(int i, const ScoreValue* value) const {
    const ScoreDictVar* var = fvPredictorVars[static_cast<size_t>(i)];
    switch (value->GetType()) {
    case ScoreValue::NUMERIC:
        return PredictorNumber(static_cast<size_t>(i), value->GetDouble());
    case ScoreValue::DATE_TIME: {
        const auto* dateTime = CastTo<const DateTimeValue>(value);
        return dateTime == nullptr ? value->GetDouble() : dateTime->GetDoubleValue(var->GetDateTimeType());
    }
    case ScoreValue::STRING: {
        const ScoreEncoder* encoder = var->GetEncoder();
        return encoder == nullptr ? kUnknownCategory : static_cast<double>(encoder->EncodeConst(value));
    }
    default:
        return 0.0;
    }
}

// Fills fvPredictorValues with one number per slot, for the design rules that work on the numeric
// matrix. With validation off an absent value is simply 0 and no policy applies. With it on, the
// loop continues after a failure, so if slots 1 and 3 both fail the status carries position 3.
AkScore::AkStatus RegressionModel::ReadPredictorsCached(const ScoreCaseRecord* record, bool derivedGiven,
                                                        DerivedSource source, bool recordFailingPosition,
                                                        bool& predictionMissing) {
    AkScore::AkStatus status;
    predictionMissing = false;
    const ScoreCaseRecord* derivedRecord = FetchDerivedRecord(record, derivedGiven);
    const MVPolicy policy = GetMissingValuePolicy();
    const size_t n = fvPredictorVars.size();
    if (fvPredictorValues.size() != n) fvPredictorValues.assign(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        const int at = static_cast<int>(i);
        const ScoreValue* value = CachedValue(at, record, derivedGiven, derivedRecord, source);
        if (!fScoreCaseValidationCheck) {
            fvPredictorValues[i] = value == nullptr ? 0.0 : CachedNumber(at, value);
            continue;
        }
        bool fails = (value == nullptr);
        double x = 0.0;
        if (!fails) {
            x = CachedNumber(at, value);
            const ScoreDictVar* var = fvPredictorVars[i];
            const DictVar* plain = fvPlainVars.size() == n ? fvPlainVars[i] : nullptr;
            // Texts are judged by their code alone. For other types the finite test applies
            // whichever validity check was used, so an infinite or not-a-number value fails even
            // if the variable accepts it.
            fails = value->GetType() == ScoreValue::STRING
                        ? x == kUnknownCategory
                        : (plain != nullptr ? !plain->IsUsableValue(value)
                                            : var->IsMissingValue(value) || !var->IsValidValue(value)) ||
                              !std::isfinite(x);
        }
        fvPredictorValues[i] = x;
        if (!fails) continue;
        // A slot holding system-missing has no substitute, so it falls through to the failure
        // below although the policy is to replace.
        if (policy == kMVPolicyReplace && i < fvSubstitutes.size() && fvSubstitutes[i] != kSysmis) {
            fvPredictorValues[i] = fvSubstitutes[i];
            continue;
        }
        if (policy == kMVPolicyReplace || policy == kMVPolicyMissing) predictionMissing = true;
        // Replace and missing give both an error and a missing prediction, the error-only policy
        // gives just the error, and other policies keep the value as read and report nothing.
        if (policy == kMVPolicyReplace || policy == kMVPolicyMissing || policy == kMVPolicyErrorOnly) {
            status = GenRegStatus::Error(GenRegStatus::kInvalidRecord);
            if (recordFailingPosition) status.SetDiscreteDatum(0, static_cast<long>(i));
        }
    }
    return status;
}

// Searches in the same order as CachedValue but uses the index stored in the variable itself and
// never evaluates a derived variable, so a derived value must come from one of the two records.
const ScoreValue* RegressionModel::VarIndexValue(int i, const ScoreCaseRecord* record, bool derivedGiven,
                                                 const ScoreCaseRecord* derivedRecord) const {
    const ScoreDictVar* var = fvPredictorVars[static_cast<size_t>(i)];
    if (var == nullptr) return nullptr;
    if (var->IsDerivedVariable() && !derivedGiven) return FromDerivedRecord(var, derivedRecord);
    const ScoreValue* value = record->HasMap() ? ValueAt(record, var->GetValueIndex()) : nullptr;
    if (value == nullptr) value = record->Get(var->GetName());
    if (value == nullptr) value = FromDerivedRecord(var, derivedRecord);
    return value;
}

// Serves covariates only and leaves value untouched on false. With replacement 5 and mean 3 the
// result is 5; without the replacement it is 3 if the source allows the mean, and otherwise there
// is no substitute.
bool RegressionModel::Substitute(int i, SubstituteSource source, double& value) const {
    const size_t at = static_cast<size_t>(i);
    const ScoreDictVar* var = fvPredictorVars[at];
    if (at >= fvPredictorRoles.size() || fvPredictorRoles[at] != kRoleCovariate || var == nullptr) return false;
    const ScoreVarStats* stats = var->GetVarStats();
    if (stats == nullptr) return false;
    if (const double replacement = ReplacementNumber(var); replacement != kSysmis) {
        value = replacement;
        return true;
    }
    if (source == SubstituteSource::kReplacementOrMean && stats->GetMean() != kSysmis) {
        value = stats->GetMean();
        return true;
    }
    return false;
}

// Keeps for each slot the value, its number and its kind, which the generalized design rule needs
// in order to compare factor levels as values. The held pointers lead to values owned by the
// records or by this model, so they must not be used once the record is gone.
AkScore::AkStatus RegressionModel::ReadPredictorsByVarIndex(const ScoreCaseRecord* record, bool derivedGiven,
                                                            SubstituteSource source, bool& predictionMissing,
                                                            bool recordFailingPosition, int count) {
    AkScore::AkStatus status;
    predictionMissing = false;
    const ScoreCaseRecord* derivedRecord = FetchDerivedRecord(record, derivedGiven);
    const MVPolicy policy = GetMissingValuePolicy();
    const size_t n = fvPredictorVars.size();
    if (fvHeldValues.size() != n) fvHeldValues.assign(n, nullptr);
    if (fvHeldNumbers.size() != n) fvHeldNumbers.assign(n, 0.0);
    if (fvHeldKinds.size() != n) fvHeldKinds.assign(n, 0);
    if (fvSubstituteValues.size() != n) fvSubstituteValues.resize(n);
    // A negative count reads every slot. Slots from read onward are not refreshed and may still
    // hold an earlier case's value; this is why OrdinalModel fetches an unchecked offset from the
    // record itself.
    const size_t read = count < 0 ? n : std::min(n, static_cast<size_t>(count));
    const bool plainReady = fvPlainVars.size() == n;
    const std::vector<ScoreValue*>* slots = record->HasMap() ? &record->GetAllValues() : nullptr;
    for (size_t i = 0; i < read; ++i) {
        const int at = static_cast<int>(i);
        const DictVar* plain = plainReady ? fvPlainVars[i] : nullptr;
        const ScoreValue* value = nullptr;
        // A data field found at its value index; anything else takes the general way.
        if (plain != nullptr && slots != nullptr) {
            // Naming the class avoids a virtual call, which is correct because fvPlainVars holds
            // only objects of exactly this class.
            const int position = plain->DictVar::GetValueIndex();
            if (position >= 0 && static_cast<size_t>(position) < slots->size()) value = (*slots)[static_cast<size_t>(position)];
        }
        if (value == nullptr) value = VarIndexValue(at, record, derivedGiven, derivedRecord);
        fvHeldValues[i] = value;
        if (!fScoreCaseValidationCheck) {
            HoldNumber(i, value);
            continue;
        }
        const ScoreDictVar* var = fvPredictorVars[i];
        HoldNumber(i, value);
        // The finite test covers numeric values only, marked by kind 1; dates and texts are left
        // to the variable's own checks.
        const bool fails = value == nullptr || var == nullptr ||
                           (plain != nullptr ? !plain->IsUsableValue(value)
                                             : var->IsMissingValue(value) || !var->IsValidValue(value)) ||
                           (fvHeldKinds[i] == 1 && !std::isfinite(fvHeldNumbers[i]));
        if (!fails) continue;
        double substitute = 0.0;
        if (policy == kMVPolicyReplace && Substitute(at, source, substitute)) {
            // The substitute object is created at the first failure of the slot and reused
            // afterwards, so later cases need no allocation. The held pointer stays valid because
            // the model owns it.
            if (!fvSubstituteValues[i]) fvSubstituteValues[i] = std::make_unique<NumericValue>(substitute);
            fvSubstituteValues[i]->SetDoubleValue(substitute);
            fvHeldValues[i] = fvSubstituteValues[i].get();
            // The number and kind still describe the failed value, so they are worked out again;
            // the substitute thereby gets the same precision treatment as a value that was read.
            HoldNumber(i, fvHeldValues[i]);
            continue;
        }
        if (policy == kMVPolicyReplace || policy == kMVPolicyMissing) predictionMissing = true;
        if (policy == kMVPolicyReplace || policy == kMVPolicyMissing || policy == kMVPolicyErrorOnly) {
            status = GenRegStatus::Error(GenRegStatus::kInvalidRecord);
            if (recordFailingPosition) status.SetDiscreteDatum(0, static_cast<long>(i));
        }
    }
    return status;
}

// Kind 0 stands for no value, 1 for a numeric one and 2 for any other type. PlannedDesignValue
// reads the kind and number in place of the value, so all three must change together.
void RegressionModel::HoldNumber(size_t i, const ScoreValue* value) {
    if (value == nullptr) {
        fvHeldKinds[i] = 0;
        fvHeldNumbers[i] = 0.0;
        return;
    }
    const bool numeric = value->GetType() == ScoreValue::NUMERIC;
    fvHeldKinds[i] = numeric ? 1 : 2;
    fvHeldNumbers[i] = numeric ? PredictorNumber(i, value->GetDouble()) : NumberAtUse(fvPredictorVars[i], value);
}

// Slots without the flag, or beyond the flag list, return x unchanged, so the method can be used
// before FinishSetup has filled the list.
double RegressionModel::PredictorNumber(size_t i, double x) const {
    return i < fvSinglePrecisionNumbers.size() && fvSinglePrecisionNumbers[i] != 0 ? ToSinglePrecision(x) : x;
}

// A date or time counts in the units of the variable's own date-time type. Without a variable, or
// if the cast fails, the value's plain number is used, and null gives 0.
double RegressionModel::NumberAtUse(const ScoreDictVar* var, const ScoreValue* value) {
    if (value == nullptr) return 0.0;
    if (value->GetType() == ScoreValue::DATE_TIME && var != nullptr) {
        if (const auto* dateTime = CastTo<const DateTimeValue>(value)) {
            return dateTime->GetDoubleValue(var->GetDateTimeType());
        }
    }
    return value->GetDouble();
}

AkScore::AkStatus RegressionModel::TracedError(long code) {
    ScoringLog::GetInstance()->TraceText(1, "AkStatus error code is :%ld", code);
    return GenRegStatus::Error(code);
}

// Reuses a prediction object of a numeric or string type when the result was not just created; its
// existing type then decides, and stringTarget matters only for a new object. A reused text
// becomes kMissingText while a new one is empty.
void RegressionModel::WriteMissingPrediction(ScoreResult* result, bool created, bool stringTarget) {
    if (result == nullptr) return;
    ScoreValue* prediction = created ? nullptr : result->GetPrediction();
    if (prediction != nullptr && prediction->GetType() == ScoreValue::NUMERIC) {
        if (auto* number = CastTo<NumericValue>(prediction)) {
            number->SetDoubleValue(kSysmis);
            return;
        }
    }
    if (prediction != nullptr && prediction->GetType() == ScoreValue::STRING) {
        if (auto* text = CastTo<StringValue>(prediction)) {
            text->SetString(kMissingText);
            return;
        }
    }
    if (stringTarget) {
        result->SetPrediction(new StringValue(std::string()));
    } else {
        result->SetPrediction(new NumericValue(kSysmis));
    }
}

namespace {

// Multiplies a covariate value v with exponent e into a term: 0 when v is 0 (whatever e), v^e
// for e > 0, unchanged for e <= 0 (and for v = 1).
double CovariateTerm(double term, double v, double e) {
    // Zero is answered first because the power step is skipped for exponents of 0 or less, which
    // would otherwise leave the term standing. A term of 2 with v = 3 and e = 2 gives 18.
    if (v == 0.0) return 0.0;
    // pow(v, 1) is v exactly: the common exponent multiplies without the call.
    if (e == 1.0) return term * v;
    if (e > 0.0 && v != 1.0) term *= std::pow(v, e);
    return term;
}

} // namespace

// Flattens the occupied matrix cells into one list, row after row, with the start of each row kept
// apart. Rows with 2, 0 and 1 cells give starts 0, 2, 2 and 3; the extra last entry lets every row
// find its end. The terms keep pointers to the cells, so replacing a cell or the matrix requires a
// new plan.
void RegressionModel::BuildDesignPlan() {
    fDesignPlanReady = false;
    fvDesignTerms.clear();
    fvDesignTermStart.clear();
    if (fpPPCMatrix == nullptr) return;
    const int rows = fpPPCMatrix->GetNumOfRows();
    const int columns = fpPPCMatrix->GetNumOfColumns();
    const size_t slots = fvPredictorVars.size();
    fvDesignTermStart.reserve(static_cast<size_t>(rows) + 1);
    for (int j = 0; j < rows; ++j) {
        fvDesignTermStart.push_back(static_cast<int>(fvDesignTerms.size()));
        for (int k = 0; k < columns; ++k) {
            const ScoreValue* cell = fpPPCMatrix->GetCell(j, k);
            if (cell == nullptr) continue;
            const size_t at = static_cast<size_t>(k);
            DesignTerm term{k, TermKind::kNoValue, 0.0, cell};
            // A column without a slot keeps kNoValue, which makes its whole parameter 0, just as
            // the unplanned walk does when it finds no held value.
            if (at >= slots) {
                // Held values exist only for the predictor slots.
            } else if (fvPredictorRoles[at] == kRoleFactor) {
                // Only a cell of exactly the numeric class compares as NumericValue::operator==
                // does; date-times, texts and anything else keep their own comparison.
                const bool plainNumber = cell->GetType() == ScoreValue::NUMERIC && typeid(*cell) == typeid(NumericValue);
                term.kind = plainNumber ? TermKind::kNumericFactor : TermKind::kValueFactor;
                term.number = plainNumber ? cell->GetDouble() : 0.0;
            } else {
                term.number = cell->GetDouble();
                // pow(v, 1) is v exactly, so exponent 1 multiplies without the call.
                term.kind = term.number == 1.0 ? TermKind::kLinear : (term.number > 0.0 ? TermKind::kPower : TermKind::kSkip);
            }
            fvDesignTerms.push_back(term);
        }
    }
    fvDesignTermStart.push_back(static_cast<int>(fvDesignTerms.size()));
    fDesignPlanReady = true;
}

// Multiplies the planned terms of parameter j and stops at the first zero. With a matching factor
// level and a covariate of 3 at exponent 2 the result is 9. A parameter without terms, such as an
// intercept, gives 1, while a zero beta gives 0 at once because the product could not count
// anyway.
double RegressionModel::PlannedDesignValue(int j, double beta) const {
    if (beta == 0.0) return 0.0;
    double term = 1.0;
    if (j < 0 || static_cast<size_t>(j) + 1 >= fvDesignTermStart.size()) return term;
    const DesignTerm* t = fvDesignTerms.data() + fvDesignTermStart[static_cast<size_t>(j)];
    const DesignTerm* const end = fvDesignTerms.data() + fvDesignTermStart[static_cast<size_t>(j) + 1];
    for (; t != end; ++t) {
        // Tested before the slot is used as an index, because such a term lies beyond the held
        // arrays.
        if (t->kind == TermKind::kNoValue) return 0.0;
        const size_t at = static_cast<size_t>(t->slot);
        const unsigned char held = fvHeldKinds[at];
        // An absent value (possible only with validation off) matches no category and zeroes a
        // covariate's term.
        if (held == 0) return 0.0;
        const double v = fvHeldNumbers[at];
        switch (t->kind) {
        case TermKind::kNumericFactor:
            // The kind is checked first, since fvHeldNumbers also holds numbers made from dates
            // and texts, and these must not match a numeric level.
            if (held != 1 || !NumericValue::IsEqual(t->number, v)) return 0.0;
            continue;
        case TermKind::kValueFactor:
            // The held pointer can be followed here because kind 0, the only one with a null
            // value, has already returned.
            if (!(*t->cell == *fvHeldValues[at])) return 0.0;
            continue;
        case TermKind::kLinear:
            if (v == 0.0) return 0.0;
            term *= v;
            break;
        case TermKind::kPower:
            if (v == 0.0) return 0.0;
            if (v != 1.0) term *= std::pow(v, t->number);
            break;
        default: // kSkip
            if (v == 0.0) return 0.0;
            break;
        }
        if (term == 0.0) return 0.0;
    }
    return term;
}

// Returns the sum of design value times coefficient and leaves the design values in design. Both
// vectors must hold at least params elements, as neither is resized or checked. A parameter with
// coefficient 0 is recorded in design as 0, whatever the case holds.
double RegressionModel::GeneralizedLinearSum(const std::vector<double>& betas, std::vector<double>& design,
                                             size_t params) const {
    // Decided once for the whole sum, so the loop does not repeat the test that DesignValue makes
    // on each call.
    const bool planned = fDesignPlanReady && fvHeldKinds.size() == fvHeldValues.size();
    double sum = 0.0;
    for (size_t j = 0; j < params; ++j) {
        const double beta = betas[j];
        const int at = static_cast<int>(j);
        const double x = planned ? PlannedDesignValue(at, beta) : DesignValue(at, beta, DesignRule::kGeneralized);
        design[j] = x;
        if (x != 0.0) sum += x * beta;
    }
    return sum;
}

// The generalized rule works on the values held by ReadPredictorsByVarIndex; the other rules work
// on the numbers stored by ReadPredictorsCached. The matching reader must therefore have run for
// the current case, or the product is formed from an earlier one.
double RegressionModel::DesignValue(int j, double beta, DesignRule rule) const {
    if (rule == DesignRule::kGeneralized && fDesignPlanReady && fvHeldKinds.size() == fvHeldValues.size()) {
        return PlannedDesignValue(j, beta);
    }
    if (beta == 0.0) return 0.0;
    double term = 1.0;
    if (rule == DesignRule::kGeneralized) {
        if (fpPPCMatrix == nullptr) return term;
        const int models = fpPPCMatrix->GetNumOfColumns();
        for (int k = 0; k < models; ++k) {
            const ScoreValue* cell = fpPPCMatrix->GetCell(j, k);
            if (cell == nullptr) continue;
            const size_t at = static_cast<size_t>(k);
            const ScoreValue* value = at < fvHeldValues.size() ? fvHeldValues[at] : nullptr;
            // An absent value (possible only with validation off) matches no category and
            // zeroes a covariate's term.
            if (value == nullptr) return 0.0;
            if (fvPredictorRoles[at] == kRoleFactor) {
                if (!(*cell == *value)) return 0.0;
            } else {
                term = CovariateTerm(term, PredictorNumber(at, NumberAtUse(fvPredictorVars[at], value)), cell->GetDouble());
                if (term == 0.0) return 0.0;
            }
        }
        return term;
    }
    // Without a numeric matrix FinishSetup leaves the active lists empty, and each parameter then
    // has the neutral design value 1.
    if (j < 0 || static_cast<size_t>(j) >= fvActivePredictors.size()) return term;
    const std::vector<double>& row = fvNumericPPMatrix[static_cast<size_t>(j)];
    for (int k : fvActivePredictors[static_cast<size_t>(j)]) {
        const size_t at = static_cast<size_t>(k);
        const double cell = row[at];
        const double v = fvPredictorValues[at];
        if (fvPredictorRoles[at] == kRoleFactor) {
            // The general linear rule compares through NumericValue::IsEqual, while the remaining
            // rule asks for exact equality.
            const bool equal = rule == DesignRule::kGeneralLinear ? NumericValue::IsEqual(cell, v) : cell == v;
            if (!equal) return 0.0;
        } else {
            term = CovariateTerm(term, v, cell);
            if (term == 0.0) return 0.0;
        }
    }
    return term;
}

// Rows are given in the order of the value labels, and the ordinal model accumulates its
// probabilities in that order. Repeated keys are ignored without using up a row: keys 1, 2, 1 and
// 3 get rows 0, 1 and 2. Without a target or labels nothing is added.
void RegressionModel::AddTargetCategories() {
    const ScoreValueLabelSet* labels = fpTargetVar != nullptr ? fpTargetVar->GetValueLabels() : nullptr;
    if (labels == nullptr) return;
    for (const ScoreValueLabel* label : labels->GetAllValueLabels()) {
        const ScoreValue* value = label != nullptr ? label->GetValue() : nullptr;
        if (value != nullptr) AddCategory(CategoryKey(*value));
    }
}

// A model takes one offset, either a variable or a fixed number, and the first one set stays;
// later attempts of both kinds return false. It must be set before the setup that gives the
// variable its slot.
bool RegressionModel::SetOffsetVar(const ScoreDictVar* var) {
    if (fOffsetKind != kOffsetNone || var == nullptr) return false;
    fOffsetKind = kOffsetVariable;
    fpOffsetVar = var;
    return true;
}

bool RegressionModel::SetOffsetValue(double offset) {
    if (fOffsetKind != kOffsetNone) return false;
    fOffsetKind = kOffsetFixed;
    fOffsetValue = offset;
    return true;
}

// Output fields are written only into results that can carry them; for any other result class the
// cast gives null and nothing happens.
void RegressionModel::FillOutputFields(const ScoreCaseRecord* record, ScoreResult* result) const {
    if (fOutputFields.IsEmpty() || result == nullptr) return;
    if (auto* fields = dynamic_cast<ScoreResultField*>(result)) fOutputFields.Fill(record, *result, nullptr, *fields);
}

// Resets the fields of a result that may be reused, so that a case which fails before
// FillOutputFields does not show the values of the case before it.
void RegressionModel::ForgetOutputFields(ScoreResult* result) const {
    if (fOutputFields.IsEmpty() || result == nullptr) return;
    if (auto* fields = dynamic_cast<ScoreResultField*>(result)) fOutputFields.FillMissing(*fields);
}

} // namespace AkVelmoraScore_820
