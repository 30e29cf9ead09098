#ifndef TREEINPUT_TIAITERATORS_H
#define TREEINPUT_TIAITERATORS_H

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "treecommon/AIterator.h"
#include "treecommon/EnvironmentSettings.h"
#include "treecommon/TRecord.h"
#include "treemeta/ModelMetadata.h"
#include "treemeta/Variant.h"

namespace skg_800 {
class BinFileIterator;
}

namespace tia {

using VariantRecord = AkTree_800::TRecord<mdt_800::Variant>;
using VariantIterator = AkTree_800::AIterator<VariantRecord>;
using DoubleRecord = AkTree_800::TRecord<double>;

// How the adapter's iterators encode a column.
enum ColumnState : char {
    kColumnRaw = 0,           // the value as a double
    kColumnEncoded = 1,       // the variable's encoder
    kColumnGrowingMap = 2,    // the variable's map encoder, new values getting the next code
    kColumnIntermediate = 3,  // an intermediate map code turned into its sorted code
};

// The base of the adapter's iterators: the per-column encoding step, steered by the adapter's
// column states. The fail reason is atomic: the host may cancel from another thread while the
// grower or the encoding pass reads.
class TiaIterator : public AkTree_800::AMultiPassIterator<DoubleRecord> {
public:
    TiaIterator(const mdt_800::ModelMetadata& metadata, const std::vector<char>& states)
        : fpMetadata(&metadata), fpStates(&states) {}
    ~TiaIterator() override = default;

    int GetFailReason() const override { return fFailReason.load(std::memory_order_acquire); }
    bool NewPass() override { return false; }

    void CancelIteration() { fFailReason.store(2, std::memory_order_release); }
    // The code of a value of a column; with `force` the variable's encoder whatever the state.
    double Encode(const mdt_800::Variable& variable, const mdt_800::Variant& value, int column, bool force) const;

protected:
    const mdt_800::ModelMetadata* fpMetadata;
    const std::vector<char>* fpStates;
    std::vector<const mdt_800::Variable*> fvVariables;  // the variable of every column
    mutable std::atomic<int> fFailReason{0};

    void CollectVariables();
};

// The host's records encoded column by column; mode 0 training (by the column states), 1 test
// (every column with an encoder through its final encoder).
class TiaExternalIterator : public TiaIterator {
public:
    enum Mode { kTraining = 0, kTest = 1 };

    TiaExternalIterator(VariantIterator& host, const mdt_800::ModelMetadata& metadata,
                        const std::vector<char>& states, int mode);

    int HasMore() const override;
    // Null when the host has no record, or (fail reason 4) when its size is not the model's
    // number of columns.
    DoubleRecord* Next() override;
    int GetFailReason() const override;
    bool NewPass() override;

private:
    VariantIterator* fpHost;
    std::vector<double> fvValues;
    DoubleRecord fRecord;
    int fMode;
};

// The adapter's main cache file, its columns finished by the final encoders. The file is removed
// when the iterator is released.
class TiaCacheIterator : public TiaIterator {
public:
    TiaCacheIterator(const std::string& fileName, const mdt_800::ModelMetadata& metadata,
                     const std::vector<char>& states, const AkTree_800::EnvironmentSettings& env, int seqId);
    ~TiaCacheIterator() override;

    int HasMore() const override;
    DoubleRecord* Next() override;

private:
    std::string fFileName;
    std::unique_ptr<skg_800::BinFileIterator> fpFile;
    bool fOnDisk;
};

} // namespace tia

#endif
