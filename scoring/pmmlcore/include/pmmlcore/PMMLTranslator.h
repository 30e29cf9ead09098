#ifndef PMMLCORE_PMMLTRANSLATOR_H
#define PMMLCORE_PMMLTRANSLATOR_H

#include "pmmlcore/BaseTranslator.h"
#include "pmmlcore/ScoreValue.h"
#include "pmmlcore/TransformationDictionary.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace AkVelmoraScore_820 {

class BaseDictionary;
class DiscreteSplit;
class FunctionTree;
class ScaleSplit;
class ScoreDictionary;
class ScoreMissingValueSet;
class ScorePredicate;
class ScoreValueRange;
class SetPredicate;
class SimplePredicate;
class TransformVar;

/// The base of every plug-in's PMML translator: the readers of the parts that all PMML model
/// documents share (data dictionary fields, missing-value intervals, date-time types, usage
/// and category encoders so far). The whole-document entry answers null; a plug-in's
/// translator overrides the entries it serves.
class PMMLTranslator : public BaseTranslator {
public:
    using FunctionMap = std::map<std::string, TransformationDictionary::TransformFunction>;

    /// Keeps the output encoding; no transcoder yet, an empty function table, node counter 0.
    explicit PMMLTranslator(const std::string& encoding);
    ~PMMLTranslator() override = default;

    ScoreModel* ParseFromTree(DOMDocument* document, const std::string& encoding) override;
    using BaseTranslator::ParseFromTree;

    /// Reads a DataDictionary element into a new dictionary owned by the caller: one DictVar per
    /// DataField, in document order, with its level, storage, categories, missing values and
    /// field extensions. With withEncoders, every ordinal or categorical string field also gets
    /// a category encoder holding its categories in order. Makes the translator's transcoder
    /// from the output encoding when there is none yet. A null element throws message 260115;
    /// any other failure throws its message followed by 260221 with the field's name (while a
    /// field is read) and 260221 with "DataDictionary", and discards everything built.
    ScoreDictionary* ParseDictionary(const DOMElement* dataDictionary, bool withEncoders);

    /// A DataDictionary read one child at a time, for a reader that takes each DataField out of
    /// the document as soon as it is read: the checks, fields and failures of ParseDictionary,
    /// which reads through it (without the context message of "DataDictionary", which
    /// ParseDictionary adds).
    class DictionaryReading {
    public:
        /// Makes the translator's transcoder from its output encoding when there is none yet.
        DictionaryReading(PMMLTranslator& translator, bool withEncoders);
        ~DictionaryReading();
        DictionaryReading(const DictionaryReading&) = delete;
        DictionaryReading& operator=(const DictionaryReading&) = delete;

        /// One child of the DataDictionary: an Extension is passed over, a DataField read into
        /// the dictionary; any other element throws message 260178.
        void ReadChild(const DOMElement* child);
        /// The DataDictionary's "numberOfFields", when given, against the fields read; then the
        /// dictionary, owned by the caller (null when it was taken before).
        ScoreDictionary* Finish(const DOMElement* dataDictionary);

    private:
        PMMLTranslator& fTranslator;
        bool fWithEncoders;
        std::unique_ptr<BaseDictionary> fpDictionary;
        int fFields = 0;
    };

    const std::string& GetEncoding() const { return fEncoding; }
    const FunctionMap& GetFunctionMap() const { return fFunctionMap; }
    int GetNodeCounter() const { return fNodeCounter; }

