// The clustering translator's readers of how a case is compared with the centres: the
// comparison measure, the ClusteringFields, the comparison matrix, the missing-value weights,
// the centre fields and their normalisation, the Cluster elements and the hand-over by kind.
#include "TranslatorDom.h"

#include "clustereval/AnomalyDetectionModel.h"
#include "clustereval/KMeansModel.h"
#include "clustereval/KohonenModel.h"
#include "clustereval/StandardClusteringModel.h"
#include "clustereval/TwoStepClusterModel.h"

#include "pmmlcore/NumericCategoryKey.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/ValueLabelSet.h"
#include "pmmlcore/ValueLbl.h"
#include "pmmlcore/VlmMessageIds.h"

#include <xercesc/dom/DOMDocument.hpp>

#include <string>
#include <utility>

namespace AkVelmoraScore_820 {

using namespace PMMLModelTags;
using namespace VlmMessageId;
using namespace clusterdom;

namespace {

// The most cells a Comparisons matrix may declare: a short document cannot claim a large memory.
constexpr int kMaxMatrixCells = 1 << 22;

// An integer of a Matrix attribute within [low, high]: decimal digits after at most one sign
// (blanks around them dropped), read without a cast; else 260153 naming the text. A number
// of another form ("1e3", "1.0") names no row or column.
int MatrixNumber(const std::string& text, int low, int high, const char* attribute, const char* element) {
    const std::string digits = BaseTranslator::TrimBlanks(text);
    const bool negative = !digits.empty() && digits[0] == '-';
    // Index of the first digit: 1 after a sign, otherwise 0. A lone "-" or an empty text leaves no
    // digit behind this index, so whole starts false and the text is refused.
    const size_t first = !digits.empty() && (negative || digits[0] == '+') ? 1 : 0;
    bool whole = digits.size() > first;
    long long value = 0;
    for (size_t i = first; whole && i < digits.size(); ++i) {
        whole = digits[i] >= '0' && digits[i] <= '9';
        // Past high the value stops growing: it is refused whatever digits follow.
        if (whole && value <= high) value = value * 10 + (digits[i] - '0');
    }
    // The sign is applied only after the digits are read, so the growth limit above works on a
    // non-negative value. "-3" is read as 3, becomes -3 and is refused wherever low is 0 or 1.
    if (negative) value = -value;
    if (!whole || value < low || value > high) {
        RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, text, std::string(attribute), std::string(element));
    }
    return static_cast<int>(value);
}

using Measure = StandardClusteringModel::ComparisonMeasureType;
using Compare = StandardClusteringModel::CompareFunctionType;

// The piecewise-linear segments between LinearNorm points (orig o ascending, norm v).
void Segments(const std::vector<double>& o, const std::vector<double>& v, std::vector<double>& slopes,
              std::vector<double>& intercepts) {
    slopes.clear();
    intercepts.clear();
    // Each pair of neighbouring points gives one segment, norm = slope * orig + intercept, so n
    // points give n - 1 segments. The points (10, 0) and (20, 1) give slope 0.1 and intercept (0 *
    // 20 - 1 * 10) / 10 = -1, which maps 15 to 0.5. Neighbouring orig values have to differ, as
    // their difference is the divisor.
    for (size_t i = 0; i + 1 < o.size(); ++i) {
        slopes.push_back((v[i + 1] - v[i]) / (o[i + 1] - o[i]));
        intercepts.push_back((v[i] * o[i + 1] - v[i + 1] * o[i]) / (o[i + 1] - o[i]));
    }
}

// The LinearNorm points of a NormContinuous; fewer than two throw 260176.
std::vector<DOMElement*> LinearNormPoints(DOMElement* normContinuous) {
    std::vector<DOMElement*> points = Elements(BaseTranslator::GetElementsByTagName(normContinuous, XML_ELE_LINEARNORM));
    if (points.size() < 2)
        RaiseMessage(kRequiredSeveral, std::string(XML_ELE_LINEARNORM), std::string(XML_ELE_NORMCONTINUOUS));
    return points;
}

// The segments of the points of field into one normalisation entry, the points in ascending
// order of "orig" as every reader of NormContinuous orders them; the "orig" values are its
// break points.
void ReadLinearNorm(const std::vector<DOMElement*>& points, const std::string& field, std::vector<double>& slopes,
                    std::vector<double>& intercepts, std::vector<double>& breakPoints) {
    std::vector<std::pair<double, double>> read;
    for (DOMElement* point : points) {
        read.emplace_back(BaseTranslator::VerifyDouble(BaseTranslator::GetAttributeForced(point, XML_ATT_ORIG)),
                          BaseTranslator::VerifyDouble(BaseTranslator::GetAttributeForced(point, XML_ATT_NORM)));
    }
    // Ordering comes before Segments, which pairs neighbours and would give wrong lines for points
    // out of order. The field name is passed along with the points.
    PMMLTranslator::OrderLinearNormPoints(read, field);
    std::vector<double> o, v;
    for (const auto& [orig, norm] : read) {
        o.push_back(orig);
        v.push_back(norm);
    }
    Segments(o, v, slopes, intercepts);
    // There is one break point more than there are slopes: segment i runs from break point i to
    // break point i + 1.
    breakPoints = o;
}

// The normalisation lists hold one entry per continuous field: more normalising derived fields
// would be written past them, so they are refused (260251) before any is read.
void CheckNormalisingCount(size_t normalising, const DOMElement* source, size_t entries) {
    // Fewer normalising fields than entries is accepted; the entries left over keep the values
    // they were created with.
    if (normalising > entries)
        RaiseMessage(kNumberMismatch, std::to_string(normalising), std::string(XML_ELE_DERIVEDFIELD), TagOf(source),
                     std::to_string(entries), std::string(XML_ELE_MININGFIELD), std::string(XML_ELE_MININGSCHEMA));
}

} // namespace

// Turns the text of a compareFunction attribute into the enum code by exact comparison. A missing
// or empty attribute means absDiff, so callers that must tell "absent" from "absDiff" have to test
// the attribute themselves first. The flag fromMeasure changes only the message raised for an
// unknown text, not the codes. The method ends without a return and so relies on RaiseMessage not
// coming back.
int ClusteringTranslator::CompareFunctionCode(const std::string& text, bool fromMeasure) const {
    if (text.empty() || text == XML_ATT_ABSDIFF) return StandardClusteringModel::kAbsDiff;
    if (text == XML_ATT_GAUSSSIM) return StandardClusteringModel::kGaussSim;
    if (text == XML_ATT_DELTA) return StandardClusteringModel::kDelta;
    if (text == XML_ATT_EQUAL) return StandardClusteringModel::kEqual;
    if (text == XML_ATT_TABLE) return StandardClusteringModel::kTable;
    if (fromMeasure) RaiseMessage(kInvalidAttributeValue, text, std::string(XML_ATT_COMPAREFUNCTION));
    RaiseMessage(kInvalidAttributeValueIn, text, std::string(XML_ATT_COMPAREFUNCTION), std::string(XML_ATT_FIELD));
}

// ---------------------------------------------------------------------------------------------
// Comparison measure

void ClusteringTranslator::ParseDistMeasure(ClusteringModel*& model, DOMElement*& comparisonMeasure) {
    // Only the first child element names the measure. The standard model takes any of the nine
    // known measures, while two-step reacts to squaredEuclidean or to an Extension carrying the
    // euclidean value and otherwise keeps the setting it has. The other kinds ignore the element.
    DOMElement* child = GetFirstChildElt(comparisonMeasure);
    if (child == nullptr) return;
    if (IsKdmgcluster()) {
        SetDistMeasureType(model, child);
    } else if (IsKtwostep()) {
        const std::string tag = TagOf(child);
        if (tag == XML_ELE_SQUAREDEUCLIDEAN ||
            (tag == XML_ELE_EXTENSION && Text(child, XML_ATT_EXT_VALUE) == XML_VAL_EUCLIDEAN))
            static_cast<TwoStepClusterModel*>(model)->SetDistMeasure(false);
    }
}

