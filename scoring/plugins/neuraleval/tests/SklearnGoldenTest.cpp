// Networks trained by scikit-learn 1.2 (tools/refgen/neuraleval_sklearn.py), read through the
// model factory and scored record by record into one reused result: predict_proba to 1e-12,
// predict exactly, the regression to 1e-12 relative. The forward pass repeats scikit-learn's
// operations on the same 17-digit weights; the inputs are normalised by a line instead of
// scikit-learn's (x - min) / (max - min), a difference of a few units in the last place.
#include "NeuralDocumentFixture.h"

namespace sklearn_golden_test {

constexpr double kProbabilityTolerance = 1e-12;
constexpr double kRelativeTolerance = 1e-12;

class SklearnGolden : public neuraltest::PluginFolderTest {};

TEST_F(SklearnGolden, SoftmaxClassifierMatchesPredictProba) {
    neuraltest::CheckClassifierTable("sk_iris_softmax", {"setosa", "versicolor", "virginica"}, kProbabilityTolerance);
}

TEST_F(SklearnGolden, OneLogisticOutputWithTheOmittedCategory) {
    neuraltest::CheckClassifierTable("sk_iris_binary", {"versicolor", "virginica"}, kProbabilityTolerance);
}

TEST_F(SklearnGolden, RegressorMatchesPredictOnTheTargetScale) {
    neuraltest::CheckRegressionTable("sk_mtcars_reg", kRelativeTolerance);
}

}  // namespace sklearn_golden_test
