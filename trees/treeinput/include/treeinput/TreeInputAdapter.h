#ifndef TREEINPUT_TREEINPUTADAPTER_H
#define TREEINPUT_TREEINPUTADAPTER_H

#include <memory>
#include <string>

#include "statbase/protocol/AkQueryCancel.h"
#include "treecommon/AIterator.h"
#include "treecommon/AkStatus.h"
#include "treecommon/AkVersionImp.h"
#include "treecommon/EnvironmentSettings.h"
#include "treecommon/Progress.h"
#include "treecommon/TRecord.h"
#include "treeinput/BinningSpec.h"
#include "treemeta/EncodingSets.h"
#include "treemeta/ModelMetadata.h"
#include "treesettings/AlgSettings.h"
#include "treesettings/TreeAlgorithm.h"
#include "treesettings/TreeTypes.h"

namespace tia {

// Names of the adapter's temporary files: prefix, main cache file, sorted binning file.
extern const char* const TEMP_FILE_PREFIX;
extern const char* const UNSORTED_FILE_EXT;
extern const char* const SORTED_FILE_EXT;

// A category-mapping request; the flag travels with the column's request and is not acted upon.
class MapSpec {
public:
    explicit MapSpec(bool allowAutomaticMapping = true) : fAllowAutomaticMapping(allowAutomaticMapping) {}
    bool GetAllowAutomaticMapping() const { return fAllowAutomaticMapping; }

private:
    bool fAllowAutomaticMapping;
};

// What was asked for one column: nothing (0), mapping (1) or binning (2), with its own copies of
// the mapping or binning request and of the missing values.
class EncoderSpec {
public:
    enum Type { kNone = 0, kMapping = 1, kBinning = 2 };

    EncoderSpec() = default;
    EncoderSpec(const MapSpec& spec, const mdt_800::MissingValues* missing) { Set(spec, missing); }
    EncoderSpec(const BinningSpecImp& spec, const mdt_800::MissingValues* missing) { Set(spec, missing); }
    EncoderSpec(const EncoderSpec& other);
    EncoderSpec& operator=(const EncoderSpec& other);
    ~EncoderSpec() = default;

    void Set(const MapSpec& spec, const mdt_800::MissingValues* missing);
    void Set(const BinningSpecImp& spec, const mdt_800::MissingValues* missing);
    void Clear();

    int GetType() const { return fType; }
    const MapSpec* GetMapSpec() const { return fType == kMapping ? &fMapSpec : nullptr; }
    const BinningSpecImp* GetBinningSpec() const { return fpBinning.get(); }
    BinningSpecImp* GetBinningSpec() { return fpBinning.get(); }
    const mdt_800::MissingValues* GetMissingValues() const { return fpMissing.get(); }

private:
    int fType = kNone;
    MapSpec fMapSpec;
    std::unique_ptr<BinningSpecImp> fpBinning;
    std::unique_ptr<mdt_800::MissingValues> fpMissing;
};

using VariantRecordIterator = AkTree_800::AIterator<AkTree_800::TRecord<mdt_800::Variant>>;

// The host's entry to tree growing: checks the fields against the algorithm, creates the
// grower's settings, encodes the host's records in one pass into a cache and creates the grower's
// tree algorithm over it.
class TreeInputAdapter {
public:
    virtual ~TreeInputAdapter() = default;
    virtual void SetProgress(AkTree_800::ProgressListener* listener) = 0;
    virtual void SetQueryCancel(AkCommon_820::AkQueryCancel* cancel) = 0;
    // May be called from another thread while CreateTreeAlgorithm runs.
    virtual void Cancel() = 0;
    virtual AkTree_800::AkStatus CreateAlgSettings() = 0;
    virtual tree_800::AlgSettings* GetAlgSettings() = 0;
    virtual const mdt_800::ModelMetadata& GetMetadata() const = 0;
    virtual AkTree_800::AkStatus CreateTreeAlgorithm(VariantRecordIterator& records, VariantRecordIterator* testRecords) = 0;
    virtual tree_800::TreeAlgorithm* GetTreeAlgorithm() = 0;
    virtual const tree_800::TreeAlgorithm* GetTreeAlgorithm() const = 0;
    virtual AkTree_800::AkStatus ApplyEncoder(const BinningSpec& spec, const std::string& name,
                                              const mdt_800::MissingValues* missing) = 0;
    virtual AkTree_800::AkStatus ApplyEncoder(const MapSpec& spec, const std::string& name,
                                              const mdt_800::MissingValues* missing) = 0;
    virtual AkTree_800::AkStatus DoTestSampleValidation(VariantRecordIterator* testRecords) = 0;
    virtual const AkTree_800::AkVersionImp& GetVersion() const = 0;
};

class TreeInputAdapterFactory {
public:
    // A new adapter (caller owns) over copies of the metadata and the environment.
    static TreeInputAdapter* CreateTreeInputAdapter(const mdt_800::ModelMetadata& metadata,
                                                    tree_800::AlgorithmType type,
                                                    const AkTree_800::EnvironmentSettings* env);
};

} // namespace tia

namespace AkTree_800 {
// The status of a cancel type: a host cancel is kCancelled, a failure kCacheFailure, a temporary
// file that failed to open kTempFileFailure, anything else OK.
AkStatus GetErrorStatus(int cancelType);
} // namespace AkTree_800

#endif
