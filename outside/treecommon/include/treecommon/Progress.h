#ifndef TREECOMMON_PROGRESS_H
#define TREECOMMON_PROGRESS_H

#include <string>

namespace AkTree_800 {

// A progress report: measures looked up by name.
class ProgressReport {
public:
    virtual ~ProgressReport() = default;
    virtual int DiscreteMeasure(const std::string& name) = 0;
    virtual double ScaleMeasure(const std::string& name) = 0;
};

// Implemented by the host: called with the current report, valid only during the call.
class ProgressListener {
public:
    virtual ~ProgressListener() = default;
    virtual void Progress(ProgressReport* report) = 0;
};

} // namespace AkTree_800

#endif
