// Hostile documents through the text and stream forms, as the transformation and as the model:
// external entities to a local file, an external DTD and entities on a local listening socket,
// entity bombs. Each is refused (300001 or 300002) or merged without the entity; the secret
// file's text appears nowhere, nobody connects, memory stays small and no exception leaves.
#include "pmmljoin/PMMLMerge.h"

#include "HostileInputs.h"
#include "MergeTestSupport.h"

#include "xmlparse/AkXMLReadWrite.h"
#include "xmlparse/AkXPlatformInit.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace merge_hostile_test {

using namespace PMMLMerge_810;
using namespace mergetest;

using hostile::kMarker;
using hostile::kMaxGrowthKiB;
using hostile::Listener;
using hostile::PeakKiB;
using hostile::HostileCase;
using hostile::SecretFile;

std::string Transformation(const std::string& doctype, const std::string& header) {
    return "<?xml version=\"1.0\"?>\n" + doctype + "\n<PMML version=\"4.1\">" + header + "<DataDictionary>" +
           Field("x") + "</DataDictionary><TransformationDictionary>" + Derived("d", FieldRef("x")) +
           "</TransformationDictionary></PMML>";
}

std::string Model(const std::string& doctype, const std::string& header) {
    return "<?xml version=\"1.0\"?>\n" + doctype + "\n<PMML version=\"4.1\">" + header + "<DataDictionary>" +
           Field("y") + "</DataDictionary>" + Regression(Mining("y", "predicted") + Mining("d")) + "</PMML>";
}

TEST(MergeHostile, NothingOutsideTheDocumentsIsReadOrReached) {
    SecretFile secret;
    Listener listener;
    const std::vector<HostileCase> cases = hostile::ExternalReferenceCases(
        secret, listener, [](const std::string& use) { return "<Header>" + use + "</Header>"; },
        [](const std::string& use) { return "<Header copyright=\"" + use + "\"/>"; }, "<Header/>");
    const std::string goodTransformation = Transformation("", "<Header/>");
    const std::string goodModel = Model("", "<Header/>");
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string transformation = Transformation(c.doctype, c.element);
        const std::string model = Model(c.doctype, c.element);
        struct Form {
            const char* name;
            std::string transformation;
            std::string model;
            int refusal;
            bool stream;
        };
        const std::vector<Form> forms = {
            {"text, hostile transformation", transformation, goodModel, 300001, false},
            {"text, hostile model", goodTransformation, model, 300002, false},
            {"stream, hostile transformation", transformation, goodModel, 300001, true},
            {"stream, hostile model", goodTransformation, model, 300002, true},
        };
        for (const Form& form : forms) {
            SCOPED_TRACE(form.name);
            const long peakBefore = PeakKiB();
            int code = -1;
            std::string merged;
            std::string error = "untouched";
            try {
                PMMLMerge merge;
                if (form.stream) {
                    std::istringstream t(form.transformation), m(form.model);
                    std::ostringstream out;
                    code = merge.mergePMML(t, m, out, error);
                    merged = out.str();
                } else {
                    code = merge.mergePMML(form.transformation, form.model, merged, error);
                }
            } catch (...) {
                ADD_FAILURE() << "an exception left the merge";
            }
            EXPECT_LT(PeakKiB() - peakBefore, kMaxGrowthKiB);
            EXPECT_EQ(merged.find(kMarker), std::string::npos) << merged;
            EXPECT_EQ(merged.find("lollol"), std::string::npos) << merged.substr(0, 200);
            EXPECT_EQ(error, "untouched");
            if (code != 0) {
                EXPECT_EQ(code, form.refusal);
                EXPECT_EQ(merged, "");
            } else {
                EXPECT_TRUE(c.mayParse);
                // Merged without the entity: the document's own structure is all there.
                EXPECT_NE(merged.find("<MiningField name=\"x\"/>"), std::string::npos) << merged;
            }
        }
    }
    EXPECT_EQ(listener.Connections(), 0);
}

TEST(MergeHostile, DocumentFormCopiesNothingThatAnEntityBrought) {
    // Documents read by the suite's safe reader, with an internal entity that it expands in
    // place and outside entities that it never opens: the merged document holds the internal
    // entity's text as the document's own, and nothing from outside the documents.
    SecretFile secret;
    Listener listener;
    const std::string doctype = "<!DOCTYPE PMML [<!ENTITY e \"entity text\"><!ENTITY s SYSTEM \"" + secret.Path() +
                                "\"><!ENTITY g SYSTEM \"" + listener.Url("g.ent") + "\">]>";
    const std::string header = "<Header><Annotation>&e;&s;&g;</Annotation></Header>";
    AkXML_820::AkXPlatformInit init;
    AkXML_820::AkXMLReadWrite transformationReader;
    AkXML_820::AkXMLReadWrite modelReader;
    std::istringstream t(Transformation(doctype, header)), m(Model(doctype, header));
    ASSERT_TRUE(transformationReader.ParseToDOM(t).IsOK());
    ASSERT_TRUE(modelReader.ParseToDOM(m).IsOK());
    // The reader did expand the internal entity.
    ASSERT_NE(AkXML_820::ToUTF8(modelReader.GetDocument()->getDocumentElement()->getTextContent()).find("entity text"),
              std::string::npos);
    PMMLMerge merge;
    XERCES_CPP_NAMESPACE::DOMDocument* merged = nullptr;
    std::string error;
    ASSERT_EQ(merge.mergePMML(transformationReader.GetDocument(), modelReader.GetDocument(), merged, error), 0);
    const std::string text = AkXML_820::ToUTF8(merged->getDocumentElement()->getTextContent());
    const std::string outline = Outline(merged->getDocumentElement());
    merged->release();
    EXPECT_NE(text.find("entity text"), std::string::npos) << text;
    EXPECT_EQ(text.find(kMarker), std::string::npos) << text;
    EXPECT_NE(outline.find("Annotation"), std::string::npos) << outline;
    EXPECT_EQ(listener.Connections(), 0);
}

}  // namespace merge_hostile_test
