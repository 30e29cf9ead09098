/*
 * Implements the predictor side of split search, with one class keeping a flag per category seen
 * and another keeping a minimum and maximum plus the candidate rules it owns. Each Init copies
 * from a source predictor, runs its base class first and adds its own part only if the source has
 * the matching type. The base Update then takes in the observations, and the range and value
 * queries answer from what was gathered once the state flags say so. The helpers at the end set up
 * regression target statistics.
 */
#include "cartgrow/CartPredictor.h"

#include "treecache/AlgSettingsUtil.h"
#include "treecache/MathUtils.h"

namespace cart_800 {

using statcom_800::MathUtils;
using statcom_800::RegTargetStats;

void CartPredictor::Init(const statcom_800::StatPredictor* src) {
    StatPredictor::Init(src);
    const auto* cart = dynamic_cast<const CartPredictor*>(src);
    if (cart != nullptr) fpRootCounts = cart->fpRootCounts;
}

bool CartPredictor::SetComputationEngine(const ClsEngine*) { return false; }

// The table is sized by the highest category the source saw, not by the source's capacity: with
// categories 0 and 3 seen, last is 3 and four cleared flags are made. If none was seen, last stays
// -1 and the table is left alone.
void CatPredictor::Init(const statcom_800::StatPredictor* src) {
    CartPredictor::Init(src);
    const auto* cat = dynamic_cast<const CatPredictor*>(src);
    if (cat == nullptr) return;
    fExhaustive = cat->fExhaustive;
    int last = -1;
    for (int c = cat->fSeen.GetCapacity() - 1; c >= 0; --c) {
        if (cat->fSeen[c] != 0) {
            last = c;
            break;
        }
    }
    InitValuesPresent(last + 1);
}

void CatPredictor::InitValuesPresent(int n) {
    if (n > 0) fSeen.Init(n, false);
}

bool CatPredictor::InitializeState(const skg_800::ViewTemplate* t, UpdateFlags mode,
                                   const tree_800::SplitRuleImp* rule, bool primaryMissing) {
    if (!StatPredictor::InitializeState(t, mode, rule, primaryMissing)) return false;
    // Fallback for a table that Init did not size: one slot for a constant predictor, 16
    // otherwise.
    if (fSeen.GetCapacity() == 0) fSeen.Init(IsConstant() ? 1 : 16, false);
    return true;
}

// The bounds are tested before the cast, so a NaN or negative value fails without indexing the
// table. A fraction is truncated: 2.7 asks for category 2.
bool CatPredictor::IsValueInRange(double x) const {
    return x >= 0 && x < fSeen.GetCapacity() && fSeen[static_cast<int>(x)] != 0;
}

bool CatPredictor::Update(const skg_800::Observation& o, int child) {
    return StatPredictor::Update(o, child);
}

// During a competitor pass under a nominal rule that has children, the raw code is translated
// through the rule's mapping; in other cases it is returned unchanged.
double CatPredictor::CategoryOf(const skg_800::Observation& o) const {
    const double v = ValueOf(o);
    const tree_800::SplitRuleImp* rule = GetUpdateRule();
    if (!InCompetitorPass() || rule == nullptr || rule->GetNumChildren() <= 0) return v;
    const auto* nominal = dynamic_cast<const tree_800::NSplitRule*>(rule);
    if (nominal == nullptr) return v;
    return nominal->GetCatMapping(static_cast<int>(v));
}

// If no category was seen the call still succeeds and reports -1 for both ends. With 2, 5 and 9
// seen it gives 2 and 9.
bool CatPredictor::GetValueRange(double* lo, double* hi) const {
    if (!HasState(kPerformed1)) return false;
    double low = -1;
    double high = -1;
    for (int c = 0; c < fSeen.GetCapacity(); ++c) {
        if (fSeen[c] == 0) continue;
        if (low < 0) low = c;
        high = c;
    }
    if (lo != nullptr) *lo = low;
    if (hi != nullptr) *hi = high;
    return true;
}

bool CatPredictor::GetNumValues(int* n) const {
    if (!HasState(kPerformed1)) return false;
    int count = 0;
    for (int c = 0; c < fSeen.GetCapacity(); ++c) count += fSeen[c] != 0 ? 1 : 0;
    if (n != nullptr) *n = count;
    return true;
}

// Writes categories in ascending order and stops at max. The number written is not reported, so a
// caller needs GetNumValues to know how many entries are filled.
bool CatPredictor::GetValues(double* v, int max) const {
    if (v == nullptr || max < 1 || !HasState(kPerformed1)) return false;
    int count = 0;
    for (int c = 0; c < fSeen.GetCapacity() && count < max; ++c) {
        if (fSeen[c] != 0) v[count++] = c;
    }
    return true;
}

OrdPredictor::~OrdPredictor() { DeleteRules(); }

void OrdPredictor::DeleteRules() {
    delete fpBest;
    delete fpSecond;
    fpBest = nullptr;
    fpSecond = nullptr;
}

void OrdPredictor::EndSurrogateSearch(bool keepBest) {
    if (!keepBest) {
        delete fpBest;
        fpBest = nullptr;
    }
    delete fpSecond;
    fpSecond = nullptr;
}

bool OrdPredictor::GetValueRange(double* lo, double* hi) const {
    if ((fFlags & (kSeenBit | kValidBit)) != (kSeenBit | kValidBit)) return false;
    if (lo != nullptr) *lo = fMin;
    if (hi != nullptr) *hi = fMax;
    return true;
}

void OrdPredictor::Init(const statcom_800::StatPredictor* src) {
    CartPredictor::Init(src);
    const auto* ord = dynamic_cast<const OrdPredictor*>(src);
    if (ord != nullptr) SetContinuous(ord->IsContinuous());
}

// Null settings, or no entry for this index, make the predictor non-continuous.
void OrdPredictor::SetGlobData(int index, const tree_800::AlgSettings* settings) {
    StatPredictor::SetGlobData(index, settings);
    const tree_800::VariableSettings* p =
        settings != nullptr ? statcom_800::AlgSettingsUtil::GetPredictor(settings, index) : nullptr;
    SetContinuous(p != nullptr && p->GetMeasureLevel() == global_800::kContinuous);
}

// The tolerance is subtracted at both ends, so the minimum is inside and the maximum outside: for
// 1 to 5, 1 passes and 5 does not.
bool OrdPredictor::IsValueInRange(double x) const {
    return fMin - MathUtils::TOLERANCE < x && x < fMax - MathUtils::TOLERANCE;
}

bool OrdPredictor::Update(const skg_800::Observation& o, int child) {
    if (!StatPredictor::Update(o, child)) return false;
    if (InFirstPass()) NoteValue(ValueOf(o));
    return true;
}

// A predictor with no valid value, or with a spread within the tolerance, is marked constant in
// the first pass. Rules still held are deleted here, so GetBestSplit has to be called earlier.
void OrdPredictor::Compact(const skg_800::ViewTemplate* t) {
    if (InFirstPass() &&
        ((fFlags & kValidBit) == 0 || fMax <= fMin + MathUtils::TOLERANCE)) {
        AddState(kConstant);
    }
    DeleteRules();
    StatPredictor::Compact(t);
}

// Hands the best rule over to the caller, so a second call returns null. Outside the competitor
// and surrogate passes the rule stays with the predictor.
tree_800::SplitRuleImp* OrdPredictor::GetBestSplit() {
    if (InCompetitorPass() && fpBest != nullptr) {
        // Starting at -1 also discards a rule for which GetStatistic leaves g unset.
        double g = -1;
        fpBest->GetStatistic(tree_800::kImprovement, &g);
        if (g < 0) {
            delete fpBest;
            fpBest = nullptr;
        }
    }
    if (!InCompetitorPass() && !InSurrogatePass()) return nullptr;
    tree_800::OSplitRule* best = fpBest;
    fpBest = nullptr;
    return best;
}

void InitRegTargetStats(RegTargetStats& s) { s.Init(RegTargetStats::kWeightedCount | RegTargetStats::kMean); }

// Covers from up to but excluding to; the vector must already hold at least that many elements.
void InitRegTargetStats(std::vector<RegTargetStats>& s, int from, int to) {
    for (int i = from; i < to; ++i) InitRegTargetStats(s[static_cast<std::size_t>(i)]);
}

void InitRegTargetStats(RegTargetStats* s, int from, int to) {
    for (int i = from; i < to; ++i) InitRegTargetStats(s[i]);
}

} // namespace cart_800
