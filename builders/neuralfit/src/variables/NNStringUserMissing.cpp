#include "neuralfit/variables/NNStringUserMissing.h"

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
    for (std::size_t i = 0; i < fvValues.size(); ++i) {
        AkXML_820::XMLElement* e = AkXML_820::XMLElement::Create(AkPMMLTags::XML_ELE_VALUE);
        e->AddAttribute(AkPMMLTags::XML_ATT_VALUE, fvValues[i]);
        if (!fvLabels[i].empty()) e->AddAttribute(AkPMMLTags::XML_ATT_DISPLAYVALUE, fvLabels[i]);
        e->AddAttribute(AkPMMLTags::XML_ATT_PROPERTY, AkPMMLTags::XML_VAL_MISSING);
        elements.push_back(e);
    }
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
    bytes += WriteInt(out, static_cast<std::int32_t>(fvValues.size()));
    for (std::size_t i = 0; i < fvValues.size(); ++i) {
        bytes += WriteText(out, fvValues[i]);
        bytes += WriteText(out, fvLabels[i]);
    }
    return bytes;
}

int NNStringUserMissing::ReadObject(std::fstream& in) {
    if (!ReadTag(in, kTag)) ThrowReadError(kClassName);
    int n = 0;
    if (!ReadCount(in, n, kMinEntryBytes)) ThrowReadError(kClassName);
    fvValues.clear();
    fvLabels.clear();
    int bytes = kTagBytes + kIntBytes;
    for (int i = 0; i < n && in.good(); ++i) {
        std::string value;
        std::string label;
        if (!ReadText(in, value) || !ReadText(in, label)) ThrowReadError(kClassName);
        bytes += 2 * kIntBytes + static_cast<int>(value.size() + label.size());
        fvValues.push_back(value);
        fvLabels.push_back(label);
    }
    return bytes;
}

int NNStringUserMissing::WriteObjectXML(std::ostream& out, int depth) const {
    const AkXML_820::XMLObj obj(kClassName, depth);
    obj.StartObj(out);
    obj.WriteSubElement(out, static_cast<int>(fvValues.size()));
    for (std::size_t i = 0; i < fvValues.size(); ++i) {
        obj.WriteSubElement(out, fvValues[i]);
        obj.WriteSubElement(out, fvLabels[i]);
    }
    obj.EndObj(out);
    return 3 + 2 * static_cast<int>(fvValues.size());
}

int NNStringUserMissing::ReadObjectXML(std::ifstream& in) {
    int n = 0;
    if (!AkXML_820::ParseStartObj(in, kClassName) || !AkXML_820::ParseCount(in, n)) ThrowXMLReadFailure(kClassName);
    fvValues.clear();
    fvLabels.clear();
    for (int i = 0; i < n; ++i) {
        std::string value;
        std::string label;
        if (!AkXML_820::ParseValue(in, value) || !AkXML_820::ParseValue(in, label)) ThrowXMLReadFailure(kClassName);
        fvValues.push_back(value);
        fvLabels.push_back(label);
    }
    if (!AkXML_820::ParseEndObj(in)) ThrowXMLReadFailure(kClassName);
    return 3 + 2 * n;
}

std::ostream& NNStringUserMissing::Display(std::ostream& out) const {
    out << '\n' << "Start of NNStringUserMissing display" << '\n';
    if (!fvValues.empty()) {
        out << "Discrete missing values:" << '\n';
        for (std::size_t i = 0; i < fvValues.size(); ++i) {
            out << "\t" << i << "\t" << fvValues[i] << ", label = " << fvLabels[i] << '\n';
        }
    }
    out << "End of NNStringUserMissing display" << '\n';
    return out;
}

} // namespace AkNeural_820
