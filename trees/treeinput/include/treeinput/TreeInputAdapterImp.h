#ifndef TREEINPUT_TREEINPUTADAPTERIMP_H
#define TREEINPUT_TREEINPUTADAPTERIMP_H

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "treeinput/TiaIterators.h"
#include "treeinput/TreeInputAdapter.h"

class TempFileStorage;

namespace tia {

class TreeInputAdapterImp : public TreeInputAdapter {
public:
    TreeInputAdapterImp(const mdt_800::ModelMetadata& metadata, tree_800::AlgorithmType type,
                        const AkTree_800::EnvironmentSettings* env);
    TreeInputAdapterImp(const TreeInputAdapterImp&) = delete;
    TreeInputAdapterImp& operator=(const TreeInputAdapterImp&) = delete;
    ~TreeInputAdapterImp() override;

    void SetProgress(AkTree_800::ProgressListener*) override {}
    void SetQueryCancel(AkCommon_820::AkQueryCancel* cancel) override { fpQueryCancel.store(cancel); }
    void Cancel() override;
    AkTree_800::AkStatus CreateAlgSettings() override;
    tree_800::AlgSettings* GetAlgSettings() override { return fpAlgSettings.get(); }
    const mdt_800::ModelMetadata& GetMetadata() const override { return fMetadata; }
    AkTree_800::AkStatus CreateTreeAlgorithm(VariantRecordIterator& records, VariantRecordIterator* testRecords) override;
    tree_800::TreeAlgorithm* GetTreeAlgorithm() override { return fpTree.get(); }
    const tree_800::TreeAlgorithm* GetTreeAlgorithm() const override { return fpTree.get(); }
    AkTree_800::AkStatus ApplyEncoder(const BinningSpec& spec, const std::string& name,
                                      const mdt_800::MissingValues* missing) override;
    AkTree_800::AkStatus ApplyEncoder(const MapSpec& spec, const std::string& name,
                                      const mdt_800::MissingValues* missing) override;
    AkTree_800::AkStatus DoTestSampleValidation(VariantRecordIterator* testRecords) override;
    const AkTree_800::AkVersionImp& GetVersion() const override;

    // The checks before the settings are made.
    static int CheckConsistency_Variable(const mdt_800::Variable& variable, bool isWeight);
    int CheckConsistency_Metadata() const;
    AkTree_800::AkStatus CheckConsistency_AlgSettings() const;
    // True to go on; false once a cancel was asked for (by the host's query or Cancel()).
    bool ContinueAfterCancelCheck();

    // The encoding pass over the training records (the whole of it, as CreateTreeAlgorithm runs
    // it): afterwards the training iterator reads the cache, or the host when no pass is needed.
    // Throws skg_800::SkUtilsException when a temporary file cannot be made.
    void RunEncodingPass(VariantRecordIterator& records);
    // The training records wrapped for the pass (the first step of RunEncodingPass).
    void SetTrainingRecords(VariantRecordIterator& records);
    void ApplyDefaultEncoders();
    bool CreateDefaultEncoders();
    // The main cache file and one finished binning view per binned column (null for the others).
    AkTree_800::AkStatus PopulateCacheFiles(std::vector<TempFileStorage*>& files);
    void PopulateEncoders();
    void SetBinningEncoder(const std::string& name, const std::vector<double>& cuts);
    int ComputeRecordSize(int column, int n) const;
    // Releases the tree algorithm and the iterators, removes the adapter's files and folder,
    // with `all` the settings too; the environment copy always.
    void Clear(bool all);

    // What tests and tools look at.
    const std::vector<char>& GetColumnStates() const { return fvStates; }
    const EncoderSpec& GetEncoderSpec(int column) const { return fvSpecs[static_cast<std::size_t>(column)]; }
    const std::string& GetTempFolder() const { return fTempFolder; }
    const std::string& GetCacheFileName() const { return fCacheName; }
    int GetCancelState() const { return fCancelState.load(); }
    int GetCancelType() const { return fCancelType.load(); }
    TiaIterator* GetTrainingIterator() const { return fpTrain.get(); }
    const AkTree_800::EnvironmentSettings* GetEnvironment() const { return fpEnv.get(); }

private:
    void CreateFinalMappingEncoder(int column);
    void CreateFinalBinningEncoder(int column, const std::string& viewName, int viewSeqId);
    std::vector<double> DoColumnBinning(const std::string& viewName, int recordColumns, const BinningSpecImp& spec,
                                        int viewSeqId);
    bool CreateDefaultEncoder_Discrete(int column);
    bool CreateDefaultEncoder_Continuous(int column);
    // A new temporary file name in the adapter's folder; on disk the file is made at once (no
    // existing file or link is ever reused) and remembered for removal.
    std::string MakeTempFile(const char* extension);
    void RemoveMadeFiles();
    void SetTraining(std::unique_ptr<TiaIterator> iterator);
    void RequestCancel(int state, int type);
    mdt_800::Variable* ColumnVariable(int column);

    mdt_800::ModelMetadata fMetadata;
    std::atomic<int> fCancelState{0};
    std::atomic<int> fCancelType{1000};
    std::atomic<AkCommon_820::AkQueryCancel*> fpQueryCancel{nullptr};
    int fAlgorithmType;
    std::unique_ptr<tree_800::AlgSettings> fpAlgSettings;
    std::unique_ptr<tree_800::TreeAlgorithm> fpTree;
    std::unique_ptr<AkTree_800::EnvironmentSettings> fpEnv;
    std::unique_ptr<TiaIterator> fpTrain;
    std::unique_ptr<TiaIterator> fpTest;
    std::vector<EncoderSpec> fvSpecs;
    std::vector<char> fvStates;
    std::string fTempFolder;
    std::string fCacheName;
    std::vector<std::string> fvMadeFiles;
    // Guards the tree algorithm and training iterator pointers between Cancel() on a host thread
    // and their creation or release on the adapter's thread.
    mutable std::mutex fCancelMutex;
};

} // namespace tia

#endif
