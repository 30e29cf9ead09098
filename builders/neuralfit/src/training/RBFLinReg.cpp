/*
 * Fits the output-layer weights of a radial basis function network by linear least squares, with
 * the hidden unit values as regressors and the record's outputs as dependents. Records run through
 * the network, their hidden values and targets accumulate in fRegression, and Solve turns those
 * sums into weights written straight into the network. Optimize does this for a whole iterator,
 * while AddCase followed by Estimate lets a caller drive the loop, and Update adds new records to
 * sums already held. The network is shared, not owned, so after its layers change size
 * AdjustForNetworkChange must run before more cases are added.
 */
#include "neuralfit/training/RBFLinReg.h"

#include "neuralfit/common/IOException.h"
#include "neuralfit/common/NNBinaryIO.h"
#include "neuralfit/common/NNStatus.h"
#include "neuralfit/network/NNetwork.h"
#include "neuralfit/settings/RBFSettings.h"
#include "neuralfit/training/MultiVariateRegression.h"
#include "statbase/core/AkMV.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/xml/SaveXML.h"

#include <iostream>
#include <vector>

using namespace AkNNCommon_820;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkNeuralMath_820::MultiVariateRegression;

namespace AkNeural_820 {

namespace {

const char kTag[] = "LRG";
const char kObject[] = "RBFLinReg";

// Both operands are converted before the division, so fractions of a second survive: 500 ticks at
// 1000 per second give 0.5, not 0.
double Seconds(std::clock_t from, std::clock_t to) {
    return static_cast<double>(to - from) / static_cast<double>(CLOCKS_PER_SEC);
}

// The exception is thrown as a pointer, so a handler must catch IOException* and delete it, as
// ReadObjectXML does.
[[noreturn]] void XMLFailure() {
    std::cerr << "Failure reading RBFLinReg!\n";
    throw new IOException();
}

} // namespace

// NewRegression reads fSettings and fNetwork, and members are initialised in declaration order, so
// both must be declared ahead of fRegression in the class.
RBFLinReg::RBFLinReg(RBFSettings& settings, NNetwork* network)
    : fCanceled(false), fSettings(&settings), fNetwork(network), fAlgStatus(StatusNotStarted),
      fStopReason(StoppedUndefined), fElapsedTime(0.0), fNIterations(0), fNDataPasses(0), fNRecordsProcessed(0),
      fEstError(AkMV::kMissing), fStartClock(std::clock()), fLastClock(fStartClock), fRegression(NewRegression()) {}

// Leaves the object without network or regression. HasConstant, IsCanceled and
// AdjustForNetworkChange accept that state, but the fitting methods dereference both pointers.
RBFLinReg::RBFLinReg()
    : fCanceled(false), fSettings(nullptr), fNetwork(nullptr), fAlgStatus(StatusNotStarted),
      fStopReason(StoppedUndefined), fElapsedTime(0.0), fNIterations(0), fNDataPasses(0), fNRecordsProcessed(0),
      fEstError(AkMV::kMissing), fStartClock(std::clock()), fLastClock(fStartClock) {}

// Copies the regression deeply but shares the settings and network pointers, so a copy can keep
// its own sums while it still refers to the same network.
RBFLinReg::RBFLinReg(const RBFLinReg& other)
    : fCanceled(other.fCanceled), fSettings(other.fSettings), fNetwork(other.fNetwork), fAlgStatus(other.fAlgStatus),
      fStopReason(other.fStopReason), fElapsedTime(other.fElapsedTime), fNIterations(other.fNIterations),
      fNDataPasses(other.fNDataPasses), fNRecordsProcessed(other.fNRecordsProcessed), fEstError(other.fEstError),
      fStartClock(other.fStartClock), fLastClock(other.fLastClock),
      fRegression(other.fRegression ? new MultiVariateRegression(*other.fRegression) : nullptr) {}

RBFLinReg& RBFLinReg::operator=(const RBFLinReg& other) {
    if (this == &other) return *this;
    // The new regression is allocated before anything in this object changes, so a failed
    // allocation leaves it as it was.
    fRegression.reset(other.fRegression ? new MultiVariateRegression(*other.fRegression) : nullptr);
    fCanceled = other.fCanceled;
    fSettings = other.fSettings;
    fNetwork = other.fNetwork;
    fAlgStatus = other.fAlgStatus;
    fStopReason = other.fStopReason;
    fElapsedTime = other.fElapsedTime;
    fNIterations = other.fNIterations;
    fNDataPasses = other.fNDataPasses;
    fNRecordsProcessed = other.fNRecordsProcessed;
    fEstError = other.fEstError;
    fStartClock = other.fStartClock;
    fLastClock = other.fLastClock;
    return *this;
}

RBFLinReg::~RBFLinReg() = default;

// Decides whether the regression has an intercept, and with it the layout of the weight blocks.
// Without settings the answer is false.
bool RBFLinReg::HasConstant() const {
    return fSettings != nullptr && fSettings->GetActivFnHiddenLayer() == ActRadialBasis;
}

// The shape comes from the network's current layer sizes, so a regression made before a resize no
// longer fits afterwards. The caller takes ownership.
MultiVariateRegression* RBFLinReg::NewRegression() const {
    if (fNetwork == nullptr) return nullptr;
    return new MultiVariateRegression(fNetwork->GetNUnits(1), HasConstant(), fNetwork->GetNOutputs());
}

// The first cancel seen is kept in fCanceled, so later calls return true without asking the
// callback again. Missing settings or a missing cancel pointer count as not cancelled.
bool RBFLinReg::IsCanceled() const {
    if (fCanceled) return true;
    AkCommon_820::AkQueryCancel* cancel = fSettings != nullptr ? fSettings->GetCancelPointer() : nullptr;
    if (cancel == nullptr) return false;
    fCanceled = cancel->CheckCancel();
    return fCanceled;
}

void RBFLinReg::StartTimer() {
    fStartClock = std::clock();
    fElapsedTime = 0.0;
}

void RBFLinReg::UpdateTime() {
    fLastClock = std::clock();
    fElapsedTime = Seconds(fStartClock, fLastClock);
}

// Adds up to maxRecords cases to the regression, starting wherever the iterator stands and leaving
// the rewind to the caller. With measure set it also returns half the squared error of the weights
// now in the network, the same scale that Solve returns. A cancel ends the loop early, and the
// caller has to check for it.
double RBFLinReg::BatchPass(AkCommon_820::MultiPassRecordIter& records, int maxRecords, bool measure) {
    const int nInputs = fNetwork->GetNInputs();
    const int nOutputs = fNetwork->GetNOutputs();
    const int nHidden = fNetwork->GetNUnits(1);
    const bool constant = fRegression->ConstIn();
    // Weights are stored in one block per output. With 5 hidden units and a constant the block is
    // 6 long, so output 1 starts at w + 6, with its constant at b[0] and its coefficients at b[1]
    // to b[5].
    const int block = fRegression->GetNRegres();
    const double* w = fNetwork->GetWeights(2);
    // Fetched once for the whole loop: ForwardPropagate must refresh the unit values in place for
    // h to show the current record.
    const double* h = fNetwork->GetPtrUnitValues(1);
    double sum = 0.0;
    int read = 0;
    while (records.HasMore() && read < maxRecords && !IsCanceled()) {
        const AkCommon_820::Record* record = records.Next();
        if (record == nullptr) break;
        ++read;
        const double* v = record->GetAll();
        fNetwork->ForwardPropagate(v, false);
        // A record holds its inputs first and its outputs directly after, so the targets start at
        // v + nInputs.
        fRegression->AddCase(h, nHidden, v + nInputs, nOutputs, 1.0);
        if (!measure) continue;
        for (int u = 0; u < nOutputs; ++u) {
            const double* b = w + static_cast<std::size_t>(u) * block;
            double prediction = constant ? b[0] : 0.0;
            const double* coefficients = constant ? b + 1 : b;
            for (int j = 0; j < nHidden; ++j) prediction += coefficients[j] * h[j];
            const double e = prediction - v[nInputs + u];
            sum += e * e;
        }
    }
    // Overwrites the count rather than adding to it, which is why Update saves the old value and
    // adds it back.
    fNRecordsProcessed = read;
    return 0.5 * sum;
}

// Solves from the accumulated sums without touching the records, so it can run twice on the same
// data. With write false only the error is computed and the network keeps its weights.
double RBFLinReg::Solve(bool write) {
    fRegression->Estimate(true);
    double rss = 0.0;
    const int nOutputs = fRegression->GetNDependent();
    const int block = fRegression->GetNRegres();
    double* w = fNetwork->GetWeights(2);
    for (int u = 0; u < nOutputs; ++u) {
        if (write) fRegression->GetCoeff(u, w + static_cast<std::size_t>(u) * block);
        rss += fRegression->GetRSS(u);
    }
    return 0.5 * rss;
}

AkStatus RBFLinReg::Optimize(AkCommon_820::MultiPassRecordIter& records, int maxRecords) {
    records.NewPass();
    fAlgStatus = StatusInProgress;
    StartTimer();
    // Drops the sums of earlier fits, so the result depends on this pass alone. Update leaves this
    // step out on purpose of adding to them.
    fRegression->Reset();
    BatchPass(records, maxRecords, false);
    records.NewPass();
    ++fNDataPasses;
    UpdateTime();
    if (!IsCanceled()) {
        fEstError = Solve(true);
        fNetwork->SetAccumError(fEstError);
        fAlgStatus = StatusTrained;
        fStopReason = StoppedComputed;
        ++fNIterations;
        UpdateTime();
    }
    // Polled again after the solve, so a cancel that arrives during it is reported as cancelled
    // although the weights were already written.
    if (IsCanceled()) {
        fAlgStatus = StatusCancelled;
        return NNStatus::Error(NNStatus::kCancelled);
    }
    return AkStatus();
}

// Handles one record for a caller that runs its own loop, so several fits can share one data pass.
// It does not poll for cancel or touch the timer, and Estimate must follow to produce weights.
AkStatus RBFLinReg::AddCase(const AkCommon_820::Record* record) {
    const double* v = record->GetAll();
    fNetwork->ForwardPropagate(v, false);
    fRegression->AddCase(fNetwork->GetPtrUnitValues(1), fNetwork->GetNUnits(1), v + fNetwork->GetNInputs(),
                         fNetwork->GetNOutputs(), 1.0);
    ++fNRecordsProcessed;
    return AkStatus();
}

AkStatus RBFLinReg::Estimate() {
    fAlgStatus = StatusInProgress;
    if (!IsCanceled()) {
        fEstError = Solve(true);
        fNetwork->SetAccumError(fEstError);
        fAlgStatus = StatusTrained;
        fStopReason = StoppedComputed;
        ++fNIterations;
        ++fNDataPasses;
        return AkStatus();
    }
    fAlgStatus = StatusCancelled;
    return NNStatus::Error(NNStatus::kCancelled);
}

// Extends an earlier fit with new records. The old weights' error on all data is oldError +
// newError, and the refit replaces them only if it is strictly lower: with 4.0 and 1.5, a refit of
// 5.0 is taken and improved becomes true, while one of 5.5 leaves the weights and stores 5.5.
AkStatus RBFLinReg::Update(AkCommon_820::MultiPassRecordIter& records, int maxRecords, bool& improved) {
    const double previousTime = fElapsedTime;
    StartTimer();
    fAlgStatus = StatusUpdating;
    improved = false;
    const double oldError = fEstError;
    const int oldRecords = fNRecordsProcessed;
    const double newError = BatchPass(records, maxRecords, true);
    records.NewPass();
    UpdateTime();
    ++fNDataPasses;
    fNRecordsProcessed += oldRecords;
    if (!IsCanceled()) {
        // The refit is judged before the weights change, so solve without writing first.
        const double fitError = Solve(false);
        if (fitError < oldError + newError) {
            Solve(true);
            fEstError = fitError;
            improved = true;
        } else {
            fEstError = oldError + newError;
        }
        fNetwork->SetAccumError(fEstError);
        fAlgStatus = StatusTrained;
        UpdateTime();
        // StartTimer cleared the elapsed time, so the earlier total is added back: 2.0 seconds
        // before and 0.5 now give 2.5.
        SetElapsedTime(previousTime + fElapsedTime);
    }
    if (IsCanceled()) {
        fAlgStatus = StatusCancelled;
        return NNStatus::Error(NNStatus::kCancelled);
    }
    return AkStatus();
}

// Rebuilds the regression only when its constant, regressor count or output count no longer
// matches the network. A match keeps the accumulated sums, whereas a rebuild loses them, so the
// fit's results are reset too.
void RBFLinReg::AdjustForNetworkChange() {
    if (fNetwork == nullptr) return;
    const bool constant = HasConstant();
    const int regressors = fNetwork->GetNUnits(1) + (constant ? 1 : 0);
    if (fRegression && fRegression->ConstIn() == constant && fRegression->GetNRegres() == regressors &&
        fRegression->GetNDependent() == fNetwork->GetNOutputs()) {
        return;
    }
    fRegression.reset(NewRegression());
    fAlgStatus = StatusNotStarted;
    fStopReason = StoppedUndefined;
    fElapsedTime = 0.0;
    fNIterations = 0;
    fNRecordsProcessed = 0;
    fEstError = AkMV::kMissing;
}

// The order of fields is the format and must match ReadObject. Nothing marks whether a regression
// follows, so the reading object must hold one exactly when the writer did.
int RBFLinReg::WriteObject(std::fstream& out) const {
    int bytes = NNBinaryIO::WriteTag(out, kTag);
    bytes += NNBinaryIO::WriteInt(out, fAlgStatus);
    bytes += NNBinaryIO::WriteInt(out, fStopReason);
    bytes += NNBinaryIO::WriteInt(out, fNIterations);
    bytes += NNBinaryIO::WriteInt(out, fNDataPasses);
    bytes += NNBinaryIO::WriteInt(out, fNRecordsProcessed);
    bytes += NNBinaryIO::WriteDouble(out, fEstError);
    if (fRegression) bytes += fRegression->WriteObject(out);
    return bytes;
}

int RBFLinReg::ReadObject(std::fstream& in) {
    if (!NNBinaryIO::ReadTag(in, kTag)) {
        std::cerr << "Error reading RBFLinReg!\n";
        throw new IOException();
    }
    fAlgStatus = static_cast<AlgorithmStatus>(NNBinaryIO::ReadInt(in));
    fStopReason = static_cast<StopReason>(NNBinaryIO::ReadInt(in));
    fNIterations = NNBinaryIO::ReadInt(in);
    fNDataPasses = NNBinaryIO::ReadInt(in);
    fNRecordsProcessed = NNBinaryIO::ReadInt(in);
    fEstError = NNBinaryIO::ReadDouble(in);
    int bytes = 31;
    if (fRegression) bytes += fRegression->ReadObject(in);
    return bytes;
}

int RBFLinReg::WriteObjectXML(std::ostream& out) const {
    const AkXML_820::XMLObj obj(kObject, 1);
    obj.StartObj(out);
    obj.WriteSubElement(out, static_cast<int>(fAlgStatus));
    obj.WriteSubElement(out, static_cast<int>(fStopReason));
    obj.WriteSubElement(out, fNIterations);
    obj.WriteSubElement(out, fNDataPasses);
    obj.WriteSubElement(out, fNRecordsProcessed);
    obj.WriteSubElement(out, fEstError);
    if (fRegression) fRegression->WriteObjectXML(out);
    obj.EndObj(out);
    return 0;
}

int RBFLinReg::ReadObjectXML(std::ifstream& in) {
    // Values are parsed into locals first, so a failure among them leaves the object's fields
    // unchanged.
    int status = 0, stop = 0, iterations = 0, passes = 0, records = 0;
    double error = 0.0;
    if (!AkXML_820::ParseStartObj(in, kObject) || !AkXML_820::ParseValue(in, status) ||
        !AkXML_820::ParseValue(in, stop) || !AkXML_820::ParseValue(in, iterations) ||
        !AkXML_820::ParseValue(in, passes) || !AkXML_820::ParseValue(in, records) ||
        !AkXML_820::ParseValue(in, error)) {
        XMLFailure();
    }
    fAlgStatus = static_cast<AlgorithmStatus>(status);
    fStopReason = static_cast<StopReason>(stop);
    fNIterations = iterations;
    fNDataPasses = passes;
    fNRecordsProcessed = records;
    fEstError = error;
    try {
        if (fRegression) fRegression->ReadObjectXML(in);
    } catch (IOException* e) {
        // The caught exception is owned here and freed before XMLFailure reports the error and
        // throws a new one.
        delete e;
        XMLFailure();
    }
    if (!AkXML_820::ParseEndObj(in)) XMLFailure();
    return 0;
}

void RBFLinReg::Display(std::ostream& out) const {
    out << '\n' << "Start of RBFLinReg display" << '\n';
    // Even this const method may ask the cancel callback and latch its answer.
    out << "IsCanceled() = " << (IsCanceled() ? "true" : "false") << '\n';
    if (fNetwork != nullptr) fNetwork->Display(out);
    out << "Algorithm status = ";
    AkNNCommon_820::Display(out, fAlgStatus);
    out << "Stop Reason = ";
    AkNNCommon_820::Display(out, fStopReason);
    out << "fElapsedTime = " << fElapsedTime << '\n';
    out << "fNIterations = " << fNIterations << '\n';
    out << "fNDataPasses = " << fNDataPasses << '\n';
    out << "fNRecordsProcessed = " << fNRecordsProcessed << '\n';
    AkNNCommon_820::Display(out, "fEstError", fEstError);
    if (fRegression) fRegression->Display(out);
    out << "End of RBFLinReg display" << '\n';
}

} // namespace AkNeural_820
