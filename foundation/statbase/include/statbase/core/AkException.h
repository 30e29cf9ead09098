#ifndef STATBASE_AKEXCEPTION_H
#define STATBASE_AKEXCEPTION_H

#include <string>

namespace AkCommon_820 {

// The foundation's only exception: raised when a caller misuses a tagged Value.
// Deliberately not derived from std::exception.
class AkException {
public:
    AkException() : fCode(0) {}
    AkException(int code, const std::string& message) : fCode(code), fMessage(message) {}
    virtual ~AkException() = default;

    int GetCode() const { return fCode; }
    std::string GetMessage() const { return fMessage; }

private:
    int fCode;
    std::string fMessage;
};

} // namespace AkCommon_820

#endif
