// Rebuilding a forest member as a TreeModel document that the tree plug-in reads and scores as
// the member, and the markup element's own writing.
#include "EnsembleDocuments.h"

#include "ensembleeval/PMMLAdapters.h"

#include "pmmlcore/BaseTranslator.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreResult.h"

#include "statbase/xml/ExportFormat.h"

#include "ParsedDocument.h"
#include "SklearnIrisTree.h"

#include <xercesc/dom/DOMElement.hpp>

using namespace AkVelmoraScore_820;

namespace ensembletest {
namespace adapter_test {

// Only direct children are looked at, in document order, so a repeated tag yields its first
// element; null means that no child has the tag.
XERCES_CPP_NAMESPACE::DOMElement* Child(XERCES_CPP_NAMESPACE::DOMElement* parent, const std::string& tag) {
    for (auto* child = BaseTranslator::GetFirstChildElt(parent); child != nullptr;
         child = BaseTranslator::GetNextSiblingElt(child)) {
        if (BaseTranslator::IsEqual(child->getTagName(), tag)) return child;
    }
    return nullptr;
}

// One member is lifted out of the ensemble document, written as a document of its own and read
// back. Both models then score the same records, so a split, score or probability lost in the
// rewriting shows as a difference on some iris row.
TEST_F(FactoryReading, RebuiltMemberScoresAsTheMember) {
    const std::string text = ReadFile(AK_SOURCE_TESTS_DIR "/data/forest5_iris_median.xml");
    auto ensemble = Read(text);
    ASSERT_NE(ensemble, nullptr);
    ParsedDocument parsed(text);
    auto* miningModel = Child(parsed.Root(), "MiningModel");
    ASSERT_NE(miningModel, nullptr);
    auto* schema = Child(miningModel, "MiningSchema");
    // The first DecisionTree element in the document is the one taken here. It has to be the same
    // tree as GetBaseModels()[0] below, or the comparison would set two different trees side by
    // side.
    auto* member = Child(miningModel, "DecisionTree");
    ASSERT_NE(member, nullptr);

    TreePMMLAdapter adapter("UTF-8", schema, false);
    AkXML_820::XMLElement* tree = nullptr;
    ASSERT_TRUE(adapter.RestoreBaseModel(member, tree).IsOK());
    ASSERT_NE(tree, nullptr);
    AkXML_820::XMLElement* dictionary = nullptr;
    ASSERT_TRUE(adapter.CreateXMLElement(Child(parsed.Root(), "DataDictionary"), dictionary).IsOK());
    // The stream comes back as a raw pointer that the caller must delete, hence the unique_ptr.
    std::unique_ptr<std::ostringstream> document(adapter.BuildBaseModelPMML(tree, dictionary, nullptr));
    ASSERT_NE(document, nullptr);
    const std::string rebuilt = document->str();
    EXPECT_NE(rebuilt.find("<TreeModel"), std::string::npos);

    // The names list holds TreeModel alone, so the rebuilt text has to be readable without the
    // ensemble plug-in.
    std::istringstream in(rebuilt);
    std::unique_ptr<ScoreModel> single(ModelFactory::MakeModelFromXML(in, {"TreeModel"}, "UTF-8"));
    ASSERT_NE(single, nullptr) << rebuilt.substr(0, 2000);
    // Borrowed from the ensemble, which must stay alive until the loop ends; it is not deleted
    // here.
    ScoreModel* first = ensemble->GetBaseModels()[0];

    const std::vector<std::string> features{"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"};
    CaseRecord record;
    // Each field is added once with a placeholder 0.0, which SetValue overwrites for every row
    // before anything is scored.
    for (const std::string& name : features) record.Add(name, new NumericValue(0.0));
    // Each model keeps its own result object, passed back in on every row and deleted once after
    // the loop.
    ScoreResult* fromMember = nullptr;
    ScoreResult* fromDocument = nullptr;
    for (const auto& row : sklearniris::ReadIrisMeasurements(AK_TESTDATA_DIR "/iris.csv")) {
        for (std::size_t f = 0; f < features.size(); ++f) record.SetValue(features[f], row[f]);
        ASSERT_TRUE(first->GetScore(&record, fromMember, false).IsOK());
        ASSERT_TRUE(single->GetScore(&record, fromDocument, false).IsOK());
        EXPECT_EQ(fromDocument->GetPrediction()->GetString(), fromMember->GetPrediction()->GetString());
        const auto& expected = dynamic_cast<ScoreClsResult*>(fromMember)->GetAllValuePercent();
        const auto& actual = dynamic_cast<ScoreClsResult*>(fromDocument)->GetAllValuePercent();
        ASSERT_EQ(actual.size(), expected.size());
        // Equality is exact, with no tolerance, so the rebuilt document must carry the
        // probabilities without loss of digits. Entries are paired by position, which also
        // requires both models to list their categories in the same order.
        for (std::size_t k = 0; k < actual.size(); ++k) EXPECT_EQ(actual[k].second, expected[k].second);
    }
    delete fromMember;
    delete fromDocument;
}

TEST(DOMCHXMLElement, WritesItsMarkupOrAnEmptyElement) {
    std::unique_ptr<DOMCHXMLElement> empty(DOMCHXMLElement::Create("Node", ""));
    std::unique_ptr<DOMCHXMLElement> full(DOMCHXMLElement::Create("Node", "<Node a=\"1\"/>"));
    AkXML_820::ExportFormat format;
    std::string out;
    empty->ToString(out, format);
    EXPECT_EQ(out, "\n<Node/>");
    // Cleared so that the next comparison sees only what the second element writes.
    out.clear();
    // The clone is written, not the original, which shows that Clone carries the markup along.
    std::unique_ptr<AkXML_820::XMLElement> copy(full->Clone());
    copy->ToString(out, format);
    EXPECT_EQ(out, "\n<Node a=\"1\"/>");  // at depth 0 the indentation is empty
    // A null child is refused with 0. The cast gives the null a type, which selects the overload
    // taking an XMLElement pointer.
    EXPECT_EQ(full->AddElement(static_cast<AkXML_820::XMLElement*>(nullptr)), 0);
}

}  // namespace adapter_test
} // namespace ensembletest
