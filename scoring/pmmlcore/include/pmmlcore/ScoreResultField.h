#ifndef PMMLCORE_SCORERESULTFIELD_H
#define PMMLCORE_SCORERESULTFIELD_H

#include "pmmlcore/ScoreValue.h"

#include <map>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

/// The values of a model's Output fields for one scored record, by field name. Every result
/// class of the model plug-ins implements it beside ScoreResult, with ResultField's lookup and
/// update rules. An interface without data; the virtual slot order is part of the interface.
class ScoreResultField {
public:
    /// The feature of the score an Output field asks for (the PMML attribute "feature"); the
    /// codes are stored and never renumbered.
    enum ResultFeature : int {
        RF_NONE = 0,                     // no feature, or an empty one
        RF_PREDICTED_VALUE = 1,          // "predictedValue"
        RF_PREDICTED_DISPLAY_VALUE = 2,  // "predictedDisplayValue" (also "categorical")
        RF_PROBABILITY = 3,              // "probability"
        RF_RESIDUAL = 4,                 // "residual"
        RF_STANDARD_ERROR = 5,           // "standardError"
        RF_CLUSTER_ID = 6,               // "clusterId"
        RF_CLUSTER_AFFINITY = 7,         // "clusterAffinity"
        RF_ENTITY_ID = 8,                // "entityId"
        RF_ENTITY_AFFINITY = 9,          // "entityAffinity"
        RF_WARNING = 10,                 // "warning"
        RF_RULE_VALUE = 11,              // "ruleValue"
        RF_STANDARD_DEVIATION = 12       // "standardDeviation"
    };

    using ValueMap = std::map<std::string, ScoreValue*>;

    virtual ~ScoreResultField() = default;
    /// Replaces the held values by clones of the map's values under the same names (null stays
    /// null); the values held before are deleted and the caller keeps its map's values.
    virtual void SetMapResultValue(const ValueMap& values) = 0;
    /// The map of names to held values.
    virtual const ValueMap& GetMapResultValue() const = 0;
    /// The value held under name, still owned by the holder; null for an absent name or a
    /// name held with a null value.
    virtual ScoreValue* GetResultValue(const std::string& name) const = 0;
    /// Sets the held numeric value in place, or stores a new one for an absent name or a null
    /// value; false (unchanged) when name holds a value of another kind.
    virtual bool SetResultValue(const std::string& name, double x) = 0;
    /// Sets the held string value in place, or stores a new one for an absent name or a null
    /// value; false (unchanged) when name holds a value of another kind.
    virtual bool SetResultValue(const std::string& name, const std::string& text) = 0;
    /// Stores a clone of value for an absent name or a null value (the caller keeps value);
    /// else takes its number (numeric) or text (string) when the kinds are equal. False
    /// (unchanged) for a null value, a change of kind and a held date-time value.
    virtual bool SetResultValue(const std::string& name, const ScoreValue* value) = 0;
    /// 0 for every name.
    virtual int GetResultType(const std::string& name) const = 0;
    /// Stores value under an absent name and owns it from then on. For a name already present
    /// nothing changes: value is neither stored nor deleted and stays the caller's.
    virtual void AddResultField(const std::string& name, ScoreValue* value) = 0;
    /// The names in ascending byte order.
    virtual std::vector<std::string> GetResultFields() const = 0;
    /// The number of names.
    virtual int GetResultSize() const = 0;

protected:
    ScoreResultField() = default;
    ScoreResultField(const ScoreResultField&) = default;
    ScoreResultField& operator=(const ScoreResultField&) = default;
};

} // namespace AkVelmoraScore_820

#endif
