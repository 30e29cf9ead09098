#ifndef AUTOLINFIT_TESTS_SELECTEDMODELFIXTURE_H
#define AUTOLINFIT_TESTS_SELECTEDMODELFIXTURE_H

// The inputs the model builder hands to the inference of a selected model, formed the way the
// builder forms them for a model fitted with every listed effect entered:
//   - the design's factor tables filled with every record, then its parameters created;
//   - the means and cross-products of the expanded design rows and the target (AkProvMeans,
//     weight = frequency weight times regression weight, centred with an intercept);
//   - the correlation-scale matrix R of the non-intercept parameters and the target,
//     R(j, k) = XP(j, k) / sqrt(XP(j, j) XP(k, k)), a zero row for a parameter without variance,
//     swept with AkSymMatrix's sweep on the entered effects' parameters in effect order (the
//     sweep refuses redundant ones);
//   - the model record: included effects, exclusion flags (set for a parameter not swept in),
//     raw coefficients from the swept matrix and the analysis of variance of the fit.
//
// Also reads the labelled reference files of tools/refgen ("<label> v1 v2 ...") and the
// mtcars fixture with two weight columns and a copy of disp appended.

#include "autolinfit/estimation/ALMModelInfo.h"
#include "autolinfit/settings/ALMSettings.h"

#include "CsvRecordSource.h"

#include "lsqcore/AkDesignMatrix.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/core/Record.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/stats/AkProvMeans.h"
#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <locale>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace almtest {
// ALMMtcarsFixture.h has its own MtcarsPath, MtcarsVarList and MtcarsRows over another column
// layout; the inline namespace gives these their own linker names, so the test binary links
// each translation unit to the helpers it included.
inline namespace selectedmodel {

// "<label> v1 v2 ..." lines of a reference file in tests/data.
inline std::map<std::string, std::vector<double>> ReadLabelled(const std::string& name) {
    std::map<std::string, std::vector<double>> out;
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/" + name);
    EXPECT_TRUE(in.good()) << name;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        std::string label;
        fields >> label;
        std::vector<double>& values = out[label];
        std::string text;
        while (fields >> text)
            values.push_back(text == "NA" ? AkCommon_820::AkMV::Missing() : quotedcsv::ParseNumber(text));
    }
    return out;
}

// The record layout of the mtcars rows below.
enum WeightedMtcarsColumn { kMpg = 0, kCyl, kGear, kDisp, kHp, kWt, kAm, kFreq, kRegr, kDispCopy, kNColumns };

inline std::string WeightedMtcarsPath() { return std::string(AK_TESTDATA_DIR) + "/mtcars.csv"; }

// The dictionary of the first seven columns: cyl, gear and am categorical (codes of their
// sorted texts), the others continuous over their observed range.
inline AkXML_820::AkVarList WeightedMtcarsVarList() {
    return aktest::CsvVarList(WeightedMtcarsPath(), {"mpg", "cyl", "gear", "disp", "hp", "wt", "am"}, {"cyl", "gear", "am"});
}

// The 32 rows with, for row i (0-based), frequency weight i % 3 + 1, regression weight
// 1 + (i % 4) / 4 and a copy of disp, as tools/refgen/autolinfit_inference.R weights them.
inline std::vector<std::vector<double>> WeightedMtcarsRows(const AkXML_820::AkVarList& vars) {
    aktest::CsvRecordSource source(WeightedMtcarsPath(), {"mpg", "cyl", "gear", "disp", "hp", "wt", "am"}, vars);
    std::vector<std::vector<double>> rows = source.ReadAll();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::vector<double>& r = rows[i];
        r.push_back(static_cast<double>(i % 3 + 1));
        r.push_back(1.0 + static_cast<double>(i % 4) / 4.0);
        r.push_back(r[kDisp]);
    }
    return rows;
}

// A main effect (or an interaction of factors) over the variable list of the settings.
inline ReVero_820::AkModelEffect Effect(const std::vector<int>& slots, int nFactorSlots,
                                        const std::vector<int>& factors, const std::vector<int>& covariates) {
    ReVero_820::AkModelEffect e(nFactorSlots, static_cast<int>(slots.size()) - nFactorSlots, &slots);
    for (int f : factors)
        e.AddNewFactor(f, false);
    for (int c : covariates)
        e.AddCovariate(c);
    return e;
}

