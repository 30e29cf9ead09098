/*
 * Builds the inputs that the field list tests share and drives records through them.
 * FixtureDictionary declares nine fields in a fixed order and FixtureList adds them to a new list
 * in that same order, so one position constant names a field in both. Pass then runs one complete
 * round over the records. The checks inside these helpers report to the running test but do not
 * end it.
 */
#ifndef PREPFIT_TESTS_ADPFIELDLISTFIXTURE_H
#define PREPFIT_TESTS_ADPFIELDLISTFIXTURE_H

// The statistics fixture as a field dictionary and a field list, and one data pass through it.

#include "prepfit/fields/ADPVariableHandleList.h"

#include "statistics/ADPStatisticsFixture.h"

#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace adptest {

using AkXML_820::IAkVariable;

// The fixture's fields as a dictionary; `catTarget` makes tcat the target, else tcont.
inline AkXML_820::AkVarList FixtureDictionary(bool catTarget) {
    AkXML_820::AkVarList fields;
    const IAkVariable::VariableRole input = IAkVariable::InputRole;
    // The order of these calls decides the positions: each returns the index of its field, which
    // must equal the constant.
    EXPECT_EQ(fields.SetWeightVar("fw", "Frequency", IAkVariable::TruncateWeight), kFw);
    EXPECT_EQ(fields.AddContVar("aw", "Analysis weight", input), kAw);
    EXPECT_EQ(fields.AddCatVar("s", "Text", std::vector<std::string>{"B", "a", "c"}, input), kS);
    EXPECT_EQ(fields.AddCatVar("nom", "Nominal", std::vector<double>{1, 2, 3, 5}, input), kNom);
    const AkXML_820::AkCatVar ordinal("ord", "Ordinal", 4, IAkVariable::NumericCategoricalLevel, input, true);
    EXPECT_EQ(fields.AddNewVar(&ordinal), kOrd);
    EXPECT_EQ(fields.AddContVar("x1", "X1", input), kX1);
    EXPECT_EQ(fields.AddContVar("x2", "X2", input), kX2);
    EXPECT_EQ(fields.AddCatVar("tcat", "Category target", std::vector<std::string>{"B", "a", "c"},
                               catTarget ? IAkVariable::TargetRole : input), kTcat);
    EXPECT_EQ(fields.AddContVar("tcont", "Continuous target", catTarget ? input : IAkVariable::TargetRole), kTcont);
    return fields;
}

inline std::unique_ptr<AkADP_8_0_0::ADPVariableHandleList> FixtureList(const AkADP_8_0_0::ADPSettings& settings, const AkXML_820::AkVarList& fields) {
    auto list = std::make_unique<AkADP_8_0_0::ADPVariableHandleList>(settings);
    for (int i = 0; i < fields.Size(); ++i) EXPECT_EQ(list->AddVar(fields.GetVarAt(i)), i);
    return list;
}

// One data pass of the fixture through the list.
inline void Pass(AkADP_8_0_0::ADPVariableHandleList& list, const std::vector<AkCommon_820::RawRecord>& records) {
    // Works out which fields still want data, so it has to follow the creation of new statistics
    // and precede the first record. A failing ASSERT below leaves only Pass, not the calling test.
    list.PrepareNeedStatisticsVarIndexs();
    for (const auto& r : records) ASSERT_FALSE(list.DoStatistics(r).IsError());
    ASSERT_FALSE(list.CollectStatisticInfo().IsError());
}

} // namespace adptest

#endif
