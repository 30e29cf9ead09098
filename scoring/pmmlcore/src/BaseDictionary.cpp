/*
 * Owns a set of variables keyed by name and keeps, beside the map, a list of the names in the
 * order they were added. Lookup, the variable list and the display read the map, while fvOrder
 * holds the definition order, so a change to one container has to be matched in the other. Copies
 * are deep: the copy constructor, assignment and Clone all end in CopyFrom, which expects an empty
 * dictionary.
 */
#include "pmmlcore/BaseDictionary.h"

#include <algorithm>

namespace AkVelmoraScore_820 {

BaseDictionary::BaseDictionary(const BaseDictionary& other) : ScoreDictionary(other) {
    CopyFrom(other);
}

BaseDictionary& BaseDictionary::operator=(const BaseDictionary& other) {
    if (this != &other) {
        // CopyFrom emplaces, which would keep an old variable of the same name and lose the new
        // clone, so the map has to be empty first.
        Clear();
        CopyFrom(other);
    }
    return *this;
}

BaseDictionary::~BaseDictionary() { Clear(); }

void BaseDictionary::Clear() {
    for (auto& entry : fVars) delete entry.second;
    fVars.clear();
    fvOrder.clear();
}

void BaseDictionary::CopyFrom(const BaseDictionary& other) {
    for (const auto& entry : other.fVars) fVars.emplace(entry.first, entry.second->Clone());
    fvOrder = other.fvOrder;
}

ScoreDictionary* BaseDictionary::Clone() const { return new BaseDictionary(*this); }

// On true the dictionary owns `var` and will delete it; on false the caller still owns it.
bool BaseDictionary::AddVar(const std::string& name, ScoreDictVar* var) {
    if (name.empty() || var == nullptr || fVars.count(name) != 0) return false;
    fVars.emplace(name, var);
    fvOrder.push_back(name);
    return true;
}

bool BaseDictionary::AddVar(const ScoreDictionary* other) {
    if (other == nullptr) return false;
    if (other == this) return true;
    // Into an empty dictionary this is a deep copy with the other's definition order. Names
    // already present keep their variable and place, so each name stays listed once.
    for (const std::string& name : other->GetVarNames()) {
        if (fVars.count(name) != 0) continue;
        const ScoreDictVar* var = other->GetVar(name);
        if (var == nullptr) continue;
        fVars.emplace(name, var->Clone());
        fvOrder.push_back(name);
    }
    return true;
}

bool BaseDictionary::RemoveVar(const std::string& name) {
    if (name.empty()) return false;
    auto it = fVars.find(name);
    if (it == fVars.end()) return false;
    delete it->second;
    fVars.erase(it);
    // Each name in the map stands once in fvOrder, so the search finds it; erasing at end() would
    // be undefined.
    fvOrder.erase(std::find(fvOrder.begin(), fvOrder.end(), name));
    return true;
}

const ScoreDictVar* BaseDictionary::GetVar(const std::string& name) const {
    // Through the virtual slot, so a derived dictionary's lookup answers both forms.
    return const_cast<BaseDictionary*>(this)->GetVar(name);
}

ScoreDictVar* BaseDictionary::GetVar(const std::string& name) {
    auto it = fVars.find(name);
    return it != fVars.end() ? it->second : nullptr;
}

// The pointers come in the map's order, not the definition order, and stay owned by the
// dictionary.
std::vector<ScoreDictVar*> BaseDictionary::GetScoreDictVars() const {
    std::vector<ScoreDictVar*> vars;
    vars.reserve(fVars.size());
    for (const auto& entry : fVars) vars.push_back(entry.second);
    return vars;
}

std::ostream& BaseDictionary::Display(std::ostream& out) const {
    out << "\n ############ Begin dictionary display ################ \n";
    for (const auto& entry : fVars) entry.second->Display(out);
    out << "End Of ScoreDictionary display.\n\n";
    return out;
}

} // namespace AkVelmoraScore_820
