// Reading a record's predictors, checking them, substituting and forming design values allocate
// nothing once the first record has been read. This file replaces the global allocation
// functions of the test binary: every form takes its memory from malloc and gives it back with
// free (the aligned forms are left alone), and calls are counted only while a test arms the
// counter.
#include "AllocationCounter.h"
#include "TestRegressionModel.h"

#include "genregeval/ParamTable.h"
#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/VarStats.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace AllocationCounting {

std::atomic<bool> gArmed{false};
std::atomic<long> gAllocations{0};

} // namespace AllocationCounting

namespace {

using AllocationCounting::gAllocations;
using AllocationCounting::gArmed;

void* Allocate(std::size_t size) noexcept {
    if (gArmed.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateOrThrow(std::size_t size) {
    void* p = Allocate(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

} // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

using namespace AkVelmoraScore_820;

namespace {

TEST(RegressionModelAlloc, CounterSeesAnAllocation) {
    AllocationCounting::ArmedCounter counter;
    delete new NumericValue(1.0);
    EXPECT_EQ(counter.Count(), 1);
}

TEST(RegressionModelAlloc, LaterRecordsAllocateNothing) {
    constexpr double kSysmis = NumericValue::gSysmisValue;
    TestRegressionModel model;
    auto* data = new BaseDictionary();
    data->AddVar("x1", new DictVar("x1", ScoreDictVar::kNUMERIC_VAR));
    auto* x2 = new DictVar("x2", ScoreDictVar::kNUMERIC_VAR);
    auto* stats = new VarStats(0.0, 10.0, 4.0, 1.0);
    const NumericValue replacement(5.0);
    stats->SetMissingReplacement(&replacement);
    x2->SetVarStats(stats);
    data->AddVar("x2", x2);
    model.SetScoreDictionary(data);
    for (const char* name : {"x1", "x2"}) {
        model.AddPredictor(name);
        model.SetVarRole(name, ScoreModel::kRoleCovariate);
    }
    for (const char* p : {"p0", "p1", "p2"}) model.AddParameter(p, "");
    ASSERT_TRUE(model.Setup());
    for (int j = 0; j < 3; ++j) model.GetParamTable()->SetCell("placeholder", "p" + std::to_string(j), ParamTableCell(1.0, 1));
    model.GetNumericPPMatrix() = {{kSysmis, kSysmis}, {2.5, kSysmis}, {kSysmis, 1.0}};
    model.FinishSetup();

    CaseRecord first;
    first.Add("x1", new NumericValue(2.0));
    first.Add("x2", new NumericValue(kSysmis));
    CaseRecord later;
    later.Add("x1", new NumericValue(3.0));
    later.Add("x2", new NumericValue(kSysmis));
    TestRegResult result;
    result.SetPrediction(new NumericValue(1.0));

    auto score = [&](const CaseRecord& record) {
        bool predictionMissing = false;
        EXPECT_TRUE(model.ReadPredictorsCached(&record, false, TestRegressionModel::DerivedSource::kDerivedRecord, true,
                                               predictionMissing).IsOK());
        double eta = 0.0;
        for (int j = 0; j < 3; ++j) eta += model.DesignValue(j, 1.0, TestRegressionModel::DesignRule::kMultinomial);
        EXPECT_TRUE(model.ReadPredictorsByVarIndex(&record, false, TestRegressionModel::SubstituteSource::kReplacementOnly,
                                                   predictionMissing).IsOK());
        TestRegressionModel::WriteMissingPrediction(&result, false, false);
        return eta;
    };
    model.SetUpDictVarIndex(&first, false);
    EXPECT_DOUBLE_EQ(score(first), 1.0 + std::pow(2.0, 2.5) + 5.0);
    AllocationCounting::ArmedCounter counter;
    const double eta = score(later);
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_DOUBLE_EQ(eta, 1.0 + std::pow(3.0, 2.5) + 5.0);
}

} // namespace
