/*
 * Sets up the cached views of the training data and checks the records meant for them.
 * CreateCacheManagers turns the settings into view templates and builds a root NodeDataSource from
 * them, with a second set for CART cross-validation; the object owns the templates until its
 * destructor runs. IncrementMap packs raw integers into one-byte codes. Of the two record checks,
 * InputRecordValidator reads the settings on each call, while InputRecordChecker copies what it
 * needs at construction so that Check touches no settings.
 */
#include "treecache/CacheData.h"

#include <cmath>
#include <stdexcept>

#include "treecache/AlgSettingsUtil.h"

namespace statcom_800 {

using skg_800::NodeDataSource;
using skg_800::ViewTemplate;

namespace {

void DeleteAll(std::vector<ViewTemplate*>& list) {
    for (ViewTemplate* t : list) delete t;
    list.clear();
}

NodeDataSource* MakeRoot(const std::vector<ViewTemplate*>& templates, const tree_800::CoreSettings& core,
                         AkTree_800::EnvironmentSettings& env) {
    std::vector<const ViewTemplate*> list(templates.begin(), templates.end());
    return new NodeDataSource(list, core.GetNumPredictors(), core.GetFreqWeightFlag(), core.GetCaseWeightFlag(),
                              env);
}

bool IsWhole(double v) { return std::isfinite(v) && v == std::floor(v); }

} // namespace

// The main root is deleted only while fRootDeletionAllowed is set; otherwise its deletion is left
// to whoever holds it.
CacheData::~CacheData() {
    DeleteAll(fTemplates);
    DeleteAll(fCVTemplates);
    if (fRootDeletionAllowed) delete fpRoot;
    delete fpCVRoot;
}

std::vector<ViewTemplate*> CacheData::CreateViewTemplates(const tree_800::AlgSettings& settings, bool forCV) const {
    std::vector<ViewTemplate*> out;
    ViewTemplate* t = CreateTemplate(settings.GetCoreSettings(), forCV ? 9u : 1u, -1);
    if (t != nullptr) {
        t->SetIndex(0);
        out.push_back(t);
    }
    return out;
}

// Orders the columns as id, target, predictors, frequency weight, case weight. Predictor i gets
// code i + 1 because the target holds index 0 of the input record. With an id, two predictors and
// both weights the codes are -1, 0, 1, 2, -2, -3. The result is null when no predictor passes the
// mode's filters; otherwise the caller owns it and sets its index, which starts at -1.
ViewTemplate* CacheData::CreateTemplate(const tree_800::CoreSettings& core, unsigned mode, int p) const {
    int first = 0;
    int last = core.GetNumPredictors();
    if (mode == kSinglePredictor) {
        first = p;
        last = p + 1;
        if (p < 0 || p >= core.GetNumPredictors()) return nullptr;
    }
    std::vector<int> codes;
    bool taken = false;
    for (int i = first; i < last; ++i) {
        const bool nominal = core.GetPredictorSettings(i)->GetMeasureLevel() == global_800::kNominal;
        if (!(mode & kAllPredictors)) {
            if (!nominal && (mode & kNoOrdered)) continue;
            if (nominal && (mode & kNoNominal)) continue;
        }
        // The id and target go in with the first accepted predictor, so they directly precede the
        // predictors, as Observation::GetPredictorValues expects.
        if (!taken) {
            if (!(mode & kNoId)) codes.push_back(ViewTemplate::kRecordId);
            codes.push_back(ViewTemplate::kTarget);
            taken = true;
        }
        codes.push_back(i + 1);
    }
    if (!taken) return nullptr;
    if (core.GetFreqWeightFlag()) codes.push_back(ViewTemplate::kFreqWeight);
    if (core.GetCaseWeightFlag()) codes.push_back(ViewTemplate::kCaseWeight);
    // In a single-predictor view the id is column 0, the target 1 and the predictor 2, hence the
    // sort column 2.
    return new ViewTemplate(codes, mode == kSinglePredictor ? 2 : -1, -1);
}

void CacheData::CreateCacheManagers(const tree_800::AlgSettings& settings, AkTree_800::EnvironmentSettings& env) {
    const tree_800::CoreSettings& core = settings.GetCoreSettings();
    fTemplates = CreateViewTemplates(settings, false);
    fpRoot = MakeRoot(fTemplates, core, env);
    if (settings.GetValidationSpec().GetValidationType() == tree_800::kValidationCross &&
        settings.GetAlgorithmType() <= tree_800::kCartClassification) {
        // The qualified call uses this class's own version even if a derived class overrides it
        // for the main root.
        fCVTemplates = CacheData::CreateViewTemplates(settings, true);
        fpCVRoot = MakeRoot(fCVTemplates, core, env);
    }
}

void CacheData::ClearCrossValidation() {
    delete fpCVRoot;
    fpCVRoot = nullptr;
}

void CacheData::Clear(std::vector<const ViewTemplate*>* list) {
    if (list == nullptr) return;
    for (const ViewTemplate*& t : *list) {
        delete t;
        t = nullptr;
    }
}

// Codes are handed out in order of first appearance and a known value keeps its code: 7, 3, 7
// gives 0, 1, 0. The 257th distinct value throws, since a code must fit in one byte.
unsigned char IncrementMap::EncodeValue(int v) {
    auto it = fMap.find(v);
    if (it != fMap.end()) return it->second;
    if (fNext > 255) throw std::length_error("IncrementMap: more than 256 values");
    const unsigned char code = static_cast<unsigned char>(fNext++);
    fMap.emplace(v, code);
    return code;
}

bool IncrementMap::GetEncoding(int v, unsigned char& code) const {
    auto it = fMap.find(v);
    if (it == fMap.end()) return false;
    code = it->second;
    return true;
}

// An unknown code also gives 0, which the caller can't tell from a raw value of 0.
int IncrementMap::GetRawValue(unsigned char code) const {
    for (const auto& entry : fMap) {
        if (entry.second == code) return entry.first;
    }
    return 0;
}

std::vector<int> IncrementMap::GetAllRawValues() const {
    std::vector<int> out(fMap.size());
    // The code serves as the index, which relies on codes running from 0 without gaps.
    for (const auto& entry : fMap) out[entry.second] = entry.first;
    return out;
}

std::vector<int> IncrementMap::GetAllRawValuesSorted() const {
    std::vector<int> out;
    for (const auto& entry : fMap) out.push_back(entry.first);
    return out;
}

bool InputRecordValidator::ValidateTarget(const tree_800::AlgSettings& s, double v) {
    if (v == s.GetCoreSettings().GetTargetSettings()->GetMissingValueCode()) return false;
    switch (s.GetAlgorithmType()) {
    case tree_800::kCartClassification:
    case tree_800::kChaidClassification:
    case tree_800::kQuest: return IsWhole(v) && v >= 0;
    default: return true;
    }
}

bool InputRecordValidator::ValidateFreqWeight(double v) { return v >= 1 && IsWhole(v); }

bool InputRecordValidator::ValidateCaseWeight(double v) { return v > 0; }

// Returns 0 for a usable value, 1 for a missing one and 2 for an invalid one. Nominal predictors,
// and under CHAID the ordered ones too, must hold whole numbers from 0 up, so 2.5 in an ordered
// predictor passes under CART but not under CHAID.
int InputRecordValidator::ValidatePredictor(tree_800::AlgorithmType type, const tree_800::VariableSettings& var,
                                            double v) {
    if (v == var.GetMissingValueCode()) return 1;
    const bool ordered = var.GetMeasureLevel() != global_800::kNominal;
    const bool chaid = type == tree_800::kChaidRegression || type == tree_800::kChaidClassification;
    if (ordered && !chaid) return 0;
    return IsWhole(v) && v >= 0 ? 0 : 2;
}

// The record holds the target, n predictors, then the weights in use. With n = 3 and both weights
// it needs 6 values, the frequency weight at 4 and the case weight at 5; without a frequency
// weight the case weight moves to 4. A record whose predictors are all missing is rejected.
bool InputRecordValidator::ValidateRecord(const tree_800::AlgSettings& s, const AkTree_800::TRecord<double>& r) {
    const tree_800::CoreSettings& core = s.GetCoreSettings();
    const int n = core.GetNumPredictors();
    const bool fw = core.GetFreqWeightFlag();
    const bool cw = core.GetCaseWeightFlag();
    const std::size_t needed = static_cast<std::size_t>(n) + 1 + (fw ? 1 : 0) + (cw ? 1 : 0);
    if (n <= 0 || r.GetSize() < needed) return false;
    if (!ValidateTarget(s, r[0])) return false;
    if (fw && !ValidateFreqWeight(r[static_cast<std::size_t>(n) + 1])) return false;
    if (cw && !ValidateCaseWeight(r[static_cast<std::size_t>(n) + (fw ? 2 : 1)])) return false;
    bool anyPresent = false;
    for (int j = 0; j < n; ++j) {
        const int result = ValidatePredictor(s.GetAlgorithmType(), *core.GetPredictorSettings(j),
                                             r[static_cast<std::size_t>(j) + 1]);
        if (result == 2) return false;
        if (result == 0) anyPresent = true;
    }
    return anyPresent;
}

// A negative maxCategory turns off the upper limit, and nominal predictors are then checked just
// for whole numbers from 0 up.
InputRecordChecker::InputRecordChecker(const tree_800::AlgSettings& s, double maxCategory) : fMaxCategory(maxCategory) {
    const tree_800::CoreSettings& core = s.GetCoreSettings();
    const int n = core.GetNumPredictors();
    fFreq = core.GetFreqWeightFlag();
    fCase = core.GetCaseWeightFlag();
    fNeeded = static_cast<std::size_t>(n > 0 ? n : 0) + 1 + (fFreq ? 1 : 0) + (fCase ? 1 : 0);
    fFreqAt = static_cast<std::size_t>(n > 0 ? n : 0) + 1;
    fCaseAt = fFreqAt + (fFreq ? 1 : 0);
    fTargetMissing = core.GetTargetSettings()->GetMissingValueCode();
    const tree_800::AlgorithmType type = s.GetAlgorithmType();
    fWholeTarget = type == tree_800::kCartClassification || type == tree_800::kChaidClassification ||
                   type == tree_800::kQuest;
    const bool chaid = type == tree_800::kChaidRegression || type == tree_800::kChaidClassification;
    fColumns.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
    for (int j = 0; j < n; ++j) {
        const tree_800::VariableSettings& var = *core.GetPredictorSettings(j);
        const bool nominal = var.GetMeasureLevel() == global_800::kNominal;
        Kind kind = kAnyValue;
        if (nominal && maxCategory >= 0) {
            kind = kCategoryCode;
        } else if (nominal || chaid) {
            kind = kWholeValue;
        }
        fColumns.push_back({var.GetMissingValueCode(), kind});
    }
}

// Applies the same tests as InputRecordValidator::ValidateRecord plus the category limit, so a
// rule changed in one place must be changed in the other.
bool InputRecordChecker::Check(const AkTree_800::TRecord<double>& r) const {
    if (fColumns.empty() || r.GetSize() < fNeeded) return false;
    const double target = r[0];
    if (target == fTargetMissing || (fWholeTarget && !(IsWhole(target) && target >= 0))) return false;
    if (fFreq && !InputRecordValidator::ValidateFreqWeight(r[fFreqAt])) return false;
    if (fCase && !InputRecordValidator::ValidateCaseWeight(r[fCaseAt])) return false;
    bool anyPresent = false;
    const std::size_t n = fColumns.size();
    for (std::size_t j = 0; j < n; ++j) {
        const Column& c = fColumns[j];
        const double v = r[j + 1];
        if (v == c.fMissing) continue;
        if (c.fKind != kAnyValue) {
            if (!(IsWhole(v) && v >= 0)) return false;
            if (c.fKind == kCategoryCode && !(v <= fMaxCategory)) return false;
        }
        anyPresent = true;
    }
    return anyPresent;
}

} // namespace statcom_800
