// Scores records through scikit-learn's 100-tree iris random forest (testdata/pmml/
// forest_iris_sklearn.xml, written by tools/refgen/ensembleeval_sklearn_forests.py) read by the
// model factory with the ensemble plug-in and, for its members, the tree plug-in: by default
// 100,000 records, the 150 iris rows in turn, each set in place by slot index into one reused
// case record and scored into one reused result, as a host that scores a stream does. Prints
// the time per record and its ratio to 20 us (the figure of the best C++ PMML scorers for a
// forest of this size), then scikit-learn's per-row predict_proba time of the same forest from
// tools/bench/treeeval_sklearn_reference.py --forest beside it.
//
// Usage: forest_score_bench [records] [--repeat n] [--no-python]
// Target: at most 20 us per record (release preset).


#include "ScoringBench.h"

int main(int argc, char** argv) {
    const akbench::IrisStreamBench bench{"forest_iris_sklearn.xml", {"MiningModel", "TreeModel", "RegressionModel"}, "ensemble plug-in, 100 trees", 20.0, 100000, {"--forest"}};
    return akbench::RunIrisStreamBench(bench, AK_SOURCE_DIR, argc, argv);
}
