#ifndef NEURALFIT_SRC_NNSETTINGSLISTS_H
#define NEURALFIT_SRC_NNSETTINGSLISTS_H

// The field list that settings built from the host's dictionary learn their unit counts from.

#include "neuralfit/variables/NNVarList.h"
#include "neuralfit/variables/NNVarListAdapter.h"

namespace AkNeural_820 {

/// The dictionary converted with correction 0; the conversion's answer is not looked at, so a
/// dictionary that converts only in part gives the counts of the fields converted.
inline NNVarList ConvertedDictionary(const AkXML_820::AkVarList& dictionary) {
    NNVarList list;
    NNVarListAdapter::AkVarList2NNVarList(dictionary, list, 0.0);
    return list;
}

} // namespace AkNeural_820

#endif
