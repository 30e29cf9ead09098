#ifndef AUTOLINFIT_ALMMODELBUILDER_H
#define AUTOLINFIT_ALMMODELBUILDER_H

#include "autolinfit/component/ALMErrorHelper.h"
#include "autolinfit/settings/ALMSettings.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/core/Record.h"
#include "statbase/core/RecordIterator.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/xml/AkApplicInfo4XML.h"

#include <ostream>
#include <vector>

namespace AkALM_820 {

/// The engine of automatic linear modeling. The algorithm owns one builder and hands it all the
/// real work: the build over the record sources, record scoring and the two document exports.
/// The builder reads the algorithm's copies of the settings and the dictionary and shares its
/// cancel information and warning list; it owns everything it creates.
///
/// A build keeps its status: a later BuildModel after an error answers that error unchanged.
class ALMModelBuilder {
public:
    /// Stores the four references, takes the intercept (1 or 0) and the tolerance from the
    /// settings; status OK, nothing built, one thread. Does no other work.
    ALMModelBuilder(const ALMSettings& settings, const AkXML_820::AkVarList& dictionary,
                    ReVero_820::AkCancelInfo& cancelInfo, AkCommon_820::AkWarnings& warnings);
    virtual ~ALMModelBuilder();
    ALMModelBuilder(const ALMModelBuilder&) = delete;
    ALMModelBuilder& operator=(const ALMModelBuilder&) = delete;

    /// Builds the model over the training records and, under the ASE criterion, the test
    /// records. A stored error is answered at once without reading. Reports stage 0 when the
    /// settings carry a progress listener. The answer is also kept for GetStatus.
    AkCommon_820::AkStatus BuildModel(AkCommon_820::MultiPassRecordIter& training,
                                      AkCommon_820::MultiPassRecordIter* test);
    /// True once effect selection has succeeded.
    bool IsModelBuilt() const { return fbModelBuilt; }
    /// The status of the last build (OK before any).
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }

    /// Scores one record: on success values is cleared and receives the predicted value, the
    /// residual, the studentized residual, the leverage and Cook's distance; extra is never
    /// touched. Error 250035 while there is no scorer.
    AkCommon_820::AkStatus Score(const AkCommon_820::Record& record, std::vector<double>& values,
                                 std::vector<std::vector<double>>& extra) const;
    /// Writes the PMML document. A stored error is answered first, then error 6 when the model
    /// is not built.
    AkCommon_820::AkStatus ExportModel(std::ostream& out, AkCommon_820::AkApplicInfo4XML* application) const;
    /// Writes the statistical-output document. A stored error is answered first, then error 6
    /// when the model is not built; nothing is written in either case.
    AkCommon_820::AkStatus ExportTabrix(std::ostream& out) const;

    /// The number of valid test records the host counted; handed to the data passes.
    void SetNValidTestCases(int n) { fNValidTestCases = static_cast<unsigned int>(n); }
    unsigned int GetNValidTestCases() const { return fNValidTestCases; }
    /// Replaces the warnings with parameters (the algorithm passes the parser's before a build).
    void SetWarningswithParameters(const ALMErrorHelpers& helpers) { fWarningHelpers = helpers; }
    const ALMErrorHelpers& GetWarningHelpers() const { return fWarningHelpers; }

    /// 1 when the settings use an intercept, else 0.
    int GetIntercept() const { return fIntercept; }
    /// The settings' tolerance.
    double GetTolerance() const { return fTolerance; }
    /// The cancel information the build polls (the algorithm's).
    const ReVero_820::AkCancelInfo& GetCancelInfo() const { return fCancelInfo; }

    /// Diagnostic dump between "ALMModelBuilder display begin." and
    /// "ALMModelBuilder display end." on the display stream.
    void Display() const;

private:
    const ALMSettings* fpSettings;
    const AkXML_820::AkVarList* fpDictionary;
    unsigned int fNValidTestCases = 0;
    bool fbModelBuilt = false;
    ReVero_820::AkCancelInfo& fCancelInfo;
    AkCommon_820::AkStatus fStatus;
    AkCommon_820::AkWarnings& fWarnings;
    int fIntercept;
    double fTolerance;
    int fNThreads = 1;
    ALMErrorHelpers fWarningHelpers;
};

} // namespace AkALM_820

#endif
