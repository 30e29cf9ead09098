/*
 * Answers queries about estimated means and their tests from a GLMMOutputStats object. The class
 * in the unnamed namespace implements the GLMMEmmeansQueries interface, and each override hands
 * its arguments unchanged to the method of the same name, so index checks, output filling and
 * errors are all settled there. Other code sees the interface alone and gets an instance from
 * ForOutputStats.
 */
#include "glmmfit/estimation/GLMMEmmeansQueries.h"

#include "glmmfit/estimation/GLMMOutputStats.h"

namespace AkGLMM_800 {

namespace {

// The queries answered by the output statistics, one to one.
class OutputStatsEmmeansQueries : public GLMMEmmeansQueries {
public:
    // Binds the reference and copies nothing, so later changes to the statistics show in the
    // answers.
    explicit OutputStatsEmmeansQueries(GLMMOutputStats& stats) : fStats(stats) {}

    int GetNTopSigFactorEffects() const override { return fStats.GetNTopSigFactorEffects(); }
    std::vector<int> GetTopSigFactorEffects() const override { return fStats.GetTopSigFactorEffects(); }
    // The effect, spec and stats arguments are outputs; spec is a reference to a pointer, so the
    // callee can point it at a specification.
    AkCommon_820::AkStatus GetTopFactorEffectEmmeans(int k, int& effect, const ReVero_820::AkEmmeansSpec*& spec,
                                                     std::vector<ReVero_820::AkEmmeansStats>& stats) override {
        return fStats.GetTopFactorEffectEmmeans(k, effect, spec, stats);
    }
    AkCommon_820::AkStatus GetEmmeansStats(int i, const ReVero_820::AkEmmeansSpec*& spec,
                                           std::vector<ReVero_820::AkEmmeansStats>& stats) override {
        return fStats.GetEmmeansStats(i, spec, stats);
    }
    int GetNEmmeansTests(int i, AkCommon_820::AkStatus& status) override { return fStats.GetNEmmeansTests(i, status); }
    AkCommon_820::AkStatus GetEmmeansTests(int i, int j, std::vector<std::pair<int, int>>& cells,
                                           std::vector<int>& categories, std::vector<ReVero_820::AkTestStats>& tests,
                                           ReVero_820::AkTestStats& overall) override {
        return fStats.GetEmmeansTests(i, j, cells, categories, tests, overall);
    }
    int GetNPairwiseEmmeansTests(int i, int j) override { return fStats.GetNPairwiseEmmeansTests(i, j); }
    AkCommon_820::AkStatus GetPairwiseEmmeansTests(int i, int j, int k, std::vector<std::pair<int, int>>& cells,
                                                   std::vector<int>& categories,
                                                   ReVero_820::AkEmmeansStats& diff) override {
        return fStats.GetPairwiseEmmeansTests(i, j, k, cells, categories, diff);
    }
    AkCommon_820::AkStatus GetPairwiseOverallTest(int i, int j, std::vector<std::pair<int, int>>& cells,
                                                  ReVero_820::AkTestStats& test) override {
        return fStats.GetPairwiseOverallTest(i, j, cells, test);
    }

private:
    // Not owned: the statistics must outlive this object. The reference is non-const because some
    // of the forwarded queries are.
    GLMMOutputStats& fStats;
};

} // namespace

// Returns a new object through a raw pointer, so the caller has to delete it.
GLMMEmmeansQueries* GLMMEmmeansQueries::ForOutputStats(GLMMOutputStats& stats) {
    return new OutputStatsEmmeansQueries(stats);
}

} // namespace AkGLMM_800