// Sets the measure of the standard model, together with the extra parameters that two of the
// measures need. The position of a tag in kNames is cast straight to the enum, so the order of
// this table and the order of ComparisonMeasureType must stay the same; a measure added to one has
// to be added at the same place in the other, and the loop bound raised.
void ClusteringTranslator::SetDistMeasureType(ClusteringModel*& model, DOMElement*& measure) {
    static const char* const kNames[] = {XML_ELE_EUCLIDEAN,  XML_ELE_SQUAREDEUCLIDEAN, XML_ELE_CHEBYCHEV,
                                         XML_ELE_CITYBLOCK,  XML_ELE_MINKOWSKI,        XML_ELE_SIMPLEMATCHING,
                                         XML_ELE_JACCARD,    XML_ELE_TANIMOTO,         XML_ELE_BINARYSIMILARITY};
    auto* standard = static_cast<StandardClusteringModel*>(model);
    const std::string tag = TagOf(measure);
    int code = -1;
    for (int i = 0; i < 9; ++i)
        if (tag == kNames[i]) code = i;
    if (code < 0) RaiseMessage(kInvalidAttributeValue, tag, std::string(XML_ELE_COMPARISONMEASURE));
    standard->SetComparisonType(static_cast<Measure>(code));
    // Minkowski has no default exponent here: a missing or empty p-parameter is refused, and the
    // text then goes through VerifyInt, so the exponent is handed over as an int.
    if (code == StandardClusteringModel::kMinkowski) {
        const std::string p = ForcedText(measure, XML_ATT_P_PARAMETER);
        if (p.empty()) RaiseMessage(kMissingAttribute, std::string(XML_ATT_P_PARAMETER), std::string(XML_ELE_MINKOWSKI));
        int value = VerifyInt(p);
        standard->SetParameterForMinkowski(value);
    } else if (code == StandardClusteringModel::kBinarySimilarity) {
        std::vector<std::vector<int>> c, d;
        GetBinarySimilarityParameter(c, d, measure);
        standard->SetBinarySimilarityParameter(c, d);
    }
}

// Fills two 2 x 2 tables, c and d, from eight attributes, all of which are required. Both are
// resized first, so whatever the caller passed in is replaced.
void ClusteringTranslator::GetBinarySimilarityParameter(std::vector<std::vector<int>>& c,
                                                        std::vector<std::vector<int>>& d, DOMElement*& measure) {
    c.assign(2, std::vector<int>(2, 0));
    d.assign(2, std::vector<int>(2, 0));
    const char* const kNames[] = {XML_ATT_C00_PARAMETER, XML_ATT_C01_PARAMETER, XML_ATT_C10_PARAMETER,
                                  XML_ATT_C11_PARAMETER, XML_ATT_D00_PARAMETER, XML_ATT_D01_PARAMETER,
                                  XML_ATT_D10_PARAMETER, XML_ATT_D11_PARAMETER};
    // The order of kNames drives the indexing: the first four names go to c, the last four to d,
    // row before column. For k = 6 the target is d[(6 % 4) / 2][6 % 2] = d[1][0], which matches
    // the seventh name, d10.
    for (int k = 0; k < 8; ++k) {
        const std::string text = ForcedText(measure, kNames[k]);
        if (text.empty()) RaiseMessage(kMissingAttribute, std::string(kNames[k]), std::string(XML_ELE_BINARYSIMILARITY));
        (k < 4 ? c : d)[(k % 4) / 2][k % 2] = VerifyInt(text);
    }
}

// ---------------------------------------------------------------------------------------------
// ClusteringFields

void ClusteringTranslator::ParseClusteringFileds(ClusteringModel*& model, DOMNodeList*& clusteringFields, int& n) {
    // Reads the ClusteringField elements into a record per name, a list of names in document order
    // and a position per name among the continuous or the categorical fields. Only the name list
    // is emptied here; the table and the two index maps are added to. ReadClusters later uses the
    // positions to place its valid counts.
    fvClusteringFieldNames.clear();
    if (n < 1) return;
    const std::vector<DOMElement*> fields = Elements(clusteringFields);
    for (int i = 0; i < n && i < static_cast<int>(fields.size()); ++i) {
        DOMElement* element = fields[i];
        const std::string name = ForcedText(element, XML_ATT_FIELD);
        CF record;
        record.compareFunction = CompareFunctionCode(Text(element, XML_ATT_COMPAREFUNCTION), false);
        // Without a fieldWeight the record keeps the default it was constructed with. With
        // fAdjustment set a weight of 0 is accepted and only negative ones are refused; otherwise
        // the weight must be above 0.
        if (HasText(element, XML_ATT_FIELDWEIGHT)) {
            const std::string text = Text(element, XML_ATT_FIELDWEIGHT);
            record.fieldWeight = VerifyDouble(text);
            if (fAdjustment ? record.fieldWeight < 0 : record.fieldWeight <= 0)
                RaiseMessage(kNotGreaterThanZero, text, std::string(XML_ATT_FIELDWEIGHT));
        }
        // This has to follow the weight: a field without a similarityScale takes its field weight
        // as the scale, so a field with weight 2 and no scale gets scale 2.
        record.similarityScale = HasText(element, XML_ATT_SIMILARITYSCALE)
                                     ? VerifyDouble(GetAttribute(element, XML_ATT_SIMILARITYSCALE))
                                     : record.fieldWeight;
        // A field counts as a centre field unless the attribute is present with a text other than
        // the true value. HandleCenterFields applies a stricter test, under which the attribute
        // must be present.
        record.centerField = !HasText(element, XML_ATT_ISCENTERFIELD) ||
                             Text(element, XML_ATT_ISCENTERFIELD) == XML_ATT_EXT_VALUE_VALUE_TRUE;
        record.index = i;
        fFieldTable[name] = record;
        fvClusteringFieldNames.push_back(name);
        // A name found in neither dictionary keeps its record and its place in the name list but
        // gets no position, so later lookups in the index maps have to allow for a miss.
        const ScoreDictVar* var = FindVar(model->GetDictionary(), model->GetTransformationDictionary(), name);
        if (var == nullptr) continue;
        std::map<std::string, int>& index =
            var->GetMLevel() == ScoreDictVar::CONTINUOUS ? fContinuousIndex : fCategoricalIndex;
        // Positions are counted separately for each measurement level. For the fields age
        // (continuous), colour (categorical), income (continuous), age gets 0 and income 1 in one
        // map while colour gets 0 in the other. A name met again keeps its first position, so the
        // positions stay without gaps.
        if (index.count(name) == 0) {
            const int position = static_cast<int>(index.size());
            index.emplace(name, position);
        }
    }
}

