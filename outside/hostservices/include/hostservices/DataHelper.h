#ifndef HOSTSERVICES_DATAHELPER_H
#define HOSTSERVICES_DATAHELPER_H

// Reads the records of one of the host's record sources, field by field.

#include "hostservices/TbHost.h"

#include <stdexcept>
#include <string>

namespace TbCppHelperV1 {

class DataHelper {
public:
    // A failed read: the host's code, a sub-code and the operation's name.
    class DataHelperException : public std::runtime_error {
    public:
        DataHelperException(int code, int subCode, const std::string& operation)
            : std::runtime_error(operation), fCode(code), fSubCode(subCode) {}
        int getCode() const { return fCode; }
        int getSubCode() const { return fSubCode; }

    private:
        int fCode;
        int fSubCode;
    };

    // Sub-codes of the stand-in host: no current record, field index out of range, a cell
    // that is not a number of the asked kind.
    static constexpr int kNoRecord = 1;
    static constexpr int kBadIndex = 2;
    static constexpr int kNotANumber = 3;

    // Over the record source (not owned).
    explicit DataHelper(TbIterator* iterator) : fpIterator(iterator) {}

    // Moves to the next record; false at the end.
    bool nextRecord();
    // Starts a new pass; true when the source can be read again.
    bool rewind();
    // The field's text of the current record (valid until the next record); missing when the
    // host has no value.
    void getInputStringValue(int index, const char*& value, bool& missing);
    // The field's 8-byte value of the current record; missing when the host has no value.
    void getInputValue(int index, double& value, bool& missing);
    void getInputValue(int index, long long& value, bool& missing);

private:
    const std::string& Cell(int index) const;
    TbIterator* fpIterator;
};

} // namespace TbCppHelperV1

#endif
