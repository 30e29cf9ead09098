#include "statbase/variables/IAkEncoder.h"

#include "statbase/core/AkDisplay.h"

#include <utility>

namespace AkXML_820 {

void Display(std::string name, IAkEncoder::EncoderType type) {
    switch (type) {
    case IAkEncoder::NoEncoder: name += " = Unknown"; break;
    case IAkEncoder::ContEncoderType: name += " = Binning of numeric values"; break;
    case IAkEncoder::CatNumEncoderType:
        name += " = Categorical with numeric category values";
        break;
    case IAkEncoder::StringEncoderType:
        name += " = Categorical with string category values";
        break;
    case IAkEncoder::RoundEncoderType: name += " = ounding for frequency weights"; break;
    default:
        name += " = Encoder type ";
        name += std::to_string(static_cast<int>(type));
        break;
    }
    AkDisplay_820::DisplayText(1L, name);
}

} // namespace AkXML_820
