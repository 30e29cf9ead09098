#ifndef NEURALFIT_GRADIENTDESCENTBATCH_H
#define NEURALFIT_GRADIENTDESCENTBATCH_H

#include "neuralfit/training/ScaledConjGrad.h"

namespace AkNeural_820 {

/// Batch gradient descent with momentum over whole passes of the training records. A step
/// that does not lower the error is tried again with half the learning rate, which never
/// grows again; the momentum is cut back below the gradient term whenever it would outweigh
/// it, and stays cut for the run. The stopping rules, the return to the best test error,
/// the updates and the saved state are those of scaled conjugate gradient (record "GDB").
class GradientDescentBatch : public ScaledConjGrad {
public:
    /// Neither the settings nor the network are owned; both must outlive the optimizer.
    GradientDescentBatch(MLPSettings& settings, NNetwork* network);

    /// OK; error 1 when cancelled (also between the tries of one step); error 50001 (status
    /// 8) when a trial error is not a finite number, the network keeping the last good
    /// weights. A trial that no longer differs from the current weights ends the run with
    /// stop reason 3. The number of iterations is left as it was.
    AkCommon_820::AkStatus Optimize(AkCommon_820::MultiPassRecordIter& training,
                                    AkCommon_820::MultiPassRecordIter* test, int nTraining, int nTest) override;
    void GetStats(double&, double&, double&, double&, double&) override {}
    void SetStats(double, double, double, double, double, int) override {}

protected:
    const char* ClassName() const override;
    const char* Tag() const override;
};

} // namespace AkNeural_820

#endif
