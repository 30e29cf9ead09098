#ifndef TREECACHE_TREEPROGRESSREPORT_H
#define TREECACHE_TREEPROGRESSREPORT_H

#include <string>

#include "treecommon/Progress.h"

namespace statcom_800 {

// The progress of a growing tree: "nodes" grown, progress within the "current node" and of the
// "root node" preprocessing.
class TreeProgressReport : public AkTree_800::ProgressReport {
public:
    int DiscreteMeasure(const std::string& name) override;
    double ScaleMeasure(const std::string& name) override;
    // One more node; the progress within the current node starts again at 0.
    void IncreaseNumberOfNodes();
    void SetPercentNode(double x) { fNodeProgress = x; }
    void SetRootPreprocessingProgress(double x) { fRootProgress = x; }

private:
    double fRootProgress = 0;
    double fNodeProgress = 0;
    int fNodes = 0;
};

} // namespace statcom_800

#endif
