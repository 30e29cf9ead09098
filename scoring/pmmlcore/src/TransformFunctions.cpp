#include "pmmlcore/TransformationDictionary.h"

#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"

namespace AkVelmoraScore_820 {

// Placeholders until the function helpers land.
double TransformationDictionary::Plus(double, double) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::Pow(double, int) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::Abs(double) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::Sqrt(double) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::Ln(double) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::Log10(double) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::Trunc(double) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::Exp(double) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::Mod(double, double) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::Rnd(double) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::Floor(double) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::Ceil(double) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::CdfNorm(double) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::Threshold(double, double) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::Minus(const std::vector<double>&) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::Multiply(const std::vector<double>&) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::Divided(const std::vector<double>&) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::Sum(const std::vector<double>&) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::Max(const std::vector<double>&) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::Min(const std::vector<double>&) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::Mean(const std::vector<double>&) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::Sd(const std::vector<double>&) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::Variance(const std::vector<double>&) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::CdfNormal(const std::vector<double>&) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::IdfNormal(const std::vector<double>&) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::PdfNormal(const std::vector<double>&) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::lessThan(const std::vector<double>&) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::lessOrEqual(const std::vector<double>&) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::greaterThan(const std::vector<double>&) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::greaterOrEqual(const std::vector<double>&) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::AndOperator(const std::vector<double>&) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::OrOperator(const std::vector<double>&) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::NotOperator(const std::vector<double>&) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::MedianOperator(const std::vector<double>&) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::ProductOperator(const std::vector<double>&) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::equal(std::vector<ScoreValue*>&) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::notEqual(std::vector<ScoreValue*>&) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::isIn(std::vector<ScoreValue*>&, ScoreValue*) { return NumericValue::GetSysmisValue(); }
double TransformationDictionary::isNotIn(std::vector<ScoreValue*>&, ScoreValue*) { return NumericValue::GetSysmisValue(); }
std::string TransformationDictionary::Ltrim(const StringValue*, int& length) { length = 0; return std::string(); }
std::string TransformationDictionary::Rtrim(const StringValue*, int& length) { length = 0; return std::string(); }
std::string TransformationDictionary::Substring(const StringValue*, int, int& length) { length = 0; return std::string(); }
std::string TransformationDictionary::ToLowerCase(const StringValue*, int& length) { length = 0; return std::string(); }
std::string TransformationDictionary::ToUpperCase(const StringValue*, int& length) { length = 0; return std::string(); }
std::string TransformationDictionary::Concat(const std::vector<std::string>&, const std::vector<int>&, int& length) { length = 0; return std::string(); }
double TransformationDictionary::OutlierHandle(double, int, double, double, double, double) { return NumericValue::GetSysmisValue(); }
ScoreValue* TransformationDictionary::ImputeCatFieldMissingAgainstConTargetHandle(double, const std::vector<ScoreValueLabel*>&, const std::vector<double>&, const std::vector<double>&) { return nullptr; }

} // namespace AkVelmoraScore_820