// Reads the ClusteringFields and the comparison matrix and hands them to the model.
// ParseClusteringFileds has to run first, since everything below looks fields up in the table it
// fills. For the standard model activeFields is also changed: on return it holds the
// ClusteringField names in document order, and the caller sees that change.
void ClusteringTranslator::ParseSomeClusterField(ClusteringModel*& model, DOMNodeList*& clusteringFields,
                                                 DOMElement*& comparisonMeasure, DOMElement*& modelElement, int& n,
                                                 ScoreDictionary*& dataDictionary, Names& activeFields,
                                                 EncodingMap& encodingMap) {
    ParseClusteringFileds(model, clusteringFields, n);
    std::vector<Compare> functions;
    std::vector<double> scales, weights;
    int p = 0;
    for (const std::string& f : activeFields) {
        const ScoreDictVar* var = dataDictionary->GetVar(f);
        // An active field the data dictionary does not know ends the whole method, not just this
        // field: neither the compare functions nor the matrix reach the model.
        if (var == nullptr) return;
        auto record = fFieldTable.find(f);
        // An active field without a ClusteringField record is entered once per category of its
        // encoding map, with absDiff and neutral scale and weight. It does not count towards p.
        if (record == fFieldTable.end()) {
            auto codes = encodingMap.find(f);
            if (codes != encodingMap.end())
                for (size_t k = 0; k < codes->second.size(); ++k) {
                    functions.push_back(StandardClusteringModel::kAbsDiff);
                    scales.push_back(1.0);
                    weights.push_back(1.0);
                }
            continue;
        }
        // p counts the comparison positions of the recorded fields: one for a continuous field,
        // one for a flag and one per value label for any other field. A continuous field, a flag
        // and a field with three labels give p = 1 + 1 + 3 = 5. Scale and weight from the record
        // are used only for continuous fields in this loop.
        const CF& r = record->second;
        const Compare function = static_cast<Compare>(r.compareFunction);
        if (var->GetMLevel() == ScoreDictVar::CONTINUOUS) {
            ++p;
            functions.push_back(function);
            scales.push_back(r.similarityScale);
            weights.push_back(r.fieldWeight);
        } else if (var->IsFlagVariable()) {
            ++p;
            functions.push_back(function);
            scales.push_back(1.0);
            weights.push_back(1.0);
        } else {
            // A field without a value label list adds no position at all.
            const int labels = var->GetValueLabels() != nullptr ? static_cast<int>(var->GetValueLabels()->Size()) : 0;
            p += labels;
            for (int k = 0; k < labels; ++k) {
                functions.push_back(function);
                scales.push_back(1.0);
                weights.push_back(1.0);
            }
        }
    }
    if (IsKdmgcluster()) {
        AddComparefuncTypeForAllField(model, functions, comparisonMeasure, p);
        // The standard model compares field by field in ClusteringField order.
        activeFields = fvClusteringFieldNames;
        // The lists are emptied and filled again so that entry i of each belongs to
        // ClusteringField i, in step with the names given to SetFieldNames. Here a field has one
        // entry whatever its number of categories, and its own scale and weight whatever its
        // level.
        functions.clear();
        scales.clear();
        weights.clear();
        for (const std::string& name : fvClusteringFieldNames) {
            auto record = fFieldTable.find(name);
            if (record == fFieldTable.end()) continue;
            functions.push_back(static_cast<Compare>(record->second.compareFunction));
            scales.push_back(record->second.similarityScale);
            weights.push_back(record->second.fieldWeight);
        }
        model->SetFieldNames(activeFields);
    }
    // This call has to come after activeFields was replaced, because its size is the column count
    // of a matrix that does not declare one. The matrix is read for every kind that gets here, so
    // a malformed one raises an error even for kinds that do not receive it.
    const Matrix m = ParseComparisons(modelElement, static_cast<int>(activeFields.size()));
    if (IsKdmgcluster()) {
        auto* standard = static_cast<StandardClusteringModel*>(model);
        standard->SetCompareFunctionType(functions);
        standard->SetFieldWeight(weights);
        standard->SetsimilarityScale(scales);
        standard->SetMatrix(m);
    } else if (IsKmean()) {
        static_cast<KMeansModel*>(model)->SetClusteringFields(fvClusteringFieldNames);
    }
}

void ClusteringTranslator::AddComparefuncTypeForAllField(ClusteringModel*& model, std::vector<Compare>&,
                                                         DOMElement*& comparisonMeasure, int& positions) {
    // The attribute is tested first because CompareFunctionCode reads an empty text as absDiff;
    // without this test a measure that names no function would still set one for every position.
    if (!HasText(comparisonMeasure, XML_ATT_COMPAREFUNCTION)) return;
    const Compare function =
        static_cast<Compare>(CompareFunctionCode(Text(comparisonMeasure, XML_ATT_COMPAREFUNCTION), true));
    static_cast<StandardClusteringModel*>(model)->SetCompareFunctionType(
        std::vector<Compare>(static_cast<size_t>(positions > 0 ? positions : 0), function));
}

// Appends the function named by the element. An element without the attribute adds absDiff, so the
// list grows by one on each call that returns.
void ClusteringTranslator::AddComparefuncType(std::vector<Compare>& list, DOMElement*& element) {
    list.push_back(static_cast<Compare>(CompareFunctionCode(Text(element, XML_ATT_COMPAREFUNCTION), true)));
}

// Returns the comparison matrix, or an empty one when the model has no Comparisons or no Matrix in
// it. Two forms are read: single MatCell elements over default values, or one Array per row. If
// there is any MatCell, the Arrays are not looked at.
ClusteringTranslator::Matrix ClusteringTranslator::ParseComparisons(DOMElement* modelElement, int fieldCount) {
    Matrix matrix;
    DOMElement* comparisons = GetChildByTag(modelElement, XML_ELE_COMPARISONS);
    DOMElement* element = comparisons != nullptr ? GetChildByTag(comparisons, XML_ELE_MATRIX) : nullptr;
    if (element == nullptr) return matrix;
    const std::vector<DOMElement*> cells = Elements(GetElementsByTagName(element, XML_ELE_MATCELL));
    if (!cells.empty()) {
        // Without a declared row count the number of cells serves as the row count, and without a
        // declared column count the number of fields serves as the column count.
        const int rows = HasText(element, XML_ELE_MATRIX_NBROWS)
                             ? MatrixNumber(Text(element, XML_ELE_MATRIX_NBROWS), 0, kMaxMatrixCells,
                                            XML_ELE_MATRIX_NBROWS, XML_ELE_MATRIX)
                             : static_cast<int>(cells.size());
        const int cols = HasText(element, XML_ELE_MATRIX_NBCOLS)
                             ? MatrixNumber(Text(element, XML_ELE_MATRIX_NBCOLS), 0, kMaxMatrixCells,
                                            XML_ELE_MATRIX_NBCOLS, XML_ELE_MATRIX)
                             : fieldCount;
        // The product is taken in double because each factor alone may reach 4194304, and the
        // product of two such values does not fit an int. 4096 rows by 1024 columns is exactly the
        // limit and still passes; one more row is refused before any memory is taken.
        if (static_cast<double>(rows) * cols > kMaxMatrixCells) {
            RaiseMessage(kInvalidAttributeValueIn, std::to_string(rows), std::string(XML_ELE_MATRIX_NBROWS),
                         std::string(XML_ELE_MATRIX));
        }
        const double off = HasText(element, XML_ATT_OFFDIAGDEFAULT)
                               ? VerifyDouble(GetAttribute(element, XML_ATT_OFFDIAGDEFAULT))
                               : 0.0;
        // The order of the three fills matters, as each overwrites the one before: first the
        // off-diagonal default everywhere, then the diagonal default, then the explicit cells.
        // Without defaults the cells not named stay 0.
        matrix.assign(static_cast<size_t>(rows > 0 ? rows : 0), std::vector<double>(static_cast<size_t>(cols > 0 ? cols : 0), off));
        if (HasText(element, XML_ATT_DIAGDEFAULT)) {
            const double diag = VerifyDouble(GetAttribute(element, XML_ATT_DIAGDEFAULT));
            // On a matrix that is not square the diagonal stops at the shorter side, which keeps
            // the index inside both dimensions.
            for (int i = 0; i < rows && i < cols; ++i) matrix[i][i] = diag;
        }
        for (DOMElement* cell : cells) {
            // A cell that lacks its row or its column attribute is skipped rather than refused; a
            // cell with both must lie inside the matrix.
            if (!HasAttribute(cell, XML_ATT_MATCELL_ROW) || !HasAttribute(cell, XML_ATT_MATCELL_COL)) continue;
            const std::string rowText = Text(cell, XML_ATT_MATCELL_ROW);
            const std::string colText = Text(cell, XML_ATT_MATCELL_COL);
            // Cells are numbered from 1 inside the declared matrix; any other writes nowhere.
            const int row = MatrixNumber(rowText, 1, rows, XML_ATT_MATCELL_ROW, XML_ELE_MATCELL);
            const int col = MatrixNumber(colText, 1, cols, XML_ATT_MATCELL_COL, XML_ELE_MATCELL);
            // The document counts from 1 and the vectors from 0, so the cell with row 2 and column
            // 1 goes to matrix[1][0]. If the same cell is given twice, the later one stays.
            matrix[row - 1][col - 1] = VerifyDouble(FirstChildText(cell));
        }
        return matrix;
    }
    // In this form each Array becomes one row with as many columns as it has numbers, and the size
    // and default attributes of the Matrix are not read. An Array without a type is accepted as
    // real.
    for (DOMElement* array : Elements(GetElementsByTagName(element, XML_ELE_ARRAY))) {
        const std::string type = Text(array, XML_ATT_ARRAY_TYPE);
        if (!type.empty() && type != XML_VAL_ARRAY_TYPE_REAL)
            RaiseMessage(kUnsupportedValueExpect, type, std::string(XML_ATT_ARRAY_TYPE), std::string(XML_ELE_MATCELL),
                         std::string(XML_VAL_ARRAY_TYPE_REAL));
        matrix.push_back(VerifyDoubleArray(array, 0));
    }
    return matrix;
}

