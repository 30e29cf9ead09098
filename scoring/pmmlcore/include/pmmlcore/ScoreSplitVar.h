#ifndef PMMLCORE_SCORESPLITVAR_H
#define PMMLCORE_SCORESPLITVAR_H

#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreValue.h"

#include <ostream>
#include <string>

namespace AkVelmoraScore_820 {

/// A split: maps a value of one field to a child index, the branch the value belongs to.
/// Missing values go to the missing-value map, -1 (no child) unless set. The split field is
/// lent, never owned. The virtual slot order is part of the interface.
class ScoreSplitVar {
public:
    /// What GetSplitVarType answers.
    enum SplitVarType : int {
        SCALE_SPLIT = 0,
        DISCRETE_SPLIT = 1
    };

    /// Deletes nothing of the field.
    virtual ~ScoreSplitVar() = default;
    /// A deep copy owned by the caller, on the same (shared) field.
    virtual ScoreSplitVar* Clone() const = 0;
    /// The field is lent; null is allowed and makes every field getter answer its failure.
    virtual void SetSplitVar(const ScoreDictVar* var) { fpSplitVar = var; }
    /// The child of missing values; -1 sends them to no child.
    virtual void SetMissvalMap(int child) { fMissvalMap = child; }
    /// The split field, or null.
    virtual const ScoreDictVar* GetSplitVar() const { return fpSplitVar; }
    /// The field's name; empty without a field.
    virtual const std::string& GetSplitName() const;
    /// The field's label; empty without a field.
    virtual const std::string& GetSplitLabel() const;
    /// The field's storage type (0 numeric, 1 string, 4 date-time); -1 without a field.
    virtual int GetSplitType() const;
    /// 0 scale split, 1 discrete split.
    virtual int GetSplitVarType() const = 0;
    /// The field's measure level (0 continuous, 1 ordinal, 2 nominal); -1 without a field.
    virtual int GetSplitMLevel() const;
    virtual int GetMissvalMap() const { return fMissvalMap; }
    /// The child of value; the missing-value map for null; -1 when no branch takes it.
    virtual int GetSplitChildIndex(const ScoreValue* value) const = 0;
    /// The child of a number (scale split) or encoder code (discrete split); -1 when no branch
    /// takes it.
    virtual int GetSplitChildIndex(double x) const = 0;
    virtual void Display(std::ostream& out) const = 0;

protected:
    explicit ScoreSplitVar(const ScoreDictVar* var) : fpSplitVar(var) {}
    ScoreSplitVar(const ScoreSplitVar&) = default;
    ScoreSplitVar& operator=(const ScoreSplitVar&) = default;

    const ScoreDictVar* fpSplitVar = nullptr;
    int fMissvalMap = -1;
};

} // namespace AkVelmoraScore_820

#endif
