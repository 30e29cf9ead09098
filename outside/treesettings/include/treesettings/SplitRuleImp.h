#ifndef TREESETTINGS_SPLITRULEIMP_H
#define TREESETTINGS_SPLITRULEIMP_H

#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "treesettings/TreeTypes.h"

namespace tree_800 {

class VariableSettings;

// The values a split rule sends to one child; told apart by run-time type.
class ValueSet {
public:
    virtual ~ValueSet() = default;
};

// Category codes, ascending.
class NValueSet : public ValueSet {
public:
    NValueSet() = default;
    explicit NValueSet(std::vector<int> codes) : fCodes(std::move(codes)) {}
    const std::vector<int>& GetCodes() const { return fCodes; }
    void Add(int code) { fCodes.push_back(code); }

private:
    std::vector<int> fCodes;
};

// One interval of an ordered predictor. An end that is not bounded is infinite.
class OValueSet : public ValueSet {
public:
    OValueSet(double lower, double upper, bool boundedLeft, bool boundedRight, bool openLeft,
              bool openRight)
        : fLower(lower), fUpper(upper), fBoundedLeft(boundedLeft), fBoundedRight(boundedRight),
          fOpenLeft(openLeft), fOpenRight(openRight) {}
    // (-inf, +inf), open at both ends.
    OValueSet() : OValueSet(-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                            false, false, true, true) {}
    void SetOpenLeft(bool on) { fOpenLeft = on; }
    void SetBoundedLeft(bool on) { fBoundedLeft = on; }
    void SetLeftEnd(double x) { fLower = x; }
    void SetBoundedRight(bool on) { fBoundedRight = on; }
    void SetRightEnd(double x) { fUpper = x; }
    void SetOpenRight(bool on) { fOpenRight = on; }
    // True when x lies in the interval (an end that is not bounded admits everything).
    bool Contains(double x) const;
    double GetLower() const { return fLower; }
    double GetUpper() const { return fUpper; }
    bool IsBoundedLeft() const { return fBoundedLeft; }
    bool IsBoundedRight() const { return fBoundedRight; }
    bool IsOpenLeft() const { return fOpenLeft; }
    bool IsOpenRight() const { return fOpenRight; }

private:
    double fLower;
    double fUpper;
    bool fBoundedLeft;
    bool fBoundedRight;
    bool fOpenLeft;
    bool fOpenRight;
};

// A split of a node by one predictor. A record's values are read by predictor index (values[i]
// is predictor i). A system-missing value goes to the missing-value mapping (none when
// negative); a value the rule cannot route answers -1, so that a surrogate can be tried.
class SplitRuleImp {
public:
    virtual ~SplitRuleImp() = default;
    virtual SplitRuleImp* Clone() const = 0;

    int GetPredictorIndex() const { return fPredictor; }
    void SetPredictorIndex(int i) { fPredictor = i; }
    // 0: none.
    int GetNumChildren() const { return fNumChildren; }
    void SetNumChildren(int n) { fNumChildren = n; }
    int GetMissingValueMapping() const { return fMissingMapping; }
    void SetMissingValueMapping(int child) { fMissingMapping = child; }
    // The child of a record that neither the rule nor a surrogate routes; negative: none.
    int GetDefaultChild() const { return fDefaultChild; }
    void SetDefaultChild(int child) { fDefaultChild = child; }
    // The default child with its share of the node (the missing-value rule of the growers).
    void SetDumbRule(int child, double prob) {
        fDefaultChild = child;
        fDumbProb = prob;
    }
    int GetDumbChildPos() const { return fDefaultChild; }
    double GetDumbChildProb() const { return fDumbProb; }
    // Appends a value set as the values of the next child; false when the rule does not take
    // that kind of set.
    virtual bool AppendChildValues(const ValueSet& values) {
        (void)values;
        return false;
    }
    // Missing values go with the child appended last (ownChild false) or to a new child of
    // their own (true).
    void AddMissingValueMapping(bool ownChild);

    bool HasProperty(int flag) const { return (fProperties & flag) != 0; }
    void SetProperty(int flag, bool on) { fProperties = on ? (fProperties | flag) : (fProperties & ~flag); }

    // True, with the value, when the rule carries the statistic.
    bool GetStatistic(StatisticFlag flag, double* value) const;
    bool HasStatistic(StatisticFlag flag) const { return fStatistics.count(flag) != 0; }
    void SetStatistic(StatisticFlag flag, double value) { fStatistics[flag] = value; }

