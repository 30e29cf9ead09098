#ifndef AUTOLINFIT_TESTS_DESIGNCORRELATION_H
#define AUTOLINFIT_TESTS_DESIGNCORRELATION_H

// The correlation-scale matrix a linear model's effect selection sweeps, built from records the
// way the model builder builds it: the records' design rows (lsqcore's AkDesignMatrix over main
// effects, full indicator coding, the intercept first when used) with the target appended go
// through statbase's AkProvMeans (centred cross-products with an intercept, raw ones without);
// then R(j, k) = XP(j, k) / sqrt(XP(j, j) XP(k, k)) over the non-intercept parameters and the
// target (target last), with a zero row for a parameter of no variance. Sweeping a copy of R on
// a model's parameters in effect order gives the model's fit: the parameters the sweep refuses
// are redundant.
//
// MtcarsRecords gives testdata/mtcars.csv in the layout kMpg ... kWt, cyl and gear as factor
// codes 0, 1, 2 of their ascending values.

#include "QuotedCsv.h"

#include "autolinfit/settings/ALMSettings.h"
#include "lsqcore/AkDesignMatrix.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/core/Record.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/stats/AkProvMeans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace almtest {

// Record layout of MtcarsRecords.
enum MtcarsColumn : int { kMpg = 0, kCyl, kGear, kDisp, kHp, kWt, kMtcarsColumns };

// The codes 0 .. k-1 of a column's distinct values in ascending order.
inline std::vector<double> AscendingCodes(const std::vector<double>& values) {
    const std::set<double> levels(values.begin(), values.end());
    std::vector<double> codes;
    for (double v : values) codes.push_back(static_cast<double>(std::distance(levels.begin(), levels.find(v))));
    return codes;
}

inline std::vector<std::vector<double>> MtcarsRecords() {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(std::string(AK_TESTDATA_DIR) + "/mtcars.csv");
    const char* names[kMtcarsColumns] = {"mpg", "cyl", "gear", "disp", "hp", "wt"};
    std::vector<std::vector<double>> columns(kMtcarsColumns);
    for (int c = 0; c < kMtcarsColumns; ++c) {
        const int at = table.Column(names[c]);
        for (const quotedcsv::CsvRow& row : table.rows)
            columns[static_cast<std::size_t>(c)].push_back(quotedcsv::ParseNumber(row[static_cast<std::size_t>(at)].text));
    }
    columns[kCyl] = AscendingCodes(columns[kCyl]);
    columns[kGear] = AscendingCodes(columns[kGear]);
    std::vector<std::vector<double>> records(table.rows.size(), std::vector<double>(kMtcarsColumns));
    for (std::size_t r = 0; r < records.size(); ++r) {
        for (int c = 0; c < kMtcarsColumns; ++c) records[r][static_cast<std::size_t>(c)] = columns[static_cast<std::size_t>(c)][r];
    }
    return records;
}

// One main effect: a factor of nCategories codes, or a covariate (nCategories 0).
struct MainEffect {
    int variable;
    int nCategories;
};

// mpg ~ cyl + gear + disp + hp + wt, cyl and gear as factors: effects 0 to 4.
inline std::vector<MainEffect> MtcarsEffects() { return {{kCyl, 3}, {kGear, 3}, {kDisp, 0}, {kHp, 0}, {kWt, 0}}; }

// A model swept into a copy of R.
struct SweptModel {
    ReVero_820::AkSymMatrix swept;
    ReVero_820::AkBitSet effects;    // one bit per effect, set = in the model
    ReVero_820::AkBitSet exclusion;  // one bit per design parameter, set = out of the model or redundant
    std::vector<double> coefficients; // raw coefficients per design parameter (intercept first)
    std::vector<int> nonRedundant;   // per effect, its parameters swept in (0 for an effect not in it)
};

