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
        fSavedC = current != nullptr ? current : "C";
        try {
            std::locale wanted(name);
            fSavedCpp = std::locale::global(wanted);
            fbCppChanged = true;
        } catch (const std::runtime_error&) {
            return;
        }
        fbOk = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedProcessLocale() {
        if (fbCppChanged) std::locale::global(fSavedCpp);
        std::setlocale(LC_ALL, fSavedC.c_str());
    }
    ScopedProcessLocale(const ScopedProcessLocale&) = delete;
    ScopedProcessLocale& operator=(const ScopedProcessLocale&) = delete;

    bool ok() const { return fbOk; }

private:
    std::string fSavedC;
    std::locale fSavedCpp;
    bool fbCppChanged = false;
    bool fbOk = false;
};

// Sets only the character classification category, setlocale(LC_CTYPE).
class ScopedCType {
public:
    explicit ScopedCType(const char* name) {
        const char* current = std::setlocale(LC_CTYPE, nullptr);
        fSaved = current != nullptr ? current : "C";
        fbOk = std::setlocale(LC_CTYPE, name) != nullptr;
    }
    ~ScopedCType() { std::setlocale(LC_CTYPE, fSaved.c_str()); }
    ScopedCType(const ScopedCType&) = delete;
    ScopedCType& operator=(const ScopedCType&) = delete;

    bool ok() const { return fbOk; }

private:
    std::string fSaved;
    bool fbOk = false;
};

} // namespace xmltest

#endif
