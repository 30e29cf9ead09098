#ifndef NEURALFIT_NNVARLIST_H
#define NEURALFIT_NNVARLIST_H

#include "neuralfit/common/NNCommon.h"
#include "neuralfit/variables/INNEncoder.h"
#include "neuralfit/variables/INNVariable.h"
#include "statbase/xml/XMLElement.h"

#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace AkNeural_820 {

/// The network builder's own dictionary: the fields a network reads (inputs, role 1) and
/// predicts (outputs, role 2), owned in order of addition. The input units are the units of
/// the input fields in list order, each field's units consecutive; the output units follow in
/// the same way; fields of any other role occupy no unit.
class NNVarList {
public:
    using MeasureLevel = INNVariable::MeasureLevel;
    using VariableRole = INNVariable::VariableRole;
    using VariableStorage = INNVariable::VariableStorage;

    NNVarList();
    /// Clones every field and the field-formats element.
    NNVarList(const NNVarList& other);
    NNVarList& operator=(const NNVarList& other);
    virtual ~NNVarList();

    int Size() const { return static_cast<int>(fvVariables.size()); }

    /// The new field's index; -1 (nothing added) for an empty or taken name or a negative
    /// variance.
    int AddContVar(const std::string& name, const std::string& label, double min, double max, double mean,
                   double variance, VariableRole role, VariableStorage storage, double correction);
    /// A categorical field of the level (2 or 3) with an empty encoder; -1 as above.
    int AddCatVar(const std::string& name, const std::string& label, int numberOfCategories, MeasureLevel level,
                  VariableRole role, VariableStorage storage);
    /// A numeric (level 2) or string (level 3) field whose encoder learned the values in order;
    /// its category count is the number of values given.
    int AddCatVar(const std::string& name, const std::string& label, const std::vector<double>& values,
                  VariableRole role, VariableStorage storage);
    int AddCatVar(const std::string& name, const std::string& label, const std::vector<std::string>& values,
                  VariableRole role, VariableStorage storage);
    /// The same, then the encoder's value labels set as given.
    int AddCatVar(const std::string& name, const std::string& label, const std::vector<double>& values,
                  const std::vector<std::string>& labels, VariableRole role, VariableStorage storage);
    int AddCatVar(const std::string& name, const std::string& label, const std::vector<std::string>& values,
                  const std::vector<std::string>& labels, VariableRole role, VariableStorage storage);

    /// The index of the first field of that name, or -1.
    int FindVariable(const std::string& name) const;
    /// A user-missing text of a string categorical field; false for another kind or index.
    bool AddDiscreteUserMissing(int index, const std::string& value, const std::string& label);
    /// A user-missing number of a continuous or numeric categorical field.
    bool AddDiscreteUserMissing(int index, double value, const std::string& label);
    /// The user-missing interval (a missing end is open) of a continuous or numeric
    /// categorical field; replaces an interval it had.
    bool SetMissingInterval(int index, double low, double high);
    bool SetMissingValueReplacement(int index, const std::string& text);
    /// Deletes the field and closes the gap; false for an unknown index or name.
    bool RemoveVar(int index);
    bool RemoveVar(const std::string& name);

    int GetNumContVar() const { return fNumContVar; }
    int GetNumCatVar() const { return fNumCatVar; }
    /// The field, or null for an index outside 0 to Size() - 1.
    const INNVariable* GetVarAt(int index) const;
    INNVariable* GetVarAt(int index);
    const INNEncoder* GetEncoderAt(int index) const;
    INNEncoder* GetEncoderAt(int index);
    /// The field's role, 0 for an invalid index.
    VariableRole GetVariableRole(int index) const;
    bool SetVariableRole(int index, VariableRole role);
    /// Clears both, then the names of the input and of the output fields in list order.
    void GetVarNames(std::vector<std::string>& inputs, std::vector<std::string>& outputs) const;
    /// The number of input units.
    int GetNumInputs() const;
    /// The number of input fields.
    int GetNumInputVars() const;
    /// The unit count of each input field, in list order.
    std::vector<int> GetNInputCats() const;
    /// The unit count of each output field, in list order.
    std::vector<int> GetNOutputCats() const;
    /// Fills the indexes of the constant and of the invalid input and output fields; valid
    /// when there is none, and at least one input and one output. Roles 0 and 3 are ignored.
    bool IsValidList(std::vector<int>& constant, std::vector<int>& invalid) const;
    /// Rebuilds the continuous inputs' and outputs' encoders; the number rebuilt.
    int SetupContEncoders(AkNNCommon_820::Standardization inputs, AkNNCommon_820::Standardization outputs);
    /// The sum of UpdateNumberOfCategories over all fields.
    int UpdateNumbersOfCategories();
    /// The encoded minimum and maximum of each continuous input; their number.
    int GetInpContMinMax(std::vector<double>& mins, std::vector<double>& maxs) const;
    /// Stores only a count above 0.
    void SetWeightedCount(double count);
    double GetWeightedCount() const { return fWeightedCount; }
    /// The list takes the element over (a former one is deleted).
    void SetFieldFormatsElement(AkXML_820::XMLElement* element) { fpFieldFormats.reset(element); }
    const AkXML_820::XMLElement* GetFieldFormatsElement() const { return fpFieldFormats.get(); }

    /// "VARL", the field count, each field's measure level and record, fNumContVar,
    /// fNumCatVar; bytes written.
    int WriteObject(std::fstream& out) const;
    /// Reads it back; bytes read. The weighted count and the field-formats element stay. A bad
    /// tag, an impossible field count or field counts that contradict the fields read write
    /// "Error reading NNVarList!" to the standard error stream and throw IOException; the list
    /// is then left as it was.
    int ReadObject(std::fstream& in);
    int WriteObjectXML(std::ostream& out, int depth) const;
    int ReadObjectXML(std::ifstream& in);
    std::ostream& Display(std::ostream& out) const;

private:
    // Appends the field under the name rule; its index, or -1 (field deleted).
    int Append(INNVariable* variable);
    void CopyFrom(const NNVarList& other);
    // Whether the read fields agree with the stored counts of continuous and categorical fields.
    static bool CountsAgree(const std::vector<std::unique_ptr<INNVariable>>& fields, int numCont, int numCat);
    void TakeFields(std::vector<std::unique_ptr<INNVariable>>& fields, int numCont, int numCat);

    std::vector<std::unique_ptr<INNVariable>> fvVariables;
    int fNumContVar;
    int fNumCatVar;
    double fWeightedCount;
    std::unique_ptr<AkXML_820::XMLElement> fpFieldFormats;
};

} // namespace AkNeural_820

#endif