    /// Adds to missing the values outside a PMML Interval (the valid values of a continuous
    /// field): below a finite left margin and above a finite right margin; a closed finite end
    /// moves outward by |x| x 1e-15 so that it stays valid. No margins at all give the one range
    /// [+inf, +inf]. A margin that is not a number throws message 260151 and adds nothing. The
    /// field and the last argument are not read.
    static void handleInterval(const ScoreDictVar* field, const DOMElement* interval, ScoreMissingValueSet* missing,
                               int unused);
    /// Adds the Interval itself, with its closure, as one missing range (the tree documents'
    /// field extension). A margin that is not a number throws message 260151.
    static void handleTreeInterval(const DOMElement* interval, ScoreMissingValueSet* missing);
    /// Adds the closed range between the two bounds of the invalid-range extensions; counter
    /// holds 1 per lower and 10 per upper bound given. False (nothing added) for counter 0;
    /// counters other than 1, 10 and 11 throw message 260272.
    bool HandleVORNMissingInterval(ScoreMissingValueSet* missing, int counter, double lower, double upper);
    /// The date-time type named by a PMML "dataType" text; DT_NONE for any other text.
    static ScoreDictVar::DateTimeType ParseDateTimeType(const XMLCh* dataType);
    /// Switches the field's usage off when the Extension has a child "UsageType" whose "value"
    /// is "disable".
    static void ParseUsageTypeExtension(const DOMElement* extension, ScoreDictVar* field);
    /// Gives an ordinal or categorical field a category encoder (numeric for a numeric field,
    /// else a string encoder with the field's trimming options; an encoder it has is kept) and
    /// encodes its categories in order. False, changing nothing, for a null field or another
    /// measure level.
    static bool SetupCatEncoder(ScoreDictVar* field);

    // --- Apply function table: names of built-in functions, their codes and classes ---
    using BaseTranslator::ToString;
    /// Enters every built-in function name with its code (71 names, 69 codes: "log10" and
    /// "lg10" share one, so do "rtrim" and "trimend"). A name already present keeps its code,
    /// so a second call changes nothing.
    void InitFunctionMap();
    /// The code of a function name, compared byte for byte (no trimming, no case folding);
    /// TF_NONE for a name the table does not hold, and for every name while it is unfilled.
    TransformationDictionary::TransformFunction GetTransFunction(const std::string& name) const;
    /// The name of a code for messages: the first of its names ("log10" for TF_LOG10, "rtrim"
    /// for TF_RTRIM); "<not defined>" for TF_NONE and any other value.
    std::string ToString(TransformationDictionary::TransformFunction code) const;
    /// The function classes; every code outside a class, TF_NONE included, answers false.
    static bool IsArithmeticFunction(TransformationDictionary::TransformFunction code);
    static bool IsMathematicsFunction(TransformationDictionary::TransformFunction code);
    static bool IsStatisticFunction(TransformationDictionary::TransformFunction code);
    static bool IsDateTimeFunction(TransformationDictionary::TransformFunction code);
    static bool IsLogicFunction(TransformationDictionary::TransformFunction code);
    static bool IsStringFunction(TransformationDictionary::TransformFunction code);
    /// Arithmetic, mathematics, statistic and date-time functions, outlier handling and the
    /// categorical imputation.
    static bool IsNumericFunction(TransformationDictionary::TransformFunction code);
    static bool IsInputNumericFunction(TransformationDictionary::TransformFunction code);
    /// The string functions and "length".
    static bool IsInputStringFunction(TransformationDictionary::TransformFunction code);
    /// The logic functions, "if", "value" and the two recasts.
    static bool IsMixInputFunction(TransformationDictionary::TransformFunction code);
    /// Every numeric and logic function, and "length".
    static bool IsOutputNumericFunction(TransformationDictionary::TransformFunction code);
    static bool IsOutputStringFunction(TransformationDictionary::TransformFunction code);
    /// "if" and "value".
    static bool IsMixOutputFunction(TransformationDictionary::TransformFunction code);
    // --- end of the Apply function table ---
    // Arrays: numeric and string lists held in the text of an Array element.
    /// The numbers of an "Array", "x-BasisRow" or "X-BasisRow" element, split at white space
    /// (blank, tab, carriage return, line feed). An Array's "n", when not empty, is the required
    /// count (0 included); a row must hold `expectedCount` numbers. Throws 260114 for a null
    /// element, 260172 for another element name, 260283 without a child node, 260284 for a
    /// text without entries, 260241 (required count, "n", entries) for a count mismatch and
    /// 260151 for an "n" that is not an integer or an entry that is not a number.
    static std::vector<double> VerifyDoubleArray(const DOMElement* array, int expectedCount);
    /// As VerifyDoubleArray; every entry must be an integer that fits an int (260151).
    static std::vector<int> VerifyIntArray(const DOMElement* array, int expectedCount);
    /// The entries of a string array: empty for a null element, else GetArrayElements with the
    /// element's "type".
    std::vector<std::string> ParseStrArray(const DOMElement* array);
    /// The entries of a string array's text in order, in the output encoding: blank-separated,
    /// a double-quoted entry may hold blanks and backslash-escaped quotes (unescaped here).
    /// With type "real" or "int" every entry is checked as a number of that kind (260151). An
    /// "n" other than 0 is the required count (260241 on a mismatch; 260151 when not an
    /// integer). Throws 260115 without a child node, 260284 for a text of white space only and
    /// 260156 (the text, "Array") for a quote left open. Makes the transcoder when there is
    /// none yet.
    std::vector<std::string> GetArrayElements(const DOMNode* array, const XMLCh* type);
    /// The first child element named "Array"; none throws 260115 ("Array",
    /// "SimpleSetPredicate").
    static DOMElement* GetArrayNode(const DOMNode* node);
    /// The UTF-8 text as a new parser text made by the transcoder (free it with delete[]);
    /// null without a transcoder.
    XMLCh* ToUTF16(const char* text) const;
    /// Whether the parser text (null reads as empty) equals the text converted by the
    /// transcoder, unit for unit; false without a transcoder or when the text cannot be
    /// converted.
    bool XStrEqualsUTF8Str(const XMLCh* x, const char* text) const;

