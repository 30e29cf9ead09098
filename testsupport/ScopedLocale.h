#ifndef AK_TESTSUPPORT_SCOPEDLOCALE_H
#define AK_TESTSUPPORT_SCOPEDLOCALE_H

// Locale switches for the number-text and character-set tests of every library. Each guard restores what it
// changed when it goes out of scope.

#include <clocale>
#include <locale>
#include <stdexcept>
#include <string>

namespace xmltest {

// Sets the whole process locale: std::locale::global and setlocale(LC_ALL).
class ScopedProcessLocale {
public:
    explicit ScopedProcessLocale(const char* name) {
        const char* current = std::setlocale(LC_ALL, nullptr);
        m_savedC = current != nullptr ? current : "C";
        try {
            std::locale wanted(name);
            m_savedCpp = std::locale::global(wanted);
            m_cppChanged = true;
        } catch (const std::runtime_error&) {
            return;
        }
        m_ok = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedProcessLocale() {
        if (m_cppChanged) std::locale::global(m_savedCpp);
        std::setlocale(LC_ALL, m_savedC.c_str());
    }
    ScopedProcessLocale(const ScopedProcessLocale&) = delete;
    ScopedProcessLocale& operator=(const ScopedProcessLocale&) = delete;

    bool ok() const { return m_ok; }

private:
    std::string m_savedC;
    std::locale m_savedCpp;
    bool m_cppChanged = false;
    bool m_ok = false;
};

// Sets only the character classification category, setlocale(LC_CTYPE).
class ScopedCType {
public:
    explicit ScopedCType(const char* name) {
        const char* current = std::setlocale(LC_CTYPE, nullptr);
        m_saved = current != nullptr ? current : "C";
        m_ok = std::setlocale(LC_CTYPE, name) != nullptr;
    }
    ~ScopedCType() { std::setlocale(LC_CTYPE, m_saved.c_str()); }
    ScopedCType(const ScopedCType&) = delete;
    ScopedCType& operator=(const ScopedCType&) = delete;

    bool ok() const { return m_ok; }

private:
    std::string m_saved;
    bool m_ok = false;
};

} // namespace xmltest

#endif