// Passes the weights to the model from the Array children of the element. A missing element or
// model leaves the model as it is. An Array whose type is neither real nor int, or which names no
// type, is passed over without an error; of several fitting Arrays each is handed over in turn.
void ClusteringTranslator::ParseMissingValueWeights(ClusteringModel*& model, DOMElement*& missingValueWeights) {
    if (model == nullptr || missingValueWeights == nullptr) return;
    for (DOMElement* child : Children(missingValueWeights)) {
        if (TagOf(child) != XML_ELE_ARRAY) continue;
        const std::string type = Text(child, XML_ATT_ARRAY_TYPE);
        if (type == XML_VAL_ARRAY_TYPE_REAL || type == XML_VAL_ARRAY_TYPE_INT)
            model->SetMissingValueWeights(VerifyDoubleArray(child, 0));
    }
}

// ---------------------------------------------------------------------------------------------
// Centre fields

void ClusteringTranslator::HandleCenterFields(DOMDocument* document) {
    // Builds the map from the name of a centre field to the field it is derived from. Later steps
    // use it in two ways: as a filter on the derived fields to read, and, by being empty or not,
    // as the switch between the CenterFields element and the transformations as their source.
    fCenterFieldNames.clear();
    DOMElement* root = document->getDocumentElement();
    DOMElement* transformation =
        DerivedFieldsOf(GetChildByTag(root, XML_ELE_TRANSFORMATION),
                        GetChildByTag(GetChildByTagForced(root, XML_ELE_CLUSTERMODEL), XML_ELE_LOCALTRANSFORMATIONS));
    // Without derived fields the map stays empty, which sends the later steps to CenterFields.
    if (transformation == nullptr) return;
    for (DOMElement* field : Elements(GetElementsByTagName(document, XML_ELE_CLUSTERINGFIELD))) {
        // The attribute must be present and true here; a ClusteringField that merely leaves it out
        // adds nothing to the map.
        if (!HasAttribute(field, XML_ATT_ISCENTERFIELD) ||
            Text(field, XML_ATT_ISCENTERFIELD) != XML_ATT_EXT_VALUE_VALUE_TRUE)
            continue;
        const std::string name = Text(field, XML_ATT_FIELD);
        // The source is the field that the derived field reads: the one named by NormContinuous or
        // FieldRef, or the one in the first column pair of MapValues. If zAge is a NormContinuous
        // over age, the entry is zAge -> age. If no derived field has the name, or its first child
        // is of another kind, the name is mapped to itself.
        std::string source;
        for (DOMElement* derived : Children(transformation)) {
            if (ForcedText(derived, XML_ATT_DATAFIELD_NAME) != name) continue;
            DOMElement* first = GetFirstChildElt(derived);
            if (first == nullptr) RaiseMessage(kNoChildElement, std::string(XML_ELE_TRANSFORMATION));
            const std::string tag = TagOf(first);
            if (tag == XML_ELE_NORMCONTINUOUS || tag == XML_ELE_FIELDREF) {
                source = ForcedText(first, XML_ATT_FIELD);
            } else if (tag == XML_ELE_MAPVALUES) {
                DOMElement* pair = GetFirstChildElt(first);
                if (pair == nullptr) RaiseMessage(kNoChildElement, std::string(XML_ELE_MAPVALUES));
                if (TagOf(pair) != XML_ELE_FIELDCOLPAIR)
                    RaiseMessage(kInvalidNodeExpect, TagOf(pair), std::string(XML_ELE_FIELDCOLPAIR), std::string(XML_ELE_MAPVALUES));
                source = ForcedText(pair, XML_ATT_FIELD);
            }
            // The first derived field of that name decides, even when its kind gives no source.
            break;
        }
        // A key once made is kept.
        fCenterFieldNames.emplace(name, source.empty() ? name : source);
    }
}

