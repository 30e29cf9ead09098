#ifndef AUTOLINFIT_ALMBUILDERUTILS_H
#define AUTOLINFIT_ALMBUILDERUTILS_H

#include "autolinfit/estimation/ALMCriteria.h"
#include "autolinfit/estimation/ALMModelManager.h"
#include "autolinfit/estimation/ALMStatsRecords.h"
#include "autolinfit/estimation/ALMSubsetSearchState.h"
#include "autolinfit/settings/ALMConst.h"
#include "autolinfit/settings/ALMSettings.h"
#include "lsqcore/AkRegANOVA.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <utility>
#include <vector>

namespace AkALM_820 {

class ALMSubsetEnumeration;
namespace subsetstep {
struct Tables;
}

/// A read-only copy of what the model builder's criterion functions need, shared by the
/// best-subsets tasks (and usable by the builder's serial search): the cross-products and
/// means of the design parameters and the target, the parameter tables of the effects, the
/// test records' cross-products under the ASE criterion, and the step routine of the
/// enumeration. Set up by the constructor and SetSomeValsToComputeASE, then only read, so that
/// tasks on several threads may call it at once.
///
/// Parameter counts given to the criteria here exclude the intercept (q = s + i); the
/// formulas themselves are ALMCriteria's, the builder's.
class ALMBuilderUtils {
public:
    /// n the total weight; firstParams and paramCounts per effect (design indices, intercept
    /// counted); xp the cross-products of the b design parameters and the target (target
    /// last), means their means (target last); b the number of design parameters. The
    /// criterion, the intercept use and the tolerance are the settings'. xp and means are
    /// not owned and must outlive the utilities.
    ALMBuilderUtils(const ALMSettings& settings, double n, const std::vector<int>& firstParams,
                    const std::vector<int>& paramCounts, const ReVero_820::AkSymMatrix* xp,
                    const std::vector<double>* means, int b);

    /// The test records' averaged cross-products of the design parameters (not owned; null
    /// unless the criterion is ASE), of each parameter with the target, and the averaged
    /// squared target.
    void SetSomeValsToComputeASE(const ReVero_820::AkSymMatrix* testXP, const std::vector<double>& testXy,
                                 double testYY);

    /// Raw coefficients of the model held in the swept matrix M (target at row p) into out,
    /// sized b: for every parameter d of the effects in `effects` whose swept flag d - i is
    /// set, sqrt(SST / XP(d, d)) M(d - i, p) (0 when XP(d, d) is 0); with an intercept,
    /// out[0] = GetIntercept. Error 250033 (nothing written) when swept or M is null or too
    /// small, or the effect set has more bits than there are effects.
    AkCommon_820::AkStatus GetBeta(int p, const ReVero_820::AkBitSet& effects, const ReVero_820::AkBitSet* swept,
                                   const ReVero_820::AkSymMatrix* M, std::vector<double>& out) const;
    /// The intercept of the raw coefficients in coefficients: the target's mean minus the sum,
    /// over the parameters of the effects in `effects` whose swept flag is set, of the
    /// parameter's mean times its coefficient. 0 without an intercept.
    double GetIntercept(const ReVero_820::AkBitSet& effects, const ReVero_820::AkBitSet& swept,
                        const std::vector<double>& coefficients) const;

    /// The builder's criterion of one step (ALMCriteria::OneEffCriterion) for a model of a
    /// parameters (intercept excluded) that an effect of b parameters enters or leaves;
    /// coefficients are those of the model reached (read under kASE only).
    std::pair<double, double> ComputeOneEffCriterion(int a, int b, double c, double d, bool enter,
                                                     const std::vector<double>& coefficients,
                                                     ALMConst_820::ValueStatus& status) const;
    /// Adjusted R-square of a model of s swept parameters (q = s + i) and residual fraction r.
    double ComputeAdjR2(double s, double r, ALMConst_820::ValueStatus& status) const;
    /// Corrected AIC of a model of s swept parameters (q = s + i) and residual fraction r.
    double ComputeAICC(double s, double r, ALMConst_820::ValueStatus& status) const;
    /// Average squared error of the coefficients over the test records; system-missing
    /// without test cross-products.
    double ComputeASE(const std::vector<double>& coefficients) const;
    /// The F test of one effect (ALMCriteria::OneEffFStats), as (significance, F).
    std::pair<double, double> ComputeOneEffFStats(int a, double b, double c, double d, bool enter,
                                                  ALMConst_820::ValueStatus& status) const;

    /// Toggles the effect in M without deferral: its bit flips, its parameters whose swept
    /// flag equals the old bit are swept in list order, and each of its parameters' exclusion
    /// flag becomes the negation of its swept flag. Always true. The searches use
    /// StepSubsetSearch, which defers an effect none of whose parameters can be swept.
    bool UpdateMatrixRAndFlags(int effect, ReVero_820::AkBitSet& effects, ReVero_820::AkBitSet& swept,
                               ReVero_820::AkBitSet& exclusion, ReVero_820::AkSymMatrix& M) const;

