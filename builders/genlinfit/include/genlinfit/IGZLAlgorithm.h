#ifndef GENLINFIT_IGZLALGORITHM_H
#define GENLINFIT_IGZLALGORITHM_H

#include "genlinfit/GZLSettings.h"
#include "lsqcore/AkFactorCounts.h"
#include "lsqcore/AkRegrParameter.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/Record.h"
#include "statbase/core/RecordIterator.h"
#include "statbase/stats/AkClassificationMatrix.h"
#include "statbase/stats/GainsChart.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/xml/AkApplicInfo4XML.h"

#include <ostream>
#include <string>
#include <vector>

namespace GZLM_NAMESPACE_800 {

class GZLOptimizer;
class GZLOutputStats;
class GZLScoreStats;

// The layout of one model effect in the design matrix, one record per effect in the order of the
// settings' model effects. A record not yet filled holds -1, -1, 0 and no combinations.
struct GZLEffectInfo {
    int effectIndex = -1;   // position in the effect list, from 0
    int start = -1;         // first design column of the effect
    int nValues = 0;        // design columns: level combinations, or 1 for a covariate-only effect
    // Per column, the category index of each factor of the effect (in the effect's factor order).
    std::vector<std::vector<int>> combinations;
};

/// One generalized linear model fit (GZLM or GEE) as its callers drive it: made by
/// GZLFactory::CreateAlgorithm and owned by the caller, who deletes it through the virtual
/// destructor. Calling order: the optional setters, BuildModel (which creates the parameters
/// when CreateParameters was not called), GetStatus and the three warning lists,
/// GetOutputStats, Score per record, ExportPMML.
///
/// Every pointer handed out stays owned by the algorithm. The parameter list, counts, effect
/// layout and design-dependent pointers stay valid until the next CreateParameters (explicit, or
/// made by BuildModel); the optimizer until the next BuildModel; the warning lists and the
/// output statistics until the algorithm is destroyed. The warning lists are never emptied: a
/// second BuildModel appends to them, skipping warnings already present. Nothing is thrown.
/// The virtual slots keep this order.
class IGZLAlgorithm {
public:
    virtual ~IGZLAlgorithm() = default;

    /// The component's name and version, fixed at build time.
    virtual std::string GetComponentVersion() const = 0;
    /// The settings the algorithm was made with (the caller's object, not a copy).
    virtual const GZLSettings* GetSettings() const = 0;
    /// The first data pass: builds the design matrix and the parameter list. Error 130011 for a
    /// source without records; the design matrix's and the target-category errors otherwise.
    /// The answer is also the algorithm's status.
    virtual AkCommon_820::AkStatus CreateParameters(AkCommon_820::RecordIterator& records) = 0;
    /// The model parameters in estimation order (empty before CreateParameters).
    virtual const std::vector<ReVero_820::AkRegrParameter>* GetParameters() const = 0;
    /// True after a CreateParameters that did not fail.
    virtual bool AreParamsCreated() const = 0;
    /// Category counts of the factors and the target (the design matrix's); null without one.
    virtual const ReVero_820::AkFactorCounts* GetFactorCounts() const = 0;
    /// The target categories the model uses, in model order.
    virtual const std::vector<int>* GetDependCategories() const = 0;
    /// The whole fit with its inference. Error 130011 for a source without records; otherwise
    /// the estimation decides the answer (an error ends the build), and a build that did not
    /// fail answers the last build-model warning, or OK. Kept as the algorithm's status.
    virtual AkCommon_820::AkStatus BuildModel(AkCommon_820::MultiPassRecordIter& records) = 0;
    /// An optimizer exists, the status is no error and the optimizer reports a built model.
    virtual bool IsModelBuilt() const = 0;
    /// A copy of the algorithm's current status.
    virtual AkCommon_820::AkStatus GetStatus() = 0;
    /// The layout of the model effects in the design matrix.
    virtual const std::vector<GZLEffectInfo>* GetEffectInfo() const = 0;
    /// The within-subject level combinations of a GEE fit; null for a GZLM fit.
    virtual const std::vector<std::vector<int>>* GetWSInfo() const = 0;
    /// The level combinations of one marginal-means request's pairwise comparisons; null when
    /// there are none.
    virtual const std::vector<std::vector<int>>* GetPWCombins(int spec) = 0;
    /// Sets `out` to the output statistics (made on the first call). Error 130027, `out`
    /// untouched, before a successful build. The answer is also the algorithm's status.
    virtual AkCommon_820::AkStatus GetOutputStats(GZLOutputStats*& out) = 0;
    /// Scores one encoded record into `stats`; with a score-type word, the outputs it selects.
    /// Error 130027 before a successful build, 130047 for score types the model cannot give.
    virtual AkCommon_820::AkStatus Score(const AkCommon_820::Record& record, GZLScoreStats& stats,
                                         const long* scoreTypes) = 0;
    /// Writes the model as a PMML document, with the covariance of the estimates when asked.
    /// Error 130027 before a successful build. The answer is also the algorithm's status.
    virtual AkCommon_820::AkStatus ExportPMML(const AkXML_820::AkVarList& variables, std::ostream& out,
                                              bool withCovariance, AkCommon_820::AkApplicInfo4XML* application) = 0;
    /// Warnings of estimation, covariance and parameter statistics.
    virtual const std::vector<AkCommon_820::AkStatus>* GetBuildModelWarnings() const = 0;
    /// Warnings of the estimated marginal means.
    virtual const std::vector<AkCommon_820::AkStatus>* GetEmmeansWarnings() const = 0;
    /// Warnings of the effect and model tests.
    virtual const std::vector<AkCommon_820::AkStatus>* GetEffectAnalysisWarnings() const = 0;
    /// The optimizer of the last fit; null before BuildModel.
    virtual const GZLOptimizer* GetOptimizer() const = 0;
    /// The index of the target category that counts as true for a flag target.
    virtual void SetTrueIndexForFlagTarget(int index) = 0;
    /// The number of predictors the PMML document reports.
    virtual void SetNumOfPredictors(int n) = 0;
    /// Gains chart of a continuous target, for the PMML document.
    virtual void SetGainsRegr(const std::vector<ReVero_820::LiftInfo>& gains) = 0;
    /// Gains charts per category of a categorical target, for the PMML document.
    virtual void SetGainCls(const std::vector<std::vector<ReVero_820::LiftInfo>>& gains) = 0;
    /// Classification table of a categorical target, for the PMML document.
    virtual void SetClassification(const ReVero_820::AkClassificationMatrix& table) = 0;
    /// A diagnostic dump to the display stream.
    virtual void Display() const = 0;
};

} // namespace GZLM_NAMESPACE_800

#endif