// Reads normalisations and category codes from the derived fields under source. NormContinuous
// fills entry j of the four normalisation lists, which the caller must have sized already.
// MapValues elements over one field are gathered into a group, from which closeGroup makes the
// codes of that field. The outputs are valid only on return, since the last group is closed at the
// very end.
void ClusteringTranslator::ParseKohonenCenterField(DOMElement* source, const ScoreDictionary* data,
                                                   Names& activeFields, const Names& continuousFields,
                                                   const Names& categoricalFields, Matrix& slopes,
                                                   Matrix& intercepts, Matrix& breakPoints,
                                                   std::vector<ScoreDictVar::OutlierHandleMethod>& outlierMethods,
                                                   std::map<std::string, double>& defaults,
                                                   std::map<std::string, double>& replacements,
                                                   EncodingMap& encodingMap, bool& noNormalisation,
                                                   double& setEncodingValue) {
    encodingMap.clear();
    defaults.clear();
    replacements.clear();
    // The source fields in the order they are first met. They replace or check activeFields only
    // after the loop, once it is known whether derived fields of other kinds occurred.
    Names sources;
    bool haveGroup = false;
    std::string group;
    std::vector<std::string> categories, outputs;
    size_t j = 0;
    int others = 0;

    const std::vector<DOMElement*> derivedFields = Elements(GetElementsByTagName(source, XML_ELE_DERIVEDFIELD));
    // With an empty map every derived field is read; otherwise only those that HandleCenterFields
    // registered.
    auto taken = [&](DOMElement* derived) {
        const std::string name = ForcedText(derived, XML_ATT_DATAFIELD_NAME);
        return fCenterFieldNames.empty() || fCenterFieldNames.count(name) != 0;
    };
    // A counting pass before the real one: the loop below writes to slopes[j] without a bound
    // check, so the count has to be checked before the first write.
    size_t normalising = 0;
    for (DOMElement* derived : derivedFields) {
        DOMElement* first = GetFirstChildElt(derived);
        if (taken(derived) && first != nullptr && TagOf(first) == XML_ELE_NORMCONTINUOUS) ++normalising;
    }
    CheckNormalisingCount(normalising, source, slopes.size());

    // Called once when a group is opened, so the default and missing replacement of a field come
    // from its first MapValues. emplace also keeps an earlier value if the same field opens a
    // second group.
    auto readDefaults = [&](DOMElement* mapValues, const std::string& field) {
        if (HasText(mapValues, XML_ATT_DEFAULTVALUE))
            defaults.emplace(field, VerifyDouble(GetAttribute(mapValues, XML_ATT_DEFAULTVALUE)));
        if (HasText(mapValues, XML_ATT_MISSREPVALUE))
            replacements.emplace(field, VerifyDouble(GetAttribute(mapValues, XML_ATT_MISSREPVALUE)));
    };
    auto closeGroup = [&]() {
        const ScoreDictVar* var = data->GetVar(group);
        const int k = static_cast<int>(categories.size());
        const int cats = var != nullptr ? var->GetNumberOfCats() : 0;
        // A group holds at least one row and an unknown field counts as having 0 categories, so a
        // null var always raises here and the use of var below is reached only with a real one.
        if (cats != k)
            RaiseMessage(kCategoryCountMismatch, std::to_string(cats), group, std::to_string(k), std::string(XML_ELE_MAPVALUES));
        ClusteringModel::CategoryCodes codes;
        // A flag takes the OUT values of the table as its codes. With rows M -> 1 and F -> 0 the
        // codes are M = 1 and F = 0. A flag with a single category is accepted and gets one code;
        // three or more are refused.
        if (var->IsFlagVariable()) {
            if (k == 2) {
                codes.emplace(categories[0], VerifyInt(outputs[0]));
                codes.emplace(categories[1], VerifyInt(outputs[1]));
            } else {
                if (cats != 1) RaiseMessage(kRequireTwo, std::string(XML_ELE_VALUE), group);
                codes.emplace(categories[0], VerifyInt(outputs[0]));
            }
        } else {
            // Any other field gets the position of the category as its code, in the order the rows
            // were read: red, green, blue become 0, 1, 2. The OUT texts are not used for these
            // codes.
            for (int i = 0; i < k; ++i) codes.emplace(categories[i], i);
        }
        encodingMap.emplace(group, codes);
        categories.clear();
        outputs.clear();
        // The caller must set haveGroup again if it opens the next group; leaving it true after
        // the last one would close an empty group.
        haveGroup = false;
    };

    for (DOMElement* derived : derivedFields) {
        if (!taken(derived)) continue;
        DOMElement* first = GetFirstChildElt(derived);
        if (first == nullptr) RaiseMessage(kNoChildElement, std::string(XML_ELE_DERIVEDFIELD));
        const std::string tag = TagOf(first);
        if (tag == XML_ELE_NORMCONTINUOUS) {
            const std::vector<DOMElement*> points = LinearNormPoints(first);
            const std::string field = ForcedText(first, XML_ATT_FIELD);
            if (!Contain(continuousFields, field))
                RaiseMessage(kRequiredAttributeValue, std::string(XML_VAL_OT_CONTINUOUS), std::string(XML_ATT_DATAFIELD_OPTYPE), field);
            const std::string outliers = Text(first, XML_ATT_MININGFIELD_OUTLIERS);
            // A missing outliers attribute, or a text that is neither of the two tested below,
            // means that outliers are treated as extreme values.
            ScoreDictVar::OutlierHandleMethod method = ScoreDictVar::AS_EXTREME_VALUES;
            if (outliers == XML_VAL_MININGFIELD_OUTLIERS_ASIS) method = ScoreDictVar::AS_IS;
            else if (outliers == XML_VAL_MININGFIELD_OUTLIERS_ASMISS) method = ScoreDictVar::AS_MISSING_VALUES;
            sources.push_back(field);
            // j counts normalised fields in document order, not by their place in
            // continuousFields, so the entries line up with the order in which these fields enter
            // sources.
            ReadLinearNorm(points, field, slopes[j], intercepts[j], breakPoints[j]);
            outlierMethods[j] = method;
            ++j;
        } else if (tag == XML_ELE_MAPVALUES) {
            DOMElement* pair = GetFirstChildElt(first);
            if (pair == nullptr) RaiseMessage(kNoChildElement, std::string(XML_ELE_MAPVALUES));
            if (TagOf(pair) != XML_ELE_FIELDCOLPAIR)
                RaiseMessage(kInvalidNodeExpect, TagOf(pair), std::string(XML_ELE_FIELDCOLPAIR), std::string(XML_ELE_MAPVALUES));
            const std::string field = ForcedText(pair, XML_ATT_FIELD);
            if (!haveGroup) {
                sources.push_back(field);
                readDefaults(first, field);
                group = field;
                haveGroup = true;
            }
            if (!Contain(categoricalFields, field)) RaiseMessage(kMissingVariable, field, std::string(XML_ELE_DATADICTIONARY));
            // A MapValues over another field ends the running group. The MapValues of one field
            // therefore have to follow each other: the order A, B, A makes three groups, and the
            // category count is checked for each. A NormContinuous in between does not end a
            // group.
            if (field != group) {
                closeGroup();
                readDefaults(first, field);
                sources.push_back(field);
                group = field;
                haveGroup = true;
            }
            const ScoreDictVar* var = data->GetVar(field);
            // The table has to be the element right after the first column pair, so a mapping with
            // a second FieldColumnPair is refused here.
            DOMElement* table = GetNextSiblingElt(pair);
            if (table == nullptr) RaiseMessage(kMissingNode, std::string(XML_ELE_INLTABLE));
            if (TagOf(table) != XML_ELE_INLTABLE)
                RaiseMessage(kInvalidNodeExpect, TagOf(table), std::string(XML_ELE_INLTABLE), std::string(XML_ELE_FIELDCOLPAIR));
            const std::vector<DOMElement*> rows = Elements(GetElementsByTagName(table, XML_ELE_ROW));
            if (rows.empty()) RaiseMessage(kMissingElementIn, std::string(XML_ELE_ROW), std::string(XML_ELE_INLTABLE));
            for (DOMElement* row : rows) {
                DOMElement* in = GetFirstChildElt(row);
                if (in == nullptr || TagOf(in) != XML_ELE_IN)
                    RaiseMessage(kMissingElementIn, std::string(XML_ELE_IN), std::string(XML_ELE_ROW));
                const std::string text = FirstChildText(in);
                if (!PMMLTranslator::IsValidScoreValue(var, text)) RaiseMessage(kValueNotInValueList, text, field);
                // Numeric categories are keyed through their double value instead of their text,
                // so that the key does not depend on how the number was written in the document.
                categories.push_back(var->GetVarType() != ScoreDictVar::kNUMERIC_VAR
                                         ? text
                                         : NumericCategoryKey(NumericValue(text).GetDouble()));
                DOMElement* out = GetNextSiblingElt(in);
                if (out == nullptr || TagOf(out) != XML_ELE_OUT)
                    RaiseMessage(kMissingElementIn, std::string(XML_ELE_OUT), std::string(XML_ELE_ROW));
                if (out->getFirstChild() == nullptr) RaiseMessage(kNoChildElement, std::string(XML_ELE_OUT));
                outputs.push_back(FirstChildText(out));
            }
            // A table with one row is the indicator of a single category, and its OUT value is the
            // number standing for "category present". A document that gives 0.5 in such a row
            // yields 0.5; if several tables have one row, the last one read decides.
            if (rows.size() == 1) setEncodingValue = VerifyDouble(outputs.back());
        } else {
            ++others;
        }
    }
    // If a derived field of another kind was met, activeFields is left as the caller passed it.
    // Normalisation is switched off altogether only when every derived field under source is of
    // such a kind.
    if (others != 0) {
        // The count includes the derived fields skipped above.
        if (others == static_cast<int>(derivedFields.size())) noNormalisation = true;
    } else if (IsKohonen() || IsKdmgcluster()) {
        activeFields = sources;
    } else if (IsKmean()) {
        // K-means does not take the order of the sources over; they are handed to
        // VerifyInputFields together with the active fields and the centre field map.
        VerifyInputFields(activeFields, sources, fCenterFieldNames);
    }
    // Groups are otherwise closed by the next field's MapValues, and the last one has none after
    // it. Without this call its codes would be missing from encodingMap and its category count
    // would go unchecked.
    if (haveGroup) closeGroup();
}

// ---------------------------------------------------------------------------------------------
// Step 15: centre normalisation

