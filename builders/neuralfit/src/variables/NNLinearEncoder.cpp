/*
 * Maps numbers to a network's scale by value * slope + intercept, and turns missing and
 * user-missing values into the missing value. The constructors fix the line: unchanged values, two
 * given points, or a standardisation applied to a field's statistics. Normalize then uses just
 * slope and intercept; the stored range is kept for GetLinearNormData, the records and the dump.
 * The encoder owns its user-missing definition, so copies clone it and the records carry it after
 * a flag.
 */
#include "neuralfit/variables/NNLinearEncoder.h"

#include "NNEncoderIO.h"
#include "neuralfit/common/NNBinaryIO.h"
#include "neuralfit/variables/NNContVar.h"
#include "statbase/core/AkMV.h"
#include "statbase/xml/SaveXML.h"

#include <cmath>

namespace AkNeural_820 {

using AkCommon_820::AkMV;
using namespace NNBinaryIO;
using namespace AkNNCommon_820;

namespace {

const char* const kTag = "LIEN";
const char* const kClassName = "NNLinearEncoder";
// The tag, four doubles and the definition flag.
constexpr int kRecordBytes = 40;
// The range of the empty encoder a reader fills.
constexpr double kEmptyRange = 100.0;
// Start tag, end tag, four numbers and the definition flag.
constexpr int kXMLLines = 7;

} // namespace

NNLinearEncoder::NNLinearEncoder() : fMin(-kEmptyRange), fMax(kEmptyRange), fSlope(1.0), fIntercept(0.0) {}

NNLinearEncoder::NNLinearEncoder(double min, double max) : fMin(min), fMax(max), fSlope(1.0), fIntercept(0.0) {}

// Line through (x1, y1) and (x2, y2). The points (10, 0) and (20, 1) give slope 0.1 and intercept
// (0 * 20 - 10 * 1) / 10 = -1, so 15 becomes 0.5. The x values have to differ, since their
// difference is the divisor.
NNLinearEncoder::NNLinearEncoder(double x1, double y1, double x2, double y2)
    : fMin(x1), fMax(x2), fSlope((y2 - y1) / (x2 - x1)), fIntercept((y1 * x2 - x1 * y2) / (x2 - x1)) {}

// Divides by the standard deviation or by the range without testing them; NNContVar::SetupEncoder
// checks the statistics before it calls this. The new encoder has no user-missing definition, so
// the caller has to carry one over.
NNLinearEncoder::NNLinearEncoder(Standardization standardization, const NNContVar& field)
    : fMin(0.0), fMax(0.0), fSlope(1.0), fIntercept(0.0) {
    // Only an output field's range is widened, so that output values keep room of the
    // correction on each side.
    const double c = field.GetVariableRole() == INNVariable::OutputRole ? field.GetCorrection() : 0.0;
    const double low = field.GetMin() - c;
    const double high = field.GetMax() + c;
    fMin = low;
    fMax = high;
    switch (standardization) {
        case StandNone:
            break;
        case StandZScore: {
            // The unwidened mean and variance.
            const double sd = std::sqrt(field.GetVariance());
            // Mean 50 and variance 25 give slope 0.2 and intercept -10, so 60 becomes 2.
            fSlope = 1.0 / sd;
            fIntercept = -field.GetMean() / sd;
            break;
        }
        case StandRange:
            // An output field with min 0, max 10 and correction 1 uses -1 to 11: slope and
            // intercept are both 1/12, so 0 becomes 1/12 and 10 becomes 11/12, not 0 and 1.
            fSlope = 1.0 / (high - low);
            fIntercept = -low / (high - low);
            break;
        case StandSymRange:
            fSlope = 2.0 / (high - low);
            // The same field gets slope 1/6 and intercept -1 + 2/12 = -5/6, so its values run from
            // -5/6 to 5/6.
            fIntercept = -1.0 - 2.0 * low / (high - low);
            break;
        default:
            break;
    }
}

NNLinearEncoder::NNLinearEncoder(const NNLinearEncoder& other)
    : INNEncoder(),
      fMin(other.fMin),
      fMax(other.fMax),
      fSlope(other.fSlope),
      fIntercept(other.fIntercept),
      fpUserMissing(other.fpUserMissing ? new NNNumericUserMissing(*other.fpUserMissing) : nullptr) {}

NNLinearEncoder& NNLinearEncoder::operator=(const NNLinearEncoder& other) {
    if (this != &other) {
        fMin = other.fMin;
        fMax = other.fMax;
        fSlope = other.fSlope;
        fIntercept = other.fIntercept;
        fpUserMissing.reset(other.fpUserMissing ? new NNNumericUserMissing(*other.fpUserMissing) : nullptr);
    }
    return *this;
}

NNLinearEncoder::~NNLinearEncoder() {}

// The slot holds numeric definitions only; a string definition is refused and stays with the
// caller.
bool NNLinearEncoder::SetUserMissingInfo(INNUserMissing* definition) {
    return NNEncoderIO::TakeUserMissing(fpUserMissing, definition, INNUserMissing::NumericData);
}

INNEncoder* NNLinearEncoder::Clone() const { return new NNLinearEncoder(*this); }

// Missing values are sorted out before the arithmetic, which would otherwise turn them into
// ordinary-looking numbers. Values outside the stored range are not clipped: with slope 0.1 and
// intercept -1, 30 becomes 2.
double NNLinearEncoder::Normalize(double value) const {
    if (AkMV::IsMissing(value)) return AkMV::Missing();
    if (fpUserMissing && fpUserMissing->Contains(value)) return AkMV::Missing();
    return value * fSlope + fIntercept;
}

// The order x1, y1, x2, y2 is that of the four-number constructor. An end that is itself
// user-missing comes back with the missing value as its image.
std::vector<double> NNLinearEncoder::GetLinearNormData() const {
    return {fMin, Normalize(fMin), fMax, Normalize(fMax)};
}

int NNLinearEncoder::WriteObject(std::fstream& out) const {
    int bytes = WriteTag(out, kTag);
    bytes += WriteDouble(out, fMin);
    bytes += WriteDouble(out, fMax);
    bytes += WriteDouble(out, fSlope);
    bytes += WriteDouble(out, fIntercept);
    bytes += WriteBool(out, fpUserMissing != nullptr);
    if (fpUserMissing) bytes += fpUserMissing->WriteObject(out);
    return bytes;
}

int NNLinearEncoder::ReadObject(std::fstream& in) {
    if (!ReadTag(in, kTag)) ThrowReadError(kClassName);
    fMin = ReadDouble(in);
    fMax = ReadDouble(in);
    fSlope = ReadDouble(in);
    fIntercept = ReadDouble(in);
    // The 40 bytes already include the flag read next, so just the definition's own bytes are
    // added.
    int bytes = kRecordBytes;
    fpUserMissing.reset();
    if (ReadInt(in) != 0) {
        fpUserMissing.reset(new NNNumericUserMissing());
        bytes += fpUserMissing->ReadObject(in);
    }
    return bytes;
}

int NNLinearEncoder::WriteObjectXML(std::ostream& out, int depth) const {
    const AkXML_820::XMLObj obj(kClassName, depth);
    obj.StartObj(out);
    obj.WriteSubElement(out, fMin);
    obj.WriteSubElement(out, fMax);
    obj.WriteSubElement(out, fSlope);
    obj.WriteSubElement(out, fIntercept);
    obj.WriteSubElement(out, fpUserMissing ? 1 : 0);
    int lines = kXMLLines;
    if (fpUserMissing) lines += fpUserMissing->WriteObjectXML(out, depth + 1);
    obj.EndObj(out);
    return lines;
}

int NNLinearEncoder::ReadObjectXML(std::ifstream& in) {
    int flag = 0;
    if (!AkXML_820::ParseStartObj(in, kClassName) || !AkXML_820::ParseValue(in, fMin) ||
        !AkXML_820::ParseValue(in, fMax) || !AkXML_820::ParseValue(in, fSlope) ||
        !AkXML_820::ParseValue(in, fIntercept) || !AkXML_820::ParseValue(in, flag)) {
        ThrowXMLReadFailure(kClassName);
    }
    int lines = kXMLLines;
    // Dropped first, so that a record without a definition does not leave the former one in force.
    fpUserMissing.reset();
    if (flag != 0) {
        fpUserMissing.reset(new NNNumericUserMissing());
        lines += fpUserMissing->ReadObjectXML(in);
    }
    if (!AkXML_820::ParseEndObj(in)) ThrowXMLReadFailure(kClassName);
    return lines;
}

std::ostream& NNLinearEncoder::Display(std::ostream& out) const {
    out << '\n' << "Start of NNLinearEncoder display" << '\n';
    AkNNCommon_820::Display(out, "Slope", fSlope);
    AkNNCommon_820::Display(out, "Intercept", fIntercept);
    AkNNCommon_820::Display(out, "Min", fMin);
    AkNNCommon_820::Display(out, "Max", fMax);
    if (fpUserMissing) {
        out << "\t\tUser-missing values for this encoder:\n\t\t";
        fpUserMissing->Display(out);
    }
    out << "End of NNLinearEncoder display" << '\n';
    return out;
}

} // namespace AkNeural_820
