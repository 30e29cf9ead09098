/*
 * Turns category texts into dense integer codes and back. Encode looks a text up and gives an
 * unknown one the next code, while EncodeConst runs the same search without adding anything. The
 * texts live as keys of fCodeMap, and fvCodeText holds at index n a pointer to the key with code
 * n, so Decode needs no search. Both containers and fLastCode must therefore change together.
 */
#include "pmmlcore/ScoreCatStringEncoder.h"

#include "pmmlcore/NumericValue.h"

#include "EncoderLabels.h"

namespace AkVelmoraScore_820 {

namespace {

constexpr std::string_view kOneBlank = " ";

} // namespace

ScoreCatStringEncoder::ScoreCatStringEncoder(int capacity) {
    if (capacity > 0) fvCodeText.reserve(static_cast<size_t>(capacity));
}

// Codes follow first appearance and a repeat adds nothing: {"a", "b", "a"} gives a the code 0 and
// b the code 1.
ScoreCatStringEncoder::ScoreCatStringEncoder(const std::vector<std::string>& texts) {
    fvCodeText.reserve(texts.size());
    for (const std::string& text : texts) Encode(text);
}

ScoreCatStringEncoder::ScoreCatStringEncoder(const ScoreCatStringEncoder& other)
    : ScoreEncoder(other),
      fCodeMap(other.fCodeMap),
      fLastCode(other.fLastCode),
      fNoSpaceTrim(other.fNoSpaceTrim),
      fEmptyStringOK(other.fEmptyStringOK) {
    // Copied pointers would still name the other encoder's keys, so they are rebuilt here, after
    // fCodeMap and fLastCode are in place.
    CreateLinks();
}

ScoreCatStringEncoder& ScoreCatStringEncoder::operator=(const ScoreCatStringEncoder& other) {
    if (this != &other) {
        fCodeMap = other.fCodeMap;
        fLastCode = other.fLastCode;
        fNoSpaceTrim = other.fNoSpaceTrim;
        fEmptyStringOK = other.fEmptyStringOK;
        // Labels set for the old categories would not fit the new codes.
        fvValueLabels.clear();
        CreateLinks();
    }
    return *this;
}

void ScoreCatStringEncoder::CreateLinks() {
    // The pointers must name this object's own keys, never another map's.
    fvCodeText.assign(static_cast<size_t>(fLastCode + 1), nullptr);
    for (const auto& entry : fCodeMap) {
        if (entry.second >= 0 && entry.second <= fLastCode) fvCodeText[static_cast<size_t>(entry.second)] = &entry.first;
    }
}

// Only trailing blanks go: " ab  " becomes " ab". The result may be a view into text, so it must
// not outlive it.
std::string_view ScoreCatStringEncoder::Normalise(std::string_view text) const {
    if (fNoSpaceTrim || text.empty()) return text;
    const size_t last = text.find_last_not_of(' ');
    // A text of blanks only becomes one blank when fEmptyStringOK is set, which keeps it apart
    // from the empty text; otherwise the two share a category.
    if (last == std::string_view::npos) return fEmptyStringOK ? kOneBlank : std::string_view();
    return text.substr(0, last + 1);
}

int ScoreCatStringEncoder::Find(std::string_view text) const {
    const auto it = fCodeMap.find(text);
    return it != fCodeMap.end() ? it->second : -1;
}

int ScoreCatStringEncoder::Encode(const std::string& text) {
    // The exact text is tried first, so trimming is needed only for a text not stored in that
    // form.
    int code = Find(text);
    if (code >= 0) return code;
    const std::string_view normalised = Normalise(text);
    code = Find(normalised);
    if (code >= 0) return code;
    code = fLastCode + 1;
    const auto inserted = fCodeMap.emplace(std::string(normalised), code).first;
    // Points at the key inside the map, not at the local view, which ends with the call.
    fvCodeText.push_back(&inserted->first);
    fLastCode = code;
    return code;
}

int ScoreCatStringEncoder::Encode(const ScoreValue* value) {
    return value != nullptr ? Encode(value->GetString()) : -1;
}

// Returns -1 for a text that has no code, where Encode would create one.
int ScoreCatStringEncoder::EncodeConst(const std::string& text) const {
    const int code = Find(text);
    if (code >= 0 || fNoSpaceTrim) return code;
    return Find(Normalise(text));
}

int ScoreCatStringEncoder::EncodeConst(const ScoreValue* value) const {
    return value != nullptr ? EncodeConst(value->GetString()) : -1;
}

std::string ScoreCatStringEncoder::Decode(int code) const {
    // An empty result can mean an unknown code or the category of the empty text; the caller can't
    // tell them apart from it.
    if (code < 0 || code > fLastCode) return std::string();
    const std::string* text = fvCodeText[static_cast<size_t>(code)];
    return text != nullptr ? *text : std::string();
}

// A text category has no numeric value, so every code yields the system-missing value.
double ScoreCatStringEncoder::DecodeNum(int /*code*/) const { return NumericValue::GetSysmisValue(); }

ScoreEncoder* ScoreCatStringEncoder::Clone() const { return new ScoreCatStringEncoder(*this); }

void ScoreCatStringEncoder::SetValueLabel(int code, const std::string& label) {
    SetCategoryLabel(fvValueLabels, GetNumberOfCategories(), code, label);
}

std::ostream& ScoreCatStringEncoder::Display(std::ostream& out) const {
    out << "\tScoreCatStringEncoder object:  " << "Last code = " << fLastCode << '\n';
    for (int code = 0; code <= fLastCode; ++code) {
        const std::string* text = fvCodeText[static_cast<size_t>(code)];
        if (text != nullptr) {
            out << "\t\t" << code << "\t\t" << *text << '\n';
        } else {
            out << "ERROR\n";
        }
    }
    return out;
}

} // namespace AkVelmoraScore_820
