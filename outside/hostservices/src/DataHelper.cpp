/*
 * Steps through a record source's rows of text and converts cells of the current row. The position
 * is kept in the iterator, so helpers over one iterator share it. nextRecord has to answer true
 * before a field is read; each getter then goes through Cell, which checks position and index, and
 * an empty cell counts as missing. Failures are thrown as DataHelperException.
 */
#include "hostservices/DataHelper.h"

#include "HostInternals.h"

#include <charconv>
#include <system_error>

namespace TbCppHelperV1 {

namespace {

constexpr int kHostReadFailed = 1;
const char* const kOperation = "getRecordValue";

// The whole text must be consumed: "3.5" read as long long stops at the point and throws.
template <typename T>
T Number(const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end)
        throw DataHelper::DataHelperException(kHostReadFailed, DataHelper::kNotANumber, kOperation);
    return value;
}

} // namespace

bool DataHelper::nextRecord() {
    if (fpIterator == nullptr) return false;
    // Stops at the row count, so calls past the end keep answering false. Two rows give true,
    // true, false.
    if (fpIterator->current < static_cast<long>(fpIterator->rows.size())) ++fpIterator->current;
    return fpIterator->current < static_cast<long>(fpIterator->rows.size());
}

bool DataHelper::rewind() {
    if (fpIterator == nullptr) return false;
    // Before the first row, so nextRecord must follow.
    fpIterator->current = -1;
    return true;
}

const std::string& DataHelper::Cell(int index) const {
    if (fpIterator == nullptr || fpIterator->current < 0 ||
        fpIterator->current >= static_cast<long>(fpIterator->rows.size()))
        throw DataHelperException(kHostReadFailed, kNoRecord, kOperation);
    const std::vector<std::string>& row = fpIterator->rows[static_cast<size_t>(fpIterator->current)];
    if (index < 0 || static_cast<size_t>(index) >= row.size()) throw DataHelperException(kHostReadFailed, kBadIndex, kOperation);
    return row[static_cast<size_t>(index)];
}

void DataHelper::getInputStringValue(int index, const char*& value, bool& missing) {
    const std::string& cell = Cell(index);
    missing = cell.empty();
    value = cell.c_str();
}

void DataHelper::getInputValue(int index, double& value, bool& missing) {
    const std::string& cell = Cell(index);
    missing = cell.empty();
    // A missing cell leaves value unchanged.
    if (!missing) value = Number<double>(cell);
}

void DataHelper::getInputValue(int index, long long& value, bool& missing) {
    const std::string& cell = Cell(index);
    missing = cell.empty();
    if (!missing) value = Number<long long>(cell);
}

} // namespace TbCppHelperV1
