#ifndef AUTOLINFIT_ALMALGORITHM_H
#define AUTOLINFIT_ALMALGORITHM_H

#include "autolinfit/component/ALMErrorHelper.h"
#include "autolinfit/estimation/ALMModelBuilder.h"
#include "autolinfit/settings/ALMSettings.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/core/Record.h"
#include "statbase/core/RecordIterator.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/protocol/IAkAlgorithm.h"
#include "statbase/variables/AkVarList.h"

#include <ostream>
#include <string>
#include <vector>

namespace AkThread_820 {
class IAkThreadFactory;
class AkThreadIterFactory;
} // namespace AkThread_820

namespace AkALM_820 {

/// Automatic linear modeling as the host drives it: SetMultiThreadParams, SetProgressListener
/// and SetCancelPtr, then BuildModel, GetStatus and GetWarnings, then Score per record,
/// ExportModel (PMML) and ExportTabrix (statistical-output document). The algorithm owns copies
/// of the settings and the dictionary and the model builder, to which it hands the real work.
///
/// A build that ends with an error or a warning keeps that status: every later BuildModel
/// answers it without reading the sources.
class ALMAlgorithm : public AkCommon_820::IAkAlgorithm {
public:
    /// Copies the settings and the dictionary and makes the builder over the copies; the cancel
    /// information polls the settings' cancel object. Status OK, nothing built.
    ALMAlgorithm(const ALMSettings& settings, const AkXML_820::AkVarList& dictionary);
    ~ALMAlgorithm() override;
    ALMAlgorithm(const ALMAlgorithm&) = delete;
    ALMAlgorithm& operator=(const ALMAlgorithm&) = delete;

    /// Empties the warning list, then checks in this order: a stored status other than OK is
    /// answered unchanged without reading; a training source without records is error 250019;
    /// a dictionary that counts exactly one unweighted record is error 250022; under the ASE
    /// criterion a missing test source or one without records is error 250019 (the automatic
    /// criterion accepts both). Then the builder builds with the warnings with parameters and
    /// its status is kept and answered.
    AkCommon_820::AkStatus BuildModel(AkCommon_820::MultiPassRecordIter& training,
                                      AkCommon_820::MultiPassRecordIter* test) override;
    /// The builder's answer.
    bool IsModelBuilt() const override;
    /// The builder's scores of one record: on success values receives the predicted value, the
    /// residual, the studentized residual, the leverage and Cook's distance; valueLists is never
    /// touched. Error 6 before the model is built, 250035 for a built model without a scorer.
    AkCommon_820::AkStatus Score(const AkCommon_820::Record& record, std::vector<double>& values,
                                 std::vector<std::vector<double>>& valueLists) const override;
    /// The builder's PMML document; error 6 before the model is built.
    AkCommon_820::AkStatus ExportModel(std::ostream& out, AkCommon_820::AkApplicInfo4XML* application) const override;
    /// The stored status: OK until a build, then the build's answer.
    AkCommon_820::AkStatus GetStatus() const override { return fStatus; }
    /// Keeps the listener (not owned) in the settings copy, where the builder finds it; null
    /// stops the reports.
    void SetProgressListener(AkCommon_820::ProgressListener* listener) override;
    /// A non-null cancel object (not owned) is polled from now on; null is ignored and keeps
    /// the object given earlier.
    void SetCancelPtr(AkCommon_820::AkQueryCancel* cancel) override;
    /// Marks the build cancelled: the next poll of a pass or a search stops it.
    void Cancel() override;
    /// A fixed version text.
    std::string GetComponentVersion() const override;
    /// The warnings of the last build for the host.
    const std::vector<AkCommon_820::AkStatus>& GetWarnings() const override { return fWarnings.GetWarnings(true); }
    /// Writes "ALMAlgorithm display start", the settings, the dictionary, the builder and
    /// "ALMAlgorithm display end" to the stream; the display stream is restored afterwards.
    void Display(std::ostream& out) const override;

    /// Empties the warning list for the host.
    void ClearWarnings() { fWarnings.ClearWarnings(); }
    /// The model builder.
    const ALMModelBuilder& GetModel() const { return fBuilder; }
    /// The settings copy the builder reads.
    const ALMSettings& GetALMSettings() const { return fSettings; }
    ALMSettings& GetALMSettings() { return fSettings; }
    /// The cancel information the build polls.
    const ReVero_820::AkCancelInfo& GetCancelInfo() const { return fCancelInfo; }

    /// The number of progress steps a build will report, for the host's progress display. For
    /// best subsets it also sets the settings' number of steps between the search's reports
    /// (left as it was when the search covers no effect). Counts that exceed the range of int
    /// answer (or store) INT_MAX; best subsets without model effects answers 9, as a build
    /// without selection does.
    int CalculateProgressTotalStep();
    /// Stores the thread count, the thread factory, the iterator factory and the cache size (KB)
    /// in the settings copy and gives the builder the number of valid test records. No value is
    /// checked. Called before BuildModel.
    void SetMultiThreadParams(int maxThreads, AkThread_820::IAkThreadFactory* threads,
                              AkThread_820::AkThreadIterFactory* iterators, int memCacheKB, int nValidTestCases);
    /// The builder's statistical-output document; error 6, writing nothing, before the model is
    /// built.
    AkCommon_820::AkStatus ExportTabrix(std::ostream& out) const;
    /// Replaces the warnings with parameters (the settings parser's), handed to the builder at
    /// every build.
    void SetWarningwithParameters(const ALMErrorHelpers& helpers) { fWarningHelpers = helpers; }
    const ALMErrorHelpers& GetWarningHelpers() const { return fWarningHelpers; }

private:
    ALMSettings fSettings;
    AkCommon_820::AkWarnings fWarnings;
    AkXML_820::AkVarList fVarList;
    // Declared before the builder, which keeps a reference to it.
    ReVero_820::AkCancelInfo fCancelInfo;
    ALMModelBuilder fBuilder;
    AkCommon_820::AkStatus fStatus;
    ALMErrorHelpers fWarningHelpers;
};

} // namespace AkALM_820

#endif
