#ifndef XMLPARSE_EXTNAMESTR_H
#define XMLPARSE_EXTNAMESTR_H

#include <unicode/ucnv.h>

#include <string>

namespace AkXML_820 {

// One name or text kept in five forms: UTF-8 (the master form), the default converter's code
// page, UTF-16, the system form (the system converter's encoding) and the generic form (UTF-8 or
// the code page, by UTF-8 mode). Every set operation refreshes the derived forms; the code-page
// form also follows a change of the default converter lazily, when GetCP() or GetGeneric() sees
// that the default-converter sequence number moved on. Never throws: conversion trouble shows
// in the statuses and the error code (values of VORNMBStatus).
class ExtNameStr {
public:
    ExtNameStr();
    ExtNameStr(const ExtNameStr& other);
    // Copies all forms and the converter number; the error code is not copied.
    ExtNameStr& operator=(const ExtNameStr& other);
    ~ExtNameStr();

    // Each converts its input to the UTF-8 form and refreshes the others. The result is the
    // status of the system-form conversion; ErrorCode() is then the status of the UTF-16 one.
    int SetU8(const std::string& text);
    int SetCP(const std::string& text, UConverter* converter = nullptr);  // null: the default
    int SetGeneric(const std::string& text);
    int SetU16(const std::u16string& text);
    int Clear();

    // Takes the text as the system form and derives the UTF-8 and code-page forms from it (not
    // the UTF-16 form); returns the status of the last conversion, also kept as the error code.
    int SetSystem(const std::string& text);

    const std::string& GetU8() const;
    const std::u16string& GetU16() const;
    const std::string& GetSystem() const;
    // The code-page form, rebuilt first when the default converter has changed.
    const std::string& GetCP();
    // The UTF-8 form converted with the given converter (null: the default); keeps that
    // conversion's status as the error code; the stored code-page form is not touched.
    std::string GetCP(UConverter* converter);
    // The UTF-8 form in UTF-8 mode, else GetCP().
    const std::string& GetGeneric();

    bool Empty() const;
    int ErrorCode() const;

private:
    struct Data;
    int Refresh();
    void RefreshCodePage();

    Data* fpData;
};

} // namespace AkXML_820

#endif
