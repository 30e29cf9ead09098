/*
 * Answers progress queries by name with a node count and two progress values, giving 0 for unknown
 * names; counting a node restarts its progress.
 */
#include "treecache/TreeProgressReport.h"

namespace statcom_800 {

int TreeProgressReport::DiscreteMeasure(const std::string& name) { return name == "nodes" ? fNodes : 0; }

double TreeProgressReport::ScaleMeasure(const std::string& name) {
    if (name == "current node") return fNodeProgress;
    if (name == "root node") return fRootProgress;
    return 0;
}

void TreeProgressReport::IncreaseNumberOfNodes() {
    ++fNodes;
    fNodeProgress = 0;
}

} // namespace statcom_800