    // --- Derived fields: the transformation dictionary and its expressions ---
    /// Reads every DerivedField below element (at any depth, in document order) into a new
    /// transformation dictionary owned by the caller; null when there is none. Resets the node
    /// counter and fills the function table first. References resolve against dataDict, then
    /// the fields read before; a field that an expression maps or normalises may gain value
    /// labels in either dictionary. The first error throws its message and discards everything
    /// read.
    TransformationDictionary* HandleTransformationDictionary(const DOMElement* element, ScoreDictionary* dataDict);
    /// As above over the DerivedFields of several elements, in order, into one dictionary (a
    /// field may use the fields of the elements before); null elements are skipped.
    TransformationDictionary* HandleTransformationDictionary(const std::vector<const DOMElement*>& elements,
                                                             ScoreDictionary* dataDict);
    /// The derived fields in scope of a model: the document's TransformationDictionary and the
    /// model element's own LocalTransformations, both (a document dictionary never hides the
    /// local fields, which may use its fields); null when neither holds a DerivedField.
    TransformationDictionary* HandleModelTransformations(const DOMElement* root, const DOMElement* modelElement,
                                                         ScoreDictionary* dataDict);
    /// Reads an OutputField of feature "transformedValue" into a new derived field owned by the
    /// caller: its name, optional optype and dataType (a continuous number without them) and its
    /// one expression, whose references resolve against fields. Errors throw as for a
    /// DerivedField.
    TransformVar* HandleOutputFieldExpression(const DOMElement* outputField, ScoreDictionary* fields);
    /// Reads a DerivedField that a model element holds without a name (a neural input's) into a
    /// new derived field owned by the caller, named as given: its optype, dataType and one
    /// expression, whose references resolve against dataDict, then derivedDict. Errors throw as
    /// for a DerivedField of the transformation dictionary.
    TransformVar* HandleUnnamedDerivedField(const DOMElement* derivedField, const std::string& name,
                                            ScoreDictionary* dataDict, ScoreDictionary* derivedDict);
    /// Reads all Value children of a DerivedField into the field's value labels (260153 for a
    /// property other than "valid", 260120 without "value", 260151 for a numeric field's text
    /// that is not a number).
    void HandleValueList(const DOMElement* derivedField, TransformVar* field);
    /// Reads a "MissingValues" Extension into the field's missing values: single values,
    /// Intervals (numeric fields only, else 260216) and the invalid-range bounds.
    void handleDerivedVarMissingValue(const DOMElement* extension, TransformVar* field);
    /// The field a FieldRef names, found in dataDict or else derivedDict (may be null); 260125
    /// when in neither. With derivedField (the FieldRef is its whole expression) the types must
    /// agree (260215) and a non-empty "mapMissingTo" becomes its missing replacement.
    std::string HandleFieldRef(const DOMElement* fieldRef, const ScoreDictionary* dataDict,
                               const ScoreDictionary* derivedDict, ScoreDictVar* derivedField);
    /// A Constant's text, its number (S for a string) and its kind (numeric, string or
    /// date-time; a date-time constant's text becomes its numeric string). 260114 for an empty
    /// element, 260151 for a number that does not parse.
    std::string HandelConstant(const DOMElement* constant, double& number, ScoreValue::ValueType& kind);
    /// A new value of the Constant, owned by the caller: a string, a date-time value of value
    /// kind 2, or a number.
    ScoreValue* HandelConstant(const DOMElement* constant);
    /// Reads an Apply element into a function-tree node: the node, appended to parent when
    /// one is given, else handed to the caller. Children are read and checked before the node
    /// itself; nesting deeper than kMaxApplyDepth throws 260221 ("Apply").
    FunctionTree* HandleApply(const DOMElement* apply, const ScoreDictVar* derivedField, FunctionTree* parent,
                              const ScoreDictionary* dataDict, const ScoreDictionary* derivedDict);
    /// Appends a field leaf (next node identifier, the parameter name, the constant flag, the
    /// missing replacement taken over when given) after parent's other children.
    void SetLeafNodeStats(const std::string& name, FunctionTree* parent, int position, bool isConstant,
                          ScoreValue* missingValue);
    /// The argument checks of an Apply node: counts (260173), field-reference-only functions
    /// (260174, 260215, 260245) and the kind of every numeric or string argument.
    void VerifyApplyFunction(const std::vector<std::string>& names, const std::vector<int>& kinds,
                             const ScoreDictionary* dataDict, const ScoreDictionary* derivedDict,
                             TransformationDictionary::TransformFunction function,
                             const std::vector<TransformationDictionary::TransformFunction>& childFunctions,
                             const ScoreDictVar* derivedField);
    /// Whether a nested function's result fits its parent; 260243 when not.
    void VerifyParentAndChildFunction(TransformationDictionary::TransformFunction parent,
                                      TransformationDictionary::TransformFunction child);
    /// Whether a field or constant argument has the kind the function expects; 260245 when not.
    void VerifyOneElem(TransformationDictionary::TransformFunction function, bool expectNumeric, bool isConstant,
                       const std::string& name, const ScoreDictionary* dataDict, const ScoreDictionary* derivedDict);
    /// Reads a Discretize expression into the derived field (a TransformVar): bins in document
    /// order, labels, recode settings. Returns the input field's name.
    std::string HandleDiscritize(const DOMElement* discretize, ScoreDictVar* derivedField, ScoreDictionary* dataDict,
                                 ScoreDictionary* derivedDict);
    /// A new interval of a Discretize bin, owned by the caller; binIndex counts the bins
    /// recorded before it.
    ScoreValueRange* HandleDiscretizeBinInterVal(const DOMElement* interval, int binIndex);
    /// The ends an Interval's "closure" includes: "closedClosed" both, "closedOpen" the left,
    /// "openClosed" the right, "openOpen" neither. False, with both ends open, when the
    /// attribute is absent; any other text is 260153. Every reader of a Discretize bin takes
    /// the closure from here.
    bool ReadIntervalClosure(const DOMElement* interval, bool& leftClosed, bool& rightClosed) const;
    /// Reads a MapValues expression (its InlineTable, extensions and recode attributes) into
    /// the derived field. Returns the input field's name.
    std::string HandleMapValues(const DOMElement* mapValues, ScoreDictVar* derivedField, ScoreDictionary* dataDict,
                                ScoreDictionary* derivedDict);
    /// Reads a NormContinuous expression (points in ascending order of "orig", segments,
    /// outliers, missing replacement). Returns the input field's name. Two points at one "orig"
    /// raise 260157 with the input field's name.
    std::string HandleNormContinuous(const DOMElement* normContinuous, ScoreDictVar* derivedField,
                                     ScoreDictionary* dataDict, ScoreDictionary* derivedDict);
    /// The LinearNorm points (orig, norm) of a NormContinuous over field, put in ascending
    /// order of orig as PMML defines the line through them (a list written in another order is
    /// the same line); two points at one orig make no line and raise 260157 with the field's
    /// name. Every reader of NormContinuous orders its points through this.
    static void OrderLinearNormPoints(std::vector<std::pair<double, double>>& points, const std::string& field);
    /// Reads a NormDiscrete expression: the pair ("value" in the input field's type, 1), the
    /// default 0 and the missing replacement. Returns the input field's name.
    std::string HandleNormDiscrete(const DOMElement* normDiscrete, ScoreDictVar* derivedField,
                                   ScoreDictionary* dataDict, ScoreDictionary* derivedDict);
    /// The field-wide recode extensions of a derived field ("recodeElseCopy",
    /// "recodeMissingCopy", "mapSysmisTo", "recodeMissingSysmis"); other names change nothing.
    /// Conflicting settings throw 260216, "recodeMissingSysmis" on a field that is not numeric
    /// 260244.
    void HandleVORNExtensions(const DOMElement* extension, ScoreDictVar* derivedField);
    /// The deepest nesting of Apply elements that is read; a deeper one is refused, so that a
    /// hostile document cannot exhaust the stack of the reader or of the evaluation.
    static constexpr int kMaxApplyDepth = 256;
    // --- end of the derived fields ---

