// Interim definitions of the summary, diagnostics, training-summary and string-map sections of
// the statistical-output writer, so that the frame and the marginal-means groups can be built
// and tested on their own. The helpers that the marginal-means groups call (the category-count
// check, the warning message, the test element) already behave as they will; the section
// builders write only their element. This file goes when those sections are written.
#include "glmmfit/estimation/GLMMTabrixExporter.h"

#include "lsqcore/AkTestStats.h"
#include "statbase/core/AkMV.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/pmml/AkTabrixTags.h"
#include "statbase/pmml/AkTabrixUtil.h"

namespace AkGLMM_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkXML_820::AkTabrixUtil;
using AkXML_820::XMLElement;
namespace tx = AkTabrixTags;
namespace pm = AkPMMLTags;

void GLMMTabrixExporter::BuildPredictiveSummary(XMLElement* parent) {
    parent->AddElement(XMLElement::Create(tx::XML_ELE_PREDICTIVESUMMARY));
}

// The element is attached before the marginal-means groups run, so an error from either group
// leaves a partly filled diagnostics element under the parent. After an error in the first group
// the custom group is not started; otherwise the status of the custom group is the result.
AkStatus GLMMTabrixExporter::BuildModelDiagnostics(XMLElement* parent) {
    XMLElement* diagnostics = XMLElement::Create(tx::XML_ELE_MODELDIAGNOSTICS);
    parent->AddElement(diagnostics);
    AkStatus status = BuildEmmeansOfSignificantEffects(diagnostics);
    if (status.IsError()) return status;
    return BuildCustomEmmeans(diagnostics);
}

// Writes nothing and returns a default status, which the diagnostics code treats as no error, so
// building goes on.
AkStatus GLMMTabrixExporter::BuildGrandMeanStats(XMLElement*) { return AkStatus(); }
void GLMMTabrixExporter::BuildCovarParamStats(XMLElement*) {}
void GLMMTabrixExporter::BuildHistogram(XMLElement*) {}
void GLMMTabrixExporter::BuildScatterPlot(XMLElement*) {}
void GLMMTabrixExporter::BuildClassification(XMLElement*) {}
void GLMMTabrixExporter::BuildRandomEffectCovars(XMLElement*) {}
void GLMMTabrixExporter::BuildFirstSubjectData(XMLElement*) {}
void GLMMTabrixExporter::BuildModelTestStats(XMLElement*) {}

void GLMMTabrixExporter::BuildOneNumericStatElement(XMLElement* parent, std::string name, double value) {
    parent->AddElement(AkTabrixUtil::CreateElemStatistic(name, value));
}

// Writes one effect test as a test element with an F-test child. A flag of 1 or 3 replaces the
// computed values and another flag leaves them alone. With flag 3, df1 = 2 and df2 = 0, the child
// gets a missing F, a significance of 0, df1 = 2 and a missing df2.
void GLMMTabrixExporter::BuildOneModelTestStatsEle(std::string testID, const ReVero_820::AkTestStats* test,
                                                   const std::string& description, XMLElement* parent,
                                                   XMLElement* extraChild, const std::string& testType, int flag) {
    XMLElement* element = XMLElement::Create(tx::XML_ELE_MODELTESTSTATS);
    element->AddAttribute(pm::XML_ATT_DESCRIPTION, description);
    element->AddAttribute(tx::XML_ATT_TESTID, testID);
    if (!testType.empty()) element->AddAttribute(tx::XML_ATT_TESTTYPE, testType);
    parent->AddElement(element);
    if (extraChild != nullptr) element->AddElement(extraChild);
    XMLElement* fTest = XMLElement::Create(tx::XML_ELE_FTEST);
    element->AddElement(fTest);
    // Without statistics the element and its F-test child are still written, but the child has no
    // values.
    if (test == nullptr) return;
    double f = test->GetWald();
    double sig = test->GetSig();
    double df1 = test->GetDF();
    double df2 = test->GetDF2();
    // Flag 3 forces a significance of 0 and flag 1 a missing one. Both also blank the F value,
    // while the degrees of freedom are blanked only where they are 0.
    if (flag == 3) sig = 0.0;
    if (flag == 1) sig = AkMV::Missing();
    if (flag == 1 || flag == 3) {
        f = AkMV::Missing();
        if (df1 == 0.0) df1 = AkMV::Missing();
        if (df2 == 0.0) df2 = AkMV::Missing();
    }
    AddNumberAttribute(fTest, tx::XML_ATT_FSTATISTIC, f);
    AddNumberAttribute(fTest, tx::XML_ATT_SIG, sig);
    AddNumberAttribute(fTest, tx::XML_ATT_DF1, df1);
    AddNumberAttribute(fTest, tx::XML_ATT_DF2, df2);
}

