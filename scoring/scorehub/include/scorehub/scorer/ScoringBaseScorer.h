#ifndef SCOREHUB_SCORINGBASESCORER_H
#define SCOREHUB_SCORINGBASESCORER_H

#include "scorehub/scorer/IAkScore.h"

#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"

#include <map>
#include <string>
#include <vector>

namespace AkScoring_820 {

/// The base of the framework's and the score parsers' scorers: keeps the caller's settings and
/// its own copy of the variable list, and answers the optional operations with defaults.
class ScoringBaseScorer : public AkCommon_820::IAkScore {
public:
    /// Keeps a pointer to `settings` (the caller's object, which must outlive the scorer) and
    /// copies `variables`.
    ScoringBaseScorer(AkXML_820::AkSettings& settings, const AkXML_820::AkVarList& variables);
    ~ScoringBaseScorer() override;

    /// False.
    bool IsReady() override;
    /// Pure; the body answers error 260085 (not provided) for derived classes that call it.
    AkCommon_820::AkStatus Score(const AkCommon_820::ValueRecord& input, AkCommon_820::ValueRecord& output) override = 0;
    /// Pure; the body answers error 260085 (not provided) for derived classes that call it.
    AkCommon_820::AkStatus Scorable(AkCommon_820::ValueRecord& output) override = 0;
    /// "UNKNOWN".
    std::string GetType() override;
    /// A new empty record with room for `size` values.
    AkCommon_820::ValueRecord* GetValueRecord(int size) override;

    /// The caller's settings object.
    virtual const AkXML_820::AkSettings& GetSettings() const;
    virtual AkXML_820::AkSettings& GetSettings();
    /// Assigns `settings` into the caller's settings object given at construction.
    virtual void SetSettings(const AkXML_820::AkSettings& settings);
    /// The scorer's own copy of the variable list.
    virtual const AkXML_820::AkVarList& GetVarList() const;
    virtual AkXML_820::AkVarList& GetVarList();
    /// Assigns `variables` into the own copy.
    virtual void SetVarList(const AkXML_820::AkVarList& variables);
    /// The transformation's dictionary, for scorers that need it; nothing here.
    virtual void SetTransCompDict(void* dictionary);
    /// Translated texts for the scorer's outputs; nothing here.
    virtual void SetTranslatedResources(const std::map<std::string, std::string>& resources);
    /// The longest consequent of a rule scorer; 0 here.
    virtual int GetMaxLenFromAllCons();

protected:
    AkXML_820::AkSettings* fpSettings;
    AkXML_820::AkVarList fVarList;
};

/// The scorer of a document that holds only a transformation dictionary. It declares the
/// derived fields; records are scored by the front end's transformation path, not by it.
class ScoringTransformationsScorer : public ScoringBaseScorer {
public:
    /// Keeps the settings and the variable list (not owned; they must outlive the scorer) and
    /// copies the derived field names.
    ScoringTransformationsScorer(AkXML_820::AkSettings& settings, AkXML_820::AkVarList& variables,
                                 const std::vector<std::string>& derivedNames);

    /// True.
    bool IsReady() override;
    /// Error 260085: this scorer scores nothing.
    AkCommon_820::AkStatus Score(const AkCommon_820::ValueRecord& input, AkCommon_820::ValueRecord& output) override;
    /// OK; adds "transformations" to `output`, a map with one null entry per derived field
    /// name, in list order.
    AkCommon_820::AkStatus Scorable(AkCommon_820::ValueRecord& output) override;
    /// "TRANSFORMATION".
    std::string GetType() override;

private:
    [[maybe_unused]] AkXML_820::AkSettings* fpTransSettings;
    [[maybe_unused]] AkXML_820::AkVarList* fpTransVarList;
    std::vector<std::string> fvDerivedNames;
};

} // namespace AkScoring_820

#endif
