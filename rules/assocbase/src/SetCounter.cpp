// The plain set counter.
#include "assocbase/SetCounter.h"

#include "statbase/core/AkDisplay.h"

namespace ASSOC_NAMESPACE_800 {

void SetCounter::Display(std::ostream& out) const {
    out << " count=" << fCount << ", TID=" << fOrdinalOfEntry << '\n';
    out.flush();
}

void SetCounter::display() const { SetCounter::Display(*AkDisplay_820::GetOutStream()); }

} // namespace ASSOC_NAMESPACE_800
