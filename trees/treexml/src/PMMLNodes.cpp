// The nodes of the TreeModel: one Node per tree node with its extension, its surrogate
// predicate, its score distribution and its children.
#include "NumberText.h"
#include "PMMLOutputAdapterImp.h"
#include "treexml/TreeOutput.h"

#include "statbase/pmml/AkPMMLTags.h"
#include "treecommon/SystemMissing.h"
#include "treemeta/EncodingSet.h"
#include "treemeta/EncodingSets.h"
#include "treeutil/SkUtils.h"

#include <cmath>

namespace TreeOut_800 {

namespace {

// The split statistics of X-NodeStats in their order; the F statistics read "inf" when
// infinite, every other one is formatted.
struct NodeStatistic {
    tree_800::StatisticFlag flag;
    const char* name;
    bool infinityText;
};
// The order of the rows is the order of the attributes in the document. A further statistic needs
// just a row here.
constexpr NodeStatistic kNodeStatistics[] = {
    {tree_800::kImprovement, "improvement", false}, {tree_800::kFStatistic, "fStats", true},
    {tree_800::kLeveneF, "levenesF", true},         {tree_800::kChiSquare, "chiSquare", false},
    {tree_800::kAssociation, "association", false}, {tree_800::kPValue, "pValue", false},
    {tree_800::kAdjustedPValue, "adjPValue", false}, {tree_800::kDF1, "df1", false},
    {tree_800::kDF2, "df2", false},
};

// An element of one child or none fails the schema's "two or more" of CompoundPredicate:
// pad it with the neutral predicate of its operator.
void PadCompound(xmlu_800::XMLElement* compound, int children, bool isOr) {
    // True under "and" and False under "or" do not change the result. With isOr, a count of 0
    // gains two False elements, a count of 1 gains one, and 2 or more gain nothing.
    for (; children < 2; ++children) compound->AddElement(xmlu_800::XMLElement::Create(isOr ? "False" : "True"));
}

} // namespace

// Anything but a nominal predictor counts as ordered, and so does one whose settings are not
// found. The answer picks the interval or the category branch of buildCompoundPredicate, so it has
// to agree with the kind of ValueSet the rule returns.
bool PMMLOutputAdapterImp::IsOrdered(int predictor) const {
    const tree_800::VariableSettings* settings =
        fpSettings != nullptr ? fpSettings->GetCoreSettings().GetPredictorSettings(predictor) : nullptr;
    return settings == nullptr || settings->GetMeasureLevel() != global_800::kNominal;
}

// Turns a code into the text that predicates and scores carry, using the first set it decodes to.
// An interval gives its right end: if code 2 stands for (10, 20], the child up to 2 gets
// lessOrEqual 20 and its neighbour greaterThan 20, so the two meet without a gap. A code that
// decodes to nothing gives an empty text.
std::string PMMLOutputAdapterImp::DecodeFirstValue(const mdt_800::Variable& v, double code) const {
    const mdt_800::Encoder* encoder = v.GetEncoding();
    if (encoder == nullptr) return ValueText(code, useCurrentPMMLDecimalSeparator);
    const mdt_800::EncodingSets decoded = encoder->Decode(code);
    const std::vector<mdt_800::EncodingSet*>& sets = decoded.GetEncodingSetList();
    if (sets.empty() || sets.front() == nullptr) return "";
    const mdt_800::EncodingSet* first = sets.front();
    if (const auto* interval = dynamic_cast<const mdt_800::Interval*>(first)) {
        return ValueText(static_cast<double>(interval->GetRightEnd().GetValue()), useCurrentPMMLDecimalSeparator);
    }
    const std::vector<mdt_800::EncodingItem> items = first->GetEncodingItems();
    if (dynamic_cast<const mdt_800::CutPoints*>(first) != nullptr) {
        if (items.empty()) return "";
        return ValueText(static_cast<double>(items.front().GetValue()), useCurrentPMMLDecimalSeparator);
    }
    if (dynamic_cast<const mdt_800::DiscreteValues*>(first) != nullptr) {
        if (items.empty()) return "";
        // ValueOf also spells the dictionary's Value elements, so a category in a predicate reads
        // the same as its entry there.
        return ValueOf(items.front().GetValue());
    }
    return "";
}

std::string PMMLOutputAdapterImp::ValueOf(const mdt_800::Variant& value) const {
    switch (value.GetType()) {
    case mdt_800::Variant::kReal:
        return ValueText(static_cast<double>(value), useCurrentPMMLDecimalSeparator);
    case mdt_800::Variant::kNone:
        return "";
    default:  // a string as stored, an integer in decimal
        return static_cast<const std::string&>(value);
    }
}

// A class prediction is a code and is decoded into the target's category; a regression prediction
// is a number and is formatted as a statistic. A node without information for the sample gets no
// score attribute.
void PMMLOutputAdapterImp::AddScoreAttribute(const tree_800::Node& node, Element* element,
                                             tree_800::DataSample sample) {
    if (fpTree->HasClassificationTree()) {
        const tree_800::ClsInfoImp* info = node.GetClsInfo(sample);
        if (info != nullptr) element->AddAttribute("score", DecodeFirstValue(fpMeta->GetTarget(), info->GetPrediction()));
    } else {
        const tree_800::RegInfoImp* info = node.GetRegInfo(sample);
        if (info != nullptr) element->AddAttribute("score", Statistic(info->GetPrediction()));
    }
}

// Writes the root, which no rule leads to, so True lets every record in. PMML fixes the order of a
// Node's content as extension, predicate, score distributions and child nodes, and the calls
// follow it; attributes may be added at any point.
void PMMLOutputAdapterImp::AddNode(const tree_800::Node& node, Element* parent, tree_800::DataSample sample) {
    Element* element = Element::Create("Node");
    AddNodeExtension(node, element, sample);
    AddTrue(element);
    AddScoreDistribution(fpMeta->GetTarget(), node, element, sample);
    AddScoreAttribute(node, element, sample);
    element->AddAttribute("recordCount", Statistic(node.GetNodeSize(sample)));
    element->AddAttribute("id", Statistic(static_cast<double>(node.GetId())));
    AddChildren(node, element, sample);
    parent->AddElement(element);
}

// Writes a child with its parent's rule and surrogates, since in PMML the test for entering a node
// sits in that node. position is the child's index under the parent and selects its part of each
// rule. AddChildren then goes one level down with the child's own rules.
void PMMLOutputAdapterImp::AddNode(const tree_800::Node& node, const tree_800::SplitRuleImp& rule, int position,
                                   RuleList surrogates, bool defaultChild, Element* parent,
                                   tree_800::DataSample sample) {
    Element* element = Element::Create("Node");
    AddNodeExtension(node, element, sample);
    AddScoreAttribute(node, element, sample);
    AddCompoundPredicate(rule, position, surrogates, defaultChild, element);
    AddScoreDistribution(fpMeta->GetTarget(), node, element, sample);
    element->AddAttribute("recordCount", Statistic(node.GetNodeSize(sample)));
    element->AddAttribute("id", Statistic(static_cast<double>(node.GetId())));
    AddChildren(node, element, sample);
    parent->AddElement(element);
}

// Competitor 0 is the split the children are written with. A node that has children but no such
// rule is written without them.
void PMMLOutputAdapterImp::AddChildren(const tree_800::Node& node, Element* element, tree_800::DataSample sample) {
    const unsigned n = node.GetNumChildren();
    if (n == 0 || node.GetNumCompetitors() == 0) return;
    // The rule is owned here and has to live until the loop ends, because AddNode takes it by
    // reference for each child.
    const std::unique_ptr<tree_800::SplitRuleImp> rule(node.GetCompetitor(0));
    if (rule == nullptr) return;
    RuleList surrogates;
    for (unsigned s = 0; s < node.GetNumSurrogates(); ++s) {
        // Null surrogates are dropped and the others keep their order, which is the order in which
        // a scorer tries them.
        if (tree_800::SplitRuleImp* surrogate = node.GetSurrogate(s)) surrogates.emplace_back(surrogate);
    }
    const int defaultPosition = node.GetBiggestChildPos();
    for (unsigned i = 0; i < n; ++i) {
        const tree_800::Node* child = node.GetChild(i);
        // A skipped child still uses up its position, so later children keep the index under which
        // the rules map their values.
        if (child == nullptr) continue;
        // The child at this position takes the records that neither the rule nor a surrogate can
        // place. Its id also becomes the parent's defaultChild.
        const bool isDefault = static_cast<int>(i) == defaultPosition;
        AddNode(*child, *rule, static_cast<int>(i), surrogates, isDefault, element, sample);
        if (isDefault) element->AddAttribute("defaultChild", static_cast<double>(child->GetId()));
    }
}

// A classification leaf has nothing to report and gets no extension. Where the data exist, a
// regression leaf gets X-RegInfo, an inner classification node X-NodeStats and an inner regression
// node both, in that order.
void PMMLOutputAdapterImp::AddNodeExtension(const tree_800::Node& node, Element* element,
                                            tree_800::DataSample sample) {
    const bool regression = !fpTree->HasClassificationTree();
    const bool inner = node.GetNumChildren() > 0;
    if (!regression && !inner) return;
    Element* extension = Element::Create(AkPMMLTags::XML_ELE_EXTENSION);
    Element* xNode = Element::Create("X-Node");
    if (regression) {
        if (const tree_800::RegInfoImp* info = node.GetRegInfo(sample)) AddXRegInfo(*info, xNode);
    }
    if (inner && node.GetNumCompetitors() > 0) {
        const std::unique_ptr<tree_800::SplitRuleImp> rule(node.GetCompetitor(0));
        if (rule != nullptr) AddXNodeStats(*rule, xNode);
    }
    extension->AddElement(xNode);
    element->AddElement(extension);
}

void PMMLOutputAdapterImp::AddXRegInfo(const tree_800::RegInfoImp& info, Element* parent) {
    Element* reg = Element::Create("X-RegInfo");
    reg->AddAttribute("mean", Statistic(info.GetMean()));
    const double sd = info.GetStdDev();
    // A system-missing deviation is written as 0, so that the marker number does not show up as if
    // it were a statistic.
    reg->AddAttribute("stdDev", sd == systemMissingValue() ? std::string("0") : Statistic(sd));
    parent->AddElement(reg);
}

void PMMLOutputAdapterImp::AddXNodeStats(const tree_800::SplitRuleImp& rule, Element* parent) {
    Element* stats = Element::Create("X-NodeStats");
    for (const NodeStatistic& s : kNodeStatistics) {
        double value = 0;
        // A statistic the rule does not hold leaves its attribute out, so the starting 0 is never
        // written in its place.
        if (!rule.GetStatistic(s.flag, &value)) continue;
        stats->AddAttribute(s.name, s.infinityText && value == skg_800::GetInfinity() ? std::string("inf") : Statistic(value));
    }
    parent->AddElement(stats);
}

// PMML's "surrogate" operator takes its predicates in order and lets the first one that is not
// unknown decide. The split's own rule therefore has to come first, then the surrogates, and the
// constant last.
void PMMLOutputAdapterImp::AddCompoundPredicate(const tree_800::SplitRuleImp& rule, int position,
                                                const RuleList& surrogates, bool defaultChild, Element* node) {
    Element* compound = Element::Create("CompoundPredicate");
    compound->AddAttribute("booleanOperator", "surrogate");
    const auto add = [&](const tree_800::SplitRuleImp& r) {
        const int p = r.GetPredictorIndex();
        const std::unique_ptr<tree_800::ValueSet> values(r.GetMappedValues(position));
        // The same position picks this child in the split and in each surrogate. The last argument
        // is true when the rule sends missing values to this child.
        compound->AddElement(buildCompoundPredicate(values.get(), Predictor(p).GetName(), IsOrdered(p), Predictor(p),
                                                    r.GetMissingValueMapping() == position));
    };
    add(rule);
    for (const auto& surrogate : surrogates) add(*surrogate);
    // The constant decides once the tests before it are all unknown. With two children of which
    // the second is the default, the first ends in False and the second in True, so such a record
    // enters the second alone.
    if (defaultChild) {
        AddTrue(compound);
    } else {
        AddFalse(compound);
    }
    node->AddElement(compound);
}

// Builds the test of one rule for one child and returns it unattached; the caller has to add it to
// a parent. An interval (2, 5] gives and(greaterThan, lessOrEqual), each bound decoded to a value,
// and two categories give or(equal, equal). The operator is set late because it depends on the
// branch taken.
xmlu_800::XMLElement* PMMLOutputAdapterImp::buildCompoundPredicate(const tree_800::ValueSet* values,
                                                                    const std::string& field, bool ordered,
                                                                    const mdt_800::Variable& v, bool missingHere) {
    Element* c = Element::Create("CompoundPredicate");
    int children = 0;
    if (missingHere) {
        AddPredicate(field, "isMissing", "", c);
        // children has to follow what c really holds, since the padding further down is worked out
        // from it.
        ++children;
    }
    if (values == nullptr) {
        // With isMissing present this gives and(isMissing, True), which takes the missing records
        // alone; under "or" the True would let every record in.
        c->AddAttribute("booleanOperator", "and");
        AddTrue(c);
        PadCompound(c, children + 1, false);
        return c;
    }
    if (ordered) {
        const auto* interval = dynamic_cast<const tree_800::OValueSet*>(values);
        const bool both = interval != nullptr && interval->IsBoundedLeft() && interval->IsBoundedRight();
        // Two bounds are joined by "and" but isMissing by "or", which takes a second level:
        // or(isMissing, and(greaterThan, lessOrEqual)). A single bound can stand directly beside
        // isMissing.
        const bool nested = both && missingHere;
        Element* p = nested ? Element::Create("CompoundPredicate") : c;
        // Counts the children of the element p points to. A nested p starts at 0 because isMissing
        // sits in c.
        int pChildren = nested ? 0 : children;
        if (interval != nullptr) {
            if (interval->IsBoundedLeft()) {
                AddPredicate(field, interval->IsOpenLeft() ? "greaterThan" : "greaterOrEqual",
                             DecodeFirstValue(v, interval->GetLower()), p);
                ++pChildren;
            } else if (!missingHere) {
                // Fills the side without a bound: an interval up to 5 becomes and(True,
                // lessOrEqual). With missing values here the operator is "or", where a True would
                // accept every record, so the interval gives or(isMissing, lessOrEqual).
                AddTrue(c);
                ++pChildren;
            }
            if (interval->IsBoundedRight()) {
                AddPredicate(field, interval->IsOpenRight() ? "lessThan" : "lessOrEqual",
                             DecodeFirstValue(v, interval->GetUpper()), p);
                ++pChildren;
            } else if (!missingHere) {
                AddTrue(c);
                ++pChildren;
            }
            // An interval without ends takes every value: with missing values here too the
            // predicate is or(isMissing, True), never or(isMissing) alone.
            if (!interval->IsBoundedLeft() && !interval->IsBoundedRight() && missingHere) {
                AddTrue(c);
                ++pChildren;
            }
        }
        const bool isOr = missingHere && !nested;
        if (nested) {
            p->AddAttribute("booleanOperator", "and");
            // Neither element needs padding here: c holds isMissing and p, and p holds both
            // bounds.
            c->AddElement(p);
            c->AddAttribute("booleanOperator", "or");
        } else {
            c->AddAttribute("booleanOperator", isOr ? "or" : "and");
            PadCompound(c, pChildren, isOr);
        }
        return c;
    }
    if (const auto* categories = dynamic_cast<const tree_800::NValueSet*>(values)) {
        int written = 0;
        for (int code : categories->GetCodes()) {
            // The codes are alternatives, so each gets its own "equal" test under the "or" set
            // below.
            AddPredicate(field, "equal", DecodeFirstValue(v, code), c);
            ++written;
        }
        if (written == 1) {
            // A single category gets its partner here, as or(equal, False). written counts it too,
            // so PadCompound below adds nothing more.
            AddFalse(c);
            ++written;
        }
        children += written;
    }
    // An empty category set ends as or(False, False) and matches no record, or as or(isMissing,
    // False) when missing values belong here.
    c->AddAttribute("booleanOperator", "or");
    PadCompound(c, children, true);
    return c;
}

void PMMLOutputAdapterImp::AddPredicate(const std::string& field, const std::string& op, const std::string& value,
                                        Element* parent) {
    Element* predicate = Element::Create("SimplePredicate");
    predicate->AddAttribute("field", field);
    predicate->AddAttribute("operator", op);
    // The isMissing operator compares with nothing, so PMML gives it no value attribute and the
    // caller's empty text is not used.
    if (op != "isMissing") predicate->AddAttribute("value", value);
    parent->AddElement(predicate);
}

void PMMLOutputAdapterImp::AddTrue(Element* parent) { parent->AddElement(Element::Create("True")); }

void PMMLOutputAdapterImp::AddFalse(Element* parent) { parent->AddElement(Element::Create("False")); }

void PMMLOutputAdapterImp::AddScoreDistribution(const mdt_800::Variable& target, const tree_800::Node& node,
                                                Element* element, tree_800::DataSample sample) {
    // Each kind of information is tested by itself, so a node that lacks one for this sample just
    // goes without those elements.
    if (const tree_800::ClsInfoImp* info = node.GetClsInfo(sample)) AddClsDistribution(target, *info, element);
    if (const tree_800::RegInfoImp* info = node.GetRegInfo(sample)) AddRegDistribution(target, *info, element);
}

void PMMLOutputAdapterImp::AddClsDistribution(const mdt_800::Variable& target, const tree_800::ClsInfoImp& info,
                                              Element* element) {
    for (int i = 0; i < info.GetNumClasses(); ++i) {
        Element* distribution = Element::Create("ScoreDistribution");
        distribution->AddAttribute("recordCount", Statistic(info.GetClassCount(i)));
        // Class i has the code i, so the loop index can be decoded as it stands. The target's set
        // of codes, 0 .. k-1, is built on the same numbering.
        distribution->AddAttribute("value", DecodeFirstValue(target, i));
        const double probability = info.GetClassProbability(i);
        // A negative probability fails the test as well. Such a class keeps its value and record
        // count but has no probability, extension or confidence.
        const bool known = probability >= 0;  // false for NaN too
        if (known) distribution->AddAttribute("probability", probability);
        element->AddElement(distribution);
        if (known) {
            Element* extension = Element::Create(AkPMMLTags::XML_ELE_EXTENSION);
            extension->AddAttribute(AkPMMLTags::XML_ATT_EXTENDER, AkPMMLTags::XML_VAL_VORNCOM);
            extension->AddAttribute("name", "probability");
            extension->AddAttribute("value", probability);
            // distribution is already part of the node at this point and is still being filled;
            // the same probability goes in as an attribute, as an extension and as the confidence.
            distribution->AddElement(extension);
            distribution->AddAttribute("confidence", probability);
        }
    }
}

void PMMLOutputAdapterImp::AddRegDistribution(const mdt_800::Variable& /*target*/, const tree_800::RegInfoImp& info,
                                              Element* element) {
    for (int i = 0; i < info.GetNumBins(); ++i) {
        Element* distribution = Element::Create("ScoreDistribution");
        // The value is the bin's index, counted from 0, and not a decoded target value, which is
        // why the target is not needed. A node without bins gets no elements.
        distribution->AddAttribute("value", Statistic(i));
        distribution->AddAttribute("recordCount", Statistic(info.GetBinSize(i)));
        element->AddElement(distribution);
    }
}

// Adds the descendants of node but not node itself. A root with two children, one of which has
// three leaves, raises counter by 2 + 3 = 5, so a total that includes the root has to start at 1.
void PMMLOutputAdapterImp::IncreaseCountOfNodes(int& counter, const tree_800::Node& node) const {
    counter += static_cast<int>(node.GetNumChildren());
    for (unsigned i = 0; i < node.GetNumChildren(); ++i) {
        if (const tree_800::Node* child = node.GetChild(i)) IncreaseCountOfNodes(counter, *child);
    }
}

} // namespace TreeOut_800
