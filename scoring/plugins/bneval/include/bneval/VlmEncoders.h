#ifndef BNEVAL_VLMENCODERS_H
#define BNEVAL_VLMENCODERS_H

// The Bayesian network plug-in's encoders: the naive Bayes plug-in's encodings (its header-only
// EncoderCore), with value labels and decoding added so that the translator can match the
// category texts of the probability tables.
#include "nbeval/EncoderCore.h"

#include <ostream>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class ScoreValue;

/// Turns a field value into a category code (-1 when it has none) and a code back into its
/// category. The virtual slot order is part of the interface.
class IVlmEncoder {
public:
    virtual ~IVlmEncoder() = default;
    /// 1 binning, 2 numeric categories, 3 text categories.
    virtual int GetEncoderType() const = 0;
    virtual int GetNumberOfCategories() const = 0;
    virtual int Encode(const std::string& text) = 0;
    virtual int Encode(const ScoreValue* value) = 0;
    virtual int EncodeConst(const ScoreValue* value) const = 0;
    virtual int EncodeConst(const std::string& text) const = 0;
    /// The category's text; empty where the encoder has none.
    virtual std::string Decode(int code) const = 0;
    /// The category's number; the missing value where the encoder has none.
    virtual double DecodeNum(int code) const = 0;
    /// A copy owned by the caller, without value labels.
    virtual IVlmEncoder* Clone() const = 0;
    virtual void SetValueLabels(const std::vector<std::string>& labels) = 0;
    virtual void SetValueLabel(int code, const std::string& label) = 0;
    /// Null for the binning encoder.
    virtual const std::vector<std::string>* GetValueLabels() const = 0;
    virtual void Display(std::ostream& out) const = 0;

protected:
    IVlmEncoder() = default;
    IVlmEncoder(const IVlmEncoder&) = default;
    IVlmEncoder& operator=(const IVlmEncoder&) = default;
};

/// The bin of a number among ascending cut points; no labels, nothing to decode.
class VlmBinningEncoder : public EncoderCore::BinningEncoderBase<IVlmEncoder> {
public:
    using BinningEncoderBase::BinningEncoderBase;
    std::string Decode(int) const override { return std::string(); }
    double DecodeNum(int) const override { return NumericValue::GetSysmisValue(); }
    IVlmEncoder* Clone() const override { return new VlmBinningEncoder(*this); }
    void SetValueLabels(const std::vector<std::string>&) override {}
    void SetValueLabel(int, const std::string&) override {}
    const std::vector<std::string>* GetValueLabels() const override { return nullptr; }
    void Display(std::ostream& out) const override { fCore.Display(out, "VlmBinningEncoder"); }
};

/// Value labels of a category encoder: label i belongs to code i. Copies start without labels,
/// and assignment leaves the labels as they were.
class VlmValueLabels {
public:
    VlmValueLabels() = default;
    VlmValueLabels(const VlmValueLabels&) {}
    VlmValueLabels& operator=(const VlmValueLabels&) { return *this; }

    void Set(const std::vector<std::string>& labels) { fvLabels = labels; }
    /// Extends the labels with empty texts to the number of categories, then sets the label of
    /// a code within them; other codes are ignored.
    void Set(int code, const std::string& label, int categories) {
        if (fvLabels.size() < static_cast<size_t>(categories)) fvLabels.resize(static_cast<size_t>(categories));
        if (code >= 0 && code < categories) fvLabels[static_cast<size_t>(code)] = label;
    }
    const std::vector<std::string>* Get() const { return &fvLabels; }

private:
    std::vector<std::string> fvLabels;
};

/// Numeric categories by exact value, codes in order of first appearance, with labels.
class VlmCatNumericEncoder : public EncoderCore::CatNumericEncoderBase<IVlmEncoder> {
public:
    using CatNumericEncoderBase::CatNumericEncoderBase;
    std::string Decode(int) const override { return std::string(); }
    double DecodeNum(int code) const override { return fCore.ValueOf(code); }
    IVlmEncoder* Clone() const override { return new VlmCatNumericEncoder(*this); }
    void SetValueLabels(const std::vector<std::string>& labels) override { fLabels.Set(labels); }
    void SetValueLabel(int code, const std::string& label) override { fLabels.Set(code, label, fCore.Size()); }
    const std::vector<std::string>* GetValueLabels() const override { return fLabels.Get(); }
    void Display(std::ostream& out) const override { fCore.Display(out, "VlmCatNumericEncoder"); }

private:
    VlmValueLabels fLabels;
};

/// Text categories by exact text, codes in order of first appearance, with labels.
class VlmCatStringEncoder : public EncoderCore::CatStringEncoderBase<IVlmEncoder> {
public:
    using CatStringEncoderBase::CatStringEncoderBase;
    std::string Decode(int code) const override { return fCore.TextOf(code); }
    double DecodeNum(int) const override { return NumericValue::GetSysmisValue(); }
    IVlmEncoder* Clone() const override { return new VlmCatStringEncoder(*this); }
    void SetValueLabels(const std::vector<std::string>& labels) override { fLabels.Set(labels); }
    void SetValueLabel(int code, const std::string& label) override {
        fLabels.Set(code, label, static_cast<int>(fCore.fTextMap.size()));
    }
    const std::vector<std::string>* GetValueLabels() const override { return fLabels.Get(); }
    void Display(std::ostream& out) const override { fCore.Display(out, "VlmCatStringEncoder"); }

private:
    VlmValueLabels fLabels;
};

} // namespace AkVelmoraScore_820

#endif
