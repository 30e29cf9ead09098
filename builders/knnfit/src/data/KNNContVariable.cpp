/*
 * Handles one continuous field: it reports missing and non-finite values, rescales where asked and
 * stores the result. Training records and single ones go through the same Transform, so both end
 * up on one scale.
 */
#include "knnfit/data/KNNContVariable.h"

#include "knnfit/settings/KNNSettings.h"

#include "statbase/core/AkMV.h"
#include "statbase/variables/AkContVar.h"
#include "statbase/variables/AkVarList.h"

#include <algorithm>
#include <cmath>

namespace KNN_800 {

using AkCommon_820::AkMV;

KNNContVariable::KNNContVariable(const KNNSettings& settings, const AkXML_820::AkVarList& dictionary, int field)
    : fpSettings(&settings),
      fpDictionary(&dictionary),
      fMin(0.0),
      fMax(0.0),
      fField(field),
      fRescale(false),
      fConstant(true),
      fUsed(false),
      fFirstValue(AkMV::Missing()) {
    if (const auto* v = dynamic_cast<const AkXML_820::AkContVar*>(dictionary.GetVarAt(field))) {
        fMin = v->GetMin();
        fMax = v->GetMax();
    }
    const std::vector<int>& contTargets = settings.GetContResVar();
    // Targets, the case identifier and the focal field keep their own units; only the other
    // continuous fields are mapped.
    fRescale = settings.GetRescaleMeth() == KNNConst_800::Normalized &&
               std::find(contTargets.begin(), contTargets.end(), field) == contTargets.end() &&
               field != settings.GetCaseIDVar() && field != settings.GetFocalCaseVariable();
}

double KNNContVariable::Transform(double value) const {
    // With a range of 10 to 30, 10 becomes -1, 25 becomes 0.5 and 30 becomes 1. Values outside the
    // range are not clipped: 40 becomes 2.
    return fRescale ? 2.0 * (value - fMin) / (fMax - fMin) - 1.0 : value;
}

bool KNNContVariable::IsMissing(const AkCommon_820::Record& record) const {
    // NaN and infinities are no values either: stored, they would make every distance to the
    // row NaN or infinite and the tree's boxes unordered, which loses neighbours.
    return fUsed && (AkMV::IsMissing(record[fField]) || !std::isfinite(record[fField]));
}

AkCommon_820::AkStatus KNNContVariable::InputRecord(const AkCommon_820::Record& record, std::vector<double>& values) {
    const double value = record[fField];
    if (!fUsed) {
        values.push_back(value);
        return fStatus;
    }
    // Missing stands for nothing seen yet, which works because StoreRecord drops a record with a
    // missing used value before this is called. The comparison uses the raw value, ahead of any
    // rescaling.
    if (AkMV::IsMissing(fFirstValue))
        fFirstValue = value;
    else if (!(value == fFirstValue))  // a different or unordered value
        fConstant = false;
    values.push_back(Transform(value));
    return fStatus;
}

bool KNNContVariable::CheckAndTransform(const AkCommon_820::Record& record, std::vector<double>& out) const {
    const double value = record[fField];
    if (IsMissing(record)) return false;
    out[static_cast<size_t>(fField)] = fUsed ? Transform(value) : value;
    return true;
}

} // namespace KNN_800
