#ifndef GLMMFIT_GLMMTABRIXEXPORTER_H
#define GLMMFIT_GLMMTABRIXEXPORTER_H

#include "glmmfit/design/GLMMThetaDescriptor.h"
#include "glmmfit/estimation/GLMMEmmeansQueries.h"
#include "glmmfit/settings/GLMMConst.h"
#include "glmmfit/settings/GLMMRandomSpec.h"
#include "glmmfit/settings/GLMMSettings.h"
#include "lsqcore/AkEmmeansSpec.h"
#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkRegrParameter.h"
#include "lsqcore/AkRegrParameterStats.h"
#include "lsqcore/AkTestStats.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/xml/XMLElement.h"

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace AkGLMM_800 {

class GLMMOutputStats;

// Writes the statistical-output ("Tabrix") document of a built mixed model: the echo of every
// build setting, the data model, and under "PMMLModel" the predictive summary, the diagnostics
// (marginal means and contrasts among them), the training summary and the string maps of the
// random-effect parameters.
//
// One writer serves one export. The whole document is built in memory first and written in one
// call at the end, so a failing builder leaves the caller's stream untouched. The settings, the
// variable list and the output statistics are read, never changed, and must outlive the writer;
// the writer keeps its own copy of the warnings, to which the marginal-means and model-size
// builders add before the messages are written.
//
// Every effect of the document is shown as a row of field names with one nesting level per
// position (an "effect structure"); a field that the settings reader copied under the ordinal
// prefix (GLMMConst_800::kPrefixString) with measurement level 2 is shown under its own name.
class GLMMTabrixExporter {
public:
    /// Stores the references and the pointer (none owned), copies the warnings and fills the
    /// fixed-effect tables from the settings' model effects.
    GLMMTabrixExporter(const GLMMSettings& settings, const AkXML_820::AkVarList& variables,
                       GLMMOutputStats* stats, const AkCommon_820::AkWarnings& warnings);
    /// Deletes the document tree when one was built.
    virtual ~GLMMTabrixExporter();
    GLMMTabrixExporter(const GLMMTabrixExporter&) = delete;
    GLMMTabrixExporter& operator=(const GLMMTabrixExporter&) = delete;

    /// Builds the whole document and, when every builder succeeded, writes it to the stream
    /// (declaration line, formatted). On failure nothing at all is written and the first
    /// failing builder's status is answered.
    AkCommon_820::AkStatus ExportTabrix(std::ostream& out);

    /// Fills the three fixed-effect tables again from the settings' model effects.
    void GetInformationForAllEffects();

    /// The writer's copy of the warnings, with what the export added to it.
    const AkCommon_820::AkWarnings& GetWarnings() const { return fWarnings; }

    // Per non-intercept fixed effect, in settings order: its variable indices, the field name
    // and the nesting level at each position.
    const std::vector<std::vector<int>>& GetFixedEffectVarIndices() const { return fvFixedEffectVarIndices; }
    const std::vector<std::vector<std::string>>& GetFixedEffectFieldNames() const { return fvFixedEffectFieldNames; }
    const std::vector<std::vector<int>>& GetFixedEffectNestLevels() const { return fvFixedEffectNestLevels; }

protected:
    // Lists gathered for one contrast table: the factor columns, one category list per column
    // and one value per contrast row in each of the seven value lists.
    struct ContrastLists {
        std::vector<int> columns;
        std::vector<std::vector<int>> categories;
        std::vector<double> estimates;
        std::vector<double> stdErrors;
        std::vector<double> tValues;
        std::vector<double> dfs;
        std::vector<double> adjustedSigs;
        std::vector<double> lowerBounds;
        std::vector<double> upperBounds;
        void Clear();
    };

    // ------------------------------------------------------------ frame

    // Gives the root its namespace, schema-instance, version and schema-location attributes.
    void BuildRoot();
    // The settings echo; never fails.
    AkCommon_820::AkStatus BuildSettings(AkXML_820::XMLElement* root);
    // The data model of the fields, artificial copies left out; the data-model builder's status.
    AkCommon_820::AkStatus BuildDataModel(AkXML_820::XMLElement* root);
    // "PMMLModel" with the summary, diagnostics, training summary and string maps; the first
    // error of the diagnostics or the training summary.
    AkCommon_820::AkStatus BuildPMMLModel(AkXML_820::XMLElement* root);

    // ------------------------------------------------------------ settings echo

    void BuildFixedEffectList(AkXML_820::XMLElement* buildSettings);
    void BuildDataStructureSetting(AkXML_820::XMLElement* buildSettings);
    void BuildRepeatedMeasure(AkXML_820::XMLElement* buildSettings);
    void BuildResidualSubjectSpec(AkXML_820::XMLElement* buildSettings);
    void BuildResidualGroupSpec(AkXML_820::XMLElement* buildSettings);
    void BuildResidualCovarType(AkXML_820::XMLElement* buildSettings);
    void BuildOffsetSetting(AkXML_820::XMLElement* buildSettings);
    void BuildSortSetting(AkXML_820::XMLElement* buildSettings);
    void BuildEMMeans(AkXML_820::XMLElement* buildSettings);
    AkXML_820::XMLElement* BuildOneStructValueForEmmeans(const ReVero_820::AkEmmeansSpec& request);
    void BuildEmmeansCovariates(AkXML_820::XMLElement* buildSettings);
    void BuildPAdjustmentSetting(AkXML_820::XMLElement* buildSettings);
    void BuildRandomSpecs(AkXML_820::XMLElement* buildSettings);
    AkXML_820::XMLElement* BuildOneStructValForRandomSpecsSetting(const GLMMRandomSpec& block);

    // ------------------------------------------------------------ element helpers

    // Appends a scalar setting: "Parameter" with "name" and "value".
    void BuildOneParameter(AkXML_820::XMLElement* parent, const std::string& name, const std::string& text);
    void BuildOneParameter(AkXML_820::XMLElement* parent, const std::string& name, double number);
    // An "Attribute" with a text or numeric "value", or holding a list of "Value" elements.
    AkXML_820::XMLElement* BuildAttributeElement(const std::string& value, const std::string& name);
    AkXML_820::XMLElement* BuildAttributeElement(double number, const std::string& name);
    AkXML_820::XMLElement* BuildAttributeElement(const std::vector<std::string>& values, const std::string& name);
    AkXML_820::XMLElement* BuildAttributeElement(const std::vector<int>& values, const std::string& name);
    // A structure of two attributes, "Fields" and "NestingLevels".
    AkXML_820::XMLElement* CreateOneEffectStruct(const std::vector<std::string>& names, const std::vector<int>& levels);
    // Appends a list of effect structures; empty when the two tables differ in length or are empty.
    void BuildStructValueList(AkXML_820::XMLElement* parent, const std::vector<std::vector<std::string>>& names,
                              const std::vector<std::vector<int>>& levels);
    // Appends a list of "Value" elements with the variables' names.
    void BuildVariablesList(AkXML_820::XMLElement* parent, const std::vector<int>& indices);

    // Appends the numeric attribute unless the value is missing (or not finite).
    static void AddNumberAttribute(AkXML_820::XMLElement* element, const std::string& name, double value);

    // ------------------------------------------------------------ names and value tables

    // The dictionary name of the variable, without the ordinal-copy prefix when the variable's
    // measurement level is 2; empty for a negative or unknown index.
    std::string GetVariableName(int index) const;
    // The target's dictionary name, unchanged.
    std::string GetTargetName() const;
    std::string GetDistributeOfTarget() const;
    std::string GetLinkFunctionType() const;
    std::string GetDegreesFreedom() const;
    std::string GetAsymEffCov() const;
    static std::string GetCovarTypeName(GLMMConst_800::CovarType type);
    static std::string GetSortOrder(AkConst::AkCategOrder order);
    static std::string GetContrastType(AkConst::AkContrastType type);
    static std::string GetReferTypeName(AkConst::AkReferenceType type);
    static std::string GetPAdjustment(AkConst::AkPAdjustMethod method);

    // ------------------------------------------------------------ effect naming and nesting

    void GenerateEffectsInformation(const std::vector<ReVero_820::AkModelEffect>& effects,
                                    std::vector<std::vector<int>>& indices,
                                    std::vector<std::vector<std::string>>& names,
                                    std::vector<std::vector<int>>& levels) const;
    // out[k] = max(levels) - levels[k]; out empty for empty levels.
    static void UpdateFactorsNestLevels(const std::vector<int>& levels, std::vector<int>& out);
    void ComputeFieldNameAndNestLevelForOneEffect(const std::vector<int>& factors, const std::vector<int>& levels,
                                                  const std::vector<int>& covariates,
                                                  const std::vector<int>& multiplicities, bool factorsInParens,
                                                  const std::vector<int>& positions, std::vector<std::string>& names,
                                                  std::vector<int>& outLevels) const;

    // ------------------------------------------------------------ estimated marginal means

    AkCommon_820::AkStatus BuildEmmeansOfSignificantEffects(AkXML_820::XMLElement* diagnostics);
    AkCommon_820::AkStatus BuildCustomEmmeans(AkXML_820::XMLElement* diagnostics);
    // One means element, message key and (index, statistics written) pair per group. On an
    // error the lists are left empty (the elements built so far are deleted).
    AkCommon_820::AkStatus BuildEmmeansStatistics(std::vector<AkXML_820::XMLElement*>& elements,
                                                  std::vector<std::string>& keys,
                                                  std::vector<std::pair<int, bool>>& indices, bool custom);
    void BuildCoordinatesGroupOnlyHasFactors(AkXML_820::XMLElement* parent, const std::vector<int>& factors,
                                             const std::string& description);
    void BuildCoordinatesGroupForFactors(AkXML_820::XMLElement* parent, const std::vector<int>& factors,
                                         const std::vector<std::vector<int>>& categories,
                                         const std::string& description, bool deviation);
    void DecodeCategoriesForFactor(int factor, const std::vector<int>& categories,
                                   std::vector<std::string>& labels) const;
    void BuildCovariatesInfoLabelElement(AkXML_820::XMLElement* parent,
                                         const std::vector<std::pair<int, double>>& covariates);
    void BuildOnlyContrastTableTitle(AkXML_820::XMLElement* parent, int factor, AkConst::AkContrastType type);
    AkCommon_820::AkStatus BuildOneEmmeansTestsInfo(AkXML_820::XMLElement* group,
                                                    const ReVero_820::AkEmmeansSpec& request, int index, int slices);
    AkCommon_820::AkStatus GetSimpleDeviationContrastEmmeansTests(int index, int slices,
                                                                  const ReVero_820::AkEmmeansSpec& request,
                                                                  ContrastLists& lists);
    AkCommon_820::AkStatus GetPairwiseContrastEmmeansTests(int index, int slices,
                                                           const ReVero_820::AkEmmeansSpec& request,
                                                           ContrastLists& lists);
    // The overall test of each slice and, for slices that fix other factors, their
    // "SegmentInfo" elements (owned by the caller).
    AkCommon_820::AkStatus GetContrastOverallTests(int index, int slices, AkConst::AkContrastType type,
                                                   std::vector<ReVero_820::AkTestStats>& tests,
                                                   std::vector<AkXML_820::XMLElement*>& segments);
    AkXML_820::XMLElement* BuildOneSegmentInfo(const std::vector<std::pair<int, int>>& slice);
    AkXML_820::XMLElement* BuildPrintableListEle(const std::string& pattern, bool isKey, int mapId);
    AkXML_820::XMLElement* BuildPrintableListEle(double pattern, bool isKey, int mapId);

    // ------------------------------------------------------------ summary and diagnostics

    void BuildPredictiveSummary(AkXML_820::XMLElement* parent);
    AkCommon_820::AkStatus BuildModelDiagnostics(AkXML_820::XMLElement* parent);
    AkCommon_820::AkStatus BuildGrandMeanStats(AkXML_820::XMLElement* diagnostics);
    void BuildCovarParamStats(AkXML_820::XMLElement* diagnostics);
    void BuildHistogram(AkXML_820::XMLElement* diagnostics);
    void BuildScatterPlot(AkXML_820::XMLElement* diagnostics);
    void BuildClassification(AkXML_820::XMLElement* diagnostics);
    void BuildRandomEffectCovars(AkXML_820::XMLElement* diagnostics);
    void BuildFirstSubjectData(AkXML_820::XMLElement* diagnostics);
    void BuildModelTestStats(AkXML_820::XMLElement* diagnostics);
    void BuildOneNumericStatElement(AkXML_820::XMLElement* parent, std::string name, double value);
    void BuildOneModelTestStatsEle(std::string testID, const ReVero_820::AkTestStats* test,
                                   const std::string& description, AkXML_820::XMLElement* parent,
                                   AkXML_820::XMLElement* extraChild, const std::string& testType, int flag);
    AkXML_820::XMLElement* BuildMultiMsgElement(std::string key, std::string parameter);
    void AddStringWarningMessageParams(AkXML_820::XMLElement* list, const std::vector<std::string>& texts);
    bool CheckFactorCategNumForEffect(int index, bool custom);
    bool HasCategsNumMoreThanGiven(const std::vector<int>& fields, int n);
    double ComputeClassificationAccuracyValue();
    int ComputePredictorsNumber();
    int ComputeModelSize();
    void AddUsedPredictors(std::vector<int>& set, const std::vector<std::vector<int>>& fieldLists);
    void AddOnePredictor(std::vector<int>& set, int field);
    // The model size of the fixed estimates: the estimates that are not zero plus the
    // covariance-parameter rows; the model-size warnings go to the second list of `warnings`.
    static int ModelSizeOf(const std::vector<double>& estimates, bool intercept, std::size_t nThetaRows,
                           AkCommon_820::AkWarnings& warnings);
    // The share of correct classifications among the records of the table; missing without a
    // table or without records.
    static double ClassificationAccuracyOf(const ReVero_820::AkRectMatrix* table);
    // The dictionary name of the field, unchanged; empty for an unknown index.
    std::string GetRawVariableName(int index) const;
    // The label of a category code of the field; empty without an encoder.
    std::string GetCategoryLabel(int field, int code) const;
    // "FieldInfo" with the field's dictionary name and the label of its category code.
    AkXML_820::XMLElement* BuildFieldInfo(int field, int code) const;
    // True when the model has a random-effect block or a repeated block other than the default.
    bool HasRandomOrRepeatedEffects() const;
    // True when the warnings the document shows (the second list) hold a status of that code.
    bool HasDocumentWarning(long code) const;
    // A warning "Message" holding a "PrintableList" with the key; `list` receives that list.
    static AkXML_820::XMLElement* NewWarningMessage(const std::string& key, AkXML_820::XMLElement*& list);

    // ------------------------------------------------------------ training summary and string maps

    AkCommon_820::AkStatus BuildTrainingSummary(AkXML_820::XMLElement* pmmlModel);
    void BuildMessagesElement(AkXML_820::XMLElement* trainingSummary);
    std::vector<std::string> GetWarningMessageKey(long code);
    AkCommon_820::AkStatus BuildFixedParamEstimates(AkXML_820::XMLElement* trainingSummary);
    AkCommon_820::AkStatus BuildCovarianceParams(AkXML_820::XMLElement* trainingSummary);
    AkCommon_820::AkStatus BuildPrintableList4Spec(const std::vector<GLMMCovar_800::GLMMThetaDescriptor>& descriptors,
                                                   int first, int count, int mapId,
                                                   std::vector<AkXML_820::XMLElement*>& labels);
    void BuildStringMap(AkXML_820::XMLElement* pmmlModel, int index,
                        const std::vector<ReVero_820::AkRegrParameter>& parameters);
    // The fixed-effect estimates of the given statistics rows and parameters; error 230055, and
    // nothing appended, when the rows do not cover what the target's layout reads.
    AkCommon_820::AkStatus BuildFixedEstimatesOf(AkXML_820::XMLElement* trainingSummary,
                                                 const std::vector<ReVero_820::AkRegrParameterStats>& rows,
                                                 const std::vector<ReVero_820::AkRegrParameter>& parameters);
    // One covariance "ParameterEstimates" of `count` parameters from descriptor `first` on, with
    // the first child (owned from the call on) when given; error 230055, and nothing appended,
    // when a descriptor, a statistics row or an output index is out of range.
    AkCommon_820::AkStatus BuildCovarianceEstimates(AkXML_820::XMLElement* trainingSummary, int block, bool repeated,
                                                    int first, int count, AkXML_820::XMLElement* firstChild,
                                                    const std::vector<GLMMCovar_800::GLMMThetaDescriptor>& descriptors,
                                                    const std::vector<ReVero_820::AkRegrParameterStats>& rows,
                                                    const ReVero_820::AkBitSet& nonRedundant);

    // ------------------------------------------------------------ state

    const GLMMSettings& fSettings;
    const std::vector<ReVero_820::AkModelEffect>* fpModelEffects;  // the settings' fixed effects
    const AkXML_820::AkVarList& fVarList;
    GLMMOutputStats* fpOutputStats;
    AkXML_820::XMLElement* fpRoot = nullptr;  // owned; null until ExportTabrix
    std::vector<std::vector<int>> fvFixedEffectVarIndices;
    std::vector<std::vector<std::string>> fvFixedEffectFieldNames;
    std::vector<std::vector<int>> fvFixedEffectNestLevels;
    AkCommon_820::AkWarnings fWarnings;
    // The variable indices of the effects of the random-effect block the settings echo wrote
    // last; refilled for each block that has effects.
    std::vector<std::vector<int>> fvRandomEffectVarIndices;
    // The marginal-means queries of the output statistics; null without statistics.
    std::unique_ptr<GLMMEmmeansQueries> fpEmmeansQueries;
};

} // namespace AkGLMM_800

#endif
