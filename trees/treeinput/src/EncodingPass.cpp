/*
 * Encodes the host's training records in one pass and leaves the grower an iterator over the
 * result. Default requests are filled in first, then provisional encoders are set, and only an
 * ordinal mapping or a binning makes a cache necessary. The pass writes whole encoded records to
 * the main cache file and value and weight pairs to one view per binned column. Final encoders are
 * then built from the grown maps and the sorted views. The column states in fvStates steer both
 * stages: during the pass they say how to encode host values, afterwards how to finish cached
 * ones.
 */
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "bigsort/SortManager.h"
#include "treecommon/SystemMissing.h"
#include "treecache/Canceler.h"
#include "treecommon/TempFileStorage.h"
#include "treecommon/TreeStatusCodes.h"
#include "treeinput/MetadataUtils.h"
#include "treeinput/SortedMapEncoder.h"
#include "treeinput/TreeInputAdapterImp.h"
#include "treeinput/TreeInputStatus.h"
#include "treemeta/BinEncoder.h"
#include "treemeta/ContinuousEncoder.h"
#include "treemeta/MapEncoder.h"
#include "treeutil/BinFileIterator.h"
#include "treeutil/SkUtils.h"
#include "treeutil/SkViewSetManager.h"
#include "treeutil/TempFileStorageMgr.h"

