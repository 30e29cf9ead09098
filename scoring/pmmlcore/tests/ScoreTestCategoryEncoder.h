/*
 * Gives tests an encoder whose codes are positions in a vector of texts. The non-const Encode
 * appends an unknown text, while EncodeConst only searches and answers -1. Both value overloads go
 * through the text ones, with -1 for null.
 */
#ifndef PMMLCORE_TESTS_SCORETESTCATEGORYENCODER_H
#define PMMLCORE_TESTS_SCORETESTCATEGORYENCODER_H

// A tiny categorical encoder for the tests of splits and predicates: codes are the positions of
// the texts in order of first appearance; values are encoded by their GetString text.
#include "pmmlcore/ScoreEncoder.h"

#include <algorithm>

namespace AkVelmoraScore_820 {

class TextCategoryEncoder : public ScoreEncoder {
public:
    explicit TextCategoryEncoder(std::vector<std::string> texts = {}) : fvTexts(std::move(texts)) {}

    int GetEncoderType() const override { return 3; }
    int GetNumberOfCategories() const override { return static_cast<int>(fvTexts.size()); }
    // With texts {"a", "b"}, encoding "c" appends it and returns 3 - 1 = 2, while "a" still gives
    // 0. Codes stay valid because texts are only appended.
    int Encode(const std::string& text) override {
        const int code = EncodeConst(text);
        if (code >= 0) return code;
        fvTexts.push_back(text);
        return GetNumberOfCategories() - 1;
    }
    int Encode(const ScoreValue* value) override { return value != nullptr ? Encode(value->GetString()) : -1; }
    int EncodeConst(const ScoreValue* value) const override {
        return value != nullptr ? EncodeConst(value->GetString()) : -1;
    }
    int EncodeConst(const std::string& text) const override {
        // The first match wins, so a text given twice to the constructor is encoded by its earlier
        // position.
        const auto it = std::find(fvTexts.begin(), fvTexts.end(), text);
        return it != fvTexts.end() ? static_cast<int>(it - fvTexts.begin()) : -1;
    }
    std::string Decode(int code) const override {
        // A code outside the range, -1 included, decodes to an empty text.
        return code >= 0 && code < GetNumberOfCategories() ? fvTexts[static_cast<size_t>(code)] : std::string();
    }
    double DecodeNum(int) const override { return 0.0; }
    ScoreEncoder* Clone() const override { return new TextCategoryEncoder(*this); }
    void SetValueLabels(const std::vector<std::string>&) override {}
    void SetValueLabel(int, const std::string&) override {}
    const std::vector<std::string>* GetValueLabels() const override { return nullptr; }
    std::ostream& Display(std::ostream& out) const override { return out; }

private:
    std::vector<std::string> fvTexts;
};

} // namespace AkVelmoraScore_820

#endif
