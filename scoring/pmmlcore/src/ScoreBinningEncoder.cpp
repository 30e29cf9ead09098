#include "pmmlcore/ScoreBinningEncoder.h"

#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoringLog.h"

#include <cmath>

namespace AkVelmoraScore_820 {

namespace {

constexpr const char* kTraceName = "Encode";

// The bin of x: the number of cutpoints strictly below x, found by bisection. On an exact hit
// the index of the hit is that count; equal neighbours (repeated cutpoints) are stepped over
// so that the count stays right. Otherwise, once the range is empty, the last middle index is
// the answer when its cutpoint lies above x, else the index after it.
int BinOf(const std::vector<double>& cuts, double x) {
    const int count = static_cast<int>(cuts.size());
    if (count == 0) return 0;
    int low = 0;
    int high = count - 1;
    int middle = 0;
    while (low <= high) {
        middle = low + (high - low) / 2;
        const double cut = cuts[static_cast<size_t>(middle)];
        if (cut == x) {
            while (middle > 0 && cuts[static_cast<size_t>(middle - 1)] == x) --middle;
            return middle;
        }
        if (cut < x) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return cuts[static_cast<size_t>(middle)] > x ? middle : middle + 1;
}

} // namespace

ScoreBinningEncoder::ScoreBinningEncoder(const std::vector<double>& cutpoints)
    : fBinCount(static_cast<int>(cutpoints.size()) + 1), fvCutpoints(cutpoints) {}

int ScoreBinningEncoder::SetBinningCutpoints(const std::vector<double>& cutpoints) {
    fvCutpoints = cutpoints;
    fBinCount = static_cast<int>(fvCutpoints.size()) + 1;
    return fBinCount;
}

double ScoreBinningEncoder::Encode(double x) const {
    ScoringLog* log = ScoringLog::GetInstance();
    log->TraceText(1, "Enter:%s", kTraceName);
    const double bin = std::isnan(x) ? -1.0 : static_cast<double>(BinOf(fvCutpoints, x));
    log->TraceText(1, "Exit:%s", kTraceName);
    return bin;
}

int ScoreBinningEncoder::EncodeConst(const ScoreValue* value) const {
    if (value == nullptr || value->GetType() != ScoreValue::NUMERIC) return -1;
    return static_cast<int>(Encode(value->GetDouble()));
}

int ScoreBinningEncoder::EncodeConst(const std::string& text) const {
    return static_cast<int>(Encode(NumericValue(text).GetDouble()));
}

std::string ScoreBinningEncoder::Decode(int /*code*/) const { return std::string(); }

double ScoreBinningEncoder::DecodeNum(int /*code*/) const { return NumericValue::GetSysmisValue(); }

ScoreEncoder* ScoreBinningEncoder::Clone() const { return new ScoreBinningEncoder(*this); }

void ScoreBinningEncoder::SetValueLabels(const std::vector<std::string>& /*labels*/) {}

void ScoreBinningEncoder::SetValueLabel(int /*code*/, const std::string& /*label*/) {}

std::ostream& ScoreBinningEncoder::Display(std::ostream& out) const {
    out << "\tScoreBinningEncoder: number of bins = " << fBinCount << '\n';
    out << "\t\tCutpoints: ";
    for (double cut : fvCutpoints) out << cut << ' ';
    out << '\n';
    return out;
}

} // namespace AkVelmoraScore_820
