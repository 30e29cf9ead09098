#ifndef NEURALFIT_NNVARLISTVISITER_H
#define NEURALFIT_NNVARLISTVISITER_H

#include <string>
#include <vector>

namespace AkXML_820 {
class XMLElement;
}

namespace AkNeural_820 {

class INNVariable;
class NNVarList;

/// Read-only questions of the document writers about a neural variable list, by list position
/// or by target number (the rank among the targets), and the derived-field names of the
/// network's units: "<field>Norm" for a continuous field's unit, "<field>Value<i>" for unit i
/// of a categorical field. The list is borrowed and may be null; every query then answers
/// false, 0 or an empty list. Out-values are left as they were when a query answers false,
/// unless the operation says otherwise.
class NNVarListVisiter {
public:
    explicit NNVarListVisiter(const NNVarList* list) : fVarList(list) {}

    bool GetNNVariable(int pos, const INNVariable** out) const;
    /// Role input sets input true, role target false, other roles leave it.
    bool IsInputVariable(int pos, bool& input) const;
    /// nCat = the category count (0 first); false for 0 or less. Exactly one category counts
    /// as continuous; more sets cont false and reads the binary and ordinal flags.
    bool IsContVariable(int pos, bool& cont, int& nCat, bool& binary, int& trueIndex, bool& ordinal) const;
    bool IsDateTimeVariable(int pos, bool& date, bool& time, bool& timestamp) const;
    bool IsHasContVariable(bool inputs, bool& found) const;
    int GetInputVarCount() const;
    int GetOutputVarCount() const;
    std::vector<std::string> GetInputVarName() const;
    std::vector<std::string> GetOutputVarName() const;
    double GetWeightedCount() const;
    bool GetVariableName(int pos, std::string& name) const;
    bool GetOutVarName(int target, std::string& name) const;
    bool GetVariableLabel(int pos, std::string& label) const;
    bool GetVarMissReplacement(int pos, std::string& value) const;
    /// The list position of the target with that number, by exact name among the inputs and
    /// targets.
    bool GetVarIdxFromOutVarIdx(int target, int& pos) const;
    /// Appends one name per input unit in unit order; true when an input was seen.
    bool GetInputVarDerivedField(std::vector<std::string>& names) const;
    /// Appends the names of the units of one target; true when nTargets is at least 1.
    bool GetOutputVarDerivedField(int target, int nTargets, const std::vector<int>& units,
                                  std::vector<std::string>& names) const;
    /// The elements of the variable's user-missing definition, owned by the caller.
    bool GetVarUserMiss(int pos, std::vector<AkXML_820::XMLElement*>& out) const;
    bool GetVarEncode(int pos, bool& cont, bool& numeric, int& nEnc) const;
    bool GetVarEnLabels(int pos, bool& cont, const std::vector<std::string>*& labels) const;
    /// A continuous encoder's normalisation points: low value, its image, high value, its image.
    bool GetContVarDecode(int pos, std::vector<double>& points) const;
    bool GetCateVarDecode(int pos, int category, double& number, std::string& value) const;

private:
    const INNVariable* VarAt(int pos) const;

    const NNVarList* fVarList;
};

} // namespace AkNeural_820

#endif
