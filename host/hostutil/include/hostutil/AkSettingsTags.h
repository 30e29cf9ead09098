#ifndef HOSTUTIL_AKSETTINGSTAGS_H
#define HOSTUTIL_AKSETTINGSTAGS_H

namespace AkTb_820 {

/// The keys of a component's settings that the host fills from its model-settings document.
/// Hosts write these texts: they are never changed.
class AkSettingsTags {
public:
    static constexpr const char* IS_OUTPUT_LOG = "DebugTrace";
    static constexpr const char* IS_ELAPSED_TIME = "ElapsedTime";
    /// bool, true by default: the data model's roles decide and the field lists are not checked.
    static constexpr const char* USE_METADATA_ROLE = "UseMetaDataRole";
    static constexpr const char* INCLUDE_USER_MISSING = "IncludeUserMissing";
    static constexpr const char* LISTWISE_DELETION = "ListWiseDeletion";
    static constexpr const char* DO_INNER_PARTITION = "UseOverFitPreventionSet";
    /// A list of texts.
    static constexpr const char* INPUT_FIELD_LIST = "InputFieldList";
    /// A list of texts, or one text.
    static constexpr const char* TARGET_FIELD = "TargetField";
    static constexpr const char* FREQUENCY_WEIGHT_FIELD = "FrequencyWeightField";
    // Spelt as the hosts know it.
    static constexpr const char* RECORD_ID_FEILD = "RecordID";
};

} // namespace AkTb_820

#endif
