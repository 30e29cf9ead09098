// Networks trained by R's nnet with skip-layer connections (tools/refgen/neuraleval_nnet.R):
// the output units read the inputs as well as the hidden units. Softmax probabilities to 1e-10
// absolute and the linear output to 1e-10 relative (nnet computes in double; its weights are
// written with 17 digits).
#include "NeuralDocumentFixture.h"

namespace nnet_golden_test {

constexpr double kNnetTolerance = 1e-10;

class NnetGolden : public neuraltest::PluginFolderTest {};

TEST_F(NnetGolden, SkipLayerSoftmaxMatchesPredictRaw) {
    neuraltest::CheckClassifierTable("nnet_iris_softmax", {"setosa", "versicolor", "virginica"}, kNnetTolerance);
}

TEST_F(NnetGolden, SkipLayerLinearOutputMatchesPredict) {
    neuraltest::CheckRegressionTable("nnet_mtcars_linout", kNnetTolerance);
}

}  // namespace nnet_golden_test
