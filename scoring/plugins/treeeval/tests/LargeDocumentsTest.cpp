// Documents of many trees are read in time linear in their size: a forest read as one document of
// several trees walked the document again for every tree (the length of a node list of the XML
// library is a walk of the document), which made 1,000 trees take ten seconds. The model factory
// now gives such a forest to the plug-in of its own model element, the MiningModel.
#include "FactoryFixture.h"
#include "FastestRun.h"

#include <chrono>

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
    static double SecondsToRead(const std::string& text) {
        const auto start = std::chrono::steady_clock::now();
        std::istringstream in(text);
        std::unique_ptr<AkVelmoraScore_820::ScoreModel> model(
            AkVelmoraScore_820::ModelFactory::MakeModelFromXML(in, {"TreeModel", "MiningModel"}, "UTF-8"));
        EXPECT_NE(model, nullptr);
        EXPECT_EQ(dynamic_cast<AkVelmoraScore_820::SkTreePMMLModel*>(model.get()), nullptr);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

TEST_F(LargeDocuments, AForestReadAsOneDocumentTakesTimeLinearInItsTrees) {
    // Four times the trees took 6.2 to 6.6 times as long in the sanitized build, ten under load; a
    // walk of the document per tree made it sixteen. The fastest of three reads of each size keeps
    // the ratio clear of a busy machine.
    const std::string small = Forest(100);
    const std::string large = Forest(400);
    SecondsToRead(small); // the plug-in loaded, the XML library warm
    const double a = testsupport::FastestRunSeconds([&] { SecondsToRead(small); });
    const double b = testsupport::FastestRunSeconds([&] { SecondsToRead(large); });
    EXPECT_LT(b, 12.0 * a) << a << " s for 100 trees, " << b << " s for 400";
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

// Every variable of the dictionary is read, the last one too, and four times the variables take
// about four times as long; reading the length of the list of variables for each variable (a
// walk of the dictionary every time) made it sixteen.
TEST_F(LargeDocuments, AnOldTreeDictionaryIsWalkedOnce) {
    const std::string small = OldTreeOfManyVariables(2000);
    const std::string large = OldTreeOfManyVariables(8000);
    std::unique_ptr<AkVelmoraScore_820::SkTreePMMLModel> model = Read(large);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->GetDictionary()->GetVar("x7999"), nullptr);
    EXPECT_NE(model->GetDictionary()->GetVar("c"), nullptr);
    model.reset();
    const double a = testsupport::FastestRunSeconds([&] { Read(small); });
    const double b = testsupport::FastestRunSeconds([&] { Read(large); });
    EXPECT_LT(b, 8.0 * a) << a << " s for 2,000 variables, " << b << " s for 8,000";
}

} // namespace large_documents_test
