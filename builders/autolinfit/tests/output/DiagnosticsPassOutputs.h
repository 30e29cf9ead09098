#ifndef AUTOLINFIT_TESTS_DIAGNOSTICSPASSOUTPUTS_H
#define AUTOLINFIT_TESTS_DIAGNOSTICSPASSOUTPUTS_H

// Output statistics that receive the results of a residual diagnostics pass over mtcars (R's
// fit of mpg ~ cyl + gear + disp + hp + wt, frequency weights 4 for the first four rows and 3
// for the others, total 100; the row number as numeric record identifier, Cook's distances
// flagged). The design only makes the output statistics possible: no inference is set.

#include "ALMLabeledRecordSource.h"
#include "ALMMtcarsFixture.h"
#include "VectorRecordSource.h"

#include "autolinfit/output/ALMOutputStats.h"
#include "autolinfit/output/ALMScoringDataPass.h"
#include "autolinfit/settings/ALMSettings.h"
#include "lsqcore/AkDesignMatrix.h"
#include "lsqcore/AkFactorTables.h"
#include "lsqcore/AkRegRecordValidator.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/stats/AkProvMeans.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace almtest {

class DiagnosticsPassOutputs {
public:
    // The mtcars records get two more positions: the frequency weight and the row number.
    static constexpr int kFreq = kNColumns;
    static constexpr int kRowId = kNColumns + 1;

    DiagnosticsPassOutputs() : vars(ScoringMtcarsVarList()), rows(ScoringMtcarsRows(vars)) {
        EXPECT_EQ(vars.AddContVar("f", "f", 3.0, 4.0, AkXML_820::IAkVariable::InputRole, false, 0), kFreq);
        EXPECT_EQ(vars.AddContVar("row", "row", 0.0, 31.0, AkXML_820::IAkVariable::InputRole, false, 0), kRowId);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i].push_back(i < 4 ? 4.0 : 3.0);   // total weight 100
            rows[i].push_back(static_cast<double>(i));
        }
        EXPECT_TRUE(settings.SetDependent(kMpg));
        EXPECT_GT(settings.AddFactor(kCyl, 3), 0);
        EXPECT_GT(settings.AddFactor(kGear, 3), 0);
        for (int c : {kDisp, kHp, kWt})
            EXPECT_GT(settings.AddCovariate(c), 0);
        EXPECT_TRUE(settings.SetFrequencyWeightVar(kFreq));
        settings.SetAutoOutlierRemoveFlag(true);
        settings.SetRecordIDVar(kRowId);
        validator.SetRecordInfo(settings.GetVariableTypes(), settings.GetFactors(), settings.GetFactorSizes(), 0);
        scorer = MtcarsScorer(0);

        // The output statistics need a design; what it holds does not matter here.
        design = std::make_unique<ReVero_820::AkDesignMatrix>(settings, cancel, designWarnings);
        design->SetDepVars({kMpg}, {-1});
        EXPECT_TRUE(design->CreateParameters().IsOK());
        out = std::make_unique<AkALM_820::ALMOutputStats>(settings, design.get(), &meansXProd, validator);
    }

    // A pass over the records; a record whose Cook's distance exceeds the threshold is an
    // outlier. With labels, the records come with the car names as identifier texts.
    std::unique_ptr<AkALM_820::ALMScoringDataPass> RunPass(double cooksThreshold, bool labels = false) {
        auto pass =
            std::make_unique<AkALM_820::ALMScoringDataPass>(settings, vars, cancel, scorer.get(), 100.0, cooksThreshold);
        pass->SetRecValidator(validator);
        if (labels) {
            LabeledRecordSource source(rows, ScoringMtcarsNames());
            EXPECT_FALSE(pass->DoScoringDataPass(source, nullptr).IsError());
        } else {
            aktest::VectorRecordSource source(rows);
            EXPECT_FALSE(pass->DoScoringDataPass(source, nullptr).IsError());
        }
        return pass;
    }

    AkXML_820::AkVarList vars;
    std::vector<std::vector<double>> rows;
    AkALM_820::ALMSettings settings;
    ReVero_820::AkRegRecordValidator validator;
    ReVero_820::AkCancelInfo cancel;
    AkCommon_820::AkWarnings designWarnings;
    std::unique_ptr<ALMSCORE_NAMESPACE_820::ALMScorer> scorer;
    std::unique_ptr<ReVero_820::AkDesignMatrix> design;
    ReVero_820::AkProvMeans meansXProd;
    std::unique_ptr<AkALM_820::ALMOutputStats> out;
};

} // namespace almtest

#endif
