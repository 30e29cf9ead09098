/*
 * Checks how KNNParser turns a document into settings. Two tests build fields and parameters,
 * serialize them through Document, let ParserXML read the text and compare the resulting settings
 * with expected values. Variables appear in those settings as zero-based positions in the field
 * list, so reordering the fields changes the expected numbers. The last test feeds the parser a
 * failed stream directly.
 */
#include "KNNTestSupport.h"

#include "knnfit/settings/KNNParser.h"
#include "knnfit/settings/KNNSettings.h"

#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <sstream>

namespace knn_parser_test {

using namespace knntest;

struct Parsed {
    // Kept beside the status because the settings are read through the parser after Parse has
    // returned.
    KNN_800::KNNParser parser;
    AkCommon_820::AkStatus status;
};

void Parse(Parsed& p, const std::vector<Field>& fields, const std::vector<Param>& params) {
    std::istringstream in(Document(fields, params));
    p.status = p.parser.ParserXML(in);
}

// Fields by index: 0 id, 1 focal, 2 x1, 3 x2, 4 c1, 5 c2, 6 y, 7 z, 8 fold, 9 label.
TEST(KNNParser, TheUsedFieldsInTheOrderOfFirstUse) {
    auto fields = StandardFields();
    fields.push_back(Cat("label", 4));
    // Targets and inputs are listed out of dictionary order on purpose, so the expectations can
    // tell sorting from listing order.
    const auto base = With(BaseParams(), {P("use_caselabels", "true"), P("CaseLabelVar", "label"),
                                          L("target", {"z", "y"}), L("inputs", {"c2", "x2", "x1"})});
    {
        Parsed p;
        Parse(p, fields, With(base, {P("IsFeatureSelection", "true"), L("ForcedVariables", {"c2", "z", "c1"})}));
        ASSERT_TRUE(p.status.IsOK()) << p.status.GetErrorCode();
        // Case id, case label, focal, categorical then continuous targets, features ascending,
        // forced features without the targets (c2 is already used; c1 is new).
        EXPECT_EQ(p.parser.GetSettings()->GetUsedVar(), (std::vector<int>{0, 9, 1, 6, 7, 2, 3, 5, 4}));
        EXPECT_EQ(p.parser.GetSettings()->GetForcedFeature(), (std::vector<int>{5, 4}));
        EXPECT_EQ(p.parser.GetSettings()->GetResList(), (std::vector<int>{6, 7}));
        // Counts the whole dictionary, nine standard fields plus label, not the nine used ones.
        EXPECT_EQ(p.parser.GetSettings()->GetTotalVarNum(), 10);
        // Three forced names as listed (f = 3): min(3 features, 20) - 3 = 0 to select; 0 + 3 fits.
        EXPECT_EQ(p.parser.GetSettings()->GetSpecifiedFeaNum(), 0);
    }
    {
        Parsed p;
        Parse(p, fields, With(base, {P("IsAutoKSelection", "true"), P("VFoldVar", "fold"), P("VFoldValue", "3")}));
        ASSERT_TRUE(p.status.IsOK()) << p.status.GetErrorCode();
        // Without forced variables c1 (4) drops out, and the fold field (8) comes last.
        EXPECT_EQ(p.parser.GetSettings()->GetUsedVar(), (std::vector<int>{0, 9, 1, 6, 7, 2, 3, 5, 8}));
        EXPECT_EQ(p.parser.GetSettings()->GetFeaList(), (std::vector<int>{2, 3, 5}));
        EXPECT_EQ(p.parser.GetSettings()->GetCatFeaVar(), (std::vector<int>{5}));
        // Keeps the order of the inputs list, x2 before x1, whereas GetFeaList above is ascending.
        EXPECT_EQ(p.parser.GetSettings()->GetContFeaVar(), (std::vector<int>{3, 2}));
    }
}

TEST(KNNParser, TwentyFiveFeaturesSelectTwentyByDefault) {
    std::vector<Field> fields{Cont("id", 0, 1000), Cont("focal", 0, 1), Cat("y", 2)};
    std::vector<std::string> inputs;
    for (int i = 0; i < 25; ++i) {
        fields.push_back(Cont("f" + std::to_string(i)));
        inputs.push_back("f" + std::to_string(i));
    }
    Parsed p;
    Parse(p, fields, {P("CaseIDVar", "id"), P("FocalVar", "focal"), L("inputs", inputs), L("target", {"y"}),
                      P("IsFeatureSelection", "true"), P("SpecifiedK", "3")});
    ASSERT_TRUE(p.status.IsOK()) << p.status.GetErrorCode();
    // Nothing is forced, so min(25, 20) - 0 = 20.
    EXPECT_EQ(p.parser.GetSettings()->GetSpecifiedFeaNum(), 20);
    EXPECT_EQ(p.parser.GetSettings()->GetSpecifiedErrRange(), -1.0);
}

TEST(KNNParser, AFailedStreamLeavesAnEmptyDictionary) {
    KNN_800::KNNParser parser;
    std::istringstream in("");
    // An empty string stream is still good until something reads from it, so the failure is set by
    // hand.
    in.setstate(std::ios::failbit);
    EXPECT_EQ(parser.ParserXML(in).GetErrorCode(), 200002);
    ASSERT_NE(parser.GetVarList(), nullptr);
    EXPECT_EQ(parser.GetVarList()->Size(), 0);
    EXPECT_NE(parser.GetSettings(), nullptr);
}

}  // namespace knn_parser_test
