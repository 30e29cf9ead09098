#ifndef KNNFIT_KNNCANCELINFO_H
#define KNNFIT_KNNCANCELINFO_H

#include "statbase/protocol/AkCancelInfo.h"

namespace KNN_800 {

/// The polled cancel state of one build: the foundation's cancel holder. Every long loop of the
/// builder asks IsCancel; one true answer (from SetCancel or from the host's object) makes every
/// later poll true. The component filters out a null host object before SetCancelPtr.
using KNNCancelInfo = ReVero_820::AkCancelInfo;

} // namespace KNN_800

#endif
