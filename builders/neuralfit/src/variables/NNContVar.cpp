/*
 * Holds a continuous field's texts, role, storage and statistics, and owns the linear encoder that
 * rescales its values. A new field starts with an encoder that leaves values as they are;
 * SetupEncoder replaces it once a standardisation is chosen, working from the statistics.
 * User-missing definitions live in the encoder, so calls about them are passed on to it and give
 * false or null without one. Binary and XML records end with the encoder's type number, which
 * tells the reader whether an encoder follows.
 */
#include "neuralfit/variables/NNContVar.h"

#include "NNVarIO.h"
#include "neuralfit/common/NNBinaryIO.h"
#include "neuralfit/common/IOException.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/xml/SaveXML.h"

#include <cmath>
#include <iostream>

namespace AkNeural_820 {

using namespace NNBinaryIO;

namespace {

const char* const kTag = "COVR";
const char* const kClassName = "NNContVar";
// Tag, two text lengths, role, storage, five doubles and the encoder type.
constexpr int kFixedBytes = 64;

// The stored encoder type is neither none nor linear: the field is left without encoder.
[[noreturn]] void ThrowWrongEncoderType() {
    *AkDisplay_820::GetOutStream() << "Wrong encoder type in NNContVar!\n" << std::flush;
    // Thrown as a pointer, so a handler has to name IOException*; a catch by reference does not
    // match.
    throw new IOException();
}

} // namespace

// Statistics are stored as given; GetVarStatus and SetupEncoder judge them later. The first
// encoder has slope 1 and intercept 0, so 7.5 normalises to 7.5 until SetupEncoder runs.
NNContVar::NNContVar(const std::string& name, const std::string& label, double min, double max, double mean,
                     double variance, VariableRole role, VariableStorage storage, double correction)
    : fName(name),
      fLabel(label),
      fRole(role),
      fStorage(storage),
      fMean(mean),
      fVariance(variance),
      fMin(min),
      fMax(max),
      fCorrection(correction),
      fpEncoder(new NNLinearEncoder(min, max)),
      fHasReplacement(false) {}

NNContVar::NNContVar(const NNContVar& other)
    : INNVariable(),
      fName(other.fName),
      fLabel(other.fLabel),
      fRole(other.fRole),
      fStorage(other.fStorage),
      fMean(other.fMean),
      fVariance(other.fVariance),
      fMin(other.fMin),
      fMax(other.fMax),
      fCorrection(other.fCorrection),
      fpEncoder(other.fpEncoder ? new NNLinearEncoder(*other.fpEncoder) : nullptr),
      fReplacement(other.fReplacement),
      fHasReplacement(other.fHasReplacement),
      fpFieldFormat(other.fpFieldFormat ? other.fpFieldFormat->Clone() : nullptr) {}

NNContVar::~NNContVar() {}

// True means that the encoder has taken over the definition; on false, also without an encoder,
// the caller still owns it.
bool NNContVar::SetUserMissingInfo(INNUserMissing* definition) {
    return fpEncoder ? fpEncoder->SetUserMissingInfo(definition) : false;
}

const INNUserMissing* NNContVar::GetUserMissingInfo() const {
    return fpEncoder ? fpEncoder->GetUserMissingInfo() : nullptr;
}

INNUserMissing* NNContVar::GetUserMissingInfo() { return fpEncoder ? fpEncoder->GetUserMissingInfo() : nullptr; }

void NNContVar::SetMissingValueReplacement(const std::string& text) {
    fReplacement = text;
    fHasReplacement = true;
}

// A flag decides and not the text, so that an empty replacement still counts as set. The pointer
// leads into this object and must not outlive it.
const std::string* NNContVar::GetMissingValueReplacement() const { return fHasReplacement ? &fReplacement : nullptr; }

INNVariable* NNContVar::Clone() const { return new NNContVar(*this); }

// The finite test comes first because the comparisons below are all false for NaN and would let it
// through to VarUsable. Invalid goes before constant: variance 0 with min 5 and max 3 gives
// VarInvalid.
int NNContVar::GetVarStatus() {
    // Statistics that are no finite numbers give no normalisation.
    if (!std::isfinite(fMin) || !std::isfinite(fMax) || !std::isfinite(fMean) || !std::isfinite(fVariance)) {
        return VarInvalid;
    }
    if (fVariance < 0.0 || fMin > fMax) return VarInvalid;
    if (fVariance == 0.0 || fMin == fMax) return VarConstant;
    return VarUsable;
}

// Returns false and keeps the present encoder when the statistics do not allow the scaling:
// z-score needs a positive variance, the two range forms need min below max. The negated
// comparisons also turn away NaN.
bool NNContVar::SetupEncoder(AkNNCommon_820::Standardization standardization) {
    if (standardization == AkNNCommon_820::StandZScore && !(fVariance > 0.0)) return false;
    if ((standardization == AkNNCommon_820::StandRange || standardization == AkNNCommon_820::StandSymRange) &&
        !(fMin < fMax)) {
        return false;
    }
    INNUserMissing* definition = nullptr;
    // Cloned before the reset, because the old encoder owns its definition and deletes it. The new
    // encoder then takes over the clone; null leaves it without a definition.
    if (fpEncoder && fpEncoder->GetUserMissingInfo() != nullptr) definition = fpEncoder->GetUserMissingInfo()->Clone();
    fpEncoder.reset(new NNLinearEncoder(standardization, *this));
    fpEncoder->SetUserMissingInfo(definition);
    return true;
}

int NNContVar::WriteObject(std::fstream& out) const {
    int bytes = WriteTag(out, kTag);
    bytes += NNVarIO::WriteNameLabel(out, fName, fLabel);
    bytes += WriteInt(out, fRole);
    bytes += WriteInt(out, fStorage);
    bytes += WriteDouble(out, fMean);
    bytes += WriteDouble(out, fVariance);
    bytes += WriteDouble(out, fMin);
    bytes += WriteDouble(out, fMax);
    bytes += WriteDouble(out, fCorrection);
    bytes += WriteInt(out, fpEncoder ? INNEncoder::LinearEncoderType : INNEncoder::NoEncoder);
    if (fpEncoder) bytes += fpEncoder->WriteObject(out);
    return bytes;
}

int NNContVar::ReadObject(std::fstream& in) {
    if (!ReadTag(in, kTag)) ThrowReadError(kClassName);
    // The two text lengths are taken out of the fixed size, 64 - 2 * 4 = 56, because ReadNameLabel
    // is handed the count to bring it up to date for both texts.
    int bytes = kFixedBytes - 2 * kIntBytes;
    if (!NNVarIO::ReadNameLabel(in, fName, fLabel, bytes)) ThrowReadError(kClassName);
    fRole = static_cast<VariableRole>(ReadInt(in));
    fStorage = static_cast<VariableStorage>(ReadInt(in));
    fMean = ReadDouble(in);
    fVariance = ReadDouble(in);
    fMin = ReadDouble(in);
    fMax = ReadDouble(in);
    fCorrection = ReadDouble(in);
    const int type = ReadInt(in);
    fpEncoder.reset();
    if (type == INNEncoder::LinearEncoderType) {
        fpEncoder.reset(new NNLinearEncoder());
        bytes += fpEncoder->ReadObject(in);
    } else if (type != INNEncoder::NoEncoder) {
        ThrowWrongEncoderType();
    }
    return bytes;
}

int NNContVar::WriteObjectXML(std::ostream& out, int depth) const {
    const AkXML_820::XMLObj obj(kClassName, depth);
    obj.StartObj(out);
    // The 2 stands for the start and end tags; the 7 added below covers role, storage and the five
    // doubles.
    int lines = 2 + NNVarIO::WriteNameLabelXML(out, obj, fName, fLabel);
    obj.WriteSubElement(out, static_cast<int>(fRole));
    obj.WriteSubElement(out, static_cast<int>(fStorage));
    obj.WriteSubElement(out, fMean);
    obj.WriteSubElement(out, fVariance);
    obj.WriteSubElement(out, fMin);
    obj.WriteSubElement(out, fMax);
    obj.WriteSubElement(out, fCorrection);
    lines += 7 + NNVarIO::WriteReplacementXML(out, obj, fHasReplacement, fReplacement);
    obj.WriteSubElement(out, fpEncoder ? static_cast<int>(INNEncoder::LinearEncoderType) : 0);
    ++lines;
    if (fpEncoder) lines += fpEncoder->WriteObjectXML(out, depth + 1);
    obj.EndObj(out);
    return lines;
}

int NNContVar::ReadObjectXML(std::ifstream& in) {
    int lines = 2;
    int role = 0;
    int storage = 0;
    int type = 0;
    // The operands run in file order and stop at the first failure, so they have to match the
    // order in WriteObjectXML. Members parsed before a failure keep their new values, but role and
    // storage are set only after the whole condition has passed.
    if (!AkXML_820::ParseStartObj(in, kClassName) || !NNVarIO::ReadNameLabelXML(in, fName, fLabel, lines) ||
        !AkXML_820::ParseValue(in, role) || !AkXML_820::ParseValue(in, storage) ||
        !AkXML_820::ParseValue(in, fMean) || !AkXML_820::ParseValue(in, fVariance) ||
        !AkXML_820::ParseValue(in, fMin) || !AkXML_820::ParseValue(in, fMax) ||
        !AkXML_820::ParseValue(in, fCorrection) ||
        !NNVarIO::ReadReplacementXML(in, fHasReplacement, fReplacement, lines) ||
        !AkXML_820::ParseValue(in, type)) {
        ThrowXMLReadFailure(kClassName);
    }
    fRole = static_cast<VariableRole>(role);
    fStorage = static_cast<VariableStorage>(storage);
    lines += 8;
    fpEncoder.reset();
    if (type == INNEncoder::LinearEncoderType) {
        fpEncoder.reset(new NNLinearEncoder());
        lines += fpEncoder->ReadObjectXML(in);
    } else if (type != INNEncoder::NoEncoder) {
        ThrowWrongEncoderType();
    }
    if (!AkXML_820::ParseEndObj(in)) ThrowXMLReadFailure(kClassName);
    return lines;
}

std::ostream& NNContVar::Display(std::ostream& out) const {
    out << "Continuous variable: name = " << fName << ", label = " << fLabel << ", role = ";
    AkNNCommon_820::Display(out, fRole);
    AkNNCommon_820::Display(out, fStorage);
    // The stream is the caller's, so its precision is put back; the encoder below prints with the
    // restored one.
    const std::streamsize precision = out.precision(16);
    out << "\tMean = " << fMean << ", variance = " << fVariance << ", min = " << fMin << ", max = " << fMax
        << ", correction = " << fCorrection << '\n';
    out.precision(precision);
    if (fpEncoder) {
        fpEncoder->Display(out);
    } else {
        out << "\tEncoder not set.\n";
    }
    return out;
}

} // namespace AkNeural_820
