// The function library of the data preparation document: one DefineFunction per distinct
// function that the derived fields apply, in the order of first use, with the "mod" definition
// once before its first user and the outlier group once.
//
// Durations are computed as field minus reference, like the rules and the scoring core's
// built-ins, and are fractional ("double"). The calendar and clock elements compute exactly the
// conversions the rules use: the calendar by Richards' algorithm on the truncated day count with
// truncating divisions and remainders (a truncation is if(x < 0, ceil(x), floor(x))), the clock
// on the truncated second count reduced to one day.

#include "prepfit/component/ADPStatus.h"
#include "prepfit/fields/ADPVariableHandleList.h"
#include "prepfit/pmml/ADPPMMLHelper.h"
#include "prepfit/pmml/ADPPMMLTags.h"
#include "prepfit/process/ADPProcess.h"

#include "statbase/pmml/AkPMMLTags.h"

#include <algorithm>

namespace ADPPMML_8_0_0 {

using namespace ADPOperation_8_0_0;
using namespace ADPPMMLStringValue_8_0_0;
using AkCommon_820::AkStatus;
using AkXML_820::XMLElement;
namespace Status = AkADP_8_0_0::ADPStatus;
namespace Tags = AkPMMLTags;
namespace AdpTags = ADPPMMLTags;

namespace {

// The list order carries meaning: the first child is the minuend of "-", the dividend of "/" and
// the condition of "if". Each child now belongs to the new element, so a subtree needed twice must
// be cloned with Copy.
XMLElement* Apply(const std::string& function, std::initializer_list<XMLElement*> children) {
    XMLElement* apply = ADPPMMLHelper::BuildSimpleElement(AdpTags::XML_ELE_APPLY, AdpTags::XML_ATT_APPLYFUNCTION, function);
    for (XMLElement* child : children) apply->AddElement(child);
    return apply;
}

XMLElement* Ref(const std::string& name) { return ADPPMMLHelper::BuildSimpleElement(AdpTags::XML_ELE_FIELDREF, Tags::XML_ATT_FIELD, name); }

XMLElement* Const(const std::string& text) { return ADPPMMLHelper::BuildSimpleElement(AdpTags::XML_ELE_CONSTANT, text); }

XMLElement* Copy(const XMLElement* tree) { return tree->Clone(); }

// trunc(x) = if(x < 0, ceil(x), floor(x)); x is used twice and copied once.
XMLElement* Trunc(XMLElement* x) {
    // Both clones are made before x goes into the comparison, so the test, ceil and floor each own
    // a tree. With x = -3.5 ceil gives -3, with 3.5 floor gives 3. One call triples its
    // expression, so nested steps grow quickly.
    XMLElement* second = Copy(x);
    XMLElement* third = Copy(x);
    return Apply(AdpTags::XML_VAL_IF, {Apply(AdpTags::XML_VAL_LESSTHAN, {x, Const("0")}), Apply("ceil", {second}), Apply(AdpTags::XML_VAL_FLOOR, {third})});
}

// The truncating quotient and remainder of a by the whole number b, as C++ integers divide.
XMLElement* Quot(XMLElement* a, const std::string& b) { return Trunc(Apply("/", {a, Const(b)})); }
// Computes a - b * trunc(a / b), which takes the sign of a: -7 by 2 gives -7 - 2 * (-3) = -1. The
// "mod" definition gives 1 for the same input, so the two cannot be exchanged for negative
// numbers.
XMLElement* Rem(XMLElement* a, const std::string& b) {
    XMLElement* copy = Copy(a);
    return Apply("-", {a, Apply("*", {Const(b), Quot(copy, b)})});
}

// Richards' calendar steps on the truncated day count: e, then h from e, then the month from h.
XMLElement* CalendarE(const std::string& dateVar) {
    // Day 0 traced: q = trunc(10036629 / 146097) = 68, f = 0 + trunc(3 * 68 / 4) = 51, and e = 4 *
    // 51 + 9767807 = 9768011. The fraction is cut first, so 0.75 gives the same e.
    XMLElement* d = Trunc(Ref(dateVar));
    XMLElement* q = Quot(Apply("+", {Apply("*", {Const("4"), Copy(d)}), Const("10036629")}), "146097");
    XMLElement* f = Apply("+", {d, Quot(Apply("*", {Const("3"), q}), "4")});
    return Apply("+", {Apply("*", {Const("4"), f}), Const("9767807")});
}
XMLElement* CalendarH(const std::string& dateVar) {
    // From e = 9768011 the remainder by 1461 is 1226, its truncated quarter is 306, and h = 5 *
    // 306 + 2 = 1532. The e tree occurs twelve times here: Rem uses it four times and Quot triples
    // that.
    return Apply("+", {Apply("*", {Const("5"), Quot(Rem(CalendarE(dateVar), "1461"), "4")}), Const("2")});
}
XMLElement* CalendarMonth(const std::string& dateVar) {
    // The quotient by 153 counts months from March as 0; adding 2 and taking the remainder moves
    // them to 1 to 12. For h = 1532 it is 10, and (10 + 2) % 12 + 1 gives month 1.
    return Apply("+", {Rem(Apply("+", {Quot(CalendarH(dateVar), "153"), Const("2")}), "12"), Const("1")});
}

// The truncated second count reduced to one day (floored: a negative count wraps backwards).
XMLElement* ClockSeconds(const std::string& timeVar) {
    // The fraction goes before the reduction, so -0.5 becomes 0 while -1 becomes 86399, the last
    // second of a day. The call names "mod", so the document needs that definition wherever this
    // expression is used.
    return Apply(Define_func_Mod, {Trunc(Ref(timeVar)), Const("86400")});
}

XMLElement* Definition(const std::string& name, const std::string& dataType, const std::string& optype,
                       std::initializer_list<std::string> parameters, XMLElement* expression) {
    // Parameters are added ahead of the expression, the order PMML prescribes inside
    // DefineFunction. The expression reaches its arguments by name alone, so each Ref to an
    // argument must match a name in this list.
    XMLElement* definition = ADPPMMLHelper::BuildSimpleElement(AdpTags::XML_ELE_DEFINEFUNCTION, Tags::XML_ATT_NAME, name, Tags::XML_ATT_DATATYPE,
                                                               dataType, Tags::XML_ATT_OPTYPE, optype);
    for (const std::string& p : parameters) definition->AddElement(ADPPMMLHelper::BuildSimpleElement(AdpTags::XML_ELE_PARAMETERFIELD, Tags::XML_ATT_NAME, p));
    definition->AddElement(expression);
    return definition;
}

// A duration: (field - reference) / unit, or the plain difference without a unit.
XMLElement* Duration(const std::string& name, const std::string& var, const std::string& reference, const std::string* unit) {
    // The difference ends up in just one of the two forms below, so it needs no clone. With a unit
    // of 60 a difference of 90 gives 1.5, unrounded.
    XMLElement* difference = Apply("-", {Ref(var), Ref(reference)});
    return Definition(name, Tags::XML_VAL_DOUBLE, Tags::XML_VAL_CONTINUOUS, {var, reference},
                      unit == nullptr ? difference : Apply("/", {difference, Const(*unit)}));
}

} // namespace

void ADPPMMLHelper::AddToDefineFunVector(std::vector<DefineFunction>& collected, const DefineFunction& value) {
    // The linear search keeps the order of first use, which a sorted set would lose.
    if (std::find(collected.begin(), collected.end(), value) == collected.end()) collected.push_back(value);
}

AkStatus ADPPMMLHelper::BuildDefineFunctions(XMLElement* transformationDictionary) {
    const AkADP_8_0_0::ADPVariableHandleList& fields = fProcess.GetVariableHandleList();
    std::vector<DefineFunction> collected;
    AkStatus status;
    for (int i = 0; i < fields.Size(); ++i) {
        const AkADP_8_0_0::ADPVariableHandleInfo* field = fields.GetVar(i);
        if (field == nullptr || !field->IsDerived()) continue;
        // Only this one exclusion action drops a derived field here; a field excluded by another
        // action still has its function collected.
        if (field->IsExcluded() && field->GetExcludedOperation().GetAction() == kExcludeTrimTrailFeature) continue;
        const ADPTransformation_8_0_0::ADPTransformRule* rule = field->GetTransformRule();
        if (rule == nullptr || rule->GetTransformType() != ADPTransformation_8_0_0::ADPTransformRule::Functions) continue;
        const auto* function = dynamic_cast<const ADPTransformation_8_0_0::ADPFunctionTransformRule*>(rule);
        if (function == nullptr) {
            // The loop goes on, yet the error survives, because nothing later in the loop resets
            // status. The check after the loop then returns before the dictionary has received an
            // element.
            status = Status::Error(Status::kWrongClass);
            continue;
        }
        AddToDefineFunVector(collected, function->GetDefineFun());
    }
    if (status.IsError()) return status;
    for (DefineFunction value : collected) BuildOneDefineFunElement(transformationDictionary, value);
    return status;
}

// Several clock functions may ask for "mod"; the flag turns a repeated request into a successful
// no-op. With A = -1 and B = 86400 the floor is -1 and the result 86399.
AkStatus ADPPMMLHelper::BuildDefineFunctionMod(XMLElement* transformationDictionary) {
    if (fModWritten) return AkStatus();
    // A - B floor(A / B): the remainder with the sign of B.
    transformationDictionary->AddElement(
        Definition(Define_func_Mod, Tags::XML_VAL_INTEGER, Tags::XML_VAL_CONTINUOUS, {"A", "B"},
                   Apply("-", {Ref("A"), Apply("*", {Apply(AdpTags::XML_VAL_FLOOR, {Apply("/", {Ref("A"), Ref("B")})}), Ref("B")})})));
    fModWritten = true;
    return AkStatus();
}

void ADPPMMLHelper::BuildOneDefineFunElement(XMLElement* dictionary, DefineFunction value) {
    using ADPPMML_8_0_0::kDaysInMonth;
    using ADPPMML_8_0_0::kDaysInYear;
    const std::string& integer = Tags::XML_VAL_INTEGER;
    const std::string& continuous = Tags::XML_VAL_CONTINUOUS;
    const std::string& dateVar = AdpTags::XML_VAL_DATEVAR;
    const std::string& timeVar = AdpTags::XML_VAL_TIMEVAR;
    // The clock elements reduce the second count to one day with "mod".
    if (value == kDefineTimeElementHour || value == kDefineTimeElementMinute || value == kDefineTimeElementSecond) BuildDefineFunctionMod(dictionary);
    switch (value) {
    case kDefineTrimTrailing:
        dictionary->AddElement(Definition(Define_func_TrimEnd_Fun, Tags::XML_VAL_STRING, Tags::XML_VAL_CATEGORICAL, {AdpTags::XML_VAL_STRINGVAR},
                                          Ref(AdpTags::XML_VAL_STRINGVAR)));
        break;
    case kDefineDateDurationYear:
        dictionary->AddElement(Duration(Define_func_DateDurationsYear_Fun, dateVar, AdpTags::XML_VAL_REFERENCEDATE, &kDaysInYear));
        break;
    case kDefineDateDurationMonth:
        dictionary->AddElement(Duration(Define_func_DateDurationsMonth_Fun, dateVar, AdpTags::XML_VAL_REFERENCEDATE, &kDaysInMonth));
        break;
    case kDefineDateDurationDay:
        dictionary->AddElement(Duration(Define_func_DateDurationsDay_Fun, dateVar, AdpTags::XML_VAL_REFERENCEDATE, nullptr));
        break;
    // The month term is 1 for January and February (13 / 12 and 12 / 12) and 0 from March on,
    // because e / 1461 moves to the next year in March. Day 0 gives 6685 + 1 - 4716 = 1970.
    case kDefineDateElementYear: {
        // year = e / 1461 + (14 - month) / 12 - 4716
        XMLElement* year = Apply("-", {Apply("+", {Quot(CalendarE(dateVar), "1461"), Quot(Apply("-", {Const("14"), CalendarMonth(dateVar)}), "12")}),
                                       Const("4716")});
        dictionary->AddElement(Definition(Define_func_DateElementYear_Fun, integer, continuous, {dateVar}, year));
        break;
    }
    case kDefineDateElementMonth:
        dictionary->AddElement(Definition(Define_func_DateElementMonth_Fun, integer, continuous, {dateVar}, CalendarMonth(dateVar)));
        break;
    // Day 0 has h = 1532, whose remainder by 153 is 2, so the day is 0 + 1 = 1.
    case kDefineDateElementDay:
        // day = (h % 153) / 5 + 1
        dictionary->AddElement(Definition(Define_func_DateElementDay_Fun, integer, continuous, {dateVar},
                                          Apply("+", {Quot(Rem(CalendarH(dateVar), "153"), "5"), Const("1")})));
        break;
    case kDefineTimeDurationHour:
        dictionary->AddElement(Duration(Define_func_TimeDurationsHour_Fun, timeVar, AdpTags::XML_VAL_REFERENCETIME, &kSeconds_Per_Hour));
        break;
    case kDefineTimeDurationMinute:
        dictionary->AddElement(Duration(Define_func_TimeDurationsMinute_Fun, timeVar, AdpTags::XML_VAL_REFERENCETIME, &kSeconds_Per_Minute));
        break;
    case kDefineTimeDurationSecond:
        dictionary->AddElement(Duration(Define_func_TimeDurationsSecond_Fun, timeVar, AdpTags::XML_VAL_REFERENCETIME, nullptr));
        break;
    // For 49530 seconds the hour is floor(13.758) = 13. ClockSeconds has already made the count
    // non-negative, so floor and truncation agree.
    case kDefineTimeElementHour:
        dictionary->AddElement(Definition(Define_func_TimeElementHour_Fun, integer, continuous, {timeVar},
                                          Apply(AdpTags::XML_VAL_FLOOR, {Apply("/", {ClockSeconds(timeVar), Const(kSeconds_Per_Hour)})})));
        break;
    // The seconds past the hour come first: 49530 mod 3600 = 2730, and 2730 / 60 = 45.5 gives
    // minute 45.
    case kDefineTimeElementMinute:
        dictionary->AddElement(Definition(
            Define_func_TimeElementMinute_Fun, integer, continuous, {timeVar},
            Apply(AdpTags::XML_VAL_FLOOR,
                  {Apply("/", {Apply(Define_func_Mod, {ClockSeconds(timeVar), Const(kSeconds_Per_Hour)}), Const(kSeconds_Per_Minute)})})));
        break;
    case kDefineTimeElementSecond:
        dictionary->AddElement(Definition(Define_func_TimeElementSecond_Fun, integer, continuous, {timeVar},
                                          Apply(Define_func_Mod, {ClockSeconds(timeVar), Const(kSeconds_Per_Minute)})));
        break;
    // The value passes through unchanged; the recast lies wholly in the declared optype, ordinal
    // here and continuous in the next case.
    case kDefineRecastToOrdinal:
        dictionary->AddElement(Definition(Define_func_RecastToOrdinal_Fun, Tags::XML_VAL_DOUBLE, Tags::XML_VAL_ORDINAL,
                                          {AdpTags::XML_VAL_NUMERICVAR}, Ref(AdpTags::XML_VAL_NUMERICVAR)));
        break;
    case kDefineRecastToScale:
        dictionary->AddElement(Definition(Define_func_RecastToScale_Fun, Tags::XML_VAL_DOUBLE, continuous, {AdpTags::XML_VAL_NUMERICVAR},
                                          Ref(AdpTags::XML_VAL_NUMERICVAR)));
        break;
    case kDefineTrimOutliers:
    case kDefineOutliersToMissing: {
        const std::string& mean = AdpTags::XML_VAL_ROBUSTMEAN;
        const std::string& sd = AdpTags::XML_VAL_ROBUSTSD;
        const std::string& cutoff = AdpTags::XML_VAL_CUTOFF;
        const std::string& weight = AdpTags::XML_VAL_ANALYSISWEIGHT;
        const std::string& coeff = AdpTags::XML_VAL_COEFF;
        const std::string& method = AdpTags::XML_VAL_OUTLIERTREATMENTMETHOD;
        const std::string& var = AdpTags::XML_VAL_VAR;
        const std::string& extreme = AdpTags::XML_VAL_EXTREME;
        const std::string& real = Tags::XML_VAL_DOUBLE;
        // The bound is mean + coeff * cutoff * sd / sqrt(weight), where coeff picks the side. With
        // mean 10, sd 2, cutoff 3 and weight 4 the limits are 7 and 13. The helpers come before
        // the outlier function that applies them.
        dictionary->AddElement(Definition(
            Define_func_Bounds, real, continuous, {mean, sd, cutoff, weight, coeff},
            Apply("+", {Ref(mean), Apply("*", {Ref(coeff), Apply("*", {Ref(cutoff), Apply("/", {Ref(sd), Apply(AdpTags::XML_VAL_SQRT, {Ref(weight)})})})})})));
        // An "if" without a third argument yields a missing value in PMML when its test fails. The
        // extreme-value method thus returns the bound, and any other method returns missing.
        dictionary->AddElement(Definition(Define_func_TreatOutlier, real, continuous, {extreme, method},
                                          Apply(AdpTags::XML_VAL_IF, {Apply(AdpTags::XML_VAL_EQUAL, {Ref(method), Const(AdpTags::XML_VAL_ASEXTREMEVALUES)}),
                                                                      Ref(extreme)})));
        // Each call returns a fresh tree, since a bound serves both in the comparison and as the
        // replacement.
        const auto bound = [&](const char* coefficient) {
            return Apply(Define_func_Bounds, {Ref(mean), Ref(sd), Ref(cutoff), Ref(weight), Const(coefficient)});
        };
        // The upper test is the else part of the lower one. Both comparisons are strict, so with
        // limits 7 and 13 the value 13 stays, while 15 becomes 13 or missing, as the method says.
        XMLElement* upper = Apply(AdpTags::XML_VAL_IF, {Apply(AdpTags::XML_VAL_GREATERTHAN, {Ref(var), bound("1")}),
                                                        Apply(Define_func_TreatOutlier, {bound("1"), Ref(method)}), Ref(var)});
        XMLElement* expression = Apply(AdpTags::XML_VAL_IF, {Apply(AdpTags::XML_VAL_LESSTHAN, {Ref(var), bound("-1")}),
                                                             Apply(Define_func_TreatOutlier, {bound("-1"), Ref(method)}), upper});
        dictionary->AddElement(Definition(Define_func_Outliers_Fun, real, continuous, {var, method, mean, sd, cutoff, weight}, expression));
        break;
    }
    default: break;
    }
}

} // namespace ADPPMML_8_0_0
