// Type III tests on a near-collinear design: mlmRev's ScotsSec (testdata/scotssec_near.csv, GPL
// >= 2) with verbal5 = verbal plus 1e-4 times standard normal noise (condition number of the
// design 2.7e5), attain ~ sex + verbal + verbal5 without variable selection. Every effect has
// one estimable parameter and is tested with R's F for dropping it from lm
// (testdata/scotssec_near_lm_r.csv, tools/refgen/glmmfit_scotssec_nearalias.R), to 1e-3: the
// builder sweeps the correlation matrix of cross products summed record by record, which leaves
// the near-collinear pair's F 2e-4 from it.

#include "ALMTestDictionary.h"
#include "NearAliasLmReference.h"
#include "QuotedCsv.h"
#include "VectorRecordSource.h"

#include "autolinfit/component/ALMAlgorithm.h"
#include "autolinfit/component/ALMFactory.h"
#include "autolinfit/estimation/ALMModelBuilder.h"
#include "autolinfit/output/ALMOutputStats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace alm_near_alias_type_iii_test {

using AkALM_820::ALMAlgorithm;

const std::string kTestData = std::string(AK_TESTDATA_DIR) + "/";

// Fields in dictionary order: attain verbal verbal5 sex.
struct Data {
    AkXML_820::AkVarList dictionary;
    std::vector<std::vector<double>> rows;
};

Data ReadData() {
    const quotedcsv::CsvTable t = quotedcsv::ReadCsvFile(kTestData + "scotssec_near.csv");
    const char* continuous[] = {"attain", "verbal", "verbal5"};
    std::vector<std::vector<double>> columns;
    for (const char* name : continuous) {
        columns.emplace_back();
        for (const quotedcsv::CsvRow& r : t.rows)
            columns.back().push_back(quotedcsv::ParseNumber(r[static_cast<std::size_t>(t.Column(name))].text));
    }
    almtest::Dictionary dictionary;
    for (std::size_t c = 0; c < 3; ++c) {
        const auto range = std::minmax_element(columns[c].begin(), columns[c].end());
        dictionary.Cont(continuous[c], *range.first, *range.second,
                        c == 0 ? AkXML_820::IAkVariable::TargetResponseRole : AkXML_820::IAkVariable::InputRole);
    }
    dictionary.Num("sex", {0.0, 1.0});
    const double n = static_cast<double>(t.rows.size());
    dictionary.Counts(n, n);
    Data d;
    d.dictionary = dictionary.Get();
    const AkXML_820::IAkEncoder* sex = d.dictionary.GetEncoderAt(3);
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        const double code = sex->EncodeConst(quotedcsv::ParseNumber(t.rows[r][static_cast<std::size_t>(t.Column("sex"))].text));
        d.rows.push_back({columns[0][r], columns[1][r], columns[2][r], code});
    }
    EXPECT_EQ(d.rows.size(), 3435u);
    return d;
}

TEST(ALMNearAliasTypeIII, EveryEffectIsTestedWithLmsF) {
    Data d = ReadData();
    almtest::SettingsTree tree = almtest::SettingsTree()
                                     .Text("TargetField", "attain")
                                     .Texts("InputFieldList", {"sex", "verbal", "verbal5"})
                                     .Flag("Intercept", true)
                                     .Text("VarSelectionMethod", "none");
    AkXML_820::AkSettings settings = tree.Get();
    AkALM_820::ALMFactory factory;
    std::unique_ptr<AkCommon_820::IAkAlgorithm> made(factory.CreateAkAlgorithm(settings, d.dictionary));
    ASSERT_NE(made, nullptr) << factory.GetStatus().GetErrorCode();
    ALMAlgorithm algorithm(dynamic_cast<ALMAlgorithm&>(*made).GetALMSettings(), d.dictionary);
    aktest::VectorRecordSource training(d.rows);
    const AkCommon_820::AkStatus status = algorithm.BuildModel(training, nullptr);
    ASSERT_FALSE(status.IsError()) << status.GetErrorCode();
    ASSERT_TRUE(algorithm.IsModelBuilt());
    const AkALM_820::ALMOutputStats& out = *algorithm.GetModel().GetOutputStats();
    const auto& typeIII = out.GetTypeIIIStats();
    // The intercept's test first, then the effects with factors first.
    ASSERT_EQ(typeIII.size(), 4u);
    const std::map<std::string, double> f = aktest::NearAliasLmF();
    const char* terms[] = {"sex", "verbal", "verbal5"};
    for (std::size_t e = 1; e <= 3; ++e) {
        SCOPED_TRACE(terms[e - 1]);
        EXPECT_EQ(typeIII[e].df1, 1.0);
        const double reference = f.at(terms[e - 1]);
        EXPECT_NEAR(typeIII[e].fStatistic, reference, 1e-3 * reference);
    }
}

} // namespace alm_near_alias_type_iii_test
