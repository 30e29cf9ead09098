#ifndef NEURALFIT_NNVARLISTADAPTER_H
#define NEURALFIT_NNVARLISTADAPTER_H

#include "neuralfit/variables/NNVarList.h"
#include "statbase/variables/AkVarList.h"

namespace AkNeural_820 {

/// Converts the host's variable dictionary into the neural field list.
class NNVarListAdapter {
public:
    /// Appends one neural field per dictionary variable, at the same index, with its
    /// statistics or categories (in the dictionary encoder's code order), role, storage,
    /// flags, user-missing values, replacement and field-format element; then sets the
    /// weighted count and the field-formats element. False when a field cannot be added, a
    /// user-missing value or replacement is refused, or a variable is neither continuous nor
    /// categorical; the fields converted before stay in the list. Writes nothing.
    static bool AkVarList2NNVarList(const AkXML_820::AkVarList& dictionary, NNVarList& list, double correction);
    /// Target and target response become outputs; unused and record-identifier variables
    /// become unused fields (they keep their position and occupy no unit); every other role
    /// becomes an input.
    static INNVariable::VariableRole AkVarRole2NNVarRole(AkXML_820::IAkVariable::VariableRole role);
    /// Codes 1 to 6 keep their number; any other code is undefined.
    static INNVariable::VariableStorage AkVarRole2NNVarStorage(AkXML_820::IAkVariable::VariableStorage storage);
    /// Sets the flag of a categorical field at the index; nothing otherwise.
    static void SetBinaryFlagToNNVar(int index, NNVarList& list, bool flag, int trueIndex);
    /// Sets the ordinal flag of a categorical field at the index; nothing otherwise.
    static void SetOrdinalToNNVar(int index, NNVarList& list, bool flag);
};

} // namespace AkNeural_820

#endif