    // The child of a record, or -1.
    int Route(const double* values) const;
    // The child of one value of the rule's predictor (system-missing for a missing one), or -1.
    int RouteOne(double value) const;
    // 0 same predictor and same mapping, 1 same predictor, 2 another predictor.
    int Compare(const SplitRuleImp& other) const;
    // A new value set of the values sent to that child (caller owns), null for no such child.
    virtual ValueSet* GetMappedValues(int child) const = 0;

protected:
    SplitRuleImp(int predictor, int numChildren) : fPredictor(predictor), fNumChildren(numChildren) {}
    SplitRuleImp(const SplitRuleImp&) = default;

    // The number of children given values by AppendChildValues.
    int fAppendedChildren = 0;

    // The child of a present value, or -1.
    virtual int RouteValue(double value) const = 0;
    // The child of a missing value when there is no missing-value mapping, or -1.
    virtual int RouteMissing() const { return -1; }
    // True when the other rule (same class, same predictor) maps every value alike.
    virtual bool SameMapping(const SplitRuleImp& other) const = 0;

private:
    int fPredictor;
    int fNumChildren;
    int fMissingMapping = -1;
    int fDefaultChild = -1;
    double fDumbProb = 0.0;
    int fProperties = 0;
    std::map<int, double> fStatistics;
};

// A split of a nominal predictor: each category code goes to the child it is mapped to; an
// unmapped category routes to -1.
class NSplitRule : public SplitRuleImp {
public:
    NSplitRule(int predictor, int numChildren) : SplitRuleImp(predictor, numChildren) {}
    SplitRuleImp* Clone() const override { return new NSplitRule(*this); }

    void SetCatMapping(int category, int child) { fMap[category] = child; }
    // Maps the codes of an NValueSet to the next child.
    bool AppendChildValues(const ValueSet& values) override;
    // -1 for an unmapped category.
    int GetCatMapping(int category) const;
    ValueSet* GetMappedValues(int child) const override;

protected:
    int RouteValue(double value) const override;
    bool SameMapping(const SplitRuleImp& other) const override;

private:
    std::map<int, int> fMap;
};

// A split of an ordered predictor at a cut point: values <= cut go to child 0, the others to
// child 1 (SetReverse swaps the children). A system-missing cut makes the rule the missing
// branch: a missing value without a mapping goes where values <= cut go (child 0, or 1
// reversed), every present value to the other child.
class OSplitRule : public SplitRuleImp {
public:
    OSplitRule(int predictor, double cut) : SplitRuleImp(predictor, 2), fCut(cut) {}
    // A rule of the predictor with a system-missing cut until SetCutPoint, or, once intervals
    // are appended, one child per interval (in the order appended).
    OSplitRule(const VariableSettings& settings, int predictor);
    SplitRuleImp* Clone() const override { return new OSplitRule(*this); }

    double GetCutPoint() const { return fCut; }
    void SetCutPoint(double cut) { fCut = cut; }
    bool IsReverse() const { return fReverse; }
    void SetReverse(bool on) { fReverse = on; }
    ValueSet* GetMappedValues(int child) const override;
    // Appends an OValueSet as the next child's interval.
    bool AppendChildValues(const ValueSet& values) override;

protected:
    int RouteValue(double value) const override;
    int RouteMissing() const override;
    bool SameMapping(const SplitRuleImp& other) const override;

private:
    double fCut;
    bool fReverse = false;
    std::vector<OValueSet> fIntervals;
};

// A handle on a split rule, owning a copy.
class SplitRule {
public:
    explicit SplitRule(const SplitRuleImp& rule) : fpImp(rule.Clone()) {}
    SplitRule(const SplitRule& other) : fpImp(other.fpImp->Clone()) {}
    SplitRule& operator=(const SplitRule& other) {
        if (this != &other) fpImp.reset(other.fpImp->Clone());
        return *this;
    }
    const SplitRuleImp& GetImp() const { return *fpImp; }
    SplitRuleImp& GetImp() { return *fpImp; }

    // The rule's own answers, so that a caller holding the handle reads it as a rule.
    int GetPredictorIndex() const { return fpImp->GetPredictorIndex(); }
    int GetNumChildren() const { return fpImp->GetNumChildren(); }
    int GetMissingValueMapping() const { return fpImp->GetMissingValueMapping(); }
    ValueSet* GetMappedValues(int child) const { return fpImp->GetMappedValues(child); }
    bool GetStatistic(StatisticFlag flag, double* value) const { return fpImp->GetStatistic(flag, value); }

private:
    std::unique_ptr<SplitRuleImp> fpImp;
};

} // namespace tree_800

#endif