void ClusteringTranslator::ReadCenterNormalisation(Reading& r) {
    const std::vector<DOMElement*> centerFields = Elements(GetElementsByTagName(r.document, XML_ELE_CENTERFIELDS));
    // Both values are reset for this reading; setEncFound is what HandOver tests, so the default
    // value alone is not handed to the model.
    r.setEncValue = kDefaultSetEncValue;
    r.setEncFound = false;
    // With no source for the centres, Kohonen is refused, and so is k-means unless its fields are
    // coded by NormDiscrete. The remaining kinds go on without the normalisation lists being sized
    // here.
    if (centerFields.empty() && fCenterFieldNames.empty()) {
        if (IsKohonen() || (IsKmean() && !r.hasNormDiscrete))
            RaiseMessage(kMissingElementIn, std::string(XML_ELE_CENTERFIELDS), std::string(XML_ELE_PMML));
    } else {
        // All four lists get one entry per continuous field before either reader runs, as both
        // write by index and use this size as the limit.
        const size_t count = r.continuousFields.size();
        r.slopes.assign(count, {});
        r.intercepts.assign(count, {});
        r.breakPoints.assign(count, {});
        r.outlierMethods.assign(count, ScoreDictVar::AS_EXTREME_VALUES);
        // HandleCenterFields has filled the map only if the centres refer to derived fields, and
        // then those are the source; otherwise the first CenterFields element is.
        DOMElement* source = fCenterFieldNames.empty() ? centerFields.front() : r.derivedElement;
        // The reader that also handles MapValues serves Kohonen in every case, and k-means and the
        // standard model when no NormDiscrete is present. All other cases go to
        // ReadLinearCenterFields, which accepts only NormContinuous and FieldRef.
        if (IsKohonen() || ((IsKmean() || IsKdmgcluster()) && !r.hasNormDiscrete)) {
            std::map<std::string, double> defaults, replacements;
            // -1 stands for "no one-row table found" and is tested below, so that k-means keeps
            // its own value in that case.
            double encValue = -1;
            ParseKohonenCenterField(source, r.data, r.activeFields, r.continuousFields, r.categoricalFields, r.slopes,
                                    r.intercepts, r.breakPoints, r.outlierMethods, defaults, replacements,
                                    r.encodingMap, r.noNormalisation, encValue);
            if (IsKdmgcluster()) {
                auto* standard = static_cast<StandardClusteringModel*>(r.model.get());
                standard->SetCateDefaultValues(defaults);
                standard->SetCateReplacementValues(replacements);
            } else {
                r.model->SetFieldNames(r.activeFields);
                if (IsKohonen()) {
                    auto* kohonen = static_cast<KohonenModel*>(r.model.get());
                    kohonen->SetCateDefaultValues(defaults);
                    kohonen->SetCateReplacementValues(replacements);
                } else if (IsKmean()) {
                    auto* kmeans = static_cast<KMeansModel*>(r.model.get());
                    kmeans->SetCateDefaultValues(defaults);
                    kmeans->SetCateReplacementValues(replacements);
                    if (encValue != -1) kmeans->SetSetEncValue(encValue);
                }
            }
        } else {
            ReadLinearCenterFields(r);
        }
    }
    // This covers the k-means paths that did not set the names above, such as the one through
    // ReadLinearCenterFields. The standard model is left out, its names being set in
    // ParseSomeClusterField.
    if (IsKmean() || IsKohonen()) r.model->SetFieldNames(r.activeFields);
}

