#include "neuralfit/variables/NNCatVar.h"

#include "NNVarIO.h"
#include "neuralfit/common/NNBinaryIO.h"
#include "neuralfit/variables/NNCatNumEncoder.h"
#include "neuralfit/variables/NNStringEncoder.h"
#include "statbase/xml/SaveXML.h"

namespace AkNeural_820 {

using namespace NNBinaryIO;

namespace {

const char* const kTag = "CAVR";
const char* const kClassName = "NNCatVar";
// Tag, two text lengths, role, storage, categories, measure level and the encoder type.
constexpr int kFixedBytes = 32;

} // namespace

NNCatVar::NNCatVar(const std::string& name, const std::string& label, int numberOfCategories, MeasureLevel level,
                   VariableRole role, VariableStorage storage)
    : fName(name),
      fLabel(label),
      fRole(role),
      fStorage(storage),
      fBinaryFlag(false),
      fTrueIndex(-1),
      fOrdinalFlag(false),
      fNumberOfCategories(numberOfCategories),
      fMeasureLevel(level),
      fpEncoder(NewEncoder(level == NumericCategoricalLevel ? INNEncoder::CatNumEncoderType
                                                            : INNEncoder::StringEncoderType,
                           numberOfCategories)),
      fHasReplacement(false) {}

NNCatVar::NNCatVar(const NNCatVar& other)
    : INNVariable(),
      fName(other.fName),
      fLabel(other.fLabel),
      fRole(other.fRole),
      fStorage(other.fStorage),
      fBinaryFlag(other.fBinaryFlag),
      fTrueIndex(other.fTrueIndex),
      fOrdinalFlag(other.fOrdinalFlag),
      fNumberOfCategories(other.fNumberOfCategories),
      fMeasureLevel(other.fMeasureLevel),
      fpEncoder(other.fpEncoder ? other.fpEncoder->Clone() : nullptr),
      fReplacement(other.fReplacement),
      fHasReplacement(other.fHasReplacement),
      fpFieldFormat(other.fpFieldFormat ? other.fpFieldFormat->Clone() : nullptr) {}

NNCatVar::~NNCatVar() {}

INNEncoder* NNCatVar::NewEncoder(int type, int room) {
    if (type == INNEncoder::CatNumEncoderType) return new NNCatNumEncoder(room);
    if (type == INNEncoder::StringEncoderType) return new NNStringEncoder(room);
    return nullptr;
}

int NNCatVar::UpdateNumberOfCategories() {
    if (fpEncoder && fpEncoder->GetNumberOfCategories() > fNumberOfCategories) {
        fNumberOfCategories = fpEncoder->GetNumberOfCategories();
    }
    return fNumberOfCategories;
}

bool NNCatVar::SetUserMissingInfo(INNUserMissing* definition) {
    return fpEncoder ? fpEncoder->SetUserMissingInfo(definition) : false;
}

const INNUserMissing* NNCatVar::GetUserMissingInfo() const {
    return fpEncoder ? fpEncoder->GetUserMissingInfo() : nullptr;
}

INNUserMissing* NNCatVar::GetUserMissingInfo() { return fpEncoder ? fpEncoder->GetUserMissingInfo() : nullptr; }

void NNCatVar::SetMissingValueReplacement(const std::string& text) {
    fReplacement = text;
    fHasReplacement = true;
}

const std::string* NNCatVar::GetMissingValueReplacement() const { return fHasReplacement ? &fReplacement : nullptr; }

INNVariable* NNCatVar::Clone() const { return new NNCatVar(*this); }

int NNCatVar::GetVarStatus() {
    UpdateNumberOfCategories();
    if (fNumberOfCategories == 1) return VarConstant;
    if (fNumberOfCategories <= 0) return VarInvalid;
    return VarUsable;
}

int NNCatVar::WriteObject(std::fstream& out) const {
    int bytes = WriteTag(out, kTag);
    bytes += NNVarIO::WriteNameLabel(out, fName, fLabel);
    bytes += WriteInt(out, fRole);
    bytes += WriteInt(out, fStorage);
    bytes += WriteInt(out, fNumberOfCategories);
    bytes += WriteInt(out, fMeasureLevel);
    bytes += WriteInt(out, fpEncoder ? fpEncoder->GetEncoderType() : INNEncoder::NoEncoder);
    if (fpEncoder) bytes += fpEncoder->WriteObject(out);
    return bytes;
}

int NNCatVar::ReadObject(std::fstream& in) {
    if (!ReadTag(in, kTag)) ThrowReadError(kClassName);
    int bytes = kFixedBytes - 2 * kIntBytes;
    if (!NNVarIO::ReadNameLabel(in, fName, fLabel, bytes)) ThrowReadError(kClassName);
    fRole = static_cast<VariableRole>(ReadInt(in));
    fStorage = static_cast<VariableStorage>(ReadInt(in));
    fNumberOfCategories = ReadInt(in);
    fMeasureLevel = static_cast<MeasureLevel>(ReadInt(in));
    fpEncoder.reset(NewEncoder(ReadInt(in), 0));
    if (!fpEncoder) ThrowReadError(kClassName);
    bytes += fpEncoder->ReadObject(in);
    return bytes;
}

int NNCatVar::WriteObjectXML(std::ostream& out, int depth) const {
    const AkXML_820::XMLObj obj(kClassName, depth);
    obj.StartObj(out);
    int lines = 2 + NNVarIO::WriteNameLabelXML(out, obj, fName, fLabel);
    obj.WriteSubElement(out, static_cast<int>(fRole));
    obj.WriteSubElement(out, static_cast<int>(fStorage));
    obj.WriteSubElement(out, fNumberOfCategories);
    obj.WriteSubElement(out, static_cast<int>(fMeasureLevel));
    lines += 4 + NNVarIO::WriteReplacementXML(out, obj, fHasReplacement, fReplacement);
    obj.WriteSubElement(out, fpEncoder ? static_cast<int>(fpEncoder->GetEncoderType()) : 0);
    ++lines;
    if (fpEncoder) lines += fpEncoder->WriteObjectXML(out, depth + 1);
    obj.WriteSubElement(out, fBinaryFlag ? 1 : 0);
    obj.WriteSubElement(out, fTrueIndex);
    obj.WriteSubElement(out, fOrdinalFlag ? 1 : 0);
    obj.EndObj(out);
    return lines + 3;
}

int NNCatVar::ReadObjectXML(std::ifstream& in) {
    int lines = 2;
    int role = 0;
    int storage = 0;
    int level = 0;
    int type = 0;
    if (!AkXML_820::ParseStartObj(in, kClassName) || !NNVarIO::ReadNameLabelXML(in, fName, fLabel, lines) ||
        !AkXML_820::ParseValue(in, role) || !AkXML_820::ParseValue(in, storage) ||
        !AkXML_820::ParseValue(in, fNumberOfCategories) || !AkXML_820::ParseValue(in, level) ||
        !NNVarIO::ReadReplacementXML(in, fHasReplacement, fReplacement, lines) ||
        !AkXML_820::ParseValue(in, type)) {
        ThrowXMLReadFailure(kClassName);
    }
    fRole = static_cast<VariableRole>(role);
    fStorage = static_cast<VariableStorage>(storage);
    fMeasureLevel = static_cast<MeasureLevel>(level);
    lines += 5;
    fpEncoder.reset(NewEncoder(type, 0));
    if (!fpEncoder) ThrowXMLReadFailure(kClassName);
    lines += fpEncoder->ReadObjectXML(in);
    int binary = 0;
    int ordinal = 0;
    if (!AkXML_820::ParseValue(in, binary) || !AkXML_820::ParseValue(in, fTrueIndex) ||
        !AkXML_820::ParseValue(in, ordinal) || !AkXML_820::ParseEndObj(in)) {
        ThrowXMLReadFailure(kClassName);
    }
    fBinaryFlag = binary == 1;
    fOrdinalFlag = ordinal == 1;
    return lines + 3;
}

std::ostream& NNCatVar::Display(std::ostream& out) const {
    out << "Categorical variable: name = " << fName << ", label = " << fLabel << ", role = ";
    AkNNCommon_820::Display(out, fRole);
    out << ", storage = ";
    AkNNCommon_820::Display(out, fStorage);
    out << "\tMeasurement Level = ";
    AkNNCommon_820::Display(out, fMeasureLevel);
    out << "\tNumber of Categories = " << fNumberOfCategories << '\n';
    if (fpEncoder) fpEncoder->Display(out);
    return out;
}

} // namespace AkNeural_820
