// The warnings of feature selection and construction when there is nothing to work on: 210106 (a
// categorical target and no categorical feature), 210107 (a continuous target and no continuous
// feature) and 210108 (construction and no continuous feature), raised by the plan of the first
// bivariate pass and by the handlers' constructors, each exactly where its condition holds.
#include "prepfit/component/ADPStatus.h"
#include "prepfit/component/ADPWarning.h"
#include "prepfit/process/ADPProcess.h"
#include "prepfit/transformation/ADPConstructFeatureHandler.h"
#include "prepfit/transformation/ADPSelectionHandlers.h"

#include "transformation/ADPHandlerFixture.h"

#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace adp_plan_warnings_test {

using namespace AkADP_8_0_0;
using namespace ADPOperation_8_0_0;
using namespace ADPTransformation_8_0_0;
using AkXML_820::IAkVariable;
namespace Status = AkADP_8_0_0::ADPStatus;

enum class Target { kNone, kNominal, kOrdinal, kContinuous };

struct Case {
    const char* what;
    Target target;
    bool nominal, ordinal, continuous;  // the features present
    bool selection, construction;
    std::vector<long> plan;            // the warnings of the plan, in order
    std::vector<long> catSelection;    // of the categorical selection handler's constructor
    std::vector<long> construct;       // of the construction handler's constructor
};

const long k106 = Status::kNoCatFeatureForSelection;
const long k107 = Status::kNoContFeatureForSelection;
const long k108 = Status::kNoContFeatureForConstruction;
const long k105 = Status::kNoTargetForSelection;

const Case kCases[] = {
    // Categorical targets: 210106 without a categorical feature, an ordinal one counting as one.
    {"nominal target, continuous feature only", Target::kNominal, false, false, true, true, false, {k106}, {k106}, {}},
    {"nominal target, nominal feature", Target::kNominal, true, false, true, true, false, {}, {}, {}},
    {"nominal target, ordinal feature only", Target::kNominal, false, true, false, true, false, {}, {}, {}},
    {"ordinal target, continuous feature only", Target::kOrdinal, false, false, true, true, false, {k106}, {k106}, {}},
    {"nominal target, no feature selection", Target::kNominal, false, false, true, false, false, {}, {}, {}},
    // Continuous targets: 210107 without a continuous feature; 210106 never.
    {"continuous target, nominal feature only", Target::kContinuous, true, false, false, true, false, {k107}, {k107}, {}},
    {"continuous target, continuous feature", Target::kContinuous, false, false, true, true, false, {}, {}, {}},
    {"continuous target, ordinal feature only, no selection", Target::kContinuous, false, true, false, false, false, {},
     {}, {}},
    // Construction: 210108 without a continuous feature, with a target or without.
    {"construction, nominal feature only", Target::kNone, true, false, false, false, true, {k108}, {}, {k108}},
    {"construction, continuous feature", Target::kNone, true, false, true, false, true, {}, {}, {}},
    {"construction and selection, continuous target, nominal feature", Target::kContinuous, true, false, false, true,
     true, {k107, k108}, {k107}, {k108}},
    {"construction off, nominal feature only", Target::kNone, true, false, false, false, false, {}, {}, {}},
    // Without a target the selection warns 210105 only.
    {"selection without a target", Target::kNone, true, false, false, true, false, {k105}, {k105}, {}},
};

std::vector<long> Codes(const ADPWarning& warnings) {
    std::vector<long> codes;
    for (const AkCommon_820::AkStatus& s : warnings.GetWarning()) {
        EXPECT_TRUE(s.IsWarning());
        codes.push_back(s.GetErrorCode());
    }
    return codes;
}

TEST(ADPPlanWarningsTest, NothingToSelectOrConstructFrom) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ADPSettings settings;
        settings.SetFeatureSelection(c.selection);
        settings.SetFeatureConstruction(c.construction);
        // The other operations of the pass, and their warnings, off.
        settings.ReorderNominalCats(false);
        settings.SetSupervisedBinning(false);
        settings.SetSupervisedMerge(false);
        settings.SetUnsupervisedMergeNominal(false);
        settings.SetUnsupervisedMergeOrdinal(false);
        AkXML_820::AkVarList dictionary;
        if (c.nominal) dictionary.AddCatVar("n", "N", std::vector<std::string>{"a", "b"}, IAkVariable::InputRole);
        if (c.ordinal) {
            const AkXML_820::AkCatVar o("o", "O", 3, IAkVariable::NumericCategoricalLevel, IAkVariable::InputRole, true);
            dictionary.AddNewVar(&o);
        }
        if (c.continuous) dictionary.AddContVar("x", "X", IAkVariable::InputRole);
        switch (c.target) {
        case Target::kNone: break;
        case Target::kNominal:
            dictionary.AddCatVar("t", "T", std::vector<std::string>{"p", "q"}, IAkVariable::TargetRole);
            break;
        case Target::kOrdinal: {
            const AkXML_820::AkCatVar t("t", "T", 3, IAkVariable::NumericCategoricalLevel, IAkVariable::TargetRole, true);
            dictionary.AddNewVar(&t);
            break;
        }
        case Target::kContinuous: dictionary.AddContVar("t", "T", IAkVariable::TargetRole); break;
        }
        const auto list = adptest::ListOf(settings, dictionary);

        ADPWarning planned;
        ADPBivariateDatapassOperations plan(*list);
        plan.SetWarningCollector(&planned);
        plan.GetOperations();
        EXPECT_EQ(Codes(planned), c.plan) << "plan";

        ADPWarning selecting;
        const ADPCatFeatureSelectionHandler selection(ADPOperationInfo(kHandleCategoricalFeatures, kExcludeCatFeature), *list,
                                                      &selecting);
        EXPECT_EQ(Codes(selecting), c.catSelection) << "categorical selection";

        ADPWarning constructing;
        const ADPConstructFeatureHandler construction(ADPOperationInfo(kHandleContinuousFeatures, kConstructContFeature), *list,
                                                      &constructing);
        EXPECT_EQ(Codes(constructing), c.construct) << "construction";
    }
}

}  // namespace adp_plan_warnings_test
