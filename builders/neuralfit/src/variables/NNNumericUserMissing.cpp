#include "neuralfit/variables/NNNumericUserMissing.h"

#include "neuralfit/common/NNBinaryIO.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/xml/SaveXML.h"
#include "statbase/xml/XMLElement.h"

namespace AkNeural_820 {

using namespace NNBinaryIO;

namespace {

const char* const kTag = "NNNumUMi";
const char* const kClassName = "NNNumericUserMissing";
// The tag.
constexpr int kTagBytes = 8;
// The smallest stored entry: a value and an empty label.
constexpr int kMinEntryBytes = kDoubleBytes + kMinTextBytes;

AkXML_820::XMLElement* RangeExtension(const std::string& name, double end) {
    AkXML_820::XMLElement* e = AkXML_820::XMLElement::Create(AkPMMLTags::XML_ELE_EXTENSION);
    e->AddAttribute(AkPMMLTags::XML_ATT_EXTENDER, AkPMMLTags::XML_VAL_VORNCOM);
    e->AddAttribute(AkPMMLTags::XML_ATT_NAME, name);
    e->AddAttribute(AkPMMLTags::XML_ATT_VALUE, end);
    return e;
}

} // namespace

NNNumericUserMissing::NNNumericUserMissing() : fHasInterval(false) {}

INNUserMissing* NNNumericUserMissing::Clone() const { return new NNNumericUserMissing(*this); }

bool NNNumericUserMissing::IsEqualTo(const INNUserMissing* other) const {
    if (other == nullptr || other->GetDataType() != NumericData) return false;
    const NNNumericUserMissing* o = dynamic_cast<const NNNumericUserMissing*>(other);
    if (o == nullptr) return false;
    if (o->fvValues.size() != fvValues.size() || o->fHasInterval != fHasInterval) return false;
    for (std::size_t i = 0; i < fvValues.size(); ++i) {
        if (!(fvValues[i] == o->fvValues[i])) return false;
    }
    return !fHasInterval || fInterval == o->fInterval;
}

std::vector<AkXML_820::XMLElement*> NNNumericUserMissing::ExportXML() const {
    std::vector<AkXML_820::XMLElement*> elements;
    if (fHasInterval && !fInterval.IsEmpty()) {
        if (!fInterval.IsLeftOpen()) elements.push_back(RangeExtension(AkPMMLTags::XML_VAL_NAME_MSLO, fInterval.GetLeftEnd()));
        if (!fInterval.IsRightOpen()) elements.push_back(RangeExtension(AkPMMLTags::XML_VAL_NAME_MSUP, fInterval.GetRightEnd()));
    }
    for (std::size_t i = 0; i < fvValues.size(); ++i) {
        AkXML_820::XMLElement* e = AkXML_820::XMLElement::Create(AkPMMLTags::XML_ELE_VALUE);
        e->AddAttribute(AkPMMLTags::XML_ATT_VALUE, fvValues[i]);
        if (!fvLabels[i].empty()) e->AddAttribute(AkPMMLTags::XML_ATT_DISPLAYVALUE, fvLabels[i]);
        e->AddAttribute(AkPMMLTags::XML_ATT_PROPERTY, AkPMMLTags::XML_VAL_MISSING);
        elements.push_back(e);
    }
    return elements;
}

void NNNumericUserMissing::AddValue(double value, const std::string& label) {
    fvValues.push_back(value);
    fvLabels.push_back(label);
}

void NNNumericUserMissing::SetInterval(const NNNumericInterval& interval) {
    fInterval = interval;
    fHasInterval = true;
}

bool NNNumericUserMissing::Contains(double value) const {
    for (double v : fvValues) {
        if (v == value) return true;
    }
    return fHasInterval && fInterval.Contains(value);
}

int NNNumericUserMissing::WriteObject(std::fstream& out) const {
    int bytes = WriteTag(out, kTag);
    bytes += WriteInt(out, static_cast<std::int32_t>(fvValues.size()));
    for (std::size_t i = 0; i < fvValues.size(); ++i) {
        bytes += WriteDouble(out, fvValues[i]);
        bytes += WriteText(out, fvLabels[i]);
    }
    bytes += WriteBool(out, fHasInterval);
    if (fHasInterval) bytes += fInterval.WriteObject(out);
    return bytes;
}

int NNNumericUserMissing::ReadObject(std::fstream& in) {
    if (!ReadTag(in, kTag)) ThrowReadError(kClassName);
    int n = 0;
    if (!ReadCount(in, n, kMinEntryBytes)) ThrowReadError(kClassName);
    fvValues.clear();
    fvLabels.clear();
    int bytes = kTagBytes + kIntBytes;
    for (int i = 0; i < n && in.good(); ++i) {
        const double value = ReadDouble(in);
        std::string label;
        if (!ReadText(in, label)) ThrowReadError(kClassName);
        fvValues.push_back(value);
        fvLabels.push_back(label);
        bytes += kDoubleBytes + kIntBytes + static_cast<int>(label.size());
    }
    fHasInterval = ReadBool(in);
    bytes += kIntBytes;
    if (fHasInterval) bytes += fInterval.ReadObject(in);
    return bytes;
}

int NNNumericUserMissing::WriteObjectXML(std::ostream& out, int depth) const {
    const AkXML_820::XMLObj obj(kClassName, depth);
    obj.StartObj(out);
    obj.WriteSubElement(out, static_cast<int>(fvValues.size()));
    for (std::size_t i = 0; i < fvValues.size(); ++i) {
        obj.WriteSubElement(out, fvValues[i]);
        obj.WriteSubElement(out, fvLabels[i]);
    }
    obj.WriteSubElement(out, fHasInterval ? 1 : 0);
    int lines = 4 + 2 * static_cast<int>(fvValues.size());
    if (fHasInterval) lines += fInterval.WriteObjectXML(out, depth + 1);
    obj.EndObj(out);
    return lines;
}

int NNNumericUserMissing::ReadObjectXML(std::ifstream& in) {
    int n = 0;
    if (!AkXML_820::ParseStartObj(in, kClassName) || !AkXML_820::ParseCount(in, n)) ThrowXMLReadFailure(kClassName);
    fvValues.clear();
    fvLabels.clear();
    for (int i = 0; i < n; ++i) {
        double value = 0.0;
        std::string label;
        if (!AkXML_820::ParseValue(in, value) || !AkXML_820::ParseValue(in, label)) ThrowXMLReadFailure(kClassName);
        fvValues.push_back(value);
        fvLabels.push_back(label);
    }
    int flag = 0;
    if (!AkXML_820::ParseValue(in, flag)) ThrowXMLReadFailure(kClassName);
    fHasInterval = flag == 1;
    int lines = 4 + 2 * n;
    if (fHasInterval) lines += fInterval.ReadObjectXML(in);
    if (!AkXML_820::ParseEndObj(in)) ThrowXMLReadFailure(kClassName);
    return lines;
}

std::ostream& NNNumericUserMissing::Display(std::ostream& out) const {
    out << '\n' << "Start of NNNumericUserMissing display" << '\n';
    if (!fvValues.empty()) {
        out << "Discrete missing values:" << '\n';
        for (std::size_t i = 0; i < fvValues.size(); ++i) {
            out << "\t" << i << "\t" << fvValues[i] << ", label = " << fvLabels[i] << '\n';
        }
    }
    if (fHasInterval) {
        out << "Missing interval:" << '\n';
        fInterval.Display(out);
    }
    out << "End of NNNumericUserMissing display" << '\n';
    return out;
}

} // namespace AkNeural_820
