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
class NBinningEncoder : public EncoderCore::BinningEncoderBase<INBVlmEncoder> {
public:
    using BinningEncoderBase::BinningEncoderBase;
    INBVlmEncoder* Clone() const override { return new NBinningEncoder(*this); }
    void Display(std::ostream& out) const override { fCore.Display(out, "NBinningEncoder"); }
};

/// Numeric categories by exact value, codes in order of first appearance.
class NBCatNumericEncoder : public EncoderCore::CatNumericEncoderBase<INBVlmEncoder> {
public:
    using CatNumericEncoderBase::CatNumericEncoderBase;
    INBVlmEncoder* Clone() const override { return new NBCatNumericEncoder(*this); }
    void Display(std::ostream& out) const override { fCore.Display(out, "NBCatNumericEncoder"); }
};

/// Text categories by exact text, codes in order of first appearance.
class NBCatStringEncoder : public EncoderCore::CatStringEncoderBase<INBVlmEncoder> {
public:
    using CatStringEncoderBase::CatStringEncoderBase;
    INBVlmEncoder* Clone() const override { return new NBCatStringEncoder(*this); }
    void Display(std::ostream& out) const override { fCore.Display(out, "NBCatStringEncoder"); }
};

} // namespace AkVelmoraScore_820

#endif
