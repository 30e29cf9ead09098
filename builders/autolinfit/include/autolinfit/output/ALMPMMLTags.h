#ifndef AUTOLINFIT_ALMPMMLTAGS_H
#define AUTOLINFIT_ALMPMMLTAGS_H

// The vocabulary of the automatic linear modeling PMML writer: its model element and attribute
// names and values. Every other name of the document is a constant of the foundation's PMML
// tags (statbase/pmml/AkPMMLTags.h).
//
// Each constant is a std::string built when autolinfit is loaded; compare them by value. The
// table lists the constants once, in order: ALM_PMML_TAG_TABLE(X) expands X(name, value) per
// constant.

#include <string>

#define ALM_PMML_TAG_TABLE(X) \
    X(XML_VAL_ALGORITHM_NAME_ALM, "ALM") \
    X(XML_ELE_MODEL,              "GeneralRegressionModel") \
    X(XML_ATT_MODEL_TYPE,         "modelType") \
    X(XML_ATT_MODEL_ID,           "modelID") \
    X(XML_VAL_MODEL_TYPE_ALM,     "generalLinear") \
    X(XML_VAL_TARGETVAR_ALM,      "targetVariableName") \
    X(XML_VAL_MODEL_NAME_ALM,     "Halvek") \
    X(XML_ELE_RM,                 "RegressionModel") \
    X(XML_VAL_RM_MODELTYPE,       "linearRegression") \
    X(XML_VAL_RM_TARGETFIELD,     "targetFieldName") \
    X(XML_VAL_RM_NORMALIZATION,   "none") \
    X(XML_ELE_REGRESSIONTABLE,    "RegressionTable") \
    X(XML_VAL_RT_INTERCEPT,       "intercept") \
    X(XML_VAL_GRM_INTERCEPT,      "Intercept") \
    X(XML_ELE_RT_NUMERIC,         "NumericPredictor") \
    X(XML_ELE_RT_CATEGORICAL,     "CategoricalPredictor") \
    X(XML_VAL_RT_EXPONENT,        "exponent") \
    X(XML_VAL_RT_COEFFICIENT,     "coefficient")

namespace ALMPMMLTags_820 {

#define ALM_PMML_TAG_DECLARE(name, value) extern const std::string name;
ALM_PMML_TAG_TABLE(ALM_PMML_TAG_DECLARE)
#undef ALM_PMML_TAG_DECLARE

/// The number of constants in the table.
#define ALM_PMML_TAG_COUNT_ONE(name, value) +1
constexpr int kTagCount = 0 ALM_PMML_TAG_TABLE(ALM_PMML_TAG_COUNT_ONE);
#undef ALM_PMML_TAG_COUNT_ONE

} // namespace ALMPMMLTags_820

#endif
