/*
 * Turns one case into a row of numbers whose length the cluster centres must share. SetupLayout
 * fixes how many positions each field takes; Encode then has Prepare bring a cached plan up to
 * date, fetches each field's value, settles missing values and outliers, and writes normalised
 * numbers or category codes. The plan holds pointers into the model as well as record slots, so
 * setters that change what it was built from drop it, and a new revision rebuilds it. The variant
 * given to the constructor decides where values are read and how they are normalised.
 */
#include "clustereval/CentreCaseEncoder.h"

#include "CategoryCodeTable.h"

#include "clustereval/VlmClusterVarList.h"

#include "pmmlcore/FieldPrecision.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ScoreCaseRecord.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/ScoreVarStats.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/VlmMessageIds.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace AkVelmoraScore_820 {

namespace {

constexpr double kSysmis = NumericValue::gSysmisValue;
constexpr double kLargest = std::numeric_limits<double>::max();

// Writes v at pos when pos lies inside the encoded vector: a layout that the field names no
// longer match never writes past its end.
inline void Put(std::vector<double>& x, size_t pos, double v) {
    if (pos < x.size()) x[pos] = v;
}

// A continuous coordinate: a number that is not finite (NaN, or an infinity that no outlier
// treatment bounded) has no distance to any centre and is written as a missing value.
inline void PutContinuous(std::vector<double>& x, size_t pos, double v) {
    Put(x, pos, std::isfinite(v) ? v : CentreCaseEncoder::kMissingContinuousValue);
}

// A numeric value holding NaN, which stands for no number: it is treated as missing.
inline bool IsNaNNumber(const ScoreValue* value) {
    // The type is tested first, so GetDouble is asked only of a numeric value.
    return value->GetType() == ScoreValue::NUMERIC && std::isnan(value->GetDouble());
}

// The value of a record slot resolved on an earlier record, or by name when the record has no
// name index.
inline const ScoreValue* ValueIn(const ScoreCaseRecord* record, int slot, const std::string& name) {
    if (record == nullptr) return nullptr;
    // With a map, a negative slot means no value at all: the name is not tried as a second chance.
    if (record->HasMap()) return slot >= 0 ? record->Get(slot) : nullptr;
    return record->Get(name);
}

// An absent name yields the system-missing number, which Encode turns into 0.0 when it fills a
// categorical field.
double MappedValue(const std::map<std::string, double>& values, const std::string& name) {
    auto at = values.find(name);
    return at == values.end() ? kSysmis : at->second;
}

} // namespace

// What Encode needs to know of one field, worked out once per plan. The pointers are borrowed:
// name points into Plan::names and the normalisation lists belong to the model, so a plan must be
// rebuilt when either changes.
struct CentreCaseEncoder::FieldPlan {
    const ScoreDictVar* var = nullptr;
    const std::string* name = nullptr;
    bool continuous = false;
    bool flag = false;
    bool derived = false;
    int width = 0;
    int recordSlot = -1;
    int derivedSlot = -1;
    // Both fill every position of a categorical field: replacement when the case's value is
    // missing, defaultValue when it is present but not valid.
    double replacement = kSysmis;
    double defaultValue = kSysmis;
    // The codes of the field's categories.
    CategoryCodeTable categories;
    // Continuous: statistics and the field's normalisation (null beyond the lists).
    const ScoreVarStats* stats = nullptr;
    // Null slopes or intercepts make WriteContinuous write the number without normalising it; null
    // breakPoints count as an empty list of points.
    const std::vector<double>* slopes = nullptr;
    const std::vector<double>* intercepts = nullptr;
    const std::vector<double>* breakPoints = nullptr;
    ScoreDictVar::OutlierHandleMethod normOutliers = ScoreDictVar::AS_EXTREME_VALUES;
};

// The names must be in place before the fields take addresses from them, and must stay unchanged
// afterwards. Moving the owning pointer into fpPlan leaves those addresses intact.
struct CentreCaseEncoder::Plan {
    unsigned long revision = 0;
    bool built = false;
    std::vector<std::string> names;
    std::vector<FieldPlan> fields;
    bool normListsEmpty = true;
    // The record layouts the slots were resolved for.
    bool slotsResolved = false;
    // The record's size and the derived record's address stand for the layouts that the slots fit;
    // -1 is the size when there is no record.
    int recordSize = -1;
    const ScoreCaseRecord* derivedRecord = nullptr;
    std::vector<int> localSlots;
};

