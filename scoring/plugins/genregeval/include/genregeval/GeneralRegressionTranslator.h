#ifndef GENREGEVAL_GENERALREGRESSIONTRANSLATOR_H
#define GENREGEVAL_GENERALREGRESSIONTRANSLATOR_H

#include "pmmlcore/PMMLTranslator.h"
#include "pmmlcore/ScoreModel.h"

#include <map>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class RegressionModel;
class ScoreDictionary;
class ScoreDictVar;
class ScoreValue;
class TransformationDictionary;

/// The model classes a GeneralRegressionModel document can be read into. The number is written
/// to the trace and decides which settings, lists and matrix rules apply. 4 is never chosen.
enum GenRegModelKind : int {
    kGenRegMultinomial = 0,            // MLRModel
    kGenRegMultinomialGeneralized = 1, // MLRModel of a generalized linear fit, not binomial
    kGenRegGeneralLinear = 2,          // GLRModel
    kGenRegLinearRegression = 3,       // LRModel
    kGenRegConditionalLogistic = 5,    // CLRModel
    kGenRegBinaryLogistic = 6,         // BLRModel
    kGenRegOrdinal = 7,                // ORModel
    kGenRegGeneralized = 8,            // GZLRModel
    kGenRegOrdinalGeneralized = 9,     // OGZLRModel
    kGenRegCox = 10,                   // CoxRegModel, model type 26
    kGenRegCoxExtended = 11            // CoxRegModel, model type 27
};

/// The version class of a PMML document.
enum GenRegVersionClass : int { kGenRegVersionUnrecognised = 0, kGenRegVersion3 = 3, kGenRegVersion4 = 4 };

/// The baseline data of a Cox regression model as the document gives it: one cumulative hazard
/// table per stratum (one when unstratified), the stratum values as written, each table's lower
/// and upper time bound, and the upper bound by stratum value ("No_StratumVariable_" when
/// unstratified). Both document forms append to one instance.
struct CoxBaselineData {
    using HazardTable = std::map<double, double>; // time -> cumulative hazard

    std::vector<HazardTable> tables;
    std::vector<std::string> stratumValues;
    std::vector<double> minTimes;
    std::vector<double> maxTimes;
    std::map<std::string, double> stratumMaxTimes;
};

/// What one translation learns as it goes, handed from step to step of ParseFromTree. The
/// translator itself keeps nothing between documents but its transcoder.
struct GenRegReading {
    using DOMElement = XERCES_CPP_NAMESPACE::DOMElement;

    // Document head.
    std::string versionText;
    GenRegVersionClass versionClass = kGenRegVersionUnrecognised;
    DOMElement* root = nullptr;
    DOMElement* modelElement = nullptr;  // the GeneralRegressionModel element
    DOMElement* miningSchema = nullptr;  // may be null
    std::string modelTypeText;           // "modelType", for messages
    std::string targetName;              // "targetVariableName" (or the target's name once known)
    bool targetNameRead = false;         // whether "targetVariableName" was present

    // Dispatch.
    int modelKind = -1;
    bool continuousTarget = true;
    bool oneCategoryTarget = false;

    // The model under construction and what it owns.
    RegressionModel* model = nullptr;
    ScoreDictionary* dataDict = nullptr;
    TransformationDictionary* transformDict = nullptr;

    // Settings.
    bool linkNeedsParameter = false;
    bool linkParameterRead = false;
    std::map<std::string, double> basePoints; // parameter name -> base point; first entry kept
    CoxBaselineData coxBaseline;

    // Parameter list.
    std::vector<std::string> parameterNames;
    std::vector<std::string> parameterLabels;
    bool interceptSeen = false;
    bool impliedIntercept = false;
};

/// The translator of the general regression plug-in: reads a PMML GeneralRegressionModel (or,
/// through RegressionTranslator, an older "vorn-ml" regression document) into one of the nine
/// regression model classes. Every failure is a VlmException carrying one numbered message; no
/// partly built model survives it. The steps are public so that each can be exercised on a
/// small parsed fragment; only ParseFromTree is the plug-in's interface.
class GeneralRegressionTranslator : public PMMLTranslator {
public:
    using Matrix = std::vector<std::vector<double>>;

    GeneralRegressionTranslator();
    ~GeneralRegressionTranslator() override;

    /// The whole document: a "vorn-ml" root goes to RegressionTranslator, anything else is read
    /// as PMML. Returns the new model, owned by the caller.
    ScoreModel* ParseFromTree(DOMDocument* document, const std::string& encoding) override;
    using PMMLTranslator::ParseFromTree;

