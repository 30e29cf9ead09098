/*
 * Tracks, as bits in fState, which passes over the data a predictor has pending and which it has
 * finished. A pass starts with InitializeState, which settles the kind of update and binds a view,
 * goes on with Update for the rows, and ends with Compact, which turns pending bits into performed
 * ones and lets go of the view. Until Compact has run, a predictor bound to a view turns down a
 * further InitializeState.
 */
#include "treecache/StatPredictor.h"

#include <cstring>

namespace statcom_800 {

bool StatPredictor::GetValueRange(double* low, double* high) const {
    if (!fHasRange) return false;
    if (low != nullptr) *low = GetLow();
    if (high != nullptr) *high = GetHigh();
    return true;
}

void StatPredictor::SetValueRange(double low, double high) {
    SetRange(low, high);
    fHasRange = true;
}

bool StatPredictor::GetNumValues(int*) const { return false; }

bool StatPredictor::GetValues(double*, int) const { return false; }

// Performed bits and the value range are not taken over from the parent, and the settings object
// is shared by pointer. kFresh is cleared with or without a parent.
void StatPredictor::Init(const StatPredictor* parent) {
    if (parent != nullptr) {
        fMissingValue = parent->fMissingValue;
        SetGlobData(parent->fIndex, parent->fpSettings);
        fState |= parent->fState & (kConstant | kConstantTarget);
    }
    fState &= ~kFresh;
}

void StatPredictor::SetGlobData(int index, const tree_800::AlgSettings* settings) {
    fIndex = index;
    fpSettings = settings;
}

bool StatPredictor::InitializeState(const skg_800::ViewTemplate* view, UpdateFlags kind,
                                    const tree_800::SplitRuleImp* rule, bool) {
    if (HasState(kPerformed1) && HasState(kConstant | kConstantTarget)) return false;
    unsigned k = kind;
    // A rule that splits on this very predictor turns a kUpdate4 request into kUpdate8, which is
    // refused below if the rule has a default child (0 or higher).
    if ((k & kUpdate4) != 0 && rule != nullptr && rule->GetPredictorIndex() == fIndex) k = kUpdate8;
    switch (k) {
    case kUpdate1:
        if (HasState(kPerformed1)) return false;
        break;
    case kUpdate2:
        // Without a rule this kind runs once. With a rule, the rule must split on this predictor,
        // and kPerformed2 is not looked at, so the pass can be repeated.
        if (rule == nullptr) {
            if (HasState(kPerformed2)) return false;
        } else if (rule->GetPredictorIndex() != fIndex) {
            return false;
        }
        break;
    case kUpdate4:
        if (HasState(kPerformed4)) return false;
        break;
    case kUpdate8: {
        if (rule == nullptr || rule->GetPredictorIndex() != fIndex) return false;
        const int dumb = rule->GetDefaultChild();
        if (dumb >= 0) return false;
        break;
    }
    default:
        return false;
    }
    if (fpView != nullptr) return false;
    fpView = view;
    fpRule = rule;
    fViewPosition = view != nullptr ? view->GetNumPredictors() : 0;
    if (view != nullptr) {
        for (int p = 0; p < view->GetNumPredictors(); ++p) {
            // Positions run one ahead of fIndex: position 3 belongs to the predictor with fIndex
            // 2.
            if (view->GetPredictorPosition(p) - 1 == fIndex) {
                fViewPosition = p;
                break;
            }
        }
    }
    fState |= (IsConstant() || SeesTargetConstant()) ? kUpdate1 : k;
    // kUpdate1 rides along with the first pass whatever its kind, so Compact marks kPerformed1 as
    // well.
    if (!HasState(kPerformed1)) fState |= kUpdate1;
    return true;
}

bool StatPredictor::Update(const skg_800::Observation& o, int) {
    // Views are matched by address, so an equal copy of the template is refused.
    if (&o.GetViewTemplate() != fpView) return false;
    if (o.GetPredictorByIndex(fViewPosition) == fMissingValue) {
        fState |= kHasMissing;
        return ProcessesMissingValues();
    }
    return true;
}

void StatPredictor::UpdateRows(const skg_800::ViewTemplate& view, const double* rows, std::size_t n,
                               const signed char* args) {
    skg_800::Observation o(view);
    const std::size_t width = static_cast<std::size_t>(view.GetNumColumns());
    double* buffer = o.getBuffer();
    for (std::size_t r = 0; r < n; ++r) {
        // One Observation is reused for all rows. With 5 columns, row 2 starts at rows + 10.
        std::memcpy(buffer, rows + r * width, width * sizeof(double));
        Update(o, args != nullptr ? args[r] : -1);
    }
}

void StatPredictor::UpdatePackedRows(const skg_800::ViewTemplate& view, const skg_800::PackedRow* rows, std::size_t n,
                                     const signed char* args) {
    skg_800::Observation o(view);
    double* buffer = o.getBuffer();
    for (std::size_t r = 0; r < n; ++r) {
        skg_800::WidenPackedRow(rows[r], view, buffer);
        Update(o, args != nullptr ? args[r] : -1);
    }
}

void StatPredictor::Compact(const skg_800::ViewTemplate*) {
    // The performed bits are derived from the pending ones, so this has to happen before the mask
    // is cleared.
    if (HasState(kUpdate1)) fState |= kPerformed1;
    if (HasState(kUpdate2)) fState |= kPerformed2;
    if (HasState(kUpdate4)) fState |= kPerformed4;
    fState &= ~kPendingMask;
    fpView = nullptr;
    fpRule = nullptr;
}

bool StatPredictor::Performed(unsigned kind) const {
    switch (kind) {
    case kUpdate1: return HasState(kPerformed1);
    case kUpdate2: return HasState(kPerformed2 | kConstant | kConstantTarget);
    case kUpdate4: return HasState(kPerformed4 | kConstant | kConstantTarget);
    default: return false;
    }
}

void StatPredictor::AllowUpdate(unsigned kind) {
    // Clearing the bit lets InitializeState accept that kind again; kUpdate1 cannot be reopened
    // here.
    if (kind == kUpdate4) fState &= ~kPerformed4;
    if (kind == kUpdate2) fState &= ~kPerformed2;
}

} // namespace statcom_800