CentreCaseEncoder::CentreCaseEncoder(Variant variant) : fVariant(variant) {}

// Defined after Plan, because the smart pointer needs the complete type to delete it.
CentreCaseEncoder::~CentreCaseEncoder() = default;

namespace {

// The positions of a categorical field in the encoded case: one for a flag, one per indicator
// when indicators name fewer categories than the field has (a category without one sets none),
// else one per category.
int CategoricalWidth(const ClusteringModel& model, const ScoreDictVar& var) {
    if (var.IsFlagVariable()) return 1;
    const int categories = var.GetNumberOfCats();
    const auto codes = model.GetEncodingMap().find(var.GetName());
    // With 4 categories and 3 encoded ones the field takes 3 positions; with an empty encoding, or
    // one of 4 or more entries, it takes 4.
    if (codes != model.GetEncodingMap().end() && !codes->second.empty() &&
        static_cast<int>(codes->second.size()) < categories) {
        return static_cast<int>(codes->second.size());
    }
    return categories;
}

} // namespace

// Looks each name up in the data dictionary first and, unless dataDictionaryOnly is set, then in
// the transformation dictionary. The results are gathered in locals and stored at the end, so a
// name that raises an error leaves the previous layout in place, though list may already hold the
// earlier fields.
void CentreCaseEncoder::SetupLayout(const ClusteringModel& model, const std::vector<std::string>& names,
                                    bool dataDictionaryOnly, VlmClusterVarList* list) {
    const ScoreDictionary* data = model.GetDictionary();
    const ScoreDictionary* derived = dataDictionaryOnly ? nullptr : model.GetTransformationDictionary();
    std::vector<const ScoreDictVar*> vars(names.size(), nullptr);
    std::vector<int> positions;
    for (size_t i = 0; i < names.size(); ++i) {
        const ScoreDictVar* var = data != nullptr ? data->GetVar(names[i]) : nullptr;
        if (var == nullptr && derived != nullptr) var = derived->GetVar(names[i]);
        if (var == nullptr) {
            // The code after this block dereferences var, so it relies on RaiseMessage leaving the
            // method. The two calls differ in which second element the message names.
            if (dataDictionaryOnly) {
                RaiseMessage(VlmMessageId::kMissingVariableInEither, names[i], PMMLModelTags::XML_ELE_DATADICTIONARY,
                             PMMLModelTags::XML_ELE_MININGSCHEMA);
            }
            RaiseMessage(VlmMessageId::kMissingVariableInEither, names[i], PMMLModelTags::XML_ELE_DATADICTIONARY,
                         PMMLModelTags::XML_ELE_TRANSFORMATION);
        }
        vars[i] = var;
        int width = 1;
        if (var->GetMLevel() != ScoreDictVar::CONTINUOUS) {
            width = CategoricalWidth(model, *var);
            // The list receives the variable's full category count, which can be larger than the
            // width when the encoding names fewer categories.
            if (list != nullptr) list->AddCatVar(var->GetNumberOfCats(), var->GetMLevel());
        } else if (list != nullptr && var->GetVarStats() != nullptr) {
            // The list takes a variance, so the deviation is squared: 3 becomes 9.
            const double sd = var->GetVarStats()->GetStddev();
            list->AddContVar(var->GetVarStats()->GetMean(), sd * sd);
        }
        // Repeats the field's index once per position. Widths 1, 3 and 1 give 0, 1, 1, 1, 2 and
        // thus an encoded length of 5; a width of 0 adds nothing.
        positions.insert(positions.end(), static_cast<size_t>(width > 0 ? width : 0), static_cast<int>(i));
    }
    fvFieldVars = std::move(vars);
    fvPositionField = std::move(positions);
    fEncodedLength = static_cast<int>(fvPositionField.size());
    fpPlan.reset();
}

// The plan keeps a copy of each field's default and replacement, so new maps take effect only once
// the old plan is dropped.
void CentreCaseEncoder::SetCateDefaultValues(const std::map<std::string, double>& values) {
    fCateDefaultValues = values;
    fpPlan.reset();
}

void CentreCaseEncoder::SetCateReplacementValues(const std::map<std::string, double>& values) {
    fCateReplacementValues = values;
    fpPlan.reset();
}

double CentreCaseEncoder::GetCateDefaultValue(const std::string& name) const {
    return MappedValue(fCateDefaultValues, name);
}

double CentreCaseEncoder::GetCateReplacementValue(const std::string& name) const {
    return MappedValue(fCateReplacementValues, name);
}

