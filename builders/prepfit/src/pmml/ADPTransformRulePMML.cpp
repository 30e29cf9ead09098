/*
 * Turns the transformation rule of one field into PMML elements below that field's derived field.
 * BuildTransformRulePmml picks a builder by the rule's action; the builder casts the rule to the
 * class it needs, reads its parameters and hangs an expression on fpDerivedField. Small functions
 * in the unnamed namespace make the recurring elements, and the process supplies other fields
 * where a builder has to look them up. Errors travel back as AkStatus, and the dispatcher keeps
 * the last one in fStatus. Some builders attach elements before their last check, so after an
 * error the derived field may hold part of an expression.
 */
#include "prepfit/pmml/ADPTransformRulePMML.h"

#include "prepfit/component/ADPStatus.h"
#include "prepfit/fields/ADPVariableHandleList.h"
#include "prepfit/pmml/ADPPMMLHelper.h"
#include "prepfit/pmml/ADPPMMLTags.h"
#include "prepfit/process/ADPProcess.h"
#include "prepfit/transformation/ADPTransformRules.h"

#include "statbase/pmml/AkPMMLTags.h"

#include <cmath>
#include <memory>

namespace ADPPMML_8_0_0 {

using namespace ADPOperation_8_0_0;
using namespace ADPTransformation_8_0_0;
using namespace ADPPMMLStringValue_8_0_0;
using AkADP_8_0_0::ADPVariableHandleInfo;
using AkCommon_820::AkStatus;
using AkXML_820::IAkVariable;
using AkXML_820::XMLElement;
namespace Status = AkADP_8_0_0::ADPStatus;
namespace Tags = AkPMMLTags;
namespace AdpTags = ADPPMMLTags;

namespace {

// 2^-52: an exponent below it in magnitude is the logarithm.
constexpr double kLambdaZero = 2.220446049250313e-16;

// Callers add the operands afterwards, in order: PMML passes the children of an Apply to the
// function by position.
XMLElement* Apply(const std::string& function) {
    return ADPPMMLHelper::BuildSimpleElement(AdpTags::XML_ELE_APPLY, AdpTags::XML_ATT_APPLYFUNCTION, function);
}

XMLElement* FieldRef(const std::string& name) { return ADPPMMLHelper::BuildSimpleElement(Tags::XML_ELE_FIELDREF, Tags::XML_ATT_FIELD, name); }

// A Constant holding the text, with a dataType when one is given.
XMLElement* Constant(const std::string& text, const std::string* dataType = nullptr) {
    XMLElement* constant = XMLElement::Create(AdpTags::XML_ELE_CONSTANT);
    // Null is what leaves the attribute out; a pointer to an empty string still adds it.
    if (dataType != nullptr) constant->AddAttribute(Tags::XML_ATT_DATATYPE, *dataType);
    constant->AddElement(AkXML_820::XMLString::Create(text));
    return constant;
}

XMLElement* Number(double value) { return Constant(ADPPMMLHelper::NumberText(value)); }

// PMML finds the cells of a row by element name, so the two names here must match the columns
// "input" and "output" that MapValues declares.
XMLElement* Row(const std::string& input, const std::string& output) {
    XMLElement* row = XMLElement::Create(AdpTags::XML_ELE_ROW);
    row->AddElement(ADPPMMLHelper::BuildSimpleElement(AdpTags::XML_ELE_INPUT, input));
    row->AddElement(ADPPMMLHelper::BuildSimpleElement(AdpTags::XML_ELE_OUTPUT, output));
    return row;
}

// A MapValues reading the source through the column "input" into the column "output".
XMLElement* MapValues(const std::string& source) {
    XMLElement* map = ADPPMMLHelper::BuildSimpleElement(AdpTags::XML_ELE_MAPVALUES, AdpTags::XML_ATT_OUTPUTCOLUMN, "output");
    map->AddElement(ADPPMMLHelper::BuildSimpleElement(AdpTags::XML_ELE_FIELDCOLUMNPAIR, Tags::XML_ATT_FIELD, source, AdpTags::XML_ATT_COLUMN,
                                                      "input"));
    return map;
}

// The position of a value among the ordered values: the first exact match, or their number.
template <class T>
size_t PositionOf(const T& value, const std::vector<T>& ordered) {
    // Doubles are compared without tolerance, so 0.1 + 0.2 is not found in {0.3} and gives 1, the
    // size of the list. For {"a", "b", "c"}, "b" gives 1 and "z" gives 3.
    for (size_t p = 0; p < ordered.size(); ++p) {
        if (ordered[p] == value) return p;
    }
    return ordered.size();
}

} // namespace

// A null field is accepted: Rule() is then null and the build ends in kWrongClass. derivedField is
// not checked anywhere, and the builders add to it directly, so it must not be null.
ADPTransformRulePMML::ADPTransformRulePMML(const AkADP_8_0_0::ADPProcess& process, XMLElement* derivedField,
                                           const ADPVariableHandleInfo* field, ADPPMMLHelper& helper)
    : fpDerivedField(derivedField), fpField(field), fProcess(process), fHelper(helper) {}

// Null when there is no field or the field has no rule. The builders dereference the result
// without a test and rely on the check in BuildTransformRulePmml, so they must be reached through
// it.
const ADPTransformRule* ADPTransformRulePMML::Rule() const { return fpField == nullptr ? nullptr : fpField->GetTransformRule(); }

// Gives the first field the rule refers to; a rule over several fields has to read the further
// references itself, as BuildConstructContFeatureTransRule does.
std::string ADPTransformRulePMML::Source() const { return Rule() == nullptr ? std::string() : Rule()->GetFieldRef(0); }

AkStatus ADPTransformRulePMML::BuildTransformRulePmml() {
    if (Rule() == nullptr) {
        fStatus = Status::Error(Status::kWrongClass);
        return fStatus;
    }
    const int action = Rule()->GetOperationInfo().GetAction();
    switch (action) {
    case kTrimTrailing: fStatus = BuildTrimTrailingBlankTransfRule(); break;
    case kDateDurationsYear: case kDateDurationsMonth: case kDateDurationsDay:
    case kTimeDurationsHour: case kTimeDurationsMinute: case kTimeDurationsSecond: fStatus = BuildDateTimeDurationTransfRule(); break;
    case kDateElementYear: case kDateElementMonth: case kDateElementDay:
    case kTimeElementHour: case kTimeElementMinute: case kTimeElementSecond: fStatus = BuildDateTimeElementsTransfRule(); break;
    case kTypeOrdinalToScale: case kTypeScaleToOrdinal: fStatus = BuildCheckTypeTransfRule(); break;
    case kReorderCatTarget: case kReorderCatFeature: fStatus = BuildReorderCatVarTransRule(); break;
    case kRescaleScaleTarget: case kZscoreContFeature: case kMinMaxContFeature: fStatus = BuildRescaleContVarTransRule(); break;
    case kMergeCatFeatureForSparse: case kMergeCatFeatureForAsso: fStatus = BuildMergeCatFeatureTransRule(); break;
    case kBinContFeature: fStatus = BuildBinContFeatureTransRule(); break;
    case kConstructContFeature: fStatus = BuildConstructContFeatureTransRule(); break;
    case kTrimOutliersToExtreme: case kSetOutliersToMissing: fStatus = BuildOutlierHandlingTransRule(); break;
    default:
        // The range test needs the missing-value actions to stay contiguous in the enumeration,
        // from kReplaceMissing to kReplaceMissingOrdinalFeature. Any other action without a case
        // above adds nothing and returns a default status, so a new action needs its own case to
        // be written out.
        fStatus = (action >= kReplaceMissing && action <= kReplaceMissingOrdinalFeature) ? BuildMissingValueTransfRule() : AkStatus();
        break;
    }
    return fStatus;
}

// Writes function(source). A rule that is not of the Functions type is passed over with a default
// status, whereas one that claims the type but has another class is an error.
AkStatus ADPTransformRulePMML::BuildTrimTrailingBlankTransfRule() {
    if (Rule()->GetTransformType() != ADPTransformRule::Functions) return AkStatus();
    const auto* rule = dynamic_cast<const ADPFunctionTransformRule*>(Rule());
    if (rule == nullptr) return Status::Error(Status::kWrongClass);
    XMLElement* apply = Apply(GetDefineFucString(rule->GetDefineFun()));
    apply->AddElement(FieldRef(Source()));
    fpDerivedField->AddElement(apply);
    return AkStatus();
}

// Writes function(source, reference value), with the same two checks on the rule as for trimming.
AkStatus ADPTransformRulePMML::BuildDateTimeDurationTransfRule() {
    if (Rule()->GetTransformType() != ADPTransformRule::Functions) return AkStatus();
    const auto* rule = dynamic_cast<const ADPFunctionTransformRule*>(Rule());
    if (rule == nullptr) return Status::Error(Status::kWrongClass);
    const ADPVariableHandleInfo* source = fProcess.GetVariableHandleList().GetVar(rule->GetRefVarIndex(0));
    // The reference constant takes its dataType from the storage of the source field, so both
    // operands are of one type: a string source gives a string constant. An index without a
    // variable counts as undefined storage and gives an empty type name.
    const std::string dataType = GetStorageString(source == nullptr ? IAkVariable::UndefinedStorage : source->GetVariableStorage());
    XMLElement* apply = Apply(GetDefineFucString(rule->GetDefineFun()));
    apply->AddElement(FieldRef(Source()));
    // Without a parameter the reference value is 0.
    apply->AddElement(Constant(ADPPMMLHelper::NumberText(rule->GetDoubleParametersCount() > 0 ? rule->GetDoubleParameter(0) : 0.0), &dataType));
    fpDerivedField->AddElement(apply);
    return AkStatus();
}

// Writes one function call with six operands in fixed order: source, treatment, the parameters 2,
// 3 and 4, and the weight. Both outlier actions share the function name, so the treatment text is
// what tells them apart.
AkStatus ADPTransformRulePMML::BuildOutlierHandlingTransRule() {
    if (Rule()->GetTransformType() != ADPTransformRule::Functions) return AkStatus();
    const auto* rule = dynamic_cast<const ADPFunctionTransformRule*>(Rule());
    // The loop below reads up to index 4, hence at least five parameters. Parameters 0 and 1 must
    // be present but are not written.
    if (rule == nullptr || rule->GetDoubleParametersCount() < 5) return Status::Error(Status::kWrongClass);
    XMLElement* apply = Apply(GetDefineFucString(rule->GetDefineFun()));
    apply->AddElement(FieldRef(Source()));
    apply->AddElement(Constant(rule->GetOperationInfo().GetAction() == kTrimOutliersToExtreme ? AdpTags::XML_VAL_ASEXTREMEVALUES
                                                                                              : AdpTags::XML_VAL_ASMISSINGVALUES,
                               &Tags::XML_VAL_STRING));
    for (int i = 2; i <= 4; ++i) apply->AddElement(Constant(ADPPMMLHelper::NumberText(rule->GetDoubleParameter(i)), &Tags::XML_VAL_DOUBLE));
    const AkADP_8_0_0::ADPVariableHandleList& fields = fProcess.GetVariableHandleList();
    XMLElement* weight = nullptr;
    // Takes the first analysis weight in list order and stops there; null entries are skipped.
    for (int i = 0; i < fields.Size() && weight == nullptr; ++i) {
        const ADPVariableHandleInfo* f = fields.GetVar(i);
        if (f != nullptr && f->IsAnalysisWeight()) weight = FieldRef(f->GetVariableName());
    }
    // The weight operand is written even when no field is a weight. The constant 1 then gives each
    // record the same weight and keeps the number of operands at six.
    apply->AddElement(weight != nullptr ? weight : Constant("1", &Tags::XML_VAL_DOUBLE));
    fpDerivedField->AddElement(apply);
    return AkStatus();
}

// The measurement level of the field, not the action, decides the form: a scale field gets a
// NormContinuous, a nominal or ordinal one a MapValues. Both carry the replacement in the
// attribute for missing input.
AkStatus ADPTransformRulePMML::BuildMissingValueTransfRule() {
    const ADPTransformRule* rule = Rule();
    switch (fpField->GetMeasureLevel()) {
    case ADPVariableHandleInfo::MeasureScale: {
        if (rule->GetDoubleParametersCount() < 1) return Status::Error(Status::kNoReplacementValue);
        XMLElement* norm = ADPPMMLHelper::BuildSimpleElement(Tags::XML_ELE_NORMCONTINUOUS, Tags::XML_ATT_FIELD, Source(),
                                                             AdpTags::XML_ATT_MAPMISSINGTO, ADPPMMLHelper::NumberText(rule->GetDoubleParameter(0)));
        // The points (0, 0) and (1, 1) define the identity line. PMML extrapolates beyond the end
        // points by default, so 0.5 stays 0.5 and 5 stays 5; missing input alone is changed.
        norm->AddElement(ADPPMMLHelper::BuildSimpleElement(AdpTags::XML_ELE_LINEARNORM, AdpTags::XML_ATT_ORIG, "0", AdpTags::XML_ATT_NORM, "0"));
        norm->AddElement(ADPPMMLHelper::BuildSimpleElement(AdpTags::XML_ELE_LINEARNORM, AdpTags::XML_ATT_ORIG, "1", AdpTags::XML_ATT_NORM, "1"));
        fpDerivedField->AddElement(norm);
        return AkStatus();
    }
    case ADPVariableHandleInfo::MeasureNominal:
    case ADPVariableHandleInfo::MeasureOrdinal: {
        std::string replacement;
        // A numeric parameter wins over a text one when the rule has both. With neither there is
        // nothing to put in, which is an error.
        if (rule->GetDoubleParametersCount() > 0) replacement = ADPPMMLHelper::NumberText(rule->GetDoubleParameter(0));
        else if (rule->GetStringParametersCount() > 0) replacement = rule->GetStringParameter(0);
        else return Status::Error(Status::kNoReplacementValue);
        // This map gets no InlineTable: it holds the replacement, a vendor extension and the
        // column pair.
        XMLElement* map = ADPPMMLHelper::BuildSimpleElement(AdpTags::XML_ELE_MAPVALUES, AdpTags::XML_ATT_MAPMISSINGTO, replacement,
                                                            AdpTags::XML_ATT_OUTPUTCOLUMN, "output");
        map->AddElement(ADPPMMLHelper::BuildSimpleElement(Tags::XML_ELE_EXTENSION, Tags::XML_ATT_EXTENDER, Tags::XML_VAL_VORNCOM,
                                                          Tags::XML_ATT_NAME, AdpTags::XML_VAL_RECODEELSECOPY));
        map->AddElement(ADPPMMLHelper::BuildSimpleElement(AdpTags::XML_ELE_FIELDCOLUMNPAIR, AdpTags::XML_ATT_COLUMN, "input", Tags::XML_ATT_FIELD,
                                                          Source()));
        fpDerivedField->AddElement(map);
        return AkStatus();
    }
    // Other measurement levels add nothing and do not count as an error.
    default: return AkStatus();
    }
}

// Writes the reordering twice: as a MapValues from old value to code, and as a list of Value
// elements that declares the codes in order. The map must be attached first, because the PMML
// schema puts the expression of a DerivedField before its Value elements.
AkStatus ADPTransformRulePMML::BuildReorderCatVarTransRule() {
    const auto* rule = dynamic_cast<const ADPReorderFunctionRule*>(Rule());
    if (rule == nullptr) return Status::Error(Status::kWrongClass);
    XMLElement* map = MapValues(Source());
    fpDerivedField->AddElement(map);
    const AkStatus status = BuildInlineTableForRecorderCat(rule, map);
    if (status.IsError()) return status;
    return BuildReorderCategoris(rule, fpDerivedField);
}

// The code of the i-th of n ordered values: i itself for numbers, zero-padded to the digits of n
// for texts.
namespace {
// Padding makes the text order of the codes equal their numeric order: unpadded, "10" would sort
// before "2". The width follows n, not the largest code, so with n = 10 the text code for i = 3 is
// "03", while the numeric one is "3".
std::string ReorderCode(size_t i, size_t n, bool numeric) {
    return numeric ? std::to_string(i) : ADPPMMLHelper::ToString(static_cast<int>(i), ADPPMMLHelper::DigitsOf(n));
}
} // namespace

AkStatus ADPTransformRulePMML::BuildInlineTableForRecorderCat(const ADPReorderFunctionRule* rule, XMLElement* mapValues) {
    // A filled list of doubles makes the rule numeric; the texts count only when that list is
    // empty. BuildReorderCategoris must decide in the same way, or its codes would differ from
    // those in the table.
    const bool numeric = !rule->GetOrderedDoubleValues().empty();
    const size_t n = numeric ? rule->GetOrderedDoubleValues().size() : rule->GetOrderedStringValues().size();
    // Checked before the table is created, so that no empty table is attached.
    if (n == 0) return Status::Error(Status::kNoOrderedValues);
    XMLElement* table = XMLElement::Create(AdpTags::XML_ELE_INLINETABLE);
    for (size_t i = 0; i < n; ++i) {
        const std::string input = numeric ? ADPPMMLHelper::NumberText(rule->GetOrderedDoubleValues()[i]) : rule->GetOrderedStringValues()[i];
        // The place in the ordered list becomes the code: the ordered texts {"b", "a"} give the
        // rows b to 0 and a to 1.
        table->AddElement(Row(input, ReorderCode(i, n, numeric)));
    }
    mapValues->AddElement(table);
    return AkStatus();
}

// Declares each code as a valid value, in ascending order, so the derived field carries the new
// category order itself. The codes come from ReorderCode, as in the table.
AkStatus ADPTransformRulePMML::BuildReorderCategoris(const ADPReorderFunctionRule* rule, XMLElement* derivedField) {
    const bool numeric = !rule->GetOrderedDoubleValues().empty();
    const size_t n = numeric ? rule->GetOrderedDoubleValues().size() : rule->GetOrderedStringValues().size();
    if (n == 0) return Status::Error(Status::kNoOrderedValues);
    const std::vector<std::string>& labels = rule->GetValueLabels();
    for (size_t i = 0; i < n; ++i) {
        XMLElement* value = ADPPMMLHelper::BuildSimpleElement(Tags::XML_ELE_VALUE, Tags::XML_ATT_VALUE, ReorderCode(i, n, numeric));
        // The labels run parallel to the ordered values but may be fewer; a code without a label
        // gets no display value.
        if (i < labels.size()) value->AddAttribute(Tags::XML_ATT_DISPLAYVALUE, labels[i]);
        value->AddAttribute(Tags::XML_ATT_PROPERTY, Tags::XML_VAL_VALID);
        derivedField->AddElement(value);
    }
    return AkStatus();
}

// Supplies the constants of the linear form a / b * (x - c) + d, which
// BuildRescaleContVarTransRule writes for three actions. The outputs are set only on success.
AkStatus ADPTransformRulePMML::GetContantsForRescaleContVar(double& a, double& b, double& c, double& d) const {
    const int action = Rule()->GetOperationInfo().GetAction();
    if (action == kRescaleScaleTarget) {
        const auto* rule = dynamic_cast<const ADPBoxCoxFunctionRule*>(Rule());
        if (rule == nullptr) return Status::Error(Status::kWrongClass);
        a = rule->GetSDUser();
        b = rule->GetSD();
        c = rule->GetMean();
        // The wanted mean of the target comes from the field's settings, while the other three
        // constants come from the rule. Here b and c apply to the Box-Cox result, since that is
        // the x of the formula.
        d = fpField->GetSettings().GetRescaleContTargetMean();
        return AkStatus();
    }
    const auto* rule = dynamic_cast<const ADPRescaleContFeatureFunctionRule*>(Rule());
    if (rule == nullptr) return Status::Error(Status::kWrongClass);
    if (action == kZscoreContFeature) {
        // With mean 50, deviation 10, wanted mean 0 and wanted deviation 1, x = 70 becomes 1 / 10
        // * (70 - 50) + 0 = 2.
        a = rule->GetUserSD();
        b = rule->GetSD();
        c = rule->GetMean();
        d = rule->GetUserMean();
    } else {
        // Min-max scaling. A range of 20 to 70 mapped to 0 to 100 gives a = 100, b = 50, c = 20
        // and d = 0, so x = 30 becomes 100 / 50 * 10 + 0 = 20.
        a = rule->GetUserMax() - rule->GetUserMin();
        b = rule->GetMax() - rule->GetMin();
        c = rule->GetMin();
        d = rule->GetUserMin();
    }
    return AkStatus();
}

// This c is the shift subtracted before the power is taken, not the mean that
// GetContantsForRescaleContVar returns under the same letter.
AkStatus ADPTransformRulePMML::GetBoxCoxLamdaCConstant(double& lambda, double& c) const {
    const auto* rule = dynamic_cast<const ADPBoxCoxFunctionRule*>(Rule());
    if (rule == nullptr) return Status::Error(Status::kWrongClass);
    lambda = rule->GetLambda();
    c = rule->GetC();
    return AkStatus();
}

// Builds ((x - c)^lambda - 1) / lambda, or ln(x - c) for a lambda of zero, and returns it
// unattached; the caller places it in its own expression. With lambda = 2 and c = 1, x = 4 becomes
// (9 - 1) / 2 = 4. Null means the rule is not a Box-Cox rule.
XMLElement* ADPTransformRulePMML::BuildContTargetBoxCoxTransfRule() const {
    double lambda = 0;
    double c = 0;
    if (GetBoxCoxLamdaCConstant(lambda, c).IsError()) return nullptr;
    XMLElement* shifted = Apply("-");
    shifted->AddElement(FieldRef(Source()));
    shifted->AddElement(Number(c));
    // The power form would divide by zero here; the logarithm is its limit as lambda goes to 0.
    if (std::fabs(lambda) < kLambdaZero) {
        XMLElement* ln = Apply("ln");
        ln->AddElement(shifted);
        return ln;
    }
    XMLElement* power = Apply("pow");
    power->AddElement(shifted);
    power->AddElement(Number(lambda));
    XMLElement* less = Apply("-");
    less->AddElement(power);
    less->AddElement(Constant("1"));
    XMLElement* quotient = Apply("/");
    quotient->AddElement(less);
    // A second element for lambda, because an element has one place in the tree and the first
    // already stands under the power.
    quotient->AddElement(Number(lambda));
    return quotient;
}

// Writes +(*(/(a, b), -(x, c)), d) with the four constants as separate operands, so the quotient
// is left to the scoring side instead of being computed here. Nothing is attached to the derived
// field until the whole expression stands.
AkStatus ADPTransformRulePMML::BuildRescaleContVarTransRule() {
    double a = 0, b = 0, c = 0, d = 0;
    AkStatus status = GetContantsForRescaleContVar(a, b, c, d);
    if (status.IsError()) return status;
    // A scale target goes through the Box-Cox transformation first; the two feature actions use
    // the source field as it is.
    XMLElement* x = Rule()->GetOperationInfo().GetAction() == kRescaleScaleTarget ? BuildContTargetBoxCoxTransfRule() : FieldRef(Source());
    if (x == nullptr) return Status::Error(Status::kWrongClass);
    XMLElement* ratio = Apply("/");
    ratio->AddElement(Number(a));
    ratio->AddElement(Number(b));
    XMLElement* centred = Apply("-");
    centred->AddElement(x);
    centred->AddElement(Number(c));
    XMLElement* product = Apply("*");
    product->AddElement(ratio);
    product->AddElement(centred);
    XMLElement* sum = Apply("+");
    sum->AddElement(product);
    sum->AddElement(Number(d));
    fpDerivedField->AddElement(sum);
    return AkStatus();
}

// Attaches the map with its table still empty; the builder chosen by the action then adds the rows
// through the table pointer.
AkStatus ADPTransformRulePMML::BuildMergeCatFeatureTransRule() {
    XMLElement* map = MapValues(Source());
    XMLElement* table = XMLElement::Create(AdpTags::XML_ELE_INLINETABLE);
    map->AddElement(table);
    fpDerivedField->AddElement(map);
    return Rule()->GetOperationInfo().GetAction() == kMergeCatFeatureForSparse ? BuildUnsupervisedMergeTransRule(table)
                                                                                 : BuildSupervisedMergeTransRule(table);
}

AkStatus ADPTransformRulePMML::BuildUnsupervisedMergeTransRule(XMLElement* inlineTable) {
    const auto* rule = dynamic_cast<const ADPUnsupervisedMergeMappingRule*>(Rule());
    if (rule == nullptr) return Status::Error(Status::kWrongClass);
    // The text mapping is used when it has entries, otherwise the numeric one. If both are empty,
    // the table stays without rows and the status is still a default one.
    if (!rule->GetStringValueMappingTable().empty()) OutputValMapTable(inlineTable, rule->GetStringValueMappingTable(), rule->GetStrOrderedValue());
    else OutputValMapTable(inlineTable, rule->GetNumericValueMappingTable(), rule->GetNumericOrderedValue());
    return AkStatus();
}

// Works like the unsupervised variant, but on a different rule class with its own mapping tables.
AkStatus ADPTransformRulePMML::BuildSupervisedMergeTransRule(XMLElement* inlineTable) {
    const auto* rule = dynamic_cast<const ADPSupervisedMergeMappingRule*>(Rule());
    if (rule == nullptr) return Status::Error(Status::kWrongClass);
    if (!rule->GetStrMapInfos().empty()) OutputValMapTable(inlineTable, rule->GetStrMapInfos(), rule->GetStrOrderedValue());
    else OutputValMapTable(inlineTable, rule->GetNumericMapInfos(), rule->GetNumericOrderedValue());
    return AkStatus();
}

// Writes one row per map entry, in the key order of the map. If ordered values are given, the
// input column holds the position of the key instead of the key, in the padded form that
// ReorderCode gives texts, so both must keep the same width rule. With {"lo", "mid", "hi"}, the
// key "hi" becomes "2". The output column is the mapped text unchanged.
void ADPTransformRulePMML::OutputValMapTable(XMLElement* inlineTable, const std::map<std::string, std::string>& map,
                                             const std::vector<std::string>& orderedValues) {
    const unsigned long width = ADPPMMLHelper::DigitsOf(orderedValues.size());
    for (const auto& [key, value] : map) {
        const std::string input =
            orderedValues.empty() ? key : ADPPMMLHelper::ToString(static_cast<int>(PositionOf(key, orderedValues)), width);
        inlineTable->AddElement(Row(input, value));
    }
}

// The numeric counterpart: positions are written without padding, as ReorderCode does for numbers.
// With the ordered values {5, 3}, the key 3 becomes "1"; without ordered values it is written as a
// number. The key has to equal its ordered value exactly.
void ADPTransformRulePMML::OutputValMapTable(XMLElement* inlineTable, const std::map<double, double>& map,
                                             const std::vector<double>& orderedValues) {
    for (const auto& [key, value] : map) {
        const std::string input = orderedValues.empty() ? ADPPMMLHelper::NumberText(key) : std::to_string(PositionOf(key, orderedValues));
        inlineTable->AddElement(Row(input, ADPPMMLHelper::NumberText(value)));
    }
}

// Turns n cut points into n + 1 bins numbered 0 to n. Intervals are open on the left and closed on
// the right, so a value equal to a cut belongs to the lower bin: with the cuts {10, 20}, 10 falls
// in bin 0, 10.5 and 20 in bin 1, and 21 in bin 2. The cuts are used in the order given, without
// sorting, and must therefore ascend.
AkStatus ADPTransformRulePMML::BuildBinContFeatureTransRule() {
    const auto* rule = dynamic_cast<const ADPSupervisedBinningDiscretizationRule*>(Rule());
    if (rule == nullptr) return Status::Error(Status::kWrongClass);
    const std::vector<double>& cuts = rule->GetCutPointOfBins();
    XMLElement* discretize = ADPPMMLHelper::BuildSimpleElement(Tags::XML_ELE_DISCRETIZE, Tags::XML_ATT_FIELD, Source());
    fpDerivedField->AddElement(discretize);
    const size_t n = cuts.size();
    // Wraps an interval in a bin with its number and appends it, so bins appear in the order of
    // the calls.
    const auto bin = [discretize](size_t value, XMLElement* interval) {
        XMLElement* element = ADPPMMLHelper::BuildSimpleElement(Tags::XML_ELE_DISCRETIZEBIN, Tags::XML_ATT_BINVALUE, std::to_string(value));
        element->AddElement(interval);
        discretize->AddElement(element);
    };
    // Without a cut point every value is bin 0: the default 0 and one bin over the whole line
    // (the scoring core reads no Discretize without a bin).
    if (cuts.empty()) {
        discretize->AddAttribute(Tags::XML_ATT_DEFAULTVALUE, "0");
        bin(0, ADPPMMLHelper::BuildSimpleElement(Tags::XML_ELE_INTERVAL, Tags::XML_ATT_CLOSURE, "openOpen"));
        return AkStatus();
    }
    // The first bin has no left margin and reaches down without limit. The return above ensures
    // that cuts[0] and cuts[n - 1] exist.
    bin(0, ADPPMMLHelper::BuildSimpleElement(Tags::XML_ELE_INTERVAL, Tags::XML_ATT_CLOSURE, "openClosed", Tags::XML_ATT_RIGHTMARGIN,
                                             ADPPMMLHelper::NumberText(cuts[0])));
    // Each inner bin starts at the cut where the one before it ended, which leaves neither gap nor
    // overlap. With a single cut the loop does not run and the two outer bins remain.
    for (size_t k = 1; k < n; ++k) {
        bin(k, ADPPMMLHelper::BuildSimpleElement(Tags::XML_ELE_INTERVAL, Tags::XML_ATT_CLOSURE, "openClosed", Tags::XML_ATT_LEFTMARGIN,
                                                 ADPPMMLHelper::NumberText(cuts[k - 1]), Tags::XML_ATT_RIGHTMARGIN,
                                                 ADPPMMLHelper::NumberText(cuts[k])));
    }
    bin(n, ADPPMMLHelper::BuildSimpleElement(Tags::XML_ELE_INTERVAL, Tags::XML_ATT_CLOSURE, "openOpen", Tags::XML_ATT_LEFTMARGIN,
                                             ADPPMMLHelper::NumberText(cuts[n - 1])));
    return AkStatus();
}

// Writes the weighted sum of several fields, one product per field. The fields {x1, x2} with the
// parameters {0.5, 2} give 0.5 * x1 + 2 * x2.
AkStatus ADPTransformRulePMML::BuildConstructContFeatureTransRule() {
    const ADPTransformRule* rule = Rule();
    // Parameter i is the coefficient of field i, so the two counts must agree before the loop uses
    // one index for both.
    if (rule->GetFieldRefsCount() != rule->GetDoubleParametersCount()) return Status::Error(Status::kValueOutOfRange);
    std::vector<XMLElement*> terms;
    for (int i = 0; i < rule->GetFieldRefsCount(); ++i) {
        XMLElement* term = Apply("*");
        term->AddElement(Constant(ADPPMMLHelper::NumberText(rule->GetDoubleParameter(i)), &Tags::XML_VAL_DOUBLE));
        term->AddElement(FieldRef(rule->GetFieldRef(i)));
        terms.push_back(term);
    }
    // A single term needs no sum and is attached directly; ImplementPlusFunction would return
    // without adding it. With no terms at all, nothing is attached.
    if (terms.size() == 1) fpDerivedField->AddElement(terms[0]);
    else ImplementPlusFunction(fpDerivedField, 0, terms);
    return AkStatus();
}

// Nests binary sums to the right, one level per call: three terms give +(t0, +(t1, t2)). Each call
// places the term at depth, and the last one places the final two together. The first call must
// pass depth 0, or the terms before it are left out.
void ADPTransformRulePMML::ImplementPlusFunction(XMLElement* parent, size_t depth, const std::vector<XMLElement*>& terms) {
    // Fewer than two terms remain, so there is no sum to build. Adding to depth instead of
    // subtracting from the size keeps the unsigned comparison right for an empty list.
    if (depth + 1 >= terms.size()) return;
    XMLElement* sum = Apply("+");
    parent->AddElement(sum);
    sum->AddElement(terms[depth]);
    if (depth + 2 == terms.size()) sum->AddElement(terms[depth + 1]);
    else ImplementPlusFunction(sum, depth + 1, terms);
}

// Maps the function of a rule to the name written into the Apply element. A value without a case
// gives an empty name, while kDefineNone has a name of its own.
std::string ADPTransformRulePMML::GetDefineFucString(DefineFunction value) {
    switch (value) {
    case kDefineNone: return Define_func_UnKnown_Fun;
    case kDefineTrimTrailing: return Define_func_TrimEnd_Fun;
    case kDefineDateDurationYear: return Define_func_DateDurationsYear_Fun;
    case kDefineDateDurationMonth: return Define_func_DateDurationsMonth_Fun;
    case kDefineDateDurationDay: return Define_func_DateDurationsDay_Fun;
    case kDefineDateElementYear: return Define_func_DateElementYear_Fun;
    case kDefineDateElementMonth: return Define_func_DateElementMonth_Fun;
    case kDefineDateElementDay: return Define_func_DateElementDay_Fun;
    case kDefineTimeDurationHour: return Define_func_TimeDurationsHour_Fun;
    case kDefineTimeDurationMinute: return Define_func_TimeDurationsMinute_Fun;
    case kDefineTimeDurationSecond: return Define_func_TimeDurationsSecond_Fun;
    case kDefineTimeElementHour: return Define_func_TimeElementHour_Fun;
    case kDefineTimeElementMinute: return Define_func_TimeElementMinute_Fun;
    case kDefineTimeElementSecond: return Define_func_TimeElementSecond_Fun;
    case kDefineRecastToOrdinal: return Define_func_RecastToOrdinal_Fun;
    case kDefineRecastToScale: return Define_func_RecastToScale_Fun;
    // Both outlier functions share one name; BuildOutlierHandlingTransRule separates them by its
    // second operand.
    case kDefineTrimOutliers:
    case kDefineOutliersToMissing: return Define_func_Outliers_Fun;
    case kDefineReorderTarget:
    case kDefineReorderFeature: return Define_func_Reorder_Fun;
    default: return std::string();
    }
}

// Gives the dataType text for a storage kind. Date and time storage map to types that count days
// and seconds, which suits a reference value written as a plain number. Undefined or other storage
// gives an empty text.
std::string ADPTransformRulePMML::GetStorageString(IAkVariable::VariableStorage storage) {
    switch (storage) {
    case IAkVariable::IntegerStorage: return Tags::XML_VAL_INTEGER;
    case IAkVariable::RealStorage: return Tags::XML_VAL_DOUBLE;
    case IAkVariable::StringStorage: return Tags::XML_VAL_STRING;
    case IAkVariable::DateStorage: return AdpTags::XML_VAL_DATEDAYSSINCE1970;
    case IAkVariable::TimeStorage: return AdpTags::XML_VAL_TIMESECONDS;
    case IAkVariable::TimestampStorage: return Tags::XML_VAL_DATETIME;
    default: return std::string();
    }
}

} // namespace ADPPMML_8_0_0
