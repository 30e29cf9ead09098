#ifndef REGEVAL_REGTABLEPREDICTOR_H
#define REGEVAL_REGTABLEPREDICTOR_H

#include <xercesc/util/XercesDefs.hpp>

#include <string>
#include <vector>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace AkVelmoraScore_820 {

class PMMLTranslator;
class VelmoraTranscoder;

/// One term of a regression table's linear predictor: a numeric predictor (coefficient times a
/// power of a field's value), a categorical predictor (coefficient when a field holds a
/// category) or a predictor term (coefficient times a product of field values). The getters
/// answer references to the fields.
class RegTablePredictor {
public:
    /// The kind codes answered by GetPredictorType.
    enum PredictorType : int {
        kNumericPredictor = 0,
        kCategoricalPredictor = 1,
        kPredictorTerm = 2
    };

    virtual ~RegTablePredictor() = default;
    /// No kind carries an extension: null.
    virtual const void* GetExtension() const { return nullptr; }
    /// The kind code (PredictorType).
    virtual int GetPredictorType() const { return fType; }
    /// One field name for a numeric or categorical predictor, one per FieldRef for a term.
    virtual const std::vector<std::string>& GetPredictorName() const { return fvNames; }
    /// The category a categorical predictor tests; empty for the other kinds.
    virtual const std::string& GetPredictorValueOfName() const { return fCategory; }
    /// The power of a numeric predictor (1 unless the document gives another); 1 otherwise.
    virtual const int& GetPredictorExponent() const { return fExponent; }
    virtual const double& GetPredictorCoefficient() const { return fCoefficient; }

protected:
    RegTablePredictor(PredictorType type, std::vector<std::string> names, std::string category, int exponent,
                      double coefficient);
    // Stores what a reading constructor read (in the reading order the document's messages
    // follow).
    void Assign(std::vector<std::string> names, std::string category, int exponent, double coefficient);

private:
    std::vector<std::string> fvNames;
    std::string fCategory;
    int fType;
    int fExponent;
    double fCoefficient;
};

/// A "NumericPredictor": coefficient times the field's value to the power of the exponent.
class RegTableNumPredictor : public RegTablePredictor {
public:
    RegTableNumPredictor(const std::string& name, int exponent, double coefficient);
    /// Reads "name" and "coefficient" (required: 260120, a coefficient that is no number
    /// 260151) and "exponent" (absent or empty: 1; otherwise an integer, else 260151).
    RegTableNumPredictor(PMMLTranslator* translator, VelmoraTranscoder* transcoder,
                         XERCES_CPP_NAMESPACE::DOMElement* element);
};

/// A "CategoricalPredictor": the coefficient when the field holds the category.
class RegTableCatePredictor : public RegTablePredictor {
public:
    RegTableCatePredictor(const std::string& name, const std::string& category, double coefficient);
    /// Reads "name", "value" and "coefficient", all required (260120; 260151 for a coefficient
    /// that is no number).
    RegTableCatePredictor(PMMLTranslator* translator, VelmoraTranscoder* transcoder,
                          XERCES_CPP_NAMESPACE::DOMElement* element);
};

/// A "PredictorTerm": coefficient times the product of the values of its fields.
class RegTablePredictorTerm : public RegTablePredictor {
public:
    RegTablePredictorTerm(const std::vector<std::string>& names, double coefficient);
    /// Reads the required "field" of every FieldRef below the element, in document order, and
    /// the required "coefficient" (260120; 260151 for a coefficient that is no number).
    RegTablePredictorTerm(PMMLTranslator* translator, VelmoraTranscoder* transcoder,
                          XERCES_CPP_NAMESPACE::DOMElement* element);
};

} // namespace AkVelmoraScore_820

#endif
