// Scores records through scikit-learn's iris classification tree (testdata/pmml/
// tree_iris_sklearn.xml, written by tools/refgen/treeeval_sklearn_trees.py) read by the model
// factory and the tree plug-in: by default 1,000,000 records, the 150 iris rows in turn, each
// set in place by slot index into one reused case record and scored into one reused result, as
// a host that scores a stream does. Prints the time per record and its ratio to 0.5 us (the
// figure of the fastest C++ PMML scorers, 0.35 to 0.5 us), then scikit-learn's per-row
// predict_proba time from tools/bench/treeeval_sklearn_reference.py beside it.
//
// Usage: tree_score_bench [records] [--repeat n] [--no-python]
// Target: at most 0.5 us per record (release preset).


#include "ScoringBench.h"

int main(int argc, char** argv) {
    const akbench::IrisStreamBench bench{"tree_iris_sklearn.xml", {"TreeModel"}, "tree plug-in", 0.5, 1000000, {}};
    return akbench::RunIrisStreamBench(bench, AK_SOURCE_DIR, argc, argv);
}
