#ifndef PMMLCORE_SCOREDICTIONARY_H
#define PMMLCORE_SCOREDICTIONARY_H

#include "pmmlcore/ScoreDictVar.h"

#include <ostream>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

/// A set of dictionary variables filed by name, owned by the dictionary. The virtual slot order
/// is part of the interface.
class ScoreDictionary {
public:
    virtual ~ScoreDictionary() = default;
    /// A deep copy owned by the caller.
    virtual ScoreDictionary* Clone() const = 0;
    /// Files and owns var under name; false (the caller keeps var) for the empty name, a null
    /// var or a name already present.
    virtual bool AddVar(const std::string& name, ScoreDictVar* var) = 0;
    /// Files clones of the other dictionary's variables; the other is not changed.
    virtual bool AddVar(const ScoreDictionary* other) = 0;
    /// Deletes the variable filed under name; false for the empty or an absent name.
    virtual bool RemoveVar(const std::string& name) = 0;
    /// The variable filed under the exact name, or null; still owned by the dictionary.
    virtual const ScoreDictVar* GetVar(const std::string& name) const = 0;
    virtual ScoreDictVar* GetVar(const std::string& name) = 0;
    virtual int Size() const = 0;
    /// The variables in ascending byte order of their names.
    virtual std::vector<ScoreDictVar*> GetScoreDictVars() const = 0;
    /// The names in the order they were added.
    virtual std::vector<std::string> GetVarNames() const = 0;
    virtual std::ostream& Display(std::ostream& out) const = 0;

protected:
    ScoreDictionary() = default;
    ScoreDictionary(const ScoreDictionary&) = default;
    ScoreDictionary& operator=(const ScoreDictionary&) = default;
};

} // namespace AkVelmoraScore_820

#endif
