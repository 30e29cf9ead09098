#ifndef STATBASE_AKCONST_H
#define STATBASE_AKCONST_H

// The enumerations shared by the foundation, the linear-model library and the builders that stand on
// it. They are plain int-valued types: their numbers travel between libraries in settings,
// records and documents, so a value is never renumbered, and values without a name of their own
// (read from a document, say) are still representable.
namespace AkConst {

// The role of a variable index in a regression settings record.
enum AkVariableType : int {
    VAR_UNSPECIFIED = 0,
    VAR_FREQ_WEIGHT = 1,
    VAR_REGR_WEIGHT = 2,
    VAR_FACTOR = 3,
    VAR_COVARIATE = 4,
    VAR_DEPENDENT = 5,
    VAR_OFFSET = 6,
    VAR_TRIALS = 7,
    VAR_SUBJECT = 8
};

// The contrast among the levels of one factor (estimated marginal means).
enum AkContrastType : int {
    CONTRAST_SIMPLE = 0,
    CONTRAST_DEVIATION = 1,
    CONTRAST_HELMERT = 2,
    CONTRAST_DIFFERENCE = 3,
    CONTRAST_REPEATED = 4,
    CONTRAST_POLYNOMIAL = 5,
    CONTRAST_PAIRWISE = 6
};

// The distribution of the dependent. 8 is the nominal multinomial of the mixed-model builder.
enum DistType : int {
    DIST_NORMAL = 0,
    DIST_BINOMIAL = 1,
    DIST_GAMMA = 2,
    DIST_INVERSE_GAUSSIAN = 3,
    DIST_NEGATIVE_BINOMIAL = 4,
    DIST_POISSON = 5,
    DIST_ORDINAL_MULTINOMIAL = 6,
    DIST_TWEEDIE = 7,
    DIST_NOMINAL_MULTINOMIAL = 8
};

// The link function; 10 to 14 are the cumulative links of ordinal models.
enum LinkType : int {
    LINK_CLOGLOG = 0,
    LINK_IDENTITY = 1,
    LINK_LOG = 2,
    LINK_LOG_COMPLEMENT = 3,
    LINK_LOGIT = 4,
    LINK_NEGATIVE_BINOMIAL = 5,
    LINK_NEGATIVE_LOGLOG = 6,
    LINK_ODDS_POWER = 7,
    LINK_POWER = 8,
    LINK_PROBIT = 9,
    LINK_CUM_CAUCHIT = 10,
    LINK_CUM_CLOGLOG = 11,
    LINK_CUM_LOGIT = 12,
    LINK_CUM_NEGATIVE_LOGLOG = 13,
    LINK_CUM_PROBIT = 14
};

// How the Hessian is computed (the values start at 1).
enum AkHessianCompMethod : int {
    HESSIAN_FISHER_SCORING = 1,
    HESSIAN_NEWTON_RAPHSON = 2,
    HESSIAN_HYBRID = 3
};

// The statistic of effect and contrast tests: values below 2 are F and t tests, 2 and 3
// chi-square tests.
enum AkTestType : int {
    TEST_WALD_F = 0,
    TEST_T = 1,
    TEST_CHI_SQUARE = 2,
    TEST_CHI_SQUARE_T = 3
};

// The multiple-comparison adjustment of significances.
enum AkPAdjustMethod : int {
    PADJ_LSD = 0,
    PADJ_BONFERRONI = 1,
    PADJ_SEQ_BONFERRONI = 2,
    PADJ_SIDAK = 3,
    PADJ_SEQ_SIDAK = 4
};

// The scale of estimated marginal means.
enum AkEmmScaleType : int {
    EMM_SCALE_ORIGINAL = 0,
    EMM_SCALE_TRANSFORMED = 1
};

// Which category of a contrast is the reference (carried for output only).
enum AkReferenceType : int {
    REFERENCE_LAST = 0,
    REFERENCE_BY_VALUE = 1
};

// The order of a categorical variable's categories.
enum AkCategOrder : int {
    CATEG_ASCENDING = 0,
    CATEG_DESCENDING = 1,
    CATEG_DATA = 2
};

// Which category is the reference category.
enum AkCategRef : int {
    CATEG_REF_HIGH = 0,
    CATEG_REF_LOW = 1,
    CATEG_REF_BY_VALUE = 2
};

// Treatment of user-missing values in categorical variables.
enum AkClassMissing : int {
    CLASS_MISSING_EXCLUDE = 0,
    CLASS_MISSING_INCLUDE = 1
};

// How a convergence criterion is measured (the values start at 1).
enum AkConvType : int {
    CONV_ABSOLUTE = 1,
    CONV_RELATIVE = 2
};

// The form of the dependent.
enum AkDependentType : int {
    DEPENDENT_UNKNOWN = 0,
    DEPENDENT_SINGLE = 1,
    DEPENDENT_EVENTS_TRIALS = 2,
    DEPENDENT_EVENTS_CONST_TRIALS = 3
};

// Which effect tests are computed.
enum AkEffectAnalysisType : int {
    ANALYSIS_TYPE_I = 0,
    ANALYSIS_TYPE_III = 1,
    ANALYSIS_TYPE_I_AND_III = 2,
    ANALYSIS_NONE = 3
};

// The offset of the linear predictor.
enum AkOffsetType : int {
    OFFSET_NONE = 0,
    OFFSET_VARIABLE = 1,
    OFFSET_VALUE = 2
};

// The parameter covariance estimator.
enum AkCovbType : int {
    COVB_MODEL = 0,
    COVB_ROBUST = 1
};

// The model-fit statistics: 0 and 1 of the general linear model, 2 to 4 of the multinomial
// logistic model.
enum AkModelFitStat : int {
    FIT_ROOT_MEAN_SQUARE_ERROR = 0,
    FIT_MULTIPLE_R_SQUARE = 1,
    FIT_COX_SNELL = 2,
    FIT_NAGELKERKE = 3,
    FIT_MCFADDEN = 4
};

} // namespace AkConst

#endif
