#ifndef PMMLCORE_SCORECATNUMERICENCODER_H
#define PMMLCORE_SCORECATNUMERICENCODER_H

#include "pmmlcore/ScoreEncoder.h"

#include <map>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

/// Encodes the numbers of a categorical numeric field (encoder type 2). Codes are dense and
/// follow first appearance; categories match by exact equality. A NaN is never a category:
/// every Encode and EncodeConst answers -1 for it and adds nothing (a NaN key would break the
/// ordered map). The system-missing number is an ordinary category.
class ScoreCatNumericEncoder : public ScoreEncoder {
public:
    static constexpr int kEncoderType = 2;

    /// Empty, with room for capacity categories.
    explicit ScoreCatNumericEncoder(int capacity = 0);
    /// Encodes the numbers in order.
    explicit ScoreCatNumericEncoder(const std::vector<double>& numbers);
    /// The same categories, numbers and last code; the value labels are not copied.
    ScoreCatNumericEncoder(const ScoreCatNumericEncoder& other);
    /// As the copy constructor; assigning to itself does nothing.
    ScoreCatNumericEncoder& operator=(const ScoreCatNumericEncoder& other);
    ~ScoreCatNumericEncoder() override = default;

    int GetEncoderType() const override { return kEncoderType; }
    int GetNumberOfCategories() const override { return static_cast<int>(fvCategoryValues.size()); }
    /// The code of x; a new number becomes the next code. -1 for NaN.
    int Encode(double x);
    /// Encode of the number NumericValue(text) holds (unreadable text: the system-missing number).
    int Encode(const std::string& text) override;
    /// Encode of the value's number; -1 for null.
    int Encode(const ScoreValue* value) override;
    /// The code of x, or -1. Never adds.
    int EncodeConst(double x) const;
    int EncodeConst(const ScoreValue* value) const override;
    int EncodeConst(const std::string& text) const override;
    /// Always the empty text.
    std::string Decode(int code) const override;
    /// The category number of code; system-missing outside 0 .. categories - 1.
    double DecodeNum(int code) const override;
    ScoreEncoder* Clone() const override;
    void SetValueLabels(const std::vector<std::string>& labels) override { fvValueLabels = labels; }
    /// As the string encoder's: extends with empty labels, then replaces a valid code's label.
    void SetValueLabel(int code, const std::string& label) override;
    const std::vector<std::string>* GetValueLabels() const override { return &fvValueLabels; }
    std::ostream& Display(std::ostream& out) const override;

private:
    std::map<double, int> fCodeMap;
    std::vector<double> fvCategoryValues;  // by code
    std::vector<std::string> fvValueLabels;
    int fLastCode = -1;
};

} // namespace AkVelmoraScore_820

#endif
