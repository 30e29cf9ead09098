/*
 * Fits a network without a hidden layer by linear regression instead of by iterative training.
 * DataPass feeds records to the regression, Estimate solves it, and CopyWeights moves the
 * coefficients into the output layer. Optimize starts from an empty regression, while Update adds
 * cases to the accumulated ones and replaces the weights only if the new fit has a lower error.
 * Errors here are half the sum of squared residuals, so they can be added and compared.
 */
#include "neuralfit/training/LinearRegr.h"

#include "neuralfit/common/NNBinaryIO.h"
#include "neuralfit/common/NNStatus.h"
#include "training/NNOptimConst.h"
#include "neuralfit/network/NNetwork.h"
#include "neuralfit/settings/MLPSettings.h"
#include "statbase/core/AkMV.h"
#include "statbase/xml/SaveXML.h"

using namespace AkNNCommon_820;
using namespace AkNeural_820::NNBinaryIO;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkCommon_820::MultiPassRecordIter;

namespace AkNeural_820 {

using namespace NNOptimConst;

namespace {

const char kClassName[] = "LinearRegr";
const char kTag[] = "LRG";
constexpr int kXMLDepth = 1;
// The tag, status, stop reason, three counters and the error.
constexpr int kFixedBytes = 3 + 5 * kIntBytes + kDoubleBytes;
// Status, stop reason, three counters and the error.
constexpr int kFixedXMLItems = 6;
// The output layer of a network without hidden layer.
constexpr int kOutputLayer = 1;

template <typename T>
void ParseOrFail(std::istream& in, T& value) {
    if (!AkXML_820::ParseValue(in, value)) ThrowXMLReadFailure(kClassName);
}

} // namespace

// A null network gives a regression with no inputs and no outputs. The settings and the network
// are not owned and must outlive this object, while the regression belongs to it.
LinearRegr::LinearRegr(MLPSettings& settings, NNetwork* network)
    : IOptimizationAlgorithm(settings), fpSettings(&settings), fpNetwork(network), fAlgStatus(StatusNotStarted),
      fStopReason(StoppedUndefined), fElapsedTime(0.0), fNIterations(0), fNDataPasses(0), fNRecordsProcessed(0),
      fEstError(AkMV::Missing()), fStartClock(std::clock()), fLastClock(fStartClock),
      fpRegression(std::make_unique<AkNeuralMath_820::MultiVariateRegression>(
          network != nullptr ? network->GetNInputs() : 0, true, network != nullptr ? network->GetNOutputs() : 0)) {}

LinearRegr::~LinearRegr() = default;

// No accuracy is computed for this method, and MLPReporter passes the missing value on unchanged.
double LinearRegr::GetAccuracy() const { return AkMV::Missing(); }

double LinearRegr::SecondsSince(std::clock_t start) const {
    return static_cast<double>(std::clock() - start) / kClockTicksPerSecond;
}

void LinearRegr::UpdateTime() {
    fLastClock = std::clock();
    fElapsedTime = static_cast<double>(fLastClock - fStartClock) / kClockTicksPerSecond;
}

// Adds up to limit cases to the regression and, if withError is set, returns the error of the
// network's present weights on them; otherwise it returns zero. It neither clears the regression
// nor rewinds the source, which is left to the callers. A cancellation ends it early with the
// cases so far already added.
double LinearRegr::DataPass(MultiPassRecordIter& source, int limit, bool withError) {
    const int nInputs = fpNetwork->GetNInputs();
    const int nOutputs = fpNetwork->GetNOutputs();
    // Each output has a row of one intercept and nInputs weights. With 3 inputs the stride is 4,
    // so the row of output 1 starts at index 4.
    const int stride = nInputs + 1;
    const double* weights = fpNetwork->GetWeights(kOutputLayer);
    double sumOfSquares = 0.0;
    int taken = 0;
    while (source.HasMore() && taken < limit && !IsCanceled()) {
        const AkCommon_820::Record* record = source.Next();
        if (record == nullptr) break;
        // A record too short to hold the inputs and targets cannot be a case.
        if (record->Size() < nInputs + nOutputs) continue;
        const double* x = record->GetAll();
        // The targets follow the inputs directly within a record.
        const double* y = x + nInputs;
        fpRegression->AddCase(x, nInputs, y, nOutputs, 1.0);
        ++taken;
        if (!withError) continue;
        for (int j = 0; j < nOutputs; ++j) {
            const double* row = weights + j * stride;
            // The residual starts as intercept minus target, and the loop adds the weighted
            // inputs. An intercept of 1, a weight of 2, an input of 3 and a target of 5 give -4 +
            // 6 = 2.
            double e = row[0] - y[j];
            for (int k = 0; k < nInputs; ++k) e += row[k + 1] * x[k];
            sumOfSquares += e * e;
        }
    }
    // Replaces the earlier count, so Update saves the old one first and adds it back.
    fNRecordsProcessed = taken;
    return 0.5 * sumOfSquares;
}

// The coefficients of each output go straight into its row of the layer, so the regression must
// have been estimated before.
void LinearRegr::CopyWeights() {
    const int stride = fpNetwork->GetNInputs() + 1;
    double* weights = fpNetwork->GetWeights(kOutputLayer);
    for (int i = 0; i < fpNetwork->GetNOutputs(); ++i) fpRegression->GetCoeff(i, weights + i * stride);
}

// The factor 0.5 matches DataPass, which lets Update compare the two results.
double LinearRegr::FitError() const {
    double rss = 0.0;
    for (int i = 0; i < fpRegression->GetNDependent(); ++i) rss += fpRegression->GetRSS(i);
    return 0.5 * rss;
}

// One pass over the training data is enough, and neither test argument is used.
AkStatus LinearRegr::Optimize(MultiPassRecordIter& training, MultiPassRecordIter*, int nTraining, int) {
    fAlgStatus = StatusInProgress;
    fStartClock = std::clock();
    // Drops the cases of an earlier run, which would otherwise be fitted again with the new ones.
    fpRegression->Reset();
    DataPass(training, nTraining, false);
    training.NewPass();
    ++fNDataPasses;
    if (!IsCanceled()) {
        // The estimate must come first, since both the weights and the residual sums of squares
        // are read from it.
        fpRegression->Estimate(true);
        CopyWeights();
        fEstError = FitError();
        fpNetwork->SetAccumError(fEstError);
        fAlgStatus = StatusTrained;
        fStopReason = StoppedComputed;
        ++fNIterations;
        fElapsedTime = SecondsSince(fStartClock);
        return AkStatus();
    }
    fAlgStatus = StatusCancelled;
    return NNStatus::Error(NNStatus::kCancelled);
}

// Refits over the old and the added cases together, which works because the regression still holds
// what earlier passes gave it. The first iterator is not used.
AkStatus LinearRegr::Update(MultiPassRecordIter*, MultiPassRecordIter& added, int nAdded, bool& improved) {
    const double keptTime = fElapsedTime;
    const std::clock_t start = std::clock();
    fStartClock = start;
    fAlgStatus = StatusUpdating;
    improved = false;
    const double oldError = fEstError;
    const int oldRecords = fNRecordsProcessed;
    // Has to run before any new weights are copied, as it measures the weights the network has
    // now.
    const double addedError = DataPass(added, nAdded, true);
    added.NewPass();
    fElapsedTime = SecondsSince(start);
    ++fNDataPasses;
    fNRecordsProcessed += oldRecords;
    // The error of the current weights over the old and the added records.
    const double currentError = (AkMV::IsMissing(oldError) ? 0.0 : oldError) + addedError;
    if (IsCanceled()) {
        fAlgStatus = StatusCancelled;
        return NNStatus::Error(NNStatus::kCancelled);
    }
    fpRegression->Estimate(true);
    const double newError = FitError();
    if (newError < currentError) {
        CopyWeights();
        fpNetwork->SetAccumError(newError);
        improved = true;
    } else {
        fpNetwork->SetAccumError(currentError);
    }
    fEstError = newError;
    fAlgStatus = StatusTrained;
    // Earlier training time is kept and the whole update, including the refit, is added to it.
    fElapsedTime = keptTime + SecondsSince(start);
    return AkStatus();
}

// The regression is stored after the fixed fields, so that Update can go on adding cases once the
// object has been read back.
int LinearRegr::WriteObject(std::fstream& out) const {
    int bytes = WriteTag(out, kTag);
    bytes += WriteInt(out, fAlgStatus);
    bytes += WriteInt(out, fStopReason);
    bytes += WriteInt(out, fNIterations);
    bytes += WriteInt(out, fNDataPasses);
    bytes += WriteInt(out, fNRecordsProcessed);
    bytes += WriteDouble(out, fEstError);
    return bytes + fpRegression->WriteObject(out);
}

int LinearRegr::ReadObject(std::fstream& in) {
    if (!ReadTag(in, kTag)) ThrowReadError(kClassName);
    fAlgStatus = ReadInt(in);
    fStopReason = ReadInt(in);
    fNIterations = ReadInt(in);
    fNDataPasses = ReadInt(in);
    fNRecordsProcessed = ReadInt(in);
    fEstError = ReadDouble(in);
    // Checked before the regression takes over the stream, so that it does not start on one that
    // has already failed.
    if (!in) ThrowReadError(kClassName);
    return kFixedBytes + fpRegression->ReadObject(in);
}

// The nested regression is written inside this object's element, and its items are added to the
// returned count.
int LinearRegr::WriteObjectXML(std::ostream& out) const {
    const AkXML_820::XMLObj obj(kClassName, kXMLDepth);
    obj.StartObj(out);
    obj.WriteSubElement(out, fAlgStatus);
    obj.WriteSubElement(out, fStopReason);
    obj.WriteSubElement(out, fNIterations);
    obj.WriteSubElement(out, fNDataPasses);
    obj.WriteSubElement(out, fNRecordsProcessed);
    obj.WriteSubElement(out, fEstError);
    const int items = kFixedXMLItems + fpRegression->WriteObjectXML(out);
    obj.EndObj(out);
    return items;
}

// Values are taken by position, in the order in which WriteObjectXML puts them out.
int LinearRegr::ReadObjectXML(std::ifstream& in) {
    if (!AkXML_820::ParseStartObj(in, kClassName)) ThrowXMLReadFailure(kClassName);
    ParseOrFail(in, fAlgStatus);
    ParseOrFail(in, fStopReason);
    ParseOrFail(in, fNIterations);
    ParseOrFail(in, fNDataPasses);
    ParseOrFail(in, fNRecordsProcessed);
    ParseOrFail(in, fEstError);
    const int items = kFixedXMLItems + fpRegression->ReadObjectXML(in);
    if (!AkXML_820::ParseEndObj(in)) ThrowXMLReadFailure(kClassName);
    return items;
}

std::ostream& LinearRegr::Display(std::ostream& out) const {
    DisplayHead(out, kClassName, fpNetwork);
    // Qualified because the member Display hides the namespace function.
    AkNNCommon_820::Display(out, "fEstError", fEstError);
    fpRegression->Display(out);
    out << "End of LinearRegr display" << std::endl;
    out.flush();
    return out;
}

} // namespace AkNeural_820
