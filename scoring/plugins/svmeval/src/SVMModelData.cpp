/*
 * Owns the parsed parts of an SVM model, vectors stored by id and a list of machines; a machine
 * borrows the vectors it points to, so vectors have to be added before machines can look them up.
 */
#include "svmeval/SVMModelData.h"

namespace AkVelmoraScore_820 {

SVMModelData::ST_SUPPORTVECTORMACHINE::~ST_SUPPORTVECTORMACHINE() { delete extension; }

SVMModelData::~SVMModelData() {
    for (auto& entry : fVectorDictionary) delete entry.second;
    for (ST_SUPPORTVECTORMACHINE* machine : fvMachines) delete machine;
}

void SVMModelData::AddVectorInstance(const std::string& id, const std::vector<int>& indices,
                                     const std::vector<double>& values) {
    // An empty id, lists of unequal length or an id already stored is ignored; the first vector
    // under an id stays.
    if (id.empty() || indices.size() != values.size()) return;
    if (fVectorDictionary.count(id) != 0) return;
    auto* instance = new AkSVM_700::SVMDataCase();
    instance->indices.reserve(indices.size());
    // Incoming indices count from 1 and are stored from 0: 1, 3 become 0, 2.
    for (int index : indices) instance->indices.push_back(index - 1);
    instance->values = values;
    fVectorDictionary.emplace(id, instance);
}

AkSVM_700::SVMDataCase* SVMModelData::GetVectorInstance(const std::string& id) const {
    if (id.empty()) return nullptr;
    auto found = fVectorDictionary.find(id);
    return found == fVectorDictionary.end() ? nullptr : found->second;
}

void SVMModelData::AddSupportVectorMachine(ST_SUPPORTVECTORMACHINE* machine) {
    if (machine != nullptr) fvMachines.push_back(machine);
}

} // namespace AkVelmoraScore_820
