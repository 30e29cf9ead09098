#include "statbase/variables/AkVarList.h"

#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkContVar.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/variables/AkWeightVar.h"
#include "statbase/xml/SaveXML.h"

#include <algorithm>
#include <memory>

namespace AkXML_820 {

namespace {

using Var = IAkVariable;

// Owns entries while a list is being built, so that nothing leaks when building fails.
struct EntryVector {
    std::vector<IAkVariable*> entries;
    EntryVector() = default;
    EntryVector(const EntryVector&) = delete;
    EntryVector& operator=(const EntryVector&) = delete;
    ~EntryVector() {
        for (IAkVariable* v : entries) delete v;
    }
};

} // namespace

AkVarList::AkVarList() = default;

AkVarList::AkVarList(const AkVarList& other)
    : m_nCont(other.m_nCont),
      m_nCat(other.m_nCat),
      m_target(other.m_target),
      m_firstResponse(other.m_firstResponse),
      m_weight(other.m_weight),
      m_listwise(other.m_listwise),
      m_unweighted(other.m_unweighted),
      m_weighted(other.m_weighted),
      m_dropped(other.m_dropped),
      m_badWeight(other.m_badWeight),
      m_weightedDropped(other.m_weightedDropped),
      m_responses(other.m_responses) {
    EntryVector copies;
    copies.entries.reserve(other.m_vars.size());
    for (const IAkVariable* v : other.m_vars) {
        copies.entries.push_back(v != nullptr ? v->Clone() : nullptr);
    }
    std::unique_ptr<XMLElement> formats(other.m_fieldFormats != nullptr
                                            ? other.m_fieldFormats->Clone()
                                            : nullptr);
    m_vars.swap(copies.entries);
    m_fieldFormats = formats.release();
}

AkVarList& AkVarList::operator=(const AkVarList& other) {
    if (this != &other) {
        AkVarList copy(other);
        m_vars.swap(copy.m_vars);
        std::swap(m_fieldFormats, copy.m_fieldFormats);
        m_responses.swap(copy.m_responses);
        m_nCont = copy.m_nCont;
        m_nCat = copy.m_nCat;
        m_target = copy.m_target;
        m_firstResponse = copy.m_firstResponse;
        m_weight = copy.m_weight;
        m_listwise = copy.m_listwise;
        m_unweighted = copy.m_unweighted;
        m_weighted = copy.m_weighted;
        m_dropped = copy.m_dropped;
        m_badWeight = copy.m_badWeight;
        m_weightedDropped = copy.m_weightedDropped;
    }
    return *this;
}

AkVarList::~AkVarList() {
    DeleteEntries();
    delete m_fieldFormats;
}

void AkVarList::DeleteEntries() {
    for (IAkVariable* v : m_vars) delete v;
    m_vars.clear();
}

// ---------------------------------------------------------------- adding

int AkVarList::Append(IAkVariable* variable) {
    std::unique_ptr<IAkVariable> owned(variable);
    const std::string name = owned->GetVariableName();
    if (name.empty() || FindVariable(name) != -1) return -1;
    m_vars.push_back(owned.get());
    owned.release();
    const int index = Size() - 1;
    if (variable->GetMeasureLevel() == Var::ContinuousLevel) {
        ++m_nCont;
    } else {
        ++m_nCat;
    }
    const VariableRole role = variable->GetVariableRole();
    if (role == Var::TargetResponseRole) {
        AddResponseVariable(index);
    } else if (role == Var::TargetRole) {
        m_target = index;
    }
    return index;
}

int AkVarList::AddContVar(const std::string& name, const std::string& label, VariableRole role) {
    if (name.empty() || FindVariable(name) != -1) return -1;
    return Append(new AkContVar(name, label, role));
}

int AkVarList::AddContVar(const std::string& name, const std::string& label, double min,
                          double max, VariableRole role, bool binning, int nBins) {
    if (name.empty() || FindVariable(name) != -1) return -1;
    return Append(new AkContVar(name, label, min, max, role, binning, nBins));
}

int AkVarList::AddContVar(const std::string& name, const std::string& label,
                          const std::vector<double>& cutpoints, bool binning,
                          VariableRole role) {
    if (name.empty() || FindVariable(name) != -1) return -1;
    return Append(new AkContVar(name, label, cutpoints, binning, role));
}

int AkVarList::AddContVar(const std::string& name, const std::string& label, double min,
                          double max, const std::vector<double>& cutpoints, bool binning,
                          VariableRole role) {
    if (name.empty() || FindVariable(name) != -1) return -1;
    return Append(new AkContVar(name, label, min, max, cutpoints, binning, role));
}

int AkVarList::AddCatVar(const std::string& name, const std::string& label, int nCategories,
                         MeasureLevel level, VariableRole role) {
    if (name.empty() || FindVariable(name) != -1) return -1;
    return Append(new AkCatVar(name, label, nCategories, level, role, false));
}

int AkVarList::AddCatVar(const std::string& name, const std::string& label,
                         const std::vector<double>& values, VariableRole role) {
    if (name.empty() || FindVariable(name) != -1) return -1;
    auto v = std::make_unique<AkCatVar>(name, label, static_cast<int>(values.size()),
                                        Var::NumericCategoricalLevel, role, false);
    for (double x : values) v->GetEncoder()->Encode(x);
    return Append(v.release());
}

int AkVarList::AddCatVar(const std::string& name, const std::string& label,
                         const std::vector<double>& values, const std::vector<double>& weights,
                         VariableRole role) {
    if (name.empty() || FindVariable(name) != -1) return -1;
    auto v = std::make_unique<AkCatVar>(name, label, weights, static_cast<int>(values.size()),
                                        Var::NumericCategoricalLevel, role, false);
    for (double x : values) v->GetEncoder()->Encode(x);
    return Append(v.release());
}

int AkVarList::AddCatVar(const std::string& name, const std::string& label,
                         const std::vector<std::string>& values, VariableRole role) {
    if (name.empty() || FindVariable(name) != -1) return -1;
    auto v = std::make_unique<AkCatVar>(name, label, static_cast<int>(values.size()),
                                        Var::StringCategoricalLevel, role, false);
    for (const std::string& x : values) v->GetEncoder()->Encode(x);
    return Append(v.release());
}

int AkVarList::AddCatVar(const std::string& name, const std::string& label,
                         const std::vector<std::string>& values,
                         const std::vector<double>& weights, VariableRole role) {
    if (name.empty() || FindVariable(name) != -1) return -1;
    auto v = std::make_unique<AkCatVar>(name, label, weights, static_cast<int>(values.size()),
                                        Var::StringCategoricalLevel, role, false);
    for (const std::string& x : values) v->GetEncoder()->Encode(x);
    return Append(v.release());
}

int AkVarList::AddCatVar(const std::string& name, const std::string& label,
                         const std::vector<double>& values,
                         const std::vector<std::string>& labels, VariableRole role) {
    const int index = AddCatVar(name, label, values, role);
    if (index != -1) m_vars[static_cast<std::size_t>(index)]->GetEncoder()->SetValueLabels(labels);
    return index;
}

int AkVarList::AddCatVar(const std::string& name, const std::string& label,
                         const std::vector<double>& values, const std::vector<double>& weights,
                         const std::vector<std::string>& labels, VariableRole role) {
    const int index = AddCatVar(name, label, values, weights, role);
    if (index != -1) m_vars[static_cast<std::size_t>(index)]->GetEncoder()->SetValueLabels(labels);
    return index;
}

int AkVarList::AddCatVar(const std::string& name, const std::string& label,
                         const std::vector<std::string>& values,
                         const std::vector<std::string>& labels, VariableRole role) {
    const int index = AddCatVar(name, label, values, role);
    if (index != -1) m_vars[static_cast<std::size_t>(index)]->GetEncoder()->SetValueLabels(labels);
    return index;
}

int AkVarList::AddCatVar(const std::string& name, const std::string& label,
                         const std::vector<std::string>& values,
                         const std::vector<double>& weights,
                         const std::vector<std::string>& labels, VariableRole role) {
    const int index = AddCatVar(name, label, values, weights, role);
    if (index != -1) m_vars[static_cast<std::size_t>(index)]->GetEncoder()->SetValueLabels(labels);
    return index;
}

int AkVarList::PlaceWeight(IAkVariable* weight) {
    std::unique_ptr<IAkVariable> owned(weight);
    if (m_weight < 0) {
        m_vars.push_back(owned.get());
        owned.release();
        m_weight = Size() - 1;
    } else {
        delete m_vars[static_cast<std::size_t>(m_weight)];
        m_vars[static_cast<std::size_t>(m_weight)] = owned.release();
    }
    return m_weight;
}

int AkVarList::SetWeightVar(const std::string& name, const std::string& label,
                            IAkVariable::WRoundingOption option) {
    return PlaceWeight(new AkWeightVar(name, label, option));
}

int AkVarList::AddNewVar(const IAkVariable* variable) {
    if (variable == nullptr) return -1;
    if (FindVariable(variable->GetVariableName()) != -1) return -1;
    switch (variable->GetMeasureLevel()) {
    case Var::ContinuousLevel:
    case Var::NumericCategoricalLevel:
    case Var::StringCategoricalLevel: {
        // Appended without the empty-name check of the add operations.
        std::unique_ptr<IAkVariable> copy(variable->Clone());
        m_vars.push_back(copy.get());
        IAkVariable* added = copy.release();
        const int index = Size() - 1;
        if (added->GetMeasureLevel() == Var::ContinuousLevel) {
            ++m_nCont;
        } else {
            ++m_nCat;
        }
        if (added->GetVariableRole() == Var::TargetResponseRole) {
            AddResponseVariable(index);
        } else if (added->GetVariableRole() == Var::TargetRole) {
            m_target = index;
        }
        return index;
    }
    case Var::FrequencyWeightLevel:
        return PlaceWeight(variable->Clone());
    default:
        return -1;
    }
}

bool AkVarList::AddResponseVariable(int i) {
    if (m_vars.empty() || i < 0 || i >= Size()) return false;
    if (m_firstResponse == -1 && m_responses.empty()) m_firstResponse = i;
    m_responses.push_back(i);
    return true;
}

// ---------------------------------------------------------------- looking up

int AkVarList::FindVariable(const std::string& name) const {
    for (std::size_t i = 0; i < m_vars.size(); ++i) {
        if (m_vars[i] != nullptr && m_vars[i]->GetVariableName() == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

IAkVariable* AkVarList::GetVarAt(int i) {
    return i >= 0 && i < Size() ? m_vars[static_cast<std::size_t>(i)] : nullptr;
}

const IAkVariable* AkVarList::GetVarAt(int i) const {
    return i >= 0 && i < Size() ? m_vars[static_cast<std::size_t>(i)] : nullptr;
}

IAkVariable* AkVarList::GetVariable(const std::string& name) {
    return GetVarAt(FindVariable(name));
}

const IAkVariable* AkVarList::GetVariable(const std::string& name) const {
    return GetVarAt(FindVariable(name));
}

IAkEncoder* AkVarList::GetEncoderAt(int i) {
    IAkVariable* v = GetVarAt(i);
    return v != nullptr ? v->GetEncoder() : nullptr;
}

const IAkEncoder* AkVarList::GetEncoderAt(int i) const {
    const IAkVariable* v = GetVarAt(i);
    return v != nullptr ? v->GetEncoder() : nullptr;
}

AkVarList::VariableRole AkVarList::GetVariableRole(int i) const {
    const IAkVariable* v = GetVarAt(i);
    return v != nullptr ? v->GetVariableRole() : Var::UndefinedRole;
}

int AkVarList::GetNumInputVars() const {
    return static_cast<int>(std::count_if(m_vars.begin(), m_vars.end(), [](const IAkVariable* v) {
        return v != nullptr && v->GetVariableRole() == Var::InputRole;
    }));
}

int AkVarList::GetNumPossibleInputVars() const {
    return static_cast<int>(std::count_if(m_vars.begin(), m_vars.end(), [](const IAkVariable* v) {
        return v != nullptr && v->GetVariableRole() == Var::PossibleInputRole;
    }));
}

std::vector<int> AkVarList::GetNInputCats() const {
    std::vector<int> counts;
    for (const IAkVariable* v : m_vars) {
        if (v != nullptr && v->GetVariableRole() == Var::InputRole) {
            counts.push_back(v->GetNumberOfCategories());
        }
    }
    return counts;
}

void AkVarList::GetVarNames(std::vector<std::string>& inputs,
                            std::vector<std::string>& responses) const {
    inputs.clear();
    responses.clear();
    for (const IAkVariable* v : m_vars) {
        if (v == nullptr) continue;
        if (v->GetVariableRole() == Var::InputRole) {
            inputs.push_back(v->GetVariableName());
        } else if (v->GetVariableRole() == Var::TargetResponseRole) {
            responses.push_back(v->GetVariableName());
        }
    }
}

// ---------------------------------------------------------------- changing

bool AkVarList::SetVariableRole(int i, VariableRole role) {
    if (i < 0 || i >= Size()) return false;
    IAkVariable* v = m_vars[static_cast<std::size_t>(i)];
    if (role == Var::TargetResponseRole) {
        ChangeVariableRole(true, i);
    } else {
        // The response list holds exactly the fields given the response role through the
        // list, so a field that leaves the role leaves the list.
        ChangeVariableRole(false, i);
        if (role == Var::TargetRole) {
            if (m_target < 0) m_target = i;
        } else if (v->GetVariableRole() == Var::TargetRole && m_target == i) {
            m_target = -1;
        }
    }
    v->SetVariableRole(role);
    return true;
}

bool AkVarList::ChangeVariableRole(bool add, int i) {
    if (m_vars.empty() || i < 0 || i >= Size()) return false;
    auto it = std::find(m_responses.begin(), m_responses.end(), i);
    bool removed = false;
    if (add && it == m_responses.end()) {
        m_responses.push_back(i);
    } else if (!add && it != m_responses.end()) {
        m_responses.erase(it);
        removed = true;
    }
    if (m_responses.empty()) {
        m_firstResponse = -1;
    } else if (m_firstResponse == -1 || (removed && m_firstResponse == i)) {
        m_firstResponse = m_responses.front();
    }
    return false;
}

void AkVarList::DropResponse(int i) {
    if (m_firstResponse == -1 || m_responses.empty()) return;
    auto it = std::find(m_responses.begin(), m_responses.end(), i);
    if (it != m_responses.end()) m_responses.erase(it);
    if (m_responses.empty()) {
        m_firstResponse = -1;
        return;
    }
    for (int& r : m_responses) {
        if (r > i) --r;
    }
    if (m_firstResponse == i) {
        m_firstResponse = m_responses.front();
    } else if (m_firstResponse > i) {
        --m_firstResponse;
    }
}

bool AkVarList::RemoveResponseVariable(int i) {
    if (m_vars.empty() || i < 0 || i > Size()) return false;
    DropResponse(i);
    return true;
}

bool AkVarList::RemoveVar(int i) {
    if (i < 0 || i >= Size()) return false;
    IAkVariable* v = m_vars[static_cast<std::size_t>(i)];
    const MeasureLevel level = v->GetMeasureLevel();
    const VariableRole role = v->GetVariableRole();
    delete v;
    m_vars.erase(m_vars.begin() + i);

    if (level == Var::ContinuousLevel) {
        --m_nCont;
    } else if (i != m_weight) {
        --m_nCat;  // a categorical target counts like any other categorical field
    }
    if (role == Var::TargetRole || m_target == i) {
        m_target = -1;
    } else if (m_target > i) {
        --m_target;
    }
    // Also when the list has just become empty: no index may stay behind.
    DropResponse(i);
    if (m_weight == i) {
        m_weight = -1;
    } else if (m_weight > i) {
        --m_weight;
    }
    return true;
}

bool AkVarList::RemoveVar(std::string name) {
    const int i = FindVariable(name);
    return i != -1 && RemoveVar(i);
}

bool AkVarList::ChangeTargetEncoder(IAkEncoder* encoder) {
    if (encoder == nullptr) return false;
    const IAkEncoder::EncoderType type = encoder->GetEncoderType();
    if (type != IAkEncoder::CatNumEncoderType && type != IAkEncoder::StringEncoderType) {
        return false;
    }
    if (encoder->GetNumberOfCategories() < 1) return false;
    auto* target = dynamic_cast<AkCatVar*>(GetVarAt(m_target));
    if (target == nullptr) return false;
    target->ChangeEncoder(encoder);
    return true;
}

bool AkVarList::SetMissingValueReplacement(int i, const std::string& text) {
    IAkVariable* v = GetVarAt(i);
    if (v == nullptr) return false;
    v->SetMissingValueReplacement(text);
    return true;
}

int AkVarList::UpdateNumbersOfCategories() {
    int sum = 0;
    for (IAkVariable* v : m_vars) {
        if (v != nullptr) sum += v->UpdateNumberOfCategories();
    }
    return sum;
}

void AkVarList::SetFieldFormatsElement(XMLElement* element) {
    if (element == m_fieldFormats) return;
    delete m_fieldFormats;
    m_fieldFormats = element;
}

// ---------------------------------------------------------------- savexml

int AkVarList::WriteObjectXML(std::ostream& out, int depth) const {
    XMLObj obj("AkVarList", depth);
    obj.StartObj(out);
    obj.WriteSubElement(out, Size());
    int lines = 2;
    for (const IAkVariable* v : m_vars) {
        obj.WriteSubElement(out, static_cast<int>(v->GetMeasureLevel()));
        lines += 1 + v->WriteObjectXML(out, depth + 1);
    }
    obj.WriteSubElement(out, m_nCont);
    obj.WriteSubElement(out, m_nCat);
    obj.WriteSubElement(out, m_target);
    obj.WriteSubElement(out, m_firstResponse);
    obj.EndObj(out);
    return lines + 5;
}

int AkVarList::ReadObjectXML(std::ifstream& in) {
    const char* failure = "Failure reading AkVarList!\n";
    if (!ParseStartObj(in, "AkVarList")) ThrowReadFailure(failure);
    // The list is built aside and taken over only when the whole object has been read, so a
    // bad document leaves the list as it was. The weight variable the list has is reused
    // (as a copy) for the document's weight entry.
    std::unique_ptr<IAkVariable> weight(
        m_weight >= 0 && m_weight < Size() && m_vars[static_cast<std::size_t>(m_weight)]
            ? m_vars[static_cast<std::size_t>(m_weight)]->Clone()
            : nullptr);
    int n = 0;
    if (!ParseCount(in, n)) ThrowReadFailure(failure);
    int lines = 2;
    EntryVector entries;
    entries.entries.reserve(static_cast<std::size_t>(n));
    int weightIndex = -1;
    for (int i = 0; i < n; ++i) {
        int level = 0;
        if (!ParseValue(in, level)) ThrowReadFailure(failure);
        ++lines;
        IAkVariable* entry = nullptr;
        switch (level) {
        case Var::ContinuousLevel: entry = new AkContVar(); break;
        case Var::NumericCategoricalLevel:
        case Var::StringCategoricalLevel:
            entry = new AkCatVar("", "", 0, static_cast<MeasureLevel>(level), Var::InputRole,
                                 false);
            break;
        case Var::FrequencyWeightLevel:
            // A document holds at most one weight variable.
            if (weightIndex != -1) ThrowReadFailure(failure);
            entry = weight ? weight.release()
                           : new AkWeightVar("", "", Var::AsIsWeight);
            weightIndex = i;
            break;
        default: ThrowReadFailure(failure);
        }
        entries.entries.push_back(entry);
        lines += entry->ReadObjectXML(in);
        if (entry->GetMeasureLevel() != level) ThrowReadFailure(failure);
    }
    int nCont = 0;
    int nCat = 0;
    int target = 0;
    int firstResponse = 0;
    if (!ParseValue(in, nCont) || !ParseValue(in, nCat) || !ParseValue(in, target) ||
        !ParseValue(in, firstResponse)) {
        ThrowReadFailure(failure);
    }
    // Counts and indexes must fit the entries read.
    if (nCont < 0 || nCont > n || nCat < 0 || nCat > n || target < -1 || target >= n ||
        firstResponse < -1 || firstResponse >= n) {
        ThrowReadFailure(failure);
    }
    lines += 4;
    if (!ParseEndObj(in)) ThrowReadFailure(failure);

    // The response list is not saved: it is the first response index followed by the other
    // entries whose role is Target Response, in index order.
    std::vector<int> responses;
    if (firstResponse >= 0) {
        responses.push_back(firstResponse);
        for (int i = 0; i < n; ++i) {
            if (i != firstResponse &&
                entries.entries[static_cast<std::size_t>(i)]->GetVariableRole() ==
                    Var::TargetResponseRole) {
                responses.push_back(i);
            }
        }
    }

    DeleteEntries();
    m_vars.swap(entries.entries);
    m_nCont = nCont;
    m_nCat = nCat;
    m_target = target;
    m_firstResponse = firstResponse;
    m_weight = weightIndex;
    m_responses.swap(responses);
    return lines + 1;
}

void AkVarList::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "Begin display of AkVarList object.");
    DisplayI("Total variables", Size());
    DisplayI("Number of Continuous Variables", m_nCont);
    DisplayI("Number of Categorical Variables", m_nCat);
    for (std::size_t i = 0; i < m_vars.size(); ++i) {
        DisplayText(2L, "Variable " + std::to_string(i));
        if (m_vars[i] != nullptr) m_vars[i]->Display();
    }
    DisplayText(1L, "End of display for AkVarList object.");
}

} // namespace AkXML_820
