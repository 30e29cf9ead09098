#ifndef STATBASE_IAKVARIABLE_H
#define STATBASE_IAKVARIABLE_H

#include <fstream>
#include <ostream>
#include <string>

namespace AkXML_820 {

class IAkEncoder;
class XMLElement;

/// One field of a variable dictionary: name, label, measurement level, storage type, role in
/// the model, categories, user-missing definition (held by its encoder) and the host's display
/// format. Implemented by AkContVar, AkCatVar and AkWeightVar; owned by an AkVarList and
/// deleted through this interface.
///
/// The enumerations are stored as int: a value outside the listed ones is representable and
/// displays as " = unrecognized".
class IAkVariable {
public:
    enum MeasureLevel : int {
        UnknownMeasureLevel = 0,
        ContinuousLevel = 1,
        NumericCategoricalLevel = 2,  // AkCatVar with an AkCatNumEncoder
        StringCategoricalLevel = 3,   // AkCatVar with an AkStringEncoder
        FrequencyWeightLevel = 4,     // AkWeightVar
    };

    enum VariableRole : int {
        UndefinedRole = 0,
        TargetRole = 1,
        TargetResponseRole = 2,
        FrequencyWeightRole = 3,
        InputRole = 4,
        PossibleInputRole = 5,
        UnusedRole = 6,
        RecordIDRole = 7,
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

    /// How AkRoundEncoder treats frequency weights.
    enum WRoundingOption : int {
        TruncateWeight = 0,  // to the integer below
        RoundWeight = 1,     // to the closest integer
        AsIsWeight = 2,      // unchanged
    };

    enum VarStatus : int {
        VarOK = 0,
        VarConstant = 1,
        VarInvalid = 2,
    };

    virtual ~IAkVariable() = default;

    /// The measurement level, fixed by the implementation and its encoder.
    virtual MeasureLevel GetMeasureLevel() const = 0;
    /// The field name, fixed at construction.
    virtual std::string GetVariableName() const = 0;
    /// The label; empty when none was given.
    virtual std::string GetVariableLabel() const = 0;
    /// Replaces the label.
    virtual void SetVariableLabel(const std::string& label) = 0;
    /// Categories of a categorical field, bins of a continuous one, 0 for a weight.
    virtual int GetNumberOfCategories() const = 0;
    /// The role in the model (always FrequencyWeightRole for a weight variable).
    virtual VariableRole GetVariableRole() const = 0;
    /// A weight variable ignores it.
    virtual void SetVariableRole(VariableRole role) = 0;
    /// The host's storage type of the field.
    virtual VariableStorage GetVariableStorage() const = 0;
    /// Replaces the storage type.
    virtual void SetVariableStorage(VariableStorage storage) = 0;
    /// The variable owns the element from then on; an element it held before is deleted.
    virtual void SetFieldFormatElement(XMLElement* element) = 0;
    /// The host's display-format element, still owned by the variable; null when none was set.
    virtual XMLElement* GetFieldFormatElement() const = 0;
    virtual XMLElement* GetFieldFormatElement() = 0;
    /// Brings the category or bin count in line with the encoder and returns it.
    virtual int UpdateNumberOfCategories() = 0;
    /// The text that replaces missing values (a weight variable ignores it).
    virtual void SetMissingValueReplacement(const std::string& text) = 0;
    /// That text, null while none was given.
    virtual const std::string* GetMissingValueReplacement() const = 0;
    /// Deep copy (encoder and format element cloned), owned by the caller.
    virtual IAkVariable* Clone() const = 0;
    /// The encoder, owned by the variable; null when the variable has none.
    virtual const IAkEncoder* GetEncoder() const = 0;
    virtual IAkEncoder* GetEncoder() = 0;
    /// 0 usable, 1 constant, 2 invalid; may update the category count.
    virtual VarStatus GetVarStatus() = 0;
    /// The variable as a savexml object at the given tab depth, its encoder nested one level
    /// deeper; the number of lines written.
    virtual int WriteObjectXML(std::ostream& out, int depth) const = 0;
    /// Reads it back; the number of lines read. A document that does not hold the object
    /// throws a new IOException by pointer.
    virtual int ReadObjectXML(std::ifstream& in) = 0;
    /// Marks a categorical field as a flag variable; false where that does not apply.
    virtual bool SetFlagVariable(bool flag) = 0;
    /// True for a categorical field marked as a flag variable.
    virtual bool IsFlagVariable() const = 0;
    /// Diagnostic dump through the display stream.
    virtual void Display() const = 0;
};

/// One display line each (a line break, the name, " = " and the value's text).
void Display(std::string name, IAkVariable::MeasureLevel level);
void Display(std::string name, IAkVariable::VariableRole role);
void Display(std::string name, IAkVariable::VariableStorage storage);
void Display(std::string name, IAkVariable::WRoundingOption option);
void Display(std::string name, IAkVariable::VarStatus status);

} // namespace AkXML_820

#endif