// The plan may stay, because Encode reads this number directly whenever it sets an indicator.
void CentreCaseEncoder::SetSetEncValue(double value) { fSetEncValue = value; }

// The plan's localSlots run parallel to these names and EncodeLocal indexes both together, so a
// plan made for the old list cannot be kept.
void CentreCaseEncoder::SetClusteringFields(const std::vector<std::string>& names) {
    fvClusteringFields = names;
    fpPlan.reset();
}

void CentreCaseEncoder::SetHasLocalTransform(bool on) { fHasLocalTransform = on; }

// Has two levels of caching. A missing plan or a different revision rebuilds everything; otherwise
// the slots alone are resolved again when the record's size or the derived record's address has
// changed. Records of equal size therefore have to keep their names in the same order. The
// revision passed in must change whenever the model's lists do, since the plan points into them.
void CentreCaseEncoder::Prepare(const ClusteringModel& model, unsigned long revision, const ScoreCaseRecord* record,
                                const ScoreCaseRecord* derived) {
    if (!fpPlan || fpPlan->revision != revision) {
        auto plan = std::make_unique<Plan>();
        plan->revision = revision;
        plan->names = model.GetFieldNames();
        plan->fields.resize(plan->names.size());
        const auto& slopes = model.GetNormSlopes();
        const auto& intercepts = model.GetNormIntercepts();
        const auto& breakPoints = model.GetNormBreakPoints();
        const auto& outliers = model.GetNormOutlierMethods();
        plan->normListsEmpty = slopes.empty() || intercepts.empty();
        const ScoreDictionary* data = model.GetDictionary();
        const ScoreDictionary* derivedDictionary =
            fVariant == Variant::kKohonen ? nullptr : model.GetTransformationDictionary();
        // The normalisation lists have entries for continuous fields alone, so they are indexed by
        // a separate counter. For a continuous, a categorical and another continuous field, the
        // third one uses entry 1, not entry 2.
        size_t continuous = 0;
        for (size_t i = 0; i < plan->names.size(); ++i) {
            FieldPlan& field = plan->fields[i];
            const std::string& name = plan->names[i];
            field.name = &name;
            // The variable SetupCVL found, unless the field names were replaced since.
            const ScoreDictVar* var = i < fvFieldVars.size() ? fvFieldVars[i] : nullptr;
            if (var == nullptr || var->GetName() != name) {
                var = data != nullptr ? data->GetVar(name) : nullptr;
                if (var == nullptr && derivedDictionary != nullptr) var = derivedDictionary->GetVar(name);
            }
            field.var = var;
            if (var == nullptr) continue;
            field.continuous = var->GetMLevel() == ScoreDictVar::CONTINUOUS;
            field.flag = !field.continuous && var->IsFlagVariable();
            field.derived = var->IsDerivedVariable();
            field.width = (field.continuous || field.flag) ? 1 : CategoricalWidth(model, *var);
            field.replacement = MappedValue(fCateReplacementValues, name);
            field.defaultValue = MappedValue(fCateDefaultValues, name);
            field.stats = var->GetVarStats();
            if (field.continuous) {
                const size_t j = continuous++;
                if (j < slopes.size()) field.slopes = &slopes[j];
                if (j < intercepts.size()) field.intercepts = &intercepts[j];
                if (j < breakPoints.size()) field.breakPoints = &breakPoints[j];
                if (j < outliers.size()) field.normOutliers = outliers[j];
                continue;
            }
            auto codes = model.GetEncodingMap().find(name);
            if (codes == model.GetEncodingMap().end()) continue;
            const ScoreValueLabelSet* labels = nullptr;
            // Kohonen spells the text categories with the variable's own value labels; the other
            // variants use the label sets that the model keeps by field name.
            if (fVariant == Variant::kKohonen) {
                labels = var->GetValueLabels();
            } else {
                auto strings = model.GetStringVarCategories().find(name);
                if (strings != model.GetStringVarCategories().end()) labels = strings->second;
            }
            field.categories.Build(var, &codes->second, labels);
        }
        fpPlan = std::move(plan);
    }
    const int recordSize = record != nullptr ? record->Size() : -1;
    // A freshly built plan has slotsResolved false, so it passes through here even when the
    // records are the same as before.
    if (!fpPlan->slotsResolved || fpPlan->recordSize != recordSize || fpPlan->derivedRecord != derived) {
        ResolveSlots(record, derived);
    }
}

