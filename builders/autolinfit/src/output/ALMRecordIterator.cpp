#include "autolinfit/output/ALMRecordIterator.h"

namespace AkALM_820 {

// Defined here so that the class's type information lives in this library and a dynamic_cast
// from the host's source object finds it.
ALMRecordIterator::~ALMRecordIterator() = default;

int ALMRecordIterator::ReservedOperation() { return 0; }

} // namespace AkALM_820
