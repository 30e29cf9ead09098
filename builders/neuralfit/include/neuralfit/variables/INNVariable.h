#ifndef NEURALFIT_INNVARIABLE_H
#define NEURALFIT_INNVARIABLE_H

#include <fstream>
#include <ostream>
#include <string>

namespace AkXML_820 {
class XMLElement;
}

namespace AkNeural_820 {

class INNEncoder;
class INNUserMissing;

/// One field of the neural field list: a continuous field (NNContVar, one unit) or a
/// categorical one (NNCatVar, one unit per category). A field owns its encoder, which holds
/// its user-missing definition, and its field-format element.
class INNVariable {
public:
    enum MeasureLevel : int {
        UnknownMeasureLevel = 0,
        ContinuousLevel = 1,
        NumericCategoricalLevel = 2,
        StringCategoricalLevel = 3,
    };
    enum VariableRole : int {
        UndefinedRole = 0,
        InputRole = 1,
        OutputRole = 2,
        UnusedRole = 3,
    };
    enum VariableStorage : int {
        UndefinedStorage = 0,
        IntegerStorage = 1,
        RealStorage = 2,
        StringStorage = 3,
        DateStorage = 4,
        TimeStorage = 5,
        TimestampStorage = 6,
    };
    /// The result of GetVarStatus.
    enum VarStatus : int {
        VarUsable = 0,
        VarConstant = 1,
        VarInvalid = 2,
    };

    virtual ~INNVariable() {}

    virtual MeasureLevel GetMeasureLevel() const = 0;
    virtual std::string GetVariableName() const = 0;
    virtual std::string GetVariableLabel() const = 0;
    virtual void SetVariableLabel(const std::string& label) = 0;
    /// The field's unit count.
    virtual int GetNumberOfCategories() const = 0;
    virtual VariableRole GetVariableRole() const = 0;
    virtual void SetVariableRole(VariableRole role) = 0;
    virtual VariableStorage GetVariableStorage() const = 0;
    virtual void SetVariableStorage(VariableStorage storage) = 0;
    /// A categorical field raises its count to its encoder's (never lowers it); the count.
    virtual int UpdateNumberOfCategories() = 0;
    /// Hands the definition to the encoder; false when it refuses it or there is no encoder.
    virtual bool SetUserMissingInfo(INNUserMissing* definition) = 0;
    /// The encoder's definition, or null.
    virtual const INNUserMissing* GetUserMissingInfo() const = 0;
    virtual INNUserMissing* GetUserMissingInfo() = 0;
    virtual void SetMissingValueReplacement(const std::string& text) = 0;
    /// The replacement text, or null when none was set.
    virtual const std::string* GetMissingValueReplacement() const = 0;
    /// Deep copy (encoder and field-format element cloned), owned by the caller.
    virtual INNVariable* Clone() const = 0;
    /// The encoder, or null.
    virtual const INNEncoder* GetEncoder() const = 0;
    virtual INNEncoder* GetEncoder() = 0;
    /// 0 usable, 1 constant, 2 invalid.
    virtual int GetVarStatus() = 0;
    /// The binary record (no replacement, flags or field format); bytes written.
    virtual int WriteObject(std::fstream& out) const = 0;
    /// Reads it back; bytes read. A damaged record writes its "Error reading <class>!" line to
    /// the standard error stream and throws a new IOException.
    virtual int ReadObject(std::fstream& in) = 0;
    /// The savexml object (with replacement and flags) at the given depth; lines written.
    virtual int WriteObjectXML(std::ostream& out, int depth) const = 0;
    /// Reads it back; any failure writes "Failure reading <class>!" and throws.
    virtual int ReadObjectXML(std::ifstream& in) = 0;
    virtual std::ostream& Display(std::ostream& out) const = 0;
    /// The field takes the element over (a former one is deleted).
    virtual void SetFieldFormatElement(AkXML_820::XMLElement* element) = 0;
    /// The element, or null.
    virtual const AkXML_820::XMLElement* GetFieldFormatElement() const = 0;
    virtual AkXML_820::XMLElement* GetFieldFormatElement() = 0;
};

} // namespace AkNeural_820

namespace AkNNCommon_820 {

// Display of the field enumerations: the text, a newline and a flush.
void Display(std::ostream& out, AkNeural_820::INNVariable::MeasureLevel value);
void Display(std::ostream& out, AkNeural_820::INNVariable::VariableRole value);
void Display(std::ostream& out, AkNeural_820::INNVariable::VariableStorage value);

} // namespace AkNNCommon_820

#endif
