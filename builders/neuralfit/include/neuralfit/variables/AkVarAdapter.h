#ifndef NEURALFIT_AKVARADAPTER_H
#define NEURALFIT_AKVARADAPTER_H

#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkContVar.h"
#include "statbase/variables/IAkVariable.h"

#include <string>
#include <utility>
#include <vector>

namespace AkNeural_820 {

/// Reads one variable of the host's dictionary for the conversion into the neural field list;
/// refers to the variable without owning it.
class AkVarAdapter {
public:
    explicit AkVarAdapter(const AkXML_820::IAkVariable& variable);
    virtual ~AkVarAdapter() {}

    /// 1 continuous, 2 numeric categorical, 3 string categorical.
    virtual int GetMeasureLevel() const = 0;

    void SetBinaryFlag(bool flag, int trueIndex) {
        fBinaryFlag = flag;
        fTrueIndex = trueIndex;
    }
    void GetBinaryFlag(bool& flag, int& trueIndex) const {
        flag = fBinaryFlag;
        trueIndex = fTrueIndex;
    }
    void SetOrdinalFlag(bool flag) { fOrdinalFlag = flag; }
    bool GetOrdinalFlag() const { return fOrdinalFlag; }
    /// The encoder's user-missing interval; false when there is none (or no encoder).
    bool GetMissisngInterval(double& low, double& high) const;
    /// The encoder's labels of the discrete missing values, or null.
    const std::vector<std::string>* GetMissValueLabels() const;
    const AkXML_820::IAkVariable& GetVariable() const { return fVariable; }

protected:
    const AkXML_820::IAkVariable& fVariable;

private:
    bool fBinaryFlag;
    int fTrueIndex;
    bool fOrdinalFlag;
};

/// A continuous dictionary variable.
class AkContinVarAdapter : public AkVarAdapter {
public:
    explicit AkContinVarAdapter(const AkXML_820::AkContVar& variable);

    int GetMeasureLevel() const override { return 1; }
    /// Minimum and maximum.
    std::pair<double, double> GetMinMax() const;
    double GetMean() const;
    /// The square of the standard deviation.
    double GetVariance() const;
    /// Copies the cut points; their number.
    int GetCutPoints(std::vector<double>& out) const;
    /// The encoder has at least one category.
    bool GetIsBinning() const;
    int GetNumOfBins() const;
    /// The encoder's discrete missing numbers, or null.
    const std::vector<double>* GetMissingValue() const;

private:
    const AkXML_820::AkContVar& fContVar;
};

/// A categorical dictionary variable.
class AkCateVarAdapter : public AkVarAdapter {
public:
    explicit AkCateVarAdapter(const AkXML_820::AkCatVar& variable);

    /// The variable has an encoder with at least one category.
    virtual bool DoesCatValueExist() const;
    /// Copies the encoder's value labels; their number.
    int GetCatLabels(std::vector<std::string>& out) const;

protected:
    const AkXML_820::AkCatVar& fCatVar;
};

class AkCateNumVarAdapter : public AkCateVarAdapter {
public:
    explicit AkCateNumVarAdapter(const AkXML_820::AkCatVar& variable) : AkCateVarAdapter(variable) {}

    int GetMeasureLevel() const override { return 2; }
    /// The encoder's discrete missing numbers, or null.
    const std::vector<double>* GetMissingValue() const;
    /// When out is not null, appends DecodeNum of each code below the variable's category
    /// count; answers that count.
    int GetCatNumValues(std::vector<double>* out) const;
};

class AkCateStringVarAdapter : public AkCateVarAdapter {
public:
    explicit AkCateStringVarAdapter(const AkXML_820::AkCatVar& variable) : AkCateVarAdapter(variable) {}

    int GetMeasureLevel() const override { return 3; }
    /// The encoder's discrete missing texts, or null.
    const std::vector<std::string>* GetMissingValue() const;
    /// The same as GetCatNumValues with the category texts.
    int GetCatStrValues(std::vector<std::string>* out) const;
};

} // namespace AkNeural_820

#endif
