/*
 * Assigns the DictVar part first, then fFeature; assigning an object to itself changes nothing.
 */
#include "pmmlcore/ResultVar.h"

namespace AkVelmoraScore_820 {

ResultVar& ResultVar::operator=(const ResultVar& other) {
    if (this != &other) {
        DictVar::operator=(other);
        fFeature = other.fFeature;
    }
    return *this;
}

} // namespace AkVelmoraScore_820