// Reads centre fields that are linear only, in two passes over the same children: the first checks
// and counts them, the second fills the lists. Indicator fields made by NormDiscrete take no entry
// but may supply the set encoding value.
void ClusteringTranslator::ReadLinearCenterFields(Reading& r) {
    const std::vector<DOMElement*> centerFields = Elements(GetElementsByTagName(r.document, XML_ELE_CENTERFIELDS));
    const bool fromCenterFields = fCenterFieldNames.empty();
    DOMElement* source = fromCenterFields ? centerFields.front() : r.derivedElement;
    // Without a source nothing is read, and the lists keep the empty entries they were given by
    // the caller.
    if (source == nullptr) return;
    // The lists hold one entry per continuous field: count the normalising fields first.
    std::vector<DOMElement*> taken;
    size_t normalising = 0;
    for (DOMElement* child : Children(source)) {
        // Only inside CenterFields must each child be a DerivedField.
        if (fromCenterFields && TagOf(child) != XML_ELE_DERIVEDFIELD)
            RaiseMessage(kInvalidNodeExpect, TagOf(child), std::string(XML_ELE_DERIVEDFIELD), std::string(XML_ELE_CENTERFIELDS));
        const std::string name = ForcedText(child, XML_ATT_DATAFIELD_NAME);
        if (!fCenterFieldNames.empty() && fCenterFieldNames.count(name) == 0) continue;
        DOMElement* first = GetFirstChildElt(child);
        if (first == nullptr) RaiseMessage(kNoChildElement, std::string(XML_ELE_DERIVEDFIELD));
        const std::string tag = TagOf(first);
        // This condition has to match exactly the cases in which the second pass advances j: each
        // FieldRef, and NormContinuous over a continuous field. If one is changed without the
        // other, the check no longer covers the writes below.
        if (tag == XML_ELE_FIELDREF ||
            (tag == XML_ELE_NORMCONTINUOUS && Contain(r.continuousFields, Text(first, XML_ATT_FIELD))))
            ++normalising;
        // Children of other kinds are kept as well, so that the second pass can refuse them by
        // name.
        taken.push_back(child);
    }
    CheckNormalisingCount(normalising, source, r.slopes.size());
    size_t j = 0;
    for (DOMElement* child : taken) {
        DOMElement* first = GetFirstChildElt(child);
        const std::string tag = TagOf(first);
        if (tag == XML_ELE_NORMCONTINUOUS) {
            const std::vector<DOMElement*> points = LinearNormPoints(first);
            const std::string field = ForcedText(first, XML_ATT_FIELD);
            if (Contain(r.continuousFields, field)) {
                // The field must appear in orderedNames, but this is asked only when versionFlag
                // is set and there is a transformation dictionary.
                if (r.versionFlag && r.derived != nullptr && !Contain(r.orderedNames, field))
                    RaiseMessage(kMissingDefinitionIn, field, std::string(XML_ELE_CLUSTERINGFIELD));
                ReadLinearNorm(points, field, r.slopes[j], r.intercepts[j], r.breakPoints[j]);
                ++j;
            } else if (!r.setEncFound) {
                bool indicator = false;
                for (const auto& entry : r.indicatorNames)
                    if (entry.first == field) indicator = true;
                if (indicator) {
                    // The second child element of the NormContinuous is used in document order,
                    // without sorting. Its orig is the distance scaled to one unit: orig = 2 gives
                    // 1 / 2 = 0.5.
                    DOMElement* second = GetNextSiblingElt(GetFirstChildElt(first));
                    if (second != nullptr) {
                        const double orig = VerifyDouble(GetAttributeForced(second, XML_ATT_ORIG));
                        // An orig of 0 has no inverse; it is passed over and the search goes on
                        // with the next indicator field.
                        if (orig != 0) {
                            r.setEncValue = 1.0 / orig;
                            r.setEncFound = true;
                        }
                    }
                }
            }
        } else if (tag == XML_ELE_FIELDREF) {
            // A FieldRef means the value is used as it is: one segment with slope 1 and intercept
            // 0. There are no break points, unlike an entry read from LinearNorm points.
            r.slopes[j] = {1.0};
            r.intercepts[j] = {0.0};
            r.breakPoints[j].clear();
            ++j;
        } else {
            RaiseMessage(kInvalidNodeExpect, tag,
                         std::string(XML_ELE_FIELDREF) + ", " + std::string(XML_ELE_NORMCONTINUOUS),
                         std::string(XML_ELE_MODELSTATS));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Step 17: Cluster elements

void ClusteringTranslator::ReadClusters(Reading& r) {
    // Reads the Cluster elements into lists indexed by cluster and checks them against the
    // declared number of clusters. The children of a cluster are handled in document order, and
    // some depend on what came before: the valid counts need the centre Array first, and the size
    // may come from several places.
    const int K = r.K;
    std::vector<DOMElement*> clusters;
    for (DOMElement* child : Children(r.modelElement))
        if (TagOf(child) == XML_ELE_CLUSTER) clusters.push_back(child);
    // Every list is indexed by cluster: count them before anything is filled.
    if (K < 1 || static_cast<int>(clusters.size()) != K)
        RaiseMessage(kCountMismatch, std::to_string(K), std::string(XML_ATT_NUMBEROFCLUSTERS),
                     std::to_string(clusters.size()), std::string(XML_ELE_CLUSTER), std::string(XML_ELE_CLUSTERMODEL));
    const size_t k_count = static_cast<size_t>(K);
    const size_t catFields = r.categoricalFields.size();
    // The lists are refilled from scratch with neutral values, so that a cluster lacking an
    // optional child still has its entry. A distance threshold of -1 and coordinates of 0 stand
    // until the document gives something else.
    r.centres.assign(k_count, {});
    r.covariances.assign(k_count, {});
    r.sizes.clear();
    r.distanceThresholds.assign(k_count, -1.0);
    r.contValidCounts.assign(k_count, {});
    r.catValidCounts.assign(k_count, std::vector<int>(catFields, 0));
    r.categoryCounts.assign(k_count, {});
    r.categoryCountEnds.assign(catFields, 0);
    r.positions.assign(k_count, {0, 0});
    r.meanClusterDistances.clear();
    auto labels = std::make_unique<ValueLabelSet>();
    r.clusterIds.clear();
    r.displayValues.clear();
    const bool namesAreIds = IsKtwostep() || IsAD();

    int u = 1;
    for (size_t k = 0; k < k_count; ++k) {
        DOMElement* cluster = clusters[k];
        // The mean distance is looked for only in the very first child element of the cluster.
        // Clusters without it add nothing, so this list can be shorter than K.
        if (IsAD()) {
            DOMElement* first = GetFirstChildElt(cluster);
            if (first != nullptr && TagOf(first) == XML_ELE_EXTENSION &&
                Text(first, XML_ATT_EXT_NAME) == XML_VAL_EXT_MEANCLUSTERDIST)
                r.meanClusterDistances.push_back(VerifyDouble(GetAttribute(first, XML_ATT_EXT_VALUE)));
        }
        // Label (the display value): "name", else "id". The predicted cluster id: the "id",
        // else the 1-based position, the name being a display value only. Two-step and anomaly
        // detection are the maker's own kinds, which PMML does not define: their prediction is
        // a label ("-1" for two-step noise and outliers, the peer group's label beside the
        // anomaly index), so there the label is the prediction too, unnamed clusters taking a
        // running number.
        const std::string id = Text(cluster, XML_ATT_CLUSTERING_ID);
        std::string text = Text(cluster, XML_ATT_NAME);
        if (text.empty()) text = id;
        std::string predicted;
        // u advances only for clusters without a text, so labels A, (none), C, (none) become A, 1,
        // C, 2. In the other branch the number is the position: the second cluster, named Young
        // and without an id, is predicted as "2" and displayed as "Young".
        if (namesAreIds) {
            if (text.empty()) text = NumericValue(static_cast<double>(u++)).GetString();
            predicted = text;
        } else {
            predicted = id.empty() ? NumericValue(static_cast<double>(k + 1)).GetString() : id;
            if (text.empty()) text = predicted;
        }
        // The label set is keyed by the 0-based index k as a number, independent of the id and the
        // 1-based number given to unnamed clusters.
        labels->Add(new ValueLbl(new NumericValue(static_cast<double>(k)), text));
        r.clusterIds.push_back(predicted);
        r.displayValues.push_back(text);

        // The size attribute has priority. If it is empty, the first child in document order that
        // gives a size supplies it, either the Extension or the Partition.
        std::string sizeText = Text(cluster, XML_ATT_SIZE);
        for (DOMElement* child : Children(cluster)) {
            const std::string tag = TagOf(child);
            if (tag == XML_ELE_EXTENSION) {
                const std::string name = Text(child, XML_ATT_EXT_NAME);
                if (name == XML_VAL_EXT_CLUSTERSIZE && sizeText.empty()) sizeText = Text(child, XML_ATT_EXT_VALUE);
                if (name == XML_VAL_EXT_DISTANCETHRESHOLD && IsKtwostep() && HasAttribute(child, XML_ATT_EXT_VALUE)) {
                    const std::string value = Text(child, XML_ATT_EXT_VALUE);
                    if (!value.empty()) r.distanceThresholds[k] = VerifyDouble(value);
                }
            } else if (tag == XML_ELE_PARTITION) {
                if (sizeText.empty()) sizeText = Text(child, XML_ATT_SIZE);
                // The category counts of all categorical fields lie one after the other in a
                // single list of length totalCategories, starting at 0 for each cluster.
                r.categoryCounts[k].assign(static_cast<size_t>(r.totalCategories), 0);
                // With no categories the rest of the Partition is not read, including the
                // frequencies of continuous fields.
                if (r.totalCategories == 0) continue;
                // Running offset of the next field in the count list. With fields of 2 and 3
                // categories it goes from 0 to 2 to 5, and the second field fills places 2 to 4.
                int c = 0;
                for (DOMElement* stats : Children(child)) {
                    const std::string name = ForcedText(stats, XML_ATT_FIELD);
                    const ScoreDictVar* var = FindVar(r.data, r.derived, name);
                    if (var == nullptr)
                        RaiseMessage(kMissingVariableInEither, name, std::string(XML_ELE_DATADICTIONARY),
                                     std::string(XML_ELE_TRANSFORMATION));
                    if (var->GetMLevel() != ScoreDictVar::CONTINUOUS) {
                        if (r.versionFlag && r.derived != nullptr && !Contain(r.orderedNames, name))
                            RaiseMessage(kMissingDefinitionIn, name, std::string(XML_ELE_CLUSTERINGFIELD));
                        if (var->GetValueLabels() == nullptr) RaiseMessage(kRequiredValueList, name);
                        const int q = var->GetNumberOfCats();
                        // A field without categories has no block in the list, so its Array is not
                        // even asked for.
                        if (q <= 0) continue;
                        const std::vector<double> counts = VerifyDoubleArray(GetChildByTagForced(stats, XML_ELE_ARRAY), 0);
                        if (static_cast<int>(counts.size()) != q)
                            RaiseMessage(kArraySizeNotCategoryCount, std::to_string(counts.size()),
                                         std::string(XML_ELE_ARRAY), std::to_string(q));
                        // This comes before the counts are written, because more fields than
                        // expected would otherwise run past the end of the list.
                        if (c + q > r.totalCategories)
                            RaiseMessage(kTotalArraySizeMismatch, std::to_string(c + q), std::string(XML_ELE_ARRAY),
                                         std::to_string(r.totalCategories));
                        auto position = fCategoricalIndex.find(name);
                        if (fAdjustment && position != fCategoricalIndex.end()) {
                            const int p = position->second;
                            if (p >= 0 && p < static_cast<int>(catFields) && p < static_cast<int>(r.catValidCounts[k].size())) {
                                // Running end of each field's block, indexed by position among the
                                // categorical ClusteringFields: 2 and 3 categories give the ends 2
                                // and 5. The end of field p builds on that of p - 1, so the
                                // statistics have to list these fields in ClusteringField order.
                                r.categoryCountEnds[p] = q + (p > 0 ? r.categoryCountEnds[p - 1] : 0);
                                double sum = 0;
                                for (double x : counts) sum += x;
                                // The valid count of a categorical field in this cluster is the
                                // sum of its category counts: 10, 20 and 5 give 35.
                                r.catValidCounts[k][p] = static_cast<int>(sum);
                            }
                        }
                        for (int i = 0; i < q; ++i) r.categoryCounts[k][c + i] = static_cast<int>(counts[i]);
                        c += q;
                    } else {
                        DOMElement* counts = GetChildByTag(stats, XML_ELE_COUNTS);
                        // The list has its length from the centre Array, so the range test also
                        // drops the count if no Array was read before the Partition. The valid
                        // count is the total minus the missing: 100 and 5 give 95.
                        auto position = fContinuousIndex.find(name);
                        if (counts != nullptr && fAdjustment && HasText(counts, XML_ATT_TOTALFREQ) &&
                            position != fContinuousIndex.end() && position->second >= 0 &&
                            position->second < static_cast<int>(r.contValidCounts[k].size())) {
                            int valid = VerifyInt(GetAttribute(counts, XML_ATT_TOTALFREQ));
                            if (HasText(counts, XML_ATT_MISSINGFREQ)) valid -= VerifyInt(GetAttribute(counts, XML_ATT_MISSINGFREQ));
                            r.contValidCounts[k][position->second] = valid;
                        }
                    }
                }
                // Together with the bound check above this makes the blocks fill the list exactly;
                // too few fields or categories are refused here.
                if (c != r.totalCategories)
                    RaiseMessage(kTotalArraySizeMismatch, std::to_string(c), std::string(XML_ELE_ARRAY),
                                 std::to_string(r.totalCategories));
            } else if (tag == XML_ELE_COVARIANCES) {
                DOMElement* matrix = GetChildByTagForced(child, XML_ELE_MATRIX);
                DOMElement* array = GetChildByTagForced(matrix, XML_ELE_ARRAY);
                const std::string type = Text(array, XML_ATT_ARRAY_TYPE);
                if (!type.empty() && type != XML_VAL_ARRAY_TYPE_REAL)
                    RaiseMessage(kUnsupportedValueExpect, type, std::string(XML_ATT_ARRAY_TYPE), std::string(XML_ELE_ARRAY),
                                 std::string(XML_VAL_ARRAY_TYPE_REAL));
                // The numbers are kept as one flat list, just as the single Array inside the
                // Matrix gives them.
                r.covariances[k] = VerifyDoubleArray(array, 0);
            } else if (tag == XML_ELE_KOHONENMAP) {
                // A coordinate that is not given is stored as -1, which replaces the 0 set at the
                // start only if the cluster has a KohonenMap.
                const int c1 = HasText(child, XML_ATT_COORD1) ? VerifyInt(GetAttribute(child, XML_ATT_COORD1)) : -1;
                const int c2 = HasText(child, XML_ATT_COORD2) ? VerifyInt(GetAttribute(child, XML_ATT_COORD2)) : -1;
                r.positions[k] = {c1, c2};
            } else if (tag == XML_ELE_ARRAY) {
                const std::string type = Text(child, XML_ATT_ARRAY_TYPE);
                if (!type.empty() && type != XML_VAL_ARRAY_TYPE_REAL)
                    RaiseMessage(kUnsupportedValueExpect, type, std::string(XML_ATT_ARRAY_TYPE), std::string(XML_ELE_CLUSTER),
                                 std::string(XML_VAL_ARRAY_TYPE_REAL));
                r.centres[k] = VerifyDoubleArray(child, 0);
                // Each centre coordinate starts with the whole cluster size as its valid count, or
                // -1 if no size is known up to this child. A Partition that follows may replace
                // single entries by the count without missing values.
                r.contValidCounts[k].assign(r.centres[k].size(), sizeText.empty() ? -1 : VerifyInt(sizeText));
            }
        }
        // The size is required for two-step and anomaly detection. For the other kinds a cluster
        // without one is skipped in r.sizes, so an index into that list is not a cluster index
        // unless every cluster has a size.
        if (sizeText.empty()) {
            if (IsKtwostep() || IsAD()) RaiseMessage(kNullAttribute, std::string(XML_ATT_SIZE), std::string(XML_ELE_MODELSTATS));
        } else {
            const int size = VerifyInt(sizeText);
            // Despite the name of the message a size of 0 passes; only negative sizes are refused.
            if (size < 0) RaiseMessage(kNotGreaterThanZero, sizeText, std::string(XML_ATT_SIZE));
            r.sizes.push_back(size);
        }
        // Without categorical fields the counts are dropped again, so the models see an empty list
        // instead of zeros.
        if (catFields == 0) r.categoryCounts[k].clear();
    }
    if (IsAD()) static_cast<AnomalyDetectionModel*>(r.model.get())->SetMeanClusterDistance(r.meanClusterDistances);
    if (IsKohonen()) static_cast<KohonenModel*>(r.model.get())->SetPositions(r.positions);
    // The label set reaches r only after every cluster was read; if an error is raised earlier,
    // r.labels keeps its former content.
    r.labels = std::move(labels);
}

// ---------------------------------------------------------------------------------------------
// Step 19: hand-over by kind

void ClusteringTranslator::HandOver(Reading& r) {
    // The standard, Kohonen and k-means models take only the centres from the cluster lists.
    // Two-step and anomaly detection work from statistics and also need sizes, covariances and
    // category counts.
    if (IsKdmgcluster()) {
        static_cast<StandardClusteringModel*>(r.model.get())->SetClusterCenters(r.centres);
    } else if (IsKohonen()) {
        static_cast<KohonenModel*>(r.model.get())->SetClusterCenters(r.centres);
    } else if (IsKmean()) {
        static_cast<KMeansModel*>(r.model.get())->SetClusterCenters(r.centres);
    } else {
        if (static_cast<int>(r.sizes.size()) != r.K)
            RaiseMessage(kCountMismatchOfAttribute, std::to_string(r.K), std::string(XML_ATT_NUMBEROFCLUSTERS),
                         std::to_string(r.sizes.size()), std::string(XML_ATT_SIZE), std::string(XML_ELE_CLUSTERMODEL));
        if (IsAD()) {
            // One mean distance among all clusters is enough to pass this test.
            if (r.meanClusterDistances.empty())
                RaiseMessage(kMissingAttributeOfIn, std::string(XML_ATT_EXT_VALUE), std::string(XML_VAL_EXT_MEANCLUSTERDIST),
                             std::string(XML_VAL_MODELALGOAD));
            static_cast<AnomalyDetectionModel*>(r.model.get())
                ->SetClusterStats(r.sizes, r.centres, r.covariances, r.categoryCounts);
        } else {
            auto* twoStep = static_cast<TwoStepClusterModel*>(r.model.get());
            twoStep->SetClusterStats(r.sizes, r.centres, r.covariances, r.categoryCounts, r.distanceThresholds,
                                     r.contValidCounts, r.catValidCounts);
            twoStep->SetCatVarCntIndex(r.categoryCountEnds);
        }
    }
    // When only derived fields of other kinds were found, the normalisation lists hold nothing of
    // use and are not passed on.
    if (!r.noNormalisation) r.model->SetNormInfo(r.slopes, r.intercepts, r.breakPoints, r.outlierMethods);
    // Set only by ReadLinearCenterFields. A value found in one-row tables has already been given
    // to the k-means model in ReadCenterNormalisation.
    if (r.setEncFound) {
        if (IsKmean()) static_cast<KMeansModel*>(r.model.get())->SetSetEncValue(r.setEncValue);
        else if (IsKdmgcluster()) static_cast<StandardClusteringModel*>(r.model.get())->SetSetEncValue(r.setEncValue);
    }
    // The map has to be completed before it is handed over on the next line.
    CompleteEncodingMap(r);
    r.model->SetEncodingMap(r.encodingMap);
    r.model->SetStringVarCategories(r.stringCategories);
    // This is the last call, made once the statistics, normalisation and encodings have been given
    // to the two-step model.
    if (IsKtwostep()) static_cast<TwoStepClusterModel*>(r.model.get())->Finish();
}

} // namespace AkVelmoraScore_820
