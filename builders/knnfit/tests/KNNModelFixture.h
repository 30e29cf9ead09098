#ifndef KNNFIT_TESTS_KNNMODELFIXTURE_H
#define KNNFIT_TESTS_KNNMODELFIXTURE_H

// The 300 training rows and 100 queries of tools/refgen/knnfit_model.R as records of the
// builder's width, their dictionary and settings, and a component built over them.

#include "KNNTestSupport.h"

#include "knnfit/component/KNNAlgorithm.h"

#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace knntest {

// Fixture columns as read: id x1..x5 c1 c2 y z fold; record columns add "focal" after id.
enum FixtureColumn { kFId, kFX1 };
enum ModelColumn { kMId, kMFocal, kMX1, kMX2, kMX3, kMX4, kMX5, kMC1, kMC2, kMY, kMZ, kMFold, kMWidth };

inline std::vector<Field> ModelFields() {
    return {Cont("id", 0, 100000), Cont("focal", 0, 1), Cont("x1"), Cont("x2"), Cont("x3"), Cont("x4"),
            Cont("x5"),            Cat("c1", 3),         Cat("c2", 4), Cat("y", 3), Cont("z", -20, 60),
            Cat("fold", 5)};
}

// Both targets, all seven inputs, K 5.
inline std::vector<Param> ModelParams() {
    return {P("CaseIDVar", "id"), P("FocalVar", "focal"), L("inputs", {"x1", "x2", "x3", "x4", "x5", "c1", "c2"}),
            L("target", {"y", "z"}), P("SpecifiedK", "5")};
}

inline std::vector<std::vector<double>> ModelRecords(const std::string& name) {
    std::vector<std::vector<double>> records;
    for (const auto& f : ReadNumberCsv(name)) {
        std::vector<double> r{f[kFId], 0.0};
        r.insert(r.end(), f.begin() + kFX1, f.end());
        records.push_back(r);
    }
    return records;
}

// A component built over the training rows (the build's status must be OK).
inline std::unique_ptr<KNN_800::KNNAlgorithm> BuiltModel(const std::vector<Param>& params) {
    std::istringstream in(Document(ModelFields(), params));
    auto algorithm = std::make_unique<KNN_800::KNNAlgorithm>(in, nullptr);
    aktest::VectorRecordSource source(ModelRecords("knn_model_fixture.csv"));
    EXPECT_TRUE(algorithm->BuildModel(source, nullptr).IsOK()) << algorithm->GetStatus().GetErrorCode();
    return algorithm;
}

inline AkCommon_820::Record AsRecord(const std::vector<double>& values) {
    AkCommon_820::Record record(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) record[static_cast<int>(i)] = values[i];
    return record;
}

} // namespace knntest

#endif
