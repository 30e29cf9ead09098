#include "neuralfit/variables/NNStringUserMissing.h"

#include "NNUserMissingIO.h"
#include "neuralfit/common/NNBinaryIO.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/xml/SaveXML.h"
#include "statbase/xml/XMLElement.h"

namespace AkNeural_820 {

using namespace NNBinaryIO;

namespace {

const char* const kTag = "NNStrUMi";
const char* const kClassName = "NNStringUserMissing";
constexpr int kTagBytes = 8;
// The smallest stored entry: two empty texts.
constexpr int kMinEntryBytes = 2 * kMinTextBytes;

} // namespace

INNUserMissing* NNStringUserMissing::Clone() const { return new NNStringUserMissing(*this); }

bool NNStringUserMissing::IsEqualTo(const INNUserMissing* other) const {
    if (other == nullptr || other->GetDataType() != StringData) return false;
    const NNStringUserMissing* o = dynamic_cast<const NNStringUserMissing*>(other);
    return o != nullptr && o->fvValues == fvValues;
}

std::vector<AkXML_820::XMLElement*> NNStringUserMissing::ExportXML() const {
    std::vector<AkXML_820::XMLElement*> elements;
    NNUserMissingIO::AppendValueElements(fvValues, fvLabels, elements);
    return elements;
}

void NNStringUserMissing::AddValue(const std::string& value, const std::string& label) {
    fvValues.push_back(value);
    fvLabels.push_back(label);
}

bool NNStringUserMissing::Contains(const std::string& value) const {
    for (const std::string& v : fvValues) {
        if (v == value) return true;
    }
    return false;
}

int NNStringUserMissing::WriteObject(std::fstream& out) const {
    int bytes = WriteTag(out, kTag);
    return bytes + NNUserMissingIO::WritePairs(out, fvValues, fvLabels);
}

int NNStringUserMissing::ReadObject(std::fstream& in) {
    if (!ReadTag(in, kTag)) ThrowReadError(kClassName);
    int bytes = kTagBytes;
    if (!NNUserMissingIO::ReadPairs(in, fvValues, fvLabels, kMinEntryBytes, bytes)) ThrowReadError(kClassName);
    return bytes;
}

int NNStringUserMissing::WriteObjectXML(std::ostream& out, int depth) const {
    const AkXML_820::XMLObj obj(kClassName, depth);
    obj.StartObj(out);
    NNUserMissingIO::WritePairsXML(out, obj, fvValues, fvLabels);
    obj.EndObj(out);
    return 3 + 2 * static_cast<int>(fvValues.size());
}

int NNStringUserMissing::ReadObjectXML(std::ifstream& in) {
    if (!AkXML_820::ParseStartObj(in, kClassName) || !NNUserMissingIO::ReadPairsXML(in, fvValues, fvLabels) ||
        !AkXML_820::ParseEndObj(in)) {
        ThrowXMLReadFailure(kClassName);
    }
    return 3 + 2 * static_cast<int>(fvValues.size());
}

std::ostream& NNStringUserMissing::Display(std::ostream& out) const {
    out << '\n' << "Start of NNStringUserMissing display" << '\n';
    NNUserMissingIO::DisplayValues(out, fvValues, fvLabels);
    out << "End of NNStringUserMissing display" << '\n';
    return out;
}

} // namespace AkNeural_820
