/*
 * Saves and restores a settings record as binary or as XML. Both writers put out the base class
 * part first and then four ints in one fixed order, and the readers take them back in that order,
 * so a new field has to go in at the same place in all four methods. The readers collect the ints
 * in a local array and assign them only after the whole record has passed the range checks.
 */
#include "carmafit/CarmaSettings.h"

#include "carmafit/BinaryIO.h"

#include "statbase/xml/SaveXML.h"

#include <iostream>

namespace ASSOC_NAMESPACE_800 {

namespace {

const char* const kReadMessage = "Error reading CarmaSettings!\n";
// The longest transaction and item set a saved state may ask for: the builders size buffers and
// array pools by them.
constexpr int kMaxTranLengthLimit = 1 << 20;
constexpr int kMaxSetLengthLimit = 1024;

// Gives the readers one exit for a bad record: the message goes to stderr, and the 0 returned is
// their failure result, where success is 6 for binary and 5 for XML.
int Refuse() {
    std::cerr << kReadMessage;
    return 0;
}

} // namespace

int CarmaSettings::WriteObject(std::ostream& out) const {
    out.write("CS", 2);
    AssociationAlgorithmSettings::WriteObject(out);
    BinaryIO::Write(out, fMaxNumSigmaChunks);
    BinaryIO::Write(out, fReportFreqPhaseI);
    BinaryIO::Write(out, fReportFreqPhaseII);
    BinaryIO::Write(out, fRemoveSmallFreq);
    out.flush();
    return 6;
}

namespace {

// The lengths and the four ints of a saved record are what the builder can work with.
bool Valid(const AssociationAlgorithmSettings& s, const int (&v)[4]) {
    return CarmaSettings::ValidLengths(s) && v[0] >= 1 && v[0] <= CarmaSettings::kMaxChunkLimit && v[1] >= 1 &&
           v[2] >= 1 && v[3] >= 1;
}

} // namespace

// Accepts 1 to 1048576 for transactions and 1 to 1024 for sets. The transaction manager reserves
// the square of the set length in three vectors, so 1024 already means 1048576 entries in each.
bool CarmaSettings::ValidLengths(const AssociationAlgorithmSettings& s) {
    return s.GetMaxTranLength() >= 1 && s.GetMaxTranLength() <= kMaxTranLengthLimit && s.GetMaxLengthSet() >= 1 &&
           s.GetMaxLengthSet() <= kMaxSetLengthLimit;
}

int CarmaSettings::ReadObject(std::istream& in) {
    if (!BinaryIO::ReadTag(in, "CS", 2)) return Refuse();
    if (AssociationAlgorithmSettings::ReadObject(in) == 0) return 0;
    int v[4] = {0, 0, 0, 0};
    for (int& x : v) {
        if (!BinaryIO::Read(in, x)) return Refuse();
    }
    if (!Valid(*this, v)) return Refuse();
    fMaxNumSigmaChunks = v[0];
    fReportFreqPhaseI = v[1];
    fReportFreqPhaseII = v[2];
    fRemoveSmallFreq = v[3];
    return 6;
}

int CarmaSettings::WriteObjectXML(std::ostream& out) const {
    const AkXML_820::XMLObj obj("CarmaSettings", 1);
    obj.StartObj(out);
    AssociationAlgorithmSettings::WriteObjectXML(out);
    obj.WriteSubElement(out, fMaxNumSigmaChunks);
    obj.WriteSubElement(out, fReportFreqPhaseI);
    obj.WriteSubElement(out, fReportFreqPhaseII);
    obj.WriteSubElement(out, fRemoveSmallFreq);
    obj.EndObj(out);
    return 5;
}

int CarmaSettings::ReadObjectXML(std::istream& in) {
    if (!AkXML_820::ParseStartObj(in, "CarmaSettings")) return Refuse();
    if (AssociationAlgorithmSettings::ReadObjectXML(in) == 0) return Refuse();
    int v[4] = {0, 0, 0, 0};
    for (int& x : v) {
        if (!AkXML_820::ParseValue(in, x)) return Refuse();
    }
    if (!AkXML_820::ParseEndObj(in) || !Valid(*this, v)) return Refuse();
    fMaxNumSigmaChunks = v[0];
    fReportFreqPhaseI = v[1];
    fReportFreqPhaseII = v[2];
    fRemoveSmallFreq = v[3];
    return 5;
}

} // namespace ASSOC_NAMESPACE_800
