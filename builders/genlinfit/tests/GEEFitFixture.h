// GEE fits on the clustered fixtures of tools/refgen/genlinfit_gee_data.R, driven as the
// algorithms drive them, for the GEE tests.
#ifndef GENLINFIT_TESTS_GEEFITFIXTURE_H
#define GENLINFIT_TESTS_GEEFITFIXTURE_H

#include "genlinfit/GEEDesignMatrix.h"
#include "genlinfit/GEEOptimizer.h"
#include "genlinfit/GZLOptimizerForGZLM.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkModelEffect.h"

#include "GZLGoldenTable.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace geefit {

using AkCommon_820::AkStatus;
using GZLM_NAMESPACE_800::GEEDesignMatrix;
using GZLM_NAMESPACE_800::GEEOptimizer;
using GZLM_NAMESPACE_800::GZLOptimizerForGZLM;
using GZLM_NAMESPACE_800::GZLSettings;
using ReVero_820::AkBitSet;
using ReVero_820::AkModelEffect;
using ReVero_820::AkSymMatrix;

// The clustered fixtures (tools/refgen/genlinfit_gee_data.R):
//   data 0 epil: subject period y trt base age lbase lage V4 lbase_trt ord keep; subjects 1 .. 59,
//     periods 0 .. 3; y ~ lbase + trt + lage + V4 + lbase_trt (coefficients in that order after
//     the intercept);
//   data 1 ohio: id age smoke resp time; ids 0 .. 536, times 0 .. 3; resp ~ age + smoke;
//   data 2: epil without the records whose keep is 0 (unbalanced subjects).
inline constexpr int kEpilSubjects = 60;
inline constexpr int kOhioSubjects = 537;
inline const std::vector<int> kEpilCovariates = {6, 3, 7, 8, 9};
inline const std::vector<int> kOhioCovariates = {1, 2};
inline const std::vector<double> kFixedValues = {0.5, 0.3, 0.45, 0.2, 0.35, 0.6};

struct GeeCase {
    int data;
    int dist;
    int link;
    int corr;
    double mdep;
    bool adjust;
};

inline GeeCase CaseOf(const GZLGoldenTable& t, std::size_t row) {
    const bool hasAdjust = t.columns.count("adjust") > 0;
    return GeeCase{static_cast<int>(t.Get(row, "data")), static_cast<int>(t.Get(row, "dist")),
                   static_cast<int>(t.Get(row, "link")), static_cast<int>(t.Get(row, "corr")), t.Get(row, "mdep"),
                   hasAdjust && t.Get(row, "adjust") != 0.0};
}

inline std::string Describe(const GeeCase& c) {
    return "data " + std::to_string(c.data) + " dist " + std::to_string(c.dist) + " corr " + std::to_string(c.corr) +
           " mdep " + std::to_string(c.mdep) + (c.adjust ? " adjusted" : "");
}

inline std::vector<std::vector<double>> Rows(int data) {
    const GZLGoldenTable t = ReadGoldenTable(data == 1 ? "gee_ohio_r.csv" : "gee_epil_r.csv");
    std::vector<std::vector<double>> rows;
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        if (data == 2 && t.Get(i, "keep") == 0.0)
            continue;
        rows.push_back(t.rows[i]);
    }
    return rows;
}

