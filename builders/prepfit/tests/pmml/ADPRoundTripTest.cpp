// The written documents read back through the field transformation component and run over the
// training rows: every derived field the document holds computes what the builder's rule
// computes (numbers to 1e-12 relative, texts exactly). By design a reordered field differs: the
// document gives the code of a category (its position in the new order), the rule keeps the
// category, so the code is compared with the category's position.
#include "prepfit/pmml/ADPPMMLExporter.h"
#include "prepfit/process/ADPProcess.h"
#include "prepfit/transformation/ADPTransformRules.h"

#include "fieldxform/AkTransformation.h"

#include "pmml/ADPFixtureDocuments.h"
#include "process/ADPEveryOptionFixture.h"
#include "process/ADPProcessFixture.h"
#include "statistics/ADPStatisticsFixture.h"

#include "VectorRawRecordSource.h"

#include "statbase/variables/IAkEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace adp_round_trip_test {

using namespace AkADP_8_0_0;
using namespace ADPOperation_8_0_0;
using AkCommon_820::RawData;
using AkCommon_820::RawRecord;

double NumberOf(const RawData& v) { return v.storageType == 1 ? static_cast<double>(v.intValue) : v.realValue; }

// Runs the rows through the document and through the rules; the number of values compared. A
// value whose missing flag or text differs is collected as "field row" for the caller to judge.
int CompareWithRules(const ADPProcess& process, const std::vector<aktest::VectorRawRecordSource::Row>& rows,
                     std::vector<std::string>& missingInCore) {
    std::ostringstream document;
    EXPECT_TRUE(ADPPMML_8_0_0::ADPPMMLExporter(process).ExportPMML(document, nullptr).IsOK());
    AkTransformNS_8_0_0::AkTransformation transformation;
    std::istringstream in(document.str());
    const AkCommon_820::AkStatus loaded = transformation.AddPMML(in, true);
    EXPECT_TRUE(loaded.IsOK()) << loaded.GetErrorCode();
    const ADPVariableHandleList& fields = process.GetVariableHandleList();
    std::vector<int> derived;
    std::vector<std::string> names;
    for (int i = 0; i < fields.Size(); ++i) {
        const ADPVariableHandleInfo* f = fields.GetVar(i);
        if (!f->IsDerived() || (f->IsExcluded() && f->GetExcludedOperation().GetAction() == kExcludeTrimTrailFeature)) continue;
        derived.push_back(i);
        names.push_back(f->GetVariableName());
    }
    RawRecord output(0);
    const AkCommon_820::AkStatus laid = transformation.GetVariableInfo(output, names);
    EXPECT_TRUE(laid.IsOK()) << laid.GetErrorCode();
    int compared = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        std::vector<RawData> values(rows[r].begin(), rows[r].end());
        values.resize(static_cast<size_t>(fields.Size()), aktest::RawMissing(2));
        // User-missing values of the original fields are missing, as the builder's records mark
        // them (and the document's DataField says).
        for (int i = 0; i < fields.Size(); ++i) {
            const ADPVariableHandleInfo* f = fields.GetVar(i);
            RawData& v = values[static_cast<size_t>(i)];
            if (f->IsDerived() || v.missing || f->GetVariable()->GetEncoder() == nullptr) continue;
            const AkXML_820::IAkEncoder* encoder = f->GetVariable()->GetEncoder();
            if (v.storageType == 3 ? encoder->IsMissing(v.text) : encoder->IsMissing(NumberOf(v))) v.missing = true;
        }
        RawRecord record = adptest::RecordOf(values);
        for (int i : derived) record[i] = *fields.GetVar(i)->GetTransformRule()->TransformData(record);
        const RawRecord input = adptest::RecordOf(rows[r]);
        const AkCommon_820::AkStatus status = transformation.Transform(input, output);
        EXPECT_TRUE(status.IsOK()) << "row " << r << " " << status.GetErrorCode();
        for (size_t k = 0; k < derived.size(); ++k) {
            const RawData& rule = record[derived[k]];
            const RawData& pmml = output[static_cast<int>(k)];
            const std::string where = names[k] + " row " + std::to_string(r);
            const auto* reorder = dynamic_cast<const ADPTransformation_8_0_0::ADPReorderFunctionRule*>(fields.GetVar(derived[k])->GetTransformRule());
            if (pmml.missing != rule.missing) {
                missingInCore.push_back(where);
                continue;
            }
            if (rule.missing) continue;
            ++compared;
            if (reorder != nullptr) {
                const auto& ordered = reorder->GetOrderedDoubleValues();
                const double position = static_cast<double>(std::find(ordered.begin(), ordered.end(), NumberOf(rule)) - ordered.begin());
                EXPECT_EQ(NumberOf(pmml), position) << where;
            } else if (rule.storageType == 3) {
                // By design the core's "trimend" removes trailing blanks but keeps a tab: the
                // document's text may go on after the rule's with blanks and at least one tab.
                std::string expected = rule.text;
                const std::string rest = pmml.text.compare(0, expected.size(), expected) == 0 ? pmml.text.substr(expected.size()) : std::string();
                if (!rest.empty() && rest.find_first_not_of(" \t") == std::string::npos && rest.find('\t') != std::string::npos) expected = pmml.text;
                if (pmml.text != expected) missingInCore.push_back(where);
            } else {
                EXPECT_TRUE(adptest::Near(NumberOf(pmml), NumberOf(rule), 1e-12)) << where << " " << NumberOf(pmml) << " " << NumberOf(rule);
            }
        }
    }
    return compared;
}

TEST(ADPRoundTripTest, NominalAndContinuousBuilds) {
    const adptest::BuildsR r;
    std::vector<std::string> missingInCore;
    const adptest::EveryOptionBuild nominal(r.nominal, false);
    EXPECT_GT(CompareWithRules(*nominal.process, r.nominal, missingInCore), 0);
    EXPECT_TRUE(missingInCore.empty());
    const adptest::EveryOptionBuild continuous(r.continuous, true);
    EXPECT_GT(CompareWithRules(*continuous.process, r.continuous, missingInCore), 0);
    // Every value agrees, the maximum of v included (row 8, 3.4258671674891747): its DataField's
    // Interval reaches it exactly, so the core does not take it as invalid.
    EXPECT_TRUE(missingInCore.empty()) << missingInCore.front();
}

TEST(ADPRoundTripTest, TextDateAndTimeBuild) {
    const adptest::DateTimeBuild build;
    std::vector<std::string> missingInCore;
    EXPECT_GT(CompareWithRules(*build.process, adptest::BuildRows(), missingInCore), 0);
    // The one difference is the scoring core's by design: a text value is never missing there,
    // and a FieldRef hands a text field's user-missing value to a function as its text (a
    // number's becomes the system-missing number). So "n/a", listed as missing in name's
    // DataField, goes through "trimend" as a valid text in rows 3 and 7, where standard PMML
    // makes the Apply missing (as the rule does) and the replacement then gives "bob".
    EXPECT_EQ(missingInCore, (std::vector<std::string>{"name_TrimString row 3", "name_TrimString_ReplaceMissingNominal row 3",
                                                       "name_TrimString row 7", "name_TrimString_ReplaceMissingNominal row 7"}));
}

}  // namespace adp_round_trip_test