    // --- Output fields and targets ---
    /// Reads every "ResultField" below node (at any depth, in document order) into a new result
    /// dictionary of ResultVars owned by the caller; null when there is none (or node is
    /// null). A second field of a name already read is dropped: the first keeps the name.
    /// Throws 260120 without "name" or "feature", 260285 for an empty name, 260152 for an
    /// unknown optype and 260153 for an unknown feature, discarding everything read. Makes the
    /// transcoder when there is none yet.
    ScoreDictionary* ParseResultDictionary(const DOMNode* node);
    /// Reads the "Target" children of targets onto the fields of dictionary: a continuous
    /// target's default value, a categorical or ordinal target's value labels and prior
    /// probabilities. "optype" is optional: without it the field's own level applies; given, it
    /// must equal that level. True when every Target was read or targets is null; false at the first
    /// failed check, keeping what was stored before it (the message goes to the trace only).
    /// Exceptions other than VlmException pass through.
    bool HandleTargets(const DOMElement* targets, ScoreDictionary* dictionary);
    /// The PMML optype name of a measure level: "continuous", "ordinal", "categorical"; the
    /// empty text for any other level.
    static std::string ToString(ScoreDictVar::MeasureLevel level);
    /// An int would otherwise go to the parser-text overload (0 as a null text) or fail
    /// obscurely: a measure level held in an int is cast to ScoreDictVar::MeasureLevel.
    static std::string ToString(int level) = delete;
    // --- end of the output fields and targets ---

