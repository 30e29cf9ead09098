#ifndef CLUSTEREVAL_STANDARDCLUSTERINGMODEL_H
#define CLUSTEREVAL_STANDARDCLUSTERINGMODEL_H

#include "clustereval/CentreCaseEncoder.h"
#include "clustereval/ClusteringModel.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class ScoreCaseRecord;

/// The standard clustering model (a ClusteringModel that no algorithm name claims): the case is
/// encoded in the layout of the centres (CentreCaseEncoder, standard variant) and compared with
/// every centre by the document's comparison measure: the nearest centre by a distance measure,
/// the most similar by a similarity measure (strict comparisons, the first centre wins ties).
/// The winning value is both the distance and the confidence of the result.
class StandardClusteringModel : public ClusteringModel {
public:
    using KModelImp = CentreModelImp;

    /// The PMML ComparisonMeasure elements; 0 to 4 are distances, 5 to 8 similarities.
    enum ComparisonMeasureType : int {
        kEuclidean = 0,        // "euclidean"
        kSquaredEuclidean = 1, // "squaredEuclidean"
        kChebychev = 2,        // "chebychev"
        kCityBlock = 3,        // "cityBlock"
        kMinkowski = 4,        // "minkowski"
        kSimpleMatching = 5,   // "simpleMatching"
        kJaccard = 6,          // "jaccard"
        kTanimoto = 7,         // "tanimoto"
        kBinarySimilarity = 8  // "binarySimilarity"
    };
    /// The PMML compare functions of one position.
    enum CompareFunctionType : int {
        kAbsDiff = 0,  // "absDiff"
        kGaussSim = 1, // "gaussSim"
        kDelta = 2,    // "delta"
        kEqual = 3,    // "equal"
        kTable = 4     // "table"
    };

    /// The tolerance of delta and equal.
    static constexpr double fEpsilonValue = 2.22045e-14;
    /// ln 2, the constant of gaussSim.
    static constexpr double kLn2 = 0.6931471805599453;
    /// The Minkowski exponent until one is set.
    static constexpr int kDefaultMinkowskiP = 2;

    /// Policy 2, encoded length 0, set encoding value 0.7071067811865476, euclidean with p = 2,
    /// every list and map empty.
    StandardClusteringModel();
    ~StandardClusteringModel() override;

    /// Error 90029 for a null record; error 90027 (result untouched) for a model without
    /// clusters or with fewer target categories than clusters. A refused case (a field without
    /// a valid value) gives the empty prediction and system-missing confidence and distance,
    /// OK. Otherwise OK with the winner's label, and the winning value as distance and
    /// confidence. derivedGiven is not read.
    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override;
    /// 10, as the K-means model.
    int GetModelType() const override { return kModelType; }
    void Display(std::ostream& out) const override;
    /// The encoded layout, the position-to-field map and the variable list; 260125 for a field
    /// in neither dictionary.
    void SetupCVL() override;

    static constexpr int kModelType = 10;

    /// Stores the centres after checking that every one has the encoded length; otherwise
    /// throws VlmException 260248 and keeps the centres held before.
    void SetClusterCenters(std::vector<std::vector<double>> centres);
    const std::vector<std::vector<double>>& GetClusterCenters() const { return fvCentres; }
    int GetEncodedLength() const { return fEncoder.GetEncodedLength(); }

    void SetCateDefaultValues(const std::map<std::string, double>& values) { fEncoder.SetCateDefaultValues(values); }
    void SetCateReplacementValues(const std::map<std::string, double>& values) {
        fEncoder.SetCateReplacementValues(values);
    }
    double GetCateDefaultValue(const std::string& name) const { return fEncoder.GetCateDefaultValue(name); }
    double GetCateReplacementValue(const std::string& name) const { return fEncoder.GetCateReplacementValue(name); }
    void SetSetEncValue(double value) { fEncoder.SetSetEncValue(value); }
    double GetSetEncValue() const { return fEncoder.GetSetEncValue(); }

