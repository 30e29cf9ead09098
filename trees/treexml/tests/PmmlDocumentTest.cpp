// The PMML TreeModel document's content: the predicate shapes (the padded ones included), value
// texts that read back exactly, the header, identifier and reuse rules, number texts under
// another locale, the statistical-output document and the extension declarations.
#include "TreeXmlFixture.h"

#include "SchemaLint.h"
#include "ScopedLocale.h"

#include "treexml/MetaUtils.h"
#include "treexml/PMMLExtensions.h"

#include "treecommon/TreeStatusCodes.h"
#include "treemeta/MapEncoder.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/pmml/AkTabrixTags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

namespace pmml_document_test {

// The text without its line breaks, so that an element's whole content reads as one line.
std::string Compact(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return text;
}

std::string Simple(const std::string& field, const std::string& op, const std::string& value) {
    if (op == "isMissing") return "<SimplePredicate field=\"" + field + "\" operator=\"isMissing\"/>";
    return "<SimplePredicate field=\"" + field + "\" operator=\"" + op + "\" value=\"" + value + "\"/>";
}

std::string Compound(const std::string& op, const std::string& content) {
    return "<CompoundPredicate booleanOperator=\"" + op + "\">" + content + "</CompoundPredicate>";
}

const double kInf = std::numeric_limits<double>::infinity();
const double kPoint3 = 0.1 + 0.2;  // 0.30000000000000004, which "%.15g" writes as 0.3

// Target "t" (a, b); predictors "x" continuous without encoder and "c" nominal (p, q, r). The
// root's three leaves are reached by an interval split on x (missing values to the middle
// child, the biggest), a category surrogate on c (an empty set and a single category among its
// children) and an interval surrogate on x with an interval without ends and only two children.
treetest::TreeFixture ShapesFixture() {
    mdt_800::Variable t("t");
    t.SetMeasurementLevel(global_800::kNominal);
    t.SetStorageType(global_800::kStringStorage);
    const mdt_800::MapEncoder classes = treetest::detail::Categories({"a", "b"});
    t.SetEncoding(&classes);
    auto meta = std::make_unique<mdt_800::ModelMetadata>(t);
    mdt_800::Variable x("x");
    x.SetMeasurementLevel(global_800::kContinuous);
    meta->AddPredictor(x);
    mdt_800::Variable c("c");
    c.SetMeasurementLevel(global_800::kNominal);
    c.SetStorageType(global_800::kStringStorage);
    const mdt_800::MapEncoder categories = treetest::detail::Categories({"p", "q", "r"});
    c.SetEncoding(&categories);
    meta->AddPredictor(c);
    std::unique_ptr<tree_800::AlgSettings> settings = treetest::detail::SettingsOf<tree_800::CCartSettings>(*meta);
    const tree_800::VariableSettings& xSettings = *settings->GetCoreSettings().GetPredictorSettings(0);

    auto root = std::unique_ptr<tree_800::NodeImp>(treetest::detail::ClassNode(0, 50, 50, false));
    tree_800::OSplitRule* primary = new tree_800::OSplitRule(xSettings, 0);
    primary->AppendChildValues(tree_800::OValueSet(-kInf, kPoint3, false, true, true, false));
    primary->AppendChildValues(tree_800::OValueSet(kPoint3, 5, true, true, true, false));
    primary->AppendChildValues(tree_800::OValueSet(5, kInf, true, false, true, true));
    primary->SetMissingValueMapping(1);
    root->AddCompetitor(primary);
    tree_800::NSplitRule* byCategory = new tree_800::NSplitRule(1, 3);
    byCategory->SetCatMapping(0, 0);
    byCategory->SetCatMapping(1, 0);
    byCategory->SetCatMapping(2, 2);
    byCategory->SetMissingValueMapping(1);
    root->AddSurrogate(byCategory);
    tree_800::OSplitRule* byInterval = new tree_800::OSplitRule(xSettings, 0);
    byInterval->AppendChildValues(tree_800::OValueSet(-kInf, 1, false, true, true, false));
    byInterval->AppendChildValues(tree_800::OValueSet());
    byInterval->SetMissingValueMapping(1);
    root->AddSurrogate(byInterval);
    root->AddChild(treetest::detail::ClassNode(1, 20, 5, true));
    root->AddChild(treetest::detail::ClassNode(2, 10, 40, true));
    root->AddChild(treetest::detail::ClassNode(3, 20, 5, true));

    treetest::TreeFixture f;
    f.tree = std::make_unique<treetest::HandTree>(std::move(root), std::move(settings), true, 0.25, 0.04);
    f.meta = std::move(meta);
    return f;
}

// Each child's surrogate predicate in the shapes of the writer's table; a compound predicate
// of fewer than two children is padded with the neutral predicate (and(True, True),
// or(..., False)); an interval without ends that takes missing values is or(isMissing, True);
// bounds are the shortest texts that read back exactly. The document validates.
TEST(PmmlDocument, SurrogatePredicateShapes) {
    const treetest::TreeFixture f = ShapesFixture();
    const std::string text = treexmltest::Pmml(f);
    const std::string doc = Compact(text);
    const std::string point3 = "0.30000000000000004";
    const std::string trueElement = "<True/>";
    const std::string falseElement = "<False/>";
    const std::string expected[] = {
        Compound("surrogate",
                 Compound("and", trueElement + Simple("x", "lessOrEqual", point3)) +
                     Compound("or", Simple("c", "equal", "p") + Simple("c", "equal", "q")) +
                     Compound("and", trueElement + Simple("x", "lessOrEqual", "1")) + falseElement),
        Compound("surrogate",
                 Compound("or", Simple("x", "isMissing", "") +
                                    Compound("and", Simple("x", "greaterThan", point3) + Simple("x", "lessOrEqual", "5"))) +
                     Compound("or", Simple("c", "isMissing", "") + falseElement) +
                     Compound("or", Simple("x", "isMissing", "") + trueElement) + trueElement),
        Compound("surrogate",
                 Compound("and", Simple("x", "greaterThan", "5") + trueElement) +
                     Compound("or", Simple("c", "equal", "r") + falseElement) +
                     Compound("and", trueElement + trueElement) + falseElement),
    };
    for (const std::string& predicate : expected) EXPECT_NE(doc.find(predicate), std::string::npos) << predicate << "\n" << text;
    EXPECT_NE(doc.find("<Node score=\"a\" recordCount=\"100\" id=\"0\" defaultChild=\"2\">"), std::string::npos) << text;

    const std::string xmllint = aktest::FindXmllint();
    if (xmllint.empty()) GTEST_SKIP() << "xmllint is not installed";
    const aktest::LintResult lint = aktest::Validate(xmllint, AK_SCHEMA_DIR "/pmml-4-1.xsd", text);
    EXPECT_EQ(lint.exitCode, 0) << lint.output;
}

// The codes the writers list: nominal codes of every rule (competitors and surrogates
// included), the bounded ends of ordinal intervals, nothing for continuous predictors, the
// classes of a classification root; a rootless tree gives empty sets and error 10004.
TEST(MetaUtils, ExploredCodes) {
    using Sets = std::vector<std::set<double>>;
    const struct {
        const char* name;
        treetest::TreeFixture (*make)();
        long status;
        Sets codes;
    } cases[] = {
        {"classification", treetest::ClassificationFixture, 0, {{0, 1, 2, 3}, {}, {0, 1}, {}, {}, {0, 1}}},
        {"regression", treetest::RegressionFixture, 0, {{}, {}, {0, 1, 2, 3}, {}}},
        {"root only", treetest::RootOnlyFixture, 0, {{}, {}, {}, {}, {}, {0, 1}}},
        {"no root", treetest::NoRootFixture, AkTree_800::TreeStatusCodes::kInvalidArgument, {{}, {}, {}, {}, {}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const treetest::TreeFixture f = c.make();
        Sets codes = {{42}};
        const AkTree_800::AkStatus status = TreeOut_800::MetaUtils::ExploreTree(*f.tree, *f.meta, codes);
        EXPECT_EQ(status.GetErrorCode(), c.status);
        EXPECT_EQ(codes, c.codes);
    }
}

// The header's rights text, the identifier extension and the second document of one adapter.
TEST(PmmlDocument, HeaderIdentifierAndReuse) {
    TreeOut_800::PMMLOutputAdapter adapter;
    const std::string plain = treexmltest::Pmml(treetest::ClassificationFixture(), adapter);
    EXPECT_EQ(plain.find("name=\"modelID\""), std::string::npos);
    EXPECT_NE(plain.find("<Header copyright=\"" + AkPMMLTags::XML_VAL_HEADRIGHT + "\">"), std::string::npos);

    adapter.SetRandomNumber(-5);
    adapter.SetCopyRight("");
    const std::string text = treexmltest::Pmml(treetest::ClassificationFixture(), adapter);
    EXPECT_NE(Compact(text).find("<TreeModel algorithmName=\"\" functionName=\"classification\"><Extension extender=\"" +
                                 AkPMMLTags::XML_VAL_VORNCOM + "\" name=\"modelID\" value=\"-5\"/>"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<Header copyright=\"\">"), std::string::npos);

    // A second tree through the same adapter: its own predictors only.
    const std::string second = treexmltest::Pmml(treetest::RootOnlyFixture(), adapter);
    EXPECT_NE(Compact(second).find("<MiningSchema><MiningField name=\"risk\" usageType=\"predicted\"/></MiningSchema>"),
              std::string::npos)
        << second;
    EXPECT_NE(Compact(second).find("<ModelStats><UnivariateStats field=\"region\">"), std::string::npos) << second;
}

// Numbers keep a decimal point under a comma locale while the switch is off, and take the
// comma with it on; values compared by a scorer read back exactly either way.
TEST(PmmlDocument, NumberTextsUnderAnotherLocale) {
    const treetest::TreeFixture f = ShapesFixture();
    const std::string classic = treexmltest::Pmml(f);
    xmltest::ScopedProcessLocale german("de_DE.UTF-8");
    if (!german.ok()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    EXPECT_EQ(treexmltest::Pmml(f), classic);
    EXPECT_NE(classic.find("<X-risk value=\"0.25\"/>"), std::string::npos);
    TreeOut_800::useCurrentPMMLDecimalSeparator = true;
    const std::string local = treexmltest::Pmml(f);
    TreeOut_800::useCurrentPMMLDecimalSeparator = false;
    EXPECT_NE(local.find("<X-risk value=\"0,25\"/>"), std::string::npos) << local;
    EXPECT_NE(local.find("value=\"0,30000000000000004\""), std::string::npos);
}

// The identifier is a whole number written without the grouping of the host's locale, in the
// statistical-output document and in the PMML document's extension alike.
TEST(TabrixDocument, IdentifierUnderAnotherLocale) {
    const treetest::TreeFixture f = treetest::ClassificationFixture();
    xmltest::ScopedProcessLocale german("de_DE.UTF-8");
    if (!german.ok()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    TreeOut_800::PMMLOutputAdapter adapter;
    std::ostringstream tabrix;
    adapter.GenerateTabrix(tabrix, *f.tree, f.meta.get(), {});
    EXPECT_NE(tabrix.str().find("modelID=\"12345\""), std::string::npos) << tabrix.str().substr(0, 600);
    adapter.SetRandomNumber(-1234567);
    EXPECT_NE(treexmltest::Pmml(f, adapter).find("name=\"modelID\" value=\"-1234567\""), std::string::npos);
}

// The statistical-output document: settings in key order, the identifier shared with the PMML
// document, the predictors of the last PMML document and the number of nodes.
TEST(TabrixDocument, SummaryOfTheTree) {
    const treetest::TreeFixture f = treetest::ClassificationFixture();
    TreeOut_800::PMMLOutputAdapter adapter;
    adapter.SetAlgorithmName("C&RT");
    const std::map<std::string, std::string> settings = {{"maxDepth", "5"}, {"Method", "gini"}};
    std::ostringstream before;
    adapter.GenerateTabrix(before, *f.tree, f.meta.get(), settings);
    EXPECT_NE(before.str().find("modelID=\"12345\""), std::string::npos);
    EXPECT_NE(before.str().find("<Statistic name=\"predictors\" value=\"0\"/>"), std::string::npos);

    adapter.SetRandomNumber(-5);
    const std::string pmml = treexmltest::Pmml(f, adapter);
    EXPECT_NE(pmml.find("name=\"modelID\" value=\"-5\""), std::string::npos);
    std::ostringstream out;
    adapter.GenerateTabrix(out, *f.tree, f.meta.get(), settings);
    const std::string expected =
        "<Tabrix xmlns=\"" + AkTabrixTags::XML_VAL_XMLNS +
        "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"1.0\" xsi:schemaLocation=\"" +
        AkTabrixTags::XML_VAL_XMLNS + " " + AkTabrixTags::XML_VAL_SCHEMALOCATION +
        "\">"
        "<BuildSettings count=\"2\"><Parameter name=\"Method\" value=\"gini\"/><Parameter name=\"maxDepth\" value=\"5\"/>"
        "</BuildSettings>"
        "<PMMLModel modelID=\"-5\" modelType=\"TreeModel\">"
        "<PredictiveSummary targetField=\"risk\" dataUsage=\"training\" algorithmName=\"C&amp;RT\">"
        "<Counts totalFreq=\"100\"/><Statistic name=\"predictors\" value=\"3\"/>"
        "<Statistic name=\"modelSize\" value=\"8\"/></PredictiveSummary></PMMLModel></Tabrix>";
    EXPECT_EQ(Compact(out.str()), expected);
}

// The declarations text: a leading line break, 33 lines, each ending with one.
TEST(PmmlExtensions, DeclarationText) {
    TreeOut::PMMLExtensions extensions;
    const std::string text = extensions.GetPMMLExtensions();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 34);
    EXPECT_EQ(text.substr(0, 3), "\n[\n");
    EXPECT_EQ(text.substr(text.size() - 4), "]\n>\n");
    EXPECT_NE(text.find("\n<!ATTLIST DataField\n    x-storageType     (numeric|string|date)    #REQUIRED\n>\n"),
              std::string::npos);
    EXPECT_EQ(extensions.GetPMMLExtensions(), text);
}

// The tree XML document: the document type closed by the writer; a bound that "%.15g" would
// round written exactly; a child without categories keeping its (empty) MappedDiscreteValues;
// an ordered text predictor split by category lists with all its categories in the
// dictionary; an infinite missing-value end as the largest number; a rootless tree as the
// Tree element alone; numbers with the locale's comma only when the switch is on.
TEST(TreeXmlDocument, SplitsDictionaryAndNoRoot) {
    const std::string shapes = treexmltest::TreeXml(ShapesFixture());
    const std::string prolog = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<!DOCTYPE Tree SYSTEM \"Tree.dtd\">\n\n<Tree ";
    EXPECT_EQ(shapes.substr(0, prolog.size()), prolog);
    const std::string doc = Compact(shapes);
    const std::string fragments[] = {
        "<Tree CreationInfo=\"Document created by C&amp;RT version 1.0.0, metadata version 0.9.0, xml export manager "
        "version 0.9.0\" Algorithm=\"C&amp;RT\" Name=\"\" TargetName=\"t\">",
        "<ScaleSplit VarName=\"x\" MissingValueMapping=\"1\" TopIntervalMapping=\"2\"><MappedOrdinalValue "
        "MappedChildPosition=\"0\" LeftOpenInterval=\"1\"><Value>0.30000000000000004</Value></MappedOrdinalValue>",
        "<DiscreteSplit VarName=\"c\" MissingValueMapping=\"1\"><MappedDiscreteValues><Value>p</Value><Value>q</Value>"
        "</MappedDiscreteValues><MappedDiscreteValues/><MappedDiscreteValues><Value>r</Value></MappedDiscreteValues>"
        "</DiscreteSplit>",
    };
    for (const std::string& fragment : fragments) EXPECT_NE(doc.find(fragment), std::string::npos) << fragment << "\n" << shapes;

    const std::string classification = Compact(treexmltest::TreeXml(treetest::ClassificationFixture()));
    const std::string ordered[] = {
        // The root's surrogate on grade (reversed at A, missing to the second child).
        "<DiscreteSplit VarName=\"grade\" MissingValueMapping=\"1\"><MappedDiscreteValues><Value>B</Value>"
        "<Value>C</Value></MappedDiscreteValues><MappedDiscreteValues><Value>A</Value></MappedDiscreteValues>"
        "</DiscreteSplit>",
        "<Variable Name=\"grade\" Label=\"\" MeasurementLevel=\"ORDINAL\" Type=\"1\"><FormatSpec Format=\"5\" "
        "Decimals=\"2\" Width=\"8\"/><Categories><Category><Value>A</Value></Category><Category><Value>B</Value>"
        "</Category><Category><Value>C</Value></Category></Categories></Variable>",
        "<Range><Category><Value>99999</Value></Category><Category><Value>1.7976931348623157e+308</Value></Category>"
        "</Range>",
    };
    for (const std::string& fragment : ordered) EXPECT_NE(classification.find(fragment), std::string::npos) << fragment;

    const std::string rootless = treexmltest::TreeXml(treetest::NoRootFixture());
    EXPECT_EQ(rootless.substr(rootless.size() - 2), "/>");
    EXPECT_EQ(rootless.find("<Dictionary"), std::string::npos);

    const std::string regression = treexmltest::TreeXml(treetest::RegressionFixture());
    xmltest::ScopedProcessLocale german("de_DE.UTF-8");
    if (!german.ok()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    EXPECT_EQ(treexmltest::TreeXml(treetest::RegressionFixture()), regression);
    EXPECT_NE(regression.find("Prediction=\"1333.25\""), std::string::npos);
    TreeOut_800::useCurrentDecimalSeparator = true;
    const std::string local = treexmltest::TreeXml(treetest::RegressionFixture());
    TreeOut_800::useCurrentDecimalSeparator = false;
    EXPECT_NE(local.find("Prediction=\"1333,25\""), std::string::npos) << local;
}

// The fixture trees' whole documents (each split kind, surrogates, missing-value mapping,
// regression, root only, no root) byte for byte, in the classic locale and under de_DE.UTF-8
// with the switches off.
TEST(GoldenDocuments, FixtureTreesByteForByte) {
    const struct {
        const char* name;
        treetest::TreeFixture (*make)();
    } fixtures[] = {{"classification", treetest::ClassificationFixture},
                    {"regression", treetest::RegressionFixture},
                    {"root_only", treetest::RootOnlyFixture},
                    {"no_root", treetest::NoRootFixture}};
    const auto read = [](const std::string& file) {
        std::ifstream in(AK_SOURCE_TESTS_DIR "/data/" + file);
        EXPECT_TRUE(in.good()) << file;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        xmltest::ScopedProcessLocale scoped(locale);
        if (!scoped.ok()) continue;
        for (const auto& fixture : fixtures) {
            SCOPED_TRACE(std::string(fixture.name) + " in " + locale);
            TreeOut_800::PMMLOutputAdapter adapter;
            adapter.SetAlgorithmName("C&RT");
            adapter.SetApplicationName("treexml tests");
            adapter.SetApplicationVersion("1.0");
            adapter.SetRandomNumber(-5);
            EXPECT_EQ(treexmltest::Pmml(fixture.make(), adapter), read(std::string(fixture.name) + ".pmml.xml"));
            EXPECT_EQ(treexmltest::TreeXml(fixture.make()), read(std::string(fixture.name) + ".tree.xml"));
        }
    }
}

// A root-only tree of the classification metadata under settings of the given class, with
// priors 0.75 / 0.25 where the class has them.
template <class Settings>
treetest::TreeFixture RootOnlyUnder() {
    treetest::TreeFixture f;
    f.meta = treetest::ClassificationMetadata();
    std::unique_ptr<tree_800::AlgSettings> settings = treetest::detail::SettingsOf<Settings>(*f.meta);
    tree_800::PriorsImp* priors = nullptr;
    if (auto* cart = dynamic_cast<tree_800::CCartSettings*>(settings.get())) priors = &cart->GetPriors();
    if (auto* chaid = dynamic_cast<tree_800::CChaidSettingsImp*>(settings.get())) priors = chaid->GetPriors();
    if (auto* quest = dynamic_cast<tree_800::QuestSettingsImp*>(settings.get())) priors = &quest->GetPriors();
    if (priors != nullptr) {
        priors->Resize(2);
        priors->Set(0, 0.75);
        priors->Set(1, 0.25);
    }
    auto root = std::unique_ptr<tree_800::NodeImp>(treetest::detail::ClassNode(0, 60, 40, true));
    f.tree = std::make_unique<treetest::HandTree>(std::move(root), std::move(settings), true, 0.4, 0.049);
    return f;
}

// Upper-cases the document, so that a test sees it went through the converter.
class UpperCase : public AkTree_800::Transcoder {
public:
    int Convert(const std::string& in, std::string& out) override {
        out = in;
        for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return 0;
    }
};

// X-TreeModel by algorithm: the predictor importance list for C&RT, the priors (with decoded
// classes) for the classification algorithms, nothing for CHAID regression. A transcoder gets
// the whole text.
TEST(PmmlDocument, TreeExtensionByAlgorithmAndTranscoder) {
    const std::string priors = "<X-Priors><X-Prior-Value targetCategory=\"bad\" value=\"0.75\"/>"
                               "<X-Prior-Value targetCategory=\"good\" value=\"0.25\"/></X-Priors>";
    const std::string list = "<X-PredictorImportanceList/>";
    const struct {
        const char* name;
        treetest::TreeFixture (*make)();
        std::string content;
    } cases[] = {
        {"C&RT classification", RootOnlyUnder<tree_800::CCartSettings>, list + priors},
        {"C&RT regression", RootOnlyUnder<tree_800::RCartSettings>, list},
        {"CHAID classification", RootOnlyUnder<tree_800::CChaidSettingsImp>, priors},
        {"CHAID regression", RootOnlyUnder<tree_800::RChaidSettingsImp>, ""},
        {"QUEST", RootOnlyUnder<tree_800::QuestSettingsImp>, priors},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string doc = Compact(treexmltest::Pmml(c.make()));
        const std::string expected = c.content.empty() ? "<Extension><X-TreeModel/></Extension></TreeModel>"
                                                       : "<Extension><X-TreeModel>" + c.content + "</X-TreeModel></Extension></TreeModel>";
        EXPECT_NE(doc.find(expected), std::string::npos) << doc;
    }

    UpperCase upper;
    TreeOut_800::PMMLOutputAdapter adapter;
    adapter.UseTranscoder(&upper);
    const std::string converted = treexmltest::Pmml(treetest::RootOnlyFixture(), adapter);
    adapter.UseTranscoder(nullptr);
    std::string expected = treexmltest::Pmml(treetest::RootOnlyFixture(), adapter);
    UpperCase().Convert(expected, expected);
    EXPECT_EQ(converted, expected);
}

// Data fields: the data type from storage, level and date kinds; a flag target's true value as
// its Value spells it (1234567, not six digits); noSpaceTrim for a used category with a
// trailing blank only.
TEST(PmmlDocument, DataFieldTypesFlagValueAndTrailingBlanks) {
    mdt_800::Variable target("flag");
    target.SetMeasurementLevel(global_800::kNominal);
    target.SetIsFlag(true);
    target.SetFlagTrueValueIndex(1);
    target.AddValue(mdt_800::Value(mdt_800::Variant(7.0)));
    target.AddValue(mdt_800::Value(mdt_800::Variant(1234567.0)));
    const mdt_800::MapEncoder flagCodes = treetest::detail::Categories({7.0, 1234567.0});
    target.SetEncoding(&flagCodes);
    auto meta = std::make_unique<mdt_800::ModelMetadata>(target);

    mdt_800::Variable padded("padded");
    padded.SetMeasurementLevel(global_800::kNominal);
    padded.SetStorageType(global_800::kStringStorage);
    const mdt_800::MapEncoder paddedCodes = treetest::detail::Categories({"abc ", "x"});
    padded.SetEncoding(&paddedCodes);
    meta->AddPredictor(padded);
    mdt_800::Variable unused("unused");  // a trailing blank in a category no split uses
    unused.SetMeasurementLevel(global_800::kNominal);
    unused.SetStorageType(global_800::kStringStorage);
    const mdt_800::MapEncoder unusedCodes = treetest::detail::Categories({"y ", "z"});
    unused.SetEncoding(&unusedCodes);
    meta->AddPredictor(unused);
    const struct {
        const char* name;
        global_800::MeasurementLevel level;
        bool integer, date, standardDate, time, timestamp;
        const char* dataType;
    } kinds[] = {
        {"count", global_800::kOrdinal, true, false, false, false, false, "integer"},
        {"amount", global_800::kContinuous, true, false, false, false, false, "double"},
        {"day", global_800::kContinuous, false, true, true, false, false, "date"},
        {"since", global_800::kContinuous, false, false, true, false, false, "dateDaysSince[1970]"},
        {"clock", global_800::kContinuous, false, false, false, true, false, "timeSeconds"},
        {"stamp", global_800::kContinuous, false, false, false, false, true, "dateTimeSecondsSince[1970]"},
    };
    for (const auto& k : kinds) {
        mdt_800::Variable v(k.name);
        v.SetMeasurementLevel(k.level);
        v.SetIsIntegerVariabel(k.integer);
        v.SetIsDate(k.date);
        v.SetIsStandardDate(k.standardDate);
        v.SetIsStandardTime(k.time);
        v.SetIsStandardTimeStamp(k.timestamp);
        meta->AddPredictor(v);
    }

    auto root = std::unique_ptr<tree_800::NodeImp>(treetest::detail::ClassNode(0, 60, 40, false));
    tree_800::NSplitRule* split = new tree_800::NSplitRule(0, 2);
    split->SetCatMapping(0, 0);
    split->SetCatMapping(1, 1);
    root->AddCompetitor(split);
    root->AddChild(treetest::detail::ClassNode(1, 50, 10, true));
    root->AddChild(treetest::detail::ClassNode(2, 10, 30, true));
    treetest::TreeFixture f;
    f.tree = std::make_unique<treetest::HandTree>(std::move(root), treetest::detail::SettingsOf<tree_800::CCartSettings>(*meta),
                                                  true, 0.2, 0.04);
    f.meta = std::move(meta);
    const std::string text = treexmltest::Pmml(f);
    const std::string doc = Compact(text);

    const std::string vendor = "extender=\"" + AkPMMLTags::XML_VAL_VORNCOM + "\"";
    EXPECT_NE(doc.find("<DataField name=\"padded\" displayName=\"\" optype=\"categorical\" isCyclic=\"0\" "
                       "dataType=\"string\"><Extension " + vendor + " name=\"noSpaceTrim\" value=\"true\"/>"),
              std::string::npos)
        << text;
    EXPECT_NE(doc.find("<DataField name=\"unused\" displayName=\"\" optype=\"categorical\" isCyclic=\"0\" dataType=\"string\"/>"),
              std::string::npos);
    for (const auto& k : kinds) {
        EXPECT_NE(doc.find("<DataField name=\"" + std::string(k.name) + "\" displayName=\"\" optype=\"" +
                           (k.level == global_800::kOrdinal ? "ordinal" : "continuous") +
                           "\" isCyclic=\"0\" dataType=\"" + k.dataType + "\""),
                  std::string::npos)
            << k.name;
    }
    EXPECT_NE(doc.find("<DataField name=\"flag\" displayName=\"\" optype=\"categorical\" isCyclic=\"0\" dataType=\"double\">"
                       "<Extension " + vendor + " name=\"flagTypeTrueValue\" value=\"1234567\"/>"
                       "<Value value=\"7\" property=\"valid\"/><Value value=\"1234567\" property=\"valid\"/>"),
              std::string::npos)
        << text;
}

// A tree whose statistics exist only without validation (risk 0.4) and fail for any other
// validation type.
class NoValidationStatistics : public treetest::HandTree {
public:
    using HandTree::HandTree;
    AkTree_800::AkStatus GetTreeStatistics(tree_800::ValidationType type, tree_800::TreeStatistics* stats) const override {
        if (type != tree_800::kValidationNone) return AkTree_800::AkStatus(AkTree_800::TreeStatusCodes::kNoTestSample, false);
        return HandTree::GetTreeStatistics(type, stats);
    }
};

// The risk of the settings' validation type, falling back to the statistics without
// validation when the tree has none of that type.
TEST(PmmlDocument, RiskFallsBackToNoValidation) {
    treetest::TreeFixture f;
    f.meta = treetest::ClassificationMetadata();
    std::unique_ptr<tree_800::AlgSettings> settings = treetest::detail::SettingsOf<tree_800::CCartSettings>(*f.meta);
    settings->GetValidationSpec().SetValidationType(tree_800::kValidationTestSample);
    f.tree = std::make_unique<NoValidationStatistics>(
        std::unique_ptr<tree_800::NodeImp>(treetest::detail::ClassNode(0, 60, 40, true)), std::move(settings), true, 0.4, 0.049);
    const std::string doc = Compact(treexmltest::Pmml(f));
    EXPECT_NE(doc.find("<X-risk value=\"0.4\"/><X-seOfRisk value=\"0.049\"/>"), std::string::npos) << doc;
}

}  // namespace pmml_document_test