// Looks names up by index only in records that have a map. For the others the slots stay at -1 and
// ValueIn goes by name instead. It needs a plan, so Prepare calls it after the rebuild.
void CentreCaseEncoder::ResolveSlots(const ScoreCaseRecord* record, const ScoreCaseRecord* derived) {
    Plan& plan = *fpPlan;
    const bool recordMap = record != nullptr && record->HasMap();
    const bool derivedMap = derived != nullptr && derived->HasMap();
    for (FieldPlan& field : plan.fields) {
        field.recordSlot = recordMap ? record->GetIndex(*field.name) : -1;
        field.derivedSlot = derivedMap ? derived->GetIndex(*field.name) : -1;
    }
    plan.localSlots.assign(fvClusteringFields.size(), -1);
    for (size_t i = 0; i < fvClusteringFields.size(); ++i) {
        if (derivedMap) plan.localSlots[i] = derived->GetIndex(fvClusteringFields[i]);
    }
    plan.slotsResolved = true;
    plan.recordSize = record != nullptr ? record->Size() : -1;
    plan.derivedRecord = derived;
}

// Kohonen reads the case record and nothing else. The other variants skip that record for a
// derived variable, and use the derived record also as a fallback for a plain variable that the
// case record lacks.
const ScoreValue* CentreCaseEncoder::FieldValue(const FieldPlan& field, const ScoreCaseRecord* record,
                                                const ScoreCaseRecord* derived) const {
    if (fVariant == Variant::kKohonen) return ValueIn(record, field.recordSlot, *field.name);
    const ScoreValue* value = nullptr;
    if (!field.derived) value = ValueIn(record, field.recordSlot, *field.name);
    if (value == nullptr) value = ValueIn(derived, field.derivedSlot, *field.name);
    return value;
}

int CentreCaseEncoder::CategoryCode(const FieldPlan& field, const ScoreValue* value) const {
    return field.categories.Code(field.var, value);
}

// Applies the line of the segment that holds y. Segments include both ends and the first match
// wins, so with points 0, 10, 20 a y of 10 uses segment 0 and 15 uses segment 1. Values beyond the
// points extend the first or last segment. The caller must make sure that slopes and intercepts
// are both non-null and not empty.
double CentreCaseEncoder::Segment(const FieldPlan& field, double y) const {
    const std::vector<double>& slopes = *field.slopes;
    const std::vector<double>& intercepts = *field.intercepts;
    const size_t segments = std::min(slopes.size(), intercepts.size());
    size_t s = 0;
    if (slopes.size() > 1) {
        static const std::vector<double> kNoPoints;
        const std::vector<double>& points = field.breakPoints != nullptr ? *field.breakPoints : kNoPoints;
        const long n = static_cast<long>(points.size());
        // The last segment is the default, which is why the loop below can stop one segment short
        // of it. With fewer than two points this is negative and becomes segment 0.
        long chosen = n - 2;
        if (n >= 1 && y < points[0]) {
            chosen = 0;
        } else if (n >= 1 && y > points[static_cast<size_t>(n - 1)]) {
            chosen = n - 2;
        } else {
            for (long t = 0; t <= n - 3; ++t) {
                if (points[static_cast<size_t>(t)] <= y && y <= points[static_cast<size_t>(t + 1)]) {
                    chosen = t;
                    break;
                }
            }
        }
        s = chosen > 0 ? static_cast<size_t>(chosen) : 0;
    }
    // There may be more segments between the points than slopes or intercepts; the last complete
    // pair then serves. This also needs segments to be at least 1, or the subtraction would wrap
    // around.
    if (s >= segments) s = segments - 1;
    return slopes[s] * y + intercepts[s];
}

