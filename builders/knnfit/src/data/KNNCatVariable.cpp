/*
 * Handles one field whose values are category codes: it decides whether a record's value is
 * missing, appends values during training and writes a single record's value in place. While
 * training it also counts the categories and notes whether a used field ever varies.
 */
#include "knnfit/data/KNNCatVariable.h"

#include "knnfit/settings/KNNSettings.h"

#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkVariable.h"

#include <algorithm>
#include <cmath>

namespace KNN_800 {

namespace {
constexpr int kNoValueSeen = -1;
}

KNNCatVariable::KNNCatVariable(const KNNSettings& settings, const AkXML_820::AkVarList& dictionary, int field)
    : fpSettings(&settings),
      fpDictionary(&dictionary),
      fCategoryCount(0),
      fField(field),
      fConstant(true),
      fUsed(false),
      fFirstValue(kNoValueSeen),
      fCaseLabel(field == settings.GetCaseLabelVar()) {
    if (const AkXML_820::IAkVariable* v = dictionary.GetVarAt(field))
        fCategoryCount = std::max(v->GetNumberOfCategories(), 0);
    fvCategoryCounts.assign(static_cast<size_t>(fCategoryCount), 0);
}

// With 3 categories the codes 0, 1 and 2 pass, while 3 and -1 do not.
bool KNNCatVariable::IsValidCode(double value) const {
    // NaN fails the range test; a fraction fails the whole-number test.
    return value >= 0.0 && value < static_cast<double>(fCategoryCount) && std::floor(value) == value;
}

bool KNNCatVariable::IsMissing(const AkCommon_820::Record& record) const {
    if (!fUsed || fCaseLabel) return false;
    return !IsValidCode(record[fField]);
}

AkCommon_820::AkStatus KNNCatVariable::InputRecord(const AkCommon_820::Record& record, std::vector<double>& values) {
    const double value = record[fField];
    // Appended even for an unused field, so each row keeps one value per field.
    values.push_back(value);
    if (!fUsed) return fStatus;
    const int code = IsValidCode(value) ? static_cast<int>(value) : kNoValueSeen;
    // For the codes 2, 2, 0 the first is remembered, the second matches and the third clears
    // fConstant.
    if (fFirstValue == kNoValueSeen && code != kNoValueSeen)
        fFirstValue = code;
    else if (code != fFirstValue)
        fConstant = false;
    // kNoValueSeen must be kept out here, as it would index outside the counts.
    if (!fCaseLabel && code != kNoValueSeen) ++fvCategoryCounts[static_cast<size_t>(code)];
    return fStatus;
}

bool KNNCatVariable::CheckAndTransform(const AkCommon_820::Record& record, std::vector<double>& out) const {
    if (IsMissing(record)) return false;
    out[static_cast<size_t>(fField)] = record[fField];
    return true;
}

} // namespace KNN_800
