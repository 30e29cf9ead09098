// The model factory over the test plug-ins (tests/plugins): the names list decides which model
// element a document serves, in the list's order; the fixed roots; the nested forms; the names
// file; failures of the factory and of a translator, with the translator, parser and parser
// scope released on every path.
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"

#include "xmlparse/AkXPlatformInit.h"

#include "ParsedDocument.h"

#include <xercesc/dom/DOMElement.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace model_factory_test {

using namespace AkVelmoraScore_820;

constexpr int kModelA = 101;
constexpr int kModelB = 102;

// The plug-in's counters, read through the loader.
int PluginCounter(const char* element, const char* hook) {
    VlmDynamicLoadedLibrary library(element, 1);
    auto f = reinterpret_cast<int (*)()>(library.GetSymbolAddress(hook));
    return f != nullptr ? f() : -1;
}

struct Outcome {
    int modelType = 0;  // 0: no model
    int thrown = 0;     // the first message's id, 0 when nothing was thrown
    std::string message;
};

Outcome Build(const std::string& xml, const std::vector<std::string>& names) {
    Outcome outcome;
    std::istringstream in(xml);
    try {
        std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(in, names, "UTF-8"));
        outcome.modelType = model != nullptr ? model->GetModelType() : 0;
    } catch (const VlmException& e) {
        outcome.thrown = e.GetErrorCode();
        outcome.message = e.GetErrorMessage();
    }
    return outcome;
}

class ModelFactoryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(VlmDynamicLoadedLibrary::SetPluginFolder(AK_PMMLCORE_TEST_PLUGIN_DIR)); }
    void TearDown() override { VlmDynamicLoadedLibrary::SetPluginFolder(""); }
};

const std::string kBothAB = "<PMML><Header/><TestModelA/><TestModelB/></PMML>";
const std::string kBothBA = "<PMML><DataDictionary/><TestModelB/><TestModelA/></PMML>";
const std::string kNestedAInB = "<PMML><DataDictionary/><TestModelB><Segment><TestModelA/></Segment></TestModelB></PMML>";

TEST_F(ModelFactoryTest, TheNamesListDecidesInItsOwnOrder) {
    struct Case {
        const std::string* xml;
        std::vector<std::string> names;
        int expected;
    };
    const Case cases[] = {
        {&kBothAB, {"TestModelA", "TestModelB"}, kModelA}, {&kBothAB, {"TestModelB", "TestModelA"}, kModelB},
        {&kBothBA, {"TestModelA", "TestModelB"}, kModelA}, {&kBothBA, {"TestModelB", "TestModelA"}, kModelB},
        {&kBothBA, {"TreeModel", "TestModelB"}, kModelB},  {&kBothAB, {"TestModelB"}, kModelB},
        // The document's own model comes before a model nested in it (a MiningModel's segments),
        // whatever the list's order; a nested one serves only when no listed one is the root's.
        {&kNestedAInB, {"TestModelA", "TestModelB"}, kModelB}, {&kNestedAInB, {"TestModelA"}, kModelA},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Build(*c.xml, c.names);
        EXPECT_EQ(outcome.thrown, 0) << outcome.message;
        EXPECT_EQ(outcome.modelType, c.expected) << *c.xml << " / " << c.names.front();
    }
    EXPECT_EQ(PluginCounter("TestModelA", "TestPluginLiveTranslators"), 0);
    EXPECT_EQ(PluginCounter("TestModelB", "TestPluginLiveTranslators"), 0);
}

TEST_F(ModelFactoryTest, FailuresOfTheFactory) {
    struct Case {
        std::string xml;
        std::vector<std::string> names;
        int id;
        std::string message;
    };
    // A library that was looked for is named with the folder it was looked for in.
    const std::string folder = AK_PMMLCORE_TEST_PLUGIN_DIR;
    auto lookedFor = [&folder](const std::string& element) {
        return "Missing model dll of '" + element + "'. Looked for 'lib" + element + "820r.so' in '" +
               folder + "'.";
    };
    const std::vector<Case> cases = {
        // No element the list or PMML's model elements know: the document has no model.
        {kBothAB, {}, 260307, "No model element found in 'PMML'."},
        {kBothAB, {"TreeModel", "MiningModel"}, 260307, "No model element found in 'PMML'."},
        {"<PMML/>", {"TestModelA"}, 260307, "No model element found in 'PMML'."},
        {"<Other><TestModelA/></Other>", {"TestModelA"}, 260301, "Unsupported model: 'Other'."},
        // Fixed elements skip the list; no such plug-in is in the test folder.
        {"<Tree><TestModelA/></Tree>", {"TestModelA"}, 260113, lookedFor("TreeModel")},
        {"<vorn-ml><regression-model/><TestModelA/></vorn-ml>", {"TestModelA"}, 260113,
         lookedFor("GeneralRegressionModel")},
        {"<PMML><TestModelA", {"TestModelA"}, 260109, ""},
        {"", {"TestModelA"}, 260109, ""},
        // A listed element whose library is not in the plug-in folder.
        {"<PMML><NoSuchModel/></PMML>", {"NoSuchModel"}, 260113, lookedFor("NoSuchModel")},
        // A library that loads but answers no translator.
        {"<PMML><TestModelNull/></PMML>", {"TestModelNull"}, 260113, lookedFor("TestModelNull")},
        // A name that is no plug-in name is never loaded: no file was looked for.
        {"<PMML><a.b/></PMML>", {"a.b"}, 260113, "Missing model dll of 'a.b'."},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Build(c.xml, c.names);
        EXPECT_EQ(outcome.thrown, c.id) << c.xml << ": " << outcome.message;
        EXPECT_EQ(outcome.modelType, 0);
        if (!c.message.empty()) {
            EXPECT_EQ(outcome.message, c.message);
        }
    }
    // A vorn-ml document without a regression model chooses from the list.
    EXPECT_EQ(Build("<vorn-ml><TestModelB/></vorn-ml>", {"TestModelB"}).modelType, kModelB);
    EXPECT_EQ(Build("<AssocLattice><TestModelA/></AssocLattice>", {"TestModelA"}).modelType, kModelA);
}