    // --- Document head, dispatch and target (GeneralRegressionTranslator.cpp) ---
    /// "3.0" to "3.2" and every "4.n" and "4.n.m" give their class; any other text is
    /// unrecognised.
    static GenRegVersionClass ClassifyVersion(const std::string& version);
    /// The model kind of a "modelType" text under the version class and the model name
    /// ("algorithmName" when not empty, else "modelName"); the other texts are the model
    /// element's "distribution", "functionName" and "linkFunction" attributes (empty when
    /// absent). Sets continuousTarget. 260153 for an unknown type.
    static int ChooseModelKind(const std::string& modelType, GenRegVersionClass versionClass,
                               const std::string& modelName, const std::string& distribution,
                               const std::string& functionName, const std::string& linkFunction,
                               bool& continuousTarget);
    /// A new model of the kind's class; 260153 for a kind outside the table.
    static RegressionModel* CreateModel(int modelKind, const std::string& modelTypeText);
    /// Step 10: the target from the mining schema or "targetVariableName".
    void ReadTargetVariable(GenRegReading& reading);
    /// Step 11: the one-category flag and the target's measurement checks.
    void CheckTarget(GenRegReading& reading);
    /// The data dictionary's variable, else the transformation dictionary's; with marking the
    /// model then needs derived predictors. Null when in neither.
    ScoreDictVar* LookUpVariable(GenRegReading& reading, const std::string& name, bool marking);
    /// As LookUpVariable; 260125 (name, "DataDictionary", "TransformationDictionary") when
    /// in neither.
    ScoreDictVar* LookUpVariableForced(GenRegReading& reading, const std::string& name, bool marking);

    // --- Mining schema (GeneralRegressionTranslatorSchema.cpp) ---
    void ParseMiningSchema(const DOMElement* miningSchema, ScoreDictionary* dataDict,
                           TransformationDictionary* transformDict, RegressionModel* model, bool allowDerived);
    void HandleMiningField(const DOMElement* miningField, ScoreDictionary* dataDict,
                           TransformationDictionary* transformDict, bool derived, RegressionModel* model);

    // --- Parameter, factor and covariate lists (GeneralRegressionTranslatorLists.cpp) ---
    /// Step 12.
    void ReadParameterList(GenRegReading& reading);
    /// Step 16: AddParameter for every name read.
    void AddParameters(GenRegReading& reading);
    /// Step 17: factors (with their contrast matrices), covariates, the parameter count rule.
    void ReadPredictorLists(GenRegReading& reading);

    // --- Model settings (GeneralRegressionTranslatorSettings.cpp) ---
    void ReadOrdinalLink(GenRegReading& reading);                 // step 1, kind 7
    void ReadVersion4Attributes(GenRegReading& reading);          // step 4
    void ReadModelDF(GenRegReading& reading);                     // step 5
    void ReadOrdinalOffset(GenRegReading& reading);               // step 8, kind 7
    void ReadLeadingExtensions(GenRegReading& reading);           // step 13
    void ReadBaseCumHazardTables(GenRegReading& reading);         // step 14, kinds 10 and 11
    void ReadGeneralizedLinearAttributes(GenRegReading& reading); // step 15, kinds 8 and 9

    // --- Cox regression baseline readers (GeneralRegressionTranslatorCox.cpp) ---
    void HandleBasePointElem(const DOMNodeList* basePoints, std::map<std::string, double>& basePointMap);
    /// The "X-BaseCumHazardTables" extension; returns the stratum variable name.
    std::string HandleStratumElements(const DOMElement* extension, CoxBaselineData& baseline);
    /// The "BaseCumHazardTables" element; returns the stratum variable name.
    std::string HandleStratumElementsEx(const DOMElement* tables, CoxBaselineData& baseline);
    /// One vendor table ("X-Baseline" cells) into table; minTime: the smallest time read, kept
    /// when there is none.
    void HandleBaseCumHazardTables(const DOMElement* table, CoxBaselineData::HazardTable& hazards, double& minTime);
    /// One PMML table ("BaselineCell" cells), likewise.
    void HandleBaseCumHazardTablesEx(const DOMElement* table, CoxBaselineData::HazardTable& hazards,
                                     double& minTime);
    /// Step 20's check and the hand-over of the baseline to the model: 260304 unless there is
    /// exactly one table, minimum and maximum per stratum value (one when unstratified).
    void CheckCoxBaseline(GenRegReading& reading);

    // --- Contrast matrices (GeneralRegressionTranslatorContrast.cpp) ---
    /// The factor's contrast matrix in whichever form the Predictor element carries, handed to
    /// the binary logistic or Cox model.
    void ReadContrastMatrix(GenRegReading& reading, const DOMElement* predictor, ScoreDictVar* factor);
    void HandleContrastMatrix41(const DOMElement* predictor, Matrix& matrix, std::vector<ScoreValue*>& categories,
                                ScoreDictVar* factor);
    void HandleContrastMatrix(const DOMElement* basis, Matrix& matrix, std::vector<ScoreValue*>& categories,
                              ScoreDictVar* factor);
    void HandleContrastMatrixEx(const DOMElement* matrixElement, Matrix& matrix,
                                std::vector<ScoreValue*>& categories, ScoreDictVar* factor);

    // --- Parameter, covariance and PP matrices (GeneralRegressionTranslatorMatrices.cpp) ---
    /// Before Setup, for a generalized linear model of a two-category target: when every cell of
    /// "ParamMatrix" names one and the same target category, the model is told that its
    /// parameters model that category (GZLRModel::SetModelledCategory). Cells naming both
    /// categories, or no cells, leave the order of the target's values.
    void ReadModelledCategory(GenRegReading& reading);
    /// Step 19: "ParamMatrix", the base point table, "PCovMatrix", "PPMatrix".
    void ReadMatrices(GenRegReading& reading);
    /// Adds a factor's value to its categories and gives its encoder index.
    bool FillCateValuesToDataDict(ScoreDictVar* var, const std::string& text, int& index);

private:
    // The document's "version" text, for the refusal of a mining field of a later PMML version.
    std::string fVersionText;
};

} // namespace AkVelmoraScore_820

#endif
