#ifndef PMMLCORE_RESULTFIELD_H
#define PMMLCORE_RESULTFIELD_H

#include "pmmlcore/MadeOnFirstUse.h"
#include "pmmlcore/ScoreResultField.h"

#include <cstdint>

namespace AkVelmoraScore_820 {

/// The core's Output field values: an ordered map from field name to an owned value (a null
/// value may stand in it). A result reused from record to record updates its values in place
/// when their kind matches and allocates only the first time a name is filled. The map itself is
/// made when the first name is stored and kept from then on (emptying the values keeps it): a
/// result that is never given a name, as most tree node statistics are, holds no map.
class ResultField : public ScoreResultField {
public:
    ResultField() = default;
    /// The same names, each value cloned.
    ResultField(const ResultField& other);
    /// Deletes the held values, then clones the source's; self-assignment does nothing.
    ResultField& operator=(const ResultField& other);
    /// Deletes every non-null value.
    ~ResultField() override;

    void SetMapResultValue(const ValueMap& values) override;
    const ValueMap& GetMapResultValue() const override { return fFieldValues.Get(); }
    ScoreValue* GetResultValue(const std::string& name) const override;
    bool SetResultValue(const std::string& name, double x) override;
    bool SetResultValue(const std::string& name, const std::string& text) override;
    bool SetResultValue(const std::string& name, const ScoreValue* value) override;
    int GetResultType(const std::string& name) const override;
    void AddResultField(const std::string& name, ScoreValue* value) override;
    std::vector<std::string> GetResultFields() const override;
    int GetResultSize() const override { return static_cast<int>(fFieldValues.Get().size()); }
    /// The identity of the value objects held under the names: a number no other set of held
    /// objects of any field in the process has had, renewed whenever a name is added or a held
    /// object replaced. A caller that found the held objects of some names may write into them
    /// in place for as long as the layout is the one it found them in.
    std::uint64_t GetLayout() const { return fLayout; }

private:
    void Clear();
    static std::uint64_t NewLayout();
    MadeOnFirstUse<ValueMap> fFieldValues;
    std::uint64_t fLayout = NewLayout();
};

} // namespace AkVelmoraScore_820

#endif
