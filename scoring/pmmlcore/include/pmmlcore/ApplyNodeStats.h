#ifndef PMMLCORE_APPLYNODESTATS_H
#define PMMLCORE_APPLYNODESTATS_H

#include "pmmlcore/ScoreValue.h"
#include "pmmlcore/TransformFunction.h"

#include <memory>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class ScoreDictVar;

/// The content of one node of an Apply tree: the function of an Apply node, the field of a
/// field node or the value of a constant node, and the node's missing-value settings. A plain
/// value class whose public members the evaluation reads directly.
///
/// The three values (`value`, `mapMissingTo`, `fieldrefMapMissingTo`) are shared, never cloned:
/// copies of the stats, and so clones of a tree, point at the same objects. Each is held by a
/// shared owner beside the pointer the evaluation reads, so the last copy to go frees it and a
/// clone stays usable after its source is destroyed. `variable` is lent by a dictionary and
/// never freed here. Write the values through the setters only, so pointer and owner agree.
class ApplyNodeStats {
public:
    using TransformFunction = TransformFunctionCodes::TransformFunction;

    /// The Apply element's "invalidValueTreatment"; IVT_NOT_GIVEN when it has none.
    enum InvalidValueTreatmentMethod : int {
        IVT_RETURN_INVALID = 0, // "returnInvalid"
        IVT_AS_IS = 1,          // "asIs"
        IVT_AS_MISSING = 2,     // "asMissing"
        IVT_NOT_GIVEN = 3
    };

    ApplyNodeStats() = default;
    ApplyNodeStats(const ApplyNodeStats&) = default;
    ApplyNodeStats& operator=(const ApplyNodeStats&) = default;
    ~ApplyNodeStats() = default;

    void SetNodeID(const std::string& id) { nodeId = id; }
    void SetConstNode(bool isConst) { constNode = isConst; }
    void SetTransformFunction(TransformFunction code) { function = code; }
    void SetParameterName(const std::string& name) { parameterName = name; }

    /// The constant's value. A raw pointer is adopted: these stats (and their copies) own it from
    /// now on, so the caller must not delete it nor hand the same object to another node through
    /// this overload (use the shared overload, or copy the stats). Setting the value already held
    /// changes nothing; null clears it.
    void SetValue(ScoreValue* v) { Adopt(v, value, fValueOwner); }
    void SetValue(std::shared_ptr<ScoreValue> v) { Share(std::move(v), value, fValueOwner); }

    /// Appends a copy of the array.
    void AddArray(const std::vector<double>& array) { arrays.push_back(array); }
    void ClearArray() { arrays.clear(); }

    /// The field node's caches, filled by the first evaluation; the variable is lent.
    void SetVariable(const ScoreDictVar* var) { variable = var; }
    void SetVarIndex(int index) { varIndex = index; }

    /// The Apply node's replacement for a missing result; adopted or shared as for SetValue.
    void SetRecodeMissValueTo(ScoreValue* v) { Adopt(v, mapMissingTo, fMapMissingOwner); }
    void SetRecodeMissValueTo(std::shared_ptr<ScoreValue> v) {
        Share(std::move(v), mapMissingTo, fMapMissingOwner);
    }
    ScoreValue* GetRecodeMissValueRep() const { return mapMissingTo; }

    void SetInvalidValueTreatmentMethod(InvalidValueTreatmentMethod method) {
        invalidTreatment = method;
    }
    InvalidValueTreatmentMethod GetInvalidValueTreatmentMethod() const { return invalidTreatment; }

    /// The field node's replacement for a missing field value; adopted or shared as for SetValue.
    void SetFieldrefRecodeMissValueTo(ScoreValue* v) {
        Adopt(v, fieldrefMapMissingTo, fFieldrefMapMissingOwner);
    }
    void SetFieldrefRecodeMissValueTo(std::shared_ptr<ScoreValue> v) {
        Share(std::move(v), fieldrefMapMissingTo, fFieldrefMapMissingOwner);
    }
    ScoreValue* GetFieldrefRecodeMissValueRep() const { return fieldrefMapMissingTo; }

    /// The shared owners, for handing a node's value to another node.
    const std::shared_ptr<ScoreValue>& GetValueOwner() const { return fValueOwner; }
    const std::shared_ptr<ScoreValue>& GetRecodeMissValueOwner() const { return fMapMissingOwner; }
    const std::shared_ptr<ScoreValue>& GetFieldrefRecodeMissValueOwner() const {
        return fFieldrefMapMissingOwner;
    }

    std::string nodeId;
    ScoreValue* value = nullptr;
    TransformFunction function = TransformFunctionCodes::TF_NONE;
    std::string parameterName;
    // The field node's caches: the evaluation fills them at the first record through the
    // read-only view a tree node gives of its stats, hence mutable.
    mutable const ScoreDictVar* variable = nullptr;
    mutable int varIndex = -1;
    bool constNode = false;
    std::vector<std::vector<double>> arrays;
    ScoreValue* mapMissingTo = nullptr;
    InvalidValueTreatmentMethod invalidTreatment = IVT_NOT_GIVEN;
    ScoreValue* fieldrefMapMissingTo = nullptr;

private:
    static void Adopt(ScoreValue* v, ScoreValue*& slot, std::shared_ptr<ScoreValue>& owner) {
        if (v != nullptr && v == owner.get()) {
            slot = v;
            return;
        }
        owner.reset(v);
        slot = v;
    }
    static void Share(std::shared_ptr<ScoreValue> v, ScoreValue*& slot,
                      std::shared_ptr<ScoreValue>& owner) {
        slot = v.get();
        owner = std::move(v);
    }

    std::shared_ptr<ScoreValue> fValueOwner;
    std::shared_ptr<ScoreValue> fMapMissingOwner;
    std::shared_ptr<ScoreValue> fFieldrefMapMissingOwner;
};

} // namespace AkVelmoraScore_820

#endif
