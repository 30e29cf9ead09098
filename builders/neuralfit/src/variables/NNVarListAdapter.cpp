#include "neuralfit/variables/NNVarListAdapter.h"

#include "neuralfit/variables/AkVarListAdapter.h"
#include "neuralfit/variables/NNCatVar.h"
#include "statbase/variables/IAkEncoder.h"

namespace AkNeural_820 {

using AkXML_820::IAkVariable;

namespace {

// The encoder's i-th missing-value label, or the empty text when it has none there.
std::string MissingLabel(const std::vector<std::string>* labels, std::size_t i) {
    return labels != nullptr && i < labels->size() ? (*labels)[i] : std::string();
}

// Adds the encoder's interval and discrete missing numbers to the field at the index. With
// stopAtRefusal (continuous fields) the first refusal ends it and answers false; otherwise
// every value is offered and the answer is true.
bool AddNumericMissing(const AkVarAdapter& adapter, const std::vector<double>* values, NNVarList& list, int index,
                       bool stopAtRefusal) {
    double low = 0.0;
    double high = 0.0;
    if (adapter.GetMissisngInterval(low, high) && !list.SetMissingInterval(index, low, high) && stopAtRefusal) {
        return false;
    }
    if (values == nullptr) return true;
    const std::vector<std::string>* labels = adapter.GetMissValueLabels();
    for (std::size_t i = 0; i < values->size(); ++i) {
        if (!list.AddDiscreteUserMissing(index, (*values)[i], MissingLabel(labels, i)) && stopAtRefusal) return false;
    }
    return true;
}

void SetFlags(const AkVarAdapter& adapter, NNVarList& list, int index) {
    bool flag = false;
    int trueIndex = -1;
    adapter.GetBinaryFlag(flag, trueIndex);
    NNVarListAdapter::SetBinaryFlagToNNVar(index, list, flag, trueIndex);
    NNVarListAdapter::SetOrdinalToNNVar(index, list, adapter.GetOrdinalFlag());
}

// Adds the categorical field of a dictionary variable: with the encoder's values in its code
// order (and its value labels, when it has any) when it has categories, else by count with an
// empty encoder. The new index, or -1. Then, when added, the flags.
template <typename Value, typename Adapter>
int AddCategorical(const Adapter& cat, int (Adapter::*getValues)(std::vector<Value>*) const,
                   INNVariable::MeasureLevel level, const IAkVariable& variable, NNVarList& list,
                   INNVariable::VariableRole role, INNVariable::VariableStorage storage) {
    const std::string name = variable.GetVariableName();
    const std::string label = variable.GetVariableLabel();
    int index = -1;
    if (cat.DoesCatValueExist()) {
        std::vector<Value> values;
        std::vector<std::string> labels;
        (cat.*getValues)(&values);
        if (cat.GetCatLabels(labels) > 0) {
            index = list.AddCatVar(name, label, values, labels, role, storage);
        } else {
            index = list.AddCatVar(name, label, values, role, storage);
        }
    } else {
        index = list.AddCatVar(name, label, variable.GetNumberOfCategories(), level, role, storage);
    }
    if (index >= 0) SetFlags(cat, list, index);
    return index;
}

} // namespace

AkVarListAdapter::AkVarListAdapter(const AkXML_820::AkVarList& dictionary) {
    try {
        AkItemNode<AkVarAdapter>* last = nullptr;
        for (int i = 0; i < dictionary.Size(); ++i) last = fList.listInsert(last, ParseAkVar(dictionary.GetVarAt(i)));
    } catch (...) {
        fList.listClear();
        throw;
    }
}

AkVarAdapter* AkVarListAdapter::ParseAkVar(const IAkVariable* variable) {
    if (variable == nullptr) return nullptr;
    const int level = variable->GetMeasureLevel();
    if (level == IAkVariable::ContinuousLevel) {
        return new AkContinVarAdapter(static_cast<const AkXML_820::AkContVar&>(*variable));
    }
    if (level != IAkVariable::NumericCategoricalLevel && level != IAkVariable::StringCategoricalLevel) return nullptr;
    const AkXML_820::AkCatVar& cat = static_cast<const AkXML_820::AkCatVar&>(*variable);
    AkVarAdapter* adapter = level == IAkVariable::StringCategoricalLevel
                                ? static_cast<AkVarAdapter*>(new AkCateStringVarAdapter(cat))
                                : static_cast<AkVarAdapter*>(new AkCateNumVarAdapter(cat));
    // A variable that is both flag and ordinal is passed on as a flag only.
    if (cat.GetBinaryFlag()) {
        adapter->SetBinaryFlag(true, cat.GetBinaryFlagTrueIndex());
    } else if (cat.GetOrdinalFlag()) {
        adapter->SetOrdinalFlag(true);
    }
    return adapter;
}

INNVariable::VariableRole NNVarListAdapter::AkVarRole2NNVarRole(IAkVariable::VariableRole role) {
    switch (role) {
        case IAkVariable::TargetRole:
        case IAkVariable::TargetResponseRole:
            return INNVariable::OutputRole;
        case IAkVariable::UnusedRole:
        case IAkVariable::RecordIDRole:
            // Never trained on: the field keeps its position so that records still match the
            // dictionary, and occupies no unit.
            return INNVariable::UnusedRole;
        default:
            return INNVariable::InputRole;
    }
}

INNVariable::VariableStorage NNVarListAdapter::AkVarRole2NNVarStorage(IAkVariable::VariableStorage storage) {
    if (storage >= IAkVariable::IntegerStorage && storage <= IAkVariable::TimestampStorage) {
        return static_cast<INNVariable::VariableStorage>(static_cast<int>(storage));
    }
    return INNVariable::UndefinedStorage;
}

void NNVarListAdapter::SetBinaryFlagToNNVar(int index, NNVarList& list, bool flag, int trueIndex) {
    INNVariable* field = list.GetVarAt(index);
    if (field == nullptr || field->GetMeasureLevel() == INNVariable::ContinuousLevel ||
        field->GetMeasureLevel() == INNVariable::UnknownMeasureLevel) {
        return;
    }
    static_cast<NNCatVar*>(field)->SetBinaryFlag(flag, trueIndex);
}

void NNVarListAdapter::SetOrdinalToNNVar(int index, NNVarList& list, bool flag) {
    INNVariable* field = list.GetVarAt(index);
    if (field == nullptr || field->GetMeasureLevel() == INNVariable::ContinuousLevel ||
        field->GetMeasureLevel() == INNVariable::UnknownMeasureLevel) {
        return;
    }
    static_cast<NNCatVar*>(field)->SetOrdinalFlag(flag);
}

bool NNVarListAdapter::AkVarList2NNVarList(const AkXML_820::AkVarList& dictionary, NNVarList& list, double correction) {
    AkVarListAdapter adapters(dictionary);
    bool ok = true;
    const AkItemNode<AkVarAdapter>* node = adapters.GetList().First();
    for (int i = 0; i < dictionary.Size() && ok; ++i, node = node != nullptr ? node->next : nullptr) {
        const IAkVariable* variable = dictionary.GetVarAt(i);
        const AkVarAdapter* adapter = node != nullptr ? node->item : nullptr;
        if (adapter == nullptr) {
            ok = false;
            break;
        }
        const std::string name = variable->GetVariableName();
        const std::string label = variable->GetVariableLabel();
        const INNVariable::VariableRole role = AkVarRole2NNVarRole(variable->GetVariableRole());
        const INNVariable::VariableStorage storage = AkVarRole2NNVarStorage(variable->GetVariableStorage());
        int index = -1;
        if (adapter->GetMeasureLevel() == IAkVariable::ContinuousLevel) {
            const AkContinVarAdapter& cont = static_cast<const AkContinVarAdapter&>(*adapter);
            const std::pair<double, double> range = cont.GetMinMax();
            index = list.AddContVar(name, label, range.first, range.second, cont.GetMean(), cont.GetVariance(), role,
                                    storage, correction);
            ok = index >= 0 && AddNumericMissing(cont, cont.GetMissingValue(), list, index, true);
        } else if (adapter->GetMeasureLevel() == IAkVariable::NumericCategoricalLevel) {
            const AkCateNumVarAdapter& cat = static_cast<const AkCateNumVarAdapter&>(*adapter);
            index = AddCategorical(cat, &AkCateNumVarAdapter::GetCatNumValues, INNVariable::NumericCategoricalLevel,
                                   *variable, list, role, storage);
            ok = index >= 0;
            if (ok) AddNumericMissing(cat, cat.GetMissingValue(), list, index, false);
        } else {
            const AkCateStringVarAdapter& cat = static_cast<const AkCateStringVarAdapter&>(*adapter);
            index = AddCategorical(cat, &AkCateStringVarAdapter::GetCatStrValues, INNVariable::StringCategoricalLevel,
                                   *variable, list, role, storage);
            ok = index >= 0;
            if (ok) {
                double low = 0.0;
                double high = 0.0;
                // Offered as the dictionary holds it; a string field refuses an interval.
                if (cat.GetMissisngInterval(low, high)) list.SetMissingInterval(index, low, high);
                const std::vector<std::string>* texts = cat.GetMissingValue();
                const std::vector<std::string>* missLabels = cat.GetMissValueLabels();
                for (std::size_t k = 0; texts != nullptr && k < texts->size() && ok; ++k) {
                    ok = list.AddDiscreteUserMissing(index, (*texts)[k], MissingLabel(missLabels, k));
                }
            }
        }
        if (ok && variable->GetFieldFormatElement() != nullptr) {
            list.GetVarAt(index)->SetFieldFormatElement(variable->GetFieldFormatElement()->Clone());
        }
    }
    for (int i = 0; i < dictionary.Size() && ok; ++i) {
        const std::string* replacement = dictionary.GetVarAt(i)->GetMissingValueReplacement();
        if (replacement != nullptr) ok = list.SetMissingValueReplacement(i, *replacement);
    }
    list.SetWeightedCount(dictionary.GetWeightedCount());
    if (dictionary.GetFieldFormatsElement() != nullptr) {
        list.SetFieldFormatsElement(dictionary.GetFieldFormatsElement()->Clone());
    }
    return ok;
}

} // namespace AkNeural_820
