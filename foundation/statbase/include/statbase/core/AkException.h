#ifndef STATBASE_AKEXCEPTION_H
#define STATBASE_AKEXCEPTION_H

#include <string>

namespace AkCommon_820 {

// The foundation's only exception: raised when a caller misuses a tagged Value.
// Deliberately not derived from std::exception.
class AkException {
public:
    AkException() : m_code(0) {}
    AkException(int code, const std::string& message) : m_code(code), m_message(message) {}
    virtual ~AkException() = default;

    int GetCode() const { return m_code; }
    std::string GetMessage() const { return m_message; }

private:
    int m_code;
    std::string m_message;
};

} // namespace AkCommon_820

#endif