// Puts the key in the list's pattern and marks it as a key, not as finished text. The parameter,
// when there is one, becomes the single value in that list.
XMLElement* GLMMTabrixExporter::BuildMultiMsgElement(std::string key, std::string parameter) {
    XMLElement* message = XMLElement::Create(tx::XML_ELE_MESSAGE);
    message->AddAttribute(pm::XML_ATT_TYPE, tx::XML_VAL_WARNING);
    XMLElement* list = XMLElement::Create(tx::XML_ELE_PRINTABLELIST);
    list->AddAttribute(tx::XML_ATT_PATTERN, key);
    list->AddAttribute(tx::XML_ATT_ISKEY, tx::XML_VAL_TRUE);
    message->AddElement(list);
    // An empty parameter means that there is none: the list then stays without values instead of
    // getting an empty one.
    if (!parameter.empty()) AddStringWarningMessageParams(list, {parameter});
    return message;
}

// Appends one printable value per text, in the order of the vector. Each value is declared as a
// string and carries its own string format, with width -1 and hexadecimal off.
void GLMMTabrixExporter::AddStringWarningMessageParams(XMLElement* list, const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
        XMLElement* value = XMLElement::Create(tx::XML_ELE_PRINTABLEVALUE);
        value->AddAttribute(pm::XML_ATT_VALUE, text);
        value->AddAttribute(tx::XML_ATT_STORAGE, tx::XML_VAL_STRING);
        XMLElement* format = XMLElement::Create(tx::XML_ELE_STRINGFORMAT);
        format->AddAttribute(pm::XML_ATT_NAME, "");
        format->AddAttribute(tx::XML_ATT_WIDTH, "-1");
        format->AddAttribute(tx::XML_ATT_HEXADECIMAL, tx::XML_VAL_FALSE);
        value->AddElement(format);
        list->AddElement(value);
    }
}

// Returns true when the table may be built, so the sense is the reverse of the helper it calls.
// With custom set, the index counts through the requested marginal means; otherwise it counts
// through the model effects.
bool GLMMTabrixExporter::CheckFactorCategNumForEffect(int index, bool custom) {
    // The largest number of categories a factor of a marginal-means table may have.
    constexpr int kMaxFactorCategories = 50;
    if (custom) {
        const auto& requests = fSettings.GetEmmeans();
        // An index outside the list passes the check, since there are no factors to count.
        if (index < 0 || index >= static_cast<int>(requests.size())) return true;
        return !HasCategsNumMoreThanGiven(requests[static_cast<std::size_t>(index)].GetFactors(), kMaxFactorCategories);
    }
    const auto& effects = fSettings.GetModelEffects();
    if (index < 0 || index >= static_cast<int>(effects.size())) return true;
    return !HasCategsNumMoreThanGiven(effects[static_cast<std::size_t>(index)].GetFactors(), kMaxFactorCategories);
}

// The comparison is strict: with n = 50 a factor of 50 categories passes and one of 51 makes the
// result true. One such field is enough.
bool GLMMTabrixExporter::HasCategsNumMoreThanGiven(const std::vector<int>& fields, int n) {
    for (int field : fields) {
        const AkXML_820::IAkVariable* variable = fVarList.GetVarAt(field);
        // Fields that the variable list does not know are skipped, as are those whose level is
        // neither of the two categorical ones.
        if (variable == nullptr) continue;
        const int level = variable->GetMeasureLevel();
        if ((level == AkXML_820::IAkVariable::NumericCategoricalLevel ||
             level == AkXML_820::IAkVariable::StringCategoricalLevel) &&
            variable->GetNumberOfCategories() > n)
            return true;
    }
    return false;
}

// Returns the missing value, not 0, because 0 would read as a model that classifies every record
// wrongly.
double GLMMTabrixExporter::ComputeClassificationAccuracyValue() { return AkMV::Missing(); }
int GLMMTabrixExporter::ComputePredictorsNumber() { return 0; }
int GLMMTabrixExporter::ComputeModelSize() { return 0; }
void GLMMTabrixExporter::AddUsedPredictors(std::vector<int>&, const std::vector<std::vector<int>>&) {}
void GLMMTabrixExporter::AddOnePredictor(std::vector<int>&, int) {}

AkStatus GLMMTabrixExporter::BuildTrainingSummary(XMLElement* pmmlModel) {
    pmmlModel->AddElement(XMLElement::Create(tx::XML_ELE_TRAININGSUMMARY));
    return AkStatus();
}

void GLMMTabrixExporter::BuildMessagesElement(XMLElement*) {}
std::vector<std::string> GLMMTabrixExporter::GetWarningMessageKey(long) { return {}; }
void GLMMTabrixExporter::BuildFixedParamEstimates(XMLElement*) {}
AkStatus GLMMTabrixExporter::BuildCovarianceParams(XMLElement*) { return AkStatus(); }

// The output vector is left as the caller passed it, although the status reports no error.
AkStatus GLMMTabrixExporter::BuildPrintableList4Spec(const std::vector<GLMMCovar_800::GLMMThetaDescriptor>&, int, int,
                                                     int, std::vector<XMLElement*>&) {
    return AkStatus();
}

void GLMMTabrixExporter::BuildStringMap(XMLElement*, int, const std::vector<ReVero_820::AkRegrParameter>&) {}

} // namespace AkGLMM_800
