/*
 * Holds the numbers a user has declared missing: single values with labels, and at most one
 * interval. Contains answers for both kinds, which is what the linear encoder asks before it
 * scales a value. Values and labels are parallel lists, joined by their index, and the interval
 * counts only while its flag is set. Both record forms store the pairs first, then the flag, then
 * the interval if there is one.
 */
#include "neuralfit/variables/NNNumericUserMissing.h"

#include "NNUserMissingIO.h"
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

// Describes one closed end of the interval; ExportXML calls it once for each such end.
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

// Values are compared by position, so 1, 2 and 2, 1 are not equal; labels play no part. The
// intervals matter only when both sides have one, which the flag test above them has settled by
// then.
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

// An open end gets no element: an interval from 5 upwards yields the lower extension alone.
// Nothing here releases the elements; they pass to the caller as plain pointers.
std::vector<AkXML_820::XMLElement*> NNNumericUserMissing::ExportXML() const {
    std::vector<AkXML_820::XMLElement*> elements;
    if (fHasInterval && !fInterval.IsEmpty()) {
        if (!fInterval.IsLeftOpen()) elements.push_back(RangeExtension(AkPMMLTags::XML_VAL_NAME_MSLO, fInterval.GetLeftEnd()));
        if (!fInterval.IsRightOpen()) elements.push_back(RangeExtension(AkPMMLTags::XML_VAL_NAME_MSUP, fInterval.GetRightEnd()));
    }
    NNUserMissingIO::AppendValueElements(fvValues, fvLabels, elements);
    return elements;
}

// Both lists grow together to keep their indexes in step. Duplicates are kept.
void NNNumericUserMissing::AddValue(double value, const std::string& label) {
    fvValues.push_back(value);
    fvLabels.push_back(label);
}

void NNNumericUserMissing::SetInterval(const NNNumericInterval& interval) {
    fInterval = interval;
    fHasInterval = true;
}

// Single values match by exact equality, without tolerance: with 99 listed and no interval, 99 is
// contained and 99.5 is not.
bool NNNumericUserMissing::Contains(double value) const {
    for (double v : fvValues) {
        if (v == value) return true;
    }
    return fHasInterval && fInterval.Contains(value);
}

int NNNumericUserMissing::WriteObject(std::fstream& out) const {
    int bytes = WriteTag(out, kTag);
    bytes += NNUserMissingIO::WritePairs(out, fvValues, fvLabels);
    bytes += WriteBool(out, fHasInterval);
    if (fHasInterval) bytes += fInterval.WriteObject(out);
    return bytes;
}

int NNNumericUserMissing::ReadObject(std::fstream& in) {
    if (!ReadTag(in, kTag)) ThrowReadError(kClassName);
    int bytes = kTagBytes;
    // The smallest entry size lets the stored count be held against what the file can contain.
    if (!NNUserMissingIO::ReadPairs(in, fvValues, fvLabels, kMinEntryBytes, bytes)) ThrowReadError(kClassName);
    // Without an interval in the record, fInterval keeps its former ends; the other methods
    // therefore test the flag before they use it.
    fHasInterval = ReadBool(in);
    bytes += kIntBytes;
    if (fHasInterval) bytes += fInterval.ReadObject(in);
    return bytes;
}

int NNNumericUserMissing::WriteObjectXML(std::ostream& out, int depth) const {
    const AkXML_820::XMLObj obj(kClassName, depth);
    obj.StartObj(out);
    NNUserMissingIO::WritePairsXML(out, obj, fvValues, fvLabels);
    obj.WriteSubElement(out, fHasInterval ? 1 : 0);
    // Two lines for each value with its label and four fixed ones, so 3 values give 10 before the
    // interval's own lines are added. The reader uses the same formula.
    int lines = 4 + 2 * static_cast<int>(fvValues.size());
    if (fHasInterval) lines += fInterval.WriteObjectXML(out, depth + 1);
    obj.EndObj(out);
    return lines;
}

int NNNumericUserMissing::ReadObjectXML(std::ifstream& in) {
    if (!AkXML_820::ParseStartObj(in, kClassName) || !NNUserMissingIO::ReadPairsXML(in, fvValues, fvLabels)) {
        ThrowXMLReadFailure(kClassName);
    }
    const int n = static_cast<int>(fvValues.size());
    int flag = 0;
    if (!AkXML_820::ParseValue(in, flag)) ThrowXMLReadFailure(kClassName);
    // The writer stores 1 or 0; a number other than 1 counts as no interval.
    fHasInterval = flag == 1;
    int lines = 4 + 2 * n;
    if (fHasInterval) lines += fInterval.ReadObjectXML(in);
    if (!AkXML_820::ParseEndObj(in)) ThrowXMLReadFailure(kClassName);
    return lines;
}

std::ostream& NNNumericUserMissing::Display(std::ostream& out) const {
    out << '\n' << "Start of NNNumericUserMissing display" << '\n';
    NNUserMissingIO::DisplayValues(out, fvValues, fvLabels);
    if (fHasInterval) {
        out << "Missing interval:" << '\n';
        fInterval.Display(out);
    }
    out << "End of NNNumericUserMissing display" << '\n';
    return out;
}

} // namespace AkNeural_820
