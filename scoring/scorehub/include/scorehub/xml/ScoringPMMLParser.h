#ifndef SCOREHUB_SCORINGPMMLPARSER_H
#define SCOREHUB_SCORINGPMMLPARSER_H

#include "scorehub/diag/MessageCollector.h"
#include "scorehub/xml/ScoringBaseParser.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/Value.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace AkXML_820 {
class AkSettings;
class AkVarList;
class AkXPlatformInit;
class AkXSafeDOMParser;
class IAkVariable;
} // namespace AkXML_820

namespace AkScoring_820 {

class ScoringCompoundPredicate;
class ScoringDiscreteSplit;
class ScoringPredicate;
class ScoringScaleSplit;
class ScoringSetPredicate;
class ScoringSimplePredicate;

/// The scoring road's reader of PMML dictionaries and predicates.
///
/// Dictionaries: every DataField of a DataDictionary and every DerivedField of a
/// TransformationDictionary or LocalTransformations becomes one variable of an AkVarList with
/// its measurement level, storage, categories, labels, user-missing values, flag marks and
/// display format; Parameter lists become settings. Failures answer a status (codes of
/// ScoringStatus.h) and send the same code with its arguments to the context's formatter;
/// variables added before a failure stay in the list.
///
/// Predicates: SimplePredicate, SimpleSetPredicate, CompoundPredicate, True and False elements
/// become predicate objects whose simple and set conditions are splits of their field (child 0:
/// the condition holds). Failures throw ScoringException with the codes and texts below.
///
/// The static value checks define "missing" and "valid" for every scorer and predicate.
///
/// The XML library is started (under the suite's lock) on the first stream read and stopped
/// with the parser. One thread at a time.
class ScoringPMMLParser : public ScoringBaseParser, public MessageCollector {
public:
    using Value = AkCommon_820::Value;
    using IAkVariable = AkXML_820::IAkVariable;

    ScoringPMMLParser();
    /// Texts read from documents are converted to `encoding` (see CreateTranscoder).
    explicit ScoringPMMLParser(const std::string& encoding);
    ~ScoringPMMLParser() override;

    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    /// The XML library's message of the last failure; empty when none.
    const std::string& GetXercesMessage() const { return fXercesMessage; }

    /// Parses the stream and fills the list from its dictionary sections: a PMML root gives its
    /// DataDictionary and TransformationDictionary, a DataDictionary, TransformationDictionary
    /// or LocalTransformations root is itself the one section. Resets the status first (once
    /// the parser exists) and keeps the result as the status: 260008 the XML library did not
    /// start, 260009 the stream does not parse, 260076 no root element, 260078 another root
    /// (its tag as argument), or a section's status.
    virtual AkCommon_820::AkStatus FillVarList(AkXML_820::AkVarList& list, std::istream& in);
    /// Fills the list from one section (DerivedField children of a TransformationDictionary or
    /// LocalTransformations, DataField children otherwise). Answers the parser's status
    /// unchanged when it is not OK; otherwise OK, 260031 (an absent "name" or "optype"), 260054
    /// (an unknown "dataType", an Interval margin that is not a number) or 260074 (a name that
    /// is empty or taken). Does not change the parser's status.
    virtual AkCommon_820::AkStatus FillVarList(AkXML_820::AkVarList& list, XERCES_CPP_NAMESPACE::DOMElement* section);
    /// Adds the Parameter children of element as text or list settings, never replacing one;
    /// 260031 for a Parameter without "name". Does nothing when the parser's status is not OK.
    virtual AkCommon_820::AkStatus FillSettings(AkXML_820::AkSettings& settings, XERCES_CPP_NAMESPACE::DOMElement* element);

    /// Whether the value is missing for the variable: a null variable or value, the
    /// system-missing real form (not for text categorical fields), else the encoder's user-missing
    /// test of the text form (text encoder) or the real form; false without an encoder.
    static bool IsMissingValue(const IAkVariable* var, const Value& value);
    /// Not missing, and for a categorical field with categories one of them (by code); other
    /// fields take texts only when text categorical and numbers otherwise.
    static bool IsValidValue(const IAkVariable* var, const Value& value);
    /// For a categorical field: whether the text equals one of its categories (numbers compared
    /// as reals, texts as texts); false for other fields.
    static bool IsValidValue(const IAkVariable* var, const std::string& text);
    static bool IsValidCatValue(const IAkVariable* var, const Value& value);
    /// A categorical field with exactly two categories.
    static bool IsFlagVariable(const IAkVariable* var);
    /// The categories in code order: reals for a numeric categorical field, texts for a text
    /// categorical one; empty for other fields or without an encoder.
    static std::vector<Value> GetValues(const IAkVariable* var);
    /// One pair per category: its value as in GetValues and its label, or its text where the
    /// label is empty or the counts of the variable and its encoder differ.
    static std::vector<std::pair<Value, std::string>> GetValueLabels(const IAkVariable* var);
    /// The variables at the list's target-response indices, in that order.
    static std::vector<const IAkVariable*> GetTargetVars(const AkXML_820::AkVarList& list);
    /// The cut points and bin values of the first DerivedField of transDict that discretizes
    /// field: a first cut from the first interval's left margin, then every interval's right
    /// margin (unreadable or absent margins are minus or plus DBL_MAX). False (both cleared) when
    /// there is none.
    bool SetBinsFrTransDict(XERCES_CPP_NAMESPACE::DOMElement* transDict, const std::string& field,
                            std::vector<double>& cuts, std::vector<std::string>& bins) const;

