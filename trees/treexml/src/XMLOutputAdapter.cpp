/*
 * Writes a decision tree as an XML document with a DOCTYPE, made up of version information, a
 * dictionary of variables and the nested nodes with their splits. GenerateXML first stores the
 * tree, settings, metadata and category codes in fields, because the later steps read them from
 * there. Nodes are written by recursion, with the splits of a node ahead of its children. The tree
 * works with codes, and these are turned back into the variables' own values through their
 * encoders on the way out.
 */
#include "treexml/XMLOutputAdapter.h"

#include "NumberText.h"
#include "treexml/MetaUtils.h"

#include "treecommon/SystemMissing.h"
#include "treemeta/EncodingSet.h"
#include "treemeta/EncodingSets.h"
#include "treemeta/MapEncoder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>
#include <memory>

namespace TreeOut_800 {

// Each entry of the list becomes a constant string pointer, so an element or attribute is renamed
// in the list and not in the code below. The macro is undefined straight after, which lets the
// list be expanded again with another meaning.
#define TREEXML_NAME(name, value) const char* const name = value;
#include "treexml/TreeXMLNames.def"
#undef TREEXML_NAME

namespace {

std::string Printed(const char* format, int value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

} // namespace

// Orders intervals by lower end and then by upper end, with a missing end counted as infinite. An
// interval up to 3 thus comes before one from 3 to 7, and that before one from 7 upwards.
// AddScaleSplit sorts with this so that its cut values rise.
bool IntervalInfo::operator<(const IntervalInfo& other) const {
    const double lowA = fInterval.IsBoundedLeft() ? fInterval.GetLower() : -std::numeric_limits<double>::infinity();
    const double lowB = other.fInterval.IsBoundedLeft() ? other.fInterval.GetLower() : -std::numeric_limits<double>::infinity();
    if (lowA != lowB) return lowA < lowB;
    const double highA = fInterval.IsBoundedRight() ? fInterval.GetUpper() : std::numeric_limits<double>::infinity();
    const double highB = other.fInterval.IsBoundedRight() ? other.fInterval.GetUpper() : std::numeric_limits<double>::infinity();
    return highA < highB;
}

XMLOutputAdapter::~XMLOutputAdapter() { delete fpSettings; }

const AkTree_800::AkVersionImp& XMLOutputAdapter::GetVersion() const {
    static const AkTree_800::AkVersionImp kVersion(0, 9, 0, 411, "Thu Jun 11 22:22:45 2015");
    return kVersion;
}

// For counts, percentages and other statistics. Values that a reader compares data with go through
// ValueText instead, which keeps them exact.
std::string XMLOutputAdapter::Number(double x) const { return StatisticText(x, useCurrentDecimalSeparator); }

// The fields must be filled before any element is built: SetAttributes_Tree names the algorithm
// from fpSettings, and AddDictionary lists categories from fvCodeSets. meta is dereferenced, so it
// must not be null.
void XMLOutputAdapter::GenerateXML(std::ostream& out, const tree_800::TreeAlgorithmBase& tree,
                                   const mdt_800::ModelMetadata* meta) {
    fpTree = &tree;
    delete fpSettings;
    fpSettings = tree.GetAlgSettings();
    fpMeta = meta;
    MetaUtils::ExploreTree(tree, *meta, fvCodeSets);

    const std::unique_ptr<xmlu_800::XMLDocType> docType(xmlu_800::XMLDocType::Create(DTDName, DTDFileName, 0));
    const std::unique_ptr<Element> root(Element::Create(RootElementName));
    SetAttributes_Tree(root.get());
    // Without a root node the document is the Tree element with its attributes alone.
    if (tree.GetRoot() != nullptr) {
        AddVersionInfo(root.get());
        AddDictionary(root.get());
        AddTree(root.get());
    }
    xmlu_800::ExportFormat format;
    format.SetFormat(true);
    std::string text;
    docType->ToString(text, format);
    // The doc type's text is closed by hand here, so this has to come before the root element's
    // text is appended.
    text += ">\n";
    root->ToString(text, format);
    xmlu_800::XMLIO(out).WriteUTF(text);
}

// May be called before a document has been written, and then gives Unknown because no settings are
// stored yet. Regression and classification trees of the same method share one name.
std::string XMLOutputAdapter::GetAlgorithmName() const {
    if (fpSettings == nullptr) return "Unknown";
    switch (fpSettings->GetAlgorithmType()) {
    case tree_800::kCartRegression:
    case tree_800::kCartClassification: return "C&RT";
    case tree_800::kChaidRegression:
    case tree_800::kChaidClassification: return "CHAID";
    case tree_800::kQuest: return "QUEST";
    default: return "Unknown";
    }
}

void XMLOutputAdapter::SetAttributes_Tree(Element* root) {
    const std::string algorithm = GetAlgorithmName();
    const AkTree_800::AkVersionImp* treeVersion = fpTree->GetVersion();
    const AkTree_800::AkVersionImp& metaVersion = fpMeta->GetVersion();
    const AkTree_800::AkVersionImp& own = GetVersion();
    char info[512];
    // The arguments are the algorithm name and then major, minor and revision of the tree, the
    // metadata and this writer, so a change to CreationInfoValue must keep that order and those
    // types. A tree without a version prints zeros, and text beyond 511 characters is cut off.
    std::snprintf(info, sizeof info, CreationInfoValue, algorithm.c_str(), treeVersion ? treeVersion->GetMajor() : 0,
                  treeVersion ? treeVersion->GetMinor() : 0, treeVersion ? treeVersion->GetRevision() : 0,
                  metaVersion.GetMajor(), metaVersion.GetMinor(), metaVersion.GetRevision(), own.GetMajor(),
                  own.GetMinor(), own.GetRevision());
    root->AddAttribute(Root_CreationInfo, info);
    root->AddAttribute(Root_Algorithm, algorithm);
    root->AddAttribute(Root_Name, "");
    root->AddAttribute(Root_TargetName, fpMeta->GetTarget().GetName());
    if (const mdt_800::Variable* w = fpMeta->GetFreqWeight()) root->AddAttribute(Root_FrequencyWeightName, w->GetName());
    if (const mdt_800::Variable* w = fpMeta->GetCaseWeight()) root->AddAttribute(Root_CaseWeightName, w->GetName());
}

void XMLOutputAdapter::AddVersionInfo(Element* root) {
    Element* version = Element::Create(VersionInfoElementName);
    version->AddAttribute(VersionInfo_Major, VersionInfoMajor);
    version->AddAttribute(VersionInfo_Minor, VersionInfoMinor);
    root->AddElement(version);
}

// Predictors go first, in metadata order, so entry i of the dictionary is predictor i. The target
// comes last with index -1, which AddCategories takes as a request for the last code set.
void XMLOutputAdapter::AddDictionary(Element* root) {
    Element* dictionary = Element::Create(DictionaryElementName);
    const std::vector<mdt_800::Variable>& predictors = fpMeta->GetPredictors();
    for (std::size_t i = 0; i < predictors.size(); ++i) AddVariable(predictors[i], static_cast<int>(i), dictionary);
    AddVariable(fpMeta->GetTarget(), -1, dictionary);
    root->AddElement(dictionary);
}

void XMLOutputAdapter::AddVariable(const mdt_800::Variable& v, int index, Element* dictionary) {
    Element* variable = Element::Create(VariableElementName);
    variable->AddAttribute(Variable_Name, v.GetName());
    variable->AddAttribute(Variable_Label, v.GetLabel());
    const char* level = Variable_ML_UNKNOWN;
    switch (v.GetMeasurementLevel()) {
    case global_800::kNominal: level = Variable_ML_NOMINAL; break;
    case global_800::kOrdinal: level = Variable_ML_ORDINAL; break;
    case global_800::kContinuous: level = Variable_ML_CONTINUOUS; break;
    default: break;
    }
    variable->AddAttribute(Variable_MeasurementLevel, level);
    variable->AddAttribute(Variable_Type, v.GetStorageType() == global_800::kStringStorage ? "1" : "0");
    AddFormatSpec(variable);
    if (v.GetMeasurementLevel() == global_800::kNominal || v.GetMeasurementLevel() == global_800::kOrdinal) {
        AddCategories(v, index, variable);
    }
    const mdt_800::Encoder* encoder = v.GetEncoding();
    if (encoder != nullptr && encoder->GetMissingValues() != nullptr) AddMissingValues(v, *encoder->GetMissingValues(), variable);
    dictionary->AddElement(variable);
}

void XMLOutputAdapter::AddFormatSpec(Element* variable) {
    Element* spec = Element::Create(FormatSpecElementName);
    spec->AddAttribute(FormatSpec_Format, "5");
    spec->AddAttribute(FormatSpec_Decimals, "2");
    spec->AddAttribute(FormatSpec_Width, "8");
    variable->AddElement(spec);
}

// Adds nothing, not even an empty element, when there are no codes for the variable. Otherwise
// each code is decoded, and one code can give several categories if its sets hold several values.
void XMLOutputAdapter::AddCategories(const mdt_800::Variable& v, int index, Element* variable) {
    if (fvCodeSets.empty()) return;
    const std::set<double>& codes = index < 0 ? fvCodeSets.back() : fvCodeSets[static_cast<std::size_t>(index)];
    if (codes.empty()) return;
    Element* categories = Element::Create(CategoriesElementName);
    const mdt_800::Encoder* encoder = v.GetEncoding();
    // Ordered text categories are split by category lists (AddOrderedCategorySplit): once one
    // is used, all of them are listed, as the lists may name any of them.
    std::vector<double> listed(codes.begin(), codes.end());
    const auto* map = dynamic_cast<const mdt_800::MapEncoder*>(encoder);
    if (map != nullptr && v.GetMeasurementLevel() == global_800::kOrdinal && v.GetStorageType() == global_800::kStringStorage) {
        // Zero copies of 0 leave the list empty before the encoder's codes replace the used ones:
        // with code 1 in the tree and 0, 1, 2 in the encoder, all three are listed.
        listed.assign(0, 0);
        for (int code : map->EncodedValues()) listed.push_back(code);
    }
    for (double code : listed) {
        if (encoder == nullptr) {
            AddCategory(v, mdt_800::Variant(code), categories);
            continue;
        }
        const mdt_800::EncodingSets decoded = encoder->Decode(code);
        for (const mdt_800::EncodingSet* set : decoded.GetEncodingSetList()) {
            if (set == nullptr) continue;
            for (const mdt_800::EncodingItem& item : set->GetEncodingItems()) AddCategory(v, item.GetValue(), categories);
        }
    }
    variable->AddElement(categories);
}

std::string XMLOutputAdapter::CategoryText(const mdt_800::Variant& value) const {
    // A real is a value a reader compares with: the shortest text that reads back exactly.
    if (value.GetType() == mdt_800::Variant::kReal) {
        double x = static_cast<double>(value);
        // Readers take only numbers here: an infinite end of a missing-value range becomes the
        // largest finite number of its sign, which leaves out no data value.
        if (std::isinf(x)) x = std::copysign(std::numeric_limits<double>::max(), x);
        return ValueText(x, useCurrentDecimalSeparator);
    }
    if (value.GetType() == mdt_800::Variant::kNone) return "";
    return static_cast<const std::string&>(value);
}

void XMLOutputAdapter::AddCategory(const mdt_800::Variable& v, const mdt_800::Variant& value, Element* parent) {
    Element* category = Element::Create(CategoryElementName);
    AddValue(CategoryText(value), category);
    AddLabel(v.GetValueLabel(value), category);
    parent->AddElement(category);
}

// Goes through the sets twice so that single values come out as Category elements ahead of the
// Range elements, whatever order the encoder holds them in.
void XMLOutputAdapter::AddMissingValues(const mdt_800::Variable& v, const mdt_800::MissingValues& missing,
                                        Element* variable) {
    Element* element = Element::Create(MissingValuesElementName);
    const std::vector<mdt_800::EncodingSet*>& sets = missing.GetEncodingSets().GetEncodingSetList();
    for (const mdt_800::EncodingSet* set : sets) {
        if (set == nullptr || dynamic_cast<const mdt_800::Interval*>(set) != nullptr) continue;
        for (const mdt_800::EncodingItem& item : set->GetEncodingItems()) {
            // An item without a value would come out as a Category with empty text, so it is left
            // out.
            if (item.GetValue().GetType() != mdt_800::Variant::kNone) AddCategory(v, item.GetValue(), element);
        }
    }
    for (const mdt_800::EncodingSet* set : sets) {
        if (dynamic_cast<const mdt_800::Interval*>(set) == nullptr) continue;
        const std::vector<mdt_800::EncodingItem> items = set->GetEncodingItems();
        // Neighbouring items form the ranges: two items give one range, three give two that share
        // the middle item. Testing i + 1 against the size also works for an empty list, where size
        // - 1 would wrap round to a huge number.
        for (std::size_t i = 0; i + 1 < items.size(); ++i) AddRange(v, items[i].GetValue(), items[i + 1].GetValue(), element);
    }
    variable->AddElement(element);
}

void XMLOutputAdapter::AddRange(const mdt_800::Variable& v, const mdt_800::Variant& low, const mdt_800::Variant& high,
                                Element* parent) {
    Element* range = Element::Create(RangeElementName);
    AddCategory(v, low, range);
    AddCategory(v, high, range);
    parent->AddElement(range);
}

void XMLOutputAdapter::AddTree(Element* root) {
    if (fpTree->HasClassificationTree()) {
        AddClsTree(root);
    } else {
        AddRegTree(root);
    }
}

void XMLOutputAdapter::AddClsTree(Element* root) {
    Element* tree = Element::Create(ClsTreeElementName);
    AddClsNode(*fpTree->GetRoot(), tree);
    root->AddElement(tree);
}

void XMLOutputAdapter::AddRegTree(Element* root) {
    Element* tree = Element::Create(RegTreeElementName);
    AddRegNode(*fpTree->GetRoot(), tree);
    root->AddElement(tree);
}

// Writes the node and then its subtree by recursion. The child elements come in a fixed sequence:
// predicted value, class percentages, splits, then the child nodes in child order. Splits refer to
// children by position, so that last order must be kept.
void XMLOutputAdapter::AddClsNode(const tree_800::Node& node, Element* parent) {
    const unsigned n = node.GetNumChildren();
    Element* element = Element::Create(n > 0 ? ClsNodeElementName : ClsTerminalNodeElementName);
    const mdt_800::Variable& target = fpMeta->GetTarget();
    if (const tree_800::ClsInfoImp* info = node.GetClsInfo(tree_800::kLearningSample)) {
        AddValue(DecodeFirstValue(target, info->GetPrediction()), element);
        // The class share is stored as a fraction and written as a percentage: 0.25 becomes 25.
        for (int k = 0; k < info->GetNumClasses(); ++k) AddValuePercentage(k, info->GetClassPercent(k) * 100, element);
    }
    element->AddAttribute(CN_Count, Number(node.GetNodeSize(tree_800::kLearningSample)));
    element->AddAttribute(CN_Id, Number(static_cast<double>(node.GetId())));
    if (n > 0) {
        element->AddAttribute(CN_BiggestChild, Printed("%d", node.GetBiggestChildPos()));
        AddSplits(node, element);
        for (unsigned i = 0; i < n; ++i) {
            if (const tree_800::Node* child = node.GetChild(i)) AddClsNode(*child, element);
        }
    }
    parent->AddElement(element);
}

void XMLOutputAdapter::AddRegNode(const tree_800::Node& node, Element* parent) {
    const unsigned n = node.GetNumChildren();
    Element* element = Element::Create(n > 0 ? RegNodeElementName : RegTerminalNodeElementName);
    if (const tree_800::RegInfoImp* info = node.GetRegInfo(tree_800::kLearningSample)) {
        element->AddAttribute(RN_Prediction, Number(info->GetPrediction()));
        // The system missing value is a marker and not a measurement, so the attribute is dropped
        // and the marker does not appear as a number.
        if (info->GetStdDev() != systemMissingValue()) element->AddAttribute(RN_Deviation, Number(info->GetStdDev()));
    }
    element->AddAttribute(RN_Count, Number(node.GetNodeSize(tree_800::kLearningSample)));
    element->AddAttribute(RN_Id, Number(static_cast<double>(node.GetId())));
    if (n > 0) {
        element->AddAttribute(RN_BiggestChild, Printed("%d", node.GetBiggestChildPos()));
        AddSplits(node, element);
        for (unsigned i = 0; i < n; ++i) {
            if (const tree_800::Node* child = node.GetChild(i)) AddRegNode(*child, element);
        }
    }
    parent->AddElement(element);
}

void XMLOutputAdapter::AddValuePercentage(int classIndex, double percent, Element* node) {
    Element* element = Element::Create(ValuePercentageElementName);
    element->AddAttribute(ValuePercentage_Percent, Number(percent));
    AddValue(DecodeFirstValue(fpMeta->GetTarget(), classIndex), element);
    node->AddElement(element);
}

// Writes the first competitor, which is the primary split, and then the surrogates in their order.
// They stand side by side in the node with nothing to mark a surrogate, so a reader has only their
// order to go by.
void XMLOutputAdapter::AddSplits(const tree_800::Node& node, Element* element) {
    const auto write = [&](const tree_800::SplitRuleImp& rule) {
        // The level comes from the tree's own settings and not from the variable in the metadata.
        // A predictor without settings is treated as continuous.
        const tree_800::VariableSettings* settings =
            fpSettings != nullptr ? fpSettings->GetCoreSettings().GetPredictorSettings(rule.GetPredictorIndex()) : nullptr;
        const int level = settings != nullptr ? settings->GetMeasureLevel() : global_800::kContinuous;
        const mdt_800::Variable& v = fpMeta->GetPredictors()[static_cast<std::size_t>(rule.GetPredictorIndex())];
        // Nominal is tested first, so a nominal text predictor becomes a plain category split.
        // Storage matters only for the rest: ordered text goes to the category lists, ordered or
        // continuous numbers to a ScaleSplit.
        if (level == global_800::kNominal) {
            AddDiscreteSplit(rule, element);
        } else if (v.GetStorageType() == global_800::kStringStorage) {
            // Ordered text categories: a reader takes a ScaleSplit's bounds as numbers, so the
            // split lists the categories each child's interval holds.
            AddOrderedCategorySplit(rule, element);
        } else {
            AddScaleSplit(rule, element);
        }
    };
    if (node.GetNumCompetitors() > 0) {
        const std::unique_ptr<tree_800::SplitRuleImp> primary(node.GetCompetitor(0));
        if (primary != nullptr) write(*primary);
    }
    for (unsigned s = 0; s < node.GetNumSurrogates(); ++s) {
        const std::unique_ptr<tree_800::SplitRuleImp> surrogate(node.GetSurrogate(s));
        if (surrogate != nullptr) write(*surrogate);
    }
}

// Describes the split as rising cut values, each with the child whose interval ends there. If
// child 1 takes values up to 3 and child 0 those above, one MappedOrdinalValue holds 3 with
// position 1, and TopIntervalMapping is 0. Lower ends are not written as values, since for
// adjoining intervals each is the upper end of the one before.
void XMLOutputAdapter::AddScaleSplit(const tree_800::SplitRuleImp& rule, Element* node) {
    Element* split = Element::Create(ScaleSplitElementName);
    node->AddElement(split);
    const mdt_800::Variable& v = fpMeta->GetPredictors()[static_cast<std::size_t>(rule.GetPredictorIndex())];
    split->AddAttribute(VarName, v.GetName());
    split->AddAttribute(MissingValueMapping, Printed("%d", rule.GetMissingValueMapping()));
    std::vector<IntervalInfo> intervals;
    for (int c = 0; c < rule.GetNumChildren(); ++c) {
        const std::unique_ptr<tree_800::ValueSet> values(rule.GetMappedValues(c));
        // The child's position is stored with a copy of its interval, because sorting changes the
        // order and the value set is freed at the end of each pass. A child whose values are not
        // an interval is left out.
        if (const auto* interval = dynamic_cast<const tree_800::OValueSet*>(values.get())) intervals.push_back({*interval, c});
    }
    std::stable_sort(intervals.begin(), intervals.end());
    for (const IntervalInfo& info : intervals) {
        if (info.fInterval.IsBoundedRight()) {
            AddMappedOrdinalValue(info, v, split);
        } else {
            split->AddAttribute(TopIntervalMapping, Printed("%d", info.fPosition));
        }
    }
}

// Meant for intervals with an upper end, since that end is the value written. It is held as a
// code, so it is decoded to the variable's own value; for a code that stands for a bin this is the
// bin's right end.
void XMLOutputAdapter::AddMappedOrdinalValue(const IntervalInfo& interval, const mdt_800::Variable& v, Element* split) {
    Element* mapped = Element::Create(MappedOrdinalValueElementName);
    mapped->AddAttribute(MappedChildPosition, Printed("%d", interval.fPosition));
    mapped->AddAttribute(LeftOpenInterval, interval.fInterval.IsOpenLeft() ? "1" : "0");
    AddValue(DecodeFirstValue(v, interval.fInterval.GetUpper()), mapped);
    split->AddElement(mapped);
}

void XMLOutputAdapter::AddDiscreteSplit(const tree_800::SplitRuleImp& rule, Element* node) {
    Element* split = Element::Create(DiscreteSplitElementName);
    const mdt_800::Variable& v = fpMeta->GetPredictors()[static_cast<std::size_t>(rule.GetPredictorIndex())];
    split->AddAttribute(VarName, v.GetName());
    split->AddAttribute(MissingValueMapping, Printed("%d", rule.GetMissingValueMapping()));
    for (int c = 0; c < rule.GetNumChildren(); ++c) {
        const std::unique_ptr<tree_800::ValueSet> values(rule.GetMappedValues(c));
        const auto* categories = dynamic_cast<const tree_800::NValueSet*>(values.get());
        // A child without categories still gets its (empty) element: readers map the i-th
        // element to child i.
        AddMappedDiscreteValues(categories != nullptr ? categories->GetCodes() : std::vector<int>(), v, split);
    }
    node->AddElement(split);
}

// Turns each child's interval of codes into the list of categories inside it, using the same
// elements as a nominal split. With codes 0 to 3, a child up to 1 and a child above 1, the lists
// hold codes 0, 1 and 2, 3, each decoded to its text.
void XMLOutputAdapter::AddOrderedCategorySplit(const tree_800::SplitRuleImp& rule, Element* node) {
    Element* split = Element::Create(DiscreteSplitElementName);
    const mdt_800::Variable& v = fpMeta->GetPredictors()[static_cast<std::size_t>(rule.GetPredictorIndex())];
    split->AddAttribute(VarName, v.GetName());
    split->AddAttribute(MissingValueMapping, Printed("%d", rule.GetMissingValueMapping()));
    std::vector<int> all;
    if (const auto* map = dynamic_cast<const mdt_800::MapEncoder*>(v.GetEncoding())) all = map->EncodedValues();
    for (int c = 0; c < rule.GetNumChildren(); ++c) {
        const std::unique_ptr<tree_800::ValueSet> values(rule.GetMappedValues(c));
        const auto* interval = dynamic_cast<const tree_800::OValueSet*>(values.get());
        std::vector<int> codes;
        if (interval != nullptr) {
            for (int code : all) {
                // Negative codes are kept out of the lists even where an interval without a lower
                // end would contain them.
                if (code >= 0 && interval->Contains(code)) codes.push_back(code);
            }
        }
        AddMappedDiscreteValues(codes, v, split);
    }
    node->AddElement(split);
}

// An empty code list still adds the element, which both kinds of category split depend on to keep
// element i matched to child i.
void XMLOutputAdapter::AddMappedDiscreteValues(const std::vector<int>& codes, const mdt_800::Variable& v, Element* split) {
    Element* mapped = Element::Create(MappedDiscreteValuesElementName);
    for (int code : codes) AddValue(DecodeFirstValue(v, code), mapped);
    split->AddElement(mapped);
}

void XMLOutputAdapter::AddValue(const std::string& text, Element* parent) {
    Element* value = Element::Create(ValueElementName);
    value->AddElement(xmlu_800::XMLString::Create(text));
    parent->AddElement(value);
}

// Variables and values need not have labels, so empty text adds no element and a Label is never
// blank.
void XMLOutputAdapter::AddLabel(const std::string& text, Element* parent) {
    if (text.empty()) return;
    Element* label = Element::Create(LabelElementName);
    label->AddElement(xmlu_800::XMLString::Create(text));
    parent->AddElement(label);
}

// Gives a single text for a code that may stand for a whole set. An interval gives its right end,
// so a bin from 2 to 5 is written as 5, the cut value that AddMappedOrdinalValue needs. Cut points
// and discrete values give their first item, and a code that decodes to nothing gives an empty
// string.
std::string XMLOutputAdapter::DecodeFirstValue(const mdt_800::Variable& v, double code) const {
    const mdt_800::Encoder* encoder = v.GetEncoding();
    // Without an encoder the code is the data value itself, so it gets the exact text of ValueText
    // and not the form used for statistics.
    if (encoder == nullptr) return ValueText(code, useCurrentDecimalSeparator);
    const mdt_800::EncodingSets decoded = encoder->Decode(code);
    const std::vector<mdt_800::EncodingSet*>& sets = decoded.GetEncodingSetList();
    if (sets.empty() || sets.front() == nullptr) return "";
    const mdt_800::EncodingSet* first = sets.front();
    // Decoded values keep their own text (a real with 17 significant digits).
    if (const auto* interval = dynamic_cast<const mdt_800::Interval*>(first)) {
        return static_cast<const std::string&>(interval->GetRightEnd().GetValue());
    }
    if (dynamic_cast<const mdt_800::CutPoints*>(first) != nullptr || dynamic_cast<const mdt_800::DiscreteValues*>(first) != nullptr) {
        const std::vector<mdt_800::EncodingItem> items = first->GetEncodingItems();
        return items.empty() ? std::string() : static_cast<const std::string&>(items.front().GetValue());
    }
    return "";
}

} // namespace TreeOut_800