    // --- Splits and predicates ---
    /// A new SimplePredicate, owned by the caller, from a "SimplePredicate" element: its field
    /// ("field", 260120 when absent) is found in dataDict, else derivedDict (may be null;
    /// 260125 when in neither). The split is discrete for categorical fields, string ordinal
    /// fields and, with ordinalAsScale off, numeric ordinal fields; a scale split otherwise.
    /// The value text, the missing flag and the operator are set in that order. Split failures
    /// throw their messages; nothing is returned on failure.
    SimplePredicate* ParsePredicate(const DOMNode* node, ScoreDictionary* dataDict,
                                          ScoreDictionary* derivedDict, bool ordinalAsScale);
    /// A new SetPredicate from a "SimpleSetPredicate" element, with its split, array data and
    /// operator; null (nothing read past the field) when the field is neither categorical nor
    /// ordinal. Field and split failures throw as for ParsePredicate.
    SetPredicate* ParseSetPredicate(const DOMNode* node, ScoreDictionary* dataDict,
                                          ScoreDictionary* derivedDict);
    /// The predicate of a "CompoundPredicate" element, owned by the caller: a CompoundPredicate
    /// of the kept members in document order; a single kept member itself; with none, a
    /// TruePredicate for an "and" that held "True", a FalsePredicate for an "or" that held
    /// "False", else null. "True" members of an "and" and "False" members of an "or" are not
    /// kept. An unknown or absent "booleanOperator" throws 260153; a set predicate on a field
    /// that is neither categorical nor ordinal throws 260282; nesting deeper than
    /// kMaxApplyDepth throws 260221 ("CompoundPredicate"). A failing member fails the whole.
    ScorePredicate* ParseCompoundPredicate(const DOMNode* node, ScoreDictionary* dataDict,
                                                 ScoreDictionary* derivedDict, bool ordinalAsScale);

