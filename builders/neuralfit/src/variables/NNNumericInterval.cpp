/*
 * Keeps a numeric interval whose ends may each be open. Callers give and get an open end as the
 * missing value, while inside it is the largest double of the matching sign, so that comparing the
 * ends needs no special case. Binary records hold the inner form, XML the missing value, which the
 * reader converts back.
 */
#include "neuralfit/variables/NNNumericInterval.h"

#include "neuralfit/common/NNBinaryIO.h"
#include "statbase/core/AkMV.h"
#include "statbase/xml/SaveXML.h"

#include <cfloat>

namespace AkNeural_820 {

using AkCommon_820::AkMV;
using namespace NNBinaryIO;

namespace {

const char* const kTag = "NNNumInt";
const char* const kClassName = "NNNumericInterval";
// The stored form of open ends.
constexpr double kOpenLeft = -DBL_MAX;
constexpr double kOpenRight = DBL_MAX;
// Start tag, two ends and end tag.
constexpr int kXMLLines = 4;

double LeftEnd(double left) { return AkMV::IsMissing(left) ? kOpenLeft : left; }
double RightEnd(double right) { return AkMV::IsMissing(right) ? kOpenRight : right; }

} // namespace

// The left end lies above the right one, so the interval holds no number until both ends are set.
NNNumericInterval::NNNumericInterval() : fLeftEnd(0.0), fRightEnd(-1.0) {}

NNNumericInterval::NNNumericInterval(double left, double right)
    : fLeftEnd(LeftEnd(left)), fRightEnd(RightEnd(right)) {}

// The end is stored even when the result is false, so the ends can be set one after the other:
// from the default, SetLeftEnd(5) gives false because 5 > -1, and SetRightEnd(9) then gives true.
bool NNNumericInterval::SetLeftEnd(double left) {
    fLeftEnd = LeftEnd(left);
    return fLeftEnd <= fRightEnd;
}

bool NNNumericInterval::SetRightEnd(double right) {
    fRightEnd = RightEnd(right);
    return fLeftEnd <= fRightEnd;
}

double NNNumericInterval::GetLeftEnd() const { return IsLeftOpen() ? AkMV::Missing() : fLeftEnd; }
double NNNumericInterval::GetRightEnd() const { return IsRightOpen() ? AkMV::Missing() : fRightEnd; }
// Exact comparison is right here, because LeftEnd stores this very constant for an open end.
bool NNNumericInterval::IsLeftOpen() const { return fLeftEnd == kOpenLeft; }
bool NNNumericInterval::IsRightOpen() const { return fRightEnd == kOpenRight; }

int NNNumericInterval::WriteObject(std::fstream& out) const {
    int bytes = WriteTag(out, kTag);
    bytes += WriteDouble(out, fLeftEnd);
    bytes += WriteDouble(out, fRightEnd);
    return bytes;
}

int NNNumericInterval::ReadObject(std::fstream& in) {
    if (!ReadTag(in, kTag)) ThrowReadError(kClassName);
    fLeftEnd = ReadDouble(in);
    fRightEnd = ReadDouble(in);
    // A change to the fields written above needs the same change in this constant.
    return kRecordBytes;
}

int NNNumericInterval::WriteObjectXML(std::ostream& out, int depth) const {
    const AkXML_820::XMLObj obj(kClassName, depth);
    obj.StartObj(out);
    obj.WriteSubElement(out, GetLeftEnd());
    obj.WriteSubElement(out, GetRightEnd());
    obj.EndObj(out);
    return kXMLLines;
}

int NNNumericInterval::ReadObjectXML(std::ifstream& in) {
    // Parsed into locals, so a failed read leaves the interval as it was.
    double left = 0.0;
    double right = 0.0;
    if (!AkXML_820::ParseStartObj(in, kClassName) || !AkXML_820::ParseValue(in, left) ||
        !AkXML_820::ParseValue(in, right) || !AkXML_820::ParseEndObj(in)) {
        ThrowXMLReadFailure(kClassName);
    }
    fLeftEnd = LeftEnd(left);
    fRightEnd = RightEnd(right);
    return kXMLLines;
}

std::ostream& NNNumericInterval::Display(std::ostream& out) const {
    out << "NNNumericInterval: ";
    if (IsLeftOpen()) {
        out << "( -infinity, ";
    } else {
        out << "[ " << fLeftEnd << ", ";
    }
    if (IsRightOpen()) {
        out << "infinity )";
    } else {
        out << fRightEnd << " ]";
    }
    out << '\n';
    return out;
}

} // namespace AkNeural_820