inline GZLSettings Settings(const GeeCase& c) {
    GZLSettings s;
    const bool epil = c.data != 1;
    const std::vector<int>& covariates = epil ? kEpilCovariates : kOhioCovariates;
    const bool ordinal = c.dist == AkConst::DIST_ORDINAL_MULTINOMIAL;
    EXPECT_TRUE(s.SetDependent(ordinal ? 10 : epil ? 2 : 3));
    if (ordinal)
        s.SetDependentSize(3);
    s.SetDistType(static_cast<AkConst::DistType>(c.dist));
    s.SetLinkType(static_cast<AkConst::LinkType>(c.link));
    if (c.dist == AkConst::DIST_BINOMIAL) {
        EXPECT_TRUE(s.SetDependentRefCateg(0));
    }
    for (int v : covariates) {
        EXPECT_GT(s.AddCovariate(v), 0);
        AkModelEffect e(0, static_cast<int>(covariates.size()), &covariates);
        e.AddCovariate(v);
        EXPECT_TRUE(s.AddModelEffect(e));
    }
    s.SetInterceptUse(true);
    s.SetScaleType(c.dist == AkConst::DIST_NORMAL ? GZLConst_800::SCALE_MLE : GZLConst_800::SCALE_FIXED);
    if (ordinal) {
        EXPECT_TRUE(s.SetParamEstConCriterion(1e-12));
    }
    s.SetGZLModelType(GZLConst_800::MODEL_GEE);
    EXPECT_TRUE(s.AddGEESubjectVar(0, epil ? kEpilSubjects : kOhioSubjects));
    EXPECT_TRUE(s.AddGEEWSVar(epil ? 1 : 4, 4));
    s.SetGEECorrType(static_cast<GZLConst_800::CorrType>(c.corr));
    s.SetGEEMDependentPar(c.mdep);
    s.SetAdjustCorr(c.adjust);
    s.SetWorkCorrMatrix(kFixedValues);
    EXPECT_TRUE(s.SetGEEPConverge(1e-12));
    EXPECT_TRUE(s.SetGEEMaxIterations(100));
    EXPECT_TRUE(s.SetParamEstConCriterion(1e-12));
    return s;
}

// A GEE fit as the algorithms drive one: the design matrix's first pass, a maximum-likelihood
// fit for the starting values, then the GEE fit and its post-estimation pass.
struct GeeFit {
    GeeFit(const GZLSettings& s, std::vector<std::vector<double>> rows)
        : settings(s), src(std::move(rows)), dm(settings) {
        const AkStatus first = dm.InputData(src);
        EXPECT_FALSE(first.IsError()) << first.GetErrorCode();
        dm.SetMultiPassData(src);
    }

    // Starting values from the maximum-likelihood fit; false when it failed.
    bool Start() {
        GZLOptimizerForGZLM ml(dm);
        const AkStatus st = ml.BuildModel();
        EXPECT_FALSE(st.IsError()) << st.GetErrorCode();
        if (st.IsError())
            return false;
        std::vector<double> values = ml.GetParameters(true);
        values.push_back(ml.GetScale());
        opt = std::make_unique<GEEOptimizer>(dm);
        const AkBitSet& kept = ml.GetRedundancyInfo(true);
        opt->SetRedundancyInfo(kept, true);
        opt->SetRedunInitHess(ml.GetRedunInitHess());
        opt->SetInitHessian(ml.GetInitHessian());
        return opt->SetInitialParameters(values, kept.InSet());
    }

    AkStatus Run() {
        if (!Start())
            return GZLM_NAMESPACE_800::GZLStatus::Error(GZLM_NAMESPACE_800::GZLStatus::kInternalError);
        AkStatus st = opt->BuildModel();
        if (!st.IsError() && opt->GetScale() > 0.0) {
            const AkStatus post = opt->ComputePostStats();
            if (post.IsError())
                st = post;
        }
        return st;
    }

    // H^-1 B H^-1 (the signs of the negated inverse cancel), packed row by row.
    std::vector<double> Robust() const {
        const AkSymMatrix& hi = opt->GetHessianInvMatrix();
        const AkSymMatrix& b = opt->GetPartRobCovMatrix();
        const int n = hi.GetNRows();
        std::vector<double> out;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j) {
                double s = 0.0;
                for (int k = 0; k < n; ++k)
                    for (int l = 0; l < n; ++l)
                        s += hi.GetElem(i, k) * b.GetElem(k, l) * hi.GetElem(l, j);
                out.push_back(s);
            }
        return out;
    }

    GZLSettings settings;
    aktest::VectorRecordSource src;
    GEEDesignMatrix dm;
    std::unique_ptr<GEEOptimizer> opt;
};

inline void ExpectRel(double actual, double expected, double tol, const std::string& what) {
    EXPECT_NEAR(actual, expected, tol * std::max(1.0, std::fabs(expected))) << what;
}

inline int ParamCount(int data) {
    return data == 1 ? 3 : 6;
}

} // namespace geefit

#endif