class DesignCorrelation {
public:
    DesignCorrelation(const std::vector<std::vector<double>>& records, int dependent,
                      const std::vector<MainEffect>& effects, bool intercept)
        : fIntercept(intercept ? 1 : 0) {
        std::vector<int> factors, covariates;
        for (const MainEffect& e : effects) (e.nCategories > 0 ? factors : covariates).push_back(e.variable);
        fvSlots = factors;
        fvSlots.insert(fvSlots.end(), covariates.begin(), covariates.end());

        fSettings.SetInterceptUse(intercept);
        EXPECT_TRUE(fSettings.SetDependent(dependent));
        for (const MainEffect& e : effects) {
            const int added = e.nCategories > 0 ? fSettings.AddFactor(e.variable, e.nCategories)
                                                : fSettings.AddCovariate(e.variable);
            EXPECT_GE(added, 1) << "variable " << e.variable;
        }
        const int nFactors = static_cast<int>(factors.size());
        const int nCovariates = static_cast<int>(covariates.size());
        for (const MainEffect& e : effects) {
            ReVero_820::AkModelEffect effect(nFactors, nCovariates, &fvSlots);
            const bool made = e.nCategories > 0 ? effect.AddNewFactor(e.variable, false)
                                                : effect.AddCovariate(e.variable) == 1;
            EXPECT_TRUE(made) << "variable " << e.variable;
            EXPECT_TRUE(fSettings.AddModelEffect(effect));
        }

        fpDesign = std::make_unique<ReVero_820::AkDesignMatrix>(fSettings, fCancel, fWarnings);
        fpDesign->SetDepVars({dependent}, {-1});
        for (const std::vector<double>& r : records) {
            AkCommon_820::Record record(static_cast<int>(r.size()));
            for (int i = 0; i < record.Size(); ++i) record[i] = r[static_cast<std::size_t>(i)];
            EXPECT_TRUE(fpDesign->GetFactorTables()->UpdateAll(record));
        }
        EXPECT_TRUE(fpDesign->CreateParameters().IsOK());
        fNParams = fpDesign->GetNFixedParameters();
        for (std::size_t e = 0; e < effects.size(); ++e) {
            int first = 0, count = 0;
            EXPECT_TRUE(fpDesign->GetParamsForFixedEffect(static_cast<int>(e) + fIntercept, first, count));
            fvFirst.push_back(first);
            fvCount.push_back(count);
        }

        fMeans = ReVero_820::AkProvMeans(fNParams + 1, intercept);
        std::vector<double> xy(static_cast<std::size_t>(fNParams + 1));
        for (const std::vector<double>& r : records) {
            EXPECT_TRUE(fpDesign->ExpandRowXY(r.data(), xy.data(), false));
            EXPECT_TRUE(fMeans.Update(xy, 1.0));
        }

        const ReVero_820::AkSymMatrix& xp = fMeans.GetXProds();
        const int c = fNParams + 1 - fIntercept;
        const double tol = fSettings.GetTolerance();
        fR = ReVero_820::AkSymMatrix(c, true);
        for (int j = fIntercept; j < fIntercept + c; ++j) {
            for (int k = fIntercept; k <= j; ++k) {
                const double djj = xp.GetElem(j, j), dkk = xp.GetElem(k, k);
                fR.SetElem(j - fIntercept, k - fIntercept,
                           djj < tol || dkk < tol ? 0.0 : xp.GetElem(j, k) / std::sqrt(djj * dkk));
            }
        }
    }

    DesignCorrelation(const DesignCorrelation&) = delete;
    DesignCorrelation& operator=(const DesignCorrelation&) = delete;

    // The parameters of the listed effects swept into a copy of R in effect order, the refused
    // ones marked redundant, with the coefficients read from the swept matrix.
    SweptModel Sweep(const std::vector<int>& effects) const {
        const int nEffects = static_cast<int>(fvFirst.size());
        SweptModel m;
        m.swept = fR;
        m.effects = ReVero_820::AkBitSet(nEffects);
        for (int e : effects) m.effects.Set(e, true);
        std::vector<int> pivots;
        for (int e = 0; e < nEffects; ++e) {
            if (!m.effects.IsIn(e)) continue;
            for (int d = fvFirst[e]; d < fvFirst[e] + fvCount[e]; ++d) pivots.push_back(d - fIntercept);
        }
        ReVero_820::AkBitSet flags(fR.GetNRows());
        EXPECT_TRUE(m.swept.SweepOnSelected(pivots, fSettings.GetTolerance(), flags, false, nullptr));

        const int p = fR.GetNRows() - 1;
        const double sst = Sst();
        const ReVero_820::AkSymMatrix& xp = fMeans.GetXProds();
        const std::vector<double>& means = fMeans.GetMeans();
        m.exclusion = ReVero_820::AkBitSet(fNParams);
        m.exclusion.SetRange(fIntercept, fNParams - 1, true);
        m.coefficients.assign(static_cast<std::size_t>(fNParams), 0.0);
        m.nonRedundant.assign(static_cast<std::size_t>(nEffects), 0);
        double fitted = 0.0;
        for (int e = 0; e < nEffects; ++e) {
            for (int d = fvFirst[e]; d < fvFirst[e] + fvCount[e]; ++d) {
                if (!flags.IsIn(d - fIntercept)) continue;
                m.exclusion.Set(d, false);
                ++m.nonRedundant[static_cast<std::size_t>(e)];
                const double raw = std::sqrt(sst / xp.GetElem(d, d)) * m.swept.GetElem(d - fIntercept, p);
                m.coefficients[static_cast<std::size_t>(d)] = raw;
                fitted += means[static_cast<std::size_t>(d)] * raw;
            }
        }
        if (fIntercept == 1) m.coefficients[0] = means[static_cast<std::size_t>(fNParams)] - fitted;
        return m;
    }

    const ReVero_820::AkDesignMatrix& Design() const { return *fpDesign; }
    const ReVero_820::AkProvMeans& Means() const { return fMeans; }
    // The unswept correlation matrix (order: non-intercept parameters + 1).
    const ReVero_820::AkSymMatrix& R() const { return fR; }
    double Sst() const { return fMeans.GetXProds().GetElem(fNParams, fNParams); }
    double Tolerance() const { return fSettings.GetTolerance(); }
    bool Intercept() const { return fIntercept == 1; }
    int NParams() const { return fNParams; }
    // Per effect, its number of design parameters.
    const std::vector<int>& ParamCounts() const { return fvCount; }

private:
    int fIntercept;
    std::vector<int> fvSlots;
    AkALM_820::ALMSettings fSettings;
    ReVero_820::AkCancelInfo fCancel;
    AkCommon_820::AkWarnings fWarnings;
    std::unique_ptr<ReVero_820::AkDesignMatrix> fpDesign;
    int fNParams = 0;
    std::vector<int> fvFirst;
    std::vector<int> fvCount;
    ReVero_820::AkProvMeans fMeans;
    ReVero_820::AkSymMatrix fR;
};

} // namespace almtest

#endif
