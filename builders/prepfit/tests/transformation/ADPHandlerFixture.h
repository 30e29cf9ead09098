#ifndef PREPFIT_TESTS_ADPHANDLERFIXTURE_H
#define PREPFIT_TESTS_ADPHANDLERFIXTURE_H

// What the handler tests share: a field list over a dictionary, a reading pass through the record
// generator, the statistics against the target gathered in a second pass, and a handler run.

#include "prepfit/fields/ADPVariableHandleList.h"
#include "prepfit/statistics/ADPStatisticsGenerator.h"
#include "prepfit/transformation/ADPOperationHandler.h"
#include "prepfit/transformation/ADPRecordGenerator.h"

#include "statistics/ADPStatisticsFixture.h"

#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace adptest {

using Rows = std::vector<std::vector<AkCommon_820::RawData>>;

// The dictionary's fields, in order, in a new field list.
inline std::unique_ptr<AkADP_8_0_0::ADPVariableHandleList> ListOf(const AkADP_8_0_0::ADPSettings& settings,
                                                                   const AkXML_820::AkVarList& dictionary) {
    auto list = std::make_unique<AkADP_8_0_0::ADPVariableHandleList>(settings);
    for (int i = 0; i < dictionary.Size(); ++i) EXPECT_EQ(list->AddVar(dictionary.GetVarAt(i)), i);
    return list;
}

// One reading pass: records extended by the record generator, gathered when usable.
inline void RunPass(AkADP_8_0_0::ADPVariableHandleList& list, const Rows& rows) {
    list.PrepareNeedStatisticsVarIndexs();
    ADPTransformation_8_0_0::ADPRecordGenerator generator(list);
    for (const auto& values : rows) {
        const AkCommon_820::RawRecord raw = RecordOf(values);
        const AkCommon_820::RawRecord* record = generator.TransformData(&raw);
        if (generator.IsUsable()) {
            ASSERT_FALSE(list.DoStatistics(*record).IsError());
        }
    }
    ASSERT_FALSE(list.CollectStatisticInfo().IsError());
}

// The univariate pass, then the statistics against the target (and the continuous pairs) in a
// second pass.
inline void GatherAgainstTarget(AkADP_8_0_0::ADPVariableHandleList& list, const Rows& rows) {
    RunPass(list, rows);
    const std::vector<ADPStatistic_8_0_0::StatisticsAction> actions = {ADPStatistic_8_0_0::CreateBivariate};
    ADPStatistic_8_0_0::ADPStatisticsGenerator generator(list, actions);
    EXPECT_FALSE(generator.Generate().IsError());
    RunPass(list, rows);
}

inline AkCommon_820::AkStatus RunHandler(ADPTransformation_8_0_0::ADPOperationHandler&& handler) { return handler.DoTransformation(); }

} // namespace adptest

#endif
