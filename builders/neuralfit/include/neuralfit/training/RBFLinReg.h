#ifndef NEURALFIT_RBFLINREG_H
#define NEURALFIT_RBFLINREG_H

#include "neuralfit/common/NNCommon.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/Record.h"
#include "statbase/core/RecordIterator.h"

#include <ctime>
#include <fstream>
#include <memory>
#include <ostream>

namespace AkNeuralMath_820 {
class MultiVariateRegression;
}

namespace AkNeural_820 {

class NNetwork;
class RBFSettings;

/// The output layer of a radial basis function network fitted by ordinary least squares once
/// the centres and widths are fixed: the hidden units' values (and a constant over plain radial
/// basis units) are the regressors, the target units the dependents. The coefficients of output
/// unit u are written as block u of the output layer's weights, the constant first.
class RBFLinReg final {
public:
    /// Neither the settings nor the network are owned.
    RBFLinReg(RBFSettings& settings, NNetwork* network);
    RBFLinReg();
    RBFLinReg(const RBFLinReg& other);
    RBFLinReg& operator=(const RBFLinReg& other);
    ~RBFLinReg();

    /// A full fit from one pass over at most maxRecords records; error 1 when cancelled.
    AkCommon_820::AkStatus Optimize(AkCommon_820::MultiPassRecordIter& records, int maxRecords);
    /// Adds a pass of new records to the kept cross products and keeps the refit only when it
    /// lowers the error over all records.
    AkCommon_820::AkStatus Update(AkCommon_820::MultiPassRecordIter& records, int maxRecords, bool& improved);
    /// Adds one encoded record with weight 1.
    AkCommon_820::AkStatus AddCase(const AkCommon_820::Record* record);
    /// Solves what AddCase accumulated.
    AkCommon_820::AkStatus Estimate();
    /// Rebuilds the regression when the network's shape changed (the data passes kept).
    void AdjustForNetworkChange();
    void StartTimer();
    void UpdateTime();
    virtual void SetElapsedTime(double seconds) { fElapsedTime = seconds; }
    bool IsCanceled() const;

    double GetElapsedTime() const { return fElapsedTime; }
    AkNNCommon_820::AlgorithmStatus GetAlgStatus() const { return fAlgStatus; }
    AkNNCommon_820::StopReason GetStopReason() const { return fStopReason; }
    int GetNumberOfIterations() const { return fNIterations; }
    int GetNumberOfDataPasses() const { return fNDataPasses; }
    int GetNumberOfRecords() const { return fNRecordsProcessed; }
    double GetEstError() const { return fEstError; }
    const AkNeuralMath_820::MultiVariateRegression* GetRegression() const { return fRegression.get(); }

    /// "LRG" and the counters, then the regression's record; 31 plus the regression's bytes.
    int WriteObject(std::fstream& out) const;
    /// Throws IOException on a wrong tag.
    int ReadObject(std::fstream& in);
    int WriteObjectXML(std::ostream& out) const;
    int ReadObjectXML(std::ifstream& in);
    void Display(std::ostream& out) const;

private:
    bool HasConstant() const;
    AkNeuralMath_820::MultiVariateRegression* NewRegression() const;
    // One pass; the current weights' half squared error on the pass when measuring.
    double BatchPass(AkCommon_820::MultiPassRecordIter& records, int maxRecords, bool measure);
    // Solves keeping the cross products; half the summed residual sums of squares, and the
    // coefficients into the output weights when asked.
    double Solve(bool write);

    mutable bool fCanceled;
    RBFSettings* fSettings;
    NNetwork* fNetwork;
    AkNNCommon_820::AlgorithmStatus fAlgStatus;
    AkNNCommon_820::StopReason fStopReason;
    double fElapsedTime;
    int fNIterations;
    int fNDataPasses;
    int fNRecordsProcessed;
    double fEstError;
    std::clock_t fStartClock;
    std::clock_t fLastClock;
    std::unique_ptr<AkNeuralMath_820::MultiVariateRegression> fRegression;
};

} // namespace AkNeural_820

#endif
