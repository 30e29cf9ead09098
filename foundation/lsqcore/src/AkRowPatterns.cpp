/*
 * Prints the stored record data between a start line and an end line on the display.
 */
#include "lsqcore/AkRowPatterns.h"

#include "statbase/core/AkDisplay.h"

namespace ReVero_820 {

void AkRowPatterns::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "AkRowPatterns display start");
    DisplayDV("fRecordData", fRecordData, false);
    DisplayText(1L, "AkRowPatterns display end");
}

} // namespace ReVero_820
