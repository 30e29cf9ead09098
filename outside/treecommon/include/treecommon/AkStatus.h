#ifndef TREECOMMON_AKSTATUS_H
#define TREECOMMON_AKSTATUS_H

namespace AkTree_800 {

// The result of a tree operation: a code and a warning flag. Copied, returned and thrown by
// value (the data cache throws AkStatus(TreeStatusCodes::kCacheFailure)). Code 0 is success whatever the flag, and a
// code with the warning flag is OK as well (root creation answers its successes 10006, 10033
// and 10034 as warnings); an error is a nonzero code without the flag.
class AkStatus {
public:
    AkStatus() = default;
    AkStatus(long code, bool warning) : fCode(code), fWarning(warning) {}

    bool IsOK() const { return fCode == 0 || fWarning; }
    bool IsError() const { return fCode != 0 && !fWarning; }
    bool IsWarning() const { return fWarning; }
    long GetErrorCode() const { return fCode; }

    bool operator==(const AkStatus& other) const {
        return fCode == other.fCode && fWarning == other.fWarning;
    }
    bool operator!=(const AkStatus& other) const { return !(*this == other); }

private:
    long fCode = 0;
    bool fWarning = false;
};

} // namespace AkTree_800

#endif
