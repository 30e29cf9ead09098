/*
 * Grows one tree node by a sequence of growth states, each served by one pass over the node's data
 * views. PreparePass turns the state into flags and a status per view, AttemptStateUpgrade reads
 * the views marked as passed and evaluates the predictors, and UpgradeState picks the next state.
 * GrowCompetitors repeats this until a primary split is chosen or the node is terminal, and Split
 * carries on through surrogates. While kHandOn is set the children share the parent's pass: they
 * are prepared, fed, evaluated and upgraded along with it. Views in memory go block by block
 * through PassMemoryRows, others record by record through Update.
 */
#include "cartgrow/CartNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "cartgrow/CatSearch.h"
#include "cartgrow/OrdSearch.h"
#include "treecache/AlgSettingsUtil.h"
#include "treecache/MemoryView.h"
#include "treecommon/AkStatus.h"
#include "treecommon/SystemMissing.h"
#include "treecommon/TreeStatusCodes.h"

namespace cart_800 {

namespace codes = AkTree_800::TreeStatusCodes;
using statcom_800::AlgSettingsUtil;
using statcom_800::StatPredictor;
using tree_800::kLearningSample;

// Used for a node built from the settings rather than from a parent. The counts and the engine are
// kept as plain pointers and handed to the predictors too, so they must outlive the node.
CartNode::CartNode(statcom_800::CommonNodeData& data, const RootCounts* counts, const ClsEngine* engine, int nViews)
    : StatNodeImp(data), fpRootCounts(counts), fpEngine(engine) {
    SetStubOwnership();
    // The first call with a count above zero also sizes the status array, and NumViews reads its
    // size from then on.
    EnableAllPassViews(kViewNotPassed, nViews);
    const tree_800::AlgSettings* s = Settings();
    const int n = s->GetCoreSettings().GetNumPredictors();
    const bool classification = AlgSettingsUtil::IsForClassificationTree(s);
    // The order is a contract: predictor i here is the one a view template names by position i + 1
    // and a split rule by GetPredictorIndex. Adding the predictors in another order would feed
    // columns to the wrong statistics.
    for (int i = 0; i < n; ++i) {
        std::unique_ptr<StatPredictor> p(CreatePredictor(IsOrderedPredictor(i), classification));
        auto* cart = static_cast<CartPredictor*>(p.get());
        cart->SetMissingValue(s->GetCoreSettings().GetPredictorSettings(i)->GetMissingValueCode());
        cart->SetGlobData(i, s);
        cart->SetRootCounts(counts);
        cart->SetComputationEngine(engine);
        AddPredictor(p.release());
    }
}

// A child takes its predictors from the parent's by ChildClone instead of reading the settings
// again, in the same order, so predictor indices mean the same in parent and child.
CartNode::CartNode(const CartNode& parent)
    : StatNodeImp(parent), fpRootCounts(parent.fpRootCounts), fpEngine(parent.fpEngine) {
    SetStubOwnership();
    EnableAllPassViews(kViewNotPassed, parent.fPassViews.GetCount());
    for (const StatPredictor* p : parent.GetPredictors()) AddPredictor(p->ChildClone());
}

CartNode::~CartNode() = default;

StatPredictor* CartNode::CreatePredictor(bool ordered, bool classification) const {
    if (classification) {
        if (ordered) return new ClsOrdPredictor();
        return new ClsCatPredictor();
    }
    // The regression predictors are built on the root's learning-sample statistics, not on this
    // node's, so the root must have them before any predictor is created.
    const statcom_800::StatRegInfoImp* root = GetRoot()->GetStatRegInfoImp(kLearningSample);
    if (ordered) return new RegOrdPredictor(root);
    return new RegCatPredictor(root);
}

// Every measure other than nominal counts as ordered, which decides the predictor class, the view
// preferred for it and the kind of update it asks for.
bool CartNode::IsOrderedPredictor(int i) const {
    return AlgSettingsUtil::GetPredictorMeasure(Settings(), i) != global_800::kNominal;
}

int CartNode::MaxSurrogates() const { return AlgSettingsUtil::GetMaxNumSurrogates(Settings()); }

bool CartNode::HasFullView() const { return AlgSettingsUtil::HasFullView(*Settings()); }

// Without case or frequency weights the class totals are sums of whole records, so the order of
// the rows cannot change them. Weighted sums are rounded as they go and may differ with the order.
// View 0 is taken to speak for the weights, and false is the answer when it has no template.
bool CartNode::CountsTotalsInAnyOrder() const {
    if (!AlgSettingsUtil::IsForClassificationTree(Settings())) return false;
    const skg_800::ViewTemplate* base = TemplateOf(0);
    return base != nullptr && base->GetCaseWeightPosition() < 0 && base->GetFreqWeightPosition() < 0;
}

int CartNode::NumViews() const { return fPassViews.GetCount(); }

const skg_800::ViewTemplate* CartNode::TemplateOf(int view) const {
    const skg_800::NodeDataSource* source = GetDataSource();
    if (source == nullptr) return nullptr;
    const auto& views = source->GetNodeDataViews();
    if (view < 0 || static_cast<std::size_t>(view) >= views.size()) return nullptr;
    return &views[static_cast<std::size_t>(view)]->GetTemplate();
}

bool CartNode::PrimaryHasMissing() const {
    const tree_800::SplitRuleImp* primary = GetCompetitorImp(0);
    if (primary == nullptr) return false;
    const StatPredictor* p = GetPredictor(primary->GetPredictorIndex());
    return p != nullptr && p->HasMissingValues();
}

// A count of 0 means the views already present, so the call does nothing on an array not yet
// sized. A positive count sizes the array on the first call only.
void CartNode::EnableAllPassViews(ViewPassOption option, int n) {
    if (fPassViews.GetCount() == 0 && n > 0) fPassViews.Init(n, false);
    if (n == 0) n = fPassViews.GetCount();
    for (int v = 0; v < n; ++v) fPassViews.SetAtGrow(v, static_cast<char>(option));
}

CartNode* CartNode::GetCartChild(int i) const {
    if (GetNumChildren() == 0) return nullptr;
    return static_cast<CartNode*>(GetStatChild(i));
}

// ---------------------------------------------------------------------------------------------
// Routing.

void CartNode::Update(const skg_800::Observation& obs, int view, const int* splitIndices) {
    // The record walks down by a loop: each node takes it for itself first, and its own
    // classification names the child that gets it next.
    CartNode* node = this;
    while (node != nullptr) {
        const std::uint32_t f = node->fFlags;
        if ((f & kStoreRecords) != 0) node->UpdateView(obs, view);
        const int child = node->UpdateOwn(obs, view, splitIndices);
        // A record without a child is never handed on.
        if ((f & kHandOn) == 0 || child < 0 || child >= static_cast<int>(node->GetNumChildren())) return;
        node = node->GetCartChild(child);
        // The indices name the columns of this node's rules. A child must not use them for its own
        // rules, so it gets none, and ClassifyBySplitRules answers -1 without them.
        splitIndices = nullptr;
    }
}

int CartNode::UpdateOwn(const skg_800::Observation& obs, int view, const int* splitIndices) {
    const int child = UpdateTableAndClassify(obs, view, splitIndices);
    // The predictors come after the classification because they are given the child, which is -1
    // when this pass does not classify or the record reached no child.
    if ((fFlags & (kFeedCompetitors | kFeedSurrogates)) != 0) UpdatePredictors(obs, child);
    return child;
}

int CartNode::UpdateTableAndClassify(const skg_800::Observation& obs, int view, const int* splitIndices) {
    const std::uint32_t f = fFlags;
    // The table takes records from the first view alone, since a record met again in another view
    // would be counted twice. ContinueAfterFirstViewPass drops this flag and the histogram's once
    // that view has been read.
    if ((f & kFillTable) != 0 && view == fFirstView) {
        UpdateNodeTable(obs);
    } else if ((f & kHistogram) != 0) {
        statcom_800::StatRegInfoImp* info = GetStatRegInfoImp(kLearningSample);
        if (info != nullptr) info->UpdateBinCount(GetTargetBin(obs.GetTarget()), obs.GetFreqWeight());
    }
    if ((f & (kClassify | kFinalClassification | kClassifyByMap)) != 0) return UpdateClassification(obs, splitIndices);
    return -1;
}

void CartNode::UpdateView(const skg_800::Observation& obs, int view) {
    GetDataSource()->GetNodeDataViews()[static_cast<std::size_t>(view)]->AddObservation(obs);
}

// The map keeps two bits per record id, four records to a byte, holding child + 1 with 0 for none.
// Zero-filled growth therefore reads as no child. Codes 1 to 3 cover children 0 to 2, and a higher
// child moves the whole map to one signed byte per record, for good.
void CartNode::SetMapped(int id, int child) {
    if (id < 0) return;
    const std::size_t at = static_cast<std::size_t>(id);
    if (child > 2 && fWideCaseToChild.empty()) {
        // Rare: more than three children. Unpack into a byte per record.
        fWideCaseToChild.assign(std::max<std::size_t>(1024, fCaseToChild.size() * 4), -1);
        // Subtracting 1 turns each stored code back into a child index, so code 0 becomes the -1
        // the wide map uses for none.
        for (std::size_t k = 0; k < fCaseToChild.size() * 4; ++k) {
            fWideCaseToChild[k] = static_cast<signed char>(((fCaseToChild[k >> 2] >> ((k & 3) * 2)) & 3) - 1);
        }
        // Swapping with an empty vector gives the packed storage back, where clear would keep its
        // capacity.
        std::vector<std::uint8_t>().swap(fCaseToChild);
    }
    if (!fWideCaseToChild.empty()) {
        // The wide map never has fewer than 1024 entries here, so doubling always gets past the
        // id. New entries start at -1, which is no child.
        if (at >= fWideCaseToChild.size()) {
            std::size_t size = fWideCaseToChild.size();
            while (size <= at) size *= 2;
            fWideCaseToChild.resize(size, -1);
        }
        fWideCaseToChild[at] = static_cast<signed char>(child < -1 ? -1 : child);
        return;
    }
    // The packed map starts at 256 bytes, room for ids 0 to 1023, and doubles as needed. Id 5000
    // lies in byte 1250, so an empty map goes from 256 to 512, 1024 and then 2048 bytes.
    if ((at >> 2) >= fCaseToChild.size()) {
        std::size_t size = fCaseToChild.empty() ? 256 : fCaseToChild.size();
        while (size <= (at >> 2)) size *= 2;
        fCaseToChild.resize(size, 0);
    }
    // For id 6 the byte is 6 >> 2 = 1 and the shift is (6 & 3) * 2 = 4. Child 1 has code 2, so the
    // byte gets 2 << 4 = 0x20 and its other three records stay as they were.
    const unsigned shift = static_cast<unsigned>((at & 3) * 2);
    const unsigned code = child < 0 ? 0u : static_cast<unsigned>(child + 1);
    std::uint8_t& cell = fCaseToChild[at >> 2];
    // The two bits are cleared before the new code goes in, otherwise an earlier child of the same
    // record would be mixed into it.
    cell = static_cast<std::uint8_t>((cell & ~(3u << shift)) | (code << shift));
}

int CartNode::UpdateClassification(const skg_800::Observation& obs, const int* splitIndices) {
    // The map wins over the rules: a view that lacks a rule's column can still place its records
    // by what an earlier view or pass recorded.
    if ((fFlags & kClassifyByMap) != 0) return MappedChild(obs.GetID());
    const int child = ClassifyBySplitRules(obs, splitIndices, (fFlags & kFinalClassification) == 0);
    // A record that reached no child is left out of the map, and an entry never written reads as
    // none.
    if ((fFlags & kRecordInMap) != 0 && child >= 0) SetMapped(obs.GetID(), child);
    return child;
}

namespace {

// The bytes of a view's rows that a pass in memory classifies and hands to the predictors at a
// time: well within the processor's second-level cache.
constexpr std::size_t kPassBlockBytes = std::size_t{128} << 10;

// The highest record id MappedChild takes (an id is an int).
constexpr std::uint32_t kMaxMappedId = 0x7fffffffu;

// A child index as the partition's code: -1 for none and for an index a code cannot hold.
signed char ChildCode(int child) { return static_cast<signed char>(child < -1 || child > 127 ? -1 : child); }

// The rule's child for the value in a view column: a value equal to the predictor's missing
// code (or NaN) is missing.
int RuleChild(const tree_800::SplitRuleImp& rule, const StatPredictor* p, double v) {
    // The predictor's own missing code and NaN are both turned into the system missing value, so a
    // rule has a single form of missing to deal with. The comparison with the code is exact.
    if (std::isnan(v) || (p != nullptr && v == p->GetMissingValue())) v = systemMissingValue();
    return rule.RouteOne(v);
}

} // namespace

// The primary rule decides first, then the surrogates in their order, and the primary's default
// child takes what is left. With primaryOnly the search ends after the primary, and a negative
// answer marks a record that still waits for surrogates.
int CartNode::ClassifyBySplitRules(const skg_800::Observation& obs, const int* splitIndices, bool primaryOnly) const {
    const tree_800::SplitRuleImp* primary = GetCompetitorImp(0);
    if (primary == nullptr || splitIndices == nullptr) return -1;
    // Entry 0 of splitIndices belongs to the primary and entry k + 1 to surrogate k, the layout
    // PopulateSplitIndices builds.
    int child = RuleChild(*primary, GetPredictor(primary->GetPredictorIndex()), obs.GetPredictorByIndex(splitIndices[0]));
    if (child >= 0 || primaryOnly) return child;
    for (unsigned k = 0; k < GetNumSurrogates(); ++k) {
        const tree_800::SplitRuleImp* s = GetSurrogateImp(k);
        child = RuleChild(*s, GetPredictor(s->GetPredictorIndex()), obs.GetPredictorByIndex(splitIndices[k + 1]));
        if (child >= 0) return child;
    }
    return primary->GetDumbChildPos();
}

void CartNode::UpdatePredictors(const skg_800::Observation& obs, int child) {
    const skg_800::ViewTemplate& t = obs.GetViewTemplate();
    const int n = t.GetNumPredictors();
    const auto& predictors = GetPredictors();
    for (int j = 0; j < n; ++j) {
        // Positions count from 1. A position of 0 becomes a huge unsigned index and is dropped by
        // the range check below.
        const std::size_t i = static_cast<std::size_t>(t.GetPredictorPosition(j) - 1);
        if (i >= predictors.size()) continue;
        StatPredictor* p = predictors[i];
        // A predictor registered with another view (or none) takes nothing from this record:
        // every predictor's Update starts with that check, made here without the call.
        if (p != nullptr && p->IsRegisteredWithTemplate(&t)) p->Update(obs, child);
    }
}

// Turns a predictor's index in the tree into its index within one view, or -1 when the view does
// not carry it. The two differ as soon as a view holds a subset or another order.
int CartNode::PredictorIndexInView(const skg_800::ViewTemplate* t, int predictor) {
    if (t == nullptr) return -1;
    for (int j = 0; j < t->GetNumPredictors(); ++j) {
        if (t->GetPredictorPosition(j) == predictor + 1) return j;
    }
    return -1;
}

// Finds the view's column for every rule this pass may try: the primary alone, or with all
// surrogates when the classification is final. One missing column makes the whole answer false,
// and AttemptStateUpgrade then uses the map for that view.
bool CartNode::PopulateSplitIndices(int view) {
    const int n = (fFlags & kFinalClassification) != 0 ? static_cast<int>(GetNumSurrogates()) + 1 : 1;
    fSplitIndices.assign(static_cast<std::size_t>(n), -1);
    const skg_800::ViewTemplate* t = TemplateOf(view);
    for (int k = 0; k < n; ++k) {
        const tree_800::SplitRuleImp* rule = k == 0 ? GetCompetitorImp(0) : GetSurrogateImp(static_cast<unsigned>(k - 1));
        const int j = rule != nullptr ? PredictorIndexInView(t, rule->GetPredictorIndex()) : -1;
        if (j < 0) {
            // Emptied so that ReadView passes null indices on instead of a half-filled list.
            fSplitIndices.clear();
            return false;
        }
        fSplitIndices[static_cast<std::size_t>(k)] = j;
    }
    return true;
}

bool CartNode::GetPredictorRange(int i, double* lo, double* hi) const {
    if (i < 0 || i >= GetNumPredictors()) return false;
    return GetPredictor(i)->GetValueRange(lo, hi);
}

// The number and the list of values are given for nominal predictors only; an ordered one is
// refused and the output left untouched.
bool CartNode::GetNumPredictorValues(int i, int* n) const {
    if (i < 0 || i >= GetNumPredictors() || IsOrderedPredictor(i)) return false;
    return GetPredictor(i)->GetNumValues(n);
}

bool CartNode::GetPredictorValues(int i, double* values, int max) const {
    if (i < 0 || i >= GetNumPredictors() || IsOrderedPredictor(i)) return false;
    return GetPredictor(i)->GetValues(values, max);
}

bool CartNode::GetPredictorMissingValueFlag(int i, bool* missing) const {
    if (i < 0 || i >= GetNumPredictors()) return false;
    *missing = GetPredictor(i)->HasMissingValues();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Pass preparation.

void CartNode::PreparePass(const tree_800::SplitRuleImp* rule, statcom_800::TArray<char>* parentViews, int firstView) {
    fFirstView = 0;
    // Under a parent or a rule the views start out excluded, and the preparation below or the
    // children must claim each one they want. The flags are also reset here, so nothing carries
    // over from the previous pass.
    EnableAllPassViews(parentViews != nullptr || rule != nullptr ? kViewExcluded : kViewNotPassed, 0);
    fFlags = 0;
    if (rule != nullptr) {
        const int p = rule->GetPredictorIndex();
        // A rule decides where reading starts, whatever the caller asked for: the preferred view
        // of an ordered predictor, or view 0 for a nominal one.
        firstView = IsOrderedPredictor(p) ? AlgSettingsUtil::GetPreferredViewIndex(Settings(), p) : 0;
    }
    switch (GetGrowthState()) {
    case kNew:
    case kFirstPass: PrepareNoCompetitors(rule, parentViews, firstView); break;
    case kNominalDone: PrepareNominalDone(rule, parentViews, firstView); break;
    case kPrimaryChosen: PreparePrimaryChosen(); break;
    case kPrimaryClassified: PreparePrimaryClassified(); break;
    case kSurrogatesKnown: PrepareSurrogatesKnown(); break;
    default: break;
    }
    // The children come after this node's own preparation because they read its view statuses:
    // they skip excluded views and mark as passed those they want. The marks go into fPassViews
    // itself, so a child's need makes this node read the view.
    if ((fFlags & kHandOn) != 0) {
        for (unsigned i = 0; i < GetNumChildren(); ++i) GetCartChild(static_cast<int>(i))->PreparePass(nullptr, &fPassViews, fFirstView);
    }
    if (NeedsHistogramCounts()) fFlags |= kHistogram;
}

void CartNode::PrepareNoCompetitors(const tree_800::SplitRuleImp* rule, statcom_800::TArray<char>* parentViews,
                                    int firstView) {
    if (parentViews != nullptr) fFlags |= kStoreRecords;
    // With a rule, or for a node without parent views that has a full view, view 0 is enough and
    // the others are not looked at.
    const bool onlyBase = rule != nullptr || (parentViews == nullptr && HasFullView());
    // A value of -1 leaves the choice open. The loop below then takes the first view it does not
    // skip, counting down: with three views and none excluded that is view 2.
    fFirstView = firstView < -1 ? -1 : firstView;
    const int last = onlyBase ? 0 : NumViews() - 1;
    const bool waitForSorted = parentViews != nullptr && rule == nullptr && CountsTotalsInAnyOrder();
    for (int v = last; v >= 0; --v) {
        if (parentViews != nullptr && parentViews->Get(v) == kViewExcluded) continue;
        if (fFirstView < 0) fFirstView = v;
        const skg_800::ViewTemplate* t = TemplateOf(v);
        if (t == nullptr) continue;
        for (int j = 0; j < t->GetNumPredictors(); ++j) {
            const int i = t->GetPredictorPosition(j) - 1;
            if (rule != nullptr && i != rule->GetPredictorIndex()) continue;
            // An ordered predictor handed on over a wider view than its own sorted one, which the
            // parent's next pass hands on, waits for that pass: its rows are far narrower there.
            if (waitForSorted && IsOrderedPredictor(i)) {
                // For example, a predictor whose own view is 2 is met here in view 0 while the
                // parent excludes view 2 from this pass. It is left unregistered now and takes its
                // rows when view 2 is handed on.
                const int own = AlgSettingsUtil::GetPreferredViewIndex(Settings(), i);
                if (own != v && own > 0 && own < NumViews() && parentViews->Get(own) == kViewExcluded) continue;
            }
            StatPredictor* p = GetPredictor(i);
            const auto kind = IsOrderedPredictor(i) ? StatPredictor::kUpdate1 : StatPredictor::kUpdate2;
            // A false answer means the predictor takes nothing from this view, so it must neither
            // set the feed flag nor cause the view to be read.
            if (p == nullptr || !p->InitializeState(t, kind, rule, true)) continue;
            if (rule != nullptr) EnablePassView(kViewPassed, v);
            fFlags |= kFeedCompetitors;
            // This is the parent's own status array, so the mark makes the parent read the view
            // for this child.
            if (parentViews != nullptr) parentViews->SetAtGrow(v, kViewPassed);
        }
    }
    if (fFirstView < 0) fFirstView = 0;
    // The table is asked for in the new state only, so the later passes of the same node do not
    // count its records again.
    if (GetGrowthState() == kNew) fFlags |= kFillTable;
}

void CartNode::PrepareNominalDone(const tree_800::SplitRuleImp* rule, statcom_800::TArray<char>* parentViews,
                                  int firstView) {
    if (parentViews != nullptr) fFlags |= kStoreRecords;
    fFirstView = firstView < -1 ? -1 : firstView;
    const bool largeView = AlgSettingsUtil::HasLargeView(*Settings());
    for (int v = 0; v < NumViews(); ++v) {
        // A large base view is left out of this pass.
        if (v == 0 && largeView) continue;
        if (parentViews != nullptr && parentViews->Get(v) == kViewExcluded) continue;
        // A given rule narrows the pass to the one view PreparePass picked for it.
        if (rule != nullptr && v != fFirstView) continue;
        if (fFirstView < 0) fFirstView = v;
        const skg_800::ViewTemplate* t = TemplateOf(v);
        if (t == nullptr) continue;
        for (int j = 0; j < t->GetNumPredictors(); ++j) {
            StatPredictor* p = GetPredictor(t->GetPredictorPosition(j) - 1);
            if (p == nullptr || !p->InitializeState(t, StatPredictor::kUpdate2, rule, true)) continue;
            // A child marks the view in its parent, which does the reading for both; a node
            // preparing for itself marks its own array.
            if (parentViews != nullptr) {
                parentViews->SetAtGrow(v, kViewPassed);
            } else {
                EnablePassView(kViewPassed, v);
            }
            fFlags |= kFeedCompetitors;
        }
    }
    if (fFirstView < 0) fFirstView = 0;
}

// Reads a single view, one that carries the primary's column, to send the records to children, and
// tries the other nominal predictors of that view as surrogates on the way.
void CartNode::PreparePrimaryChosen() {
    const tree_800::SplitRuleImp* primary = GetCompetitorImp(0);
    if (primary == nullptr) return;
    const int ns = MaxSurrogates();
    const int views = NumViews();
    const int pi = primary->GetPredictorIndex();
    const bool nominal = !IsOrderedPredictor(pi);
    // With no surrogates allowed the classification is final at once and the default child takes
    // missing values. Otherwise a record the primary cannot place stays at -1 for now.
    fFlags |= ns <= 0 ? (kClassify | kFinalClassification) : kClassify;
    // Views read later may lack the primary's column, and the map lets them follow this
    // classification. It is kept for three or more views, for two when the primary is nominal or
    // no surrogates are wanted, and never for one.
    if (views >= 3 || (views == 2 && (ns <= 0 || nominal))) fFlags |= kRecordInMap;
    const int p = nominal || HasFullView() ? 0 : AlgSettingsUtil::GetPreferredViewIndex(Settings(), pi);
    EnableAllPassViews(kViewExcluded, 0);
    EnablePassView(kViewPassed, p);
    fFirstView = p;
    if (ns <= 0) {
        fFlags |= kHandOn;
        return;
    }
    const bool missing = PrimaryHasMissing();
    // If the primary's predictor has no missing values, every record can be placed now and the
    // children may take their rows in this pass. Otherwise handing on waits until the surrogates
    // are known, or children would lack the records with missing values.
    if (!missing) fFlags |= kHandOn;
    const skg_800::ViewTemplate* t = TemplateOf(p);
    if (t == nullptr) return;
    for (int j = 0; j < t->GetNumPredictors(); ++j) {
        const int i = t->GetPredictorPosition(j) - 1;
        // The primary cannot stand in for itself, and ordered predictors are left to the views
        // read in the next state.
        if (i == pi || IsOrderedPredictor(i)) continue;
        StatPredictor* pred = GetPredictor(i);
        if (pred != nullptr && pred->InitializeState(t, StatPredictor::kUpdate4, primary, missing)) fFlags |= kFeedSurrogates;
    }
}

void CartNode::PreparePrimaryClassified() {
    const tree_800::SplitRuleImp* primary = GetCompetitorImp(0);
    if (primary == nullptr) return;
    const int ns = MaxSurrogates();
    const int pi = primary->GetPredictorIndex();
    const bool missing = PrimaryHasMissing();
    EnableAllPassViews(kViewNotPassed, 0);
    // Under these conditions the previous pass already handed its view to the children, so this
    // one hands on the remaining views. Otherwise a view is read only if a predictor below wants
    // it for surrogates.
    if (ns < 1 || !missing) {
        EnableAllPassViews(kViewPassed, 0);
        fFlags |= kHandOn;
    }
    int index = 0;
    int p = 0;
    if (IsOrderedPredictor(pi)) {
        index = AlgSettingsUtil::GetPreferredViewIndex(Settings(), pi);
        // With a full view the previous pass read view 0; without one it read the primary's
        // preferred view. That view is excluded below so that it is not processed twice.
        p = HasFullView() ? 0 : index;
    }
    fFirstView = index;
    EnablePassView(kViewExcluded, p);
    if (ns > 0) {
        for (int v = NumViews() - 1; v >= 0; --v) {
            if (v == p) continue;
            const skg_800::ViewTemplate* t = TemplateOf(v);
            if (t == nullptr) continue;
            for (int j = 0; j < t->GetNumPredictors(); ++j) {
                const int i = t->GetPredictorPosition(j) - 1;
                if (i == pi) continue;
                StatPredictor* pred = GetPredictor(i);
                if (pred != nullptr && pred->InitializeState(t, StatPredictor::kUpdate4, primary, missing)) {
                    EnablePassView(kViewPassed, v);
                    fFlags |= kFeedSurrogates;
                }
            }
        }
    }
    // Take an ordered primary with preferred view 2. With a full view, view 0 is the one excluded,
    // and view 2 may be passed and classified by the rule. Without one, view 2 itself is excluded,
    // and the other views start from the map.
    if (fPassViews.Get(fFirstView) == kViewPassed) {
        fFlags |= ns < 1 ? (kClassify | kFinalClassification) : kClassify;
    } else {
        fFlags |= kClassifyByMap;
    }
}

// Reached when the primary has missing values, so the children have had no rows yet. All views are
// read again from view 0, now with the final classification, and handed on.
void CartNode::PrepareSurrogatesKnown() {
    EnableAllPassViews(kViewPassed, 0);
    fFirstView = 0;
    fFlags |= kHandOn;
    const tree_800::SplitRuleImp* primary = GetCompetitorImp(0);
    const int views = NumViews();
    const bool nominal = primary != nullptr && !IsOrderedPredictor(primary->GetPredictorIndex());
    // The map is kept when another view may lack the column of some rule: always from three views
    // on, and for two views if the primary is nominal or there are surrogates.
    if (PrimaryHasMissing() && (views >= 3 || (views == 2 && nominal) || (views == 2 && GetNumSurrogates() > 0))) {
        fFlags |= kRecordInMap;
    }
    fFlags |= kClassify | kFinalClassification;
}

void CartNode::PreparePass(const std::vector<const skg_800::ViewTemplate*>& templates) {
    // No view of the node is marked for reading, since the rows come from outside a regular pass.
    // Only the predictors and flags are made ready, against the templates given.
    EnableAllPassViews(kViewExcluded, 0);
    fFirstView = 0;
    fFlags = 0;
    // With a full view the first template serves all predictors. Otherwise the templates are taken
    // from the last to the first, so a predictor is offered to the later ones before view 0.
    const int first = HasFullView() ? 0 : static_cast<int>(templates.size()) - 1;
    for (int t = first; t >= 0; --t) {
        const skg_800::ViewTemplate* view = templates[static_cast<std::size_t>(t)];
        for (int j = 0; j < view->GetNumPredictors(); ++j) {
            const int i = view->GetPredictorPosition(j) - 1;
            StatPredictor* p = GetPredictor(i);
            const auto kind = IsOrderedPredictor(i) ? StatPredictor::kUpdate1 : StatPredictor::kUpdate2;
            if (p != nullptr && p->InitializeState(view, kind, nullptr, true)) fFlags |= kFeedCompetitors;
        }
    }
    if (GetGrowthState() == kNew) fFlags |= kFillTable;
}

// ---------------------------------------------------------------------------------------------
// Passes.

void CartNode::ReadView(int f, skg_800::Canceler* canceler) {
    skg_800::NodeDataSource* source = GetDataSource();
    if (source == nullptr) return;
    const bool handOn = (fFlags & kHandOn) != 0;
    if (handOn) {
        // The children's files must be open before the first record is read, because Update stores
        // each record in the child it reaches.
        for (unsigned i = 0; i < GetNumChildren(); ++i) {
            skg_800::NodeDataSource* cs = GetStatChild(static_cast<int>(i))->GetDataSource();
            if (cs != nullptr) cs->OpenFilesIteration(f, skg_800::kOpenWrite);
        }
    }
    skg_800::NodeDataView& view = *source->GetNodeDataViews()[static_cast<std::size_t>(f)];
    const int* indices = fSplitIndices.empty() ? nullptr : fSplitIndices.data();
    try {
        // The memory path answers false only before it has read a row, so the record loop can
        // start from the beginning without counting anything twice.
        if (!ReadMemoryView(f, indices)) {
            std::unique_ptr<skg_800::NodeDataViewIterator> it(view.GetObservations());
            while (it->HasMore() == 0) Update(*it->Next(), f, indices);
        }
    } catch (const AkTree_800::AkStatus& status) {
        // A cache failure cancels the growth; other codes only end this view's reading.
        if (status.GetErrorCode() == codes::kCacheFailure && canceler != nullptr) {
            canceler->Set(skg_800::Canceler::kRequested, skg_800::Canceler::kFailure);
        }
    }
    // Closing comes after the catch, so the view and the children's files are closed even when
    // reading broke off.
    view.Close();
    if (handOn) {
        for (unsigned i = 0; i < GetNumChildren(); ++i) {
            skg_800::NodeDataSource* cs = GetStatChild(static_cast<int>(i))->GetDataSource();
            if (cs != nullptr) cs->CloseFilesIteration(f);
        }
    }
}

// True for the root under cross-validation, the same node whose data source SetState keeps. The
// two conditions have to agree, or rows would be given up here that are meant to stay.
bool CartNode::KeepsDataWhenSplit() const {
    return GetStatParent() == nullptr &&
           Settings()->GetValidationSpec().GetValidationType() == tree_800::kValidationCross;
}

// Reads a view held in memory, then splits its rows among the children and lets each child pass
// over its own part. Returns false, with nothing read, when this view or a child's view of it is
// not in memory.
bool CartNode::ReadMemoryView(int f, const int* splitIndices) {
    skg_800::NodeDataSource* source = GetDataSource();
    skg_800::MemoryView* memory = source != nullptr ? source->GetMemoryView(f) : nullptr;
    if (memory == nullptr) return false;
    const bool handOn = (fFlags & kHandOn) != 0 && GetNumChildren() > 0;
    std::vector<skg_800::NodeDataSource*> children;
    if (handOn) {
        // The children take their rows by a partition of this view: each needs its view of
        // the rows in memory, else the rows are stored one by one.
        for (unsigned i = 0; i < GetNumChildren(); ++i) {
            skg_800::NodeDataSource* cs = GetStatChild(static_cast<int>(i))->GetDataSource();
            if (cs == nullptr || cs->GetMemoryView(f) == nullptr) return false;
            children.push_back(cs);
        }
    }
    memory->OpenRead();
    const std::size_t n = memory->GetNumRows();
    // Array 0 holds the codes for the partition. PassMemoryRows uses array 1 for codes of its own,
    // so the two do not overwrite each other.
    auto& childOf = memory->GetRecords().ScratchCodes(0);
    if (handOn && childOf.size() < n) childOf.resize(n);
    PassMemoryRows(f, *memory, splitIndices, handOn ? childOf.data() : nullptr);
    memory->Close();
    if (!handOn) return true;
    const int nChildren = static_cast<int>(children.size());
    // A code outside the children (no child) stays with none: the partition leaves its row out.
    if (!source->PartitionView(f, childOf.data(), children, !KeepsDataWhenSplit())) {
        // ReadView catches this and requests a cancel, since a failed partition leaves the
        // children without complete rows.
        throw AkTree_800::AkStatus(codes::kCacheFailure, false);
    }
    // Each child's own statistics over its rows, in the order the parent's pass handed them on.
    for (int i = 0; i < nChildren; ++i) {
        skg_800::MemoryView& own = *children[static_cast<std::size_t>(i)]->GetMemoryView(f);
        own.OpenRead();
        // The child gets no split indices and no code array: it gathers its own statistics from
        // its rows and sends none further down.
        GetCartChild(i)->PassMemoryRows(f, own, nullptr, nullptr);
        own.Close();
    }
    return true;
}

void CartNode::PassMemoryRows(int f, skg_800::MemoryView& view, const int* splitIndices, signed char* childOf,
                              std::size_t count) {
    const skg_800::ViewTemplate& t = view.GetTemplate();
    // The count caps the pass, so that a view still being loaded can be taken a portion at a time.
    const std::size_t n = std::min(view.GetNumRows(), count);
    const double* rows = view.GetRows();
    const skg_800::PackedRow* packed = view.GetPackedRows();
    const std::uint32_t flags = fFlags;
    // These two conditions repeat the choice in UpdateTableAndClassify and must stay in step with
    // it, since they decide whether the rows have to go through it one by one.
    const bool table = (flags & kFillTable) != 0 && f == fFirstView;
    const bool histogram = !table && (flags & kHistogram) != 0;
    const bool classify = (flags & (kClassify | kFinalClassification | kClassifyByMap)) != 0;
    const bool byMap = (flags & kClassifyByMap) != 0;
    const bool feed = (flags & (kFeedCompetitors | kFeedSurrogates)) != 0;
    skg_800::Observation obs(t);
    // The view's rows in place (a sorted view), or built from the records a block at a time
    // (a view of record ids): the table and the classification row by row, then each predictor
    // over the block's rows (a predictor reads no table and no map, so the order between them
    // does not matter).
    auto& scratch = view.GetRecords().ScratchCodes(1);
    signed char* children = childOf;
    // When predictors need the children but the caller wants no codes, scratch space holds them
    // for the length of the pass.
    if (children == nullptr && classify && feed) {
        if (scratch.size() < n) scratch.resize(n);
        children = scratch.data();
    }
    const std::size_t width = static_cast<std::size_t>(t.GetNumColumns());
    const std::size_t rowBytes = packed != nullptr ? sizeof(skg_800::PackedRow) : width * sizeof(double);
    const auto& predictors = GetPredictors();
    // The classification and the predictors' passes go a block of rows at a time, so that the
    // predictors read the rows the classification, or the predictor before them, has just
    // brought into the processor's cache (a predictor's pass over the rows may be cut anywhere:
    // its sums go on from one block to the next in the same order).
    const std::size_t block = std::max<std::size_t>(1024, kPassBlockBytes / rowBytes);
    // The table, the histogram and the rules need a whole observation, so they go row by row.
    // Classification by map needs the record id alone and takes the shorter loops.
    const bool rowByRow = table || histogram || (classify && !byMap);
    const int idAt = t.GetIDPosition();
    double* buffer = obs.getBuffer();
    // Each predictor over the m rows of a block (blockRows or blockPacked), codes their children.
    auto feedBlock = [&](const double* blockRows, const skg_800::PackedRow* blockPacked, signed char* codes, std::size_t m) {
        // Null tells the predictors that there is no classification, even if the caller supplied
        // an array.
        signed char* args = classify ? codes : nullptr;
        for (int j = 0; j < t.GetNumPredictors(); ++j) {
            const std::size_t i = static_cast<std::size_t>(t.GetPredictorPosition(j) - 1);
            if (i >= predictors.size()) continue;
            StatPredictor* p = predictors[i];
            if (p == nullptr || !p->IsRegisteredWithTemplate(&t)) continue;
            if (blockPacked != nullptr) {
                p->UpdatePackedRows(t, blockPacked, m, args);
            } else {
                p->UpdateRows(t, blockRows, m, args);
            }
        }
    };
    // The m rows of a block, the first at row `begin` of the view: blockRows (or blockPacked)
    // their columns one row after another.
    auto passBlock = [&](const double* blockRows, const skg_800::PackedRow* blockPacked, std::size_t begin, std::size_t m) {
        // Codes are placed by the row's number in the view, not in the block, because the
        // partition reads them over the whole view.
        signed char* codes = children != nullptr ? children + begin : nullptr;
        if (rowByRow) {
            for (std::size_t r = 0; r < m; ++r) {
                if (blockPacked != nullptr) {
                    // One observation serves all rows: each row is written over its buffer before
                    // it is used, so nothing may hold on to the observation between rows.
                    skg_800::WidenPackedRow(blockPacked[r], t, buffer);
                } else {
                    std::memcpy(buffer, blockRows + r * width, width * sizeof(double));
                }
                const int child = UpdateTableAndClassify(obs, f, splitIndices);
                if (codes != nullptr) codes[r] = ChildCode(child);
            }
        } else if (codes != nullptr && blockPacked != nullptr && classify && fWideCaseToChild.empty()) {
            // MappedChild with the map read once: a code stored through codes could be any
            // object's byte, so the map's members would otherwise be read again for every row.
            const std::uint8_t* map = fCaseToChild.data();
            const std::size_t cells = fCaseToChild.size();
            for (std::size_t r = 0; r < m; ++r) {
                const std::uint32_t id = blockPacked[r].id;
                int child = -1;
                // Ids past the end of the map were never recorded and give -1, as does an id too
                // large for an int. Testing before the read keeps it within the map.
                if (id <= kMaxMappedId && (id >> 2) < cells) child = ((map[id >> 2] >> ((id & 3) * 2)) & 3) - 1;
                codes[r] = static_cast<signed char>(child);
            }
        } else if (codes != nullptr && blockPacked != nullptr) {
            for (std::size_t r = 0; r < m; ++r) {
                codes[r] = ChildCode(classify ? MappedChild(static_cast<int>(blockPacked[r].id)) : -1);
            }
        } else if (codes != nullptr) {
            for (std::size_t r = 0; r < m; ++r) {
                // The id sits among the doubles of the row. A view without an id column passes -1.
                const int child = classify ? MappedChild(idAt >= 0 ? static_cast<int>(blockRows[r * width + static_cast<std::size_t>(idAt)]) : -1) : -1;
                codes[r] = ChildCode(child);
            }
        }
        // The codes of the block are complete at this point, and the predictors read them.
        if (feed) feedBlock(blockRows, blockPacked, codes, m);
    };
    if (rows == nullptr && packed == nullptr) {
        // From the read position on: the rows of a view being loaded may be read in turns.
        std::vector<double> built(std::min(block, n) * width);
        for (std::size_t begin = 0; begin < n; begin += block) {
            const std::size_t want = std::min(block, n - begin);
            const std::size_t m = view.PeekRows(built.data(), want);
            passBlock(built.data(), nullptr, begin, m);
            // A short read means the view has no further rows at present, so the pass ends even if
            // more were counted.
            if (m < want) return;
        }
        return;
    }
    // The faster path gives false before it touches a row, so the general loop below can still
    // process the view from row 0.
    if (!table && !histogram && classify && !byMap &&
        ClassifyRowsInPlace(t, rows, packed, n, splitIndices, children, block, [&](std::size_t begin, std::size_t end) {
            if (feed) {
                feedBlock(rows != nullptr ? rows + begin * width : nullptr, packed != nullptr ? packed + begin : nullptr,
                          children != nullptr ? children + begin : nullptr, end - begin);
            }
        })) {
        return;
    }
    for (std::size_t begin = 0; begin < n; begin += block) {
        const std::size_t m = std::min(n, begin + block) - begin;
        passBlock(rows != nullptr ? rows + begin * width : nullptr, packed != nullptr ? packed + begin : nullptr, begin, m);
    }
}

// Does the work of ClassifyBySplitRules with rules, missing codes and columns looked up once per
// pass instead of once per row. It gives the same children, and gives up before the first row if a
// rule's column cannot be read directly.
template <typename Feed>
bool CartNode::ClassifyRowsInPlace(const skg_800::ViewTemplate& t, const double* rows, const skg_800::PackedRow* packed,
                                   std::size_t n, const int* splitIndices, signed char* children, std::size_t block,
                                   const Feed& feed) {
    const tree_800::SplitRuleImp* primary = GetCompetitorImp(0);
    if (primary == nullptr || splitIndices == nullptr) return false;
    // The rules in the order ClassifyBySplitRules tries them, each with its predictor's
    // missing code and its column in the view's rows.
    struct RuleColumn {
        const tree_800::SplitRuleImp* rule;
        bool hasMissingCode;
        double missingCode;
        std::size_t column;
    };
    const bool withSurrogates = (fFlags & kFinalClassification) != 0;
    const unsigned count = withSurrogates ? GetNumSurrogates() + 1 : 1;
    // The entries of splitIndices are read up to this count below, so a list prepared for fewer
    // rules is turned away.
    if (fSplitIndices.size() < count) return false;
    std::vector<RuleColumn> rules;
    for (unsigned k = 0; k < count; ++k) {
        const tree_800::SplitRuleImp* rule = k == 0 ? primary : GetSurrogateImp(k - 1);
        const StatPredictor* p = GetPredictor(rule->GetPredictorIndex());
        const int at = splitIndices[k];
        if (at < 0 || at >= t.GetNumPredictors()) return false;
        const auto column = static_cast<std::size_t>(t.GetPredictorLocalIndex(at));
        // A packed row holds no value but its sort column's.
        if (packed != nullptr && static_cast<int>(column) != t.GetSortColumn()) return false;
        // Without a predictor there is no missing code to compare with, and NaN alone counts as
        // missing.
        rules.push_back({rule, p != nullptr, p != nullptr ? p->GetMissingValue() : 0.0, column});
    }
    const double sysmis = systemMissingValue();
    const std::size_t width = static_cast<std::size_t>(t.GetNumColumns());
    const int idAt = t.GetIDPosition();
    const bool recordInMap = (fFlags & kRecordInMap) != 0;
    const int dumb = primary->GetDumbChildPos();
    auto route = [sysmis](const RuleColumn& rc, double v) {
        if (std::isnan(v) || (rc.hasMissingCode && v == rc.missingCode)) v = sysmis;
        return rc.rule->RouteOne(v);
    };
    for (std::size_t begin = 0; begin < n; begin += block) {
        const std::size_t end = std::min(n, begin + block);
        for (std::size_t r = begin; r < end; ++r) {
            const double* row = packed != nullptr ? nullptr : rows + r * width;
            auto value = [&](const RuleColumn& rc) { return packed != nullptr ? packed[r].value : row[rc.column]; };
            int child = route(rules[0], value(rules[0]));
            // A negative child is kept when surrogates are not in play: it marks the record as
            // waiting, and giving it the default child here would hide that from the surrogate
            // search.
            if (child < 0 && withSurrogates) {
                for (std::size_t k = 1; k < rules.size() && child < 0; ++k) child = route(rules[k], value(rules[k]));
                if (child < 0) child = dumb;
            }
            if (recordInMap && child >= 0) {
                const int id = packed != nullptr ? static_cast<int>(static_cast<double>(packed[r].id))
                                                 : (idAt >= 0 ? static_cast<int>(row[idAt]) : -1);
                SetMapped(id, child);
            }
            if (children != nullptr) children[r] = ChildCode(child);
        }
        // The block's codes are finished before the predictors see it, and its rows are still
        // likely to be in the cache.
        feed(begin, end);
    }
    return true;
}

// Feeds up to count rows of a view in memory to this node alone, using the flags an earlier
// PreparePass left. No split indices are given, so no rule is applied; false means the view is not
// in memory.
bool CartNode::PassLoadedRows(int f, std::size_t count) {
    skg_800::NodeDataSource* source = GetDataSource();
    skg_800::MemoryView* memory = source != nullptr ? source->GetMemoryView(f) : nullptr;
    if (memory == nullptr) return false;
    PassMemoryRows(f, *memory, nullptr, nullptr, count);
    return true;
}

// Runs one pass for the present state: prepares it, visits every view starting with the first one,
// evaluates and compacts each, and moves to the next state if nothing failed. The result is 0, a
// warning that growth may go on from, or the code that stopped it.
int CartNode::AttemptStateUpgrade(skg_800::Canceler* canceler, AkTree_800::ProgressListener* listener,
                                  statcom_800::TreeProgressReport& report, bool forced,
                                  const tree_800::SplitRuleImp* rule) {
    std::unique_ptr<tree_800::SplitRuleImp> copy;
    // The rule matters only while competitors are searched. In later states no copy is made and
    // the preparation and evaluation run without a rule.
    if (GetGrowthState() <= 3 && rule != nullptr) {
        copy.reset(rule->Clone());
        // An ordered rule is searched as given: its cut point, values at or below going left.
        auto* ordered = dynamic_cast<tree_800::OSplitRule*>(copy.get());
        if (ordered != nullptr && ordered->GetNumChildren() > 0) ordered->SetReverse(false);
    }
    PreparePass(copy.get(), nullptr, -1);
    const int views = NumViews();
    const double slices = GetNumProgressSlices();
    // Each state takes one progress step per view. With three views, a pass entered in state 2
    // starts at 6 and ends at 9.
    double progress = static_cast<double>(GetGrowthState()) * views;
    int result = 0;
    bool goOn = true;
    bool cancelled = false;
    auto check = [&]() {
        if (canceler != nullptr && canceler->CheckCancel()) cancelled = true;
        return cancelled;
    };
    // A node without views still takes one step, so the evaluation and the bookkeeping run once.
    for (int step = 0; step < views || (views == 0 && step == 0); ++step) {
        // The views go round in a circle from the first one: with four views and first view 2 the
        // order is 2, 3, 0, 1. The first must lead because it fills the table and the map the
        // others depend on.
        const int f = views > 0 ? (fFirstView + step) % views : 0;
        if (!cancelled && !check()) {
            if (fPassViews.Get(f) == kViewPassed && goOn) {
                if ((fFlags & (kClassify | kFinalClassification | kClassifyByMap)) != 0) {
                    // The choice made in PreparePass is settled here for each view: the rules
                    // where all their columns are present, else the map. The flag has to be set or
                    // cleared every time because the answer changes from view to view.
                    if (PopulateSplitIndices(f)) {
                        fFlags &= ~kClassifyByMap;
                        // The first view has recorded every child already, so later views leave
                        // the map alone.
                        if (f != fFirstView) fFlags &= ~kRecordInMap;
                    } else {
                        fFlags |= kClassifyByMap;
                    }
                }
                ReadView(f, canceler);
            }
            // Runs even if the first view was not read. If the children turn out too small, goOn
            // becomes false and the remaining views are neither read nor evaluated.
            if (!check() && f == fFirstView) {
                goOn = ContinueAfterFirstViewPass(forced);
            }
            if (!cancelled && goOn) {
                const int r = Evaluate(f, copy != nullptr ? rule : nullptr);
                if (r != 0) result = r;
            }
        }
        if (cancelled) result = static_cast<int>(codes::kCancelled);
        // Compaction also runs after a cancel or an early stop, so the predictors do not keep the
        // working data of a view that is done with.
        Compact(f);
        progress += 1;
        if (!cancelled && listener != nullptr) {
            report.SetPercentNode(slices > 0 ? progress / slices : 0);
            listener->Progress(&report);
        }
    }
    // A cancel or failure leaves the state as it was, and the caller decides whether to go back,
    // give up or try again.
    if (result == 0 || result == codes::kGrownWithWarning) UpgradeState();
    return result;
}

bool CartNode::ContinueAfterFirstViewPass(bool forced) {
    if ((fFlags & kFillTable) != 0) {
        // The assignment is computed from the table, which is complete only after the whole first
        // view. Clearing the flag keeps later views from adding to it.
        ComputeNodeAssignment();
        fFlags &= ~kFillTable;
    }
    fFlags &= ~kHistogram;
    if ((fFlags & kHandOn) == 0) return true;
    bool goOn = true;
    // The first view has shown how many records each child gets, so a split with children below
    // the allowed size is dropped here before further views are read. A forced split skips the
    // test.
    if (!forced && CheckChildSizeStopRules() != 0 && RemoveChildren(true)) {
        fFlags &= ~kHandOn;
        goOn = false;
    }
    for (unsigned i = 0; i < GetNumChildren(); ++i) GetCartChild(static_cast<int>(i))->ContinueAfterFirstViewPass(false);
    return goOn;
}

int CartNode::Evaluate(int view, const tree_800::SplitRuleImp* rule) {
    int result = 0;
    const skg_800::ViewTemplate* t = TemplateOf(view);
    // PrepareNoCompetitors marks no view as passed for a node without parent views and rule, so a
    // new root is let in by its state. A node that stores records is let in because its parent did
    // the reading.
    const bool evaluate = fPassViews.Get(view) == kViewPassed || (fFlags & kStoreRecords) != 0 ||
                          (GetStatParent() == nullptr && GetGrowthState() == kNew);
    if (evaluate && t != nullptr) {
        for (int j = 0; j < t->GetNumPredictors(); ++j) {
            StatPredictor* p = GetPredictor(t->GetPredictorPosition(j) - 1);
            if (p == nullptr || !p->IsRegisteredWithTemplate(t)) continue;
            tree_800::SplitRuleImp* best = p->GetBestSplit();
            if (best == nullptr) {
                // A split asked for by the user that the predictor could not produce is reported;
                // in an ordinary search a predictor without a split is simply passed over.
                if (rule != nullptr) result = static_cast<int>(codes::kNothingGrown);
            } else if (GetGrowthState() > 3) {
                AddSurrogate(best);
            } else {
                // A split the search found (the stop rules hold it to the minimum improvement).
                best->SetProperty(tree_800::kRuleProperty1, rule == nullptr);
                if (rule != nullptr) {
                    best->SetProperty(tree_800::kRuleCustom, true);
                    if (rule->GetNumChildren() > 0) {
                        // The user's split keeps its own definition with the searched statistics.
                        tree_800::SplitRuleImp* given = rule->Clone();
                        double improvement = 0;
                        if (best->GetStatistic(tree_800::kImprovement, &improvement)) {
                            given->SetStatistic(tree_800::kImprovement, improvement);
                        }
                        // The default child comes from the search as well, since the given rule
                        // knows nothing of how this node's records fall.
                        given->SetDumbRule(best->GetDumbChildPos(), best->GetDumbChildProb());
                        given->SetProperty(tree_800::kRuleProperty1, false);
                        given->SetProperty(tree_800::kRuleCustom, true);
                        // The searched rule belongs to this method until it is added, so it is
                        // deleted here, after its statistics have been copied.
                        delete best;
                        best = given;
                    }
                }
                AddCompetitor(best, rule != nullptr);
            }
            // The predictor's working data for this view can go only after GetBestSplit has used
            // it.
            p->Compact(t);
            if (p->HasTooManyCategories() && Settings()->GetMaxCategories() > 1) {
                result = static_cast<int>(codes::kGrownWithWarning);
            }
        }
    }
    if ((fFlags & kHandOn) != 0) {
        // The children saw the same rows and are evaluated with them, never against the user's
        // rule, which applies to this node. Their results are not passed up.
        for (unsigned i = 0; i < GetNumChildren(); ++i) GetCartChild(static_cast<int>(i))->Evaluate(view, nullptr);
    }
    return result;
}

void CartNode::Compact(int view) {
    const skg_800::ViewTemplate* t = TemplateOf(view);
    if (t != nullptr) {
        for (int j = 0; j < t->GetNumPredictors(); ++j) {
            StatPredictor* p = GetPredictor(t->GetPredictorPosition(j) - 1);
            if (p != nullptr) p->Compact(t);
        }
    }
    if ((fFlags & kHandOn) != 0) {
        for (unsigned i = 0; i < GetNumChildren(); ++i) GetCartChild(static_cast<int>(i))->Compact(view);
    }
}

// Sets the state and drops what the new state no longer needs. Callers that only step back or
// force a state use SetGrowthState directly and avoid these releases.
void CartNode::SetState(unsigned state) {
    SetGrowthState(state);
    if (state == kSplitDone || state == kTerminal) ClearMap();
    if (state == kSplitDone) {
        const bool crossValidation = Settings()->GetValidationSpec().GetValidationType() == tree_800::kValidationCross;
        // After a completed split the rows live on in the children. The root under
        // cross-validation is the exception and keeps its data source.
        if (GetStatParent() != nullptr || !crossValidation) SetDataSource(nullptr, false);
    }
}

void CartNode::ChoosePrimary() {
    if (GetNumCompetitors() > 0) {
        // Sorting comes before truncating so that the best are kept, and before CheckStopRules,
        // which judges the node by competitor 0.
        SortCompetitors();
        TruncateCompetitors();
    }
    CheckStopRules();
    SetState(GetTerminalStatus() != 0 ? kTerminal : kPrimaryChosen);
}

// Chooses the next state from what the predictors have done and what became of the children. True
// means the node is finished, either split or terminal.
bool CartNode::UpgradeState() {
    const bool hasChildren = GetNumChildren() > 0;
    const int ns = MaxSurrogates();
    switch (GetGrowthState()) {
    case kNew: {
        bool all = true;
        for (const StatPredictor* p : GetPredictors()) all = all && p->Performed(StatPredictor::kUpdate1);
        if (!all) {
            SetState(kFirstPass);
        } else if (AlgSettingsUtil::GetNumOrderedPredictors(Settings()) < 1) {
            ChoosePrimary();
        } else {
            SetState(kNominalDone);
        }
        break;
    }
    case kFirstPass:
    case kNominalDone: {
        bool pending = false;
        for (int i = 0; i < GetNumPredictors(); ++i) {
            // One ordered predictor still short of this update is enough to keep the node in the
            // nominal-done state for another pass.
            if (IsOrderedPredictor(i) && !GetPredictor(i)->Performed(StatPredictor::kUpdate2)) pending = true;
        }
        if (pending) {
            SetState(kNominalDone);
        } else {
            ChoosePrimary();
        }
        break;
    }
    case kPrimaryChosen:
        if (!hasChildren) {
            SetState(kTerminal);
        } else if (NumViews() <= 1) {
            // The extra pass is needed only if surrogates are allowed and the primary has missing
            // values. Otherwise the children received their rows in the passes already made, and
            // the split is done.
            SetState(ns > 0 && PrimaryHasMissing() ? kSurrogatesKnown : kSplitDone);
            SortSurrogates();
            TruncateSurrogates();
        } else {
            SetState(kPrimaryClassified);
        }
        break;
    case kPrimaryClassified:
        SortSurrogates();
        TruncateSurrogates();
        // The stop rules may have removed the children during the pass, and a node left without
        // any becomes terminal.
        if (!hasChildren) {
            SetState(kTerminal);
        } else {
            SetState(ns > 0 && PrimaryHasMissing() ? kSurrogatesKnown : kSplitDone);
        }
        break;
    case kSurrogatesKnown: SetState(hasChildren ? kSplitDone : kTerminal); break;
    default: break;
    }
    // The children move on only if they took part in this pass. They decide from their own
    // predictors and may reach a different state from one another.
    if ((fFlags & kHandOn) != 0) {
        for (unsigned i = 0; i < GetNumChildren(); ++i) GetCartChild(static_cast<int>(i))->UpgradeState();
    }
    return GetGrowthState() == kSplitDone || GetGrowthState() == kTerminal;
}

int CartNode::CheckStopRules() {
    StatNodeImp::CheckStopRules();
    const tree_800::SplitRuleImp* first = GetCompetitorImp(0);
    if (first == nullptr) {
        AddTerminalStatus(kNoUsefulSplit);
    } else if (first->HasProperty(tree_800::kRuleProperty1)) {
        double improvement = 0;
        first->GetStatistic(tree_800::kImprovement, &improvement);
        // The comparison is strict: with a minimum of 0.0001 an improvement of 0.00005 stops the
        // node, while exactly 0.0001 does not. A missing statistic counts as 0.
        if (Settings()->GetStopRule().GetMinImpurityChange() > improvement) AddTerminalStatus(kNoUsefulSplit);
    }
    return static_cast<int>(GetTerminalStatus());
}

int CartNode::GrowCompetitors(skg_800::Canceler* canceler, AkTree_800::ProgressListener* listener,
                              statcom_800::TreeProgressReport& report, const tree_800::SplitRuleImp* rule) {
    if (canceler != nullptr && canceler->CheckCancel()) return static_cast<int>(codes::kCancelled);
    if ((GetTerminalStatus() & kPure) != 0) return static_cast<int>(codes::kNothingGrown);
    if (rule != nullptr) {
        // A competitor that matches the rule is put forward again without a search. Otherwise the
        // state is set back so that a pass searches the rule's predictor.
        if (tree_800::SplitRuleImp* match = FindMatchingCompetitor(*rule)) {
            AddCompetitor(match, true);
        } else {
            SetGrowthState(IsOrderedPredictor(rule->GetPredictorIndex()) ? kNominalDone : kFirstPass);
        }
    }
    int result = 0;
    while ((result == 0 || result == codes::kGrownWithWarning) && GetGrowthState() <= 3) {
        const int r = AttemptStateUpgrade(canceler, listener, report, rule != nullptr, rule);
        // A later success does not erase an earlier warning, so the caller still learns of it.
        if (r != 0) result = r;
    }
    // A user's rule leaves the node ready to split even if the stop rules had made it terminal or
    // the search failed.
    if (rule != nullptr) SetGrowthState(kPrimaryChosen);
    return result;
}

int CartNode::Split(skg_800::Canceler* canceler, AkTree_800::ProgressListener* listener,
                    statcom_800::TreeProgressReport& report, bool forced) {
    if (GetGrowthState() == kTerminal) return static_cast<int>(codes::kNothingGrown);
    if (GetNumCompetitors() == 0) {
        SetState(kTerminal);
        return static_cast<int>(codes::kNothingGrown);
    }
    // The children must exist before the first pass, which classifies into them and may already
    // hand them rows.
    CreateChildrenNodes(nullptr);
    int result = 0;
    while (GetGrowthState() <= kSurrogatesKnown) {
        if (canceler != nullptr && canceler->CheckCancel()) {
            result = static_cast<int>(codes::kCancelled);
        } else {
            result = AttemptStateUpgrade(canceler, listener, report, forced, GetCompetitorImp(0));
        }
        if (result == codes::kCancelled) {
            RemoveChildren(true);
            // A cancelled split goes back to the chosen primary with its children removed, so the
            // node can be split again later.
            SetGrowthState(kPrimaryChosen);
            return result;
        }
        if (result != 0 && result != codes::kGrownWithWarning) {
            // A pass that can make no progress ends the split: repeating it would loop forever.
            RemoveChildren(true);
            SetState(kTerminal);
            return result;
        }
    }
    for (unsigned i = 0; i < GetNumChildren(); ++i) {
        skg_800::Canceler own;
        // The children finish their own competitor search here. Each has its own canceler, so a
        // cancel requested by the caller does not interrupt this step, and their results do not
        // change the result of the split.
        GetCartChild(static_cast<int>(i))->GrowCompetitors(&own, listener, report, nullptr);
    }
    if (listener != nullptr) {
        report.IncreaseNumberOfNodes();
        listener->Progress(&report);
    }
    return result;
}

} // namespace cart_800
