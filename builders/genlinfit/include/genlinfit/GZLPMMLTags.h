#ifndef GENLINFIT_GZLPMMLTAGS_H
#define GENLINFIT_GZLPMMLTAGS_H

#include "statbase/pmml/AkPMMLTags.h"

#include <string>

// The vocabulary of the GZLM PMML writer: element names (XML_ELE_), attribute names (XML_ATT_) and
// attribute values (XML_VAL_). The table is a header table: every unit that includes it gets its
// own copy of the constants, built by that unit's static initialiser in table order.
//
// Names and values are exact, irregular spellings included (XML_VAL_LINK_CUMNUClOGIT,
// XML_VAL_DIST_ORDMULt). XML_ATT_CUMLINK keeps its trailing blank: the document then holds a
// blank between the attribute name and its equals sign, which XML readers skip. Some values
// repeat under two names ("negbin", "parameterName", "targetCategory"); compare by value.
//
// GZL_PMML_TAG_TABLE(X) expands X(name, value) once per constant, in table order; the last
// constant, the extender value, is the foundation's so that readers recognise the extension.
#define GZL_PMML_TAG_TABLE(X) \
    X(XML_ATT_NAME,                  "name") \
    X(XML_ATT_VALUE,                 "value") \
    X(XML_ELE_ARRAY,                 "Array") \
    X(XML_ELE_APPLICATION,           "Application") \
    X(XML_VAL_NAME_APP,              "ORLIX Statistics") \
    X(XML_VAL_VERSION_APP,           "18.0") \
    X(XML_ELE_DATA_DICTIONARY,       "DataDictionary") \
    X(XML_ATT_NUM_FIELDS,            "numberOfFields") \
    X(XML_ELE_DATA_FIELD,            "DataField") \
    X(XML_ATT_DISPLAY_NAME,          "displayName") \
    X(XML_ATT_OPTYPE,                "optype") \
    X(XML_VAL_OPTYPE_CATEGORICAL,    "categorical") \
    X(XML_VAL_OPTYPE_ORDINAL,        "ordinal") \
    X(XML_VAL_OPTYPE_CONTINUOUS,     "continuous") \
    X(XML_ATT_DATA_TYPE,             "dataType") \
    X(XML_VAL_DATA_TYPE_STRING,      "string") \
    X(XML_VAL_DATA_TYPE_DOUBLE,      "double") \
    X(XML_ELE_VALUE,                 "Value") \
    X(XML_ATT_DISPLAY_VALUE,         "displayValue") \
    X(XML_ATT_PROPERTY,              "property") \
    X(XML_VAL_PROPERTY_VALID,        "valid") \
    X(XML_VAL_PROPERTY_INVALID,      "invalid") \
    X(XML_VAL_PROPERTY_MISSING,      "missing") \
    X(XML_ELE_MODEL,                 "GeneralRegressionModel") \
    X(XML_ATT_MODEL_TYPE,            "modelType") \
    X(XML_VAL_MODEL_TYPE_GZLM,       "generalizedLinear") \
    X(XML_VAL_MODEL_TYPE_ORDMULT,    "ordinalMultinomial") \
    X(XML_VAL_MODEL_TYPE_NOMINAL,    "multinomialLogistic") \
    X(XML_ATT_MODEL_NAME,            "modelName") \
    X(XML_VAL_MODEL_NAME_GZLM,       "GZLM") \
    X(XML_VAL_MODEL_NAME_GEE,        "GEE") \
    X(XML_ATT_FUNC_NAME,             "functionName") \
    X(XML_VAL_FUNC_NAME_CLASS,       "classification") \
    X(XML_VAL_FUNC_NAME_REGR,        "regression") \
    X(XML_ATT_TRIALS_VAR,            "trialsVariable") \
    X(XML_ATT_TRIALS_VALUE,          "trialsValue") \
    X(XML_ATT_OFFSET_VAR,            "offsetVariable") \
    X(XML_ATT_OFFSET_VALUE,          "offsetValue") \
    X(XML_ATT_LINK,                  "linkFunction") \
    X(XML_ATT_CUMLINK,               "cumulativeLink ") \
    X(XML_VAL_LINK_IDENTITY,         "identity") \
    X(XML_VAL_LINK_CLOGLOG,          "cloglog") \
    X(XML_VAL_LINK_LOG,              "log") \
    X(XML_VAL_LINK_LOGC,             "logc") \
    X(XML_VAL_LINK_LOGIT,            "logit") \
    X(XML_VAL_LINK_NEGBIN,           "negbin") \
    X(XML_VAL_LINK_NLOGLOG,          "loglog") \
    X(XML_VAL_LINK_ODDSPOWER,        "oddspower") \
    X(XML_VAL_LINK_POWER,            "power") \
    X(XML_VAL_LINK_PROBIT,           "probit") \
    X(XML_VAL_LINK_NUCAUCHIT,        "cauchit") \
    X(XML_VAL_LINK_CUMNUClOGIT,      "cumlogit") \
    X(XML_VAL_LINK_CUMNUPROBIT,      "cumprobit") \
    X(XML_VAL_LINK_CUMNUNLOGLOG,     "cumloglog") \
    X(XML_VAL_LINK_CUMNUCLOGLOG,     "cumcloglog") \
    X(XML_ATT_LINK_PARAM,            "linkParameter") \
    X(XML_ATT_DIST,                  "distribution") \
    X(XML_VAL_DIST_NORMAL,           "normal") \
    X(XML_VAL_DIST_BINOMIAL,         "binomial") \
    X(XML_VAL_DIST_GAMMA,            "gamma") \
    X(XML_VAL_DIST_IGAUSS,           "igauss") \
    X(XML_VAL_DIST_NEGBIN,           "negbin") \
    X(XML_VAL_DIST_POISSON,          "poisson") \
    X(XML_VAL_DIST_ORDMULt,          "multinomial") \
    X(XML_VAL_DIST_TWEEDIE,          "tweedie") \
    X(XML_ATT_DIST_PARAM,            "distParameter") \
    X(XML_ELE_MINING_SCHEMA,         "MiningSchema") \
    X(XML_ELE_MINING_FIELD,          "MiningField") \
    X(XML_ATT_USAGE_TYPE,            "usageType") \
    X(XML_VAL_USAGE_TYPE_PREDICTED,  "predicted") \
    X(XML_VAL_USAGE_TYPE_ACTIVE,     "active") \
    X(XML_ELE_PARAM_LIST,            "ParameterList") \
    X(XML_ELE_PARAM,                 "Parameter") \
    X(XML_ATT_LABEL,                 "label") \
    X(XML_ELE_FAC_LIST,              "FactorList") \
    X(XML_ELE_PREDICTOR,             "Predictor") \
    X(XML_ELE_COV_LIST,              "CovariateList") \
    X(XML_ELE_PP_MATRIX,             "PPMatrix") \
    X(XML_ELE_PP_CELL,               "PPCell") \
    X(XML_ATT_PPC_PREDNAME,          "predictorName") \
    X(XML_ATT_PPC_PARAMNAME,         "parameterName") \
    X(XML_ATT_PPC_TARGETCAT,         "targetCategory") \
    X(XML_ELE_PCOV_MATRIX,           "PCovMatrix") \
    X(XML_ATT_PCOV_TYPE,             "type") \
    X(XML_VAL_PCOV_TYPE_MODEL,       "model") \
    X(XML_VAL_PCOV_TYPE_ROBUST,      "robust") \
    X(XML_ELE_PCOV_CELL,             "PCovCell") \
    X(XML_ATT_PCC_TROW,              "tRow") \
    X(XML_ATT_PCC_TCOL,              "tCol") \
    X(XML_ATT_PCC_PROW,              "pRow") \
    X(XML_ATT_PCC_PCOL,              "pCol") \
    X(XML_ELE_PARAM_MATRIX,          "ParamMatrix") \
    X(XML_ELE_PCELL,                 "PCell") \
    X(XML_ATT_PC_PARAMNAME,          "parameterName") \
    X(XML_ATT_PC_BETA,               "beta") \
    X(XML_ATT_PC_DF,                 "df") \
    X(XML_ATT_TARGET_CATEGORY,       "targetCategory") \
    X(XML_ELE_EXTENSION,             "Extension") \
    X(XML_ATT_EXT_EXTENDER,          "extender") \
    X(XML_VAL_EXT_EXTENDER, AkPMMLTags::XML_VAL_VORNCOM)

namespace GZLPMMLTags_800 {

#define GZL_PMML_TAG_DEFINE(name, value) const std::string name = value;
GZL_PMML_TAG_TABLE(GZL_PMML_TAG_DEFINE)
#undef GZL_PMML_TAG_DEFINE

// The number of constants in the table.
#define GZL_PMML_TAG_COUNT_ONE(name, value) +1
constexpr int kTagCount = 0 GZL_PMML_TAG_TABLE(GZL_PMML_TAG_COUNT_ONE);
#undef GZL_PMML_TAG_COUNT_ONE

} // namespace GZLPMMLTags_800

#endif
