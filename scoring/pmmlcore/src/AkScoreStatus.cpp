#include "pmmlcore/AkScoreStatus.h"

namespace AkScore {

#include "statbase/core/AkStatusImpl.inc"

} // namespace AkScore
