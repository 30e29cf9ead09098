#ifndef STATBASE_AKWARNINGS_H
#define STATBASE_AKWARNINGS_H

#include "statbase/core/AkStatus.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace AkCommon_820 {

// The warnings a component meets while it works, kept in two duplicate-free lists: the first is
// handed to the host (a builder's GetWarnings), the second is written into the messages of the
// statistical-output document. Beside the lists, each status code may carry a list of parameters
// (numbers or texts) that fill the pattern of the message written for that code.
class AkWarnings {
public:
    // One message parameter: an integer, a double or a text. Setting one kind of content changes
    // the type and that field only; the other fields keep what they held.
    class AkParameterValue {
    public:
        enum ParameterType : int { INTEGER_PARAMETER = 0, DOUBLE_PARAMETER = 1, STRING_PARAMETER = 2 };

        AkParameterValue() : fType(INTEGER_PARAMETER), fInteger(0), fDouble(0.0) {}

        int GetType() const { return fType; }
        int ToInteger() const { return fInteger; }
        double ToDouble() const { return fDouble; }
        std::string ToString() const { return fText; }

        void SetValue(int v) {
            fType = INTEGER_PARAMETER;
            fInteger = v;
        }
        void SetValue(double v) {
            fType = DOUBLE_PARAMETER;
            fDouble = v;
        }
        void SetValue(std::string v) {
            fType = STRING_PARAMETER;
            fText = std::move(v);
        }

    private:
        int fType;
        int fInteger;
        double fDouble;
        std::string fText;
    };

    // Which list AddWarning fills. Any value other than FIRST_LIST and SECOND_LIST fills both.
    enum Destination : int { FIRST_LIST = 0, SECOND_LIST = 1, BOTH_LISTS = 2 };

    AkWarnings() = default;
    AkWarnings(const AkWarnings&) = default;
    AkWarnings(AkWarnings&&) = default;
    AkWarnings& operator=(const AkWarnings&) = default;
    AkWarnings& operator=(AkWarnings&&) = default;
    virtual ~AkWarnings();

    // Adds a warning status to the chosen list(s) unless an equal status (code, severity and all
    // six details) is already there. A status that is not a warning is ignored.
    void AddWarning(const AkStatus& status, Destination destination);
    // The same with the destination given as a plain number (0, 1, anything else for both).
    void AddWarning(const AkStatus& status, int destination) {
        AddWarning(status, static_cast<Destination>(destination));
    }
    // AddWarning(status, FIRST_LIST) for each status in order.
    void AddWarnings(const std::vector<AkStatus>& statuses);
    // Merges another collection: its lists are appended without duplicates (no severity test),
    // and its parameter lists are taken over for the codes this collection has none for.
    void AddWarnings(AkWarnings other);

    // The first list when `first` is true, else the second list.
    const std::vector<AkStatus>& GetWarnings(bool first) const { return first ? fvFirst : fvSecond; }
    // Empties the first list; the second list and the parameters stay.
    void ClearWarnings() { fvFirst.clear(); }

    // Appends a parameter to the list of the status's code (its severity and details do not
    // matter), creating the list on first use. Always true.
    bool AddParameter(const AkStatus& status, int v);
    bool AddParameter(const AkStatus& status, double v);
    bool AddParameter(const AkStatus& status, std::string v);
    // True when the status's code has at least one parameter.
    bool HasParameter(const AkStatus& status) const;
    // The parameters of the status's code (empty when none), copied into a buffer of this
    // collection: the reference stays valid until the next GetParameters call.
    const std::vector<AkParameterValue>& GetParameters(const AkStatus& status);

private:
    static void AddUnique(std::vector<AkStatus>& list, const AkStatus& status);
    std::vector<AkParameterValue>& ParameterList(long code);

    std::vector<AkStatus> fvFirst;
    std::vector<AkStatus> fvSecond;
    std::map<long, int> fParamIndex;
    std::vector<std::vector<AkParameterValue>> fvParams;
    std::vector<AkParameterValue> fvResult;
};

} // namespace AkCommon_820

#endif
