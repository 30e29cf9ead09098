#ifndef PMMLCORE_OUTPUTFIELDSET_H
#define PMMLCORE_OUTPUTFIELDSET_H

#include "pmmlcore/NumericValue.h"
#include "pmmlcore/RememberedCast.h"
#include "pmmlcore/ResultField.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/ScoreResultField.h"
#include "pmmlcore/StringValue.h"

#include <xercesc/dom/DOMElement.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class BaseTranslator;
class PMMLTranslator;
class ScoreCaseRecord;
class ScoreDictionary;
class ScoreResult;
class TransformationDictionary;
class TransformVar;

/// The OutputField elements of a model's Output element, in document order, and their values
/// for a scored record:
/// - from the model's result: "predictedValue" (also when "feature" is absent),
///   "predictedDisplayValue" (the prediction's text, or the display value the model names in
///   Entities), "probability" (of the field's "value", or of the predicted
///   category without one), "standardError" and "standardDeviation";
/// - from the entities the model names for the record (Entities): "entityId", "clusterId"
///   (the winning cluster's id), "entityAffinity", "clusterAffinity" and "affinity", each of
///   the field's "rank" (1 without one); an "entityAffinity" or "clusterAffinity" with a
///   "value" is the affinity to the entity that value names (ResolveEntityValues), missing for
///   a model that names no fixed entities;
/// - "transformedValue": the field's expression (FieldRef, Apply, NormContinuous, Discretize,
///   MapValues, ...) over the record's fields, the document's derived fields and the output
///   fields before it, evaluated by the derived-field machinery;
/// - "residual", when the scored record carries the target's observed value: observed minus
///   predicted for a numeric prediction; for a classification 1 minus the probability of the
///   observed category (with the field's "value": 1 for that category observed, else 0, minus
///   its probability); missing without the observed value, without probabilities or for an
///   observed value that is none of the result's categories;
/// - every other feature ("decision", "reasonCode", "warning", "ruleValue", ...): the model
///   cannot answer it, so the field holds the system-missing number.
/// A field with "segmentId" (a MiningModel's own Output) is answered, for the features read from
/// the result, from the result of the segment of that id (ResolveSegments), and is missing for
/// a record that segment did not score.
/// A value the model cannot give for a record is the system-missing number (the empty text for
/// a text field), never an error.
class OutputFieldSet {
public:
    /// Where a field's value comes from.
    enum Source : int {
        kFromResult = 0,     // the result's prediction, probabilities, deviation
        kEntityId = 1,       // the id of the entity of the field's rank
        kEntityAffinity = 2, // the affinity of the entity of the field's rank
        kTransformed = 3,    // the field's expression
        kUnanswered = 4,     // a feature no model's result gives
        kResidual = 5        // the observed target's value against the result
    };

    /// The entityIndex of a field that names no fixed entity.
    static constexpr int kNoFixedEntity = -1;

    struct Field {
        std::string name;
        ScoreResultField::ResultFeature feature = ScoreResultField::RF_PREDICTED_VALUE;
        std::string value;  // "value": the category of a probability
        Source source = kFromResult;
        int rank = 1;        // "rank": which entity (1 the first)
        bool text = false;   // a text value (a display value, an id, a string dataType)
        bool typed = false;  // "dataType" given
        // An affinity field with a "value": the position of the entity it names among the
        // model's fixed entities; kNoFixedEntity until resolved.
        int entityIndex = kNoFixedEntity;
        std::string target;  // the field whose observed value a residual reads ("targetField", else the model's target)
        // "value" read as a number once, for the numeric categories it is compared with.
        bool valueIsNumber = false;
        double valueNumber = 0.0;
        std::string segment;    // "segmentId": the segment whose result the field reads
        int segmentIndex = -1;  // that segment's position once resolved; -1: the model's own result
    };

    /// The entities a model names for one record, best first (the tree node reached, the
    /// winning cluster, the nearest neighbours, the firing rules): ids[i] and affinities[i] of
    /// rank i + 1. The model keeps them; null or missing entries give missing values.
    struct Entities {
        const ScoreValue* const* ids = nullptr;
        const double* affinities = nullptr;
        size_t count = 0;
        // The affinity of the record to each of the model's fixed entities (the clusters), in
        // the order ResolveEntityValues was given their ids; null when the model has none.
        const double* fixedAffinities = nullptr;
        size_t fixedCount = 0;
        // The display value of the prediction when it is not the prediction's own text (a
        // cluster's name beside its id); null: "predictedDisplayValue" is the prediction's text.
        const ScoreValue* displayValue = nullptr;
    };

    OutputFieldSet();
    /// A deep copy: the copy evaluates its expressions on its own.
    OutputFieldSet(const OutputFieldSet& other);
    OutputFieldSet& operator=(const OutputFieldSet& other);
    ~OutputFieldSet();

