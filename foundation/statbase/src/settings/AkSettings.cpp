/*
 * Keeps an ordered list of named settings and converts their values to the type a caller asks for.
 * fvSettings owns the settings in the order they were added, and fIndex maps each name to
 * positions in that vector, so a change to one must be matched in the other. Names may repeat.
 * Additions go through Append, while removals either shift the stored positions or rebuild the
 * index. The typed getters look up a value with FirstValue, then use its own conversion or test
 * its vector type with VectorOf.
 */
#include "statbase/settings/AkSettings.h"

#include "statbase/core/Value.h"

#include "core/AkNumberCast.h"

#include <locale>
#include <sstream>

namespace AkXML_820 {

namespace {

// The elements of a vector value of element type E, or null when the value is not one.
template <typename E>
const std::vector<E>* VectorOf(const IAkSettingValue* value) {
    // dynamic_cast turns a null pointer into null, so the result of FirstValue can be passed in
    // unchecked. The result points at the value's own vector and must not outlive the setting.
    const AkVecValue<E>* v = dynamic_cast<const AkVecValue<E>*>(value);
    return v != nullptr ? &v->GetVector() : nullptr;
}

template <typename N>
bool ReadClassic(const std::string& text, N* out) {
    // Reads with the classic locale, so the decimal point is a full stop whatever the global
    // locale is. Only the start of the text has to be a number: "12abc" gives 12 and "abc" fails.
    // A number too large for N fails as well.
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    N v{};
    in >> v;
    if (in.fail())
        return false;
    // A null out only tests whether the text can be read. On failure out is not touched.
    if (out != nullptr)
        *out = v;
    return true;
}

template <typename N>
bool ReadAll(const AkSettings& s, bool (AkSettings::*read)(const std::string&, N*) const,
             const std::vector<std::string>& in, std::vector<N>& out) {
    // Results are added after what out already holds, but an empty input or one unreadable text
    // empties out completely. With out {1}, the input {"2", "3"} gives {1, 2, 3}, while {"2", "x"}
    // gives an empty out and false.
    if (in.empty()) {
        out.clear();
        return false;
    }
    out.reserve(out.size() + in.size());
    for (const std::string& text : in) {
        N v{};
        if (!(s.*read)(text, &v)) {
            out.clear();
            return false;
        }
        out.push_back(v);
    }
    return true;
}

} // namespace

// The index holds positions and not pointers, so it can be copied as it is: the clones stand in
// the same order.
AkSettings::AkSettings(const AkSettings& other) : fIndex(other.fIndex) {
    // With the space reserved, push_back cannot throw and lose a clone that has just been made.
    fvSettings.reserve(other.fvSettings.size());
    try {
        for (const AkSetting* s : other.fvSettings)
            fvSettings.push_back(s->Clone());
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the clones made
        // so far are deleted here.
        for (AkSetting* s : fvSettings)
            delete s;
        throw;
    }
}

AkSettings& AkSettings::operator=(const AkSettings& other) {
    if (this == &other)
        return *this;
    // Copy first: other may be a list nested inside this one, which goes with the old settings.
    AkSettings copy(other);
    // After the swap, copy holds the old settings and its destructor frees them. If copying
    // throws, this list has not changed.
    Swap(copy);
    return *this;
}

AkSettings::~AkSettings() { Clear(); }

// Both members must move together, since the positions in fIndex are valid only for their own
// vector.
void AkSettings::Swap(AkSettings& other) noexcept {
    fvSettings.swap(other.fvSettings);
    fIndex.swap(other.fIndex);
}

// Takes ownership of the setting. The push comes before the index entry, because the position
// stored is the last one in the vector.
void AkSettings::Append(AkSetting* setting, const std::string& type) {
    setting->SetType(type);
    fvSettings.push_back(setting);
    // A multimap inserts after the entries with an equal key, keeping equal names in order.
    fIndex.emplace(setting->GetName(), static_cast<std::uint64_t>(fvSettings.size() - 1));
}

// Replacing removes every setting of that name and adds the new one at the end, not in the old
// place: replacing a in [a, b, a] gives [b, a]. Without replace, a second setting of the same name
// is added.
bool AkSettings::AddSetting(const std::string& name, double v, bool replace) {
    if (replace)
        RemoveSetting(name, true);
    Append(new AkSetting(name, v), std::string());
    return true;
}

bool AkSettings::AddSetting(const std::string& name, const std::string& text, bool replace) {
    if (replace)
        RemoveSetting(name, true);
    Append(new AkSetting(name, text), std::string());
    return true;
}

// The AddNewSetting overloads never look for an existing name, so they can create duplicates.
void AkSettings::AddNewSetting(const std::string& name, double v, const std::string& type) {
    Append(new AkSetting(name, v), type);
}

void AkSettings::AddNewSetting(const std::string& name, const std::string& text, const std::string& type) {
    Append(new AkSetting(name, text), type);
}

// The new setting holds a copy of the list, made before Append runs. Adding a list to itself
// therefore stores its contents as they were before the call.
void AkSettings::AddNewSetting(const std::string& name, const AkSettings& settings, const std::string& type) {
    Append(new AkSetting(name, settings), type);
}

// Going through the vector from the front keeps the positions of equal names in ascending order.
void AkSettings::RebuildIndex() {
    fIndex.clear();
    for (std::size_t i = 0; i < fvSettings.size(); ++i)
        fIndex.emplace(fvSettings[i]->GetName(), static_cast<std::uint64_t>(i));
}

bool AkSettings::RemoveSetting(const std::string& name, bool all) {
    const auto first = fIndex.find(name);
    if (first == fIndex.end())
        return false;
    // The name may be a reference into a setting about to go.
    const std::string key = name;
    if (!all) {
        // The position is read before the index entry is erased, as it is needed for the shift
        // below.
        const std::size_t p = static_cast<std::size_t>(first->second);
        delete fvSettings[p];
        fvSettings.erase(fvSettings.begin() + static_cast<std::ptrdiff_t>(p));
        fIndex.erase(first);
        // Settings behind the gap have moved down by one. After position 1 of [a, b, c] is
        // removed, the entry for c changes from 2 to 1. The map is ordered by name, so changing
        // positions does not disturb it.
        for (auto& entry : fIndex)
            if (entry.second > p)
                --entry.second;
        return true;
    }
    // Compacts in place: survivors move forward in their old order, and kept never passes i.
    // Removing a from [a, b, a, c] leaves b and c at the front with kept at 2.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < fvSettings.size(); ++i) {
        if (fvSettings[i]->GetName() == key)
            delete fvSettings[i];
        else
            fvSettings[kept++] = fvSettings[i];
    }
    // The slots from kept on hold pointers that were deleted or have been moved forward, so they
    // are cut off before the index is rebuilt.
    fvSettings.resize(kept);
    RebuildIndex();
    return true;
}

