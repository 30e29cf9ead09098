#ifndef STATBASE_PROGRESSREPORT_H
#define STATBASE_PROGRESSREPORT_H

#include <string>
#include <vector>

namespace AkCommon_820 {

// A progress report that a component hands to the host's ProgressListener. The listener reads
// its measures by name during the OnProgress call and keeps nothing. The measure names are the
// component's own; a name the report does not know answers -1, the system-missing value (AkMV)
// or null.
class ProgressReport {
public:
    virtual ~ProgressReport() = default;

    // An integer measure; -1 for an unknown name.
    virtual int DiscreteMeasure(const std::string& name) = 0;
    // A real measure; the system-missing value for an unknown name.
    virtual double ScaleMeasure(const std::string& name) = 0;
};

// A report that also carries vectors of numbers.
class ProgressReportVect : public ProgressReport {
public:
    // The vector, owned by the component and valid during the OnProgress call only; null for
    // an unknown name.
    virtual const std::vector<double>* VectorMeasure(const std::string& name) = 0;
};

} // namespace AkCommon_820

#endif
