/*
 * Keeps a status together with the parameters of its message, and collects such messages without
 * repeats. Each parameter is stored twice: in a list of its own kind, number or text, and as text
 * in fvAllParams, which keeps the order of adding. The constructors hand their values to
 * AddParameters, and all routes into ALMErrorHelpers end in the AddMessage for one helper, where
 * equality decides whether it is new.
 */
#include "autolinfit/component/ALMErrorHelper.h"

#include "statbase/xml/AkXMLFormat.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>

namespace AkALM_820 {

using AkCommon_820::AkStatus;

namespace {

// Below this distance from its truncation a number is written as a whole number.
constexpr double kWholeNumberTolerance = 1e-15;

std::string RealText(double value) { return AkXML_820::ReplaceSep(value, "%.15g"); }

} // namespace

std::string ALMErrorHelper::NumberText(double value) {
    // Only a value that is whole and fits an int takes the integer form; any other value (a
    // negative fraction, a value beyond the int range, not-a-number) keeps its real text.
    const double truncated = std::trunc(value);
    // For infinity and not-a-number the difference is not-a-number and the test fails, so the cast
    // sees just values an int can hold. 3.0 gives " 3" with a leading space; 2.5 is 0.5 away from
    // 2 and goes to RealText.
    if (std::fabs(value - truncated) < kWholeNumberTolerance && std::fabs(value) <= static_cast<double>(INT_MAX))
        return " " + std::to_string(static_cast<int>(truncated));
    return RealText(value);
}

ALMErrorHelper::ALMErrorHelper(const AkStatus& status) : fStatus(status) {}

ALMErrorHelper::ALMErrorHelper(const AkStatus& status, double value) : fStatus(status) { AddParameters(value); }

ALMErrorHelper::ALMErrorHelper(const AkStatus& status, const std::vector<double>& values) : fStatus(status) {
    AddParameters(values);
}

ALMErrorHelper::ALMErrorHelper(const AkStatus& status, const std::string& text) : fStatus(status) {
    AddParameters(text);
}

ALMErrorHelper::ALMErrorHelper(const AkStatus& status, const std::vector<std::string>& texts) : fStatus(status) {
    AddParameters(texts);
}

ALMErrorHelper::~ALMErrorHelper() = default;

void ALMErrorHelper::AddParameters(double value) {
    fvNumberParams.push_back(value);
    fvAllParams.push_back(NumberText(value));
}

// List values bypass NumberText, so 3.0 in a list does not get the integer form it gets when added
// alone.
void ALMErrorHelper::AddParameters(const std::vector<double>& values) {
    for (double value : values) {
        fvNumberParams.push_back(value);
        fvAllParams.push_back(RealText(value));
    }
}

void ALMErrorHelper::AddParameters(const std::string& text) {
    fvStrParams.push_back(text);
    fvAllParams.push_back(text);
}

void ALMErrorHelper::AddParameters(const std::vector<std::string>& texts) {
    for (const std::string& text : texts)
        AddParameters(text);
}

ALMErrorHelper& ALMErrorHelper::operator=(const AkStatus& status) {
    fStatus = status;
    fvStrParams.clear();
    fvAllParams.clear();
    return *this;
}

// fvAllParams is left out of the comparison: the same number added alone or in a list counts as
// equal although its text is formed differently.
bool ALMErrorHelper::operator==(const ALMErrorHelper& other) const {
    if (fStatus != other.fStatus || fvStrParams != other.fvStrParams ||
        fvNumberParams.size() != other.fvNumberParams.size())
        return false;
    for (std::size_t i = 0; i < fvNumberParams.size(); ++i) {
        // Not-a-number equals nothing, itself included, so a helper that holds one matches no
        // other and AddMessage keeps each copy.
        if (!(fvNumberParams[i] == other.fvNumberParams[i]))
            return false;
    }
    return true;
}

ALMErrorHelpers::~ALMErrorHelpers() = default;

// The first of several equal messages stays, at its original place in the list.
void ALMErrorHelpers::AddMessage(const ALMErrorHelper& helper) {
    if (std::find(fvMessages.begin(), fvMessages.end(), helper) == fvMessages.end())
        fvMessages.push_back(helper);
}

void ALMErrorHelpers::AddMessage(const AkStatus& status, std::vector<double>& values) {
    AddMessage(ALMErrorHelper(status, values));
}

void ALMErrorHelpers::AddMessage(const AkStatus& status, const std::vector<std::string>& texts) {
    AddMessage(ALMErrorHelper(status, texts));
}

void ALMErrorHelpers::AddMessage(const AkStatus& status, const std::vector<std::string>& texts,
                                 const std::vector<double>& values) {
    // The constructor adds the texts first, so fvAllParams lists them before the numbers.
    ALMErrorHelper helper(status, texts);
    helper.AddParameters(values);
    AddMessage(helper);
}

void ALMErrorHelpers::AddMessages(const std::vector<ALMErrorHelper>& helpers) {
    for (const ALMErrorHelper& helper : helpers)
        AddMessage(helper);
}

void ALMErrorHelpers::AddMessages(const ALMErrorHelpers& helpers) { AddMessages(helpers.GetMessages()); }

} // namespace AkALM_820