class SelectedModelInputs {
public:
    // The settings must hold the dependent, factors, covariates, effects and weights before.
    // Fills everything else from the rows with the listed effects (settings order) entered.
    void Build(const std::vector<std::vector<double>>& rows, const std::vector<int>& entered) {
        using ReVero_820::AkBitSet;
        using ReVero_820::AkSymMatrix;
        const int i0 = settings.GetInterceptUse() ? 1 : 0;
        design = std::make_unique<ReVero_820::AkDesignMatrix>(settings, cancel, warnings);
        design->SetDepVars({settings.GetDependent()}, {-1});
        for (const std::vector<double>& r : rows)
            ASSERT_TRUE(design->GetFactorTables()->UpdateAll(ToRecord(r)));
        ASSERT_TRUE(design->CreateParameters().IsOK());
        totalWeight = design->GetFactorTables()->GetTotalWeight();

        const int b = design->GetNFixedParameters();
        meansXProd = ReVero_820::AkProvMeans(b + 1, i0 == 1);
        std::vector<double> row(static_cast<std::size_t>(b + 1));
        const int freq = settings.GetFrequencyWeightVar();
        const int regr = settings.GetRegrWeightVar();
        for (const std::vector<double>& r : rows) {
            ASSERT_TRUE(design->ExpandRowXY(r.data(), row.data(), false));
            const double w = (freq >= 0 ? r[static_cast<std::size_t>(freq)] : 1.0) *
                             (regr >= 0 ? r[static_cast<std::size_t>(regr)] : 1.0);
            ASSERT_TRUE(meansXProd.Update(row, w));
        }

        // The correlation-scale matrix of the non-intercept parameters and the target.
        const AkSymMatrix& xp = meansXProd.GetXProds();
        const int c = b + 1 - i0;
        swept = AkSymMatrix(c, true);
        const double tol = settings.GetTolerance();
        for (int j = i0; j < i0 + c; ++j) {
            for (int k = i0; k <= j; ++k) {
                const double djj = xp.GetElem(j, j), dkk = xp.GetElem(k, k);
                swept.SetElem(j - i0, k - i0, djj < tol || dkk < tol ? 0.0 : xp.GetElem(j, k) / std::sqrt(djj * dkk));
            }
        }
        AkBitSet sweptFlags(c);
        std::vector<int> pivots;
        AkBitSet effects(static_cast<int>(settings.GetModelEffects().size()));
        for (int e : entered) {
            effects.Set(e, true);
            int first = 0, count = 0;
            ASSERT_TRUE(design->GetParamsForFixedEffect(e + i0, first, count));
            for (int k = first; k < first + count; ++k)
                pivots.push_back(k - i0);
        }
        ASSERT_TRUE(swept.SweepOnSelected(pivots, tol, sweptFlags, false, nullptr));

        AkBitSet excluded(b);
        excluded.SetRange(0, b - 1, true);
        if (i0 == 1)
            excluded.Set(0, false);
        for (int k : pivots) {
            if (sweptFlags.IsIn(k))
                excluded.Set(k + i0, false);
        }

        // Raw coefficients as the builder forms them from the swept matrix.
        const double sst = xp.GetElem(b, b);
        const std::vector<double>& means = meansXProd.GetMeans();
        std::vector<double> raw(static_cast<std::size_t>(b), 0.0);
        for (int k : pivots) {
            const int d = k + i0;
            if (sweptFlags.IsIn(k) && xp.GetElem(d, d) != 0.0)
                raw[static_cast<std::size_t>(d)] = std::sqrt(sst / xp.GetElem(d, d)) * swept.GetElem(k, c - 1);
        }
        if (i0 == 1) {
            raw[0] = means[static_cast<std::size_t>(b)];
            for (int d = 1; d < b; ++d)
                raw[0] -= means[static_cast<std::size_t>(d)] * raw[static_cast<std::size_t>(d)];
        }

        nNonRedundant = b - excluded.InSet();
        anova.totalSS = sst;
        anova.totalDF = totalWeight - i0;
        anova.residualSS = swept.GetElem(c - 1, c - 1) * sst;
        anova.residualDF = totalWeight - nNonRedundant;
        anova.residualMS = anova.residualDF > 0.0 ? anova.residualSS / anova.residualDF : AkCommon_820::AkMV::Missing();
        anova.regressionSS = sst - anova.residualSS;
        anova.regressionDF = nNonRedundant - i0;

        model.SetEffects(effects);
        model.SetExclusionFlags(excluded);
        model.SetCoefficients(raw);
        model.SetANOVA(anova);
    }

    static AkCommon_820::Record ToRecord(const std::vector<double>& v) {
        AkCommon_820::Record r(static_cast<int>(v.size()));
        for (int i = 0; i < r.Size(); ++i)
            r[i] = v[static_cast<std::size_t>(i)];
        return r;
    }

    AkALM_820::ALMSettings settings;
    ReVero_820::AkCancelInfo cancel;
    AkCommon_820::AkWarnings warnings;
    std::unique_ptr<ReVero_820::AkDesignMatrix> design;
    ReVero_820::AkProvMeans meansXProd;
    ReVero_820::AkSymMatrix swept;
    AkALM_820::ALMModelInfo model;
    AkALM_820::ALMANOVA anova;   // the fit's analysis of variance, also in the model record
    double totalWeight = 0.0;
    int nNonRedundant = 0;
};

} // namespace selectedmodel
} // namespace almtest

#endif
