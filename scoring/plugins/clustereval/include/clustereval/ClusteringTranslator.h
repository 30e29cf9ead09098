#ifndef CLUSTEREVAL_CLUSTERINGTRANSLATOR_H
#define CLUSTEREVAL_CLUSTERINGTRANSLATOR_H

#include "clustereval/ClusteringModel.h"
#include "clustereval/StandardClusteringModel.h"

#include "pmmlcore/PMMLTranslator.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace AkVelmoraScore_820 {

class ScoreDictionary;
class TransformationDictionary;

/// Whether the text is one of the variable's categories: false for a null variable or one
/// without value labels; a numeric variable compares by number ("2.0" matches 2), any other by
/// exact text.
bool IsValidScoreValue(const ScoreDictVar* variable, const std::string& text);

/// Reads a PMML "ClusteringModel" document into one of the five clustering models (K-means,
/// Kohonen, two-step, standard, anomaly detection). One translator reads one document; every
/// rejected document throws a VlmException with one numbered message, and no model leaves.
class ClusteringTranslator : public PMMLTranslator {
public:
    /// The model kinds, in the order the document's algorithm name and measure are tested.
    enum ModelKind : int { kKMeans = 0, kKohonen = 1, kTwoStep = 2, kStandard = 3, kAnomalyDetection = 4 };

    /// The ClusteringField settings of one field.
    struct CF {
        int compareFunction = StandardClusteringModel::kAbsDiff;
        double fieldWeight = 1.0;
        double similarityScale = 1.0;
        bool centerField = true;
        int index = 0;
    };
    using EncodingMap = ClusteringModel::EncodingMap;
    using StringCategories = ClusteringModel::StringCategories;
    using Names = std::vector<std::string>;
    using Matrix = std::vector<std::vector<double>>;

    /// The indicator scale of one-hot categories until a document gives another: √½.
    static constexpr double kDefaultSetEncValue = 0.7071067811865476;

    /// An empty output encoding (UTF-8), every map and list empty.
    ClusteringTranslator();
    ~ClusteringTranslator() override;

    /// Builds the model of the document (owned by the caller). A VlmException raised while
    /// reading deletes the partly built model and leaves as a copy.
    ScoreModel* ParseFromTree(DOMDocument* document, const std::string& encoding) override;
    using PMMLTranslator::ParseFromTree;

    /// Creates the model of the element's algorithm name, else of its ComparisonMeasure (260114
    /// without one), and answers its kind.
    int CreateModel(ClusteringModel*& model, DOMElement*& modelElement);
    bool IsKmean() const { return fModelKind == kKMeans; }
    bool IsKohonen() const { return fModelKind == kKohonen; }
    bool IsKtwostep() const { return fModelKind == kTwoStep; }
    bool IsKdmgcluster() const { return fModelKind == kStandard; }
    bool IsAD() const { return fModelKind == kAnomalyDetection; }

    // --- mining schema, roles and encodings ---
    /// Reads the MiningSchema into the field lists; answers the categories of the categorical
    /// fields listed directly (not those of the "DerivedFields" extension).
    int HandleMiningSchema(DOMElement* schema, ScoreModel* model, const ScoreDictionary* data,
                           const ScoreDictionary* derived, EncodingMap& encodingMap, StringCategories& stringCategories,
                           Names& activeFields, Names& continuousFields, Names& categoricalFields,
                           bool isAnomalyDetection, bool hasNormDiscrete, bool versionFlag);
    /// One MiningField; the number of categories of a categorical predictor with labels, else 0.
    int HandleMiningField(DOMElement* field, ScoreModel* model, const ScoreDictionary* data,
                          const ScoreDictionary* derived, EncodingMap& encodingMap, StringCategories& stringCategories,
                          Names& activeFields, Names& continuousFields, Names& categoricalFields,
                          bool isAnomalyDetection, bool hasNormDiscrete, bool versionFlag, bool fromExtension);
    /// The label-position encodings of every ordinal or categorical field of names.
    void SetupEncodingMap(const Names& names, const ScoreDictionary* data, const TransformationDictionary* derived,
                          EncodingMap& encodingMap, StringCategories& stringCategories);
    /// Removes from names every name that is neither in keep nor a key of map.
    static void VerifyInputFields(Names& names, const Names& keep, const std::map<std::string, std::string>& map);
    static bool Contain(const Names& names, const std::string& name);

