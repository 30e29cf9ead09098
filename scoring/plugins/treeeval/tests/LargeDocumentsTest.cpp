// Documents of many trees are read in work linear in their size (counted in element visits of the
// XML library): a forest read as one document of
// several trees walked the document again for every tree (the length of a node list of the XML
// library is a walk of the document), which made 1,000 trees take ten seconds. The model factory
// now gives such a forest to the plug-in of its own model element, the MiningModel.
#include "ArmedElementVisitCounter.h"
#include "FactoryFixture.h"

namespace large_documents_test {

using treetest::FactoryReading;

// A document of n small trees of two inputs, each a segment of a majority vote.
std::string Forest(int n) {
    std::string text = "<PMML version=\"4.1\"><DataDictionary numberOfFields=\"3\">"
                       "<DataField name=\"x0\" optype=\"continuous\" dataType=\"double\"/>"
                       "<DataField name=\"x1\" optype=\"continuous\" dataType=\"double\"/>"
                       "<DataField name=\"y\" optype=\"categorical\" dataType=\"string\"><Value value=\"a\"/>"
                       "<Value value=\"b\"/></DataField></DataDictionary><MiningModel functionName=\"classification\">"
                       "<MiningSchema><MiningField name=\"x0\"/><MiningField name=\"x1\"/>"
                       "<MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>"
                       "<Segmentation multipleModelMethod=\"majorityVote\">";
    for (int s = 0; s < n; ++s) {
        const std::string cut = std::to_string(s % 10);
        text += "<Segment><True/><TreeModel functionName=\"classification\"><MiningSchema><MiningField name=\"x0\"/>"
                "<MiningField name=\"x1\"/><MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>"
                "<Node score=\"a\"><True/><Node score=\"a\"><SimplePredicate field=\"x0\" operator=\"lessThan\" value=\"" +
                cut + "\"/><ScoreDistribution value=\"a\" recordCount=\"3\"/><ScoreDistribution value=\"b\" recordCount=\"1\"/>"
                "</Node><Node score=\"b\"><SimplePredicate field=\"x0\" operator=\"greaterOrEqual\" value=\"" + cut +
                "\"/><ScoreDistribution value=\"a\" recordCount=\"1\"/><ScoreDistribution value=\"b\" recordCount=\"4\"/>"
                "</Node></Node></TreeModel></Segment>";
    }
    return text + "</Segmentation></MiningModel></PMML>";
}

class LargeDocuments : public FactoryReading {
protected:
    // Read with the names the front end gives, TreeModel first: the document's own model, the
    // MiningModel, is read (by the ensemble plug-in), not its trees as one tree of trees.
    static void ReadAsFrontEnd(const std::string& text) {
        std::istringstream in(text);
        std::unique_ptr<AkVelmoraScore_820::ScoreModel> model(
            AkVelmoraScore_820::ModelFactory::MakeModelFromXML(in, {"TreeModel", "MiningModel"}, "UTF-8"));
        EXPECT_NE(model, nullptr);
        EXPECT_EQ(dynamic_cast<AkVelmoraScore_820::SkTreePMMLModel*>(model.get()), nullptr);
    }
};

TEST_F(LargeDocuments, AForestReadAsOneDocumentTakesWorkLinearInItsTrees) {
    // Four times the trees make about four times the element visits; a walk of the document per
    // tree made it sixteen.
    const std::string small = Forest(100);
    const std::string large = Forest(400);
    ReadAsFrontEnd(small); // the plug-ins loaded
    const long long a = ElementVisitCounting::VisitsOf([&] { ReadAsFrontEnd(small); });
    const long long b = ElementVisitCounting::VisitsOf([&] { ReadAsFrontEnd(large); });
    ASSERT_GT(a, 0) << "the test binary does not count the XML library's element visits";
    EXPECT_LE(b, 5 * a) << a << " visits for 100 trees, " << b << " for 400";
}

// An old-format tree document whose dictionary holds n continuous inputs and the target c.
std::string OldTreeOfManyVariables(int n) {
    std::string text = "<Tree TargetName=\"c\"><VersionInfo Major=\"1\" Minor=\"0\"/><Dictionary>";
    for (int v = 0; v < n; ++v) {
        text += "<Variable Name=\"x" + std::to_string(v) + "\" MeasurementLevel=\"CONTINUOUS\" Type=\"0\"/>";
    }
    return text + "<Variable Name=\"c\" MeasurementLevel=\"NOMINAL\"><Categories><Category><Value>a</Value>"
                  "</Category></Categories></Variable></Dictionary>"
                  "<ClsTree><ClsTerminalNode Id=\"0\"><Value>a</Value></ClsTerminalNode></ClsTree></Tree>";
}

// Every variable of the dictionary is read, the last one too, and four times the variables make
// about four times the element visits; reading the length of the list of variables for each
// variable (a walk of the dictionary every time) made it sixteen.
TEST_F(LargeDocuments, AnOldTreeDictionaryIsWalkedOnce) {
    const std::string small = OldTreeOfManyVariables(2000);
    const std::string large = OldTreeOfManyVariables(8000);
    std::unique_ptr<AkVelmoraScore_820::SkTreePMMLModel> model = Read(large);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->GetDictionary()->GetVar("x7999"), nullptr);
    EXPECT_NE(model->GetDictionary()->GetVar("c"), nullptr);
    model.reset();
    const long long a = ElementVisitCounting::VisitsOf([&] { Read(small); });
    const long long b = ElementVisitCounting::VisitsOf([&] { Read(large); });
    ASSERT_GT(a, 0) << "the test binary does not count the XML library's element visits";
    EXPECT_LE(b, 5 * a) << a << " visits for 2,000 variables, " << b << " for 8,000";
}

} // namespace large_documents_test
