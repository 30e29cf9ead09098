/*
 * Holds the ordered list of variables a cluster model is built on, continuous and categorical
 * mixed in the order they were added. The list creates the variable objects in its Add methods,
 * owns them through plain pointers and deletes them in its destructor, so pointers it hands out
 * last no longer than the list. Access by index is bounds checked, and the range methods act on
 * continuous entries alone.
 */
#include "clustereval/VlmClusterVarList.h"

namespace AkVelmoraScore_820 {

bool VlmContVar::operator==(const VlmClusterVar* other) const {
    // The measurement level is compared first as a quick way out; the cast then confirms the
    // actual class.
    if (other == nullptr || other->GetMeasureLevel() != ScoreDictVar::CONTINUOUS) return false;
    const auto* cont = dynamic_cast<const VlmContVar*>(other);
    // The variance must match exactly, with no tolerance, and the mean and range play no part.
    return cont != nullptr && cont->fVariance == fVariance;
}

bool VlmCatVar::operator==(const VlmClusterVar* other) const {
    if (other == nullptr || other->GetMeasureLevel() != fLevel) return false;
    const auto* cat = dynamic_cast<const VlmCatVar*>(other);
    return cat != nullptr && cat->fNumCategories == fNumCategories;
}

VlmClusterVarList::VlmClusterVarList(int capacity) {
    // Reserves room without adding variables; a negative number is kept away from the cast, which
    // would make it huge.
    if (capacity > 0) fvVars.reserve(static_cast<size_t>(capacity));
}

VlmClusterVarList::~VlmClusterVarList() {
    for (VlmClusterVar* var : fvVars) delete var;
}

void VlmClusterVarList::AddContVar(double mean, double variance) {
    fvVars.push_back(new VlmContVar(mean, variance));
    ++fNumContVar;
}

void VlmClusterVarList::AddCatVar(int numCategories, ScoreDictVar::MeasureLevel level) {
    fvVars.push_back(new VlmCatVar(numCategories, level));
    ++fNumCatVar;
}

const VlmClusterVar* VlmClusterVarList::GetVarAt(int i) const {
    return i >= 0 && i < Size() ? fvVars[static_cast<size_t>(i)] : nullptr;
}

// Checks the type code before the static cast, so null means either a bad index or a categorical
// variable.
VlmContVar* VlmClusterVarList::ContVarAt(int i) const {
    if (i < 0 || i >= Size()) return nullptr;
    VlmClusterVar* var = fvVars[static_cast<size_t>(i)];
    return var->GetType() == VlmClusterVar::kContinuousType ? static_cast<VlmContVar*>(var) : nullptr;
}

void VlmClusterVarList::SetContVarRange(int i, double min, double max) {
    VlmContVar* var = ContVarAt(i);
    if (var == nullptr) return;
    var->SetMin(min);
    var->SetMax(max);
}

void VlmClusterVarList::GetContVarRange(int i, double& min, double& max) const {
    const VlmContVar* var = ContVarAt(i);
    // The outputs keep their old values here, so callers should initialise them.
    if (var == nullptr) return;
    min = var->GetMin();
    max = var->GetMax();
}

} // namespace AkVelmoraScore_820