// Writes one continuous coordinate by the variant's rule, or y itself when the field has no usable
// slopes and intercepts. This is where the break points act as limits; the limits from the
// variable's statistics have been dealt with in Encode before.
void CentreCaseEncoder::WriteContinuous(const FieldPlan& field, double y, std::vector<double>& x, size_t pos) const {
    const bool normalises = !fpPlan->normListsEmpty && field.slopes != nullptr && field.intercepts != nullptr &&
                            !field.slopes->empty() && !field.intercepts->empty();
    if (!normalises) {
        PutContinuous(x, pos, y);
        return;
    }
    static const std::vector<double> kNoPoints;
    const std::vector<double>& points = field.breakPoints != nullptr ? *field.breakPoints : kNoPoints;
    if (fVariant == Variant::kKMeans) {
        // Fewer than two points span no range, so the limits are opened to the largest finite
        // numbers and finite values are never outliers here.
        const double lo = points.size() >= 2 ? points.front() : -kLargest;
        const double hi = points.size() >= 2 ? points.back() : kLargest;
        if (y < lo || y > hi) {
            if (field.normOutliers == ScoreDictVar::AS_EXTREME_VALUES) {
                // The normalised value of the nearest end point.
                PutContinuous(x, pos, Segment(field, y > hi ? hi : lo));
                return;
            }
            if (field.normOutliers == ScoreDictVar::AS_MISSING_VALUES) {
                const ScoreValue* replacement = field.stats != nullptr ? field.stats->GetMissingReplacement() : nullptr;
                if (replacement == nullptr || replacement->IsSystemMissingValue()) {
                    Put(x, pos, kMissingContinuousValue);
                    return;
                }
                // The replacement is normalised like an ordinary value and is not held against the
                // limits a second time. An outlier under any other method also goes on to Segment,
                // which extends the end segment to it.
                y = replacement->GetDouble();
            }
        }
        PutContinuous(x, pos, Segment(field, y));
        return;
    }
    // Standard and Kohonen: a value outside the points stays as it is; every result is clamped
    // to the range of the centres.
    const bool outside = !points.empty() && (y < points.front() || y > points.back());
    double result = outside ? y : Segment(field, y);
    // With points 0 and 10 and a slope of 0.1, a y of 12 skips the segment and is cut to 1.0,
    // while 4 gives 0.4. NaN fails both comparisons and reaches PutContinuous, which writes it as
    // missing.
    if (result > 1.0) {
        result = 1.0;
    } else if (result < 0.0) {
        result = 0.0;
    }
    PutContinuous(x, pos, result);
}

// Copies the clustering fields from the derived record in their listed order, one position each,
// with no normalisation. If the encoded vector is longer than the list, the remaining positions
// keep the 0.0 that Encode gave them; a null derived record makes each listed coordinate missing.
bool CentreCaseEncoder::EncodeLocal(const ScoreCaseRecord* derived, std::vector<double>& x) const {
    const size_t count = std::min(fvClusteringFields.size(), x.size());
    for (size_t i = 0; i < count; ++i) {
        const ScoreValue* value = ValueIn(derived, fpPlan->localSlots[i], fvClusteringFields[i]);
        x[i] = (value == nullptr || value->IsSystemMissingValue() || !std::isfinite(value->GetDouble()))
                   ? kMissingContinuousValue
                   : value->GetDouble();
    }
    return true;
}

