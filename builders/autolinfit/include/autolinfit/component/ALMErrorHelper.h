#ifndef AUTOLINFIT_ALMERRORHELPER_H
#define AUTOLINFIT_ALMERRORHELPER_H

#include "statbase/core/AkStatus.h"

#include <string>
#include <vector>

namespace AkALM_820 {

/// One warning or error with the parameters its message shows: texts and numbers, and the
/// texts of all of them in the order they were added.
class ALMErrorHelper {
public:
    ALMErrorHelper() = default;
    explicit ALMErrorHelper(const AkCommon_820::AkStatus& status);
    ALMErrorHelper(const AkCommon_820::AkStatus& status, double value);
    ALMErrorHelper(const AkCommon_820::AkStatus& status, const std::vector<double>& values);
    ALMErrorHelper(const AkCommon_820::AkStatus& status, const std::string& text);
    ALMErrorHelper(const AkCommon_820::AkStatus& status, const std::vector<std::string>& texts);
    virtual ~ALMErrorHelper();
    ALMErrorHelper(const ALMErrorHelper&) = default;
    ALMErrorHelper& operator=(const ALMErrorHelper&) = default;

    /// A number goes to the numbers and its text to all parameters: a whole number within the
    /// range of int as a blank and its digits (" 3"), any other value as its real-number text
    /// (15 significant digits).
    void AddParameters(double value);
    /// Every element as its real-number text (no integer form).
    void AddParameters(const std::vector<double>& values);
    void AddParameters(const std::string& text);
    void AddParameters(const std::vector<std::string>& texts);

    /// Replaces the status and empties the texts and all parameters; the numbers stay.
    ALMErrorHelper& operator=(const AkCommon_820::AkStatus& status);
    /// Equal statuses, equal numbers (a not-a-number never equals) and equal texts.
    bool operator==(const ALMErrorHelper& other) const;
    bool operator!=(const ALMErrorHelper& other) const { return !(*this == other); }

    const AkCommon_820::AkStatus& GetStauts() const { return fStatus; }
    const std::vector<std::string>& GetStrParams() const { return fvStrParams; }
    const std::vector<double>& GetNumberParams() const { return fvNumberParams; }
    const std::vector<std::string>& GetAllParams() const { return fvAllParams; }

    /// The text a number gets among all parameters (see AddParameters(double)).
    static std::string NumberText(double value);

private:
    AkCommon_820::AkStatus fStatus;
    std::vector<std::string> fvStrParams;
    std::vector<double> fvNumberParams;
    std::vector<std::string> fvAllParams;
};

/// An ordered list of warnings with parameters, without duplicates.
class ALMErrorHelpers {
public:
    ALMErrorHelpers() = default;
    virtual ~ALMErrorHelpers();
    ALMErrorHelpers(const ALMErrorHelpers&) = default;
    ALMErrorHelpers& operator=(const ALMErrorHelpers&) = default;

    /// Appends the helper unless an equal one is present.
    void AddMessage(const ALMErrorHelper& helper);
    /// The status with the numbers as real-number texts.
    void AddMessage(const AkCommon_820::AkStatus& status, std::vector<double>& values);
    void AddMessage(const AkCommon_820::AkStatus& status, const std::vector<std::string>& texts);
    /// The texts first, then the numbers as real-number texts.
    void AddMessage(const AkCommon_820::AkStatus& status, const std::vector<std::string>& texts,
                    const std::vector<double>& values);
    void AddMessages(const std::vector<ALMErrorHelper>& helpers);
    void AddMessages(const ALMErrorHelpers& helpers);

    const std::vector<ALMErrorHelper>& GetMessages() const { return fvMessages; }

private:
    std::vector<ALMErrorHelper> fvMessages;
};

} // namespace AkALM_820

#endif
