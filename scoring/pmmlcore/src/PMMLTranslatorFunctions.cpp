// The Apply function table of the PMML translator: the built-in function names with their
// codes, the naming of a code for messages, and the function classes that the argument checks
// of Apply expressions rest on.
#include "pmmlcore/PMMLTranslator.h"

#include "pmmlcore/PMMLModelTags.h"

#include <cstddef>
#include <string>

namespace AkVelmoraScore_820 {

namespace {

namespace Tags = PMMLModelTags;
using TF = TransformationDictionary;
using Code = TransformationDictionary::TransformFunction;

struct NamedFunction {
    const char* fName;
    Code fCode;
};

// Every accepted "function" name with its code. Two codes have a second name: "lg10" for
// log10 and "trimend" for rtrim. "reorder" is in the vocabulary but not a function here.
constexpr NamedFunction kFunctionNames[] = {
    {Tags::XML_VORN_TRANFUNC_ADDITION, TF::TF_PLUS},
    {Tags::XML_VORN_TRANFUNC_SUBTRACTION, TF::TF_MINUS},
    {Tags::XML_VORN_TRANFUNC_MULTIPLY, TF::TF_TIMES},
    {Tags::XML_VORN_TRANFUNC_DEVISION, TF::TF_DIVIDE},
    {Tags::XML_VORN_TRANFUNC_POW, TF::TF_POW},
    {Tags::XML_VORN_TRANFUNC_ABS, TF::TF_ABS},
    {Tags::XML_VORN_TRANFUNC_EXP, TF::TF_EXP},
    {Tags::XML_VORN_TRANFUNC_LOG10, TF::TF_LOG10},
    {Tags::XML_VORN_TRANFUNC_LG10, TF::TF_LOG10},
    {Tags::XML_VORN_TRANFUNC_LN, TF::TF_LN},
    {Tags::XML_VORN_TRANFUNC_MOD, TF::TF_MOD},
    {Tags::XML_VORN_TRANFUNC_RND, TF::TF_ROUND},
    {Tags::XML_VORN_TRANFUNC_SQRT, TF::TF_SQRT},
    {Tags::XML_VORN_TRANFUNC_TRUNC, TF::TF_TRUNC},
    {Tags::XML_VORN_TRANFUNC_FLOOR, TF::TF_FLOOR},
    {Tags::XML_VORN_TRANFUNC_CEIL, TF::TF_CEIL},
    {Tags::XML_VORN_TRANFUNC_PRODUCT, TF::TF_PRODUCT},
    {Tags::XML_VORN_TRANFUNC_MIN, TF::TF_MIN},
    {Tags::XML_VORN_TRANFUNC_MAX, TF::TF_MAX},
    {Tags::XML_VORN_TRANFUNC_MEAN, TF::TF_MEAN},
    {Tags::XML_VORN_TRANFUNC_AVG, TF::TF_AVG},
    {Tags::XML_VORN_TRANFUNC_MEDIAN, TF::TF_MEDIAN},
    {Tags::XML_VORN_TRANFUNC_SUM, TF::TF_SUM},
    {Tags::XML_VORN_TRANFUNC_SD, TF::TF_SD},
    {Tags::XML_VORN_TRANFUNC_VARIANCE, TF::TF_VARIANCE},
    {Tags::XML_VORN_TRANFUNC_CDFNORMAL, TF::TF_CDF_NORMAL},
    {Tags::XML_VORN_TRANFUNC_CDFNORM, TF::TF_CDFNORM},
    {Tags::XML_VORN_TRANFUNC_IDFNORMAL, TF::TF_IDF_NORMAL},
    {Tags::XML_VORN_TRANFUNC_PDFNORMAL, TF::TF_PDF_NORMAL},
    {Tags::XML_VORN_TRANFUNC_DATE_YEARS_DIFFERENCE, TF::TF_DATE_YEARS_DIFFERENCE},
    {Tags::XML_VORN_TRANFUNC_DATE_MONTHS_DIFFERENCE, TF::TF_DATE_MONTHS_DIFFERENCE},
    {Tags::XML_VORN_TRANFUNC_DATE_DAYS_DIFFERENCE, TF::TF_DATE_DAYS_DIFFERENCE},
    {Tags::XML_VORN_TRANFUNC_YEAR_FROM_DATE, TF::TF_YEAR_FROM_DATE},
    {Tags::XML_VORN_TRANFUNC_MONTH_FROM_DATE, TF::TF_MONTH_FROM_DATE},
    {Tags::XML_VORN_TRANFUNC_DAY_FROM_DATE, TF::TF_DAY_FROM_DATE},
    {Tags::XML_VORN_TRANFUNC_TIME_HOURS_DIFFERENCE, TF::TF_TIME_HOURS_DIFFERENCE},
    {Tags::XML_VORN_TRANFUNC_TIME_MINUTES_DIFFERENCE, TF::TF_TIME_MINUTES_DIFFERENCE},
    {Tags::XML_VORN_TRANFUNC_TIME_SECONDS_DIFFERENCE, TF::TF_TIME_SECONDS_DIFFERENCE},
    {Tags::XML_VORN_TRANFUNC_HOUR_FROM_TIME, TF::TF_HOUR_FROM_TIME},
    {Tags::XML_VORN_TRANFUNC_MINUTE_FROM_TIME, TF::TF_MINUTE_FROM_TIME},
    {Tags::XML_VORN_TRANFUNC_SECOND_FROM_TIME, TF::TF_SECOND_FROM_TIME},
    {Tags::XML_VORN_TRANFUNC_ISMISSING, TF::TF_IS_MISSING},
    {Tags::XML_VORN_TRANFUNC_ISNOTMISSING, TF::TF_IS_NOT_MISSING},
    {Tags::XML_VORN_TRANFUNC_EQUAL, TF::TF_EQUAL},
    {Tags::XML_VORN_TRANFUNC_NOTEQUAL, TF::TF_NOT_EQUAL},
    {Tags::XML_VORN_TRANFUNC_LESSTHAN, TF::TF_LESS_THAN},
    {Tags::XML_VORN_TRANFUNC_LESSOREQUAL, TF::TF_LESS_OR_EQUAL},
    {Tags::XML_VORN_TRANFUNC_GREATERTHAN, TF::TF_GREATER_THAN},
    {Tags::XML_VORN_TRANFUNC_GREATEROREQUAL, TF::TF_GREATER_OR_EQUAL},
    {Tags::XML_VORN_TRANFUNC_ISIN, TF::TF_IS_IN},
    {Tags::XML_VORN_TRANFUNC_ISNOTIN, TF::TF_IS_NOT_IN},
    {Tags::XML_VORN_TRANFUNC_AND, TF::TF_AND},
    {Tags::XML_VORN_TRANFUNC_OR, TF::TF_OR},
    {Tags::XML_VORN_TRANFUNC_NOT, TF::TF_NOT},
    {Tags::XML_VORN_TRANFUNC_LOWERCASE, TF::TF_LOWERCASE},
    {Tags::XML_VORN_TRANFUNC_UPCASE, TF::TF_UPPERCASE},
    {Tags::XML_VORN_TRANFUNC_LOWER, TF::TF_LOWER},
    {Tags::XML_VORN_TRANFUNC_CONCAT, TF::TF_CONCAT},
    {Tags::XML_VORN_TRANFUNC_LTRIM, TF::TF_LTRIM},
    {Tags::XML_VORN_TRANFUNC_RTRIM, TF::TF_RTRIM},
    {Tags::XML_VORN_TRANFUNC_TRIMEND, TF::TF_RTRIM},
    {Tags::XML_VORN_TRANFUNC_SUBSTR, TF::TF_SUBSTR},
    {Tags::XML_VORN_TRANFUNC_LENGTH, TF::TF_LENGTH},
    {Tags::XML_VORN_TRANFUNC_IF, TF::TF_IF},
    {Tags::XML_VORN_TRANFUNC_VALUE, TF::TF_VALUE},
    {Tags::XML_VORN_TRANFUNC_THRESHOLD, TF::TF_THRESHOLD},
    {Tags::XML_VORN_TRANFUNC_SYSMIS, TF::TF_SYSMIS},
    {Tags::XML_VORN_TRANFUNC_RECAST_TO_ORDINAL, TF::TF_RECAST_TO_ORDINAL},
    {Tags::XML_VORN_TRANFUNC_RECAST_TO_SCALE, TF::TF_RECAST_TO_SCALE},
    {Tags::XML_VORN_TRANFUNC_OUTLIERHANDLE, TF::TF_OUTLIER_HANDLE},
    {Tags::XML_VORN_TRANFUNC_IMPUTECATFIELDMISSINGAGAINSTCONTARGET, TF::TF_IMPUTE_CAT_FIELD_MISSING_AGAINST_CON_TARGET},
};
constexpr std::size_t kFunctionNameCount = sizeof(kFunctionNames) / sizeof(kFunctionNames[0]);
static_assert(kFunctionNameCount == 71, "71 function names");

// The name of each code, indexed by code: the first of its names.
constexpr const char* kCodeNames[] = {
    Tags::XML_VORN_TRANFUNC_ADDITION, // 0
    Tags::XML_VORN_TRANFUNC_SUBTRACTION, // 1
    Tags::XML_VORN_TRANFUNC_MULTIPLY, // 2
    Tags::XML_VORN_TRANFUNC_DEVISION, // 3
    Tags::XML_VORN_TRANFUNC_POW, // 4
    Tags::XML_VORN_TRANFUNC_ABS, // 5
    Tags::XML_VORN_TRANFUNC_EXP, // 6
    Tags::XML_VORN_TRANFUNC_LOG10, // 7
    Tags::XML_VORN_TRANFUNC_LN, // 8
    Tags::XML_VORN_TRANFUNC_MOD, // 9
    Tags::XML_VORN_TRANFUNC_RND, // 10
    Tags::XML_VORN_TRANFUNC_SQRT, // 11
    Tags::XML_VORN_TRANFUNC_TRUNC, // 12
    Tags::XML_VORN_TRANFUNC_FLOOR, // 13
    Tags::XML_VORN_TRANFUNC_CEIL, // 14
    Tags::XML_VORN_TRANFUNC_PRODUCT, // 15
    Tags::XML_VORN_TRANFUNC_MIN, // 16
    Tags::XML_VORN_TRANFUNC_MAX, // 17
    Tags::XML_VORN_TRANFUNC_MEAN, // 18
    Tags::XML_VORN_TRANFUNC_AVG, // 19
    Tags::XML_VORN_TRANFUNC_MEDIAN, // 20
    Tags::XML_VORN_TRANFUNC_SUM, // 21
    Tags::XML_VORN_TRANFUNC_SD, // 22
    Tags::XML_VORN_TRANFUNC_VARIANCE, // 23
    Tags::XML_VORN_TRANFUNC_CDFNORMAL, // 24
    Tags::XML_VORN_TRANFUNC_CDFNORM, // 25
    Tags::XML_VORN_TRANFUNC_IDFNORMAL, // 26
    Tags::XML_VORN_TRANFUNC_PDFNORMAL, // 27
    Tags::XML_VORN_TRANFUNC_DATE_YEARS_DIFFERENCE, // 28
    Tags::XML_VORN_TRANFUNC_DATE_MONTHS_DIFFERENCE, // 29
    Tags::XML_VORN_TRANFUNC_DATE_DAYS_DIFFERENCE, // 30
    Tags::XML_VORN_TRANFUNC_YEAR_FROM_DATE, // 31
    Tags::XML_VORN_TRANFUNC_MONTH_FROM_DATE, // 32
    Tags::XML_VORN_TRANFUNC_DAY_FROM_DATE, // 33
    Tags::XML_VORN_TRANFUNC_TIME_HOURS_DIFFERENCE, // 34
    Tags::XML_VORN_TRANFUNC_TIME_MINUTES_DIFFERENCE, // 35
    Tags::XML_VORN_TRANFUNC_TIME_SECONDS_DIFFERENCE, // 36
    Tags::XML_VORN_TRANFUNC_HOUR_FROM_TIME, // 37
    Tags::XML_VORN_TRANFUNC_MINUTE_FROM_TIME, // 38
    Tags::XML_VORN_TRANFUNC_SECOND_FROM_TIME, // 39
    Tags::XML_VORN_TRANFUNC_ISMISSING, // 40
    Tags::XML_VORN_TRANFUNC_ISNOTMISSING, // 41
    Tags::XML_VORN_TRANFUNC_EQUAL, // 42
    Tags::XML_VORN_TRANFUNC_NOTEQUAL, // 43
    Tags::XML_VORN_TRANFUNC_LESSTHAN, // 44
    Tags::XML_VORN_TRANFUNC_LESSOREQUAL, // 45
    Tags::XML_VORN_TRANFUNC_GREATERTHAN, // 46
    Tags::XML_VORN_TRANFUNC_GREATEROREQUAL, // 47
    Tags::XML_VORN_TRANFUNC_ISIN, // 48
    Tags::XML_VORN_TRANFUNC_ISNOTIN, // 49
    Tags::XML_VORN_TRANFUNC_AND, // 50
    Tags::XML_VORN_TRANFUNC_OR, // 51
    Tags::XML_VORN_TRANFUNC_NOT, // 52
    Tags::XML_VORN_TRANFUNC_LOWERCASE, // 53
    Tags::XML_VORN_TRANFUNC_UPCASE, // 54
    Tags::XML_VORN_TRANFUNC_LOWER, // 55
    Tags::XML_VORN_TRANFUNC_CONCAT, // 56
    Tags::XML_VORN_TRANFUNC_LTRIM, // 57
    Tags::XML_VORN_TRANFUNC_RTRIM, // 58
    Tags::XML_VORN_TRANFUNC_SUBSTR, // 59
    Tags::XML_VORN_TRANFUNC_LENGTH, // 60
    Tags::XML_VORN_TRANFUNC_IF, // 61
    Tags::XML_VORN_TRANFUNC_VALUE, // 62
    Tags::XML_VORN_TRANFUNC_THRESHOLD, // 63
    Tags::XML_VORN_TRANFUNC_SYSMIS, // 64
    Tags::XML_VORN_TRANFUNC_RECAST_TO_ORDINAL, // 65
    Tags::XML_VORN_TRANFUNC_RECAST_TO_SCALE, // 66
    Tags::XML_VORN_TRANFUNC_OUTLIERHANDLE, // 67
    Tags::XML_VORN_TRANFUNC_IMPUTECATFIELDMISSINGAGAINSTCONTARGET, // 68
};
static_assert(sizeof(kCodeNames) / sizeof(kCodeNames[0]) == TF::TF_NONE, "one name per code");

constexpr const char* kNotDefined = "<not defined>";

bool InRange(Code code, Code first, Code last) { return code >= first && code <= last; }

} // namespace

void PMMLTranslator::InitFunctionMap() {
    for (const NamedFunction& entry : kFunctionNames) {
        fFunctionMap.emplace(entry.fName, entry.fCode); // keeps a code already entered
    }
}

TransformationDictionary::TransformFunction PMMLTranslator::GetTransFunction(const std::string& name) const {
    const auto found = fFunctionMap.find(name);
    return found == fFunctionMap.end() ? TF::TF_NONE : found->second;
}

std::string PMMLTranslator::ToString(TransformationDictionary::TransformFunction code) const {
    // The enumeration has a fixed underlying type, so any int may arrive here.
    if (code < TF::TF_PLUS || code >= TF::TF_NONE) {
        return kNotDefined;
    }
    return kCodeNames[static_cast<int>(code)];
}

bool PMMLTranslator::IsArithmeticFunction(TransformationDictionary::TransformFunction code) {
    return InRange(code, TF::TF_PLUS, TF::TF_DIVIDE);
}

bool PMMLTranslator::IsMathematicsFunction(TransformationDictionary::TransformFunction code) {
    return InRange(code, TF::TF_POW, TF::TF_PRODUCT) || code == TF::TF_THRESHOLD || code == TF::TF_SYSMIS;
}

bool PMMLTranslator::IsStatisticFunction(TransformationDictionary::TransformFunction code) {
    return InRange(code, TF::TF_MIN, TF::TF_PDF_NORMAL);
}

bool PMMLTranslator::IsDateTimeFunction(TransformationDictionary::TransformFunction code) {
    return InRange(code, TF::TF_DATE_YEARS_DIFFERENCE, TF::TF_SECOND_FROM_TIME);
}

bool PMMLTranslator::IsLogicFunction(TransformationDictionary::TransformFunction code) {
    return InRange(code, TF::TF_IS_MISSING, TF::TF_NOT);
}

bool PMMLTranslator::IsStringFunction(TransformationDictionary::TransformFunction code) {
    return InRange(code, TF::TF_LOWERCASE, TF::TF_SUBSTR);
}

bool PMMLTranslator::IsNumericFunction(TransformationDictionary::TransformFunction code) {
    return IsArithmeticFunction(code) || IsMathematicsFunction(code) || IsStatisticFunction(code) ||
           IsDateTimeFunction(code) || code == TF::TF_OUTLIER_HANDLE ||
           code == TF::TF_IMPUTE_CAT_FIELD_MISSING_AGAINST_CON_TARGET;
}

bool PMMLTranslator::IsInputNumericFunction(TransformationDictionary::TransformFunction code) {
    return IsNumericFunction(code);
}

bool PMMLTranslator::IsInputStringFunction(TransformationDictionary::TransformFunction code) {
    return IsStringFunction(code) || code == TF::TF_LENGTH;
}

bool PMMLTranslator::IsMixInputFunction(TransformationDictionary::TransformFunction code) {
    return IsLogicFunction(code) || code == TF::TF_IF || code == TF::TF_VALUE || code == TF::TF_RECAST_TO_ORDINAL ||
           code == TF::TF_RECAST_TO_SCALE;
}

bool PMMLTranslator::IsOutputNumericFunction(TransformationDictionary::TransformFunction code) {
    return IsNumericFunction(code) || IsLogicFunction(code) || code == TF::TF_LENGTH;
}

bool PMMLTranslator::IsOutputStringFunction(TransformationDictionary::TransformFunction code) {
    return IsStringFunction(code);
}

bool PMMLTranslator::IsMixOutputFunction(TransformationDictionary::TransformFunction code) {
    return code == TF::TF_IF || code == TF::TF_VALUE;
}

} // namespace AkVelmoraScore_820
