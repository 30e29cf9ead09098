#ifndef NEURALFIT_NNOUTPUTLIST_H
#define NEURALFIT_NNOUTPUTLIST_H

#include "neuralfit/variables/NNLinearEncoder.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace AkNeural_820 {

class NNCatVar;
class NNContVar;
class NNVarList;

/// The decoder of one target's output units: a scored record's unit values become the
/// target's prediction.
class INNOutput {
public:
    virtual ~INNOutput() {}
    /// Decodes the decoder's own units, which start at units.
    virtual void SetOutputs(const double* units) = 0;
    /// 0 continuous, 1 categorical.
    virtual int GetOutputType() const = 0;
    /// The number of units the decoder takes.
    virtual int GetNUnits() const = 0;
    /// A new copy, owned by the caller.
    virtual INNOutput* Clone() const = 0;
    virtual void Display(std::ostream& out) const = 0;
};

/// A continuous target: its unit brought back to the target's scale by the target's encoder.
class NNContOutput : public INNOutput {
public:
    static constexpr int kOutputType = 0;

    /// Copies the field's encoder; null (or a field without one) keeps the identity.
    explicit NNContOutput(const NNContVar* var);
    void SetOutputs(const double* units) override;
    int GetOutputType() const override { return kOutputType; }
    int GetNUnits() const override { return 1; }
    INNOutput* Clone() const override { return new NNContOutput(*this); }
    void Display(std::ostream& out) const override;
    /// The unit value; missing before the first decoding.
    double GetOutput() const { return fRawOutput; }
    /// The value in the target's scale; missing before the first decoding.
    double GetRealOutput() const { return fRealOutput; }

private:
    double fRawOutput;
    double fRealOutput;
    NNLinearEncoder fEncoder;
};

/// A categorical target: the first largest unit wins; a later unit equal to it is a tie.
class NNCategOutput : public INNOutput {
public:
    static constexpr int kOutputType = 1;
    static constexpr int kNoWinner = -1;

    explicit NNCategOutput(const NNCatVar* var);
    explicit NNCategOutput(int nUnits);
    void SetOutputs(const double* units) override;
    int GetOutputType() const override { return kOutputType; }
    int GetNUnits() const override { return fNUnits; }
    INNOutput* Clone() const override { return new NNCategOutput(*this); }
    void Display(std::ostream& out) const override;
    const std::vector<double>& GetOutputs() const { return fvOutputs; }
    /// The largest unit value (with softmax outputs the predicted category's probability).
    double GetMaxOutput() const { return fMaxOutput; }
    /// The first largest unit, kNoWinner before the first decoding.
    int GetWinningIndex() const { return fWinningIndex; }
    bool HasTie() const { return fTie; }

private:
    int fNUnits;
    std::vector<double> fvOutputs;
    double fMaxOutput;
    int fWinningIndex;
    bool fTie;
};

/// The decoders of a network's targets in target order; the results stay hidden (missing)
/// until a decoding took at least one unit.
class NNOutputList {
public:
    /// One decoder per target field of the list, in list order.
    explicit NNOutputList(const NNVarList& list);
    /// One decoder per entry: 1 a continuous one (identity), any other count a categorical one.
    explicit NNOutputList(const std::vector<int>& unitCounts);
    NNOutputList();
    NNOutputList(const NNOutputList& other);
    NNOutputList& operator=(const NNOutputList& other);
    ~NNOutputList();

    /// Each decoder decodes its units in turn; the list is no longer missing when any unit
    /// was taken.
    void SetOutputs(const double* units);
    /// The i-th decoder; null while missing or for i outside 0 to Size() - 1.
    const INNOutput* GetOutputAt(int i) const;
    bool IsMissing() const { return fMissing; }
    void SetMissing() { fMissing = true; }
    int Size() const { return static_cast<int>(fvOutputs.size()); }
    int GetNCategorical() const { return fNCategorical; }
    int GetNContinuous() const { return fNContinuous; }
    /// The position of the first target of that name, -1 when none.
    int FindName(const std::string& name) const;
    void Display(std::ostream& out) const;

private:
    std::vector<std::unique_ptr<INNOutput>> fvOutputs;
    std::vector<std::string> fvNames;
    int fNCategorical;
    int fNContinuous;
    bool fMissing;
};

} // namespace AkNeural_820

#endif
