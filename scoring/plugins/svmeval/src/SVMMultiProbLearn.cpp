/*
 * Finds probabilities p for k classes by repeated sweeps over the matrix Q, until the entries of
 * Qp nearly agree with the scalar pQp. MultiLearning starts from equal shares and leaves its
 * result in the member vector. Display prints that vector together with Q.
 */
#include "svmeval/SVMMultiProbLearn.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <cmath>

namespace AkSVM_700 {

SVMMultiProbLearn::SVMMultiProbLearn(AkCommon_820::AkQueryCancel* cancel, int k, ReVero_820::AkSymMatrix& Q)
    : fCancelInfo(cancel), fClassCount(k > 0 ? k : 0), fQ(Q) {
    const size_t n = static_cast<size_t>(fClassCount);
    fvProbabilities.reserve(n * (n + 1) / 2);
    fvQp.reserve(n);
}

AkSvm::AkStatus SVMMultiProbLearn::MultiLearning() {
    const AkSvm::AkStatus ok;
    fStatus = ok;
    fSweeps = 0;
    const int k = fClassCount;
    fvProbabilities.assign(static_cast<size_t>(k), k > 0 ? 1.0 / k : 0.0);
    if (k == 0) return fStatus;
    const double tolerance = kToleranceNumerator / k;
    bool converged = false;
    std::vector<double>& p = fvProbabilities;
    while (fSweeps < kMaxSweeps && !converged) {
        // Cancelling is polled once per sweep, so p then holds the result of the last completed
        // sweep.
        if (fCancelInfo.IsCancel()) {
            DoCancel();
            return fStatus;
        }
        for (int t = 0; t < k; ++t) {
            double s = 0.0;
            for (int j = 0; j < k; ++j) {
                if (j != t) s += fQ.GetElem(t, j) * p[static_cast<size_t>(j)];
            }
            const double v = fQ.ComputeVSV(p);
            // Chooses p[t] so that row t of Qp would equal v; the division by the sum then brings
            // the total back to 1. The diagonal element must not be 0.
            p[static_cast<size_t>(t)] = (v - s) / fQ.GetElem(t, t);
            double sum = 0.0;
            for (double x : p) sum += x;
            for (double& x : p) x /= sum;
        }
        if (!fQ.ComputeSV(p, fvQp)) break;
        const double v = fQ.ComputeVSV(p);
        double error = 0.0;
        for (int t = 0; t < k; ++t) {
            const double e = std::fabs(fvQp[static_cast<size_t>(t)] - v);
            if (e > error) error = e;
        }
        ++fSweeps;
        converged = error < tolerance;
    }
    return fStatus;
}

void SVMMultiProbLearn::DoCancel() { fStatus = AkSvm::AkStatus(AkSvm::kCancelled, false); }

void SVMMultiProbLearn::Display(std::ostream& out) const {
    out << "\tSVMMultiProbLearn Content display begin:" << '\n';
    out << "Multi-class nubmer = " << fClassCount;
    // fQ.Display() writes to the stream set in AkDisplay, so that is pointed at out and then put
    // back if there was one.
    std::ostream* previous = AkDisplay_820::GetOutStream();
    AkDisplay_820::SetOutStream(out);
    fQ.Display();
    if (previous != nullptr) AkDisplay_820::SetOutStream(*previous);
    out << '\n';
    for (size_t i = 0; i < fvProbabilities.size(); ++i) {
        out << "Class Index = " << i << ",\tProbabitity = " << fvProbabilities[i] << '\n';
    }
    out << "\tSVMMultiProbLearn Content display end." << '\n';
}

} // namespace AkSVM_700
