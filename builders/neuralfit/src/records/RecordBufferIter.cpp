/*
 * Keeps a bounded set of equally wide numeric records in memory and hands them out one at a time
 * in repeatable passes. Records are copied into slots, and the count held, the position of the
 * next record and a status steer the reading. Adding, reading, skipping and clearing move the
 * status between available and pass ended, while a failed buffer accepts and returns no records.
 * The binary and XML forms save these numbers along with the records held.
 */
#include "neuralfit/records/RecordBufferIter.h"

#include "neuralfit/common/NNBinaryIO.h"
#include "statbase/xml/SaveXML.h"

#include <algorithm>
#include <cstdint>
#include <new>

using AkCommon_820::Record;
using namespace AkNeural_820::NNBinaryIO;

namespace AkNeural_820 {

namespace {

const char kTag[] = "RBI";
const char kClassName[] = "RecordBufferIter";
const char kXMLFailure[] = "Error restoring AkNeural::RecordBufferIter from XML.\n";
constexpr int kFixedBytes = 3 + 5 * kIntBytes;
constexpr int kXMLDepth = 2;
constexpr int kMinXMLLine = 17;

// The saved sizes must agree: at most capacity records held, the current index inside them,
// a known status.
bool ShapeIsSound(int width, int capacity, int count, int index, int status) {
    return width >= 0 && capacity >= 0 && count >= 0 && count <= capacity && index >= 0 && index <= count &&
           (status == RecordBufferIter::kAvailable || status == RecordBufferIter::kPassEnded ||
            status == RecordBufferIter::kFailed);
}

} // namespace

// The buffer starts failed and becomes usable only once its slots exist. It then stands at
// kPassEnded, since there is nothing to hand out before the first AddRecord. A negative size
// leaves it failed, while a capacity of 0 is accepted.
RecordBufferIter::RecordBufferIter(int width, int capacity)
    : fCapacity(0), fCount(0), fIndCurRecord(0), fStatus(kFailed), fWidth(width < 0 ? 0 : width) {
    if (width >= 0 && capacity >= 0 && MakeSlots(width, capacity)) {
        fCapacity = capacity;
        fStatus = kPassEnded;
    }
}

RecordBufferIter::RecordBufferIter() : fCapacity(0), fCount(0), fIndCurRecord(0), fStatus(kFailed), fWidth(0) {}

// Builds the slots in a local vector and swaps them in when all are there, so fpBuffer never holds
// a partial set. If memory runs out, the old slots are dropped too, and the caller has to set the
// sizes and the status.
bool RecordBufferIter::MakeSlots(int width, int nSlots) {
    try {
        std::vector<Record> slots;
        slots.reserve(nSlots);
        for (int i = 0; i < nSlots; ++i) slots.emplace_back(width);
        fpBuffer.swap(slots);
        return true;
    } catch (const std::bad_alloc&) {
        fpBuffer.clear();
        return false;
    }
}

// Fits a record of another length to the slot: surplus values are cut off and absent ones become
// 0. A record of 3 values in a slot of 5 ends in two zeros, which also wipes what an earlier
// record left in a reused slot.
void RecordBufferIter::CopyInto(int slot, const Record& record) {
    Record& target = fpBuffer[slot];
    const int n = std::min(record.Size(), target.Size());
    const double* from = record.GetAll();
    double* to = target.GetAll();
    for (int i = 0; i < n; ++i) to[i] = from[i];
    for (int i = n; i < target.Size(); ++i) to[i] = 0.0;
}

// The pointer leads into fpBuffer, so it holds only until the slots are replaced or AddRecord has
// to grow the vector.
Record* RecordBufferIter::Next() {
    if (fStatus != kAvailable) return nullptr;
    // A buffer restored at the end of a pass is available but has nothing left to hand out.
    if (fIndCurRecord >= fCount) {
        fStatus = kPassEnded;
        return nullptr;
    }
    Record* record = &fpBuffer[fIndCurRecord];
    ++fIndCurRecord;
    if (fIndCurRecord == fCount) fStatus = kPassEnded;
    return record;
}

int RecordBufferIter::NewPass() {
    fIndCurRecord = 0;
    if (fStatus == kFailed) return kFailed;
    // With no record to make available, an empty buffer keeps its status.
    if (fCount == 0) return fStatus;
    fStatus = kAvailable;
    return kAvailable;
}

bool RecordBufferIter::AddRecord(const Record* record) {
    if (record == nullptr || fStatus == kFailed || fCount >= fCapacity) return false;
    // Reading back makes slots for the saved records only, so a restored buffer of capacity 10
    // with 4 records grows here from the fifth on.
    if (fCount >= static_cast<int>(fpBuffer.size())) {
        try {
            fpBuffer.emplace_back(fWidth);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    CopyInto(fCount, *record);
    ++fCount;
    // After a finished pass the position equals the old count, so a new record makes the buffer
    // available again, starting at that record.
    if (fIndCurRecord < fCount) fStatus = kAvailable;
    return true;
}

int RecordBufferIter::FillBuffer(AkCommon_820::RecordIterator& source, int n) {
    if (fStatus == kFailed) return fCount;
    int taken = 0;
    // Room and n are tested before the source is asked, so a full buffer draws no record from it.
    // The result is the total held, not the number added.
    while (fCount < fCapacity && taken < n && source.HasMore()) {
        const Record* record = source.Next();
        if (record == nullptr || !AddRecord(record)) break;
        ++taken;
    }
    if (fCount > 0 && fIndCurRecord < fCount) fStatus = kAvailable;
    return fCount;
}

int RecordBufferIter::Skip(int k) {
    if (fStatus != kAvailable) return fStatus;
    // 64 bits keep a large k from overflowing the sum, and a negative k counts as 0. With 5
    // records and the position at 3, k = 1 moves to 4, while k = 2 reaches the count and ends the
    // pass.
    const std::int64_t next = static_cast<std::int64_t>(fIndCurRecord) + (k < 0 ? 0 : k);
    if (next < fCount) {
        fIndCurRecord = static_cast<int>(next);
        return kAvailable;
    }
    fIndCurRecord = fCount;
    fStatus = kPassEnded;
    return kPassEnded;
}

void RecordBufferIter::Clear() {
    if (fStatus == kFailed) return;
    fCount = 0;
    fIndCurRecord = 0;
    fStatus = kPassEnded;
}

Record* RecordBufferIter::operator[](int i) {
    if (fStatus == kFailed || i < 0 || i >= fCount) return nullptr;
    return &fpBuffer[i];
}

int RecordBufferIter::WriteObject(std::fstream& out) const {
    const int width = fCapacity > 0 ? fWidth : 0;
    int bytes = WriteTag(out, kTag);
    bytes += WriteInt(out, width);
    bytes += WriteInt(out, fCapacity);
    bytes += WriteInt(out, fCount);
    bytes += WriteInt(out, fIndCurRecord);
    bytes += WriteInt(out, fStatus);
    for (int r = 0; r < fCount; ++r)
        for (int j = 0; j < width; ++j) bytes += WriteDouble(out, fpBuffer[r][j]);
    return bytes;
}

int RecordBufferIter::ReadObject(std::fstream& in) {
    if (!ReadTag(in, kTag)) ThrowReadError(kClassName);
    const int width = ReadInt(in);
    const int capacity = ReadInt(in);
    const int count = ReadInt(in);
    const int index = ReadInt(in);
    const int status = ReadInt(in);
    if (!in || !ShapeIsSound(width, capacity, count, index, status) ||
        !CountFits(in, static_cast<std::int64_t>(count) * width, kDoubleBytes))
        ThrowReadError(kClassName);
    fWidth = width;
    fCapacity = capacity;
    fCount = count;
    fIndCurRecord = index;
    fStatus = status;
    if (!MakeSlots(width, count)) {
        // Without slots the buffer becomes empty and failed. Only the header has been read by now,
        // so only its size is returned.
        fCapacity = fCount = fIndCurRecord = 0;
        fStatus = kFailed;
        return kFixedBytes;
    }
    for (int r = 0; r < count && in; ++r)
        for (int j = 0; j < width && in; ++j) fpBuffer[r][j] = ReadDouble(in);
    if (in.good() && count > 0) fStatus = kAvailable;
    return kFixedBytes + count * width * kDoubleBytes;
}

int RecordBufferIter::WriteObjectXML(std::ostream& out) const {
    const int width = fCapacity > 0 ? fWidth : 0;
    const AkXML_820::XMLObj obj(kClassName, kXMLDepth);
    obj.StartObj(out);
    obj.WriteSubElement(out, width);
    obj.WriteSubElement(out, fCapacity);
    obj.WriteSubElement(out, fCount);
    obj.WriteSubElement(out, fIndCurRecord);
    obj.WriteSubElement(out, fStatus);
    for (int r = 0; r < fCount; ++r)
        for (int j = 0; j < width; ++j) obj.WriteSubElement(out, fpBuffer[r][j]);
    obj.EndObj(out);
    // Counts values, not bytes: 3 records of width 4 give 5 + 12 = 17.
    return 5 + fCount * width;
}

int RecordBufferIter::ReadObjectXML(std::ifstream& in) {
    int width = 0, capacity = 0, count = 0, index = 0, status = 0;
    if (!AkXML_820::ParseStartObj(in, kClassName) || !AkXML_820::ParseValue(in, width) ||
        !AkXML_820::ParseValue(in, capacity) || !AkXML_820::ParseValue(in, count) ||
        !AkXML_820::ParseValue(in, index) || !AkXML_820::ParseValue(in, status) ||
        !ShapeIsSound(width, capacity, count, index, status) ||
        !CountFits(in, static_cast<std::int64_t>(count) * width, kMinXMLLine) || !MakeSlots(width, count))
        AkXML_820::ThrowReadFailure(kXMLFailure);
    for (int r = 0; r < count; ++r)
        for (int j = 0; j < width; ++j)
            if (!AkXML_820::ParseValue(in, fpBuffer[r][j])) AkXML_820::ThrowReadFailure(kXMLFailure);
    if (!AkXML_820::ParseEndObj(in)) AkXML_820::ThrowReadFailure(kXMLFailure);
    // The sizes reach the fields only after the closing tag has parsed. The status stays as saved,
    // whereas ReadObject sets it to available once it has read records.
    fWidth = width;
    fCapacity = capacity;
    fCount = count;
    fIndCurRecord = index;
    fStatus = status;
    return 5 + count * width;
}

void RecordBufferIter::Display(std::ostream& out) const {
    out << "Start of RecordBufferIter display" << std::endl;
    out << "fpBuffer = " << static_cast<const void*>(fpBuffer.empty() ? nullptr : fpBuffer.data()) << std::endl;
    out << "fCapacity = " << fCapacity << std::endl;
    out << "fCount = " << fCount << std::endl;
    // At the end of a pass the position can equal the number of slots, and a null address is
    // printed then.
    out << "fpCurRecord = "
        << static_cast<const void*>(fIndCurRecord < static_cast<int>(fpBuffer.size()) ? &fpBuffer[fIndCurRecord]
                                                                                       : nullptr)
        << std::endl;
    out << "fIndCurRecord = " << fIndCurRecord << std::endl;
    out << "fStatus = " << fStatus << std::endl;
    for (int r = 0; r < fCount; ++r) {
        out << "Rec." << r << ": ";
        for (int j = 0; j < fpBuffer[r].Size(); ++j) out << fpBuffer[r][j] << " ";
        out << std::endl;
    }
    out << "End of RecordBufferIter display" << std::endl;
}

} // namespace AkNeural_820
