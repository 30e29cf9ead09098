#ifndef NBEVAL_NBENCODERS_H
#define NBEVAL_NBENCODERS_H

#include "nbeval/EncoderCore.h"

#include <ostream>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class ScoreValue;

/// Turns a field value into a category code of the naive Bayes plug-in: -1 when the value has
/// no category. The writing forms (Encode) may add a category; the reading forms
/// (EncodeConst) never change the encoder. The virtual slot order is part of the interface.
class INBVlmEncoder {
public:
    virtual ~INBVlmEncoder() = default;
    /// 1 binning, 2 numeric categories, 3 text categories.
    virtual int GetEncoderType() const = 0;
    virtual int GetNumberOfCategories() const = 0;
    virtual int Encode(const std::string& text) = 0;
    virtual int Encode(const ScoreValue* value) = 0;
    virtual int EncodeConst(const ScoreValue* value) const = 0;
    virtual int EncodeConst(const std::string& text) const = 0;
    /// A deep copy owned by the caller.
    virtual INBVlmEncoder* Clone() const = 0;
    virtual void Display(std::ostream& out) const = 0;

protected:
    INBVlmEncoder() = default;
    INBVlmEncoder(const INBVlmEncoder&) = default;
    INBVlmEncoder& operator=(const INBVlmEncoder&) = default;
};

/// The bin of a number among ascending cut points; never adds a category.
class NBinningEncoder : public INBVlmEncoder {
public:
    NBinningEncoder() = default;
    explicit NBinningEncoder(const std::vector<double>& cutpoints) : fCore(cutpoints) {}

    int GetEncoderType() const override { return 1; }
    int GetNumberOfCategories() const override { return fCore.fNumberOfCategories; }
    int Encode(const std::string& text) override { return fCore.Encode(text); }
    int Encode(const ScoreValue* value) override { return fCore.Encode(value); }
    int EncodeConst(const ScoreValue* value) const override { return fCore.Encode(value); }
    int EncodeConst(const std::string& text) const override { return fCore.Encode(text); }
    INBVlmEncoder* Clone() const override { return new NBinningEncoder(*this); }
    void Display(std::ostream& out) const override { fCore.Display(out, "NBinningEncoder"); }

    /// The bin of x; NaN gives -1.
    int Encode(double x) const { return fCore.Encode(x); }
    const std::vector<double>& GetBinningCutpoints() const { return fCore.fvCutpoints; }
    void SetBinningCutpoints(const std::vector<double>& cutpoints) { fCore.SetCutpoints(cutpoints); }

private:
    EncoderCore::Binning fCore;
};

/// Numeric categories by exact value, codes in order of first appearance.
class NBCatNumericEncoder : public INBVlmEncoder {
public:
    explicit NBCatNumericEncoder(int capacity) : fCore(capacity) {}
    explicit NBCatNumericEncoder(const std::vector<double>& values) {
        for (double x : values) fCore.Encode(x);
    }

    int GetEncoderType() const override { return 2; }
    int GetNumberOfCategories() const override { return fCore.Size(); }
    int Encode(const std::string& text) override { return fCore.Encode(text); }
    int Encode(const ScoreValue* value) override { return fCore.Encode(value); }
    int EncodeConst(const ScoreValue* value) const override { return fCore.EncodeConst(value); }
    int EncodeConst(const std::string& text) const override { return fCore.EncodeConst(text); }
    INBVlmEncoder* Clone() const override { return new NBCatNumericEncoder(*this); }
    void Display(std::ostream& out) const override { fCore.Display(out, "NBCatNumericEncoder"); }

    int Encode(double x) { return fCore.Encode(x); }
    int EncodeConst(double x) const { return fCore.EncodeConst(x); }
    int GetLastCode() const { return fCore.fLastCode; }

private:
    EncoderCore::CatNumeric fCore;
};

/// Text categories by exact text, codes in order of first appearance.
class NBCatStringEncoder : public INBVlmEncoder {
public:
    explicit NBCatStringEncoder(int capacity) : fCore(capacity) {}
    explicit NBCatStringEncoder(const std::vector<std::string>& texts) {
        for (const std::string& t : texts) fCore.Encode(t);
    }

    int GetEncoderType() const override { return 3; }
    int GetNumberOfCategories() const override { return fCore.Size(); }
    int Encode(const std::string& text) override { return fCore.Encode(text); }
    int Encode(const ScoreValue* value) override { return fCore.Encode(value); }
    int EncodeConst(const ScoreValue* value) const override { return fCore.EncodeConst(value); }
    int EncodeConst(const std::string& text) const override { return fCore.EncodeConst(text); }
    INBVlmEncoder* Clone() const override { return new NBCatStringEncoder(*this); }
    void Display(std::ostream& out) const override { fCore.Display(out, "NBCatStringEncoder"); }

    /// Rebuilds the index from code to text.
    void CreateLinks() { fCore.CreateLinks(); }
    int GetLastCode() const { return fCore.fLastCode; }

private:
    EncoderCore::CatString fCore;
};

} // namespace AkVelmoraScore_820

#endif
