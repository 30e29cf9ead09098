/*
 * Turns a built scoring model into a computer that the host can describe and then score through,
 * one record at a time. The constructors do the descriptive work once: they sort the model's
 * variables into lists and work out which outputs to announce. Score then either passes the record
 * straight on or, for encoded records, decodes category codes into working copies, runs the model
 * or its transformation on those, and copies the outputs back. The encoder tables and working
 * records live in the computer and are reused from call to call, so two calls must not overlap on
 * one computer.
 */
#include "genericscorer/AkScorer.h"

#include "scorehub/ScoringStatus.h"
#include "scorehub/model/ScoringModel.h"
#include "scorehub/vocab/AkScoreTags.h"
#include "scorehub/vocab/AkScoringTags.h"

#include "fieldxform/AkTransformation.h"
#include "pmmlcore/NumericCategoryKey.h"

#include "statbase/settings/AkSettings.h"
#include "statbase/variables/IAkEncoder.h"
#include "statbase/variables/IAkVariable.h"

#include <limits>
#include <string>

namespace AkScoring_820 {

using AkCommon_820::AkStatus;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;
using AkXML_820::AkScoringResult;
using AkXML_820::AkSettings;
using AkXML_820::AkVarList;
using AkXML_820::IAkEncoder;
using AkXML_820::IAkVariable;
using AkXML_820::ScoreResultType;

namespace {

// Shared answer of both computers when there is nothing to score with: a null model, or for the
// transformation computer also a model without a transformation.
AkStatus NoModel() { return ScoringStatus::Error(ScoringStatus::kFirstCode); }

bool IsTargetRole(IAkVariable::VariableRole role) {
    return role == IAkVariable::TargetRole || role == IAkVariable::TargetResponseRole;
}

// The text of a category value: numbers by the numeric category key the plug-ins file them under.
std::string CategoryText(const Value& value) {
    if (value.IsNumericValue()) return AkVelmoraScore_820::NumericCategoryKey(value.GetReal());
    return value.GetString();
}

// The result type of an output name: the first matching row decides.
ScoreResultType ResultTypeOf(const std::string& name) {
    using namespace AkXML_820;
    // The tests compare whole names, so a name that differs in any character falls through to
    // kScoreResultNone, and ConfigureOutputs then leaves that field out of the description.
    if (name == AkScoreTags::AkSCORE_PREDICTION) return kScoreResultPrediction;
    if (name == AkScoreTags::AkSCORE_ADJUSTEDPROPENSITY || name == AkScoreTags::AkSCORE_RAWPROPENSITY)
        return kScoreResultPropensity;
    if (name == AkScoreTags::AkSCORE_CLUSTERING_CLUSTERID || name == AkScoreTags::AkSCORE_CLUSTERING_KMEANS_CLUSTERID ||
        name == AkScoreTags::AkSCORE_ANOMALY_CLUSTERID || name == AkScoreTags::AkSCORE_RULESET_FIRSTID)
        return kScoreResultId;
    if (name == AkScoreTags::AkSCORE_CLUSTERING_KMEANS_DISTANCE) return kScoreResultDistance;
    if (name == AkScoreTags::AkSCORE_PROBCATEGORY || name == AkScoreTags::AkSCORE_PROBABILITY ||
        name == AkScoreTags::AkSCORE_RULESET_DL_PROBABILITY)
        return kScoreResultProbability;
    if (name == AkScoreTags::AkSCORE_CONFIDENCE) return kScoreResultConfidence;
    if (name == AkScoreTags::AkSCORE_STDDEV) return kScoreResultStdDev;
    if (name == AkScoreTags::AkSCORE_TREE_NODEID) return kScoreResultNodeId;
    if (name == AkScoreTags::AkSCORE_COX_CUMHAZARD) return kScoreResultCumHazard;
    return kScoreResultNone;
}

// Copies of the variables of `from` whose names are fields of `record`, in field order.
void CopyNamed(const AkVarList* from, const ValueRecord& record, AkVarList& to) {
    // A null source list leaves `to` as it was. Names the list doesn't know are skipped, so `to`
    // can end up shorter than the record.
    if (from == nullptr) return;
    for (const std::string& name : record.Names(true))
        if (const IAkVariable* var = from->GetVariable(name)) to.AddNewVar(var);
}

} // namespace

// ---- AkCodeTables ----

void AkCodeTables::Build(const AkVarList& variables, const ValueRecord& input, const ValueRecord& output,
                         bool outputsFromModel) {
    // Both tables are indexed by field position, so they are emptied first; otherwise a second
    // Build would append behind the old slots.
    fvInput.clear();
    fvOutput.clear();
    for (int i = 0; i < input.Size(); ++i) {
        const IAkVariable* var = variables.GetVariable(input.GetName(i));
        // A field without a variable or encoder still gets a null slot. Dropping it would shift
        // the later encoders onto the wrong fields.
        fvInput.push_back(var != nullptr ? var->GetEncoder() : nullptr);
    }
    for (int i = 0; i < output.Size(); ++i) {
        // With outputsFromModel false each output slot is null, which makes Encode a pass-through.
        // AkScorer builds its tables that way, while AkTransformScorer passes true because its
        // outputs are variables of the model's own list.
        const IAkVariable* var = outputsFromModel ? variables.GetVariable(output.GetName(i)) : nullptr;
        fvOutput.push_back(var != nullptr ? var->GetEncoder() : nullptr);
    }
    fBuilt = true;
}

void AkCodeTables::Decode(ValueRecord& working) const {
    // The smaller of the two sizes bounds the loop, so fields beyond the table made by Build stay
    // as they are.
    const int n = std::min(working.Size(), static_cast<int>(fvInput.size()));
    for (int i = 0; i < n; ++i) {
        const IAkEncoder* encoder = fvInput[static_cast<size_t>(i)];
        if (encoder == nullptr) continue;
        // The code is read before the field is overwritten, as the decoded category replaces it in
        // place. If code 2 stands for "high", a field holding 2 becomes the text "high". An
        // encoder of any other type leaves the code in the field.
        const int code = static_cast<int>(working[i].GetInteger());
        if (encoder->GetEncoderType() == IAkEncoder::StringEncoderType)
            working[i] = encoder->Decode(code);
        else if (encoder->GetEncoderType() == IAkEncoder::CatNumEncoderType)
            working[i] = encoder->DecodeNum(code);
    }
}

void AkCodeTables::Encode(ValueRecord& output) const {
    const int n = std::min(output.Size(), static_cast<int>(fvOutput.size()));
    for (int i = 0; i < n; ++i) {
        const IAkEncoder* encoder = fvOutput[static_cast<size_t>(i)];
        if (encoder == nullptr) continue;
        Value& field = output[i];
        // The type of the field picks the lookup: text is encoded by its string, everything else
        // by its real value. The code is written back as a double, so a text filed under code 2
        // comes back as 2.0.
        const double code = field.GetType() == Value::STRING_TYPE ? encoder->EncodeConst(field.GetStringRef())
                                                                   : encoder->EncodeConst(field.GetReal());
        field = code;
    }
}

// ---- AkScorer ----

AkScorer::AkScorer(ScoringModel* model, bool ownsModel) : fpModel(model), fOwnsModel(ownsModel) {
    // A computer can exist without a model; it then carries the error in fStatus, and Score and
    // Scorable repeat it.
    if (fpModel == nullptr) {
        fStatus = NoModel();
        return;
    }
    // Settings and variable list are borrowed from the model, not copied. When ownsModel is false,
    // the model must therefore outlive this computer.
    fpSettings = &fpModel->GetSettings();
    fpVarList = &fpModel->GetVarList();
    for (int i = 0; i < fpVarList->Size(); ++i) {
        const IAkVariable* var = fpVarList->GetVarAt(i);
        if (var->GetVariableRole() == IAkVariable::InputRole) fInputs.AddNewVar(var);
        else if (IsTargetRole(var->GetVariableRole())) fTargets.AddNewVar(var);
    }
    // Must come after the loop above, because Describe reads fTargets to name the predictions. Its
    // result becomes the status that GetInputVariables and GetOutputInfo return.
    fStatus = ConfigureOutputs();
}

AkScorer::~AkScorer() {
    // Runs only for a fully constructed computer. If the constructor throws, the model is still
    // the caller's to delete, which is why AkScorerFactory keeps its own pointer until
    // construction has succeeded.
    if (fOwnsModel) delete fpModel;
}

AkXML_820::IAkScoreComputer* AkScorer::Clone() const {
    // The scoring models answer no clone, and a computer without a model would fail every
    // record: no copy is offered at all.
    return nullptr;
}

AkStatus AkScorer::ConfigureOutputs() {
    // Starting values for the switches: predictions and probabilities are described by default,
    // the other switchable kinds only when their own setting or the output-all setting turns them
    // on.
    int maxCategories = 25;
    bool all = false, prediction = true, probability = true, confidence = false, stddev = false;
    bool propensity = false, nodeId = false, cumHazard = false, distance = false;
    const AkSettings& s = *fpSettings;
    s.GetSettingValByName<int>(AkScoringTags::SCORING_ATT_MAXCATEGORIES, maxCategories);
    s.GetSettingValByName<bool>(AkScoringTags::SCORING_ATT_ISOUTPUTALL, all);
    s.GetSettingValByName<bool>(AkScoringTags::SCORING_ATT_ISPREDICTION, prediction);
    s.GetSettingValByName<bool>(AkScoringTags::SCORING_ATT_ISPROBABILITY, probability);
    s.GetSettingValByName<bool>(AkScoringTags::SCORING_ATT_ISCONFIDENCE, confidence);
    s.GetSettingValByName<bool>(AkScoringTags::SCORING_ATT_ISSTDDEV, stddev);
    s.GetSettingValByName<bool>(AkScoringTags::SCORING_ATT_ISPROPENSITY, propensity);
    s.GetSettingValByName<bool>(AkScoringTags::SCORING_ATT_ISNODEID, nodeId);
    s.GetSettingValByName<bool>(AkScoringTags::SCORING_ATT_ISCUMHAZARD, cumHazard);
    s.GetSettingValByName<bool>(AkScoringTags::SCORING_ATT_ISDISTANCE, distance);

    ValueRecord outputs;
    // The model itself says which output fields it fills; the settings only choose among these. If
    // it refuses, no output is described and its status is passed on.
    const AkStatus status = fpModel->Scorable(outputs);
    if (!status.IsOK()) return status;

    // Gathers the category values that Describe later expands the probability field with, so this
    // has to finish before the fields are walked.
    for (int i = 0; i < fpVarList->Size(); ++i) {
        const IAkVariable* target = fpVarList->GetVarAt(i);
        if (!IsTargetRole(target->GetVariableRole())) continue;
        const IAkVariable::MeasureLevel level = target->GetMeasureLevel();
        const IAkEncoder* encoder = target->GetEncoder();
        if ((level == IAkVariable::NumericCategoricalLevel || level == IAkVariable::StringCategoricalLevel) &&
            encoder != nullptr) {
            const int n = target->GetNumberOfCategories();
            int m = maxCategories;
            // A limit of -1 means all categories, and a limit above the count is cut to it. With a
            // limit of 25, a target of 40 categories gives codes 0 to 24, and one of 3 categories
            // gives codes 0 to 2.
            if (m == -1 || m > n) m = n;
            for (int code = 0; code < m; ++code) {
                if (encoder->GetEncoderType() == IAkEncoder::CatNumEncoderType)
                    fvCategoryValues.emplace_back(encoder->DecodeNum(code));
                else
                    fvCategoryValues.emplace_back(encoder->Decode(code));
            }
        }
        // Only the first target in list order supplies categories, whether or not it turned out to
        // be categorical.
        break;
    }

    for (const std::string& name : outputs.Names(true)) {
        const ScoreResultType type = ResultTypeOf(name);
        bool on = false;
        switch (type) {
        case AkXML_820::kScoreResultPrediction: on = all || prediction; break;
        case AkXML_820::kScoreResultProbability: on = all || probability; break;
        case AkXML_820::kScoreResultConfidence: on = all || confidence; break;
        case AkXML_820::kScoreResultStdDev: on = all || stddev; break;
        case AkXML_820::kScoreResultNodeId: on = all || nodeId; break;
        // Identifiers are described whatever the settings say; no switch turns them off.
        case AkXML_820::kScoreResultId: on = true; break;
        case AkXML_820::kScoreResultDistance: on = all || distance; break;
        case AkXML_820::kScoreResultPropensity: on = all || propensity; break;
        case AkXML_820::kScoreResultCumHazard: on = all || cumHazard; break;
        // Fields of no known result type stay undescribed even when all outputs are asked for.
        default: on = false; break;
        }
        if (on) Describe(name, type);
    }
    return AkStatus();
}

void AkScorer::Describe(const std::string& name, ScoreResultType type) {
    // The widest finite range, so the description puts no bound on a continuous output. lowest()
    // is needed for the lower end, since min() of a double is the smallest positive normal number.
    const double lowest = std::numeric_limits<double>::lowest();
    const double highest = std::numeric_limits<double>::max();
    auto addContinuous = [&](const std::string& varName, IAkVariable::VariableStorage storage) {
        // A name that is already described is left alone, keeping its first storage.
        if (fOutputs.FindVariable(varName) >= 0) return;
        const int index = fOutputs.AddContVar(varName, name, lowest, highest, IAkVariable::InputRole, false, -1);
        if (index >= 0) fOutputs.GetVarAt(index)->SetVariableStorage(storage);
    };
    switch (type) {
    case AkXML_820::kScoreResultPrediction:
        for (int i = 0; i < fTargets.Size(); ++i) {
            const IAkVariable* target = fTargets.GetVarAt(i);
            // One prediction field becomes one variable per target, told apart by suffix: targets
            // "Age" and "Income" give the field name followed by "_Age" and "_Income".
            const std::string varName = name + "_" + target->GetVariableName();
            if (fOutputs.FindVariable(varName) >= 0) return;  // the remaining targets get none
            fvResults.emplace_back(type, name, Value(), target->GetVariableName());
            const IAkEncoder* encoder = target->GetEncoder();
            // Without an encoder the count is 0, so the loops below never touch the null pointer
            // and the variable is added with an empty category list.
            const int n = encoder != nullptr ? target->GetNumberOfCategories() : 0;
            switch (target->GetMeasureLevel()) {
            case IAkVariable::StringCategoricalLevel: {
                std::vector<std::string> texts;
                for (int code = 0; code < n; ++code) texts.push_back(encoder->Decode(code));
                fOutputs.AddCatVar(varName, name, texts, IAkVariable::InputRole);
                break;
            }
            case IAkVariable::NumericCategoricalLevel: {
                std::vector<double> numbers;
                for (int code = 0; code < n; ++code) numbers.push_back(encoder->DecodeNum(code));
                fOutputs.AddCatVar(varName, name, numbers, IAkVariable::InputRole);
                break;
            }
            case IAkVariable::ContinuousLevel: {
                IAkVariable::VariableStorage storage = target->GetVariableStorage();
                // The prediction for an integer target can be fractional, so it is described as
                // real. Other storages are taken over from the target.
                if (storage == IAkVariable::IntegerStorage) storage = IAkVariable::RealStorage;
                addContinuous(varName, storage);
                break;
            }
            default: break;
            }
        }
        break;
    case AkXML_820::kScoreResultProbability:
        // One probability field becomes one variable per gathered category, such as the field name
        // plus "_yes" and "_no". With no categories gathered, neither a variable nor a result is
        // added.
        for (const Value& category : fvCategoryValues) {
            addContinuous(name + "_" + CategoryText(category), IAkVariable::RealStorage);
            fvResults.emplace_back(type, name, category, std::string());
        }
        break;
    case AkXML_820::kScoreResultNodeId:
        addContinuous(name, IAkVariable::IntegerStorage);
        fvResults.emplace_back(type, name, Value(), std::string());
        break;
    case AkXML_820::kScoreResultId:
        if (fOutputs.FindVariable(name) < 0)
            fOutputs.AddCatVar(name, name, 2, IAkVariable::StringCategoricalLevel, IAkVariable::InputRole);
        fvResults.emplace_back(type, name, Value(), std::string());
        break;
    default:
        addContinuous(name, IAkVariable::RealStorage);
        fvResults.emplace_back(type, name, Value(), std::string());
        break;
    }
}

AkStatus AkScorer::Score(ValueRecord& input, ValueRecord& output, bool encoded) {
    if (fpModel == nullptr) return NoModel();
    if (!encoded) {
        const AkStatus status = fpModel->Score(input, output);
        // A failed record's outputs hold no value, not the record before's.
        if (status.IsError()) output.ClearValues();
        return status;
    }
    // The tables are built from the first encoded record and then kept. Later encoded records must
    // have their fields in the same order, because decoding goes by position and not by name.
    if (!fCodes.IsBuilt()) fCodes.Build(*fpVarList, input, output, false);
    // The model works on copies, so the caller's input keeps its codes. The output is copied as
    // well, to give the working record the same fields before the model fills it.
    fWorkingInput = input;
    fWorkingOutput = output;
    fCodes.Decode(fWorkingInput);
    const AkStatus status = fpModel->Score(fWorkingInput, fWorkingOutput);
    if (!status.IsError()) {
        output = fWorkingOutput;
        fCodes.Encode(output);
    } else {
        output.ClearValues();
    }
    return status;
}

AkStatus AkScorer::Scorable(ValueRecord& record) {
    if (fpModel == nullptr) return NoModel();
    return fpModel->Scorable(record);
}

AkStatus AkScorer::GetInputVariables(AkVarList& out) const {
    // The list is handed out even when the status is an error; callers need to look at the status
    // before relying on it.
    out = fInputs;
    return fStatus;
}

AkStatus AkScorer::GetOutputInfo(AkVarList& out, std::vector<AkScoringResult>& results) const {
    out = fOutputs;
    results = fvResults;
    return fStatus;
}

std::string AkScorer::GetModelType() const { return fpModel->GetModelType(); }
std::string AkScorer::GetSubType() const { return fpModel->GetSubType(); }
std::vector<std::string> AkScorer::GetDerivedFields() const { return fpModel->GetDerivedFields(); }
bool AkScorer::HasDerivedPredictor() const { return fpModel != nullptr && fpModel->NeedDerivedPredictor(); }
std::string AkScorer::GetModelID() const { return fpModel->GetModelID(); }
void AkScorer::Display(std::ostream& os) const {
    if (fpModel != nullptr) fpModel->Display(os);
}

// Without a model, type 0 is looked up, which the table maps to 17, the unknown type.
int AkScorer::GetType() const { return ComputerModelType(fpModel != nullptr ? fpModel->GetType() : 0); }

int AkScorer::ComputerModelType(int modelType) {
    // Indexed by the model's own type number. Type 1 gives 0, type 12 gives 10 and type 14 gives
    // 15, so the mapping is no plain offset. Types 0 and 11 have no counterpart and give 17, as
    // does any number outside the table.
    static const int kTypes[] = {17, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 10, 11, 15, 12};
    if (modelType < 0 || modelType >= static_cast<int>(sizeof(kTypes) / sizeof(kTypes[0]))) return 17;
    return kTypes[modelType];
}

// ---- AkTransformScorer ----

AkTransformScorer::AkTransformScorer(ScoringModel* model, bool ownsModel) : fpModel(model), fOwnsModel(ownsModel) {
    if (fpModel == nullptr) {
        fStatus = NoModel();
        return;
    }
    // The transformation is borrowed from the model, so it too is valid only as long as the model
    // lives.
    fpTransformation = fpModel->GetTransformation();
    fpVarList = &fpModel->GetVarList();
    // A model without a transformation leaves the lists empty, and Score and Scorable then answer
    // the NoModel error.
    if (fpTransformation == nullptr) return;
    ValueRecord originals;
    (void)fpTransformation->GetOriginalVariableInfo(originals, true);
    CopyNamed(fpVarList, originals, fInputs);
    ValueRecord derived;
    (void)fpTransformation->GetDerivedVariableInfo(derived, false);
    for (const std::string& name : derived.Names(true)) {
        const IAkVariable* var = fpVarList->GetVariable(name);
        // A derived field that the model's list doesn't know gets neither a variable nor a result.
        // The two are added together, so entry i of the results describes variable i.
        if (var == nullptr) continue;
        fDerived.AddNewVar(var);
        fvResults.emplace_back(AkXML_820::kScoreResultDerived, "DERIVED", Value(), name);
    }
}

AkTransformScorer::~AkTransformScorer() {
    if (fOwnsModel) delete fpModel;
}

AkStatus AkTransformScorer::Score(ValueRecord& input, ValueRecord& output, bool encoded) {
    if (fpTransformation == nullptr) return NoModel();
    if (!encoded) return fpTransformation->Transform(input, output);
    // Passing true gives the outputs encoders too, so derived categories return to the caller as
    // codes. As in AkScorer, the first encoded record fixes the field order for later ones.
    if (!fCodes.IsBuilt()) fCodes.Build(*fpVarList, input, output, true);
    fWorkingInput = input;
    fWorkingOutput = output;
    fCodes.Decode(fWorkingInput);
    const AkStatus status = fpTransformation->Transform(fWorkingInput, fWorkingOutput);
    if (!status.IsError()) {
        output = fWorkingOutput;
        fCodes.Encode(output);
    }
    return status;
}

AkStatus AkTransformScorer::Scorable(ValueRecord& record) {
    if (fpTransformation == nullptr) return NoModel();
    return fpTransformation->GetDerivedVariableInfo(record, false);
}

AkStatus AkTransformScorer::GetInputVariables(AkVarList& out) const {
    out = fInputs;
    return fStatus;
}

AkStatus AkTransformScorer::GetOutputInfo(AkVarList& out, std::vector<AkScoringResult>& results) const {
    out = fDerived;
    results = fvResults;
    return fStatus;
}

std::vector<std::string> AkTransformScorer::GetDerivedFields() const {
    // The names are asked for afresh on each call and may include fields that the constructor
    // skipped for lack of a variable. Without a transformation the record stays empty, and so does
    // the answer.
    ValueRecord record;
    if (fpTransformation != nullptr) (void)fpTransformation->GetDerivedVariableInfo(record, false);
    return record.Names(false);
}

void AkTransformScorer::Display(std::ostream& os) const {
    if (fpTransformation != nullptr) fpTransformation->Display(os);
}

} // namespace AkScoring_820
