#ifndef SVMEVAL_SVMMULTIPROBLEARN_H
#define SVMEVAL_SVMMULTIPROBLEARN_H

#include "statbase/protocol/AkCancelInfo.h"
#include "svmeval/SVMStatus.h"

#include <ostream>
#include <vector>

namespace ReVero_820 {
class AkSymMatrix;
}

namespace AkSVM_700 {

/// The host's cancel object as the coupling polls it: once cancelled, always cancelled
/// (statbase's cancel holder). IsCancel() answers false without a cancel object, otherwise the
/// host's answer, which it keeps; SetCancel() marks the work cancelled; SetCancelPtr replaces
/// the host's object.
class SVMCancelInfo : public ReVero_820::AkCancelInfo {
public:
    /// cancel may be null (never cancelled); not owned.
    explicit SVMCancelInfo(AkCommon_820::AkQueryCancel* cancel) : ReVero_820::AkCancelInfo(cancel) {}
};

/// Couples pairwise class probabilities into one probability per class: the p minimising pᵀQp
/// subject to Σp = 1, by coordinate sweeps each followed by renormalisation, stopping when
/// max_t |(Qp)_t − pᵀQp| falls below 0.005/k after a sweep or after 100 sweeps. Q belongs to
/// the caller and must outlive the learner. Once constructed, a run allocates nothing.
class SVMMultiProbLearn {
public:
    /// Sweeps at most this many times.
    static constexpr int kMaxSweeps = 100;
    /// The convergence bound is this divided by the number of classes.
    static constexpr double kToleranceNumerator = 0.005;

    /// OK status, no probabilities yet; Q is of order k.
    SVMMultiProbLearn(AkCommon_820::AkQueryCancel* cancel, int k, ReVero_820::AkSymMatrix& Q);

    /// Runs the sweeps from p = 1/k each. OK, or code 1 (error) when the host cancelled; p then
    /// holds the last complete sweep's values. Reaching the sweep limit is no failure.
    AkSvm::AkStatus MultiLearning();
    /// The probabilities of the last run; empty before the first.
    const std::vector<double>& GetProbabilities() const { return fvProbabilities; }
    /// Sets the status to cancelled (code 1, error).
    void DoCancel();
    /// The last status.
    const AkSvm::AkStatus& GetStatus() const { return fStatus; }
    /// The number of sweeps the last run made.
    int GetSweepCount() const { return fSweeps; }
    /// Writes the class count, Q (through the diagnostic stream, switched to out for the call)
    /// and the probabilities.
    void Display(std::ostream& out) const;

private:
    AkSvm::AkStatus fStatus;
    SVMCancelInfo fCancelInfo;
    int fClassCount;
    ReVero_820::AkSymMatrix& fQ;
    std::vector<double> fvProbabilities;
    std::vector<double> fvQp;
    int fSweeps = 0;
};

} // namespace AkSVM_700

#endif
