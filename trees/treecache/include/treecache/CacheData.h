#ifndef TREECACHE_CACHEDATA_H
#define TREECACHE_CACHEDATA_H

#include <map>
#include <vector>

#include "treecache/NodeDataSource.h"
#include "treecache/ViewTemplate.h"
#include "treecommon/EnvironmentSettings.h"
#include "treecommon/TRecord.h"
#include "treesettings/AlgSettings.h"

namespace statcom_800 {

// Which views the cache keeps for a tree algorithm, and the root data sources for learning and
// (C&RT cross-validation) for the folds. Growers derive it to ask for other views.
class CacheData {
public:
    // Template modes: flag bits, and the exact value 4 for a single sorted predictor view.
    static constexpr unsigned kAllPredictors = 1;
    static constexpr unsigned kNoOrdered = 2;
    static constexpr unsigned kNoNominal = 4;
    static constexpr unsigned kNoId = 8;
    static constexpr unsigned kSinglePredictor = 4;

    CacheData() = default;
    CacheData(const CacheData&) = delete;
    CacheData& operator=(const CacheData&) = delete;
    virtual ~CacheData();

    // New templates (caller owns) in view order; the base: one view of every predictor (no id
    // column for cross-validation), index 0.
    virtual std::vector<skg_800::ViewTemplate*> CreateViewTemplates(const tree_800::AlgSettings& settings,
                                                                    bool forCV) const;
    // A new template (caller owns), or null when no predictor is taken.
    skg_800::ViewTemplate* CreateTemplate(const tree_800::CoreSettings& core, unsigned mode, int p) const;
    // Builds the templates and the root data sources; cross-validation templates come from the
    // base CreateViewTemplates only.
    void CreateCacheManagers(const tree_800::AlgSettings& settings, AkTree_800::EnvironmentSettings& env);

    skg_800::NodeDataSource* GetRootNode() const { return fpRoot; }
    skg_800::NodeDataSource* GetCVRootNode() const { return fpCVRoot; }
    bool HasCrossValidation() const { return fpCVRoot != nullptr; }
    void ClearCrossValidation();
    // The root node has taken the root data source over.
    void DisallowNDSDeletion() { fRootDeletionAllowed = false; }
    const std::vector<skg_800::ViewTemplate*>& GetTemplates() const { return fTemplates; }
    const std::vector<skg_800::ViewTemplate*>& GetCVTemplates() const { return fCVTemplates; }

    static void Clear(std::vector<const skg_800::ViewTemplate*>* list);

private:
    skg_800::NodeDataSource* fpRoot = nullptr;
    skg_800::NodeDataSource* fpCVRoot = nullptr;
    bool fRootDeletionAllowed = true;
    std::vector<skg_800::ViewTemplate*> fTemplates;
    std::vector<skg_800::ViewTemplate*> fCVTemplates;
};

// Integer values coded 0, 1, 2, ... in first-seen order; at most 256 codes.
class IncrementMap {
public:
    // The value's code; a new value gets the next one. Throws std::length_error for a new value
    // when 256 values are coded.
    unsigned char EncodeValue(int v);
    bool GetEncoding(int v, unsigned char& code) const;
    // The value with that code, 0 when none.
    int GetRawValue(unsigned char code) const;
    unsigned char GetBiggestEncoding() const { return static_cast<unsigned char>(fNext - 1); }
    // The largest coded value; the map must not be empty.
    int GetBiggestRawValue() const { return fMap.rbegin()->first; }
    std::vector<int> GetAllRawValues() const;
    std::vector<int> GetAllRawValuesSorted() const;

private:
    std::map<int, unsigned char> fMap;
    unsigned fNext = 0;
};

// Checks of one input record (target, predictors, [frequency weight], [case weight]).
class InputRecordValidator {
public:
    static bool ValidateTarget(const tree_800::AlgSettings& s, double v);
    static bool ValidateFreqWeight(double v);
    static bool ValidateCaseWeight(double v);
    // 0 valid, 1 missing, 2 invalid.
    static int ValidatePredictor(tree_800::AlgorithmType type, const tree_800::VariableSettings& var, double v);
    // False also for a record shorter than the settings' columns.
    static bool ValidateRecord(const tree_800::AlgSettings& s, const AkTree_800::TRecord<double>& r);
};

// ValidateRecord with the settings read once, for a loop over many records: the result is the
// same for every record. maxCategory, when given, also refuses a nominal predictor's code above
// it. The settings must outlive the checker and stay unchanged while it is used.
class InputRecordChecker {
public:
    explicit InputRecordChecker(const tree_800::AlgSettings& s, double maxCategory = -1);
    bool Check(const AkTree_800::TRecord<double>& r) const;

private:
    // What a present value must be: anything, whole and not negative, or that and at most
    // the highest category code.
    enum Kind : unsigned char { kAnyValue, kWholeValue, kCategoryCode };
    struct Column {
        double fMissing;
        Kind fKind;
    };

    std::vector<Column> fColumns;
    std::size_t fNeeded = 0;
    std::size_t fFreqAt = 0;
    std::size_t fCaseAt = 0;
    double fTargetMissing = 0;
    double fMaxCategory = -1;
    bool fWholeTarget = false;
    bool fFreq = false;
    bool fCase = false;
};

} // namespace statcom_800

#endif