    void SetComparisonType(const ComparisonMeasureType& type) { fMeasure = type; }
    ComparisonMeasureType GetComparisonType() const { return fMeasure; }
    /// One compare function per encoded position; positions beyond the list use absDiff.
    void SetCompareFunctionType(const std::vector<CompareFunctionType>& functions) { fvCompareFunctions = functions; }
    std::vector<CompareFunctionType> GetCompareFunctionType() const { return fvCompareFunctions; }
    /// One weight per encoded position; padded with 1.0 to the case length when scoring.
    void SetFieldWeight(const std::vector<double>& weights) { fvFieldWeights = weights; }
    const std::vector<double>& GetFieldWeight() const { return fvFieldWeights; }
    /// The s of gaussSim per position; positions beyond the list use 1.
    void SetsimilarityScale(const std::vector<double>& scales) { fvSimilarityScales = scales; }
    const std::vector<double>& GetsimilarityScale() const { return fvSimilarityScales; }
    void SetMatrix(const std::vector<std::vector<double>>& matrix) { fvMatrix = matrix; }
    const std::vector<std::vector<double>>& GetMatrix() const { return fvMatrix; }
    void SetParameterForMinkowski(int& p) { fMinkowskiP = p; }
    int GetParameterForMinkowski() const { return fMinkowskiP; }
    /// The 2 x 2 numerator (c) and denominator (d) parameters, indexed [a][b] by the centre's
    /// and the case's value; missing cells count 0.
    void SetBinarySimilarityParameter(std::vector<std::vector<int>>& c, std::vector<std::vector<int>>& d);
    const std::vector<std::vector<int>>& GetBinarySimilarityParameterC() const { return fvBinaryC; }
    const std::vector<std::vector<int>>& GetBinarySimilarityParameterD() const { return fvBinaryD; }
    /// The variable list SetupCVL built (owned by the model); null before.
    const VlmClusterVarList* GetVarList() const { return fpImp->GetVarList(); }
    /// Field index owning each encoded position (the table compare function's map).
    const std::vector<int>& GetPositionFields() const { return fEncoder.GetPositionFields(); }

    // Measures: the centre first, the case vector second; both of the encoded length (weights
    // beyond their list count 1).
    double EDistance(const std::vector<double>& centre, const std::vector<double>& x,
                     const std::vector<double>& weights) const;
    double SquaredEDistance(const std::vector<double>& centre, const std::vector<double>& x,
                            const std::vector<double>& weights) const;
    double Chebychev(const std::vector<double>& centre, const std::vector<double>& x,
                     const std::vector<double>& weights) const;
    double CityBlock(const std::vector<double>& centre, const std::vector<double>& x,
                     const std::vector<double>& weights) const;
    double Minkowski(const std::vector<double>& centre, const std::vector<double>& x) const;
    double SimpleMatching(const std::vector<double>& centre, const std::vector<double>& x) const;
    double Jaccard(const std::vector<double>& centre, const std::vector<double>& x) const;
    double Tanimoto(const std::vector<double>& centre, const std::vector<double>& x) const;
    double BinarySimilarity(const std::vector<double>& centre, const std::vector<double>& x) const;

    // Compare functions of a centre value a and a case value b.
    static double AbsDiff(double a, double b);
    static double GaussSim(double a, double b, double s);
    static double Delta(double a, double b);
    static double Equal(double a, double b);
    /// The matrix cell at row m(trunc(a)), column m(trunc(b)), m the position-to-field map (a
    /// position it lacks counts as 0); 0 for a cell outside the matrix.
    double Table(double a, double b) const;

    /// The winner search over the centres: pads the weights to the length of x, then keeps the
    /// smallest distance (or largest similarity) in best and its centre in winner; every
    /// centre's value stays in the affinities the Output fields read.
    void ComputeDistance(double& best, int& winner, std::vector<double>& x);
    /// The encoded vector of the last case scored (empty when it was refused).
    const std::vector<double>& GetCaseVector() const { return fvCaseVector; }
    /// Encodes the case into x; false (the case refused) for a field without a valid value.
    bool HandleInputValue(const ScoreCaseRecord* record, ScoreResult* result, std::vector<double>& x);

private:
    // The compare function value c of position i (absDiff beyond the list); false for a code
    // outside the table, which adds nothing.
    bool Compare(size_t i, double a, double b, double& c) const;
    // The four counts of the binary measures.
    struct BinaryCounts {
        long a11 = 0, a10 = 0, a01 = 0, a00 = 0;
    };
    static BinaryCounts CountBinary(const std::vector<double>& centre, const std::vector<double>& x);
    int BinaryParameter(const std::vector<std::vector<int>>& table, int a, int b) const;

    std::vector<std::vector<double>> fvCentres;
    CentreCaseEncoder fEncoder{CentreCaseEncoder::Variant::kStandard};
    std::unique_ptr<KModelImp> fpImp;
    ComparisonMeasureType fMeasure = kEuclidean;
    std::vector<CompareFunctionType> fvCompareFunctions;
    std::vector<double> fvFieldWeights;
    std::vector<double> fvSimilarityScales;
    std::vector<std::vector<double>> fvMatrix;
    int fMinkowskiP = kDefaultMinkowskiP;
    std::vector<std::vector<int>> fvBinaryC;
    std::vector<std::vector<int>> fvBinaryD;
    const ScoreCaseRecord* fpDerivedRecord = nullptr;
    std::vector<double> fvCaseVector;
    // The current record's distance or similarity to every centre, in document order.
    std::vector<double> fvAffinities;
};

} // namespace AkVelmoraScore_820

#endif
