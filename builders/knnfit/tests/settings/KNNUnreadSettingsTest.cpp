#include "KNNTestSupport.h"

#include "knnfit/common/KNNStatus.h"
#include "knnfit/component/KNNFactory.h"
#include "knnfit/settings/KNNParser.h"
#include "knnfit/settings/KNNSettings.h"

#include "statbase/protocol/IAkAlgorithm.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace knn_unread_settings_test {

using namespace knntest;

// A target, K chosen from 3 to 9 over the three folds of "fold": every level of the document
// (dictionary, parameters, lists, list entries) is written.
std::string BaseDocument() {
    return Document(StandardFields(), With(BaseParams(), {L("target", {"y"}), P("IsAutoKSelection", "true"),
                                                          P("MinK", "3"), P("MaxK", "9"), P("VFoldVar", "fold"),
                                                          P("VFoldValue", "3")}));
}

// The document with the first occurrence of `from` replaced by `to`.
std::string Altered(const std::string& from, const std::string& to) {
    std::string document = BaseDocument();
    const std::size_t at = document.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) document.replace(at, from.size(), to);
    return document;
}

TEST(KNNUnreadSettings, TheBaseDocumentReadsWhole) {
    KNN_800::KNNParser parser;
    std::istringstream in(BaseDocument());
    const AkCommon_820::AkStatus status = parser.ParserXML(in);
    ASSERT_FALSE(status.IsError()) << status.GetErrorCode();
    EXPECT_TRUE(parser.GetUnreadItems().empty());
    EXPECT_EQ(parser.GetSettings()->GetMaxK(), 9);
    EXPECT_EQ(parser.GetSettings()->GetResList(), (std::vector<int>{6}));
}

// Forms the reader reads as the base: a declared type, an Extension among the parameters and in
// a list, the vocabulary's keys that the reader carries without effect.
TEST(KNNUnreadSettings, TypesExtensionsAndCarriedKeysAreRead) {
    const std::vector<std::pair<std::string, std::string>> forms = {
        {"name=\"MinK\" value=\"3\"", "name=\"MinK\" value=\"3\" type=\"integer\""},
        {"<Parameters>", "<Parameters><Extension name=\"host\"><Zz/></Extension>"},
        {"<ListValue>", "<ListValue><Extension/>"},
        {"<Parameters>", "<Parameters><Parameter name=\"OrdinaryCaseValue\" value=\"0\"/>"},
        {"<Parameters>", "<Parameters><Parameter name=\"TempFileName\" value=\"knn\"/>"},
        {"<Parameters>", "<Parameters><Parameter name=\"IsFeatureImportance\" value=\"false\"/>"},
    };
    for (const auto& form : forms) {
        KNN_800::KNNParser parser;
        std::istringstream in(Altered(form.first, form.second));
        const AkCommon_820::AkStatus status = parser.ParserXML(in);
        EXPECT_FALSE(status.IsError()) << form.second << ": " << status.GetErrorCode();
        EXPECT_TRUE(parser.GetUnreadItems().empty()) << form.second;
    }
}

struct Misspelt {
    const char* from;
    const char* to;
    const char* item;  // the first unread item
};

// One misspelling at each level of the document. Each of these read as another model before:
// without its target (K fixed at 3), with MaxK at its default 5, with a parameter without its
// value, a shorter list of inputs, a field without a category.
TEST(KNNUnreadSettings, AMisspeltKeyTagOrAttributeIsRefusedNamingIt) {
    const Misspelt cases[] = {
        {"name=\"target\"", "name=\"tarxet\"", "Parameters: a parameter tarxet is not read there"},
        {"name=\"MaxK\"", "name=\"MayK\"", "Parameters: a parameter MayK is not read there"},
        {"name=\"VFoldValue\"", "name=\"vFoldValue\"", "Parameters: a parameter vFoldValue is not read there"},
        {"<Parameter name=\"target\"><ListValue><Value value=\"y\"/></ListValue></Parameter>",
         "<Paraxeter name=\"target\"><ListValue><Value value=\"y\"/></ListValue></Paraxeter>",
         "Parameters: a Paraxeter element is not read there"},
        {"<Parameter name=\"MinK\"", "<Parameter nmae=\"MinK\"",
         "Parameters: a Parameter element without a name attribute"},
        {"name=\"MinK\" value=\"3\"", "name=\"MinK\" valeu=\"3\"", "parameter MinK: an attribute valeu is not read there"},
        {"name=\"MinK\" value=\"3\"", "name=\"MinK\" value=\"3\" tpye=\"integer\"",
         "parameter MinK: an attribute tpye is not read there"},
        {"<ListValue><Value value=\"y\"/></ListValue>", "<ListValu><Value value=\"y\"/></ListValu>",
         "parameter target: a ListValu element is not read there"},
        {"<ListValue><Value value=\"y\"/>", "<ListValue isList=\"true\"><Value value=\"y\"/>",
         "parameter target: an attribute isList is not read there"},
        {"<Value value=\"x2\"/>", "<Valeu value=\"x2\"/>", "parameter inputs: a Valeu element is not read there"},
        {"<Value value=\"x2\"/>", "<Value vlaue=\"x2\"/>", "parameter inputs: an attribute vlaue is not read there"},
        {"<Value value=\"1\"/>", "<Valeu value=\"1\"/>", "DataField c1: a Valeu element is not read there"},
        {"<Value value=\"1\"/>", "<Value vlaue=\"1\"/>", "DataField c1: an attribute vlaue is not read there"},
        {"</DataDictionary>", "<DataFeld name=\"w\"/></DataDictionary>",
         "DataDictionary: a DataFeld element is not read there"},
    };
    for (const Misspelt& c : cases) {
        KNN_800::KNNParser parser;
        std::istringstream in(Altered(c.from, c.to));
        const AkCommon_820::AkStatus status = parser.ParserXML(in);
        EXPECT_TRUE(status.IsError()) << c.to;
        EXPECT_EQ(status.GetErrorCode(), KNN_800::KNNStatus::kUnknownSetting) << c.to;
        ASSERT_FALSE(parser.GetUnreadItems().empty()) << c.to;
        EXPECT_EQ(parser.GetUnreadItems().front(), c.item) << c.to;
    }
}

// The factory refuses the document and keeps what was not read for the host.
TEST(KNNUnreadSettings, TheFactoryKeepsTheUnreadItems) {
    KNN_800::KNNFactory factory;
    std::istringstream misspelt(Altered("name=\"target\"", "name=\"tarxet\""));
    std::unique_ptr<AkCommon_820::IAkAlgorithm> refused(factory.CreateAkAlgorithm(misspelt));
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(factory.GetStatus().GetErrorCode(), KNN_800::KNNStatus::kUnknownSetting);
    EXPECT_EQ(factory.GetUnreadSettings(), (std::vector<std::string>{"Parameters: a parameter tarxet is not read there"}));

    std::istringstream base(BaseDocument());
    std::unique_ptr<AkCommon_820::IAkAlgorithm> made(factory.CreateAkAlgorithm(base));
    EXPECT_NE(made, nullptr);
    EXPECT_FALSE(factory.GetStatus().IsError());
    EXPECT_TRUE(factory.GetUnreadSettings().empty());
}

} // namespace knn_unread_settings_test
