#ifndef SCOREHUB_SCORINGSPLITVAR_H
#define SCOREHUB_SCORINGSPLITVAR_H

#include "statbase/core/Value.h"
#include "statbase/variables/IAkVariable.h"

#include <ostream>
#include <string>

namespace AkScoring_820 {

/// Maps the value of one field to a child index; inside a predicate child 0 means the
/// predicate holds. Holds the field's variable (not owned) and the child of missing values and
/// of values no entry takes (-1: none). The virtual slot order is fixed.
class ScoringSplitVar {
public:
    /// The split type of both splits of this library.
    static constexpr int kNoSplitType = -1;

    ScoringSplitVar() = default;
    explicit ScoringSplitVar(const AkXML_820::IAkVariable* var) : fpVar(var) {}
    virtual ~ScoringSplitVar() = default;

    /// A deep copy, owned by the caller.
    virtual ScoringSplitVar* Clone() const = 0;
    virtual void SetSplitVar(const AkXML_820::IAkVariable* var) { fpVar = var; }
    virtual void SetMissvalMap(int child) { fMissvalMap = child; }
    virtual const AkXML_820::IAkVariable* GetSplitVar() const { return fpVar; }
    /// The variable's name (label); empty without a variable.
    virtual std::string GetSplitName() const;
    virtual std::string GetSplitLabel() const;
    /// Always kNoSplitType.
    virtual int GetSplitType() const { return kNoSplitType; }
    /// The variable's measurement level; UnknownMeasureLevel without a variable.
    virtual int GetSplitMLevel() const;
    virtual int GetMissvalMap() const { return fMissvalMap; }
    /// The child of the value: the first entry that takes it, else the missing-value child.
    virtual int GetSplitChildIndex(const AkCommon_820::Value* value) const = 0;
    virtual void Display(std::ostream& out) const = 0;
    /// The child of the first entry that takes the value; -1 when none does (null included).
    /// The predicates answer a present value by this, so that a missing-value child never
    /// makes them hold for values the split does not list.
    virtual int GetEntryChildIndex(const AkCommon_820::Value* value) const = 0;

protected:
    ScoringSplitVar(const ScoringSplitVar&) = default;
    ScoringSplitVar& operator=(const ScoringSplitVar&) = default;

    const AkXML_820::IAkVariable* fpVar = nullptr;
    int fMissvalMap = -1;
};

} // namespace AkScoring_820

#endif