    /// A new split of a "SimplePredicate" over a categorical or ordinal field: category values
    /// (their codes when the field has an encoder) leading to child 0. Returns the operator and
    /// value texts (UTF-8) and whether the predicate tests for missing values, in which case
    /// missing values lead to child 0. Any other node selects nothing, or every category of an
    /// ordinal field.
    DiscreteSplit* HandleNodeDiscreteSplit(const DOMNode* node, ScoreDictVar* field, std::string& op,
                                                 bool& valueIsMissing, std::string& value);
    /// As HandleNodeDiscreteSplit for a scale split of ranges; any other node gives the one
    /// range over the whole line.
    ScaleSplit* HandleNodeScaleSplit(const DOMNode* node, ScoreDictVar* field, std::string& op,
                                           bool& valueIsMissing, std::string& value);
    /// A new split of a "SimpleSetPredicate" over a categorical or ordinal field: the listed
    /// categories ("isIn") or the others ("isNotIn"). Returns the operator text and appends
    /// the array data (codes or numbers, as the field's storage and encoder give). A field
    /// declared without categories learns the listed ones, and an untyped array whose first
    /// entry is no number turns such a numeric field into a string field; both stay after a
    /// failure.
    DiscreteSplit* HandleArrayDiscreteSplit(const DOMNode* node, ScoreDictVar* field, std::string& op,
                                            std::vector<double>& arrayData);
    /// Adds one category value leading to child: its code when the field has an encoder, else
    /// the value itself. A field declared without categories learns a value it does not know.
    /// Throws 260119 for a null value, 260126 for a field without categories and 260291 for a
    /// value the field cannot take.
    void SetDiscreteSplitValue(ScoreDictVar* field, DiscreteSplit* split, const XMLCh* value, int child);
    /// The categories an ordinal comparison selects: 0 one category (first == last), 1 the
    /// range first..last (possibly empty), 2 all but first. Throws 260120 without "value" or
    /// "operator", 260126 for a field without categories, 260153 for a value that is not a
    /// category or an operator that is not a comparison.
    int HandleOrdinalVariable(const DOMElement* element, const ScoreDictVar* field, int& first, int& last);
    /// The value as a number (260151 when it is none) and the bounds the operator sets on it
    /// (the others stay infinite); closed tells whether the set bounds belong to the range.
    /// Throws 260303 for an operator that is not a comparison.
    double GetScaleSplitValue(const XMLCh* value, const XMLCh* op, double& lower, double& upper, bool& closed) const;
    /// The index of the first category equal to the text (by number on a numeric field, else
    /// by text), -1 when none is. Throws 260126 for a field without categories.
    static int GetIndexOfOrdinalValue(const std::string& text, const ScoreDictVar* field);
    /// The field's categories, in declared order, that the list does not name (each entry
    /// takes away one category); numeric categories come back in their shortest exact text.
    /// Throws 260126 for a field without categories and 260158 for an entry that is not one.
    static std::vector<std::string> Remove(const ScoreDictVar* field, const std::vector<std::string>& list);
    /// Whether the text is one of the field's categories (by number on a numeric field, else
    /// by exact text); false for a null field. Throws 260126 for a field without categories.
    static bool IsValidScoreValue(const ScoreDictVar* field, const std::string& text);
    // --- end of the splits and predicates ---

protected:
    /// The decimal text of the node counter, which then grows by one.
    std::string TakeNodeId() { return std::to_string(fNodeCounter++); }

    FunctionMap fFunctionMap;
    std::string fEncoding;
    int fNodeCounter = 0;
    // How deep the Apply being read is nested below its derived field.
    int fApplyDepth = 0;
    // How deep the CompoundPredicate being read is nested; the outermost one is level 1.
    int fCompoundDepth = 0;
};

} // namespace AkVelmoraScore_820

#endif
