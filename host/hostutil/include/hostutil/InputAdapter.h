#ifndef HOSTUTIL_INPUTADAPTER_H
#define HOSTUTIL_INPUTADAPTER_H

#include "hostutil/DataModelParser.h"
#include "hostutil/FieldInfo.h"

#include "hostservices/DataHelper.h"

#include "statbase/core/Record.h"
#include "statbase/core/ValueRecord.h"
#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"

#include <string>
#include <vector>

namespace AkTb_820 {

/// Turns the host's data model into a builder's variable list and the host's records into the
/// builders' record forms: selects the fields, settles their roles (from the data model, or from
/// the component's settings when "UseMetaDataRole" is false), adds their variables and reads each
/// host record through the selected fields' descriptors.
class InputAdapter {
public:
    /// Over the reader's descriptors (the reader must outlive the adapter) and a host record
    /// source (not owned).
    InputAdapter(TbCppHelperV1::DataHelper* helper, const DataModelParser& reader, bool roleFilter, bool targetAsInput,
                 bool learnCategories, bool acceptDates, bool keepAsGiven);
    InputAdapter(const InputAdapter&) = delete;
    InputAdapter& operator=(const InputAdapter&) = delete;
    virtual ~InputAdapter() = default;

    /// For each selected field in order, its value into the record and its missing answer into
    /// missing[i] (resized to GetSize() when it has another size).
    virtual void GetValues(AkCommon_820::Record& record, std::vector<bool>& missing) const;
    virtual void GetValues(AkCommon_820::ValueRecord& record, std::vector<bool>& missing) const;
    virtual void GetRawValues(AkCommon_820::RawRecord& record, std::vector<bool>& missing) const;

    /// Keeps the settings (not owned) when they hold at least one setting; their size.
    int SetAkSettings(const AkXML_820::AkSettings& settings);
    void SetFrequencyWeightVar(const std::string& name, AkXML_820::IAkVariable::WRoundingOption option);
    /// Builds the variable list; false with the reason in *error: 1 cancelled, the settings'
    /// conflicts, 240004 or 240047 for the weight, the role conflicts of ChangeFieldDirection,
    /// 240052 for a field the list refused (an empty or repeated name).
    bool BuildVarlist(int* error);

    /// The number of selected fields.
    int GetSize() const { return static_cast<int>(fvSelected.size()); }
    /// Scoring with a fixed layout: keeps the selected fields named in names (in their order) and
    /// gives each the variable index at its name's position. False, with nothing changed, for
    /// lists of different lengths or indices that are negative or repeated.
    bool SetScoreInputs(const std::vector<std::string>& names, const std::vector<int>& indices);
    /// The first descriptor (in data-model order) whose direction is partition.
    bool GetPartitionFieldName(std::string& name) const;
    /// The adapter and every descriptor read from the new record source.
    void Rebind(TbCppHelperV1::DataHelper* helper);

    AkXML_820::AkVarList& GetVarList() { return fVarList; }
    const AkXML_820::AkVarList& GetVarList() const { return fVarList; }
    /// The selected fields' descriptors, in order.
    std::vector<FieldInfo*> GetSelectedFields() const;
    const std::string& GetFrequencyWeightName() const { return fWeightName; }
    AkXML_820::IAkVariable::WRoundingOption GetFrequencyWeightRounding() const { return fWeightRounding; }

    // The steps of BuildVarlist a derived adapter may replace.
    virtual bool IsValidFields(int* error);
    virtual void SetFieldIndexVector();
    virtual bool CanAddToVarList(const FieldInfo* field) const;
    virtual void SetFieldsBinningParameter();
    virtual bool AddFrequencyWeightToVarlist(int* error);
    /// 0 with the direction settled (possibly changed), or 5 with the conflict's code in *error.
    virtual int ChangeFieldDirection(const std::string& name, const FieldInfo::Storage& storage,
                                     FieldInfo::Direction& direction, int* error);

private:
    // Adds the variable of a selected field (its base field's for a derived one); false with *error set.
    bool AddField(FieldInfo* field, int* error);
    // The settings decide the roles: they are kept and "UseMetaDataRole" is false.
    bool SettingsDecideRoles() const;

    bool fRoleFilter;
    bool fTargetAsInput;
    bool fLearnCategories;
    TbCppHelperV1::DataHelper* fpDataHelper;
    const std::vector<FieldInfo*>& fvFields;
    std::vector<int> fvSelected;
    AkXML_820::AkVarList fVarList;
    std::string fWeightName;
    AkXML_820::IAkVariable::WRoundingOption fWeightRounding = AkXML_820::IAkVariable::AsIsWeight;
    bool fAcceptDates;
    const DataModelParser& fReader;
    bool fKeepAsGiven;
    const AkXML_820::AkSettings* fpSettings = nullptr;
};

} // namespace AkTb_820

#endif
