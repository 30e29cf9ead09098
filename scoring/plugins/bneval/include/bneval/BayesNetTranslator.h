#ifndef BNEVAL_BAYESNETTRANSLATOR_H
#define BNEVAL_BAYESNETTRANSLATOR_H

#include "bneval/VlmEncoders.h"
#include "pmmlcore/PMMLTranslator.h"

#include <map>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class BayesNetModel;
class ScoreDictionary;
class TransformationDictionary;

/// Reads a Bayesian network document (model element "BayesNetModel"): data and transformation
/// dictionaries, the discretizations of continuous fields, the mining schema, the arcs
/// ("LinkSource") and the conditional tables, into a BayesNetModel. Every fault throws a
/// VlmException; no model is returned then.
class BayesNetTranslator : public PMMLTranslator {
public:
    using CutPoints = std::map<std::string, std::vector<double>>;
    /// Per derived name, the bin of a value on each cut point (EncoderCore::BinAtCut).
    using BinsAtCuts = std::map<std::string, std::vector<int>>;

    BayesNetTranslator() : PMMLTranslator(std::string()) {}
    ~BayesNetTranslator() override = default;

    /// The new model, owned by the caller.
    ScoreModel* ParseFromTree(DOMDocument* document, const std::string& encoding) override;
    using PMMLTranslator::ParseFromTree;

    /// The items of a ";" list with "\" escaping ";" and "\"; false (the items split so far and
    /// the rest kept) for an escape before another character or at the end. A trailing
    /// separator adds no empty item.
    static bool SplitString(std::vector<std::string>& items, const std::string& text, char separator, char escape);
    /// The text without one leading blank.
    static std::string TrimFirstBlank(const std::string& text);
    /// The number at the start of the text (classic locale, leading white space skipped); 0
    /// when there is none.
    static double Str2Double(const std::string& text);
    /// The text without the character at both ends; unchanged when made only of it.
    static std::string TrimString(const std::string& text, char c);
    /// A new category encoder holding the variable's categories in order, each labelled with
    /// its display text.
    static IVlmEncoder* SetupCatEncoder(const ScoreDictVar* var);
    /// The cut points of every Discretize DerivedField below the element, by derived name, and
    /// (when binsAtCuts is given) the bin of a value on each cut point as the Interval closures
    /// say; answers the number of DerivedField elements.
    int ParseDiscretize(DOMElement* transformations, CutPoints& cutPoints, BinsAtCuts* binsAtCuts = nullptr);

private:
    struct Parse;

    void ParseSettings(Parse& parse, DOMElement* buildTask);
    std::string HandleMiningSchema(Parse& parse, DOMElement* schema);
    std::string CheckFieldName(Parse& parse, const std::string& name);
    void ReadLinkSource(Parse& parse, DOMElement* linkSource);
    void ReadConditionalTables(Parse& parse, DOMElement* tables);
    int ParentValueIndex(Parse& parse, const std::string& parent, const std::string& text);
};

} // namespace AkVelmoraScore_820

#endif
