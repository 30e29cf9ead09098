/*
 * Looks up the category number of a value, with -1 for none. Build prepares the entries for one
 * variable and Code searches them, so both must be given the same variable. The codes map and the
 * label values are kept by pointer and have to outlive the table.
 */
#include "CategoryCodeTable.h"

#include "pmmlcore/NumericCategoryKey.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"

#include <cmath>

namespace AkVelmoraScore_820 {

void CategoryCodeTable::Build(const ScoreDictVar* var, const ClusteringModel::CategoryCodes* codes,
                              const ScoreValueLabelSet* labels) {
    fpCodes = codes;
    fvNumericCodes.clear();
    fvLabelCodes.clear();
    if (codes == nullptr || var == nullptr) return;
    if (var->GetVarType() != ScoreDictVar::kNUMERIC_VAR) {
        if (labels == nullptr) return;
        for (const ScoreValueLabel* label : labels->GetAllValueLabels()) {
            const ScoreValue* value = label != nullptr ? label->GetValue() : nullptr;
            if (value == nullptr) continue;
            auto code = codes->find(CategoryKey(*value));
            // A label without a code is kept with -1, so a value equal to it ends the search
            // there.
            fvLabelCodes.emplace_back(value, code == codes->end() ? -1 : code->second);
        }
        return;
    }
    for (const auto& entry : *codes) {
        const double number = NumericValue(entry.first).GetDouble();
        // Keeps only keys that their own number formats back to exactly.
        if (NumericCategoryKey(number) == entry.first) fvNumericCodes.emplace_back(number, entry.second);
    }
}

int CategoryCodeTable::Code(const ScoreDictVar* var, const ScoreValue* value) const {
    if (fpCodes == nullptr || value == nullptr) return -1;
    if (var->GetVarType() != ScoreDictVar::kNUMERIC_VAR) {
        const bool noSpaceTrim = var->GetNoSpaceTrim();
        const bool emptyStringOK = var->GetEmptyStringOK();
        for (const auto& label : fvLabelCodes) {
            if (label.first->Equal(value, noSpaceTrim, emptyStringOK)) return label.second;
        }
        return -1;
    }
    if (value->GetType() == ScoreValue::NUMERIC) {
        const double number = value->GetDouble();
        for (const auto& code : fvNumericCodes) {
            // 0.0 and -0.0 compare equal, so the sign bit is needed to keep them apart.
            if (code.first == number && std::signbit(code.first) == std::signbit(number)) return code.second;
        }
        return -1;
    }
    // A value that is not numeric, given for a numeric variable, is matched by its key text.
    auto code = fpCodes->find(CategoryKey(*value));
    return code == fpCodes->end() ? -1 : code->second;
}

} // namespace AkVelmoraScore_820
