#ifndef PREPFIT_ADPSETTINGPARSER_H
#define PREPFIT_ADPSETTINGPARSER_H

#include "prepfit/component/ADPWarning.h"
#include "prepfit/settings/ADPSettings.h"

#include "statbase/core/AkStatus.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"

#include <string>
#include <utility>
#include <vector>

namespace AkADP_8_0_0 {

/// Reads the host's settings tree into one data preparation settings record: asks for each key
/// of ADPSettingXMLTags_8_0_0 in a fixed order, converts percentages to fractions and day counts
/// to reference dates, checks ranges, resolves the analysis-weight field against the field
/// dictionary, supplies default name extensions with warning 210116, and keeps the working
/// suffixes of derived fields apart from the name extensions. Before anything is read every key
/// must be one of the vocabulary's (210048, the key its text parameter): a misspelt key would
/// leave its default standing. The first error ends the reading;
/// the keys read before it stay applied, the rest keep their defaults. Lives for one
/// CreateAkAlgorithm.
class ADPSettingParser {
public:
    /// A getter and a setter of one working suffix of the record.
    using SuffixAccess = std::pair<std::string (ADPSettings::*)() const, void (ADPSettings::*)(const std::string&)>;

    /// Stores the references (none owned); the record at its defaults, status OK.
    ADPSettingParser(AkXML_820::AkSettings& tree, AkXML_820::AkVarList& fields, ADPWarning& warnings);

    /// Empties the warning list, runs the reading steps and the suffix renaming, and returns the
    /// final status: the first error; else warning 210116 when the last step applied a default;
    /// else OK. Errors: 210030, 210031, 210032, 210033, 210034, 210047, 210048.
    AkCommon_820::AkStatus ParseAkSetting();
    /// The status of the last reading.
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    /// The record, valid while the reader lives.
    const ADPSettings& GetADPSettings() const { return fRecord; }
    /// The text parameters of the last reading's error, by its code: the key of 210048.
    const AkCommon_820::AkWarnings& GetWarningMessages() const { return fMessages; }

    // The reading steps, in the order ParseAkSetting runs them. Each stores its result as the
    // reader's status and returns it; every key group runs only while that status is no error.
    AkCommon_820::AkStatus ParseTextVarParam(AkXML_820::AkSettings& tree, ADPSettings& record);
    AkCommon_820::AkStatus ParseDateTimeHandleParam(AkXML_820::AkSettings& tree, ADPSettings& record);
    AkCommon_820::AkStatus ParseFeaScreenParam(AkXML_820::AkSettings& tree, ADPSettings& record);
    AkCommon_820::AkStatus ParseMeasureLevelParam(AkXML_820::AkSettings& tree, ADPSettings& record);
    AkCommon_820::AkStatus ParseOutlierDetecParam(AkXML_820::AkSettings& tree, ADPSettings& record);
    AkCommon_820::AkStatus ParseMissValueHandleParam(AkXML_820::AkSettings& tree, ADPSettings& record);
    AkCommon_820::AkStatus ParseTargetVarHandleParam(AkXML_820::AkSettings& tree, ADPSettings& record);
    /// The rescaling of continuous inputs (ParseContFeature), then binning, selection,
    /// construction and merging.
    AkCommon_820::AkStatus ParseFeatureOperationParam(AkXML_820::AkSettings& tree, ADPSettings& record);
    AkCommon_820::AkStatus ParseContFeature(AkXML_820::AkSettings& tree, ADPSettings& record);
    /// Final name extensions of date and time fields.
    AkCommon_820::AkStatus ParseVarExtensionParam(AkXML_820::AkSettings& tree, ADPSettings& record);
    /// The weights: the frequency weight from the dictionary, the analysis weight by name.
    /// Returns a status of its own (OK or 210034), which replaces the reader's.
    AkCommon_820::AkStatus ParseVariablesParam(AkXML_820::AkSettings& tree, AkXML_820::AkVarList& fields,
                                               ADPSettings& record);
    /// Name extensions of the target and inputs, and the root name of constructed fields.
    AkCommon_820::AkStatus ParseNameExtParam(AkXML_820::AkSettings& tree, ADPSettings& record);
    /// Renames every working suffix equal to a name extension with random digits appended.
    void DealWithConflictExtName();

    // Helpers.
    /// The position of the field called name in the dictionary; 210034 when there is none or it
    /// is stored as text (index then untouched).
    AkCommon_820::AkStatus GetWeightVarIndx(std::string& name, AkXML_820::AkVarList& fields, int& index);
    /// True when any step that prepares the target is switched on.
    bool NeedTransformedTarget() const;
    /// True when any step that prepares input fields is switched on.
    bool NeedTransformedFeature() const;
    /// The record's 15 name extensions: year, month, day, the three elapsed date units, hour,
    /// minute, second, the three elapsed time units, target, inputs, constructed-field root.
    void CreateNameExtVec(std::vector<std::string>& names) const;
    /// The 27 working-suffix accessors in the order the record lists the suffixes.
    void CreateStrFuncPairs(std::vector<SuffixAccess>& pairs) const;
    /// result = old followed by the digits of rand(); while result is one of names, more digits
    /// are drawn and the whole buffer of digits is appended again.
    void CreateNewDefExtName(const std::string& old, std::string& result, const std::vector<std::string>& names) const;

    // Offered but not called by the reading sequence.
    /// "excludeNoUsedField": "filterOut" or "setDirectionNone" sets the record's choice.
    AkCommon_820::AkStatus ParseNoUsedFieldSetting(AkXML_820::AkSettings& tree, ADPSettings& record);
    /// Without a target in the dictionary: warning 210105 when feature selection is on, then
    /// 210110 when supervised merging is on, each listed; the last is returned.
    AkCommon_820::AkStatus CheckSettingsValidation(ADPSettings& record, AkXML_820::AkVarList& fields);
    /// 0 < p <= 1 (false for NaN).
    static bool IsPValueValid(double p);
    /// The text contains a blank.
    static bool HasBlank(std::string text);

private:
    using TextSetter = void (ADPSettings::*)(const std::string&);
    using RealSetter = void (ADPSettings::*)(double);

    // One name extension by the rule of steps 9 and 11: a given text without a blank is stored,
    // one with a blank is error 210047; an absent or empty one, when needed, stores the default
    // and raises warning 210116. Nothing once the status is an error.
    void ParseNameExtension(AkXML_820::AkSettings& tree, const std::string& key, TextSetter setter,
                            const std::string& defaultText, bool needed, ADPSettings& record);
    // A present p-value is stored when valid, else error 210033. Nothing once the status is an
    // error.
    void ParsePValue(AkXML_820::AkSettings& tree, const std::string& key, RealSetter setter, ADPSettings& record);
    // A present value is stored when above 0, else error 210032 (NaN and the missing value
    // fail). Nothing once the status is an error. True when the value was stored.
    bool ParsePositive(AkXML_820::AkSettings& tree, const std::string& key, RealSetter setter, ADPSettings& record);
    // A present boolean is stored; answers whether the key was present and true.
    static bool ParseFlag(AkXML_820::AkSettings& tree, const std::string& key, void (ADPSettings::*setter)(bool),
                          ADPSettings& record);

    AkXML_820::AkSettings& fTree;
    AkXML_820::AkVarList& fFields;
    ADPSettings fRecord;
    AkCommon_820::AkStatus fStatus;
    AkCommon_820::AkWarnings fMessages;
    ADPWarning* fpWarnings;
};

} // namespace AkADP_8_0_0

#endif
