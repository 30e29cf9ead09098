#ifndef GENREGEVAL_GZLRMODEL_H
#define GENREGEVAL_GZLRMODEL_H

#include "genregeval/RegressionModel.h"

#include <ostream>
#include <string>
#include <utility>

namespace AkVelmoraScore_820 {

/// The generalized linear model: the linear predictor from the parameter table and the PPC
/// cells, plus an offset, mapped through the inverse of the link function to the mean, scaled
/// by the number of trials for a binomial events-and-trials target. A binary target (marked by
/// the translator, with one or two labelled values) scores the probability of the category
/// whose parameters the document gives: its first category, unless the parameter cells name the
/// second one only (as documents that list the values "0", "1" and give the cells of "1" do).
///
/// Lifecycle: construct; set target, offset, trials, link, distribution and the binary mark;
/// add parameters and predictors; Setup; fill the tables; FinishSetup; score.
class GZLRModel : public RegressionModel {
public:
    enum DistType : int {
        kNormal = 0,
        kBinomial = 1,
        kGamma = 2,
        kInverseGaussian = 3,
        kNegativeBinomial = 4,
        kPoisson = 5,
        kTweedie = 6
    };
    enum LinkFunction : int {
        kIdentity = 0,
        kCLogLog = 1,
        kLog = 2,
        kLogComplement = 3,
        kLogit = 4,
        kNegBinomial = 5,
        kNegLogLog = 6,
        kOddsPower = 7,
        kPower = 8,
        kProbit = 9
    };

    /// The display names ("Normal", "Logit", ...); "Unknown" for a code outside the enum.
    static std::string DistTypeName(int type);
    static std::string LinkFunctionName(int link);

    /// No trials, no offset, identity link with parameter 0, normal distribution, not binary.
    GZLRModel();

    /// The first successful trials call fixes the kind; later calls return false. A null
    /// variable and a fixed value of 0 or below are refused without effect.
    bool SetTrialsVar(const ScoreDictVar* var);
    bool SetTrialsValue(int trials);
    const ScoreDictVar* GetTrialsVar() const { return fpTrialsVar; }
    int GetTrialsValue() const { return fTrialsValue; }
    /// 0 none, 1 variable, 2 fixed value.
    int GetTrialsKind() const { return fTrialsKind; }

    void SetLinkFunction(LinkFunction link) { fLinkFunction = link; }
    LinkFunction GetLinkFunction() const { return fLinkFunction; }
    void SetLinkParameter(double k) { fLinkParameter = k; }
    double GetLinkParameter() const { return fLinkParameter; }
    void SetDistType(DistType type) { fDistType = type; }
    DistType GetDistType() const { return fDistType; }

    /// Marks the target as binary (a categorical target of the document); only then does Setup
    /// take the categories from the target's value labels. Set before Setup.
    void SetBinaryTarget(bool binary) { fBinaryTargetMarked = binary; }
    /// True after Setup when the marked target gave one or two categories.
    bool IsBinaryTarget() const { return fBinaryTarget; }
    /// The key (CategoryKey form) of the category whose parameter cells the document gives, set
    /// before Setup. When it is the target's second labelled value, Setup files that category
    /// first, so that the parameters, the mean and the first category all belong to it. An
    /// empty key (the default) keeps the order of the labels.
    void SetModelledCategory(const std::string& key) { fModelledCategoryKey = key; }
    const ScoreValue* GetFirstCategoryValue() const { return fpFirstCategoryValue; }
    const ScoreValue* GetSecondCategoryValue() const { return fpSecondCategoryValue; }
    const std::string& GetDummyCategory() const { return fDummyCategory; }
    int GetBasePredictorCount() const { return fBasePredictorCount; }

    /// Categories (from a marked binary target's value labels, else the dummy row), predictor
    /// resolution, the offset and trials variables appended after the model predictors, and
    /// the tables. False for more than two categories or an unresolved predictor.
    bool Setup() override;
    /// Scores one record: into an MLRResult (the predicted category and both probabilities) for
    /// a binary target, else into an LRResult (the mean, the standard error of eta and the
    /// interval of the mean); the caller's result is reused when of that kind, else replaced.
    /// 90029 for a null record (result untouched) or a predictor that fails under the policy;
    /// 90027 for a mean the inverse link cannot give (infinite, or missing: past the link's
    /// range), whatever the target; 90028 for a binary target of a single category whose mean
    /// predicts the category it lacks (the prediction missing either way).
    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override;
    int GetModelType() const override { return 6; }

    /// Reads the record's predictors (offset and trials too) by the variable-index pattern
    /// under the missing-value policy (a covariate's substitute is its missing replacement) and,
    /// when they pass, forms the linear predictor eta (offset included), its standard error
    /// (0 without a covariance matrix or when only the prediction is asked for) and the
    /// record's trials (truncated toward zero; -1 without a trials variable or when the value
    /// is not a representable count). A null record gives 90029. On a failing predictor the
    /// status is 90029 and predictionMissing tells whether the prediction is to be written as
    /// missing; eta, stdErr and trials are then left alone. A missing offset value makes eta
    /// missing. Allocates nothing after the first record.
    AkScore::AkStatus LinearPredictor(const ScoreCaseRecord* record, bool derivedGiven, bool& predictionMissing,
                                      double& eta, double& stdErr, int& trials);

    /// The inverse link at eta, with the guards of each link; the system-missing value when the
    /// mean is undefined, out of the link's range, or eta is missing.
    double GetInverseValue(double eta) const;
    /// The mean: the inverse link, times the trials for the binomial distribution (the fixed
    /// value, else the record's trials; a trials variable without a usable count gives
    /// missing). For a binary target a mean outside [0, 1] is missing.
    double GetMeanPred(double eta, int trials) const;
    /// The 95 % interval of the mean: the inverse link at eta -/+ z s scaled as the mean,
    /// ordered (lower, upper) also for decreasing links; a missing bound stays missing on its
    /// side. Both missing when s is missing.
    std::pair<double, double> GetCIMeanPred(double eta, double stdErr, int trials) const;

    void Display(std::ostream& out) const override;

private:
    // The trials factor of the binomial distribution; 1 for the other distributions and the
    // system-missing value when a trials variable has no usable count.
    double TrialsFactor(int trials) const;
    // True for the links whose inverse decreases in eta.
    bool IsDecreasingLink() const;

    std::string fDummyCategory = "GZLRdummy";
    int fBasePredictorCount = 0;
    int fTrialsKind = 0;
    const ScoreDictVar* fpTrialsVar = nullptr;
    int fTrialsValue = -1;
    LinkFunction fLinkFunction = kIdentity;
    double fLinkParameter = 0.0;
    DistType fDistType = kNormal;
    bool fBinaryTarget = false;
    const ScoreValue* fpFirstCategoryValue = nullptr;
    const ScoreValue* fpSecondCategoryValue = nullptr;
    // The categories' keys and the keys read as numbers, made at Setup for the results.
    std::string fFirstCategoryKey;
    std::string fSecondCategoryKey;
    double fFirstCategoryNumber = 0.0;
    double fSecondCategoryNumber = 0.0;
    bool fBinaryTargetMarked = false;
    std::string fModelledCategoryKey;
};

} // namespace AkVelmoraScore_820

#endif