    /// Reads the model element's child Output (nothing without one). An OutputField without a
    /// name is refused (260120); a name given twice keeps its first field. Transformed values
    /// are left missing: reading their expressions needs the document's fields (the other
    /// overload).
    void Read(const BaseTranslator& translator, const XERCES_CPP_NAMESPACE::DOMElement* modelElement);
    /// The fields a segment's expressions may read beside the MiningModel's own: the Output
    /// fields of the segment's model (and, in a chain, of the segments before it), by the
    /// segment's id.
    struct SegmentScope {
        std::string id;
        std::vector<const ScoreDictionary*> fields;
    };
    /// As above, and reads every "transformedValue" field's expression against the data
    /// dictionary, the document's derived fields (derivedDict, may be null) and the output
    /// fields before it; an expression that cannot be read throws its message. A MiningModel's
    /// field with "segmentId" is computed in that segment: its expression also reads the fields
    /// of the segment's scope (segments), which stay known to the fields after it; an id that
    /// names no segment there is refused (260153: the id, "segmentId", "OutputField").
    void Read(PMMLTranslator& translator, const XERCES_CPP_NAMESPACE::DOMElement* modelElement,
              const ScoreDictionary* dataDict, const ScoreDictionary* derivedDict,
              const std::vector<SegmentScope>& segments = {});
    /// Resolves every "entityAffinity" and "clusterAffinity" field with a "value" to one of
    /// the model's fixed entities, given their ids in order: the entity whose id is the value,
    /// else the value read as a 1-based position. A value that names none is refused (260153:
    /// the value, "value", "OutputField").
    void ResolveEntityValues(const std::vector<std::string>& entityIds);
    /// Resolves every field with "segmentId" to the segment of that id, given the segments' ids
    /// in order. An id that names no segment is refused (260153: the id, "segmentId",
    /// "OutputField").
    void ResolveSegments(const std::vector<std::string>& segmentIds);
    /// Whether a field names a segment ("segmentId").
    bool NamesSegments() const;
    /// The "segmentId" text of the first field that has one (empty for none).
    const std::string& FirstSegmentName() const;
    bool IsEmpty() const { return fvFields.empty(); }
    const std::vector<Field>& GetFields() const { return fvFields; }
    /// Whether a field asks for entities (the model then passes them to Fill).
    bool NeedsEntities() const { return fNeedsEntities; }
    /// A new dictionary owned by the caller, one ResultVar per field in order (its name and
    /// feature; a text variable for a text value, numeric otherwise); null for an empty set.
    ScoreDictionary* MakeResultDictionary() const;

    /// Writes every field's value for the scored result into target, under the field's name.
    /// record is the record the model scored (transformed values are missing without it).
    /// segments holds the result of each segment by position (null for a segment that did not
    /// score the record), segmentCount of them, for the fields resolved to a segment; without
    /// them such fields are missing. Allocates only on the first record.
    void Fill(const ScoreCaseRecord* record, const ScoreResult& result, const Entities* entities,
              ScoreResultField& target, const ScoreResult* const* segments = nullptr,
              size_t segmentCount = 0) const;
    /// Fill without record and entities.
    void Fill(const ScoreResult& result, ScoreResultField& target) const { Fill(nullptr, result, nullptr, target); }
    /// Writes every field's missing value into target (the system-missing number, the empty
    /// text for a text field): the values of a record the model could not score, so that a
    /// result reused from record to record never holds an earlier record's values beside a
    /// failure. Allocates only for names the target does not hold yet.
    void FillMissing(ScoreResultField& target) const;

private:
    // The value of a field answered by the result, into the work values.
    const ScoreValue* ResultValue(const Field& field, const ScoreResult& result) const;
    const ScoreValue* EntityValue(const Field& field, const Entities* entities) const;
    // The residual of the result against the observed value of the field's target in record.
    const ScoreValue* ResidualValue(size_t position, const ScoreCaseRecord* record, const ScoreResult& result) const;
    // Writes a field's number (text) into the value the target holds for it, found once per
    // layout of the target's values; by name where none was found.
    void WriteNumber(size_t position, double x, bool planned, ScoreResultField& target) const;
    void WriteText(size_t position, const std::string& text, bool planned, ScoreResultField& target) const;
    // Stores a field's value for the transformed values after it, in the field's own kind.
    void StoreForLater(size_t position, const ScoreValue* value) const;
    // Whether the held values found on an earlier record serve target, and finding them again
    // after its layout changed.
    bool HeldValuesServe(const ResultField* named) const;
    void RememberHeldValues(ResultField* named) const;
    // The expressions' fields in fpFields, after fpFields changed.
    void ResolveExpressions();

    std::vector<Field> fvFields;
    bool fNeedsEntities = false;
    class OverlayRecord;
    // With transformed values: clones of the data fields and the document's derived fields,
    // then one field per output field in order (the expression of a transformed value, a
    // plain field otherwise), against which the expressions were read. Null without
    // transformed values.
    std::unique_ptr<TransformationDictionary> fpFields;
    // The record the expressions read: the output values so far, then the scored record.
    std::unique_ptr<OverlayRecord> fpOverlay;
    // The expression of each transformed value in fpFields (null for the other fields).
    std::vector<TransformVar*> fvExpressions;
    // Per field, the record slot of its residual's target, resolved on the first record of a
    // layout (the record and its size it was resolved for); -1 for none.
    struct TargetSlot {
        const ScoreCaseRecord* record = nullptr;
        int size = -1;
        int slot = -1;
    };
    mutable std::vector<TargetSlot> fvTargetSlots;
    // The result's class and regression parts, cast once per class of result.
    mutable RememberedCast<ScoreClsResult, ScoreResult> fClassification;
    mutable RememberedCast<ScoreRegResult, ScoreResult> fRegression;
    // The core's named values of the target, cast once per class; the value object held for
    // each field, found in the layout fHeldLayout (0: none found).
    mutable RememberedCast<ResultField, ScoreResultField> fNamedValues;
    mutable std::uint64_t fHeldLayout = 0;
    mutable std::vector<ScoreValue*> fvHeld;
    mutable NumericValue fWorkNumber;
    mutable StringValue fWorkText;
};

} // namespace AkVelmoraScore_820

#endif
