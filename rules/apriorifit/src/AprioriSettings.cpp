#include "apriorifit/AprioriSettings.h"

#include "carmafit/CarmaSettings.h"

#include "statbase/xml/SaveXML.h"

#include <cstring>

namespace ASSOC_NAMESPACE_800 {

int AprioriSettings::WriteObject(std::ostream& out) const {
    const int n = AssociationAlgorithmSettings::WriteObject(out);
    char half[4];
    std::memcpy(half, &fSupport, sizeof half);
    out.write(half, sizeof half);
    out.flush();
    return n + 1;
}

int AprioriSettings::ReadObject(std::istream& in) {
    const int n = AssociationAlgorithmSettings::ReadObject(in);
    if (n == 0) return 0;
    char half[4];
    if (!in.read(half, sizeof half) || !CarmaSettings::ValidLengths(*this)) return 0;
    std::memcpy(&fSupport, half, sizeof half);
    return n + 1;
}

int AprioriSettings::WriteObjectXML(std::ostream& out) const {
    const AkXML_820::XMLObj obj("AprioriSettings", 1);
    obj.StartObj(out);
    AssociationAlgorithmSettings::WriteObjectXML(out);
    obj.WriteSubElement(out, fSupport);
    obj.EndObj(out);
    return 2;
}

int AprioriSettings::ReadObjectXML(std::istream& in) {
    double support = 0.0;
    if (!AkXML_820::ParseStartObj(in, "AprioriSettings") || AssociationAlgorithmSettings::ReadObjectXML(in) == 0 ||
        !AkXML_820::ParseValue(in, support) || !AkXML_820::ParseEndObj(in) || !CarmaSettings::ValidLengths(*this)) {
        return 0;
    }
    fSupport = support;
    return 2;
}

} // namespace ASSOC_NAMESPACE_800
