#ifndef TREEMETA_VARIABLE_H
#define TREEMETA_VARIABLE_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "treemeta/Encoder.h"
#include "treemeta/Value.h"
#include "treemeta/Variant.h"
#include "treesettings/TreeTypes.h"

namespace mdt_800 {

// One field of a tree model: name, label, measurement level, storage, date and flag facts,
// value labels and an owned encoder. Copies are deep: a copy clones the encoder.
class Variable {
public:
    Variable(const std::string& name);
    Variable(const char* name);
    Variable(const Variable& other);
    Variable& operator=(const Variable& other);
    virtual ~Variable();

    const std::string& GetName() const { return fName; }
    const std::string& GetLabel() const { return fLabel; }
    /// 0 nominal, 1 ordinal, 2 continuous (the default), 3 unknown.
    global_800::MeasurementLevel GetMeasurementLevel() const { return fLevel; }
    /// 0 numeric (the default), 1 string; other values count as numeric.
    global_800::StorageType GetStorageType() const { return fStorage; }
    bool IsDate() const { return fIsDate; }
    bool IsFlag() const { return fIsFlag; }
    bool IsStandardDate() const { return fIsStandardDate; }
    bool IsStandardTime() const { return fIsStandardTime; }
    bool IsStandardTimeStamp() const { return fIsStandardTimeStamp; }
    bool IsIntegerVariable() const { return fIsInteger; }
    /// Which category of a flag variable counts as true; -1 (the default) for none.
    int GetFlagTrueValueIndex() const { return fFlagTrueValueIndex; }

    void SetLabel(const std::string& label) { fLabel = label; }
    void SetLabel(const char* label) { fLabel = label != nullptr ? label : ""; }
    void SetMeasurementLevel(global_800::MeasurementLevel level) { fLevel = level; }
    void SetStorageType(global_800::StorageType storage) { fStorage = storage; }
    void SetIsDate(bool on) { fIsDate = on; }
    void SetIsFlag(bool on) { fIsFlag = on; }
    void SetIsStandardDate(bool on) { fIsStandardDate = on; }
    void SetIsStandardTime(bool on) { fIsStandardTime = on; }
    void SetIsStandardTimeStamp(bool on) { fIsStandardTimeStamp = on; }
    /// Sets the integer flag.
    void SetIsIntegerVariabel(bool on) { fIsInteger = on; }
    void SetFlagTrueValueIndex(int index) { fFlagTrueValueIndex = index; }

    /// Sets the label of the value (inserted, or replacing the label of an equal value).
    void AddValue(const Value& value);
    /// The label of an equal value; empty for none or an unlabelled value.
    std::string GetValueLabel(const Variant& value) const;
    /// Every labelled value with its label, in ascending value order.
    std::vector<Value> ListValues() const;

    /// Replaces the encoder by a clone of the argument (null clears); the caller keeps the
    /// argument.
    void SetEncoding(const Encoder* encoder);
    /// The encoder held, lent (null when none).
    const Encoder* GetEncoding() const { return fpEncoder.get(); }
    /// A new clone of the encoder held, for the caller to change and give back through
    /// SetEncoding (null when none).
    std::unique_ptr<Encoder> GetEncoding();

    /// A copy (caller owns).
    Variable* Clone() const { return new Variable(*this); }

private:
    std::string fName;
    std::string fLabel;
    global_800::MeasurementLevel fLevel = global_800::kContinuous;
    global_800::StorageType fStorage = global_800::kNumericStorage;
    bool fIsDate = false;
    bool fIsFlag = false;
    bool fIsStandardDate = false;
    bool fIsStandardTime = false;
    bool fIsStandardTimeStamp = false;
    bool fIsInteger = false;
    int fFlagTrueValueIndex = -1;
    std::map<Variant, std::string> fValueLabels;
    std::unique_ptr<Encoder> fpEncoder;
};

} // namespace mdt_800

#endif