    /// One step of the best-subsets enumeration on `state`: the toggle of `effect`. A pending
    /// effect leaves the pending list (no new model). An effect in the model is swept out, and
    /// the first pending effect then joins with those of its parameters whose tolerance (the
    /// diagonal of R once the leaving effect is out) is at least tol; it stays pending when the
    /// sweep takes none. An effect out of the model enters with its parameters whose tolerance
    /// is at least tol; when the sweep takes none of them (none listed, or every pivot refused)
    /// it goes on the pending list and the deferred flag is set. The exclusion flags of the
    /// swept parameters follow their swept flags. True when a new model was reached, false
    /// when the step made none.
    bool StepSubsetSearch(int effect, ALMSubsetSearchState& state) const;
    /// The criterion of the state's current model of s swept parameters: kASE the ASE of its
    /// coefficients, kARS the adjusted R-square, kAICC the corrected AIC (any other criterion:
    /// kSysmis). Under kASE the coefficients are computed into `coefficients` (sized b); the
    /// other criteria leave it as it was. True when the model is to be recorded: false for
    /// kSysmis and kPosInfinity, and for kNegInfinity under kARS.
    bool EvaluateSubset(ALMConst_820::SelectCriterion criterion, int p, const ALMSubsetSearchState& state,
                        std::vector<double>& coefficients, double& value, ALMConst_820::ValueStatus& status) const;
    /// EvaluateSubset and, when the model is to be recorded, offers it to the manager (its
    /// effects, coefficients, value, exclusion flags, R-square 1 - R(p, p) and scan start);
    /// the coefficients are read out only for a model the manager would keep, after
    /// `lagging` (the enumeration running on the state, when its matrix lags behind) has
    /// settled the state's matrix. Answers whether it was offered. `record` is reused scratch.
    bool RecordSubset(ALMConst_820::SelectCriterion criterion, int p, const ALMSubsetSearchState& state,
                      int scanStart, std::vector<double>& coefficients, ALMModelInfo& record,
                      ALMModelManager& manager, ALMSubsetEnumeration* lagging = nullptr) const;
    /// Whether the state's model (target at row p) falls outside the manager's kept N on its
    /// residual fraction alone, which RecordSubset then records nothing for: only under the
    /// corrected AIC and the adjusted R-square, with a full keeper. Inline, for the loops that
    /// test every subset.
    bool RanksBelowKept(ALMConst_820::SelectCriterion criterion, int p, const ALMSubsetSearchState& state,
                        ALMModelManager& manager) const {
        double last = 0.0;
        if ((criterion != ALMConst_820::kAICC && criterion != ALMConst_820::kARS) || !manager.GetLastRankedValue(last))
            return false;
        const int s = state.sweptCount >= 0 ? state.sweptCount : state.swept.InSet();
        double& bound = manager.BoundSlot(s, last);
        if (bound == ALMModelManager::kBoundUnset)
            bound = ResidualBound(criterion, s, last);
        return state.matrix.AsVectorConst()[ReVero_820::AkSymMatrix::PackedIndex(p, p)] > bound;
    }

    /// out = the indices of the members of set among the effects, ascending.
    void GetIndicesEffSelected(const ReVero_820::AkBitSet& set, std::vector<int>& out) const;
    /// Copies the ten values of an analysis of variance into the regression record.
    void TransferALMANOVAToAkRegANOVA(ReVero_820::AkRegANOVA& out, const ALMANOVA& in) const;

    /// "Selected Effects :", " Intercept " with an intercept, the set, " The Beta" and the
    /// coefficients.
    void DisplayModelEffsAndBeta(const ReVero_820::AkBitSet& effects, const std::vector<double>& beta) const;
    /// The same lines for an intercept flag of 1 or 0, the model builder's dump shares them.
    static void DisplayEffectsAndBeta(int intercept, const ReVero_820::AkBitSet& effects, const std::vector<double>& beta);
    /// "ALMBuilderUtils display begin." and "ALMBuilderUtils display end.".
    void Display() const;

    ALMConst_820::SelectCriterion GetCriterion() const { return fCriterion; }
    int GetIntercept() const { return fIntercept; }
    int GetNParams() const { return fNParams; }
    double GetSST() const { return fSST; }
    const std::vector<int>& GetParamCounts() const { return fvParamCounts; }

    const std::vector<int>& GetFirstParams() const { return fvFirstParams; }
    double GetTolerance() const { return fTol; }

private:
    // The residual fraction above which a model of s swept parameters ranks below a kept
    // value of last under the corrected AIC or the adjusted R-square (with a margin for
    // rounding).
    double ResidualBound(ALMConst_820::SelectCriterion criterion, int s, double last) const;
    // What the step routine reads of the utilities.
    subsetstep::Tables StepTables() const;

    [[maybe_unused]] const ALMSettings* fpSettings;
    const ReVero_820::AkSymMatrix* fpXProds;
    double fSST;
    const std::vector<double>* fpMeans;
    const ReVero_820::AkSymMatrix* fpTestXProds = nullptr;
    std::vector<double> fvTestXy;
    double fTestYY = 0.0;
    int fIntercept;
    int fNParams;
    std::vector<int> fvFirstParams;
    std::vector<int> fvParamCounts;
    int fNEffects;
    [[maybe_unused]] double fN;
    ALMConst_820::SelectCriterion fCriterion;
    double fTol;
    ALMCriteria fCriteria;
};

} // namespace AkALM_820

#endif