    // The predicate readers. Each traces its failure at level 2 and throws a copy of the
    // ScoringException; what it built is deleted. The caller owns the results.

    /// A compound of the node's predicate children in document order; code 11 for an unknown
    /// "booleanOperator".
    ScoringCompoundPredicate* ParseCompoundPredicate(XERCES_CPP_NAMESPACE::DOMNode* node, const AkXML_820::AkVarList& list);
    /// A simple predicate on a discrete split (categorical field) or scale split; code 8 for a
    /// field not in the list.
    ScoringSimplePredicate* ParsePredicate(XERCES_CPP_NAMESPACE::DOMNode* node, const AkXML_820::AkVarList& list);
    /// A set predicate on the value set's split; null for a continuous field; code 8 for a
    /// field not in the list, 4 for a categorical field without categories.
    ScoringSetPredicate* ParseSetPredicate(XERCES_CPP_NAMESPACE::DOMNode* node, const AkXML_820::AkVarList& list);
    /// The split of a categorical field's SimplePredicate: the value (nominal), the categories
    /// the comparison selects (ordinal), or the missing-value child for "isMissing" and an
    /// empty value.
    ScoringDiscreteSplit* HandleNodeDiscreteSplit(XERCES_CPP_NAMESPACE::DOMNode* node, const IAkVariable* var);
    /// The split of a continuous field's SimplePredicate: one range, or the missing-value child.
    ScoringScaleSplit* HandleNodeScaleSplit(XERCES_CPP_NAMESPACE::DOMNode* node, const IAkVariable* var);
    /// The split of a SimpleSetPredicate: the array's values ("isIn") or the other categories
    /// ("isNotIn").
    ScoringDiscreteSplit* HandleArrayDiscreteSplit(XERCES_CPP_NAMESPACE::DOMNode* node, const IAkVariable* var);
    /// The category indexes first..last the element's operator selects around its value;
    /// true for the four order comparisons, false for "equal"; code 9 for an unknown value or
    /// operator.
    bool HandleOrdinalVariable(XERCES_CPP_NAMESPACE::DOMElement* element, const IAkVariable* var, int& first, int& last);
    /// Adds value (a text for a text categorical field, else its number) with child; code 1
    /// for a null value or one that is not a category of a field with categories.
    void SetDiscreteSplitValue(const IAkVariable* var, ScoringDiscreteSplit* split, const XMLCh* value, int child);
    /// The bound a comparison sets: low (greaterThan, greaterOrEqual), high (lessThan,
    /// lessOrEqual) or both (equal), closed for the inclusive ones; code 5 for another operator.
    void GetScaleSplitValue(const XMLCh* value, const XMLCh* op, double& low, double& high, bool& closed);
    /// The index of the category equal to text; -1 when none; code 1 without categories.
    static int GetIndexOfOrdinalValue(const std::string& text, const IAkVariable* var);
    /// The first child named Array; code 9 when none.
    XERCES_CPP_NAMESPACE::DOMNode* GetArrayNode(XERCES_CPP_NAMESPACE::DOMNode* node);
    /// The element texts of a PMML Array of that type (quotes group, a backslash keeps a quote,
    /// newlines are skipped): at most "n" of them, all without "n"; code 4 for an empty array,
    /// 3 for a bad number, 12 for fewer elements than "n".
    std::vector<std::string> GetArrayElements(XERCES_CPP_NAMESPACE::DOMNode* array, const XMLCh* type);
    /// The category texts not named in values, in category order; code 3 for a name that is
    /// not a category, 4 without categories.
    std::vector<std::string> Remove(const IAkVariable* var, std::vector<std::string> values);

private:
    // Reads one field element of a section into the list; the section's status.
    AkCommon_820::AkStatus ReadField(AkXML_820::AkVarList& list, XERCES_CPP_NAMESPACE::DOMElement* field,
                                     const std::string& fieldTag);
    // Reports code with its argument texts and answers it as an error.
    template <typename... Texts>
    AkCommon_820::AkStatus Fail(long code, const Texts&... texts) const;
    // The narrow form of an attribute; empty when absent.
    std::string AttributeText(const XERCES_CPP_NAMESPACE::DOMElement* element, const std::string& name) const;

    AkCommon_820::AkStatus fStatus;
    std::unique_ptr<AkXML_820::AkXPlatformInit> fpPlatform;
    std::unique_ptr<AkXML_820::AkXSafeDOMParser> fpParser;
    std::string fXercesMessage;
    std::string fEncoding;
};

} // namespace AkScoring_820

#endif
