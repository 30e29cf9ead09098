/*
 * Describes the column layout of a data row and holds single rows in that layout. A ViewTemplate
 * sorts column codes into the target, id and weight roles, with the rest as predictors. An
 * Observation owns one buffer sized by its template and finds its fields through the template's
 * positions. It keeps a pointer to the template, which therefore has to outlive it.
 */
#include "treecache/ViewTemplate.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace skg_800 {

// If a role code is repeated, the last column wins, and the earlier one is counted neither as a
// role nor as a predictor.
ViewTemplate::ViewTemplate(const std::vector<int>& codes, int sortColumn, int index)
    : fIndex(index), fSortColumn(sortColumn) {
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int code = codes[i];
        const int column = static_cast<int>(i);
        fCodes.push_back(code);
        switch (code) {
        case kTarget: fTargetPos = column; break;
        case kRecordId: fIdPos = column; break;
        case kFreqWeight: fFreqWeightPos = column; break;
        case kCaseWeight: fCaseWeightPos = column; break;
        default:
            fPredictorCodes.push_back(code);
            fPredictorPositions.push_back(column);
            break;
        }
    }
    fNumColumns = static_cast<int>(fCodes.size());
    fNumPredictors = static_cast<int>(fPredictorCodes.size());
}

// Compares the columns accounted for with the columns given. Four columns with two targets and two
// predictors give 3 against 4, so the check fails. A negative sort column is accepted as none.
bool ViewTemplate::checkConsistency() const {
    if (fSortColumn >= 0 && fSortColumn >= fNumColumns) return false;
    int present = fNumPredictors;
    for (int pos : {fTargetPos, fIdPos, fFreqWeightPos, fCaseWeightPos}) {
        if (pos >= 0) ++present;
    }
    return present == fNumColumns;
}

// At least one double is allocated even without columns. The values start uninitialised, so the
// buffer must be filled before it is read.
Observation::Observation(const ViewTemplate& t)
    : fpTemplate(&t), fpValues(new double[static_cast<std::size_t>(t.GetNumColumns() > 0 ? t.GetNumColumns() : 1)]),
      fPositions(t.GetPredictorPositions()) {}

Observation::Observation(const Observation& other) : Observation(*other.fpTemplate) {
    CopyDataFrom(other);
}

Observation& Observation::operator=(const Observation& other) {
    if (this == &other) return *this;
    // The new buffer is allocated before the old one is freed, so a failed allocation leaves this
    // object as it was.
    double* values = new double[static_cast<std::size_t>(other.fpTemplate->GetNumColumns() > 0
                                                              ? other.fpTemplate->GetNumColumns()
                                                              : 1)];
    std::memcpy(values, other.fpValues, static_cast<std::size_t>(other.getBufferSize()));
    delete[] fpValues;
    fpValues = values;
    fpTemplate = other.fpTemplate;
    fPositions = other.fPositions;
    return *this;
}

Observation::~Observation() { delete[] fpValues; }

void Observation::CopyDataFrom(const Observation& other) {
    // The size is taken from this object, so the other row needs at least as many columns.
    std::memcpy(fpValues, other.fpValues, static_cast<std::size_t>(getBufferSize()));
}

void Observation::SetID(int id) {
    const int pos = fpTemplate->GetIDPosition();
    // Without an id column the value is dropped silently; the weight setters below do the same.
    if (pos >= 0) fpValues[pos] = id;
}

void Observation::SetCaseWeight(double w) {
    const int pos = fpTemplate->GetCaseWeightPosition();
    if (pos >= 0) fpValues[pos] = w;
}

void Observation::SetFreqWeight(double w) {
    const int pos = fpTemplate->GetFreqWeightPosition();
    if (pos >= 0) fpValues[pos] = w;
}

// A NaN on either side fails both tests and gives 1.
int Observation::double_compare(double a, double b) {
    if (a < b) return -1;
    if (a == b) return 0;
    return 1;
}

int Observation::CompareTo(const Observation& other) const {
    // The template needs a sort column of 0 or more here, and both rows must share the layout.
    const int column = fpTemplate->GetSortColumn();
    return double_compare(fpValues[column], other.fpValues[column]);
}

std::string Observation::ToString() const {
    char buf[64];
    std::string text = "fID = ";
    std::snprintf(buf, sizeof buf, "%d", GetID());
    text += buf;
    std::snprintf(buf, sizeof buf, "  fTarget = %g", fpTemplate->GetTargetPosition() >= 0 ? GetTarget() : 0.0);
    text += buf;
    text += "  fpPredictors = ";
    for (int i = 0; i < GetNumPredictors(); ++i) {
        std::snprintf(buf, sizeof buf, " %g", GetPredictorByIndex(i));
        text += buf;
    }
    std::snprintf(buf, sizeof buf, "  CW = %g  FW = %g\n\n", GetCaseWeight(), GetFreqWeight());
    text += buf;
    return text;
}

} // namespace skg_800
