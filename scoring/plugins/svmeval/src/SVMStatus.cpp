#include "svmeval/SVMStatus.h"

namespace AkSvm {

#include "statbase/core/AkStatusImpl.inc"

} // namespace AkSvm
