#ifndef GENERICSCORER_IAKSCORECOMPUTER_H
#define GENERICSCORER_IAKSCORECOMPUTER_H

#include "statbase/core/AkScoringResult.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/ValueRecord.h"

#include <ostream>
#include <string>
#include <vector>

namespace AkXML_820 {

class AkSettings;
class AkVarList;
class IAkVariable;

/// What the host scores records through once a scoring model is built: the model's inputs,
/// targets and outputs described as variable lists, and Score per record. Owned by the caller
/// and deleted through the virtual destructor; the slot order is fixed, as computers cross
/// library boundaries. One thread at a time.
class IAkScoreComputer {
public:
    virtual ~IAkScoreComputer() = default;
    /// A new computer owned by the caller, or null when the computer cannot be copied.
    virtual IAkScoreComputer* Clone() const = 0;
    /// Scores one record; with `encoded` the inputs carry category codes and the outputs come
    /// back as the model gives them or as codes of their variables' encoders. A record that
    /// fails answers its error and leaves every output field without a value.
    virtual AkCommon_820::AkStatus Score(AkCommon_820::ValueRecord& input, AkCommon_820::ValueRecord& output,
                                         bool encoded) = 0;
    /// Adds the output fields to `record`, each null.
    virtual AkCommon_820::AkStatus Scorable(AkCommon_820::ValueRecord& record) = 0;
    virtual AkCommon_820::AkStatus GetInputVariables(AkVarList& out) const = 0;
    virtual int GetNTargetVariables() const = 0;
    virtual const IAkVariable* GetTargetVarInfo(int i) const = 0;
    /// The described outputs: one variable per output field and the results that say what each holds.
    virtual AkCommon_820::AkStatus GetOutputInfo(AkVarList& out, std::vector<AkScoringResult>& results) const = 0;
    virtual const AkSettings* GetSettings() const = 0;
    virtual AkSettings* GetSettings() = 0;
    virtual const AkVarList* GetVarList() const = 0;
    virtual std::string GetModelType() const = 0;
    /// The computer model type (0 association ... 17 unknown).
    virtual int GetType() const = 0;
    virtual std::string GetSubType() const = 0;
    virtual std::vector<std::string> GetDerivedFields() const = 0;
    virtual bool HasDerivedPredictor() const = 0;
    virtual std::string GetModelID() const = 0;
    virtual AkCommon_820::AkStatus GetStatus() const = 0;
    virtual void Display(std::ostream& os) const = 0;
};

} // namespace AkXML_820

#endif
