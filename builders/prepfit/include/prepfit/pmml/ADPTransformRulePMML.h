/*
 * Turns the transform rule of one field into PMML under a DerivedField element that the caller
 * supplies. Each object is bound at construction to one process, element, field and helper, and
 * BuildTransformRulePmml is the entry point to the per-action build methods. Those methods share
 * the bound element through the object, while the static table and text methods work only from
 * their arguments. Failures travel as AkStatus values, and GetStatus hands out a copy of the one
 * kept in the object.
 */
#ifndef PREPFIT_ADPTRANSFORMRULEPMML_H
#define PREPFIT_ADPTRANSFORMRULEPMML_H

// The PMML expression of one derived field's transform rule, appended to its DerivedField: an
// Apply tree, a MapValues table, a Discretize or a NormContinuous element (and the Value
// elements of reordered categories), chosen by the action that made the rule.

#include "prepfit/transformation/ADPTransformRule.h"

#include "statbase/core/AkStatus.h"
#include "statbase/variables/IAkVariable.h"
#include "statbase/xml/XMLElement.h"

#include <map>
#include <string>
#include <vector>

namespace AkADP_8_0_0 {
// Forward declarations are enough here because the class holds and passes these types only by
// pointer or reference; code that calls their members needs the full headers.
class ADPProcess;
class ADPVariableHandleInfo;
} // namespace AkADP_8_0_0

namespace ADPTransformation_8_0_0 {
class ADPReorderFunctionRule;
}

namespace ADPPMML_8_0_0 {

class ADPPMMLHelper;

// The two reference members make objects of this class non-assignable, and a copy would write into
// the same DerivedField as its source.
class ADPTransformRulePMML {
public:
    ADPTransformRulePMML(const AkADP_8_0_0::ADPProcess& process, AkXML_820::XMLElement* derivedField,
                         const AkADP_8_0_0::ADPVariableHandleInfo* field, ADPPMMLHelper& helper);
    virtual ~ADPTransformRulePMML() = default;

    /// Appends the expression of the field's rule; OK without writing anything for an action
    /// that has no expression.
    AkCommon_820::AkStatus BuildTransformRulePmml();

    AkCommon_820::AkStatus BuildTrimTrailingBlankTransfRule();
    AkCommon_820::AkStatus BuildDateTimeDurationTransfRule();
    // Date/time element and type check rules are written by the trim method, so a change there
    // alters the output of all three.
    AkCommon_820::AkStatus BuildDateTimeElementsTransfRule() { return BuildTrimTrailingBlankTransfRule(); }
    AkCommon_820::AkStatus BuildCheckTypeTransfRule() { return BuildTrimTrailingBlankTransfRule(); }
    AkCommon_820::AkStatus BuildOutlierHandlingTransRule();
    AkCommon_820::AkStatus BuildMissingValueTransfRule();
    AkCommon_820::AkStatus BuildReorderCatVarTransRule();
    AkCommon_820::AkStatus BuildInlineTableForRecorderCat(const ADPTransformation_8_0_0::ADPReorderFunctionRule* rule,
                                                          AkXML_820::XMLElement* mapValues);
    AkCommon_820::AkStatus BuildReorderCategoris(const ADPTransformation_8_0_0::ADPReorderFunctionRule* rule,
                                                 AkXML_820::XMLElement* derivedField);
    AkCommon_820::AkStatus BuildRescaleContVarTransRule();
    // Being const, this cannot record a failure in fStatus; the returned status is the one to test
    // before the four outputs are used.
    AkCommon_820::AkStatus GetContantsForRescaleContVar(double& a, double& b, double& c, double& d) const;
    // Const protects only the pointer members, so the element behind fpDerivedField can still be
    // changed from here.
    AkXML_820::XMLElement* BuildContTargetBoxCoxTransfRule() const;
    AkCommon_820::AkStatus GetBoxCoxLamdaCConstant(double& lambda, double& c) const;
    AkCommon_820::AkStatus BuildMergeCatFeatureTransRule();
    AkCommon_820::AkStatus BuildUnsupervisedMergeTransRule(AkXML_820::XMLElement* inlineTable);
    AkCommon_820::AkStatus BuildSupervisedMergeTransRule(AkXML_820::XMLElement* inlineTable);
    // A std::map iterates in key order, so any other row order has to come from the separate
    // vector.
    static void OutputValMapTable(AkXML_820::XMLElement* inlineTable, const std::map<std::string, std::string>& map,
                                  const std::vector<std::string>& orderedValues);
    static void OutputValMapTable(AkXML_820::XMLElement* inlineTable, const std::map<double, double>& map,
                                  const std::vector<double>& orderedValues);
    AkCommon_820::AkStatus BuildBinContFeatureTransRule();
    AkCommon_820::AkStatus BuildConstructContFeatureTransRule();
    static void ImplementPlusFunction(AkXML_820::XMLElement* parent, size_t depth, const std::vector<AkXML_820::XMLElement*>& terms);

    static std::string GetDefineFucString(ADPOperation_8_0_0::DefineFunction value);
    static std::string GetStorageString(AkXML_820::IAkVariable::VariableStorage storage);

    AkCommon_820::AkStatus GetStatus() const { return fStatus; }

private:
    std::string Source() const;
    const ADPTransformation_8_0_0::ADPTransformRule* Rule() const;

    // Borrowed, like the field, process and helper below: the defaulted destructor frees none of
    // them, and all must outlive this object.
    AkXML_820::XMLElement* fpDerivedField;
    const AkADP_8_0_0::ADPVariableHandleInfo* fpField;
    const AkADP_8_0_0::ADPProcess& fProcess;
    [[maybe_unused]] ADPPMMLHelper& fHelper;
    AkCommon_820::AkStatus fStatus;
};

} // namespace ADPPMML_8_0_0

#endif