    // --- derived fields and indicator groups ---
    /// The derived fields of the element, or null when it has none or one of them cannot be
    /// read (the failure is dropped: the model is then built without derived fields).
    TransformationDictionary* HandleMyTransformationDictionary(DOMElement* element, ScoreDictionary* data);
    /// Turns runs of NormDiscrete indicators into the category encodings of their fields.
    void ParseTransformationDictionary(DOMElement* element, std::map<std::string, std::string>& indicatorNames,
                                       EncodingMap& encodingMap, ScoreDictionary* data);

    // --- comparison measure and clustering fields ---
    void ParseDistMeasure(ClusteringModel*& model, DOMElement*& comparisonMeasure);
    void SetDistMeasureType(ClusteringModel*& model, DOMElement*& measure);
    void GetBinarySimilarityParameter(std::vector<std::vector<int>>& c, std::vector<std::vector<int>>& d,
                                      DOMElement*& measure);
    void ParseSomeClusterField(ClusteringModel*& model, DOMNodeList*& clusteringFields, DOMElement*& comparisonMeasure,
                               DOMElement*& modelElement, int& n, ScoreDictionary*& dataDictionary,
                               Names& activeFields, EncodingMap& encodingMap);
    void ParseClusteringFileds(ClusteringModel*& model, DOMNodeList*& clusteringFields, int& n);
    void AddComparefuncTypeForAllField(ClusteringModel*& model,
                                       std::vector<StandardClusteringModel::CompareFunctionType>& list,
                                       DOMElement*& comparisonMeasure, int& positions);
    /// The Comparisons matrix of the model element; empty without one. A MatCell outside the
    /// declared matrix throws 260153.
    Matrix ParseComparisons(DOMElement* modelElement, int fieldCount);
    void ParseMissingValueWeights(ClusteringModel*& model, DOMElement*& missingValueWeights);
    void AddComparefuncType(std::vector<StandardClusteringModel::CompareFunctionType>& list, DOMElement*& element);

    // --- centre fields ---
    /// Refills the centre-field name map from the ClusteringFields marked as centre fields.
    void HandleCenterFields(DOMDocument* document);
    /// The normalisation, category values and encodings of the centre derived fields below
    /// source; see the model kinds for what the active fields become.
    void ParseKohonenCenterField(DOMElement* source, const ScoreDictionary* data, Names& activeFields,
                                 const Names& continuousFields, const Names& categoricalFields, Matrix& slopes,
                                 Matrix& intercepts, Matrix& breakPoints,
                                 std::vector<ScoreDictVar::OutlierHandleMethod>& outlierMethods,
                                 std::map<std::string, double>& defaults, std::map<std::string, double>& replacements,
                                 EncodingMap& encodingMap, bool& noNormalisation, double& setEncodingValue);

    const std::map<std::string, std::string>& GetCenterFieldNames() const { return fCenterFieldNames; }
    const std::map<std::string, CF>& GetFieldTable() const { return fFieldTable; }
    const Names& GetClusteringFieldNames() const { return fvClusteringFieldNames; }

private:
    struct Reading;
    ScoreModel* Translate(DOMDocument* document, Reading& r);
    void ReadFieldStatistics(Reading& r);
    void ReadCenterNormalisation(Reading& r);
    void ReadLinearCenterFields(Reading& r);
    void ReadClusters(Reading& r);
    void HandOver(Reading& r);
    void CompleteEncodingMap(Reading& r);
    const ScoreDictVar* FindVar(const ScoreDictionary* data, const ScoreDictionary* derived,
                                const std::string& name) const;
    std::string Text(const DOMElement* element, const std::string& attribute) const;
    std::string ForcedText(const DOMElement* element, const std::string& attribute) const;
    int CompareFunctionCode(const std::string& text, bool fromMeasure) const;

    int fModelKind = kStandard;
    bool fAdjustment = false;
    std::map<std::string, std::string> fCenterFieldNames;
    std::map<std::string, CF> fFieldTable;
    Names fvClusteringFieldNames;
    std::map<std::string, int> fContinuousIndex;
    std::map<std::string, int> fCategoricalIndex;
};

} // namespace AkVelmoraScore_820

#endif
