/*
 * Holds the properties of one output field as texts, a rank and a flag, filled through setters and
 * read back through getters. The text setters share one helper that skips an empty argument, so a
 * default or earlier text survives it. No setter checks its argument against permitted words or
 * depends on another field, so they may be called in any order.
 */
#ifndef SCOREHUB_SCORINGOUTPUTFIELD_H
#define SCOREHUB_SCORINGOUTPUTFIELD_H

#include <ostream>
#include <string>

namespace AkScoring_820 {

/// One PMML OutputField as the header pass found it (name, feature, value and target field);
/// the other properties keep their defaults. The text setters ignore an empty text.
class ScoringOutputField {
public:
    ScoringOutputField() = default;
    ScoringOutputField(const ScoringOutputField& other) = default;
    ScoringOutputField& operator=(const ScoringOutputField& other) = default;
    virtual ~ScoringOutputField() = default;

    /// Writes nothing.
    virtual void Display(std::ostream& out) const;

    void SetName(const std::string& text) { SetIfGiven(fName, text); }
    void SetDisplayName(const std::string& text) { SetIfGiven(fDisplayName, text); }
    void SetOPType(const std::string& text) { SetIfGiven(fOPType, text); }
    void SetDataType(const std::string& text) { SetIfGiven(fDataType, text); }
    void SetTargetField(const std::string& text) { SetIfGiven(fTargetField, text); }
    void SetFeature(const std::string& text) { SetIfGiven(fFeature, text); }
    void SetValue(const std::string& text) { SetIfGiven(fValue, text); }
    void SetRuleFeature(const std::string& text) { SetIfGiven(fRuleFeature, text); }
    void SetAlgorithm(const std::string& text) { SetIfGiven(fAlgorithm, text); }
    void SetRankBasis(const std::string& text) { SetIfGiven(fRankBasis, text); }
    void SetRankOrder(const std::string& text) { SetIfGiven(fRankOrder, text); }
    // Stored as given, zero and negative included; no value means "not given", so skip the call to
    // keep the default 1.
    void SetRank(int rank) { fRank = rank; }
    void SetMultiValued(bool multiValued) { fMultiValued = multiValued; }

    // The text getters return references into this object: they end with it and show later
    // changes, so copy a text that must outlast either.
    const std::string& GetName() const { return fName; }
    const std::string& GetDisplayName() const { return fDisplayName; }
    const std::string& GetOPType() const { return fOPType; }
    const std::string& GetDataType() const { return fDataType; }
    const std::string& GetTargetField() const { return fTargetField; }
    const std::string& GetFeature() const { return fFeature; }
    const std::string& GetValue() const { return fValue; }
    const std::string& GetRuleFeature() const { return fRuleFeature; }
    const std::string& GetAlgorithm() const { return fAlgorithm; }
    const std::string& GetRankBasis() const { return fRankBasis; }
    const std::string& GetRankOrder() const { return fRankOrder; }
    int GetRank() const { return fRank; }
    bool IsMultiValued() const { return fMultiValued; }

private:
    static void SetIfGiven(std::string& field, const std::string& text) {
        // For example, fRankBasis starts as "confidence": setting "" leaves it, setting "support"
        // replaces it, and a further "" keeps "support". A text can therefore be replaced but not
        // cleared through its setter.
        if (!text.empty()) field = text;
    }

    std::string fName;
    std::string fDisplayName;
    std::string fOPType;
    std::string fDataType;
    std::string fTargetField;
    std::string fFeature;
    std::string fValue;
    // Since setters skip empty texts, the fields that start with a text never read back empty,
    // while an empty result from the others means nothing was set.
    std::string fRuleFeature = "consequent";
    std::string fAlgorithm = "exclusiveRecommendation";
    int fRank = 1;
    std::string fRankBasis = "confidence";
    std::string fRankOrder = "descending";
    bool fMultiValued = false;
};

} // namespace AkScoring_820

#endif
