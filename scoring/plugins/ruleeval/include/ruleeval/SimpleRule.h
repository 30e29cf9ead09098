#ifndef RULEEVAL_SIMPLERULE_H
#define RULEEVAL_SIMPLERULE_H

#include "pmmlcore/ScoreSplitVar.h"
#include "pmmlcore/ScoreValue.h"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace AkVelmoraScore_820 {

/// One PMML SimpleRule as the rule set translator reads it: id, score text, counts,
/// confidence, weight, label, the vendor's flags, the split variables that describe its
/// predicate and its score distribution. The rule owns its split variables and the values of
/// its score distribution; copies clone them. The score parsers link this class: the names and
/// signatures of its getters are fixed.
class SimpleRule {
public:
    /// The vendor's "searchDirection".
    enum SearchDirection : int {
        kUp = 0,  // "UP"
        kDown = 1 // "DOWN"
    };

    using ValuePercent = std::pair<ScoreValue*, double>;

    /// Counts, confidence and weight -1, empty score, label = id.
    explicit SimpleRule(std::string id);
    /// Clones the split variables and the score values; copies everything else.
    SimpleRule(const SimpleRule& other);
    /// As the copy constructor; what the rule held before is deleted. Self-assignment does
    /// nothing.
    SimpleRule& operator=(const SimpleRule& other);
    /// Deletes the split variables and the score values.
    ~SimpleRule();

    std::string GetRuleID() const { return fID; }
    void SetScoreValue(std::string score) { fScore = std::move(score); }
    std::string GetScoreValue() const { return fScore; }
    void SetRuleLabel(const std::string& label) { fLabel = label; }
    std::string GetRuleLabel() const { return fLabel; }
    /// The same as GetRuleLabel (both names are called by the score parsers).
    std::string GetRuleLable() const { return fLabel; }
    void SetRecordCount(double count) { fRecordCount = count; }
    /// The record count truncated toward zero; -1 when never set.
    int GetRecordCount() const;
    void SetnbCorrect(double count) { fCorrectCount = count; }
    /// The correct count truncated toward zero; -1 when never set.
    int GetnbCorrect() const;
    void SetRuleConfidence(double confidence) { fConfidence = confidence; }
    double GetRuleConfidence() const { return fConfidence; }
    void SetRuleWeight(double weight) { fWeight = weight; }
    double GetRuleWeight() const { return fWeight; }
    void SetSearchDirection(SearchDirection direction) { fSearchDirection = direction; }
    SearchDirection GetSearchDirection() const { return fSearchDirection; }
    void SetDisabled(bool disabled) { fDisabled = disabled; }
    bool IsDisabled() const { return fDisabled; }
    /// Takes over the split variables of the list (the rule owns them from then on); those held
    /// before are deleted unless they are in the new list.
    void SetSplitVar(std::vector<ScoreSplitVar*>& splits);
    const std::vector<ScoreSplitVar*>& GetSplitVar() const { return fvSplitVars; }
    /// Appends (value, share), owning value; false (nothing stored) for a null value.
    bool AddValuePercent(ScoreValue* value, double share);
    /// The share of the first pair whose value equals value; -1 for null or no match.
    double GetPercent(const ScoreValue* value) const;
    const std::vector<ValuePercent>& GetAllValuePercent() const { return fvValuePercents; }
    void SetTargetVariableName(const std::string& name) { fTargetName = name; }
    std::string GetTargetVariableName() const { return fTargetName; }
    /// The diagnostic dump: id, label, target, score, counts, confidence, weight, the split
    /// variables and the score distribution.
    void Display(std::ostream& out) const;

private:
    void DeleteOwned();
    void CopyOwned(const SimpleRule& other);

    std::string fID;
    std::string fScore;
    double fRecordCount = -1.0;
    double fCorrectCount = -1.0;
    double fConfidence = -1.0;
    double fWeight = -1.0;
    std::vector<ScoreSplitVar*> fvSplitVars;
    std::vector<ValuePercent> fvValuePercents;
    std::string fTargetName;
    std::string fLabel;
    bool fDisabled = false;
    SearchDirection fSearchDirection = kUp;
};

} // namespace AkVelmoraScore_820

#endif
