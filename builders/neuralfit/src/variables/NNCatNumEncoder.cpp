#include "neuralfit/variables/NNCatNumEncoder.h"

#include "NNEncoderIO.h"
#include "neuralfit/common/NNBinaryIO.h"
#include "neuralfit/common/NNCommon.h"
#include "statbase/core/AkMV.h"
#include "statbase/xml/SaveXML.h"

namespace AkNeural_820 {

using AkCommon_820::AkMV;
using namespace NNBinaryIO;

namespace {

const char* const kTag = "CNEN";
const char* const kClassName = "NNCatNumEncoder";
constexpr int kTagBytes = 4;

} // namespace

NNCatNumEncoder::NNCatNumEncoder(int n) : fLastCode(-1) {
    if (n > 0) fvValues.reserve(static_cast<std::size_t>(n));
}

NNCatNumEncoder::NNCatNumEncoder(const std::vector<double>& values) : fLastCode(-1) {
    for (double v : values) Encode(v);
}

NNCatNumEncoder::NNCatNumEncoder(const NNCatNumEncoder& other)
    : INNEncoder(),
      fCodes(other.fCodes),
      fvValues(other.fvValues),
      fvLabels(other.fvLabels),
      fLastCode(other.fLastCode),
      fpUserMissing(other.fpUserMissing ? new NNNumericUserMissing(*other.fpUserMissing) : nullptr) {}

NNCatNumEncoder& NNCatNumEncoder::operator=(const NNCatNumEncoder& other) {
    if (this != &other) {
        NNCatNumEncoder copy(other);
        fCodes.swap(copy.fCodes);
        fvValues.swap(copy.fvValues);
        fvLabels.swap(copy.fvLabels);
        fLastCode = copy.fLastCode;
        fpUserMissing.swap(copy.fpUserMissing);
    }
    return *this;
}

NNCatNumEncoder::~NNCatNumEncoder() {}

void NNCatNumEncoder::SetValueLabel(int code, const std::string& label) {
    NNEncoderIO::SetValueLabel(fvLabels, GetNumberOfCategories(), code, label);
}

bool NNCatNumEncoder::SetUserMissingInfo(INNUserMissing* definition) {
    return NNEncoderIO::TakeUserMissing(fpUserMissing, definition, INNUserMissing::NumericData);
}

INNEncoder* NNCatNumEncoder::Clone() const { return new NNCatNumEncoder(*this); }

bool NNCatNumEncoder::IsMissingValue(double value) const {
    return AkMV::IsMissing(value) || (fpUserMissing && fpUserMissing->Contains(value));
}

int NNCatNumEncoder::Encode(double value) {
    if (IsMissingValue(value)) return -1;
    const auto found = fCodes.find(value);
    if (found != fCodes.end()) return found->second;
    ++fLastCode;
    fCodes.emplace(value, fLastCode);
    fvValues.push_back(value);
    return fLastCode;
}

int NNCatNumEncoder::EncodeConst(double value) const {
    if (IsMissingValue(value)) return -1;
    const auto found = fCodes.find(value);
    return found == fCodes.end() ? -1 : found->second;
}

double NNCatNumEncoder::Decode(int code) const {
    if (code < 0 || code >= GetNumberOfCategories()) return AkMV::Missing();
    return fvValues[static_cast<std::size_t>(code)];
}

void NNCatNumEncoder::Reset() {
    fCodes.clear();
    fvValues.clear();
    fvLabels.clear();
    fLastCode = -1;
    fpUserMissing.reset();
}

int NNCatNumEncoder::WriteObject(std::fstream& out) const {
    int bytes = WriteTag(out, kTag);
    bytes += WriteInt(out, static_cast<std::int32_t>(fvValues.size()));
    for (double v : fvValues) bytes += WriteDouble(out, v);
    bytes += NNEncoderIO::WriteTexts(out, fvLabels);
    bytes += WriteBool(out, fpUserMissing != nullptr);
    if (fpUserMissing) bytes += fpUserMissing->WriteObject(out);
    return bytes;
}

int NNCatNumEncoder::ReadObject(std::fstream& in) {
    if (!ReadTag(in, kTag)) ThrowReadError(kClassName);
    Reset();
    int n = 0;
    if (!ReadCount(in, n, kDoubleBytes)) ThrowReadError(kClassName);
    int bytes = kTagBytes + kIntBytes + n * kDoubleBytes;
    for (int i = 0; i < n; ++i) Encode(ReadDouble(in));
    std::vector<std::string> labels;
    if (!NNEncoderIO::ReadTexts(in, labels, bytes)) ThrowReadError(kClassName);
    fvLabels.swap(labels);
    bytes += kIntBytes;
    if (ReadInt(in) != 0) {
        std::unique_ptr<NNNumericUserMissing> definition(new NNNumericUserMissing());
        fpUserMissing = std::move(definition);
        bytes += fpUserMissing->ReadObject(in);
    }
    return bytes;
}

int NNCatNumEncoder::WriteObjectXML(std::ostream& out, int depth) const {
    const AkXML_820::XMLObj obj(kClassName, depth);
    obj.StartObj(out);
    obj.WriteSubElement(out, static_cast<int>(fvValues.size()));
    for (double v : fvValues) obj.WriteSubElement(out, v);
    NNEncoderIO::WriteTextsXML(out, kClassName, depth, fvLabels);
    obj.WriteSubElement(out, fpUserMissing ? 1 : 0);
    int lines = 5 + static_cast<int>(fvValues.size() + fvLabels.size());
    if (fpUserMissing) lines += fpUserMissing->WriteObjectXML(out, depth + 1);
    obj.EndObj(out);
    return lines;
}

int NNCatNumEncoder::ReadObjectXML(std::ifstream& in) {
    int n = 0;
    if (!AkXML_820::ParseStartObj(in, kClassName) || !AkXML_820::ParseCount(in, n)) ThrowXMLReadFailure(kClassName);
    Reset();
    for (int i = 0; i < n; ++i) {
        double v = 0.0;
        if (!AkXML_820::ParseValue(in, v)) ThrowXMLReadFailure(kClassName);
        Encode(v);
    }
    if (!NNEncoderIO::ReadTextsXML(in, fvLabels)) ThrowXMLReadFailure(kClassName);
    int flag = 0;
    if (!AkXML_820::ParseValue(in, flag)) ThrowXMLReadFailure(kClassName);
    int lines = 5 + n + static_cast<int>(fvLabels.size());
    if (flag != 0) {
        fpUserMissing.reset(new NNNumericUserMissing());
        lines += fpUserMissing->ReadObjectXML(in);
    }
    if (!AkXML_820::ParseEndObj(in)) ThrowXMLReadFailure(kClassName);
    return lines;
}

std::ostream& NNCatNumEncoder::Display(std::ostream& out) const {
    out << '\n' << "Start of NNCatNumEncoder display" << '\n';
    out << "Last code = " << fLastCode << '\n';
    AkNNCommon_820::DisplayD(out, fvValues, "Numeric values of categories");
    NNEncoderIO::DisplayLabels(out, fvLabels);
    if (fpUserMissing) {
        out << "\t\tUser-missing values for this encoder:\n\t\t";
        fpUserMissing->Display(out);
    }
    out << "End of NNCatNumEncoder display" << '\n';
    return out;
}

} // namespace AkNeural_820