namespace tia {

namespace {

using skg_800::Canceler;
constexpr long kTempFileFailed = AkTree_800::TreeStatusCodes::kTempFileFailure;

bool IsChaid(int type) { return type == tree_800::kChaidRegression || type == tree_800::kChaidClassification; }

// Owns the storage objects of a pass until they are released.
struct StorageList {
    // A reference to the pass's list, so whatever the slots hold at scope end is deleted,
    // including views put in later.
    std::vector<TempFileStorage*>& files;
    ~StorageList() {
        for (TempFileStorage*& f : files) {
            delete f;
            f = nullptr;
        }
    }
};

} // namespace

// The iterator keeps pointers to fMetadata and fvStates, so encoders and states set after this
// call still take effect in it.
void TreeInputAdapterImp::SetTrainingRecords(VariantRecordIterator& records) {
    SetTraining(std::make_unique<TiaExternalIterator>(records, fMetadata, fvStates, TiaExternalIterator::kTraining));
}

void TreeInputAdapterImp::RunEncodingPass(VariantRecordIterator& records) {
    SetTrainingRecords(records);
    PopulateEncoders();
}

void TreeInputAdapterImp::ApplyDefaultEncoders() {
    const int p = static_cast<int>(fMetadata.GetPredictors().size());
    // Stops at the last predictor: the weight columns get no default request.
    for (int column = 0; column <= p; ++column) {
        const mdt_800::Variable* variable = MetadataUtils::FindVariable(fMetadata, column);
        if (variable == nullptr || variable->GetEncoding() != nullptr ||
            fvSpecs[static_cast<std::size_t>(column)].GetType() != EncoderSpec::kNone) {
            continue;
        }
        const global_800::MeasurementLevel level = variable->GetMeasurementLevel();
        if (level == global_800::kContinuous) {
            // Only CHAID bins continuous predictors by default; a continuous target gets no
            // request.
            if (column > 0 && IsChaid(fAlgorithmType)) ApplyEncoder(BinningSpec(), variable->GetName(), nullptr);
        } else if (column == 0 || level == global_800::kNominal || level == global_800::kOrdinal ||
                   IsChaid(fAlgorithmType)) {
            ApplyEncoder(MapSpec(true), variable->GetName(), nullptr);
        }
    }
}

// Returns true when a pass is needed. Nominal codes in order of first appearance are already
// final, but ordinal codes must follow value order, which is known only once all values have been
// seen.
bool TreeInputAdapterImp::CreateDefaultEncoder_Discrete(int column) {
    mdt_800::Variable* variable = ColumnVariable(column);
    const EncoderSpec& spec = fvSpecs[static_cast<std::size_t>(column)];
    mdt_800::MapEncoder map(spec.GetMissingValues());
    variable->SetEncoding(&map);
    fvStates[static_cast<std::size_t>(column)] = kColumnGrowingMap;
    return variable->GetMeasurementLevel() == global_800::kOrdinal;
}

// Always asks for a pass, since cut values depend on the whole column. Without missing values the
// column state is left as it was.
bool TreeInputAdapterImp::CreateDefaultEncoder_Continuous(int column) {
    const EncoderSpec& spec = fvSpecs[static_cast<std::size_t>(column)];
    if (spec.GetMissingValues() != nullptr) {
        mdt_800::ContinuousEncoder encoder(*spec.GetMissingValues());
        ColumnVariable(column)->SetEncoding(&encoder);
        fvStates[static_cast<std::size_t>(column)] = kColumnEncoded;
    }
    return true;
}

bool TreeInputAdapterImp::CreateDefaultEncoders() {
    bool pass = false;
    const int n = static_cast<int>(fvStates.size());
    for (int column = 0; column < n; ++column) {
        const mdt_800::Variable* variable = MetadataUtils::FindVariable(fMetadata, column);
        if (variable == nullptr) continue;
        if (variable->GetEncoding() != nullptr) {
            fvStates[static_cast<std::size_t>(column)] = kColumnEncoded;
            continue;
        }
        switch (fvSpecs[static_cast<std::size_t>(column)].GetType()) {
        case EncoderSpec::kMapping:
            // The call stands left of the || so that it runs even when an earlier column has
            // already set pass.
            pass = CreateDefaultEncoder_Discrete(column) || pass;
            break;
        case EncoderSpec::kBinning:
            pass = CreateDefaultEncoder_Continuous(column) || pass;
            break;
        default:
            break;
        }
    }
    return pass;
}

std::string TreeInputAdapterImp::MakeTempFile(const char* extension) {
    // The adapter's own folder comes first, the environment's directory is the fallback. Under
    // host storage only a name is generated, and nothing is recorded for removal.
    const char* folder = !fTempFolder.empty() ? fTempFolder.c_str() : fpEnv->GetTempDirectory();
    if (fpEnv->HasHostStorage()) return skg_800::GenerateTempName(folder, TEMP_FILE_PREFIX, extension);
    std::string name = skg_800::CreateTempFile(folder, TEMP_FILE_PREFIX, extension);
    fvMadeFiles.push_back(name);
    return name;
}

void TreeInputAdapterImp::PopulateEncoders() {
    ApplyDefaultEncoders();
    if (!CreateDefaultEncoders()) return;  // the grower reads the host through the external iterator

    if (fTempFolder.empty() && !fpEnv->HasHostStorage()) {
        fTempFolder = skg_800::CreateTempSubDirectory(fpEnv->GetTempDirectory(), "atd");
    }
    std::vector<TempFileStorage*> files;
    StorageList owner{files};
    const AkTree_800::AkStatus status = PopulateCacheFiles(files);
    // Only a temporary file that failed to open comes back as this status. After a failed write or
    // a cancel the loop below still runs, and the mapping and binning steps make their own cancel
    // check.
    if (status.GetErrorCode() == kTempFileFailed) {
        RequestCancel(1, Canceler::kTempFile);
    } else {
        const int n = static_cast<int>(fvStates.size());
        for (int column = 0; column < n; ++column) {
            switch (fvSpecs[static_cast<std::size_t>(column)].GetType()) {
            case EncoderSpec::kMapping:
                CreateFinalMappingEncoder(column);
                break;
            case EncoderSpec::kBinning: {
                // Slot 0 is the main cache, so a column's view sits at column + 1.
                TempFileStorage* view = files[static_cast<std::size_t>(column) + 1];
                if (view != nullptr) CreateFinalBinningEncoder(column, view->GetFileName(), view->GetSeqId());
                break;
            }
            default:
                fvStates[static_cast<std::size_t>(column)] = kColumnRaw;  // the cached values are final
                break;
            }
        }
    }
    // The states now describe cached values, so the host iterator that shares them must not be
    // read any more.
    SetTraining(nullptr);
    if (status.GetErrorCode() != kTempFileFailed && ContinueAfterCancelCheck()) {
        // files[0] cannot be null here, because a missing storage object has already given
        // kTempFileFailed.
        SetTraining(std::make_unique<TiaCacheIterator>(fCacheName, fMetadata, fvStates, *fpEnv, files[0]->GetSeqId()));
        // The cache iterator removes the main file when it goes.
        if (!fvMadeFiles.empty() && fvMadeFiles.front() == fCacheName) fvMadeFiles.erase(fvMadeFiles.begin());
    } else {
        // No iterator will read the cache: it is a full copy of the host's data and goes at once.
        RemoveMadeFiles();
    }
}

// A negative column asks for the full record of n values; any other gives the size of a view
// record, the value plus the frequency weight when there is one.
int TreeInputAdapterImp::ComputeRecordSize(int column, int n) const {
    if (column < 0) return n;
    return fMetadata.GetFreqWeight() != nullptr ? 2 : 1;
}

// The returned status reports only a temporary file that could not be opened. Write failures,
// cancels and records of the wrong size are passed on through RequestCancel instead.
AkTree_800::AkStatus TreeInputAdapterImp::PopulateCacheFiles(std::vector<TempFileStorage*>& files) {
    const int n = static_cast<int>(fvStates.size());
    const int p = static_cast<int>(fMetadata.GetPredictors().size());
    // With 3 predictors the target is column 0, the predictors 1 to 3 and the frequency weight 4.
    const int freqColumn = fMetadata.GetFreqWeight() != nullptr ? p + 1 : -1;
    const int viewColumns = ComputeRecordSize(0, n);
    const int viewBytes = viewColumns * static_cast<int>(sizeof(double));
    files.assign(static_cast<std::size_t>(n) + 1, nullptr);

    std::vector<int> binned;  // binned columns, in view order
    std::vector<skg_800::ViewInfo> views;
    for (int column = 0; n >= 2 && column < n; ++column) {
        if (fvSpecs[static_cast<std::size_t>(column)].GetType() != EncoderSpec::kBinning) continue;
        binned.push_back(column);
        views.push_back(skg_800::ViewInfo{viewBytes, 0});
    }
    std::unique_ptr<skg_800::SkViewSetManager> viewSet;
    if (!views.empty()) viewSet = std::make_unique<skg_800::SkViewSetManager>(fpEnv->GetMemBufSize(), views, *fpEnv);

    AkTree_800::AkStatus status;
    // PopulateEncoders looks for this name at the front of fvMadeFiles, so it has to be made
    // before the sorted binning files.
    fCacheName = MakeTempFile(UNSORTED_FILE_EXT);
    files[0] = TempFileStorageMgr::instance().getObject(*fpEnv);
    if (files[0] == nullptr || !files[0]->Open(fCacheName, 1, fpEnv->GetCompressionLevel())) {
        status = AkTree_800::AkStatus(kTempFileFailed, false);
    }
    for (std::size_t v = 0; status.IsOK() && v < binned.size(); ++v) {
        files[static_cast<std::size_t>(binned[v]) + 1] =
            TempFileStorageMgr::instance().getObject(static_cast<int>(v), *viewSet,
                                                     viewSet->GetViewBuffer(static_cast<int>(v), viewBytes));
    }

    const int recordBytes = n * static_cast<int>(sizeof(double));
    while (status.IsOK() && fpTrain->HasMore() == 0) {
        AkTree_800::TRecord<double>* record = fpTrain->Next();
        if (record == nullptr) continue;
        const double* values = record->GetValues();
        if (files[0]->Write(reinterpret_cast<const char*>(values), recordBytes) != recordBytes) {
            RequestCancel(2, Canceler::kFailure);
            break;
        }
        if (!ContinueAfterCancelCheck()) break;
        const double weight = freqColumn >= 0 ? values[freqColumn] : 1.0;
        for (int column : binned) {
            // The spec must count the same values and weights as the view receives, because the
            // percentile ranks are divided by its total weight.
            fvSpecs[static_cast<std::size_t>(column)].GetBinningSpec()->UpdateColumnInfo(values[column], weight);
            // Both numbers are always filled in, but without a frequency weight viewBytes is 8 and
            // only the value is written.
            const double pair[2] = {values[column], weight};
            if (files[static_cast<std::size_t>(column) + 1]->Write(reinterpret_cast<const char*>(pair), viewBytes) !=
                viewBytes) {
                RequestCancel(1, Canceler::kFailure);
                break;
            }
        }
    }
    // A host record that does not fit the model ends the pass like a failed write.
    if (status.IsOK() && fpTrain->GetFailReason() == kFailRecordSize) RequestCancel(1, Canceler::kFailure);

    for (TempFileStorage* file : files) {
        if (file != nullptr) file->Close();
    }
    // The objects used for writing are closed and deleted before the finished views take over
    // their slots. Those views stay in use after viewSet is destroyed on return.
    for (int column : binned) {
        delete files[static_cast<std::size_t>(column) + 1];
        files[static_cast<std::size_t>(column) + 1] = nullptr;
    }
    if (status.IsOK()) {
        for (std::size_t v = 0; v < binned.size(); ++v) {
            files[static_cast<std::size_t>(binned[v]) + 1] = viewSet->GetFile(static_cast<int>(v));
        }
    }
    return status;
}

// Values first seen as 30, 10, 20 are cached as 0, 1, 2; the sorted encoder turns these codes into
// 2, 0, 1 when the cache is read. Other mapped columns were cached with their final codes and are
// read raw.
void TreeInputAdapterImp::CreateFinalMappingEncoder(int column) {
    if (!ContinueAfterCancelCheck()) return;
    mdt_800::Variable* variable = ColumnVariable(column);
    const auto* map = dynamic_cast<const mdt_800::MapEncoder*>(std::as_const(*variable).GetEncoding());
    if (variable->GetMeasurementLevel() == global_800::kOrdinal && map != nullptr) {
        SortedMapEncoder sorted(*map);
        variable->SetEncoding(&sorted);
        fvStates[static_cast<std::size_t>(column)] = kColumnIntermediate;
    } else {
        fvStates[static_cast<std::size_t>(column)] = kColumnRaw;
    }
}

void TreeInputAdapterImp::CreateFinalBinningEncoder(int column, const std::string& viewName, int viewSeqId) {
    const BinningSpecImp& spec = *fvSpecs[static_cast<std::size_t>(column)].GetBinningSpec();
    std::vector<double> cuts = DoColumnBinning(viewName, ComputeRecordSize(column, 0), spec, viewSeqId);
    // An empty list leaves the encoder and state from before the pass in place.
    if (cuts.empty()) return;
    // The last cut value closes the top bin and is no cut point.
    if (cuts.size() <= 2) {
        // One cut always remains: a lone cut is kept, and of two the first. Longer lists lose the
        // last, so 2, 4, 6, 8, DBL_MAX becomes 2, 4, 6, 8.
        cuts.resize(1);
    } else {
        cuts.pop_back();
    }
    SetBinningEncoder(ColumnVariable(column)->GetName(), cuts);
    // The cache still holds unbinned values, so the new encoder has to be applied at each read.
    fvStates[static_cast<std::size_t>(column)] = kColumnEncoded;
}

void TreeInputAdapterImp::SetBinningEncoder(const std::string& name, const std::vector<double>& cuts) {
    const int column = MetadataUtils::FindVariablePos(fMetadata, name);
    if (column < 0 || cuts.empty()) return;
    mdt_800::Variable* variable = ColumnVariable(column);
    const mdt_800::Encoder* current = std::as_const(*variable).GetEncoding();
    // The missing values are taken from the current encoder, so this must come before SetEncoding
    // replaces it.
    mdt_800::BinEncoder encoder(mdt_800::CutPoints(cuts), current != nullptr ? current->GetMissingValues() : nullptr);
    variable->SetEncoding(&encoder);
}

// Sorts the view by value into a temporary file and computes the cuts from that. An empty result
// means a cancel or a column without counted values.
std::vector<double> TreeInputAdapterImp::DoColumnBinning(const std::string& viewName, int recordColumns,
                                                         const BinningSpecImp& spec, int viewSeqId) {
    if (!ContinueAfterCancelCheck()) return {};
    const std::string sortedName = MakeTempFile(SORTED_FILE_EXT);
    const char* folder = !fTempFolder.empty() ? fTempFolder.c_str() : fpEnv->GetTempDirectory();
    SortManager sorter(fpEnv->GetNumExtSortTempFiles(), fpEnv->GetMemBufSize(), fpEnv->GetCompressionLevel(), folder,
                       viewName, sortedName, recordColumns * static_cast<int>(sizeof(double)), 0, *fpEnv, viewSeqId);
    const int sortedSeqId = sorter.Sort();
    std::vector<double> cuts;
    {
        // The inner scope ends the reader before its file is removed.
        skg_800::BinFileIterator sorted(sortedName.c_str(), recordColumns, *fpEnv, sortedSeqId);
        cuts = BinningAlg::DoBinning(spec, &sorted);
    }
    if (!fpEnv->HasHostStorage()) {
        std::error_code ec;
        // The error_code form keeps a failed removal from throwing and losing the computed cuts.
        std::filesystem::remove(sortedName, ec);
        for (auto it = fvMadeFiles.begin(); it != fvMadeFiles.end(); ++it) {
            if (*it == sortedName) {
                fvMadeFiles.erase(it);
                break;
            }
        }
    }
    return cuts;
}

} // namespace tia
