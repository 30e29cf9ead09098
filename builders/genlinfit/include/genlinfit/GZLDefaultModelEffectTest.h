#ifndef GENLINFIT_GZLDEFAULTMODELEFFECTTEST_H
#define GENLINFIT_GZLDEFAULTMODELEFFECTTEST_H

#include "genlinfit/GZLDataImpl.h"
#include "lsqcore/AkModelTestStats.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <memory>
#include <vector>

namespace GZLM_NAMESPACE_800 {

// One Wald analysis of every model effect: for each effect, in model order, the concrete form
// builds the hypothesis matrix L over the effect parameters in the shared data's working L, which
// is widened to the full parameter vector, reduced to full row rank and tested; the statistics,
// the tested L, the status and the row indices (1-based numbers of the effect's parameters, one
// per row of L before the rank reduction) are appended to this object's result list.
class GZLDefaultModelEffectTest {
public:
    GZLDefaultModelEffectTest();
    GZLDefaultModelEffectTest(const GZLDefaultModelEffectTest&) = delete;
    GZLDefaultModelEffectTest& operator=(const GZLDefaultModelEffectTest&) = delete;
    virtual ~GZLDefaultModelEffectTest();

    /// Stores the data (not owned) and replaces the result list by a new empty one.
    virtual void SetDataImp(GZLDataImpl* data);
    /// Tests every effect. Error 130094 without working L, error 130030 when every parameter is
    /// aliased (nothing is recorded then); warning 130094 when an effect's L cannot be formed
    /// (later effects are recorded untested); warning 321 for an effect with an empty L; an
    /// error of the Wald test ends the loop. Answers the last status that was not OK.
    virtual AkCommon_820::AkStatus TestModelEffect();
    /// The result list, owned by this object; null before SetDataImp.
    virtual const ReVero_820::AkModelTestStats* GetTestStats() const;
    /// Fills the data's working L (rows over the c effect parameters) for one effect and the row
    /// indices; false when the effect's contrast cannot be formed.
    virtual bool ComputeEffectContrast(int effect, std::vector<int>& rowIndices) const = 0;

    /// Sweeps the effect's parameters of m in order (tolerance 1e-12 against the unswept
    /// diagonal), marking them in swept: the number swept, -1 for an unknown effect.
    int EnterEffect(int effect, ReVero_820::AkSymMatrix& m, ReVero_820::AkBitSet& swept) const;
    void Display() const;

protected:
    // Whether effect `container` contains effect `effect` (never itself).
    bool Contains(int container, int effect) const;

    std::unique_ptr<ReVero_820::AkModelTestStats> fpTestStats;
    GZLDataImpl* fpDataImpl;
    AkCommon_820::AkStatus fStatus;
};

// Type I (sequential) analysis: effect k is tested after effects 0 .. k - 1, sweeping the shared
// X'WX in place; run once, after any Type III analysis of the same data.
class GZLModelEffectTestTypeI : public GZLDefaultModelEffectTest {
public:
    bool ComputeEffectContrast(int effect, std::vector<int>& rowIndices) const override;
    /// Sweeps the effect into the shared X'WX and builds its L; false for an unknown effect.
    bool ComputeFunctionsTypeI(int effect, std::vector<int>& rowIndices) const;
    void Display() const;
};

// Type III analysis: effect k adjusted for every effect that does not contain it, its functions
// made orthogonal to those of the containing effects. Works on a copy of X'WX per effect.
class GZLModelEffectTestTypeIII : public GZLDefaultModelEffectTest {
public:
    bool ComputeEffectContrast(int effect, std::vector<int>& rowIndices) const override;
    /// The effect's own functions h1 and those of the effects containing it h2; swept receives
    /// the pivots swept. False when an effect range is unknown or the sizes disagree.
    bool ComputeBaseFunctions(int effect, ReVero_820::AkBitSet& swept, ReVero_820::AkRectMatrix& h1,
                              ReVero_820::AkRectMatrix& h2) const;
    /// The Type III L of the effect from h1 and h2 into the working L; false on a size mismatch.
    bool ExtractEffectContrast(int effect, const ReVero_820::AkBitSet& swept, ReVero_820::AkRectMatrix& h1,
                               const ReVero_820::AkRectMatrix& h2, std::vector<int>& rowIndices) const;
    void Display() const;
};

} // namespace GZLM_NAMESPACE_800

#endif