// Pointers obtained earlier from the lookup methods are invalid after this.
void AkSettings::Clear() {
    for (AkSetting* s : fvSettings)
        delete s;
    fvSettings.clear();
    fIndex.clear();
}

// Equal names come back in the order they were added, and an unknown name gives an empty vector.
// The settings still belong to this list, so the pointers last only until those settings are
// removed.
std::vector<AkSetting*> AkSettings::GetSettingByName(const std::string& name) const {
    std::vector<AkSetting*> found;
    const auto range = fIndex.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
        found.push_back(fvSettings[static_cast<std::size_t>(it->second)]);
    return found;
}

AkSetting* AkSettings::GetSettingAt(unsigned long i) const {
    return i < fvSettings.size() ? fvSettings[i] : nullptr;
}

AkSetting* AkSettings::FindSetting(const std::string& name) const {
    const auto it = fIndex.find(name);
    return it != fIndex.end() ? fvSettings[static_cast<std::size_t>(it->second)] : nullptr;
}

// Appends to out in list order. A repeated name appears once for each setting.
void AkSettings::GetSettingNames(std::vector<std::string>& out) const {
    out.reserve(out.size() + fvSettings.size());
    for (const AkSetting* s : fvSettings)
        out.push_back(s->GetName());
}

// Finds the first setting, in list order, whose name is not among the count names in known. The
// result true means such a name was found; otherwise unknown is left alone. With count 0, any
// setting at all is reported.
bool AkSettings::FindNameOutside(const std::string* const* known, std::size_t count, std::string& unknown) const {
    for (const AkSetting* s : fvSettings) {
        bool found = false;
        for (std::size_t k = 0; k < count && !found; ++k)
            found = s->GetName() == *known[k];
        if (!found) {
            unknown = s->GetName();
            return true;
        }
    }
    return false;
}

