// The pairwise coupling: sweeps, convergence, the sweep limit and cancellation.
#include "svmeval/SVMMultiProbLearn.h"

#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/protocol/AkQueryCancel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace svm_multi_prob_learn_test {

using namespace AkSVM_700;

// Q of the pairwise probability matrix r (row-major k×k, zero diagonal), filled as the model
// fills it: Q[t][t] = Σ_n r[n][t]², Q[t][j] = -r[t][j]·r[j][t].
void FillQ(const std::vector<double>& r, int k, ReVero_820::AkSymMatrix& q) {
    int element = 0;
    for (int t = 0; t < k; ++t) {
        for (int j = 0; j <= t; ++j) {
            double x = 0.0;
            if (j == t) {
                for (int n = 0; n < k; ++n) x += r[n * k + t] * r[n * k + t];
            } else {
                x = -r[t * k + j] * r[j * k + t];
            }
            ASSERT_TRUE(q.SetElem(element++, x));
        }
    }
}

class AlwaysCancel : public AkCommon_820::AkQueryCancel {
public:
    bool GetCancel() override {
        ++fCalls;
        return true;
    }
    bool CheckCancel() const override { return true; }
    int fCalls = 0;
};

TEST(SVMMultiProbLearn, EqualPairsGiveEqualProbabilitiesAfterOneSweep) {
    const std::vector<double> r = {0, 0.5, 0.5, 0.5, 0, 0.5, 0.5, 0.5, 0};
    ReVero_820::AkSymMatrix q(3, true);
    FillQ(r, 3, q);
    SVMMultiProbLearn learner(nullptr, 3, q);
    EXPECT_TRUE(learner.GetProbabilities().empty());
    EXPECT_TRUE(learner.MultiLearning().IsOK());
    EXPECT_EQ(learner.GetSweepCount(), 1);
    for (double p : learner.GetProbabilities()) EXPECT_NEAR(p, 1.0 / 3, 1e-15);
}

TEST(SVMMultiProbLearn, ConsistentPairsRecoverTheClassProbabilities) {
    // r[i][j] = p_i / (p_i + p_j) is consistent: the minimum of pᵀQp is that p itself.
    const double p[4] = {0.1, 0.2, 0.3, 0.4};
    std::vector<double> r(16, 0.0);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (i != j) r[i * 4 + j] = p[i] / (p[i] + p[j]);
        }
    }
    ReVero_820::AkSymMatrix q(4, true);
    FillQ(r, 4, q);
    SVMMultiProbLearn learner(nullptr, 4, q);
    ASSERT_TRUE(learner.MultiLearning().IsOK());
    EXPECT_LT(learner.GetSweepCount(), SVMMultiProbLearn::kMaxSweeps);
    // The loop stops once max|Qp - pᵀQp| < 0.005/k, not at the exact minimum.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(learner.GetProbabilities()[i], p[i], 5e-3);
}

TEST(SVMMultiProbLearn, StopsAfterTheSweepLimitWithoutFailing) {
    // An indefinite Q (no pairwise matrix gives one) has no minimum to settle on: the error
    // never falls below the bound.
    ReVero_820::AkSymMatrix q(3, true);
    const double packed[] = {1, 2, 1, 0, 0, 1};
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(q.SetElem(i, packed[i]));
    SVMMultiProbLearn learner(nullptr, 3, q);
    EXPECT_TRUE(learner.MultiLearning().IsOK());
    EXPECT_EQ(learner.GetSweepCount(), SVMMultiProbLearn::kMaxSweeps);
}

TEST(SVMMultiProbLearn, CancelledBeforeTheFirstSweep) {
    const std::vector<double> r = {0, 0.9, 0.8, 0.1, 0, 0.4, 0.2, 0.6, 0};
    ReVero_820::AkSymMatrix q(3, true);
    FillQ(r, 3, q);
    AlwaysCancel cancel;
    SVMMultiProbLearn learner(&cancel, 3, q);
    const AkSvm::AkStatus status = learner.MultiLearning();
    EXPECT_TRUE(status.IsError());
    EXPECT_EQ(status.GetErrorCode(), AkSvm::kCancelled);
    EXPECT_EQ(learner.GetStatus(), status);
    EXPECT_EQ(learner.GetSweepCount(), 0);
    EXPECT_EQ(learner.GetProbabilities(), (std::vector<double>(3, 1.0 / 3)));

    // Once cancelled, the flag stays without asking the host again.
    SVMCancelInfo info(&cancel);
    EXPECT_TRUE(info.IsCancel());
    const int calls = cancel.fCalls;
    EXPECT_TRUE(info.IsCancel());
    EXPECT_EQ(cancel.fCalls, calls);
    EXPECT_FALSE(SVMCancelInfo(nullptr).IsCancel());
}

TEST(SVMMultiProbLearn, DisplayWritesTheClassesAndProbabilities) {
    const std::vector<double> r = {0, 0.5, 0.5, 0.5, 0, 0.5, 0.5, 0.5, 0};
    ReVero_820::AkSymMatrix q(3, true);
    FillQ(r, 3, q);
    SVMMultiProbLearn learner(nullptr, 3, q);
    learner.MultiLearning();
    std::ostringstream out;
    learner.Display(out);
    const std::string text = out.str();
    EXPECT_EQ(text.find("\tSVMMultiProbLearn Content display begin:\nMulti-class nubmer = 3"), 0u) << text;
    EXPECT_NE(text.find("AkSymMatrix display start"), std::string::npos) << text;
    EXPECT_NE(text.find("Class Index = 2,\tProbabitity = 0.333333\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\tSVMMultiProbLearn Content display end.\n"), std::string::npos) << text;
}

}  // namespace svm_multi_prob_learn_test
