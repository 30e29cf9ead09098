#ifndef PMMLCORE_BASEDICTIONARY_H
#define PMMLCORE_BASEDICTIONARY_H

#include "pmmlcore/ScoreDictionary.h"

#include <map>

namespace AkVelmoraScore_820 {

/// The dictionary: an ordered map from name to owned variable and the names in definition
/// order. A variable is filed under the name given to AddVar, not its own name.
class BaseDictionary : public ScoreDictionary {
public:
    BaseDictionary() = default;
    /// Clones every variable under the same name; same definition order.
    BaseDictionary(const BaseDictionary& other);
    /// Deletes the held variables, then clones the source's; self-assignment does nothing.
    BaseDictionary& operator=(const BaseDictionary& other);
    ~BaseDictionary() override;

    ScoreDictionary* Clone() const override;
    bool AddVar(const std::string& name, ScoreDictVar* var) override;
    /// Files a clone of each of the other's variables whose name is not present yet, appended
    /// to the definition order in the other's order; names already present keep their variable
    /// and place. False for null.
    bool AddVar(const ScoreDictionary* other) override;
    bool RemoveVar(const std::string& name) override;
    const ScoreDictVar* GetVar(const std::string& name) const override;
    ScoreDictVar* GetVar(const std::string& name) override;
    int Size() const override { return static_cast<int>(fVars.size()); }
    std::vector<ScoreDictVar*> GetScoreDictVars() const override;
    std::vector<std::string> GetVarNames() const override { return fvOrder; }
    std::ostream& Display(std::ostream& out) const override;

private:
    void Clear();
    void CopyFrom(const BaseDictionary& other);

    std::map<std::string, ScoreDictVar*> fVars;
    std::vector<std::string> fvOrder;
};

} // namespace AkVelmoraScore_820

#endif
