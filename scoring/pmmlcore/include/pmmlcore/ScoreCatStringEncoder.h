#ifndef PMMLCORE_SCORECATSTRINGENCODER_H
#define PMMLCORE_SCORECATSTRINGENCODER_H

#include "pmmlcore/ScoreEncoder.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace AkVelmoraScore_820 {

/// Encodes the texts of a categorical string field (encoder type 3). Codes are dense and follow
/// first appearance. Unless noSpaceTrim is set, trailing blanks do not count: "a", "a " and
/// "a   " are one category, stored under the text that was encoded first in its trimmed form
/// unless an exact text came first. A text made only of blanks normalises to one blank when
/// emptyStringOK is set (the default here), else to the empty text.
class ScoreCatStringEncoder : public ScoreEncoder {
public:
    static constexpr int kEncoderType = 3;

    /// Empty, with room for capacity codes; noSpaceTrim false, emptyStringOK true.
    explicit ScoreCatStringEncoder(int capacity = 0);
    /// Encodes the texts in order with the default flags.
    explicit ScoreCatStringEncoder(const std::vector<std::string>& texts);
    /// The same categories, codes and flags; the code-to-text table is rebuilt for the copy and
    /// the value labels are not copied.
    ScoreCatStringEncoder(const ScoreCatStringEncoder& other);
    /// As the copy constructor; assigning to itself does nothing.
    ScoreCatStringEncoder& operator=(const ScoreCatStringEncoder& other);
    ~ScoreCatStringEncoder() override = default;

    int GetEncoderType() const override { return kEncoderType; }
    /// The last code + 1.
    int GetNumberOfCategories() const override { return fLastCode + 1; }
    /// The code of text itself, else of its normalised text; a new normalised text becomes the
    /// next code.
    int Encode(const std::string& text) override;
    /// Encode of the value's text; -1 for null.
    int Encode(const ScoreValue* value) override;
    /// EncodeConst of the value's text; -1 for null.
    int EncodeConst(const ScoreValue* value) const override;
    /// The code of text itself, else (unless noSpaceTrim) of its normalised text; -1 when
    /// neither is a category. Never adds.
    int EncodeConst(const std::string& text) const override;
    /// The text of the code; the empty text outside 0 .. last code.
    std::string Decode(int code) const override;
    /// Always the system-missing number.
    double DecodeNum(int code) const override;
    ScoreEncoder* Clone() const override;
    void SetValueLabels(const std::vector<std::string>& labels) override { fvValueLabels = labels; }
    /// Extends the labels with empty texts to the number of categories, then replaces the label
    /// of a code in 0 .. last code; other codes change nothing.
    void SetValueLabel(int code, const std::string& label) override;
    const std::vector<std::string>* GetValueLabels() const override { return &fvValueLabels; }
    std::ostream& Display(std::ostream& out) const override;

    void SetNoSpaceTrim(bool on) { fNoSpaceTrim = on; }
    bool GetNoSpaceTrim() const { return fNoSpaceTrim; }
    void SetEmptyStringOK(bool on) { fEmptyStringOK = on; }
    bool GetEmptyStringOK() const { return fEmptyStringOK; }

private:
    // The normalised form of text (a view into text or into a static blank), by the flags.
    std::string_view Normalise(std::string_view text) const;
    // The code of exactly this text, or -1.
    int Find(std::string_view text) const;
    // Rebuilds the code-to-text table from the map.
    void CreateLinks();

    // The transparent comparator lets lookups take a string_view without building a string.
    std::map<std::string, int, std::less<>> fCodeMap;
    std::vector<const std::string*> fvCodeText;  // by code: the key of fCodeMap
    std::vector<std::string> fvValueLabels;
    int fLastCode = -1;
    bool fNoSpaceTrim = false;
    bool fEmptyStringOK = true;
};

} // namespace AkVelmoraScore_820

#endif
