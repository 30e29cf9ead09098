#ifndef AUTOLINFIT_TESTS_ALMPASSFIXTURE_H
#define AUTOLINFIT_TESTS_ALMPASSFIXTURE_H

// The mtcars records of the data-pass tests and the regression design over them, set up the way
// the model builder sets them up: settings with factors, covariates and main effects, the record
// validator, the design with the target appended, and a data handler over the sources.
//
// Record layout: 0 mpg (target), 1 cyl code (4 6 8 -> 0 1 2), 2 gear code (3 4 5 -> 0 1 2),
// 3 disp, 4 hp, 5 drat, 6 wt, 7 qsec, 8 vs, 9 am, 10 carb, 11 frequency weight
// f = 1 + k % 3 (0 on row 9), 12 regression weight r = 0.5 + 0.25 (k % 4); hp is missing on
// row 4. tools/refgen/autolinfit_data_passes.R builds the same records.

#include "QuotedCsv.h"
#include "VectorRecordSource.h"

#include "autolinfit/estimation/ALMDataHandler.h"
#include "autolinfit/settings/ALMSettings.h"
#include "lsqcore/AkDesignMatrix.h"
#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkRegRecordValidator.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/protocol/AkCancelInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace almtest {

constexpr int kFreqCol = 11;
constexpr int kRegrCol = 12;
// The rows the validator rejects: a missing covariate and a frequency weight of 0.
constexpr int kMissingRow = 4;
constexpr int kZeroWeightRow = 9;

inline std::vector<std::vector<double>> PassMtcarsRows() {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(std::string(AK_TESTDATA_DIR) + "/mtcars.csv");
    const char* const covariates[] = {"disp", "hp", "drat", "wt", "qsec", "vs", "am", "carb"};
    std::vector<std::vector<double>> rows;
    for (std::size_t k = 0; k < table.rows.size(); ++k) {
        auto num = [&](const char* name) {
            return quotedcsv::ParseNumber(table.rows[k][static_cast<std::size_t>(table.Column(name))].text);
        };
        const double cyl = num("cyl"), gear = num("gear");
        std::vector<double> row{num("mpg"), cyl == 4 ? 0.0 : cyl == 6 ? 1.0 : 2.0, gear - 3};
        for (const char* c : covariates)
            row.push_back(num(c));
        row.push_back(k == kZeroWeightRow ? 0.0 : 1.0 + static_cast<double>(k % 3));
        row.push_back(0.5 + 0.25 * static_cast<double>(k % 4));
        if (k == kMissingRow)
            row[4] = std::numeric_limits<double>::quiet_NaN();
        rows.push_back(row);
    }
    return rows;
}

// The sum of the frequency weights of the accepted rows.
inline double AcceptedFreqWeight(const std::vector<std::vector<double>>& rows) {
    double total = 0.0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (k != kMissingRow && k != kZeroWeightRow)
            total += rows[k][kFreqCol];
    }
    return total;
}

// Settings, validator, design and handler over a training source and an optional test source.
struct PassSetup {
    PassSetup(ALMConst_820::ComputeMeansMethod method, int threads, int cacheKB, AkThread_820::IAkThreadFactory* pool,
              AkThread_820::AkThreadIterFactory* iterators, AkCommon_820::MultiPassRecordIter* train,
              AkCommon_820::MultiPassRecordIter* test)
        : design(MakeSettings(settings, method, threads, cacheKB, pool, iterators), cancel, warnings),
          validator(settings.GetVariableTypes(), settings.GetFactors(), settings.GetFactorSizes(), 0),
          handler(&settings, train, test, &cancel, &validator, &warnings) {
        design.SetDepVars({0}, {-1});
        handler.SetMultiThreadParams(13, 32, 32);
    }

    // The factor tables, the parameters and the accumulator; false when a step fails.
    bool Prepare() {
        if (!handler.FillFactorTables(design.GetFactorTables()).IsOK())
            return false;
        if (!design.CreateParameters().IsOK())
            return false;
        return handler.CreateMCMeansXPD(&design) != nullptr;
    }

    static const AkALM_820::ALMSettings& MakeSettings(AkALM_820::ALMSettings& s, ALMConst_820::ComputeMeansMethod method, int threads,
                                                int cacheKB, AkThread_820::IAkThreadFactory* pool,
                                                AkThread_820::AkThreadIterFactory* iterators) {
        static const std::vector<int> slots = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        s.SetDependent(0);
        s.AddFactor(1, 3);
        s.AddFactor(2, 3);
        for (int c = 3; c <= 10; ++c)
            s.AddCovariate(c);
        s.SetFrequencyWeightVar(kFreqCol);
        s.SetRegrWeightVar(kRegrCol);
        s.SetInterceptUse(true);
        for (int f = 1; f <= 2; ++f) {
            ReVero_820::AkModelEffect e(2, 8, &slots);
            e.AddNewFactor(f, false);
            EXPECT_TRUE(s.AddModelEffect(e));
        }
        for (int c = 3; c <= 10; ++c) {
            ReVero_820::AkModelEffect e(2, 8, &slots);
            e.AddCovariate(c);
            EXPECT_TRUE(s.AddModelEffect(e));
        }
        s.SetComputeMeansMethod(method);
        s.SetMaxThreadNum(threads);
        s.SetMemCacheKB(cacheKB);
        s.SetThreadFactory(pool);
        s.SetThreadIterFactory(iterators);
        return s;
    }

    AkALM_820::ALMSettings settings;
    ReVero_820::AkCancelInfo cancel;
    AkCommon_820::AkWarnings warnings;
    ReVero_820::AkDesignMatrix design;
    ReVero_820::AkRegRecordValidator validator;
    AkALM_820::ALMDataHandler handler;
};

} // namespace almtest

#endif