// A host that catches only standard exceptions catches the factory's refusal, and what() gives
// the code with the text.
TEST_F(ModelFactoryTest, ARefusedDocumentIsAStandardException) {
    const std::string folder = AK_PMMLCORE_TEST_PLUGIN_DIR;
    std::istringstream in("<PMML><NoSuchModel/></PMML>");
    try {
        delete ModelFactory::MakeModelFromXML(in, {"NoSuchModel"}, "UTF-8");
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "260113 Missing model dll of 'NoSuchModel'. Looked for "
                                         "'libNoSuchModel820r.so' in '" + folder + "'.");
    }
    // A parse failure has a message and a detail of its own.
    std::istringstream broken("<PMML><TestModelA");
    try {
        delete ModelFactory::MakeModelFromXML(broken, {"TestModelA"}, "UTF-8");
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.rfind("260109 Error in parsing the PMML file. Detailed message:", 0), 0u) << what;
        EXPECT_GT(what.size(), std::string("260109 Error in parsing the PMML file. Detailed message:").size());
    }
}

TEST(VlmExceptionWhat, CodeAndText) {
    // Without a formatter there is no text: the code alone; with a detail only, the code and it.
    EXPECT_STREQ(VlmException(nullptr).what(), "0");
    EXPECT_STREQ(VlmException(260101, "", nullptr).what(), "260101");
    EXPECT_STREQ(VlmException(0, "plain detail", nullptr).what(), "0 plain detail");
    // A message added after what() was asked for is in the next answer.
    VlmException e(&gErrorFormater);
    e.PutErrorMessage(260114, "Node");
    EXPECT_STREQ(e.what(), "260114 Missing node: 'Node'.");
    e.PutErrorMessage(260119, "attr");
    EXPECT_STREQ(e.what(), "260119 Missing node: 'Node'.Missing the attribute 'attr'.");
    const VlmException copy = e;
    EXPECT_STREQ(copy.what(), e.what());
}

TEST_F(ModelFactoryTest, PassModelNamesReachesOnlyThePluginThatExportsIt) {
    const int passedBefore = PluginCounter("TestModelA", "TestPluginPassCalls");
    const std::vector<std::string> names = {"TestModelA", "TestModelB", "Extra"};
    EXPECT_EQ(Build(kBothAB, names).modelType, kModelA);
    EXPECT_EQ(PluginCounter("TestModelA", "TestPluginPassCalls"), passedBefore + 1);
    {
        VlmDynamicLoadedLibrary library("TestModelA", 1);
        using Fn = const std::vector<std::string>* (*)();
        auto f = reinterpret_cast<Fn>(library.GetSymbolAddress("TestPluginPassedNames"));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(*f(), names);
    }
    const int passedB = PluginCounter("TestModelB", "TestPluginPassCalls");
    EXPECT_EQ(Build(kBothAB, {"TestModelB"}).modelType, kModelB);
    EXPECT_EQ(PluginCounter("TestModelB", "TestPluginPassCalls"), passedB);
}

TEST_F(ModelFactoryTest, ATranslatorsExceptionPassesThroughWithEverythingReleased) {
    const Outcome outcome = Build("<PMML><TestModelA throwMessage=\"260114\"/></PMML>", {"TestModelA"});
    EXPECT_EQ(outcome.thrown, 260114);
    EXPECT_EQ(outcome.message, "Missing node: 'TestModelA'.");
    EXPECT_EQ(PluginCounter("TestModelA", "TestPluginLiveTranslators"), 0);
    // The platform was released: the next build works.
    EXPECT_EQ(Build(kBothAB, {"TestModelA"}).modelType, kModelA);
    EXPECT_EQ(Build(kBothAB, {"TestModelB"}).modelType, kModelB);
}

TEST_F(ModelFactoryTest, ABuildInsideTheHostsOwnPlatformLeavesItUsable) {
    AkXML_820::AkXPlatformInit host;
    EXPECT_EQ(Build(kBothAB, {"TestModelA"}).modelType, kModelA);
    ParsedDocument after("<X><Y/></X>");
    EXPECT_NE(after.Root(), nullptr);
}

