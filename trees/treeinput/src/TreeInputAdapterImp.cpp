/*
 * Prepares a host's records for one tree grower and creates that grower's algorithm. ApplyEncoder
 * notes the wanted encoders per column, CreateAlgSettings fills the settings from the metadata,
 * and CreateTreeAlgorithm runs the encoding pass, fits the settings to the encoders and builds the
 * tree over the training iterator. DoTestSampleValidation then works on that tree. Cancel may come
 * from another thread, so the cancel state is atomic and fpTree and fpTrain are replaced under
 * fCancelMutex. When the pass fails or is cancelled, Clear gives up the environment, and the
 * adapter builds no tree after that.
 */
#include "treeinput/TreeInputAdapterImp.h"

#include <filesystem>
#include <system_error>

#include "GrowerFactories.h"
#include "treecommon/SystemMissing.h"
#include "treecache/Canceler.h"
#include "treecommon/TreeStatusCodes.h"
#include "treeinput/MetadataUtils.h"
#include "treeinput/TreeInputStatus.h"
#include "treemeta/MapEncoder.h"
#include "treeutil/SkUtils.h"
#include "treeutil/SkUtilsException.h"

namespace tia {

const char* const TEMP_FILE_PREFIX = "tia";
const char* const UNSORTED_FILE_EXT = "tns";
const char* const SORTED_FILE_EXT = "tsr";

namespace {

using AkTree_800::AkStatus;
namespace codes = TreeInputStatus;

namespace tree_codes = AkTree_800::TreeStatusCodes;
using skg_800::Canceler;

AkStatus Error(long code) { return AkStatus(code, false); }

// The target level each algorithm type requires.
bool TargetSuits(int type, global_800::MeasurementLevel level) {
    switch (type) {
    case tree_800::kCartRegression:
    case tree_800::kChaidRegression:
        return level == global_800::kContinuous;
    case tree_800::kCartClassification:
    case tree_800::kChaidClassification:
        return level != global_800::kContinuous;
    case tree_800::kQuest:
        return level == global_800::kNominal;
    default:
        return false;
    }
}

} // namespace

EncoderSpec::EncoderSpec(const EncoderSpec& other) { *this = other; }

// Makes a deep copy, so each spec owns its binning and missing values. The self-assignment test
// must come before Clear, which would otherwise wipe the source.
EncoderSpec& EncoderSpec::operator=(const EncoderSpec& other) {
    if (this == &other) return *this;
    Clear();
    fType = other.fType;
    fMapSpec = other.fMapSpec;
    if (other.fpBinning != nullptr) fpBinning = std::make_unique<BinningSpecImp>(*other.fpBinning);
    if (other.fpMissing != nullptr) fpMissing.reset(other.fpMissing->Clone());
    return *this;
}

// Clearing first drops what an earlier Set left, so a spec never holds a mapping and a binning
// together. The missing values are cloned and the caller keeps its own; null means none.
void EncoderSpec::Set(const MapSpec& spec, const mdt_800::MissingValues* missing) {
    Clear();
    fType = kMapping;
    fMapSpec = spec;
    if (missing != nullptr) fpMissing.reset(missing->Clone());
}

void EncoderSpec::Set(const BinningSpecImp& spec, const mdt_800::MissingValues* missing) {
    Clear();
    fType = kBinning;
    fpBinning = std::make_unique<BinningSpecImp>(spec);
    if (missing != nullptr) fpMissing.reset(missing->Clone());
}

void EncoderSpec::Clear() {
    fType = kNone;
    fMapSpec = MapSpec();
    fpBinning.reset();
    fpMissing.reset();
}

TreeInputAdapter* TreeInputAdapterFactory::CreateTreeInputAdapter(const mdt_800::ModelMetadata& metadata,
                                                                  tree_800::AlgorithmType type,
                                                                  const AkTree_800::EnvironmentSettings* env) {
    return new TreeInputAdapterImp(metadata, type, env);
}

// The metadata is copied and the environment cloned, so the host's objects stay unchanged when
// encoders or a temporary directory are added. fvSpecs and fvStates have one entry per column in
// MetadataUtils order: a target, two predictors and one weight make four.
TreeInputAdapterImp::TreeInputAdapterImp(const mdt_800::ModelMetadata& metadata, tree_800::AlgorithmType type,
                                         const AkTree_800::EnvironmentSettings* env)
    : fMetadata(metadata), fAlgorithmType(type),
      fpEnv(env != nullptr ? env->Clone() : new AkTree_800::EnvironmentSettings()) {
    const std::size_t n = static_cast<std::size_t>(MetadataUtils::GetNumColumns(fMetadata));
    fvSpecs.resize(n);
    fvStates.assign(n, kColumnRaw);
    const char* dir = fpEnv->GetTempDirectory();
    if (dir == nullptr || *dir == '\0') {
        // Without a temporary directory of the host's the system's own is used, never the
        // process's working folder, which may be shared, small or not writable.
        std::error_code ec;
        // This overload reports failure through ec instead of throwing; on failure the environment
        // keeps its empty directory.
        const std::filesystem::path system = std::filesystem::temp_directory_path(ec);
        if (!ec && !system.empty()) fpEnv->SetCPTempDirectory(system.string().c_str());
    }
}

TreeInputAdapterImp::~TreeInputAdapterImp() { Clear(true); }

void TreeInputAdapterImp::RequestCancel(int state, int type) {
    // The type is stored before the state, so a thread that sees a nonzero state does not read the
    // type from before the request.
    fCancelType.store(type);
    fCancelState.store(state);
}

// Records the request first, then passes it to the tree and iterator that exist. One still being
// made misses these calls, and SetTraining or CreateTreeAlgorithm passes the request on when
// installing it. The lock keeps both objects alive during the calls.
void TreeInputAdapterImp::Cancel() {
    RequestCancel(1, Canceler::kUser);
    std::lock_guard<std::mutex> lock(fCancelMutex);
    if (fpTree != nullptr) fpTree->Cancel();
    if (fpTrain != nullptr) fpTrain->CancelIteration();
}

// State 0 means no cancel, 1 a request and 2 a request noticed here. In state 0 the host's query
// object, if set, is polled, and a positive answer becomes a user cancel. Nothing here returns the
// state to 0, so the next check fails too.
bool TreeInputAdapterImp::ContinueAfterCancelCheck() {
    if (fCancelState.load() == 0) {
        AkCommon_820::AkQueryCancel* query = fpQueryCancel.load();
        if (query == nullptr || !query->GetCancel()) return true;
        RequestCancel(1, Canceler::kUser);
    }
    int requested = 1;
    fCancelState.compare_exchange_strong(requested, 2);
    return false;
}

// Returns 0 for a usable variable, otherwise the first code that applies. An unknown level is
// refused for any storage; the tests after the storage check concern strings only. A nominal
// string predictor passes, while an ordinal one passes only if it already has an encoder.
int TreeInputAdapterImp::CheckConsistency_Variable(const mdt_800::Variable& variable, bool isWeight) {
    const global_800::MeasurementLevel level = variable.GetMeasurementLevel();
    if (level == global_800::kUnknown) return static_cast<int>(codes::kUnknownLevel);
    if (variable.GetStorageType() != global_800::kStringStorage) return 0;
    if (isWeight) return static_cast<int>(codes::kStringWeight);
    if (level == global_800::kContinuous) return static_cast<int>(codes::kContinuousString);
    if (level == global_800::kOrdinal && variable.GetEncoding() == nullptr) {
        return static_cast<int>(codes::kOrdinalStringNoEncoder);
    }
    return 0;
}

// Stops at the first nonzero code, in the order target, predictors, weights, so the host learns of
// one problem at a time.
int TreeInputAdapterImp::CheckConsistency_Metadata() const {
    int code = CheckConsistency_Variable(fMetadata.GetTarget(), false);
    for (std::size_t i = 0; code == 0 && i < fMetadata.GetPredictors().size(); ++i) {
        code = CheckConsistency_Variable(fMetadata.GetPredictors()[i], false);
    }
    if (code == 0 && fMetadata.GetFreqWeight() != nullptr) code = CheckConsistency_Variable(*fMetadata.GetFreqWeight(), true);
    if (code == 0 && fMetadata.GetCaseWeight() != nullptr) code = CheckConsistency_Variable(*fMetadata.GetCaseWeight(), true);
    return code;
}

AkStatus TreeInputAdapterImp::CheckConsistency_AlgSettings() const {
    // Metadata errors come first, even when the settings already exist.
    const int code = CheckConsistency_Metadata();
    if (code != 0) return Error(code);
    if (fpAlgSettings != nullptr) return Error(tree_codes::kAlreadyDone);
    if (fMetadata.GetPredictors().empty()) return Error(codes::kNoPredictors);
    // Tested before the target level, since TargetSuits would report an unknown type as a level
    // mismatch.
    if (fAlgorithmType < 0 || fAlgorithmType > tree_800::kQuest) return Error(tree_codes::kSettingsRefused);
    if (!TargetSuits(fAlgorithmType, fMetadata.GetTarget().GetMeasurementLevel())) {
        return Error(codes::kTargetLevelMismatch);
    }
    return AkStatus();
}

AkStatus TreeInputAdapterImp::CreateAlgSettings() {
    const AkStatus check = CheckConsistency_AlgSettings();
    if (!check.IsOK()) return check;
    const GrowerFactory* factory = FindGrowerFactory(fAlgorithmType);
    // A grower this build cannot create is answered as an unusable algorithm type.
    if (factory == nullptr) return Error(tree_codes::kSettingsRefused);
    std::unique_ptr<tree_800::CoreSettings> core(factory->fCreateCoreSettings());
    if (core == nullptr) return AkStatus();
    // The core settings must be filled before the grower's settings are made from them; this
    // object is freed on return.
    fMetadata.Populate(core.get());
    fpAlgSettings.reset(factory->fCreateAlgSettings(*core));
    return AkStatus();
}

mdt_800::Variable* TreeInputAdapterImp::ColumnVariable(int column) {
    return MetadataUtils::FindMutableVariable(fMetadata, column);
}

// Only notes the request in fvSpecs; the variable gets no encoder here. Binning needs a continuous
// variable that has no encoder yet. Asking again for the same name replaces the earlier request,
// because Set clears first.
AkStatus TreeInputAdapterImp::ApplyEncoder(const BinningSpec& spec, const std::string& name,
                                           const mdt_800::MissingValues* missing) {
    const int column = MetadataUtils::FindVariablePos(fMetadata, name);
    if (column < 0) return Error(codes::kUnknownVariable);
    const mdt_800::Variable* variable = MetadataUtils::FindVariable(fMetadata, column);
    if (variable->GetMeasurementLevel() != global_800::kContinuous) return Error(codes::kEncoderLevelMismatch);
    if (variable->GetEncoding() != nullptr) return Error(codes::kEncoderExists);
    fvSpecs[static_cast<std::size_t>(column)].Set(*static_cast<const BinningSpecImp*>(spec), missing);
    return AkStatus();
}

// The counterpart for categories: any level except continuous is accepted.
AkStatus TreeInputAdapterImp::ApplyEncoder(const MapSpec& spec, const std::string& name,
                                           const mdt_800::MissingValues* missing) {
    const int column = MetadataUtils::FindVariablePos(fMetadata, name);
    if (column < 0) return Error(codes::kUnknownVariable);
    const mdt_800::Variable* variable = MetadataUtils::FindVariable(fMetadata, column);
    if (variable->GetMeasurementLevel() == global_800::kContinuous) return Error(codes::kEncoderLevelMismatch);
    if (variable->GetEncoding() != nullptr) return Error(codes::kEncoderExists);
    fvSpecs[static_cast<std::size_t>(column)].Set(spec, missing);
    return AkStatus();
}

void TreeInputAdapterImp::SetTraining(std::unique_ptr<TiaIterator> iterator) {
    // Declared outside the locked block so that the old iterator is destroyed after the lock is
    // released. Its destructor may delete a file, and Cancel should not wait for that.
    std::unique_ptr<TiaIterator> old;
    {
        std::lock_guard<std::mutex> lock(fCancelMutex);
        old = std::move(fpTrain);
        fpTrain = std::move(iterator);
        // A cancel asked for before the new iterator existed reaches it too.
        if (fpTrain != nullptr && fCancelState.load() != 0 && fCancelType.load() == Canceler::kUser) {
            fpTrain->CancelIteration();
        }
    }
}

// Builds the tree once; a second call keeps the existing tree and answers kAlreadyDone. The test
// iterator holds the host's testRecords by pointer, so they must stay alive as long as it is used.
AkStatus TreeInputAdapterImp::CreateTreeAlgorithm(VariantRecordIterator& records, VariantRecordIterator* testRecords) {
    if (fpTree != nullptr) return AkStatus(tree_codes::kAlreadyDone, true);
    // After a failed or cancelled pass the adapter has given up its environment: the host makes a
    // new adapter.
    if (fpEnv == nullptr) return Error(tree_codes::kCacheFailure);
    if (fpAlgSettings == nullptr) {
        // The pointer is tested as well as the status, because CreateAlgSettings also returns its
        // default status when the factory gives no core settings.
        if (!CreateAlgSettings().IsOK() || fpAlgSettings == nullptr) return Error(tree_codes::kCacheFailure);
    } else if (!ContinueAfterCancelCheck()) {
        return Error(tree_codes::kCacheFailure);
    }

    fpTest.reset();
    if (testRecords != nullptr) {
        // Can be made before the pass: test mode ignores the column states, and the encoder is
        // looked up for each value read.
        fpTest = std::make_unique<TiaExternalIterator>(*testRecords, fMetadata, fvStates, TiaExternalIterator::kTest);
    }
    try {
        RunEncodingPass(records);
    } catch (const skg_800::SkUtilsException&) {
        // Clear(false) keeps the settings but drops the environment, which makes later calls stop
        // at the fpEnv test above.
        Clear(false);
        return AkTree_800::GetErrorStatus(Canceler::kTempFile);
    }
    if (!ContinueAfterCancelCheck()) {
        // A temporary-file problem keeps its own status; the other cancel types are answered as
        // kCacheFailure.
        const int type = fCancelType.load();
        Clear(false);
        return type == Canceler::kTempFile ? AkTree_800::GetErrorStatus(Canceler::kTempFile) : Error(tree_codes::kCacheFailure);
    }

    tree_800::CoreSettings& core = fpAlgSettings->GetCoreSettings();
    // Predictor i is column i + 1, since column 0 is the target. The grower must know which number
    // stands for missing: the encoder's code, or the system-missing value for a column without an
    // encoder.
    for (int i = 0; i < core.GetNumPredictors(); ++i) {
        const mdt_800::Variable* variable = MetadataUtils::FindVariable(fMetadata, i + 1);
        const mdt_800::Encoder* encoder = variable != nullptr ? variable->GetEncoding() : nullptr;
        tree_800::VariableSettings* settings = core.GetPredictorSettings(i);
        if (settings != nullptr) {
            settings->SetMissingValueCode(encoder != nullptr ? encoder->EncodeMissingValues() : systemMissingValue());
        }
    }
    // The growers size their class tables by the target's number of values. After a pass the
    // target's map holds every class; without one it is still growing and the host's number
    // stands.
    const auto* targetMap = dynamic_cast<const mdt_800::MapEncoder*>(fMetadata.GetTarget().GetEncoding());
    tree_800::VariableSettings* target = core.GetTargetSettings();
    // A cache iterator as training source shows that a pass was run. The number is only raised:
    // with 3 values set and a next code of 5 it becomes 5, while 6 stays 6.
    if (targetMap != nullptr && target != nullptr && dynamic_cast<TiaCacheIterator*>(fpTrain.get()) != nullptr &&
        target->GetNumValues() < targetMap->GetNextCode()) {
        target->SetNumValues(targetMap->GetNextCode());
    }
    const GrowerFactory* factory = FindGrowerFactory(fAlgorithmType);
    std::unique_ptr<tree_800::TreeAlgorithm> tree(
        factory != nullptr ? factory->fCreateTree(*fpAlgSettings, *fpTrain, fpTest.get(), fpEnv.get()) : nullptr);
    if (tree == nullptr) return Error(tree_codes::kCacheFailure);
    tree->SetQueryCancel(fpQueryCancel.load());
    // Installing the tree and testing for a cancel under one lock leaves no gap: a Cancel call
    // either finds fpTree set or has already left its request for the test below.
    std::lock_guard<std::mutex> lock(fCancelMutex);
    fpTree = std::move(tree);
    if (fCancelState.load() != 0 && fCancelType.load() == Canceler::kUser) fpTree->Cancel();
    return AkStatus();
}

// Needs a tree with a root, so the tree must have been grown first. The wrapper lives only for
// this call, and null test records are passed on as null.
AkStatus TreeInputAdapterImp::DoTestSampleValidation(VariantRecordIterator* testRecords) {
    if (fpTree == nullptr || fpTree->GetRoot() == nullptr) return Error(tree_codes::kNoTree);
    std::unique_ptr<TiaExternalIterator> wrapper;
    if (testRecords != nullptr) {
        wrapper = std::make_unique<TiaExternalIterator>(*testRecords, fMetadata, fvStates, TiaExternalIterator::kTest);
    }
    return fpTree->DoTestSampleValidation(wrapper.get());
}

const AkTree_800::AkVersionImp& TreeInputAdapterImp::GetVersion() const {
    static const AkTree_800::AkVersionImp kVersion(0, 9, 0, 411, "Thu Jun 11 22:22:50 2015");
    return kVersion;
}

// Removal errors are ignored through ec, so a file that is already gone does no harm and the
// destructor, which comes here through Clear, does not throw for it.
void TreeInputAdapterImp::RemoveMadeFiles() {
    for (const std::string& name : fvMadeFiles) {
        std::error_code ec;
        std::filesystem::remove(name, ec);
    }
    fvMadeFiles.clear();
}

// The tree goes first because it was created with references to the iterators, settings and
// environment released after it. The lock keeps Cancel from calling a tree or iterator that is
// being destroyed. With all set the settings go too, as in the destructor.
void TreeInputAdapterImp::Clear(bool all) {
    {
        std::lock_guard<std::mutex> lock(fCancelMutex);
        fpTree.reset();
        fpTrain.reset();
    }
    fpTest.reset();
    // The cache iterator removed the main file when it went; whatever a failed pass left behind
    // (the main file, sorted files) goes now, then the folder.
    RemoveMadeFiles();
    if (!fTempFolder.empty()) {
        skg_800::RemoveFolder(fTempFolder);
        fTempFolder.clear();
    }
    if (all) fpAlgSettings.reset();
    fpEnv.reset();
}

} // namespace tia

namespace AkTree_800 {

// Translates a Canceler type into the status given to the host; a type not listed yields the
// default status.
AkStatus GetErrorStatus(int cancelType) {
    switch (cancelType) {
    case skg_800::Canceler::kUser:
        return AkStatus(TreeStatusCodes::kCancelled, false);
    case skg_800::Canceler::kFailure:
        return AkStatus(TreeStatusCodes::kCacheFailure, false);
    case skg_800::Canceler::kTempFile:
        return AkStatus(TreeStatusCodes::kTempFileFailure, false);
    default:
        return AkStatus();
    }
}

} // namespace AkTree_800