const IAkSettingValue* AkSettings::FirstValue(const std::string& name) const {
    const AkSetting* s = FindSetting(name);
    return s != nullptr ? s->GetValue() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Scalar getters: the value's own conversion, whatever its kind.

template <>
bool AkSettings::GetSettingValByName<int>(const std::string& name, int& out) const {
    // As in the other scalar getters, out is written only when the name exists, so a default
    // placed there beforehand survives a missing setting.
    const IAkSettingValue* v = FirstValue(name);
    if (v == nullptr)
        return false;
    out = v->GetInt();
    return true;
}

template <>
bool AkSettings::GetSettingValByName<double>(const std::string& name, double& out) const {
    const IAkSettingValue* v = FirstValue(name);
    if (v == nullptr)
        return false;
    out = v->GetDouble();
    return true;
}

template <>
bool AkSettings::GetSettingValByName<std::string>(const std::string& name, std::string& out) const {
    const IAkSettingValue* v = FirstValue(name);
    if (v == nullptr)
        return false;
    out = v->GetString();
    return true;
}

template <>
bool AkSettings::GetSettingValByName<bool>(const std::string& name, bool& out) const {
    const IAkSettingValue* v = FirstValue(name);
    if (v == nullptr)
        return false;
    out = v->GetBool();
    return true;
}

template <>
bool AkSettings::GetSettingValByName<long long>(const std::string& name, long long& out) const {
    const IAkSettingValue* v = FirstValue(name);
    if (v == nullptr)
        return false;
    out = v->GetLongLong();
    return true;
}

template <>
bool AkSettings::GetSettingValByName<AkSettings>(const std::string& name, AkSettings& out) const {
    // A missing setting and one that is not a list both give null here, and so false. The
    // assignment copies the settings, leaving out independent of this list.
    const AkSettingListValue* list = dynamic_cast<const AkSettingListValue*>(FirstValue(name));
    if (list == nullptr)
        return false;
    out = *list->GetListValue();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Vector getters. A vector of the target's type is assigned; the other accepted element types
// are converted and appended; any other value leaves out unchanged.

template <>
bool AkSettings::GetSettingValByName<std::vector<int>>(const std::string& name, std::vector<int>& out) const {
    // The result true says that the setting exists, not that anything was converted: a plain
    // number gives true with out unchanged. Only the text branch can still fail after this point.
    const IAkSettingValue* v = FirstValue(name);
    if (v == nullptr)
        return false;
    if (const std::vector<int>* ints = VectorOf<int>(v)) {
        out = *ints;
    } else if (const std::vector<double>* reals = VectorOf<double>(v)) {
        out.reserve(out.size() + reals->size());
        for (double d : *reals)
            out.push_back(detail::SaturateToInt(d));
    } else if (const std::vector<std::string>* texts = VectorOf<std::string>(v)) {
        // Text follows the rules of ReadAll: an empty text vector gives false and clears out,
        // whereas an empty vector of doubles gives true.
        return StrVec2IntVec(*texts, out);
    }
    return true;
}

template <>
bool AkSettings::GetSettingValByName<std::vector<double>>(const std::string& name,
                                                            std::vector<double>& out) const {
    const IAkSettingValue* v = FirstValue(name);
    if (v == nullptr)
        return false;
    if (const std::vector<double>* reals = VectorOf<double>(v)) {
        out = *reals;
    } else if (const std::vector<int>* ints = VectorOf<int>(v)) {
        // Every int fits a double exactly, so they are appended without a conversion step.
        out.insert(out.end(), ints->begin(), ints->end());
    } else if (const std::vector<std::string>* texts = VectorOf<std::string>(v)) {
        return StrVec2DoubleVec(*texts, out);
    }
    return true;
}

template <>
bool AkSettings::GetSettingValByName<std::vector<std::string>>(const std::string& name,
                                                                 std::vector<std::string>& out) const {
    const IAkSettingValue* v = FirstValue(name);
    if (v == nullptr)
        return false;
    // Unlike the two number getters, this one cannot fail once the setting exists, because turning
    // numbers into text has no error path.
    if (const std::vector<std::string>* texts = VectorOf<std::string>(v)) {
        out = *texts;
    } else if (const std::vector<double>* reals = VectorOf<double>(v)) {
        out.reserve(out.size() + reals->size());
        for (double d : *reals)
            out.push_back(AkCommon_820::T2Str<double>(d));
    } else if (const std::vector<int>* ints = VectorOf<int>(v)) {
        out.reserve(out.size() + ints->size());
        for (int i : *ints)
            out.push_back(AkCommon_820::T2Str<long long>(i));
    }
    return true;
}

template <>
bool AkSettings::GetSettingValByName<std::vector<AkSettings>>(const std::string& name,
                                                                std::vector<AkSettings>& out) const {
    // Only a vector of lists is accepted. A single nested list gives false and has to be read
    // through the AkSettings getter.
    const std::vector<AkSettings>* lists = VectorOf<AkSettings>(FirstValue(name));
    if (lists == nullptr)
        return false;
    out = *lists;
    return true;
}

template <>
bool AkSettings::GetSettingValByName<std::vector<std::pair<std::string, std::string>>>(
    const std::string& name, std::vector<std::pair<std::string, std::string>>& out) const {
    const IAkSettingValue* v = FirstValue(name);
    if (v == nullptr)
        return false;
    if (const auto* texts = VectorOf<std::pair<std::string, std::string>>(v)) {
        out = *texts;
        return true;
    }
    if (const auto* reals = VectorOf<std::pair<std::string, double>>(v)) {
        out.reserve(out.size() + reals->size());
        for (const auto& p : *reals)
            out.emplace_back(p.first, AkCommon_820::T2Str<double>(p.second));
        return true;
    }
    if (const auto* ints = VectorOf<std::pair<std::string, int>>(v)) {
        out.reserve(out.size() + ints->size());
        for (const auto& p : *ints)
            out.emplace_back(p.first, AkCommon_820::T2Str<long long>(p.second));
        return true;
    }
    // A value of another kind gives false here, while the plain vector getters for int, double and
    // string return true for it.
    return false;
}

// ---------------------------------------------------------------------------------------------
// Number text

bool AkSettings::Str2Int(const std::string& text, int* out) const { return ReadClassic(text, out); }

bool AkSettings::Str2Double(const std::string& text, double* out) const { return ReadClassic(text, out); }

bool AkSettings::StrVec2IntVec(const std::vector<std::string>& in, std::vector<int>& out) const {
    return ReadAll(*this, &AkSettings::Str2Int, in, out);
}

bool AkSettings::StrVec2DoubleVec(const std::vector<std::string>& in, std::vector<double>& out) const {
    return ReadAll(*this, &AkSettings::Str2Double, in, out);
}

// ---------------------------------------------------------------------------------------------

int AkSettings::Compare(const AkSettings& other) const {
    if (this == &other)
        return 0;
    const std::vector<AkSetting*>& a = fvSettings;
    const std::vector<AkSetting*>& b = other.fvSettings;
    // Compares setting by setting, and the first difference decides. If one list is the start of
    // the other, the shorter comes first: [a] against [a, b] gives -1, and the reverse gives 1.
    // The loop ends only through its returns.
    for (std::size_t i = 0;; ++i) {
        if (i == a.size())
            return b.size() > i ? -1 : 0;
        if (i == b.size())
            return 1;
        // Uses only the less-than operator, asked both ways. If neither setting is less, they
        // count as equal and the next pair decides.
        if (*a[i] < *b[i])
            return -1;
        if (*b[i] < *a[i])
            return 1;
    }
}

void AkSettings::Display() const {
    for (const AkSetting* s : fvSettings)
        s->Display();
}

} // namespace AkXML_820
