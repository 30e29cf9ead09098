/*
 * Feeds records to the growers as doubles, one value per metadata column, encoding each as it is
 * read. TiaExternalIterator reads the host's variant records, and TiaCacheIterator reads a binary
 * file of doubles; both send their values through TiaIterator::Encode, where the column's state
 * decides how the encoder is used. Both keep the first nonzero reason to stop in an atomic, so
 * that a cancel from another thread is not overwritten by the source's answer.
 */
#include "treeinput/TiaIterators.h"

#include <cstdio>

#include "treecommon/SystemMissing.h"
#include "treeinput/MetadataUtils.h"
#include "treeinput/SortedMapEncoder.h"
#include "treeinput/TreeInputStatus.h"
#include "treeutil/BinFileIterator.h"

namespace tia {

// Looks up the variables once, so that reading a record needs no search. The pointers lead into
// the metadata, which must outlive the iterator. Encoders are not stored here: Encode asks the
// variable each time and so sees one attached later.
void TiaIterator::CollectVariables() {
    const int n = MetadataUtils::GetNumColumns(*fpMetadata);
    fvVariables.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) fvVariables[static_cast<std::size_t>(i)] = MetadataUtils::FindVariable(*fpMetadata, i);
}

// Without an encoder the number passes through, and an empty value becomes the system-missing
// value. With force set the column state is ignored and the encoder is used directly, so reading
// test records adds nothing to a growing map.
double TiaIterator::Encode(const mdt_800::Variable& variable, const mdt_800::Variant& value, int column,
                           bool force) const {
    const mdt_800::Encoder* encoder = variable.GetEncoding();
    if (encoder == nullptr) {
        return value.GetType() == mdt_800::Variant::kNone ? systemMissingValue() : static_cast<double>(value);
    }
    // A number equal to the system-missing value is missing, whatever its type.
    static const mdt_800::Variant kNoValue;
    const bool missing = static_cast<double>(value) == systemMissingValue();
    const mdt_800::Variant& v = missing ? kNoValue : value;
    if (force) return encoder->Encode(v);
    // A column outside the state list counts as raw.
    const char state = column >= 0 && static_cast<std::size_t>(column) < fpStates->size()
                           ? (*fpStates)[static_cast<std::size_t>(column)]
                           : static_cast<char>(kColumnRaw);
    switch (state) {
    case kColumnRaw:
        return static_cast<double>(value);
    case kColumnEncoded:
        return encoder->Encode(v);
    case kColumnGrowingMap: {
        // The map grows while the pass (or the grower, when no pass is run) reads the host.
        auto* map = dynamic_cast<mdt_800::MapEncoder*>(const_cast<mdt_800::Encoder*>(encoder));
        return map != nullptr ? map->AddMapping(v) : encoder->Encode(v);
    }
    case kColumnIntermediate: {
        const auto* sorted = dynamic_cast<const SortedMapEncoder*>(encoder);
        // The value read is already a code from the first map, not a category; the sorted encoder
        // translates it to the final code.
        return sorted != nullptr ? sorted->EncodeIntermediate(static_cast<double>(v)) : encoder->Encode(v);
    }
    default:
        return 0.0;
    }
}

TiaExternalIterator::TiaExternalIterator(VariantIterator& host, const mdt_800::ModelMetadata& metadata,
                                         const std::vector<char>& states, int mode)
    : TiaIterator(metadata, states), fpHost(&host), fMode(mode) {
    CollectVariables();
    fvValues.assign(fvVariables.size(), 0.0);
    // The record uses the storage of fvValues, so the vector must not be resized after this.
    fRecord.Borrow(fvValues.data(), fvValues.size());
}

// A nonzero answer is stored, and later calls return it without asking the host again. NewPass
// clears it.
int TiaExternalIterator::HasMore() const {
    const int reason = fFailReason.load(std::memory_order_acquire);
    if (reason != 0) return reason;
    const int answer = fpHost->HasMore();
    // A cancel stored meanwhile wins over the host's answer.
    int expected = 0;
    fFailReason.compare_exchange_strong(expected, answer, std::memory_order_acq_rel);
    return fFailReason.load(std::memory_order_acquire);
}

// Each call overwrites the same record, so a caller that needs earlier values must copy them. Null
// means that the host had no record or that its size was refused; GetFailReason tells the latter.
DoubleRecord* TiaExternalIterator::Next() {
    VariantRecord* host = fpHost->Next();
    if (host == nullptr) return nullptr;
    if (host->GetSize() != fvValues.size()) {
        // Encoding past the end of a short record, or dropping columns of a long one, would feed
        // the grower values that belong to no column: the record is refused and reading ends.
        int expected = 0;
        fFailReason.compare_exchange_strong(expected, kFailRecordSize, std::memory_order_acq_rel);
        return nullptr;
    }
    const bool force = fMode == kTest;
    for (std::size_t i = 0; i < fvValues.size(); ++i) {
        fvValues[i] = Encode(*fvVariables[i], (*host)[i], static_cast<int>(i), force);
    }
    return &fRecord;
}

int TiaExternalIterator::GetFailReason() const {
    const int reason = fFailReason.load(std::memory_order_acquire);
    return reason != 0 ? reason : fpHost->GetFailReason();
}

// Works only if the host's iterator supports several passes. An exception from the host counts as
// a refusal, and the stored reason is cleared only once the host has restarted.
bool TiaExternalIterator::NewPass() {
    auto* multi = dynamic_cast<AkTree_800::AMultiPassIterator<VariantRecord>*>(fpHost);
    if (multi == nullptr) return false;
    try {
        if (!multi->NewPass()) return false;
    } catch (...) {
        return false;
    }
    fFailReason.store(0, std::memory_order_release);
    return true;
}

TiaCacheIterator::TiaCacheIterator(const std::string& fileName, const mdt_800::ModelMetadata& metadata,
                                   const std::vector<char>& states, const AkTree_800::EnvironmentSettings& env,
                                   int seqId)
    : TiaIterator(metadata, states), fFileName(fileName), fOnDisk(!env.HasHostStorage()) {
    CollectVariables();
    fpFile = std::make_unique<skg_800::BinFileIterator>(fileName.c_str(), static_cast<int>(fvVariables.size()), env,
                                                        seqId);
}

TiaCacheIterator::~TiaCacheIterator() {
    // The file is closed before it is removed, because some platforms refuse to delete an open
    // file.
    fpFile.reset();
    if (fOnDisk && !fFileName.empty()) std::remove(fFileName.c_str());
}

int TiaCacheIterator::HasMore() const {
    const int reason = fFailReason.load(std::memory_order_acquire);
    if (reason != 0) return reason;
    const int answer = fpFile->HasMore();
    int expected = 0;
    fFailReason.compare_exchange_strong(expected, answer, std::memory_order_acq_rel);
    return fFailReason.load(std::memory_order_acquire);
}

// Encodes in place, in the file iterator's own record, so no second buffer is needed.
DoubleRecord* TiaCacheIterator::Next() {
    DoubleRecord* record = fpFile->Next();
    if (record == nullptr) return nullptr;
    const std::size_t n = std::min(record->GetSize(), fvVariables.size());
    for (std::size_t i = 0; i < n; ++i) {
        (*record)[i] = Encode(*fvVariables[i], mdt_800::Variant((*record)[i]), static_cast<int>(i), false);
    }
    return record;
}

} // namespace tia