// Returns false only in the Standard variant, when a field's value is absent, not valid or NaN; x
// is then filled only up to that field and must not be used. SetupLayout has to run first, since
// it sets the length of x.
bool CentreCaseEncoder::Encode(const ClusteringModel& model, unsigned long revision, const ScoreCaseRecord* record,
                               const ScoreCaseRecord* derived, std::vector<double>& x) {
    Prepare(model, revision, record, derived);
    // Clears the previous case's numbers. The category branches below write just the positions
    // they set and count on 0.0 in the others.
    x.assign(static_cast<size_t>(fEncodedLength), 0.0);
    if (fVariant == Variant::kKMeans && fHasLocalTransform) return EncodeLocal(derived, x);

    const bool standard = fVariant == Variant::kStandard;
    const bool kohonen = fVariant == Variant::kKohonen;
    size_t pos = 0;
    for (const FieldPlan& field : fpPlan->fields) {
        const ScoreDictVar* var = field.var;
        if (var == nullptr) continue;
        const ScoreValue* value = FieldValue(field, record, derived);
        if (standard) {
            if (value == nullptr || !var->IsValidValue(value) || IsNaNNumber(value)) return false;
            // Given a derived record, Standard takes each field's number as its coordinate, with
            // one position per field and neither category codes nor segments.
            if (derived != nullptr) {
                PutContinuous(x, pos++, AsFieldNumber(*var, value->GetDouble()));
                continue;
            }
        }

        bool missing = value == nullptr || var->IsMissingValue(value) || IsNaNNumber(value);
        // The statistics' range is tested before any normalisation. Treating an outlier as missing
        // sends it through the replacement step below; a method other than the two handled here
        // leaves the value as it is.
        if (!missing && field.continuous && field.stats != nullptr) {
            const double x0 = AsFieldNumber(*var, value->GetDouble());
            const double lo = field.stats->GetMin();
            const double hi = field.stats->GetMax();
            if (lo > x0 || x0 > hi) {
                const ScoreDictVar::OutlierHandleMethod method = var->GetOutlierHandleMethod();
                if (method == ScoreDictVar::AS_MISSING_VALUES) {
                    missing = true;
                } else if (method == ScoreDictVar::AS_EXTREME_VALUES) {
                    // With a range of 10 to 50, a value of 60 is written as 1.0 and 5 as 0.0, the
                    // ends of the normalised range, so WriteContinuous is skipped.
                    Put(x, pos++, x0 < lo ? 0.0 : 1.0);
                    continue;
                }
            }
        }

        if (!field.continuous) {
            const size_t n = static_cast<size_t>(field.width > 0 ? field.width : 0);
            if (missing || !var->IsValidValue(value)) {
                // The same number goes to all of the field's positions: a width of 3 and a
                // replacement of 0.25 give 0.25 three times. Without a configured number they are
                // 0.0.
                const double r = missing ? field.replacement : field.defaultValue;
                const double written = NumericValue::IsSystemMissingValue(r) ? 0.0 : r;
                for (size_t i = 0; i < n; ++i) Put(x, pos + i, written);
                pos += n;
                continue;
            }
            const int k = CategoryCode(field, value);
            if (field.flag) {
                // A flag holds its code as a number in a single position. An unknown category has
                // code -1, which Kohonen writes as such and the other variants as 0.0.
                Put(x, pos++, (k == -1 && !kohonen) ? 0.0 : static_cast<double>(k));
                continue;
            }
            // Code 1 in a field of width 3 sets the second of its positions. A code of -1 or
            // beyond the width sets none, yet pos still advances by the full width so that later
            // fields stay aligned.
            if (k >= 0 && static_cast<size_t>(k) < n) Put(x, pos + static_cast<size_t>(k), kohonen ? 1.0 : fSetEncValue);
            pos += n;
            continue;
        }

        double y = 0.0;
        if (missing) {
            // A replacement from the statistics passes through WriteContinuous like a measured
            // value, so it is given in the field's own units: 5 with a slope of 0.1 and intercept
            // 0 becomes 0.5. It skips the range test above.
            const ScoreValue* replacement = field.stats != nullptr ? field.stats->GetMissingReplacement() : nullptr;
            if (replacement == nullptr || replacement->IsSystemMissingValue()) {
                Put(x, pos++, kMissingContinuousValue);
                continue;
            }
            y = replacement->GetDouble();
        } else {
            y = value->GetDouble();
        }
        // A float field's number is the single-precision number it holds.
        WriteContinuous(field, AsFieldNumber(*var, y), x, pos++);
    }
    return true;
}

CentreModelImp::~CentreModelImp() { delete fpVarList; }

// Takes ownership of list and deletes the one held before. Passing the list already held must not
// delete it, hence the comparison.
void CentreModelImp::SetVarList(VlmClusterVarList* list) {
    if (list != fpVarList) delete fpVarList;
    fpVarList = list;
}

void CentreModelImp::SetupLayout(CentreCaseEncoder& encoder, const ClusteringModel& model,
                                 const std::vector<std::string>& names) {
    auto* list = new VlmClusterVarList(1);
    // The list is handed over before it is filled, so that it already has an owner if the
    // encoder's SetupLayout raises an error.
    SetVarList(list);
    encoder.SetupLayout(model, names, false, list);
}

// Each centre must have one number per encoded position; for a layout of length 5, a centre of 4
// raises an error that names both lengths.
void CheckCentreLengths(const std::vector<std::vector<double>>& centres, int encodedLength) {
    for (const std::vector<double>& centre : centres) {
        if (static_cast<long>(centre.size()) != encodedLength) {
            RaiseMessage(VlmMessageId::kArraySizeNotCategoryCount, std::to_string(centre.size()),
                         PMMLModelTags::XML_ATT_NUMBEROFCLUSTERS, std::to_string(encodedLength));
        }
    }
}

void DisplayFieldNames(std::ostream& out, const std::vector<std::string>& names) {
    out << "Predictor Variable Name:\n";
    for (size_t i = 0; i < names.size(); ++i) {
        out << names[i] << "; ";
        if ((i + 1) % 10 == 0) out << "\n";
    }
}

void DisplayCentre(std::ostream& out, const std::vector<double>& centre) {
    for (double value : centre) out << value << "   ";
    out << "\n";
}

} // namespace AkVelmoraScore_820
