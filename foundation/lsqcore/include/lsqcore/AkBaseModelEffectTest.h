#ifndef LSQCORE_AKBASEMODELEFFECTTEST_H
#define LSQCORE_AKBASEMODELEFFECTTEST_H

#include "lsqcore/AkMETDataImpl.h"
#include "lsqcore/AkModelTestStats.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <memory>
#include <vector>

namespace ReVero_820 {

// The test of every effect of a model: for each effect (the intercept first when it is used) a
// hypothesis matrix L of estimable functions is built from the shared cross-product matrix by
// the concrete form, its linearly independent rows are tested with the model tests, and the
// result, the tested L, the status and the row indices (the 1-based parameter each row of L was
// built from) are appended to the object's list, one entry per effect.
class AkBaseModelEffectTest {
public:
    AkBaseModelEffectTest();
    AkBaseModelEffectTest(const AkBaseModelEffectTest&) = delete;
    AkBaseModelEffectTest& operator=(const AkBaseModelEffectTest&) = delete;
    virtual ~AkBaseModelEffectTest();

    // Stores the data (not owned) and replaces the list by a new empty one.
    virtual void SetDataImp(AkMETDataImpl* data);
    // Tests every effect. OK; warning 323 when there is no non-redundant parameter; the status
    // of the last effect whose contrast failed (warning 321, or error 303 which ends the loop);
    // error 303 without L matrix or model tests.
    virtual AkCommon_820::AkStatus TestModelEffect();
    // The list, owned by this object; null before SetDataImp.
    virtual const AkModelTestStats* GetTestStats() const;
    // Builds the data's working L of the effect (rows over the n parameters) and the 1-based
    // parameter index of each row.
    virtual AkCommon_820::AkStatus ComputeEffectContrast(int effect, std::vector<int>& rowIndices) const = 0;

    // Sweeps the effect's parameters into m in index order (tolerance 1e-12, the data's
    // reference diagonal); answers the number of sweeps that succeeded, 0 for an effect without
    // parameters and -1 for an index outside the parameter vectors.
    int EnterEffect(int effect, AkSymMatrix& m, AkBitSet& swept) const;

    // The estimate index (0-based) each row of the tested L of an entry belongs to; null
    // outside the list. Rows dropped as linearly dependent are not in it.
    const std::vector<int>* GetTestedRowParameters(int entry) const;

    virtual void Display() const;

protected:
    // The first and last parameter of an effect; false for an effect outside the parameter
    // vectors or without parameters.
    bool EffectRange(int effect, int& first, int& last) const;
    bool ContainsEffect(int effect, int other) const;

    std::unique_ptr<AkModelTestStats> fpTestStats;
    AkMETDataImpl* fpDataImpl;
    std::vector<std::vector<int>> fvTestedRowParameters;
};

// Type I (sequential) tests: every effect is tested after the effects before it in the model
// order. The tests sweep the data's cross-product matrix in place, effect after effect, so they
// run once per data object, in model order, after any type III tests.
class AkModelEffectTestTypeI : public AkBaseModelEffectTest {
public:
    AkCommon_820::AkStatus ComputeEffectContrast(int effect, std::vector<int>& rowIndices) const override;
    // Sweeps the effect into the shared matrix and builds L from the columns of H for its
    // parameters; false for an index outside the effects or a set of the wrong size.
    bool ComputeFunctionsTypeI(int effect, AkBitSet& swept, AkRectMatrix& part, std::vector<int>& rowIndices) const;
    void Display() const override;
};

// Type III tests: the effect is swept after every effect that does not contain it and before
// those that contain it; its functions are made orthogonal to those of the containing effects
// and reduced on the parameter rows of the other non-containing effects.
class AkModelEffectTestTypeIII : public AkBaseModelEffectTest {
public:
    AkCommon_820::AkStatus ComputeEffectContrast(int effect, std::vector<int>& rowIndices) const override;
    // The effect's own functions and those of the effects that contain it, from a copy of the
    // shared matrix.
    bool ComputeBaseFunctions(int effect, AkBitSet& swept, AkRectMatrix& own, AkRectMatrix& containing) const;
    // Zeroes the sweep coefficients of the redundant parameters that lie within the sweep's
    // rounding error (see the definition).
    void ZeroRoundingInRedundantRows(AkSymMatrix& m, const AkBitSet& swept) const;
    // The type III L of the effect into the data's working L.
    bool ExtractEffectContrast(int effect, AkBitSet& swept, AkRectMatrix& own, AkRectMatrix& containing,
                               std::vector<int>& rowIndices) const;
    void Display() const override;
};

} // namespace ReVero_820

#endif