TEST_F(ModelFactoryTest, NestedFormsUseTheLastTopLevelListWhenGivenNone) {
    EXPECT_EQ(Build(kBothAB, {"TestModelB", "TestModelA"}).modelType, kModelB);
    ParsedDocument doc("<PMML><TestModelA/><TestModelB throwMessage=\"260114\"/><Other/></PMML>");
    auto* a = static_cast<XERCES_CPP_NAMESPACE::DOMElement*>(doc.Root()->getFirstChild());
    std::unique_ptr<ScoreModel> nested(ModelFactory::MakeModelFromXML(a, {}, nullptr, "UTF-8"));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->GetModelType(), kModelA);
    std::unique_ptr<ScoreModel> overDictionaries(ModelFactory::MakeModelFromXML(a, {}, nullptr, nullptr, "UTF-8"));
    ASSERT_NE(overDictionaries, nullptr);
    // A nested element must stand in the list.
    try {
        delete ModelFactory::MakeModelFromXML(a, {"TestModelB"}, nullptr, "UTF-8");
        ADD_FAILURE() << "no exception";
    } catch (const VlmException& e) {
        EXPECT_EQ(e.GetErrorMessage(), "Missing model dll of 'TestModelA'.");
    }
    auto* b = static_cast<XERCES_CPP_NAMESPACE::DOMElement*>(a->getNextSibling());
    try {
        delete ModelFactory::MakeModelFromXML(b, {}, nullptr, "UTF-8");
        ADD_FAILURE() << "no exception";
    } catch (const VlmException& e) {
        EXPECT_EQ(e.GetErrorCode(), 260114);
    }
    EXPECT_EQ(PluginCounter("TestModelB", "TestPluginLiveTranslators"), 0);
}

TEST_F(ModelFactoryTest, FileFormsAndTheNamesFile) {
    char folder[] = "/tmp/pmmlcore_factory_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    {
        std::ofstream names(dir + "/names.txt");
        names << "\n  TreeModel, RegressionModel\tMiningModel\n,,TestModelB TestModelA\n";
        std::ofstream pmml(dir + "/model.xml");
        pmml << kBothAB;
    }
    std::vector<std::string> list;
    ModelFactory::GetModelNames(dir + "/names.txt", list);
    EXPECT_EQ(list, (std::vector<std::string>{"TreeModel", "RegressionModel", "MiningModel", "TestModelB", "TestModelA"}));

    std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(dir + "/model.xml", dir + "/names.txt", "UTF-8"));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetModelType(), kModelB);
    EXPECT_EQ(ModelFactory::fModelNames, list);

    struct Case {
        std::string pmml;
        std::string names;
        std::string message;
    };
    const Case cases[] = {
        {dir + "/model.xml", dir + "/none.txt", "Could not open file: '" + dir + "/none.txt'."},
        {dir + "/none.xml", dir + "/names.txt", "Unexpected error in opening PMML file: '" + dir + "/none.xml'."},
    };
    for (const Case& c : cases) {
        try {
            delete ModelFactory::MakeModelFromXML(c.pmml, c.names, "UTF-8");
            ADD_FAILURE() << "no exception";
        } catch (const VlmException& e) {
            EXPECT_EQ(e.GetErrorMessage(), c.message);
        }
    }
    std::remove((dir + "/names.txt").c_str());
    std::remove((dir + "/model.xml").c_str());
    rmdir(folder);
}

// The factory parses with the hardened parser on both of its parses (the pre-scan and the
// DOM): an entity expansion bomb and an external entity to a local file are refused or read
// without expansion, and the file's text reaches no message.
TEST_F(ModelFactoryTest, HostileDocumentsDoNotExpandOrReadFiles) {
    char path[] = "/tmp/pmmlcore_secret_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string secret = "SECRET-MARKER-7f3a";
    ASSERT_EQ(write(fd, secret.data(), secret.size()), static_cast<ssize_t>(secret.size()));
    close(fd);
    std::string laughs = "<!DOCTYPE PMML [<!ENTITY l0 \"lol\">";
    for (int i = 1; i <= 9; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><PMML><TestModelA note=\"&l9;\"/></PMML>";
    const std::string external = std::string("<!DOCTYPE PMML [<!ENTITY s SYSTEM \"file://") + path +
                                 "\">]><PMML><TestModelA throwMessage=\"260114\" note=\"&s;\">&s;</TestModelA></PMML>";
    for (const std::string& xml : {laughs, external}) {
        const Outcome outcome = Build(xml, {"TestModelA"});
        EXPECT_TRUE(outcome.thrown == 260109 || outcome.thrown == 260114 || outcome.modelType == kModelA)
            << outcome.thrown << " " << outcome.message;
        EXPECT_EQ(outcome.message.find(secret), std::string::npos);
        EXPECT_EQ(outcome.message.find("lollol"), std::string::npos);
    }
    EXPECT_EQ(PluginCounter("TestModelA", "TestPluginLiveTranslators"), 0);
    std::remove(path);
}

}  // namespace model_factory_test
