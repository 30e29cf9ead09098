#ifndef STATBASE_AKSETTINGS_H
#define STATBASE_AKSETTINGS_H

#include "statbase/core/AkNumValue.h"
#include "statbase/settings/AkSetting.h"
#include "statbase/settings/AkSettingListValue.h"
#include "statbase/core/AkStrValue.h"
#include "statbase/core/AkVecValue.h"
#include "statbase/settings/IAkSettingValue.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace AkXML_820 {

// The settings tree: an ordered list of named settings (names may repeat), each holding one
// value; a setting whose value is a nested settings list makes the tree. The list owns its
// settings and copies are deep. A name index finds the settings of a name in order of addition.
//
// The setting pointers the getters return point into the list and stay valid until that setting
// is removed or the list is cleared, assigned or destroyed.
class AkSettings {
public:
    AkSettings() = default;
    AkSettings(const AkSettings& other);
    AkSettings& operator=(const AkSettings& other);
    virtual ~AkSettings();
    AkSettings* Clone() const { return new AkSettings(*this); }

    std::size_t Size() const { return fvSettings.size(); }

    // With replace set, first removes every setting called name; then appends a setting with an
    // empty type text. Always true.
    bool AddSetting(const std::string& name, double v, bool replace);
    bool AddSetting(const std::string& name, const std::string& text, bool replace);
    template <typename T>
    bool AddSetting(const std::string& name, const std::vector<T>& values, bool replace) {
        if (replace)
            RemoveSetting(name, true);
        Append(new AkSetting(name, values), std::string());
        return true;
    }

    // Append a setting with the given type text, whatever settings of the name exist already.
    void AddNewSetting(const std::string& name, double v, const std::string& type);
    void AddNewSetting(const std::string& name, const std::string& text, const std::string& type);
    void AddNewSetting(const std::string& name, const AkSettings& settings, const std::string& type);
    template <typename T>
    void AddNewSetting(const std::string& name, const std::vector<T>& values, const std::string& type) {
        Append(new AkSetting(name, values), type);
    }

    // Removes the earliest setting called name, or every one when all is set; false when there
    // is none.
    bool RemoveSetting(const std::string& name, bool all);
    void Clear();

    // Every setting called name, in order of addition.
    std::vector<AkSetting*> GetSettingByName(const std::string& name) const;
    // Setting i, or null when i is not below Size().
    AkSetting* GetSettingAt(unsigned long i) const;
    // The earliest setting called name, or null.
    AkSetting* FindSetting(const std::string& name) const;
    // Appends every setting's name in list order; out is not cleared.
    void GetSettingNames(std::vector<std::string>& out) const;
    // True, with its name in unknown, when a setting's name is none of the count names of known
    // (the first such setting in list order).
    bool FindNameOutside(const std::string* const* known, std::size_t count, std::string& unknown) const;

    // Reads the earliest setting called name into out; false, with out unchanged, when there is
    // none. Scalars (int, double, std::string, bool, long long) take the value's conversion
    // whatever its kind. AkSettings: only a nested list (deep copy). Vectors of int, double and
    // std::string also accept vectors of the other two kinds, converted and appended to out (a
    // non-vector value leaves out unchanged and answers true); vectors of AkSettings and of
    // (string, string) pairs accept their own kind, and the pairs also (string, double) and
    // (string, int) pairs, converted and appended.
    template <typename T>
    bool GetSettingValByName(const std::string& name, T& out) const = delete;

    // Read a number from the start of the text (leading white space skipped, trailing text
    // ignored, a point as decimal separator); false when none can be read or it is out of range.
    bool Str2Int(const std::string& text, int* out) const;
    bool Str2Double(const std::string& text, double* out) const;
    // Append the numbers of all texts to out; false when in is empty or a text cannot be read,
    // and then out is emptied.
    bool StrVec2IntVec(const std::vector<std::string>& in, std::vector<int>& out) const;
    bool StrVec2DoubleVec(const std::vector<std::string>& in, std::vector<double>& out) const;

    // Lists compare setting by setting by value (names and type texts play no part); a list
    // that is a proper prefix of the other is less. Compare answers -1, 0 or 1.
    bool operator==(const AkSettings& other) const { return Compare(other) == 0; }
    bool operator<(const AkSettings& other) const { return Compare(other) < 0; }
    int Compare(const AkSettings& other) const;

    // Every setting's dump in list order.
    void Display() const;

private:
    const IAkSettingValue* FirstValue(const std::string& name) const;
    void Append(AkSetting* setting, const std::string& type);
    void RebuildIndex();
    void Swap(AkSettings& other) noexcept;

    // The settings in order of addition, owned.
    std::vector<AkSetting*> fvSettings;
    // Name to position in fvSettings, equal names in order of addition.
    std::multimap<std::string, std::uint64_t> fIndex;
};

template <>
bool AkSettings::GetSettingValByName<int>(const std::string& name, int& out) const;
template <>
bool AkSettings::GetSettingValByName<double>(const std::string& name, double& out) const;
template <>
bool AkSettings::GetSettingValByName<std::string>(const std::string& name, std::string& out) const;
template <>
bool AkSettings::GetSettingValByName<bool>(const std::string& name, bool& out) const;
template <>
bool AkSettings::GetSettingValByName<long long>(const std::string& name, long long& out) const;
template <>
bool AkSettings::GetSettingValByName<AkSettings>(const std::string& name, AkSettings& out) const;
template <>
bool AkSettings::GetSettingValByName<std::vector<int>>(const std::string& name, std::vector<int>& out) const;
template <>
bool AkSettings::GetSettingValByName<std::vector<double>>(const std::string& name,
                                                            std::vector<double>& out) const;
template <>
bool AkSettings::GetSettingValByName<std::vector<std::string>>(const std::string& name,
                                                                 std::vector<std::string>& out) const;
template <>
bool AkSettings::GetSettingValByName<std::vector<AkSettings>>(const std::string& name,
                                                                std::vector<AkSettings>& out) const;
template <>
bool AkSettings::GetSettingValByName<std::vector<std::pair<std::string, std::string>>>(
    const std::string& name, std::vector<std::pair<std::string, std::string>>& out) const;

} // namespace AkXML_820

#endif
