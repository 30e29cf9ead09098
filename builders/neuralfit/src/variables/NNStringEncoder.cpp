/*
 * Gives each distinct text a code, counting up from 0 in order of first appearance, and turns
 * codes back into texts. The map from text to code owns the texts; a vector indexed by code points
 * at the map's keys, so the two have to change together. Encode learns new texts, EncodeConst only
 * looks them up, and both answer -1 for a user-missing text. Records store the texts in code order
 * without the codes, and reading encodes them again to get the same numbers.
 */
#include "neuralfit/variables/NNStringEncoder.h"

#include "NNEncoderIO.h"
#include "neuralfit/common/NNBinaryIO.h"
#include "statbase/xml/SaveXML.h"

namespace AkNeural_820 {

using namespace NNBinaryIO;

namespace {

const char* const kTag = "STEN";
const char* const kClassName = "NNStringEncoder";
constexpr int kTagBytes = 4;

} // namespace

// The count only reserves room; no category exists yet, and zero or less is ignored.
NNStringEncoder::NNStringEncoder(int n) : fLastCode(-1) {
    if (n > 0) fvCodeIndex.reserve(static_cast<std::size_t>(n));
}

// Duplicates collapse: "b", "a", "b" gives b code 0 and a code 1.
NNStringEncoder::NNStringEncoder(const std::vector<std::string>& values) : fLastCode(-1) {
    for (const std::string& v : values) Encode(v);
}

NNStringEncoder::NNStringEncoder(const NNStringEncoder& other)
    : INNEncoder(),
      fCodes(other.fCodes),
      fvLabels(other.fvLabels),
      fLastCode(other.fLastCode),
      fpUserMissing(other.fpUserMissing ? new NNStringUserMissing(*other.fpUserMissing) : nullptr) {
    // The links cannot be copied, as they would point at the keys of the other encoder's map.
    CreateLinks();
}

NNStringEncoder& NNStringEncoder::operator=(const NNStringEncoder& other) {
    if (this != &other) {
        // The copy is complete before anything is swapped, so a failure while copying leaves this
        // encoder unchanged.
        NNStringEncoder copy(other);
        fCodes.swap(copy.fCodes);
        fvLabels.swap(copy.fvLabels);
        fLastCode = copy.fLastCode;
        fpUserMissing.swap(copy.fpUserMissing);
        CreateLinks();
    }
    return *this;
}

NNStringEncoder::~NNStringEncoder() {}

// Needs fCodes and fLastCode in their final state. With last code -1 the index becomes empty; a
// code without a text keeps a null link, which the readers of the index test for.
void NNStringEncoder::CreateLinks() {
    fvCodeIndex.assign(static_cast<std::size_t>(fLastCode + 1), nullptr);
    for (const auto& entry : fCodes) {
        if (entry.second >= 0 && entry.second <= fLastCode) fvCodeIndex[static_cast<std::size_t>(entry.second)] = &entry.first;
    }
}

// A label is stored only for a code that already exists, so the texts have to be encoded first.
void NNStringEncoder::SetValueLabel(int code, const std::string& label) {
    NNEncoderIO::SetValueLabel(fvLabels, GetNumberOfCategories(), code, label);
}

bool NNStringEncoder::SetUserMissingInfo(INNUserMissing* definition) {
    return NNEncoderIO::TakeUserMissing(fpUserMissing, definition, INNUserMissing::StringData);
}

INNEncoder* NNStringEncoder::Clone() const { return new NNStringEncoder(*this); }

// Appends without clearing, so a caller who wants position to equal code passes an empty vector.
void NNStringEncoder::GetCateValues(std::vector<std::string>& out) const {
    for (const std::string* text : fvCodeIndex) out.push_back(text != nullptr ? *text : std::string());
}

// A user-missing text uses up no code. A definition set later hides a text that has one: the
// result is then -1, but the code stays taken.
int NNStringEncoder::Encode(const std::string& value) {
    if (fpUserMissing && fpUserMissing->Contains(value)) return -1;
    const auto found = fCodes.find(value);
    if (found != fCodes.end()) return found->second;
    ++fLastCode;
    const auto inserted = fCodes.emplace(value, fLastCode).first;
    // Relies on the map leaving its keys in place when others are inserted, as the standard
    // node-based maps do.
    fvCodeIndex.push_back(&inserted->first);
    return fLastCode;
}

// The result -1 does not tell an unknown text from a user-missing one.
int NNStringEncoder::EncodeConst(const std::string& value) const {
    if (fpUserMissing && fpUserMissing->Contains(value)) return -1;
    const auto found = fCodes.find(value);
    return found == fCodes.end() ? -1 : found->second;
}

// A code out of range gives an empty text, which looks the same as a category whose text is empty.
std::string NNStringEncoder::Decode(int code) const {
    if (code < 0 || code > fLastCode || static_cast<std::size_t>(code) >= fvCodeIndex.size()) return std::string();
    const std::string* text = fvCodeIndex[static_cast<std::size_t>(code)];
    return text != nullptr ? *text : std::string();
}

void NNStringEncoder::Reset() {
    // Map and index are cleared together, since the index points at the map's keys.
    fCodes.clear();
    fvCodeIndex.clear();
    fvLabels.clear();
    fLastCode = -1;
    fpUserMissing.reset();
}

int NNStringEncoder::WriteObject(std::fstream& out) const {
    int bytes = WriteTag(out, kTag);
    std::vector<std::string> texts;
    GetCateValues(texts);
    bytes += NNEncoderIO::WriteTexts(out, texts);
    bytes += NNEncoderIO::WriteTexts(out, fvLabels);
    bytes += WriteBool(out, fpUserMissing != nullptr);
    if (fpUserMissing) bytes += fpUserMissing->WriteObject(out);
    return bytes;
}

int NNStringEncoder::ReadObject(std::fstream& in) {
    if (!ReadTag(in, kTag)) ThrowReadError(kClassName);
    Reset();
    int bytes = kTagBytes;
    std::vector<std::string> texts;
    if (!NNEncoderIO::ReadTexts(in, texts, bytes)) ThrowReadError(kClassName);
    // The definition must still be absent here. For stored texts "a", "x", "b" with "x"
    // user-missing, b gets its code 2 back; with the definition loaded first, "x" would be skipped
    // and b would get 1.
    for (const std::string& t : texts) Encode(t);
    std::vector<std::string> labels;
    if (!NNEncoderIO::ReadTexts(in, labels, bytes)) ThrowReadError(kClassName);
    fvLabels.swap(labels);
    bytes += kIntBytes;
    if (ReadInt(in) != 0) {
        fpUserMissing.reset(new NNStringUserMissing());
        bytes += fpUserMissing->ReadObject(in);
    }
    return bytes;
}

int NNStringEncoder::WriteObjectXML(std::ostream& out, int depth) const {
    const AkXML_820::XMLObj obj(kClassName, depth);
    obj.StartObj(out);
    std::vector<std::string> texts;
    GetCateValues(texts);
    NNEncoderIO::WriteTextsXML(out, kClassName, depth, texts);
    NNEncoderIO::WriteTextsXML(out, kClassName, depth, fvLabels);
    obj.WriteSubElement(out, fpUserMissing ? 1 : 0);
    // Start tag, end tag, two counts and the flag make 5; three texts without labels give 8.
    int lines = 5 + static_cast<int>(texts.size() + fvLabels.size());
    if (fpUserMissing) lines += fpUserMissing->WriteObjectXML(out, depth + 1);
    obj.EndObj(out);
    return lines;
}

int NNStringEncoder::ReadObjectXML(std::ifstream& in) {
    if (!AkXML_820::ParseStartObj(in, kClassName)) ThrowXMLReadFailure(kClassName);
    Reset();
    std::vector<std::string> texts;
    if (!NNEncoderIO::ReadTextsXML(in, texts)) ThrowXMLReadFailure(kClassName);
    // Reset has removed any former definition, so no text is refused and the codes follow the
    // stored order.
    for (const std::string& t : texts) Encode(t);
    if (!NNEncoderIO::ReadTextsXML(in, fvLabels)) ThrowXMLReadFailure(kClassName);
    int flag = 0;
    if (!AkXML_820::ParseValue(in, flag)) ThrowXMLReadFailure(kClassName);
    int lines = 5 + static_cast<int>(texts.size() + fvLabels.size());
    if (flag != 0) {
        fpUserMissing.reset(new NNStringUserMissing());
        lines += fpUserMissing->ReadObjectXML(in);
    }
    if (!AkXML_820::ParseEndObj(in)) ThrowXMLReadFailure(kClassName);
    return lines;
}

std::ostream& NNStringEncoder::Display(std::ostream& out) const {
    out << "\tNNStringEncoder object:  " << "Last code = " << fLastCode << '\n';
    for (int i = 0; i <= fLastCode; ++i) {
        const std::string* text = static_cast<std::size_t>(i) < fvCodeIndex.size() ? fvCodeIndex[static_cast<std::size_t>(i)] : nullptr;
        if (text == nullptr) {
            out << "ERROR\n";
            continue;
        }
        out << "\t\t" << i << "\t\t" << *text;
        // The label list may be shorter than the list of codes, as it grows only in SetValueLabel
        // or by reading.
        if (static_cast<std::size_t>(i) < fvLabels.size()) out << ",\t Label: " << fvLabels[static_cast<std::size_t>(i)];
        out << '\n';
    }
    if (fpUserMissing) {
        out << "\t\tUser-missing values for this encoder:\n\t\t";
        fpUserMissing->Display(out);
    }
    return out;
}

} // namespace AkNeural_820
