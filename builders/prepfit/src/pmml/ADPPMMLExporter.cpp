/*
 * Turns a data preparation process into a PMML document in memory and writes it to a stream.
 * ExportPMML runs the stages in order: root, header, data dictionary, transformation dictionary,
 * and then the extension, which ADPModelPMML fills with summaries, field statistics and the
 * inverse of a transformed target. The stages append to one tree under fpRoot, which the exporter
 * owns and ADPModelPMML only borrows, so the root has to exist first. A failing stage stops the
 * later ones, and the stream is touched only once the whole tree has been built.
 */
#include "prepfit/pmml/ADPPMMLExporter.h"

#include "prepfit/component/ADPStatus.h"
#include "prepfit/fields/ADPVariableHandleList.h"
#include "prepfit/pmml/ADPPMMLTags.h"
#include "prepfit/process/ADPProcess.h"
#include "prepfit/process/ADPSummaries.h"
#include "prepfit/statistics/ADPUnivariate.h"
#include "prepfit/transformation/ADPTransformRules.h"

#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/xml/XMLWriter.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <locale.h>
#include <map>

namespace ADPPMML_8_0_0 {

using namespace ADPOperation_8_0_0;
using AkADP_8_0_0::ADPVariableHandleInfo;
using AkADP_8_0_0::ADPVariableHandleList;
using AkCommon_820::AkStatus;
using AkXML_820::IAkVariable;
using AkXML_820::XMLElement;
using ADPStatistic_8_0_0::ADPUnivarCont;
using ADPStatistic_8_0_0::ADPUnivarContHistogram;
using ADPStatistic_8_0_0::ADPUnivarNumericCat;
using ADPStatistic_8_0_0::ADPUnivarStringCat;
namespace Status = AkADP_8_0_0::ADPStatus;
namespace Tags = AkPMMLTags;
namespace AdpTags = ADPPMMLTags;

namespace {

std::string Int(long long value) { return std::to_string(value); }
std::string Real(double value) { return ADPPMMLHelper::NumberText(value); }

XMLElement* Apply(const std::string& function, std::initializer_list<XMLElement*> children) {
    XMLElement* apply = ADPPMMLHelper::BuildSimpleElement(AdpTags::XML_ELE_APPLY, AdpTags::XML_ATT_APPLYFUNCTION, function);
    for (XMLElement* child : children) apply->AddElement(child);
    return apply;
}

// The data type is spelled out because a text such as "1" would otherwise leave the reader of the
// document to infer an integer.
XMLElement* DoubleConstant(const std::string& text) {
    XMLElement* constant = ADPPMMLHelper::BuildSimpleElement(AdpTags::XML_ELE_CONSTANT, Tags::XML_ATT_DATATYPE, Tags::XML_VAL_DOUBLE);
    constant->AddElement(AkXML_820::XMLString::Create(text));
    return constant;
}

// A count array and a value array of n entries, each entry followed by one blank.
void AddArrays(XMLElement* parent, const std::string& valueType, const std::vector<std::string>& counts, const std::vector<std::string>& values,
               size_t n) {
    // Counts 3 and 5 become the text "3 5 ". The two arrays are matched by position, so the caller
    // must pass both lists in the same order, and n is written to both as given.
    std::string countText;
    for (const std::string& c : counts) countText += c + " ";
    std::string valueText;
    for (const std::string& v : values) valueText += v + " ";
    XMLElement* countArray = ADPPMMLHelper::BuildSimpleElement(Tags::XML_ELE_ARRAY, Tags::XML_ATT_TYPE, "int", Tags::XML_ATT_N, Int(static_cast<long long>(n)));
    countArray->AddElement(AkXML_820::XMLString::Create(countText));
    XMLElement* valueArray = ADPPMMLHelper::BuildSimpleElement(Tags::XML_ELE_ARRAY, Tags::XML_ATT_TYPE, valueType, Tags::XML_ATT_N, Int(static_cast<long long>(n)));
    valueArray->AddElement(AkXML_820::XMLString::Create(valueText));
    parent->AddElement(countArray);
    parent->AddElement(valueArray);
}

// The total is derived here and not read from the statistics: 5 missing and 95 valid give a total
// of 100 and a missing frequency of 5.
XMLElement* CountsOf(double missing, double valid) {
    return ADPPMMLHelper::BuildSimpleElement(Tags::XML_ELE_COUNTS, Tags::XML_ATT_TOTALFREQ, Real(missing + valid), Tags::XML_ATT_MISSINGFREQ, Real(missing));
}

} // namespace

// ---- the data preparation extension ---------------------------------------------------------

ADPModelPMML::ADPModelPMML(const AkADP_8_0_0::ADPProcess& process, XMLElement* root, ADPPMMLHelper& builder)
    : fProcess(process), fpRoot(root), fBuilder(builder) {}

AkStatus ADPModelPMML::BuildADPModelPmml() {
    XMLElement* extension = ADPPMMLHelper::BuildSimpleElement(Tags::XML_ELE_EXTENSION, Tags::XML_ATT_EXTENDER, Tags::XML_VAL_VORNCOM);
    // The extension is attached before it is filled, so an early return below leaves the partial
    // branch owned by the root and it is freed with the document.
    fpRoot->AddElement(extension);
    XMLElement* dataPreparation = XMLElement::Create(AdpTags::XML_VAL_HEADADP);
    extension->AddElement(dataPreparation);
    BuildSumElement(dataPreparation);
    // A field whose statistics cannot be written ends the export: a document without them would
    // pass for a complete one.
    const AkStatus status = BuildUnivariateStatsElement(dataPreparation);
    if (status.IsError()) return status;
    // The inverse comes last and its status becomes the result of the whole extension.
    return BuildTargetInverseElement(dataPreparation);
}

void ADPModelPMML::BuildSumElement(XMLElement* dataPreparation) {
    XMLElement* summary = XMLElement::Create(AdpTags::XML_ELE_SUMMARY);
    BuildProcessSumElement(summary);
    BuildStepSumElements(summary);
    BuildVariableSumElement(summary);
    dataPreparation->AddElement(summary);
}

// Lists the original input fields that no kept field draws on. One pass collects the candidates
// and the names in use, and the final loop keeps the candidates without a match. An input that is
// itself excluded still counts as used when a kept derived field goes back to it.
void ADPModelPMML::FindNeverUsedOriginalField(std::vector<std::string>& unused) const {
    const ADPVariableHandleList& fields = fProcess.GetVariableHandleList();
    std::vector<std::string> inputs;
    std::vector<std::string> used;
    // Gives the name of the original field behind a derived one, or an empty string when there is
    // none. Such an empty entry in the used list just matches no named input.
    const auto originalName = [&fields](int index) {
        const int original = fields.GetOriginalVarIndexOfDerivedVar(index);
        const ADPVariableHandleInfo* f = fields.GetVar(original);
        return f == nullptr ? std::string() : f->GetVariableName();
    };
    for (int i = 0; i < fields.Size(); ++i) {
        const ADPVariableHandleInfo* f = fields.GetVar(i);
        if (f == nullptr) continue;
        // This test stands before the exclusion check on purpose: an excluded original input is
        // the very candidate for the unused list. Targets and weights are left out because they
        // are not inputs.
        if (!f->IsDerived() && !f->IsTargetVariable() && !f->IsFrequencyWeight() && !f->IsAnalysisWeight()) inputs.push_back(f->GetVariableName());
        if (f->IsExcluded()) continue;
        if (!f->IsDerived()) {
            used.push_back(f->GetVariableName());
        } else if (f->GetTransformRule() != nullptr && f->GetTransformRule()->GetOperationInfo().GetAction() == kConstructContFeature) {
            // A constructed feature may combine several fields, so each of its references is
            // followed, and a derived reference is taken back to its original. Asking for one
            // original of the feature itself would credit a single field at most.
            const auto* rule = f->GetTransformRule();
            for (int r = 0; r < rule->GetFieldRefsCount(); ++r) {
                const ADPVariableHandleInfo* ref = fields.GetVar(rule->GetRefVarIndex(r));
                if (ref == nullptr) continue;
                used.push_back(ref->IsDerived() ? originalName(rule->GetRefVarIndex(r)) : ref->GetVariableName());
            }
        } else {
            // The other derived fields are credited to the one original that the field list
            // reports for them.
            used.push_back(originalName(i));
        }
    }
    unused.clear();
    for (const std::string& name : inputs) {
        // The order of the fields is kept, and repeated names in the used list do no harm, because
        // only presence is asked for.
        if (std::find(used.begin(), used.end(), name) == used.end()) unused.push_back(name);
    }
}

// Writes the counts held by the process summary as attributes. The number of unused original
// fields is the exception: it is worked out here by FindNeverUsedOriginalField, and only the size
// of its list is written.
void ADPModelPMML::BuildProcessSumElement(XMLElement* summary) {
    const auto& p = fProcess.GetSummary().GetProcessSum();
    std::vector<std::string> unused;
    FindNeverUsedOriginalField(unused);
    XMLElement* element = XMLElement::Create(AdpTags::XML_ELE_PROCESSINGSUMMARY);
    element->AddAttribute(AdpTags::XML_ATT_TARGET, Int(p.GetTargetNumber()));
    element->AddAttribute(AdpTags::XML_ATT_ORIGINALINPUTFIELDS, Int(p.GetOriginalInputFieldsNumber()));
    element->AddAttribute(AdpTags::XML_ATT_RECOMMENDTOTAL, Int(p.GetRecommendedTotalNumber()));
    element->AddAttribute(AdpTags::XML_ATT_RECOMMENDORIGFIELDS, Int(p.GetRecOriginalFieldsNumber()));
    element->AddAttribute(AdpTags::XML_ATT_RECOMMENDTRANSOFORIGFIELDS, Int(p.GetRecTransOfOrigFieldsNumber()));
    element->AddAttribute(AdpTags::XML_ATT_RECOMMENDDERIVEDFROMDATETIME, Int(p.GetRecDerivedFromDateTimeNumber()));
    element->AddAttribute(AdpTags::XML_ATT_RECOMMENDCONSTRUCTED, Int(p.GetRecConstructedNumber()));
    element->AddAttribute(AdpTags::XML_ATT_ORIGFIELDSNOTUSED, Int(static_cast<long long>(unused.size())));
    element->AddAttribute(AdpTags::XML_ATT_RECOMMENDTARGET, Int(p.GetRecTargetNumber()));
    element->AddAttribute(AdpTags::XML_ATT_RECOMMENDTRANSFORMTARGET, Int(p.GetRecTransTargetNumber()));
    element->AddAttribute(AdpTags::XML_ATT_PROCESSINGTIMEINSECOND, Real(p.GetProcessTime()));
    // A total of zero is stated as a warning element as well as in the attribute, so a reader need
    // not work it out from the numbers.
    if (p.GetRecommendedTotalNumber() == 0)
        element->AddElement(ADPPMMLHelper::BuildSimpleElement(AdpTags::XML_ELE_WARNING, Tags::XML_ATT_VALUE, AdpTags::XML_VAL_NORECOMMENDEDFIELD));
    // Zero constructed fields are worth a warning only when feature construction was switched on;
    // otherwise zero is the expected count.
    if (p.GetRecConstructedNumber() == 0 && fProcess.GetSettings().IsFeatureConstruction())
        element->AddElement(ADPPMMLHelper::BuildSimpleElement(AdpTags::XML_ELE_WARNING, Tags::XML_ATT_VALUE, AdpTags::XML_VAL_NOCONSTRUCTEDFIELD));
    summary->AddElement(element);
}

// Answers four questions about the original fields, which FillInStepInfo needs to decide whether
// feature selection applies. Excluded fields still count, since only derived ones are passed over.
void ADPModelPMML::CheckTargetAndFeature(bool& hasTarget, bool& targetIsContinuous, bool& hasContinuousInput, bool& hasCategoricalInput) const {
    // The results are cleared first because the loop only ever sets them to true.
    hasTarget = targetIsContinuous = hasContinuousInput = hasCategoricalInput = false;
    const ADPVariableHandleList& fields = fProcess.GetVariableHandleList();
    for (int i = 0; i < fields.Size(); ++i) {
        const ADPVariableHandleInfo* f = fields.GetVar(i);
        if (f == nullptr || f->IsDerived()) continue;
        if (f->IsTargetVariable()) {
            hasTarget = true;
            // With several targets, one on a scale level is enough to make the answer true.
            if (f->IsScaleVariable()) targetIsContinuous = true;
        } else if (!f->IsFrequencyWeight() && !f->IsAnalysisWeight()) {
            if (f->IsScaleVariable()) hasContinuousInput = true;
            else if (f->IsCategoricalVariable()) hasCategoricalInput = true;
        }
    }
}

// Fills one pair per step, indexed by the step's own value. The first member says that the
// settings call for the step; the second, left false here, is set by BuildStepSumElements when the
// step has a record with actions.
void ADPModelPMML::FillInStepInfo(std::vector<std::pair<bool, bool>>& steps) const {
    const AkADP_8_0_0::ADPSettings s = fProcess.GetSettings();
    // The vector has kMaxStep + 1 entries so that kMaxStep itself is a valid index. A step that is
    // not assigned below stays off.
    steps.assign(kMaxStep + 1, {false, false});
    bool target = false, continuousTarget = false, continuousInput = false, categoricalInput = false;
    CheckTargetAndFeature(target, continuousTarget, continuousInput, categoricalInput);
    steps[kHandleStringFeature].first = s.IsTrimBlank();
    steps[kDateTimeHandle].first = s.IsComputeDateDuration() || s.IsComputeTimeDuration() || s.IsExtractYear() || s.IsExtractMonth() ||
                                   s.IsExtractDay() || s.IsExtractHour() || s.IsExtractMinute() || s.IsExtractSecond();
    steps[kFeatureScreening].first = s.IsExcludeTooManyMissing() || s.IsScreeningCatFeature();
    steps[kCheckType].first = s.IsCheckMeasureLevelForFeature() || s.IsCheckMeasureLevelForTarget();
    steps[kOutlierIdentification].first = s.IsDetectOutlierForFeature() || s.IsDetectOutlierForTarget();
    steps[kHandleMissingValue].first = s.IsReplaceMissingNominalTarget() || s.IsReplaceMissingOrdinalTarget() || s.IsReplaceMissingScaleTarget() ||
                                       s.IsReplaceMissingNominalFeature() || s.IsReplaceMissingOrdinalFeature() || s.IsReplaceMissingScaleFeature();
    steps[kHandleTarget].first = s.IsRescaleContTarget() || s.IsReorderCatsOfNominalTarget();
    // Feature selection alone turns this step on only if there is both a target to select against
    // and a categorical input to select from. The other settings turn it on whatever the fields
    // are.
    steps[kHandleCategoricalFeatures].first = s.IsReorderNominalCats() || s.IsSupervisedMerge() || s.IsUnsupervisedMerege() ||
                                              s.IsUnsupervisedMeregeNominal() || s.IsUnsupervisedMeregeOrdinal() ||
                                              (s.IsFeatureSelection() && target && categoricalInput);
    // For continuous inputs, selection counts only with a continuous target as well. With a
    // nominal target and feature selection as the sole setting, this step stays off.
    steps[kHandleContinuousFeatures].first = s.IsFeatureConstruction() || s.IsRescaling() || s.IsSupervisedBinning() ||
                                             (s.IsFeatureSelection() && target && continuousTarget && continuousInput);
}

// Works in two passes. The first writes the recorded steps with their actions and marks them; the
// second adds the steps that the settings asked for but that have no mark, so a reader can tell a
// step without effect from one that was switched off.
void ADPModelPMML::BuildStepSumElements(XMLElement* summary) {
    std::vector<std::pair<bool, bool>> steps;
    FillInStepInfo(steps);
    const auto& stepSummary = fProcess.GetSummary().GetStepSum();
    const std::vector<int>& counts = stepSummary.GetNumOfEachAction();
    for (const auto* record : stepSummary.GetStepSumInfos()) {
        // A record without actions is skipped before it can be marked, so if its step is enabled
        // it still appears through the second pass, with its key alone.
        if (record == nullptr || record->GetActionInfos().empty()) continue;
        XMLElement* step = ADPPMMLHelper::BuildSimpleElement(AdpTags::XML_ELE_STEPSUMMARY, AdpTags::XML_ATT_STEPKEY,
                                                             ADPPMMLHelper::GetStepKEYString(record->GetStep()), AdpTags::XML_ATT_NUMOFINPUTFEATURES,
                                                             Int(record->GetNumOfInputFeatures()));
        step->AddAttribute(AdpTags::XML_ATT_NUMOFOUTPUTFEATURES, Int(record->GetNumOfOutputFeatures()));
        summary->AddElement(step);
        for (const auto* action : record->GetActionInfos()) {
            // The action number serves as an index into counts. The range check in the next
            // statement writes 0 for a number outside the vector, where a plain access would read
            // past its end.
            const int a = action->GetActionStep();
            XMLElement* element = ADPPMMLHelper::BuildSimpleElement(
                AdpTags::XML_ELE_ACTION, AdpTags::XML_ATT_NUMOFFIELDS, Int(a >= 0 && a < static_cast<int>(counts.size()) ? counts[a] : 0),
                AdpTags::XML_ATT_REASONKEY, ADPPMMLHelper::GetReasonCodeAndKey(action->GetActionStep()).second);
            // The parameters are put on the action element by the shared builder, from the numeric
            // and string values that the process recorded for this action.
            fBuilder.AddActionParamFromParamList(element, action->GetActionStep(), action->GetNumericParam(), action->GetStringParam());
            step->AddElement(element);
        }
        const int s = record->GetStep();
        // The same kind of range check guards the mark, because the step number comes from the
        // record and not from the size of steps.
        if (s >= 0 && s < static_cast<int>(steps.size())) steps[s].second = true;
    }
    // These elements follow the recorded ones and run in ascending step order. They carry the step
    // key only, with no feature counts and no actions.
    for (int s = 0; s < static_cast<int>(steps.size()); ++s) {
        if (steps[s].first && !steps[s].second)
            summary->AddElement(ADPPMMLHelper::BuildSimpleElement(AdpTags::XML_ELE_STEPSUMMARY, AdpTags::XML_ATT_STEPKEY,
                                                                  ADPPMMLHelper::GetStepKEYString(static_cast<Step>(s))));
    }
}

// Decides which fields the document reports, for the field list and the statistics alike, so both
// cover the same fields. A kept field is shown unless it is a weight. An excluded field is shown
// only if its action is 15 or counts as an exclusion action. Null gives false, which lets callers
// use the handle after a true answer.
bool ADPModelPMML::IsShown(const ADPVariableHandleInfo* field) const {
    if (field == nullptr) return false;
    if (!field->IsExcluded() && !field->IsFrequencyWeight() && !field->IsAnalysisWeight()) return true;
    if (!field->IsExcluded()) return false;
    const int a = field->GetExcludedOperation().GetAction();
    return a == 15 || ADPPMMLHelper::IsExclusionAction(a);
}

void ADPModelPMML::BuildVariableSumElement(XMLElement* summary) {
    XMLElement* list = XMLElement::Create(AdpTags::XML_ELE_VARIABLESUMMARIES);
    const ADPVariableHandleList& fields = fProcess.GetVariableHandleList();
    for (int i = 0; i < fields.Size(); ++i) {
        if (IsShown(fields.GetVar(i)))
            list->AddElement(ADPPMMLHelper::BuildSimpleElement(Tags::XML_ELE_FIELDREF, Tags::XML_ATT_FIELD, fields.GetVar(i)->GetVariableName()));
    }
    summary->AddElement(list);
}

// Finds the earlier field whose statistics belong beside those of a derived field, and returns its
// index or -1. It follows the first reference back, link by link. If C comes from B and B from the
// original A, the result for C is A, unless a rule below stops the walk at B.
int ADPModelPMML::FindOrignalVarIndx(const ADPVariableHandleInfo* field, int index) const {
    if (field == nullptr || !field->IsDerived() || field->GetTransformRule() == nullptr || field->GetTransformRule()->GetFieldRefsCount() != 1)
        return -1;
    const ADPVariableHandleList& fields = fProcess.GetVariableHandleList();
    int g = field->GetTransformRule()->GetRefVarIndex(0);
    int lastDerived = -1;
    for (;;) {
        const ADPVariableHandleInfo* G = fields.GetVar(g);
        if (G == nullptr) return -1;
        if (!G->IsDerived()) {
            const IAkVariable::VariableStorage storage = G->GetVariableStorage();
            // An original date or time field is not returned itself. The walk answers with the
            // last derived field it passed, or with the starting index when it passed none, which
            // the caller treats as nothing to add.
            if (storage == IAkVariable::DateStorage || storage == IAkVariable::TimeStorage || storage == IAkVariable::TimestampStorage)
                return lastDerived == -1 ? index : lastDerived;
            return g;
        }
        const ADPOperationInfo& op = G->GetTransformRule()->GetOperationInfo();
        // A field whose measurement type was recast, or that came out of the date and time step,
        // ends the walk, so its own index is returned and not that of the field it was made from.
        if (op.GetAction() == kTypeOrdinalToScale || op.GetAction() == kTypeScaleToOrdinal || op.GetStep() == kDateTimeHandle) return g;
        // The derived field is remembered before moving on, because the next link may turn out to
        // be an original date.
        lastDerived = g;
        g = G->GetTransformRule()->GetRefVarIndex(0);
    }
}

// Writes the statistics element of one field in one of three shapes: mean, range and deviation for
// a scale field, with a histogram if there is one; quoted category values for string storage;
// plain numbers for the other categorical fields. Each shape expects its own statistics class, and
// a different class is an error.
AkStatus ADPModelPMML::BuildOneVarUnivariateStatis(const ADPVariableHandleInfo* field, XMLElement* dataPreparation) {
    const std::string name = field->GetVariableName();
    if (field->IsScaleVariable()) {
        const auto* stats = dynamic_cast<const ADPUnivarCont*>(field->GetUnivariateStatistics());
        // This return comes before an element has been created, so there is nothing to free.
        if (stats == nullptr) return Status::Error(Status::kWrongClass);
        AkStatus status;
        const ADPUnivarContHistogram* histogram = nullptr;
        if (field->HasHistogramInfo()) {
            histogram = dynamic_cast<const ADPUnivarContHistogram*>(field->GetHistogramStatistics());
            // The error is held back and returned at the end. The element is still completed
            // without the histogram and attached, so the tree owns it, and the caller then stops
            // on the status.
            if (histogram == nullptr) status = Status::Error(Status::kWrongClass);
        }
        XMLElement* element = ADPPMMLHelper::BuildSimpleElement(Tags::XML_ELE_UNIVARIATESTATS, Tags::XML_ATT_FIELD, name);
        element->AddElement(CountsOf(static_cast<double>(stats->GetNumberOfMissing()), static_cast<double>(stats->GetNumberOfValid())));
        XMLElement* info = ADPPMMLHelper::BuildSimpleElement(Tags::XML_ELE_NUMERICINFO, Tags::XML_ATT_MEAN, Real(stats->GetMean()),
                                                             Tags::XML_ATT_MINIMUM, Real(stats->GetMin()), Tags::XML_ATT_MAXIMUM, Real(stats->GetMax()));
        info->AddAttribute(Tags::XML_ATT_STDDEV, Real(stats->GetSD()));
        // Skewness is left out when the statistics mark it as not valid, so no unusable number
        // gets into the document.
        if (stats->IsSkewnessValid())
            info->AddElement(ADPPMMLHelper::BuildSimpleElement(Tags::XML_ELE_EXTENSION, Tags::XML_ATT_EXTENDER, Tags::XML_VAL_VORNCOM, Tags::XML_ATT_NAME,
                                                               AdpTags::XML_VAL_SKEWNESS, Tags::XML_ATT_VALUE, Real(stats->GetSkewness())));
        element->AddElement(info);
        if (histogram != nullptr) {
            XMLElement* contStats = XMLElement::Create(Tags::XML_ELE_CONTSTATS);
            XMLElement* binning = ADPPMMLHelper::BuildSimpleElement(Tags::XML_ELE_EXTENSION, Tags::XML_ATT_EXTENDER, Tags::XML_VAL_VORNCOM,
                                                                    Tags::XML_ATT_NAME, AdpTags::XML_VAL_EQUALWIDTHBINNING);
            const auto& binCounts = histogram->GetNumberOfEachCat();
            const auto& binMeans = histogram->GetMeanOfEachCat();
            std::vector<std::string> counts;
            std::vector<std::string> means;
            // Counts and means are paired by bin index, so the loop runs only when both lists have
            // the same length.
            if (binCounts.size() == binMeans.size()) {
                for (size_t k = 0; k < binCounts.size(); ++k) {
                    counts.push_back(Real(static_cast<double>(binCounts[k])));
                    means.push_back(Real(binMeans[k]));
                }
            }
            AddArrays(binning, "real", counts, means, binCounts.size());
            contStats->AddElement(binning);
            element->AddElement(contStats);
        }
        dataPreparation->AddElement(element);
        return status;
    }
    XMLElement* element = ADPPMMLHelper::BuildSimpleElement(Tags::XML_ELE_UNIVARIATESTATS, Tags::XML_ATT_FIELD, name);
    std::vector<std::string> counts;
    std::vector<std::string> values;
    std::string type = "real";
    // Storage decides here, not the measurement level: a nominal field with numeric codes takes
    // the other branch.
    if (field->GetVariableStorage() == IAkVariable::StringStorage) {
        const auto* stats = dynamic_cast<const ADPUnivarStringCat*>(field->GetUnivariateStatistics());
        if (stats == nullptr) {
            // The element has no parent yet, so it must be deleted by hand before the return. The
            // numeric branch below does the same.
            delete element;
            return Status::Error(Status::kWrongClass);
        }
        element->AddElement(CountsOf(static_cast<double>(stats->GetNumberOfMissing()), static_cast<double>(stats->GetNumberOfValid())));
        type = "string";
        for (const auto& [value, count] : stats->GetNumberOfEachCat()) {
            std::string escaped;
            ADPPMMLHelper::ReplaceSpecialChar(value, escaped);
            counts.push_back(Real(static_cast<double>(count)));
            // Entries in an array are separated by blanks, so the quotes keep a value such as New
            // York one entry. Count and value are pushed together, which keeps the two lists in
            // step.
            values.push_back("\"" + escaped + "\"");
        }
    } else {
        const auto* stats = dynamic_cast<const ADPUnivarNumericCat*>(field->GetUnivariateStatistics());
        if (stats == nullptr) {
            delete element;
            return Status::Error(Status::kWrongClass);
        }
        element->AddElement(CountsOf(static_cast<double>(stats->GetNumberOfMissing()), static_cast<double>(stats->GetNumberOfValid())));
        for (const auto& [value, count] : stats->GetNumberOfEachCat()) {
            counts.push_back(Real(static_cast<double>(count)));
            values.push_back(Real(value));
        }
    }
    XMLElement* discrete = XMLElement::Create(Tags::XML_ELE_DISCRSTATS);
    // The size of counts stands for both lists, as they grew in pairs. A field without categories
    // gets two empty arrays with n = 0.
    AddArrays(discrete, type, counts, values, counts.size());
    element->AddElement(discrete);
    dataPreparation->AddElement(element);
    return AkStatus();
}

// For each shown field this writes its own statistics and then those of the field it came from, so
// that a reader can compare the two. The first error ends the loop, and the elements written so
// far stay in the tree.
AkStatus ADPModelPMML::BuildUnivariateStatsElement(XMLElement* dataPreparation) {
    const ADPVariableHandleList& fields = fProcess.GetVariableHandleList();
    for (int i = 0; i < fields.Size(); ++i) {
        const ADPVariableHandleInfo* field = fields.GetVar(i);
        if (!IsShown(field)) continue;
        AkStatus status = BuildOneVarUnivariateStatis(field, dataPreparation);
        if (status.IsError()) return status;
        const int source = FindOrignalVarIndx(field, i);
        // An index equal to i means that the walk found nothing earlier, and writing it would
        // repeat the element just added. The source is not put through IsShown, so it gets its
        // statistics even if it was excluded in a way that hides it.
        if (source >= 0 && source != i && fields.GetVar(source) != nullptr) {
            status = BuildOneVarUnivariateStatis(fields.GetVar(source), dataPreparation);
            if (status.IsError()) return status;
        }
    }
    return AkStatus();
}

// Builds the frame of the inverse field; the two callers add the expression to it. A target named
// price gives price_inverse. The display name is left out when there is no label, and the optype
// when the level is none of the three below.
XMLElement* ADPModelPMML::BuildTargetInverseAtt(const ADPVariableHandleInfo* target) const {
    if (target == nullptr) return nullptr;
    XMLElement* derived = ADPPMMLHelper::BuildSimpleElement(Tags::XML_ELE_DERIVEDFIELD, Tags::XML_ATT_NAME, target->GetVariableName() + "_inverse");
    if (!target->GetVariableLabel().empty()) derived->AddAttribute(Tags::XML_ATT_DISPLAYNAME, target->GetVariableLabel());
    switch (target->GetMeasureLevel()) {
    case ADPVariableHandleInfo::MeasureScale: derived->AddAttribute(Tags::XML_ATT_OPTYPE, Tags::XML_VAL_CONTINUOUS); break;
    case ADPVariableHandleInfo::MeasureNominal: derived->AddAttribute(Tags::XML_ATT_OPTYPE, Tags::XML_VAL_CATEGORICAL); break;
    case ADPVariableHandleInfo::MeasureOrdinal: derived->AddAttribute(Tags::XML_ATT_OPTYPE, Tags::XML_VAL_ORDINAL); break;
    default: break;
    }
    ADPPMMLHelper::AddDataTypeAttribute(derived, target);
    return derived;
}

// Handles the first kept field of the transformed target class and returns from inside the loop,
// so at most one inverse element is written. Without such a field the document gets none, which is
// a success.
AkStatus ADPModelPMML::BuildTargetInverseElement(XMLElement* dataPreparation) {
    const ADPVariableHandleList& fields = fProcess.GetVariableHandleList();
    for (int i = 0; i < fields.Size(); ++i) {
        const ADPVariableHandleInfo* f = fields.GetVar(i);
        if (f == nullptr || f->IsExcluded() || fields.GetClassOfField(i) != AkADP_8_0_0::kClassTransformedTarget) continue;
        XMLElement* inverse = XMLElement::Create(AdpTags::XML_ELE_TARGETINVERSE);
        dataPreparation->AddElement(inverse);
        // A field without a rule gets action 0, which avoids following a null rule.
        const int action = f->GetTransformRule() == nullptr ? 0 : f->GetTransformRule()->GetOperationInfo().GetAction();
        if (f->IsCategoricalVariable() && action == kReorderCatTarget) return BuildCatTargetInverseEle(f, inverse);
        if (f->IsScaleVariable() && action == kRescaleScaleTarget) return BuildContTArgetInverseEle(f, inverse);
        // A transformed target with another action keeps its empty inverse element and counts as a
        // success.
        return AkStatus();
    }
    return AkStatus();
}

// Inverts the reordering of a categorical target with a lookup table: the input is the position in
// the ordered list, the output the value at that position. With the ordered values 3, 1, 2 the
// rows are 0 to 3, 1 to 1 and 2 to 2.
AkStatus ADPModelPMML::BuildCatTargetInverseEle(const ADPVariableHandleInfo* target, XMLElement* targetInverse) {
    XMLElement* derived = BuildTargetInverseAtt(target);
    // The frame is attached before the checks, so the error returns below leave it to the tree and
    // need no cleanup.
    targetInverse->AddElement(derived);
    const auto* rule = dynamic_cast<const ADPTransformation_8_0_0::ADPReorderFunctionRule*>(target->GetTransformRule());
    if (rule == nullptr) return Status::Error(Status::kWrongClass);
    XMLElement* map = ADPPMMLHelper::BuildSimpleElement(AdpTags::XML_ELE_MAPVALUES, AdpTags::XML_ATT_OUTPUTCOLUMN, "output");
    map->AddElement(ADPPMMLHelper::BuildSimpleElement(AdpTags::XML_ELE_FIELDCOLUMNPAIR, Tags::XML_ATT_FIELD, target->GetVariableName(),
                                                      AdpTags::XML_ATT_COLUMN, "input"));
    derived->AddElement(map);
    // Numeric values take precedence: the string list is read only when the numeric list is empty.
    const bool numeric = !rule->GetOrderedDoubleValues().empty();
    const size_t n = numeric ? rule->GetOrderedDoubleValues().size() : rule->GetOrderedStringValues().size();
    // Without ordered values there is nothing to map back to, so this is reported and no empty
    // table is written.
    if (n == 0) return Status::Error(Status::kNoOrderedValues);
    // The width comes from the number of values once and is then the same for each code of a
    // string target; a numeric target uses the plain index.
    const unsigned long width = ADPPMMLHelper::DigitsOf(n);
    XMLElement* table = XMLElement::Create(AdpTags::XML_ELE_INLINETABLE);
    // One lambda serves both the table and the list of valid values, so a value has the same text
    // in both places.
    const auto value = [&](size_t i) { return numeric ? Real(rule->GetOrderedDoubleValues()[i]) : rule->GetOrderedStringValues()[i]; };
    for (size_t i = 0; i < n; ++i) {
        XMLElement* row = XMLElement::Create(AdpTags::XML_ELE_ROW);
        row->AddElement(ADPPMMLHelper::BuildSimpleElement(AdpTags::XML_ELE_INPUT,
                                                          numeric ? std::to_string(i) : ADPPMMLHelper::ToString(static_cast<int>(i), width)));
        row->AddElement(ADPPMMLHelper::BuildSimpleElement(AdpTags::XML_ELE_OUTPUT, value(i)));
        table->AddElement(row);
    }
    map->AddElement(table);
    const std::vector<std::string>& labels = rule->GetValueLabels();
    for (size_t i = 0; i < n; ++i) {
        XMLElement* v = ADPPMMLHelper::BuildSimpleElement(Tags::XML_ELE_VALUE, Tags::XML_ATT_VALUE, value(i));
        // The label list may be shorter than the list of values; a value beyond its end gets no
        // display text.
        if (i < labels.size()) v->AddAttribute(Tags::XML_ATT_DISPLAYVALUE, labels[i]);
        v->AddAttribute(Tags::XML_ATT_PROPERTY, Tags::XML_VAL_VALID);
        derived->AddElement(v);
    }
    return AkStatus();
}

AkStatus ADPModelPMML::BuildContTArgetInverseEle(const ADPVariableHandleInfo* target, XMLElement* targetInverse) {
    XMLElement* derived = BuildTargetInverseAtt(target);
    targetInverse->AddElement(derived);
    const auto* rule = dynamic_cast<const ADPTransformation_8_0_0::ADPBoxCoxFunctionRule*>(target->GetTransformRule());
    if (rule == nullptr) return Status::Error(Status::kWrongClass);
    // The user mean is read from the settings of the target, while the user deviation comes from
    // the rule along with the fitted values.
    const double userMean = target->GetSettings().GetRescaleContTargetMean();
    const double userSD = rule->GetSDUser();
    const double lambda = rule->GetLambda();
    const auto c = [](double v) { return DoubleConstant(Real(v)); };
    // mean + (x - userMean) sd / userSD: the Box-Cox value before the rescaling.
    XMLElement* boxCox = Apply("+", {c(rule->GetMean()),
                                     Apply("*", {Apply("-", {ADPPMMLHelper::BuildSimpleElement(Tags::XML_ELE_FIELDREF, Tags::XML_ATT_FIELD,
                                                                                               target->GetVariableName()),
                                                             c(userMean)}),
                                                 Apply("/", {c(rule->GetSD()), c(userSD)})})});
    // The power 1 / lambda is written as exp(ln(1 + lambda * z) / lambda). At lambda 0 that would
    // divide by zero, and the transformation is then a logarithm, so the exponential of z alone
    // inverts it. A lambda that is not a number takes the same path. Only one branch uses boxCox,
    // so it needs no clone.
    XMLElement* inner = (lambda != 0 && !std::isnan(lambda))
                            ? Apply("/", {Apply("ln", {Apply("+", {DoubleConstant("1"), Apply("*", {c(lambda), boxCox})})}), c(lambda)})
                            : boxCox;
    // C is added last, outside the exponential, because it shifts the target on its original
    // scale.
    derived->AddElement(Apply("+", {c(rule->GetC()), Apply("exp", {inner})}));
    return AkStatus();
}

// ---- the document -----------------------------------------------------------------------------

ADPPMMLExporter::ADPPMMLExporter(const AkADP_8_0_0::ADPProcess& process) : fProcess(process), fBuilder(process) {}

// Deleting the root frees the whole document, since the parts were handed over to it when they
// were attached.
ADPPMMLExporter::~ADPPMMLExporter() { delete fpRoot; }

void ADPPMMLExporter::BuildRoot() {
    // The tree of an earlier run is freed first, so building a new root does not leak it.
    delete fpRoot;
    fpRoot = XMLElement::Create(Tags::XML_ELE_PMMLMODEL);
    fpRoot->AddAttribute(Tags::XML_ATT_VERSION, Tags::XML_VAL_PMMLVERSION41);
    fpRoot->AddAttribute(Tags::XML_ATT_XMLNS, Tags::XML_VAL_PMMLNAMESPACE41);
    fpRoot->AddAttribute(Tags::XML_ATT_XMLNSXSI, Tags::XML_VAL_SCHEMAINSTANCE);
    fpRoot->AddAttribute(Tags::XML_ATT_SCHEMALOC, Tags::XML_VAL_SCHEMAFILE41);
}

void ADPPMMLExporter::BuildHeader(const AkCommon_820::AkApplicInfo4XML* application) {
    const bool given = application != nullptr;
    XMLElement* header = ADPPMMLHelper::BuildSimpleElement(
        Tags::XML_ELE_HEADER, Tags::XML_ATT_HEADRIGHT, given && !application->fCopyright.empty() ? application->fCopyright : AdpTags::XML_VAL_HEADRIGHT);
    header->AddElement(ADPPMMLHelper::BuildSimpleElement(
        Tags::XML_ELE_APPLICATION, Tags::XML_ATT_NAME, given && !application->fAppName.empty() ? application->fAppName : AdpTags::XML_VAL_HEADADP,
        Tags::XML_ATT_VERSION, given && !application->fAppVersion.empty() ? application->fAppVersion : AdpTags::XML_VAL_HEADVERSION));
    // The local time in ctime's layout, without its line end; day and month names are the
    // classic locale's whatever the process locale is (made once, never freed).
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills a structure of our own, where localtime would use a buffer shared across
    // the process.
    localtime_r(&now, &local);
    char text[64] = {};
    // If the locale could not be made, text keeps its zero bytes and the timestamp element is
    // empty. The %e pads a one-digit day with a blank, as ctime does.
    if (classic != static_cast<locale_t>(nullptr)) strftime_l(text, sizeof text, "%a %b %e %H:%M:%S %Y", &local, classic);
    header->AddElement(ADPPMMLHelper::BuildSimpleElement(Tags::XML_ELE_TIMESTAMP, text));
    fpRoot->AddElement(header);
}

// Describes the original fields, including targets, weights and excluded ones; derived fields
// belong to the transformation dictionary.
AkStatus ADPPMMLExporter::BuildDataDictionary() {
    // The smart pointer frees the partial dictionary on an early error return. The root receives
    // it only when complete, through release().
    std::unique_ptr<XMLElement> dictionary(XMLElement::Create(Tags::XML_ELE_DATADICTIONARY));
    const ADPVariableHandleList& fields = fProcess.GetVariableHandleList();
    int count = 0;
    for (int i = 0; i < fields.Size(); ++i) {
        ADPVariableHandleInfo* field = fields.GetVar(i);
        if (field == nullptr || field->IsDerived()) continue;
        const AkStatus status = fBuilder.BuildDataField(field, dictionary.get(), i);
        if (status.IsError()) return status;
        ++count;
    }
    // The number is known only after the loop, so the attribute is added at the end; it counts the
    // fields written, not the size of the list.
    dictionary->AddAttribute(Tags::XML_ATT_NUMBEROFFIELDS, static_cast<double>(count));
    fpRoot->AddElement(dictionary.release());
    return AkStatus();
}

AkStatus ADPPMMLExporter::BuildTransformationDictionary() {
    std::unique_ptr<XMLElement> dictionary(XMLElement::Create(Tags::XML_ELE_TRANSDICT));
    // The function definitions go in first because the derived fields apply them by name, and PMML
    // places them ahead of the derived fields in this dictionary.
    AkStatus status = fBuilder.BuildDefineFunctions(dictionary.get());
    if (status.IsError()) return status;
    const ADPVariableHandleList& fields = fProcess.GetVariableHandleList();
    for (int i = 0; i < fields.Size(); ++i) {
        ADPVariableHandleInfo* field = fields.GetVar(i);
        if (field == nullptr || !field->IsDerived()) continue;
        // The builder gets each derived field with its index in list order, excluded ones too; a
        // field it rejects ends the stage, and the dictionary is dropped.
        status = fBuilder.BuildDerivedField(field, dictionary.get(), i);
        if (status.IsError()) return status;
    }
    fpRoot->AddElement(dictionary.release());
    return status;
}

// The extension writer is made for this one call with the current fpRoot, as BuildRoot replaces
// that pointer on each run.
AkStatus ADPPMMLExporter::BuildADPModel() { return ADPModelPMML(fProcess, fpRoot, fBuilder).BuildADPModelPmml(); }

void ADPPMMLExporter::WriteXMLTree(std::ostream& out) {
    AkXML_820::WriteTree(out, nullptr, fpRoot, true);
    out.flush();
}

AkStatus ADPPMMLExporter::ExportPMML(std::ostream& out, const AkCommon_820::AkApplicInfo4XML* application) {
    BuildRoot();
    BuildHeader(application);
    // fStatus keeps the first failure, since each later stage runs only while there is none. The
    // caller gets back the same status that stays in the exporter.
    fStatus = BuildDataDictionary();
    if (!fStatus.IsError()) fStatus = BuildTransformationDictionary();
    if (!fStatus.IsError()) fStatus = BuildADPModel();
    if (!fStatus.IsError()) WriteXMLTree(out);
    return fStatus;
}

} // namespace ADPPMML_8_0_0
