/*
 * Builds a BayesNetModel from the DOM tree of a document. ParseFromTree runs the steps and passes
 * a Parse between them: dictionaries and cut points, then the mining schema with predictors,
 * target and derived-to-data links, then arcs and conditional tables. CheckFieldName turns linked
 * derived names into data field names, so that arcs, parents and tables share one set of node
 * names. The category texts in table rows become codes, which must be the ones the model's
 * encoders give when scoring.
 */
#include "bneval/BayesNetTranslator.h"

#include "bneval/BayesNetModel.h"
#include "nbeval/MarginText.h"
#include "nbeval/TranslatorHelpers.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/ScoringLog.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/VersionInfo.h"
#include "pmmlcore/VlmMessageIds.h"

#include <xercesc/dom/DOM.hpp>

#include <cerrno>
#include <cstdlib>
#include <locale>
#include <memory>
#include <sstream>

namespace AkVelmoraScore_820 {

using namespace PMMLModelTags;
using namespace VlmMessageId;

namespace {

namespace Tag {
// Used when the document has no application element or its version is empty.
constexpr const char* kDefaultVersion = "3.1";
constexpr const char* kOnlyOneTarget = "Only one target is allowed.";
} // namespace Tag

constexpr char kSeparator = ';';
constexpr char kEscape = '\\';

ScoringLog* Trace() { return ScoringLog::GetInstance(); }

using DOMElement = BaseTranslator::DOMElement;

// False for null, so callers can pass the first child straight in; they then report an absent
// element with an empty tag name.
bool HasTag(const DOMElement* element, const char* tag) {
    return element != nullptr && BaseTranslator::IsEqual(element->getTagName(), tag);
}

// The bin a binned parent's row key names: the text's leading decimal integer, 0 when it does
// not begin with one (the writer puts the bin's label after it, "1 mid"); -1 when that is no bin
// of the parent (below 0, past the last bin, beyond every int), whose row scoring could never
// reach.
int BinNumber(const std::string& text, int bins) {
    // strtol reports an overflow through errno but does not clear it on success, so an old ERANGE
    // would reject a good number.
    errno = 0;
    const long bin = std::strtol(text.c_str(), nullptr, 10);
    // The comparison is made on the long before the cast, which could otherwise cut off high
    // digits. With 3 bins "2 high" gives 2, "mid" gives 0, and "3" and "-1" give -1.
    if (errno == ERANGE || bin < 0 || bin >= bins) return -1;
    return static_cast<int>(bin);
}

} // namespace

// What the steps of one ParseFromTree call share. The pointers own nothing: ParseFromTree holds
// the model, and the model is given both dictionaries.
struct BayesNetTranslator::Parse {
    BayesNetModel* model = nullptr;
    ScoreDictionary* dictionary = nullptr;
    TransformationDictionary* derived = nullptr;
    std::vector<std::string> predictors;
    std::string target;
    // Keyed by derived name, like binsAtCuts; a data field reaches its entry through the model's
    // GetDerivedField.
    CutPoints cutPoints;
    BinsAtCuts binsAtCuts;
    // Keeps a second conditional tables element from adding the predictors and encoders again.
    bool predictorsSet = false;
};

// The order matters: the mining schema checks its names against both dictionaries, and arcs and
// tables need the derived-to-data links it sets. The model stays in a unique_ptr until the end, so
// an exception on the way destroys it.
ScoreModel* BayesNetTranslator::ParseFromTree(DOMDocument* document, const std::string& encoding) {
    Trace()->TraceText(1, "Enter:%s", "ParseFromTree");
    CreateTranscoder(encoding);
    if (document == nullptr) RaiseMessage(kMissingNode, XML_ELE_DATADICTIONARY);
    Parse parse;

    std::string version = Tag::kDefaultVersion;
    DOMNodeList* applications = GetElementsByTagName(document, XML_ELE_APPLICATION);
    if (applications->getLength() > 0) {
        const std::string text =
            ToString(GetAttribute(static_cast<DOMElement*>(applications->item(0)), XML_ATT_VERSION));
        if (!text.empty()) version = text;
    }
    std::unique_ptr<BayesNetModel> model(new BayesNetModel());
    parse.model = model.get();
    model->SetVersionInfo(new VersionInfo(version));

    DOMElement* root = document->getDocumentElement();
    ParseSettings(parse, GetChildByTag(root, XML_ELE_MININGBUILDTASK));

    DOMElement* dataDictionary = GetChildByTagForced(root, XML_ELE_DATADICTIONARY);
    parse.dictionary = ParseDictionary(dataDictionary, false);
    model->SetScoreDictionary(parse.dictionary);

    if (DOMElement* transformations = GetChildByTag(root, XML_ELE_TRANSFORMATION)) {
        std::unique_ptr<TransformationDictionary> derived(
            HandleTransformationDictionary(transformations, parse.dictionary));
        if (derived) {
            derived->SetUpDerivedCaseRecord();
            // The raw pointer is taken before release() empties the unique_ptr; later steps use it
            // to look up derived names.
            parse.derived = derived.get();
            model->SetTransformationScoreDictionary(derived.release());
        }
        // Raises when the element holds no derived field, so a document may leave out the
        // transformations but not give empty ones.
        ParseDiscretize(transformations, parse.cutPoints, &parse.binsAtCuts);
    }

    DOMNodeList* models = GetElementsByTagName(document, XML_ELE_BNMODEL);
    if (models->getLength() == 0) RaiseMessage(kMissingElementIn, XML_ELE_BNMODEL, XML_ELE_PMML);
    // Further model elements in the document are not read.
    auto* modelElement = static_cast<DOMElement*>(models->item(0));

    parse.target = HandleMiningSchema(parse, GetChildByTagForced(modelElement, XML_ELE_MININGSCHEMA));
    const ScoreDictVar* targetVar = parse.target.empty() ? nullptr : parse.dictionary->GetVar(parse.target);
    // Stays 0 without a target, which the check after the loop rejects.
    const int targetCategories = targetVar == nullptr ? 0 : targetVar->GetNumberOfCats();

    bool arcsSeen = false;
    bool tablesSeen = false;
    // Arcs and tables may come in either order, as neither step reads what the other stored. Other
    // children, the mining schema among them, are passed over.
    for (DOMElement* child = GetFirstChildElt(modelElement); child != nullptr; child = GetNextSiblingElt(child)) {
        if (HasTag(child, XML_ELE_LINKSOURCE)) {
            ReadLinkSource(parse, child);
            arcsSeen = true;
        } else if (HasTag(child, XML_ELE_CONDITIONALTABLES)) {
            ReadConditionalTables(parse, child);
            tablesSeen = true;
        }
    }
    // Comes after the loop, so a fault inside an arc row or a table is reported first with its own
    // message.
    if (targetCategories < 1 || !arcsSeen || !tablesSeen) {
        RaiseMessage(kRequireOneOfThree, XML_ELE_MININGSCHEMA, XML_ELE_LINKSOURCE, XML_ELE_CONDITIONALTABLES);
    }
    Trace()->TraceText(1, "Exit:%s", "ParseFromTree");
    return model.release();
}

// Walks down the optional settings. If an element on the path is absent the model keeps its
// method, 0 by default; a method text that matches neither name also gives 0.
void BayesNetTranslator::ParseSettings(Parse& parse, DOMElement* buildTask) {
    DOMElement* extension = buildTask == nullptr ? nullptr : GetChildByTag(buildTask, XML_ELE_EXTENSION);
    DOMElement* settings = extension == nullptr ? nullptr : GetChildByTag(extension, XML_ELE_BAYESNETSETTINGS);
    DOMElement* learning = settings == nullptr ? nullptr : GetChildByTag(settings, XML_ELE_PARAMETERLEARNING);
    if (learning == nullptr) return;
    const std::string method = ToString(GetAttribute(learning, XML_ATT_METHOD));
    parse.model->SetParamLearnMethod(method == XML_VAL_ADJUSTEDBAYES ? 1 : method == XML_VAL_BAYESMETHOD ? 2 : 0);
}

// Turns adjoining intervals into cut points: bins up to 10, from 10 to 20 and from 20 on give the
// cuts 10 and 20. The margin between two bins is written twice, as the right end of one and the
// left end of the next, and both must agree.
int BayesNetTranslator::ParseDiscretize(DOMElement* transformations, CutPoints& cutPoints, BinsAtCuts* binsAtCuts) {
    DOMNodeList* fields = GetElementsByTagName(transformations, XML_ELE_DERIVEDFIELD);
    const int count = static_cast<int>(fields->getLength());
    if (count == 0) RaiseMessage(kMissingElementIn, XML_ELE_DERIVEDFIELD, XML_ELE_TRANSFORMATION);
    // Converted once for the hasAttribute calls on the intervals; the array form of unique_ptr
    // frees it with delete[], also when a fault throws.
    const std::unique_ptr<XMLCh[]> leftName(ToUTF16(XML_ATT_INTERVAL_LEFTMARGIN));
    for (int f = 0; f < count; ++f) {
        auto* field = static_cast<DOMElement*>(fields->item(static_cast<XMLSize_t>(f)));
        const std::string name = ToString(GetAttributeForced(field, XML_ATT_DATAFIELD_NAME));
        DOMElement* discretize = GetFirstChildElt(field);
        if (!HasTag(discretize, XML_ELE_DISCRETIZE)) {
            RaiseMessage(kInvalidNodeExpect, discretize == nullptr ? std::string() : ToString(discretize->getTagName()),
                         XML_ELE_DISCRETIZE, XML_ELE_DERIVEDFIELD);
        }
        std::vector<double> cuts;
        std::vector<int> binAtCut;
        // Carried from one bin to the next, because who holds a cut depends on the closures on
        // both sides of it.
        bool lowerHoldsCut = true; // the right end of the bin read last
        double lastLeft = NumericValue::GetSysmisValue();
        double lastRight = NumericValue::GetSysmisValue();
        int j = 0;
        for (DOMElement* bin = GetFirstChildElt(discretize); bin != nullptr; bin = GetNextSiblingElt(bin), ++j) {
            if (!HasTag(bin, XML_ELE_DISCRETIZEBIN)) {
                RaiseMessage(kInvalidNodeExpect, ToString(bin->getTagName()), XML_ELE_DISCRETIZEBIN,
                             XML_ELE_DISCRETIZE);
            }
            DOMElement* interval = GetFirstChildElt(bin);
            if (!HasTag(interval, XML_ELE_INTERVAL)) {
                RaiseMessage(kInvalidNodeExpect, interval == nullptr ? std::string() : ToString(interval->getTagName()),
                             XML_ELE_INTERVAL, XML_ELE_DISCRETIZEBIN);
            }
            // A bin without a closure keeps a value on its cut points in the lower bin.
            bool leftClosed = false;
            bool rightClosed = true;
            const bool hasClosure = ReadIntervalClosure(interval, leftClosed, rightClosed);
            if (!hasClosure) rightClosed = true;
            // The first bin has no lower neighbour, so n bins give n - 1 cuts and its left margin
            // is not read.
            if (j >= 1) {
                // Must run before the cut is added: cuts.size() is then the index of this cut, 0
                // between the first two bins. An upper bin without a closure gives the cut to the
                // lower bin, whatever that one's closure says.
                binAtCut.push_back(
                    EncoderCore::BinAtCut(static_cast<int>(cuts.size()), lowerHoldsCut || !hasClosure, leftClosed));
                if (leftName && interval->hasAttribute(leftName.get())) {
                    lastLeft = VerifyDouble(GetAttribute(interval, XML_ATT_INTERVAL_LEFTMARGIN));
                }
                // The comparison is exact, so a bin ending at 10 followed by one starting at 10.5
                // is rejected as a gap.
                if (lastLeft != lastRight) {
                    RaiseMessage(kValueMismatch, MarginText::Truncated(lastLeft), XML_ATT_INTERVAL_LEFTMARGIN,
                                 MarginText::Truncated(lastRight), XML_ATT_INTERVAL_RIGHTMARGIN, XML_ELE_INTERVAL);
                }
                cuts.push_back(lastLeft);
            }
            // Set after the cut was handled, since this end belongs to the cut with the next bin.
            lowerHoldsCut = rightClosed;
            const std::string right = ToString(GetAttribute(interval, XML_ATT_INTERVAL_RIGHTMARGIN));
            if (!right.empty()) lastRight = VerifyDouble(right);
        }
        // A single bin has no cut and is rejected here, as is a Discretize without bins.
        if (cuts.empty()) RaiseMessage(kBadCutpoints, XML_ELE_DISCRETIZE);
        cutPoints[name] = cuts;
        if (binsAtCuts != nullptr) (*binsAtCuts)[name] = binAtCut;
    }
    return count;
}

// Gives the fields their roles and collects the predictors in document order, which later becomes
// the order of the encoders. A field with another usage gets no role, but its name must still be
// in the data dictionary. An Extension directly below the schema can add derived predictors when
// there is a transformation dictionary.
std::string BayesNetTranslator::HandleMiningSchema(Parse& parse, DOMElement* schema) {
    std::string target;
    for (DOMElement* child = GetFirstChildElt(schema); child != nullptr; child = GetNextSiblingElt(child)) {
        if (!HasTag(child, XML_ELE_EXTENSION)) {
            const std::string name = ToString(GetAttributeForced(child, XML_ATT_DATAFIELD_NAME));
            const std::string usage = ToString(GetAttribute(child, XML_ATT_MININGFIELD_USAGETYPE));
            ScoreDictVar* var = parse.dictionary->GetVar(name);
            if (var == nullptr) RaiseMessage(kMissingVariable, name, XML_ELE_DATADICTIONARY);
            if (usage.empty() || usage == XML_ATT_MF_FUT_ACTIVE) {
                parse.model->SetVarRole(name, ScoreModel::kRolePredictor);
                parse.predictors.push_back(name);
            } else if (usage == XML_ATT_MF_FUT_PREDICTED) {
                // An earlier predicted field has already set target, so a second one ends the
                // parse.
                if (!target.empty()) {
                    throw VlmException(kOnlyOneTargetCode, Tag::kOnlyOneTarget, &gErrorFormater);
                }
                target = name;
                parse.model->SetVarRole(name, ScoreModel::kRoleTarget);
                parse.model->SetTargetVar(var);
            }
            // An Extension inside a field can name the derived field that goes with it.
            // ReadConditionalTables later follows this link from a continuous field to its cut
            // points.
            for (DOMElement* extension = GetFirstChildElt(child); extension != nullptr;
                 extension = GetNextSiblingElt(extension)) {
                if (!HasTag(extension, XML_ELE_EXTENSION)) continue;
                DOMElement* ref = GetFirstChildElt(extension);
                if (!HasTag(ref, XML_ELE_DERIVEDFIELDREF)) continue;
                const std::string derivedName = ToString(GetAttribute(ref, XML_ATT_DATAFIELD_NAME));
                if (parse.derived == nullptr || parse.derived->GetVar(derivedName) == nullptr) {
                    RaiseMessage(kMissingVariable, derivedName, XML_ELE_TRANSFORMATION);
                }
                parse.model->SetDerivedToDataField(derivedName, name);
            }
            continue;
        }
        if (parse.derived != nullptr) {
            TranslatorHelpers::ReadDerivedFieldsExtension(*this, child, *parse.derived, parse.predictors);
        }
    }
    return target;
}

// Gives the data field name that stands for a node. The data dictionary is asked first, so a name
// in both is taken as it is. A derived name without a link to a data field gives an empty string,
// which is why later code tests for empty names before asking the dictionary.
std::string BayesNetTranslator::CheckFieldName(Parse& parse, const std::string& name) {
    if (parse.dictionary->GetVar(name) != nullptr) return name;
    if (parse.derived != nullptr && parse.derived->GetVar(name) != nullptr) return parse.model->GetDataField(name);
    RaiseMessage(kMissingVariableInEither, name, XML_ELE_DATADICTIONARY, XML_ELE_TRANSFORMATION);
}

// Reads rows of source, destination and flag, in the form "age; risk; flag". The names element
// must come first, but its text is not used.
void BayesNetTranslator::ReadLinkSource(Parse& parse, DOMElement* linkSource) {
    DOMElement* names = GetFirstChildElt(linkSource);
    if (!HasTag(names, XML_ELE_NAMES)) {
        RaiseMessage(kInvalidNodeExpect, names == nullptr ? std::string() : ToString(names->getTagName()),
                     XML_ELE_NAMES, XML_ELE_LINKSOURCE);
    }
    std::vector<std::string> items;
    for (DOMElement* row = GetNextSiblingElt(names); row != nullptr; row = GetNextSiblingElt(row)) {
        if (!HasTag(row, XML_ELE_ROW))
            RaiseMessage(kInvalidNodeExpect, ToString(row->getTagName()), XML_ELE_ROW, XML_ELE_NAMES);
        const std::string text = ToString(row->getTextContent());
        // An escaped separator stays inside its name, so "a\;b; c; flag" still has three items.
        if (!SplitString(items, text, kSeparator, kEscape) || items.size() != 3) {
            RaiseMessage(kInvalidContent, text, XML_ELE_ROW);
        }
        const std::string& source = items[0];
        // The first item has no separator before it, so a blank at its start would count as part
        // of the name.
        const std::string destination = TrimFirstBlank(items[1]);
        const std::string flag = TrimFirstBlank(items[2]);
        if (destination == source) RaiseMessage(kSourceIsDestination, source, XML_ELE_ROW);
        // Rows with another flag are checked for their form but add no arc, and their names are
        // not looked up.
        if (flag != XML_VAL_YES) continue;
        const std::string from = CheckFieldName(parse, source);
        const std::string to = CheckFieldName(parse, destination);
        BayesNetModel::ArcTable& arcs = parse.model->GetLinkSource();
        // Stored from both ends: for age to risk, age lists risk with 0 and risk lists age with 1.
        // GetChildren can then read a node's children from that node's own entry.
        arcs[from][to] = 0;
        arcs[to][from] = 1;
    }
}

IVlmEncoder* BayesNetTranslator::SetupCatEncoder(const ScoreDictVar* var) {
    return TranslatorHelpers::CategoryEncoderOf<IVlmEncoder, VlmCatNumericEncoder, VlmCatStringEncoder>(
        var, [](IVlmEncoder& encoder, int code, const std::string& label) { encoder.SetValueLabel(code, label); });
}

// Turns a parent's text in a row into the code its encoder would give. Labels are tried first, by
// exact text; then a continuous field is read as a bin number and another field is compared with
// its categories. The parent must have an encoder, so the encoders have to be set up before rows
// are read.
int BayesNetTranslator::ParentValueIndex(Parse& parse, const std::string& parent, const std::string& text) {
    const IVlmEncoder* encoder = parse.model->GetEncoder(parent);
    if (encoder == nullptr) RaiseMessage(kMissingEncoderInfo, parent);
    // The binning encoder answers null here, so continuous parents go straight on to the bin
    // number.
    if (const std::vector<std::string>* labels = encoder->GetValueLabels()) {
        for (size_t i = 0; i < labels->size(); ++i) {
            if ((*labels)[i] == text) return static_cast<int>(i);
        }
    }
    const ScoreDictVar* var = parent.empty() ? nullptr : parse.dictionary->GetVar(parent);
    if (var != nullptr && var->GetMLevel() == ScoreDictVar::CONTINUOUS) {
        const int bin = BinNumber(text, encoder->GetNumberOfCategories());
        if (bin < 0) RaiseMessage(kValueNotInValueList, text, parent);
        return bin;
    }
    if (var != nullptr) {
        const double number = Str2Double(text);
        for (int i = 0; i < encoder->GetNumberOfCategories(); ++i) {
            if (encoder->GetEncoderType() == 3 && encoder->Decode(i) == text) return i;
            // Lets another spelling of a numeric category match: "1.0" differs from the label "1",
            // but both are the number 1.
            if (encoder->DecodeNum(i) == number) return i;
        }
    }
    // A categorical parent (or a derived one, which the data dictionary does not hold) whose
    // text names none of its categories.
    RaiseMessage(kValueNotInValueList, text, parent);
}

// Sets up predictors and encoders once, then stores each table under its node. With two parents,
// the names "age; income; low; high" give the parents age and income, and a row "1 mid; yes; 0.3;
// 0.7" gives the key {1, code of yes} and the values 0.3, 0.7 and totalN.
void BayesNetTranslator::ReadConditionalTables(Parse& parse, DOMElement* tables) {
    BayesNetModel* model = parse.model;
    if (!parse.predictorsSet) {
        parse.predictorsSet = true;
        for (const std::string& name : parse.predictors) {
            const ScoreDictVar* var = parse.dictionary->GetVar(name);
            if (var == nullptr && parse.derived != nullptr) {
                var = parse.derived->GetVar(name);
                // At least one predictor exists only as a derived field, so scoring has to obtain
                // derived values.
                if (var != nullptr) model->SetNeedDerivedPredictor(true);
            }
            if (var == nullptr)
                RaiseMessage(kMissingVariableInEither, name, XML_ELE_DATADICTIONARY, XML_ELE_TRANSFORMATION);
            model->AddPredictorVar(name, var);
            if (var->GetMLevel() == ScoreDictVar::CONTINUOUS) {
                // The cuts are stored under the derived name, so a continuous predictor without a
                // linked, discretized field is rejected.
                const auto cuts = parse.cutPoints.find(model->GetDerivedField(name));
                if (cuts == parse.cutPoints.end()) RaiseMessage(kBadBinning, name, XML_ELE_TRANSFORMATION);
                const auto bins = parse.binsAtCuts.find(cuts->first);
                model->AddEncoder(bins == parse.binsAtCuts.end() ? new VlmBinningEncoder(cuts->second)
                                                                 : new VlmBinningEncoder(cuts->second, bins->second));
            } else {
                model->AddEncoder(SetupCatEncoder(var));
            }
        }
        // Must come after the predictors' encoders: GetEncoder finds the target's as the last one,
        // and a place further forward would shift the others against their predictors.
        if (const ScoreDictVar* target = model->GetTargetVar()) model->AddEncoder(SetupCatEncoder(target));
    }

    std::vector<std::string> items;
    for (DOMElement* table = GetFirstChildElt(tables); table != nullptr; table = GetNextSiblingElt(table)) {
        if (HasTag(table, XML_ELE_EXTENSION)) continue;
        if (!HasTag(table, XML_ELE_CONDITIONALTABLE)) {
            RaiseMessage(kInvalidNodeExpect, ToString(table->getTagName()), XML_ELE_CONDITIONALTABLE,
                         XML_ELE_CONDITIONALTABLES);
        }
        const std::string node = CheckFieldName(parse, ToString(GetAttributeForced(table, XML_ATT_FIELDNAME)));
        const int parentCount = VerifyInt(GetAttribute(table, XML_ATT_PARENTNUMBER));
        DOMElement* names = GetFirstChildElt(table);
        if (!HasTag(names, XML_ELE_NAMES)) {
            RaiseMessage(kInvalidNodeExpect, names == nullptr ? std::string() : ToString(names->getTagName()),
                         XML_ELE_NAMES, XML_ELE_CONDITIONALTABLE);
        }
        struct Row {
            std::string text;
            int totalN;
        };
        // Rows are collected with their tags and totalN checked before this table changes anything
        // in the model.
        std::vector<Row> rows;
        for (DOMElement* row = GetNextSiblingElt(names); row != nullptr; row = GetNextSiblingElt(row)) {
            if (!HasTag(row, XML_ELE_ROW))
                RaiseMessage(kInvalidNodeExpect, ToString(row->getTagName()), XML_ELE_ROW, XML_ELE_NAMES);
            rows.push_back({ToString(row->getTextContent()), VerifyInt(GetAttribute(row, XML_ATT_TOTALN))});
        }

        const std::string namesText = ToString(names->getTextContent());
        SplitString(items, namesText, kSeparator, kEscape);
        // Every parent the rows key on must be named.
        if (parentCount < 0 || items.size() < static_cast<size_t>(parentCount)) {
            RaiseMessage(kInvalidContent, namesText, XML_ELE_NAMES);
        }
        std::vector<std::string> parents;
        // Names after the first parentCount are not used; the probabilities are taken by position.
        for (int l = 0; l < parentCount; ++l) {
            parents.push_back(CheckFieldName(parse, l == 0 ? items[0] : TrimFirstBlank(items[static_cast<size_t>(l)])));
        }
        model->GetParentsTable()[node] = parents;
        BayesNetModel::CPTable& cpt = model->GetCPT()[node];
        // A later table for the same node replaces the rows of an earlier one, just as its parents
        // were replaced above.
        cpt.clear();

        // The node's number of categories, which every row must list a probability for.
        int categories = -1;
        if (const IVlmEncoder* encoder = model->GetEncoder(node)) {
            categories = encoder->GetNumberOfCategories();
        } else if (const ScoreDictVar* var = node.empty() ? nullptr : parse.dictionary->GetVar(node)) {
            categories = var->GetNumberOfCats();
        }
        for (const Row& row : rows) {
            SplitString(items, row.text, kSeparator, kEscape);
            std::vector<double> values;
            // The first parentCount items are the parents' values, and the probabilities follow
            // them.
            for (size_t k = static_cast<size_t>(parentCount); k < items.size(); ++k) {
                values.push_back(Str2Double(k == 0 ? items[k] : TrimFirstBlank(items[k])));
            }
            // Counted before totalN is added, so a node with 3 categories needs exactly 3 values
            // here.
            if (categories >= 0 && values.size() != static_cast<size_t>(categories)) {
                RaiseMessage(kInvalidContent, row.text, XML_ELE_ROW);
            }
            // Without parents the key stays empty, and ComputeLocalScore takes the table's first
            // row.
            std::vector<int> key(static_cast<size_t>(parentCount), 0);
            for (int l = 0; l < parentCount && static_cast<size_t>(l) < items.size(); ++l) {
                const std::string text = l == 0 ? items[0] : TrimFirstBlank(items[static_cast<size_t>(l)]);
                key[static_cast<size_t>(l)] = ParentValueIndex(parse, parents[static_cast<size_t>(l)], text);
            }
            // Must stay the last entry: ComputeLocalScore treats the row's size less one as the
            // number of probabilities.
            values.push_back(row.totalN);
            // A later row with the same parent codes replaces the earlier one.
            cpt[key] = values;
        }
    }
}

// Cuts a working copy at the separators and removes escapes on the way: "a\;b;c" gives "a;b" and
// "c". Empty items between two separators are kept, and an empty text gives no items.
bool BayesNetTranslator::SplitString(std::vector<std::string>& items, const std::string& text, char separator,
                                     char escape) {
    items.clear();
    std::string copy = text;
    bool ok = true;
    size_t start = 0;
    for (size_t i = 0; i < copy.size(); ++i) {
        const char c = copy[i];
        if (c == escape) {
            // The test for the end comes first, so the character after the escape is read only
            // where there is one.
            if (i + 1 == copy.size() || (copy[i + 1] != escape && copy[i + 1] != separator)) {
                ok = false;
                break;
            }
            // The escaped character moves to position i and the loop steps past it, so it is not
            // taken for a separator or another escape.
            copy.erase(i, 1);
        } else if (c == separator || i + 1 == copy.size()) {
            // A separator is left out of the item, while an ordinary last character belongs to it,
            // hence the extra 1.
            items.push_back(copy.substr(start, c == separator ? i - start : i - start + 1));
            start = i + 1;
        }
    }
    // Reached with text left over after a bad escape, or when the last character was escaped:
    // "a\;" ends the loop without a cut and gives "a;".
    if (start < copy.size()) items.push_back(copy.substr(start));
    return ok;
}

// Lists are written with a blank after the separator. Just one is removed, so a second blank stays
// part of the text.
std::string BayesNetTranslator::TrimFirstBlank(const std::string& text) {
    return !text.empty() && text[0] == ' ' ? text.substr(1) : text;
}

double BayesNetTranslator::Str2Double(const std::string& text) {
    std::istringstream in(text);
    // Keeps the decimal point a point whatever the global locale is; otherwise 0.25 could be read
    // as 0.
    in.imbue(std::locale::classic());
    double x = 0.0;
    if (in >> x) return x;
    // Also the answer for a number too large for a double, such as 1e999, because the stream then
    // fails.
    return 0.0;
}

// Characters inside the text stay: "--a-b--" trimmed of '-' gives "a-b", while "---" comes back as
// it is.
std::string BayesNetTranslator::TrimString(const std::string& text, char c) {
    const size_t first = text.find_first_not_of(c);
    if (first == std::string::npos) return text;
    const size_t last = text.find_last_not_of(c);
    return text.substr(first, last - first + 1);
}

} // namespace AkVelmoraScore_820
