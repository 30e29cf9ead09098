// The trained-network statistics and importance against scikit-learn and a numpy transcription
// (tests/data/driver_sklearn.txt, from tools/refgen/neuralfit_driver.py): a 4-5-3 iris network
// and a 10-6-1 mtcars network made with fixed weights from the host's dictionary.

#include "NNDriverSupport.h"
#include "neuralfit/common/NNStatus.h"
#include "neuralfit/network/NNetwork.h"
#include "neuralfit/output/NNOutputStatistics.h"
#include "neuralfit/records/NNDataPreparator.h"
#include "neuralfit/training/MLPFactory.h"
#include "neuralfit/variables/NNVarListAdapter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace mlp_driver_reference_test {

using namespace AkNeural_820;
using aktest::VectorRecordSource;

// Compares a network's error statistics and input importance with stored reference figures, for a
// classification set and a regression set. Nothing is trained: the reference weights are put into
// the network, so the results depend only on the arithmetic and can be held to 1e-12. The
// statistics test goes through the factory and the algorithm, while the importance test assembles
// variable list, preparator and network by hand to reach the sensitivity computation directly.
// Both walk the same fixtures, which carry their dictionary, rows, reference case and hidden-unit
// count.
struct Fixture {
    const char* name;
    AkXML_820::AkVarList dictionary;
    std::vector<std::vector<double>> rows;
    nntest::DriverCase golden;
    int hidden;
};

// Each fixture holds copies of its reference case, so nothing refers to the local golden after the
// return. The hidden count must match the network the stored weights were made for.
std::vector<Fixture> Fixtures() {
    const nntest::DriverGolden golden = nntest::ReadDriverGolden();
    std::vector<Fixture> out;
    out.push_back({"iris", nntest::IrisDictionary(golden.iris), nntest::IrisRows(), golden.iris, 5});
    out.push_back({"mtcars", nntest::MtcarsDictionary(golden.mtcars), nntest::MtcarsRows(), golden.mtcars, 6});
    return out;
}

// Relative for large figures, absolute for small ones: at 1e-12 an expected 250 may be off by
// 2.5e-10, an expected 0.01 by 1e-12.
void ExpectRelative(double actual, double expected, double tolerance, const std::string& what) {
    EXPECT_NEAR(actual, expected, tolerance * std::max(1.0, std::fabs(expected))) << what;
}

TEST(MLPDriverReference, OutputStatisticsEqualScikitLearn) {
    for (Fixture& f : Fixtures()) {
        SCOPED_TRACE(f.name);
        const int n = static_cast<int>(f.rows.size());
        VectorRecordSource training(f.rows);
        MLPSettings settings = nntest::DriverSettings(f.dictionary, n, f.hidden);
        const std::valarray<double> weights(f.golden.weights.data(), f.golden.weights.size());
        MLPFactory factory;
        std::unique_ptr<MLPAlgorithm> alg(
            factory.CreateNeuralAlgorithm(settings, f.dictionary, training, nullptr, &weights));
        ASSERT_NE(alg, nullptr) << factory.GetStatus().GetErrorCode();
        // Weights given by the caller must switch reinitialisation off, or training would discard
        // them.
        EXPECT_FALSE(alg->GetReinitializeWeights());
        VectorRecordSource records(f.rows);
        NNOutputStatistics stats;
        ASSERT_TRUE(alg->ComputeOutputStats(records, n, stats).IsOK());
        ASSERT_TRUE(stats.StatsOK());
        ExpectRelative(stats.fTotalError, f.golden.figures.at("totalerror"), 1e-12, "total error");
        // A confusion matrix among the reference figures marks the categorical target; the fixture
        // without one has a continuous target and is judged by relative error.
        if (!f.golden.confusion.empty()) {
            ASSERT_EQ(stats.fNCatOutVars, 1);
            EXPECT_EQ(stats.GetMisClassMatrixInOneVec(0), f.golden.confusion);
            EXPECT_NEAR(stats.fPctCorrect.at(0), f.golden.figures.at("accuracy"), 1e-12);
            // With a single categorical target the average over targets is just its own error: 96
            // percent correct would give 4 percent incorrect.
            EXPECT_NEAR(stats.fAvgPctIncorrect, 100.0 - f.golden.figures.at("accuracy"), 1e-12);
            ExpectRelative(stats.fAvgRelError, f.golden.figures.at("avgrelerror"), 1e-12, "overall relative error");
            EXPECT_TRUE(stats.fRelErrors.empty());
        } else {
            ASSERT_EQ(stats.fRelErrors.size(), 1u);
            EXPECT_NEAR(stats.fRelErrors[0], f.golden.figures.at("relerror"), 1e-12);
            // One continuous target again makes the average equal to the single entry, and the
            // percent incorrect stays exactly zero because there are no categories to miss.
            EXPECT_NEAR(stats.fAvgRelError, f.golden.figures.at("relerror"), 1e-12);
            EXPECT_EQ(stats.fAvgPctIncorrect, 0.0);
        }
    }
}

TEST(MLPDriverReference, ImportanceEqualsTranscription) {
    for (Fixture& f : Fixtures()) {
        SCOPED_TRACE(f.name);
        const int n = static_cast<int>(f.rows.size());
        VectorRecordSource training(f.rows);
        MLPSettings settings = nntest::DriverSettings(f.dictionary, n, f.hidden);
        NNVarList list;
        // The list is built with the correction held in the settings, the same settings that later
        // shape the preparator and the network.
        ASSERT_TRUE(NNVarListAdapter::AkVarList2NNVarList(f.dictionary, list, settings.GetCorrection()));
        NNDataPreparator preparator(list, settings, training, nullptr);
        // Preparation comes before the ranges and the training iterator are taken from the
        // preparator below.
        ASSERT_TRUE(preparator.PrepareData(settings).IsOK());
        NNetwork network(settings);
        // WeightsIn returns how many values it took; equality with the vector's length shows that
        // the layout fits the stored weights with none left over.
        ASSERT_EQ(network.WeightsIn(std::valarray<double>(f.golden.weights.data(), f.golden.weights.size())),
                  static_cast<int>(f.golden.weights.size()));
        std::vector<double> mins, maxs, importance;
        preparator.GetVarList().GetInpContMinMax(mins, maxs);
        // The flag true goes with the ranges taken from the variable list; the second call passes
        // false and empty ranges, leaving the network to find them in the records. The null
        // argument means that there is no second record iterator.
        const AkCommon_820::AkStatus status =
            network.ComputeSensitivity(*preparator.GetTrainingIterator(), nullptr, n, 0, list.GetNumInputVars(),
                                       list.GetNInputCats(), true, mins, maxs, importance);
        ASSERT_TRUE(status.IsOK());
        EXPECT_EQ(network.GetSensRecordCount(), n);
        ASSERT_EQ(importance.size(), f.golden.importance.size());
        for (std::size_t k = 0; k < importance.size(); ++k) EXPECT_NEAR(importance[k], f.golden.importance[k], 1e-12) << k;
        // The observed ranges of the encoded records are the given ones here.
        std::vector<double> observed;
        ASSERT_TRUE(network.ComputeSensitivity(*preparator.GetTrainingIterator(), nullptr, n, 0, list.GetNumInputVars(),
                                               list.GetNInputCats(), false, {}, {}, observed)
                        .IsOK());
        for (std::size_t k = 0; k < observed.size(); ++k) EXPECT_NEAR(observed[k], f.golden.importance[k], 1e-12) << k;
    }
}

}  // namespace mlp_driver_reference_test
