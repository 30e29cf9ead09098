// The data dictionary readers over many fields: they ask the XML library for no list of
// descendants per field (the library searches all the lists of a document at every request, so
// one list per field took the square of the fields' number), and still finds every Extension
// below a field, at any depth and in document order.
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/PMMLTranslator.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/VlmException.h"

#include "ArmedNodeListCounter.h"
#include "ParsedDocument.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace data_dictionary_scale_test {

using namespace AkVelmoraScore_820;

// n fields, every third one categorical with two values and every one with an Extension.
std::string Dictionary(int n) {
    std::string text = "<DataDictionary numberOfFields=\"" + std::to_string(n) + "\">";
    for (int i = 0; i < n; ++i) {
        const std::string name = "f" + std::to_string(i);
        if (i % 3 == 0) {
            text += "<DataField name=\"" + name + "\" optype=\"categorical\" dataType=\"string\">"
                    "<Extension name=\"noSpaceTrim\" value=\"true\"/><Value value=\"a\"/><Value value=\"b\"/></DataField>";
        } else {
            text += "<DataField name=\"" + name + "\" optype=\"continuous\" dataType=\"double\">"
                    "<Extension name=\"x-measure\" value=\"scale\"/></DataField>";
        }
    }
    return text + "</DataDictionary>";
}

TEST(DataDictionaryScale, ListRequestsDoNotGrowWithTheFields) {
    long long requests[2] = {0, 0};
    const int sizes[2] = {500, 2000};
    for (int k = 0; k < 2; ++k) {
        ParsedDocument document(Dictionary(sizes[k]));
        PMMLTranslator translator("UTF-8");
        std::unique_ptr<ScoreDictionary> dictionary;
        requests[k] = NodeListCounting::RequestsOf(
            [&] { dictionary.reset(translator.ParseDictionary(document.Root(), true)); });
        ASSERT_NE(dictionary, nullptr);
        ASSERT_EQ(dictionary->GetVarNames().size(), static_cast<size_t>(sizes[k]));
        // The Extensions were read: the last field's blanks or measure.
        const ScoreDictVar* last = dictionary->GetVar("f" + std::to_string(sizes[k] - 1));
        ASSERT_NE(last, nullptr);
        if ((sizes[k] - 1) % 3 == 0) {
            EXPECT_TRUE(last->GetNoSpaceTrim());
        } else {
            EXPECT_EQ(last->GetXMeasure(), "scale");
        }
    }
    EXPECT_EQ(requests[1], requests[0]) << requests[0] << " list requests for " << sizes[0] << " fields, "
                                        << requests[1] << " for " << sizes[1];
}

// Extensions nested in other elements of the field count as the field's own, and the first in
// document order decides the storage: a walk that skipped a level or took the wrong order reads
// another type.
TEST(DataDictionaryScale, ExtensionsAtAnyDepthInDocumentOrder) {
    struct Case {
        const char* body;
        int varType;
        bool keepBlanks;
    };
    const Case cases[] = {
        // x-storageType in an Extension inside an Extension
        {"<Extension name=\"outer\"><Extension name=\"x-storageType\" value=\"string\"/></Extension>",
         ScoreDictVar::STRING_VAR, false},
        // the deeper one comes first in document order and wins over its parent's next sibling
        {"<Extension name=\"outer\"><Extension name=\"x-storageType\" value=\"string\"/></Extension>"
         "<Extension name=\"x-storageType\" value=\"numeric\"/>",
         ScoreDictVar::STRING_VAR, false},
        {"<Extension name=\"x-storageType\" value=\"numeric\"/>"
         "<Extension name=\"outer\"><Extension name=\"x-storageType\" value=\"string\"/></Extension>",
         ScoreDictVar::kNUMERIC_VAR, false},
        // three levels down, after a sibling subtree without one
        {"<Extension name=\"x-storageType\" value=\"string\"/><Extension name=\"a\"><X-Info/></Extension>"
         "<Extension name=\"b\"><Inner><Extension name=\"noSpaceTrim\" value=\"true\"/></Inner></Extension>",
         ScoreDictVar::STRING_VAR, true},
        {"", ScoreDictVar::kNUMERIC_VAR, false},
    };
    for (const Case& c : cases) {
        ParsedDocument document(std::string("<DataDictionary><DataField name=\"c\" optype=\"categorical\">") + c.body +
                                "<Value value=\"1\"/></DataField><DataField name=\"d\" optype=\"categorical\">"
                                "<Value value=\"2\"/></DataField></DataDictionary>");
        PMMLTranslator translator("UTF-8");
        std::unique_ptr<ScoreDictionary> dictionary(translator.ParseDictionary(document.Root(), false));
        const ScoreDictVar* field = dictionary->GetVar("c");
        ASSERT_NE(field, nullptr) << c.body;
        EXPECT_EQ(field->GetVarType(), c.varType) << c.body;
        EXPECT_EQ(field->GetNoSpaceTrim(), c.keepBlanks) << c.body;
        // A field's walk stays inside the field: its neighbour keeps the defaults.
        const ScoreDictVar* next = dictionary->GetVar("d");
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->GetVarType(), ScoreDictVar::kNUMERIC_VAR) << c.body;
        EXPECT_FALSE(next->GetNoSpaceTrim()) << c.body;
    }
}

// A document of n data fields besides x and y (each with an Extension) and the given model,
// which reads x and predicts y.
std::string Document(int n, const std::string& model) {
    std::string fields;
    for (int i = 0; i < n; ++i) {
        fields += "<DataField name=\"f" + std::to_string(i) + "\" optype=\"continuous\" dataType=\"double\">"
                  "<Extension name=\"x-measure\" value=\"scale\"/></DataField>";
    }
    return "<PMML version=\"4.1\"><DataDictionary>" + fields +
           "<DataField name=\"x\" optype=\"categorical\" dataType=\"string\"><Value value=\"u\"/><Value value=\"v\"/>"
           "</DataField><DataField name=\"y\" optype=\"categorical\" dataType=\"string\"><Value value=\"a\"/>"
           "<Value value=\"b\"/></DataField></DataDictionary>" + model + "</PMML>";
}

const char* const kSchema =
    "<MiningSchema><MiningField name=\"x\"/><MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>";

// Every plug-in reads the data dictionary; the naive Bayes one also looks for its self-learning
// target among every field's Extensions.
TEST(DataDictionaryScale, PlugInsAskNoListPerField) {
    const std::string counts = "<TargetValueCounts><TargetValueCount value=\"a\" count=\"3\"/>"
                               "<TargetValueCount value=\"b\" count=\"2\"/></TargetValueCounts>";
    const struct {
        const char* plugIn;
        std::string model;
    } cases[] = {
        {"TreeModel", std::string("<TreeModel functionName=\"classification\">") + kSchema +
                          "<Node score=\"a\"><True/><Node score=\"b\"><SimplePredicate field=\"x\" operator=\"equal\" "
                          "value=\"v\"/></Node></Node></TreeModel>"},
        {"NaiveBayesModel", std::string("<NaiveBayesModel functionName=\"classification\" threshold=\"0.001\">") +
                                kSchema + "<BayesInputs><BayesInput fieldName=\"x\"><PairCounts value=\"u\">" + counts +
                                "</PairCounts><PairCounts value=\"v\">" + counts +
                                "</PairCounts></BayesInput></BayesInputs><BayesOutput fieldName=\"y\">" + counts +
                                "</BayesOutput></NaiveBayesModel>"},
        {"RegressionModel", std::string("<RegressionModel functionName=\"classification\" normalizationMethod=\"softmax\">") +
                                kSchema + "<RegressionTable intercept=\"0.5\" targetCategory=\"a\"><CategoricalPredictor "
                                "name=\"x\" value=\"u\" coefficient=\"1\"/></RegressionTable><RegressionTable intercept=\"0\" "
                                "targetCategory=\"b\"/></RegressionModel>"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> names{c.plugIn};
        long long requests[2] = {0, 0};
        const int sizes[2] = {300, 1200};
        for (int k = 0; k < 2; ++k) {
            const std::string text = Document(sizes[k], c.model);
            std::unique_ptr<ScoreModel> model;
            std::string refusal;
            requests[k] = NodeListCounting::RequestsOf([&] {
                std::istringstream in(text);
                try {
                    model.reset(ModelFactory::MakeModelFromXML(in, names, "UTF-8"));
                } catch (const VlmException& e) {
                    refusal = e.GetErrorMessage();
                }
            });
            ASSERT_EQ(refusal, "") << c.plugIn;
            ASSERT_NE(model, nullptr) << c.plugIn;
        }
        EXPECT_EQ(requests[1], requests[0]) << c.plugIn << ": " << requests[0] << " list requests for " << sizes[0]
                                            << " more fields, " << requests[1] << " for " << sizes[1];
    }
}

// n derived fields of each of three forms over the data fields x (a number) and c (a category).
std::string Transformations(int n) {
    std::string text = "<PMML version=\"4.1\"><DataDictionary><DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
                       "<DataField name=\"c\" optype=\"categorical\" dataType=\"string\"><Value value=\"u\"/>"
                       "<Value value=\"v\"/></DataField></DataDictionary><TransformationDictionary>";
    for (int i = 0; i < n; ++i) {
        const std::string k = std::to_string(i);
        text += "<DerivedField name=\"n" + k + "\" optype=\"continuous\" dataType=\"double\"><NormContinuous field=\"x\">"
                "<LinearNorm orig=\"0\" norm=\"0\"/><LinearNorm orig=\"1\" norm=\"" + std::to_string(i + 1) +
                "\"/></NormContinuous></DerivedField>"
                "<DerivedField name=\"b" + k + "\" optype=\"categorical\" dataType=\"string\"><Discretize field=\"x\">"
                "<DiscretizeBin binValue=\"lo\"><Interval closure=\"openOpen\" rightMargin=\"" + k + "\"/></DiscretizeBin>"
                "</Discretize></DerivedField>"
                "<DerivedField name=\"m" + k + "\" optype=\"continuous\" dataType=\"double\"><MapValues outputColumn=\"out\">"
                "<FieldColumnPair field=\"c\" column=\"in\"/><InlineTable><row><in>u</in><out>" + k + "</out></row>"
                "<row><in>v</in><out>1</out></row></InlineTable></MapValues></DerivedField>";
    }
    return text + "</TransformationDictionary></PMML>";
}

TEST(DataDictionaryScale, DerivedFieldsAskNoListPerField) {
    long long requests[2] = {0, 0};
    const int sizes[2] = {200, 800};
    for (int k = 0; k < 2; ++k) {
        ParsedDocument document(Transformations(sizes[k]));
        PMMLTranslator translator("UTF-8");
        std::unique_ptr<ScoreDictionary> data(
            translator.ParseDictionary(BaseTranslator::GetChildByTag(document.Root(), "DataDictionary"), false));
        std::unique_ptr<TransformationDictionary> derived;
        requests[k] = NodeListCounting::RequestsOf([&] {
            derived.reset(translator.HandleTransformationDictionary(
                BaseTranslator::GetChildByTag(document.Root(), "TransformationDictionary"), data.get()));
        });
        ASSERT_NE(derived, nullptr);
        EXPECT_EQ(derived->GetVarNames().size(), static_cast<size_t>(3 * sizes[k]));
    }
    EXPECT_EQ(requests[1], requests[0]) << requests[0] << " list requests for " << 3 * sizes[0] << " derived fields, "
                                        << requests[1] << " for " << 3 * sizes[1];
}

// The lists' reading kept: a NormContinuous of one LinearNorm, a Discretize without bins and a
// MapValues of two column pairs are refused, one of one pair is read.
TEST(DataDictionaryScale, DerivedFieldListsStillChecked) {
    const struct {
        const char* field;
        bool refused;
    } cases[] = {
        {"<DerivedField name=\"d\" optype=\"continuous\" dataType=\"double\"><NormContinuous field=\"x\">"
         "<LinearNorm orig=\"0\" norm=\"0\"/></NormContinuous></DerivedField>", true},
        {"<DerivedField name=\"d\" optype=\"categorical\" dataType=\"string\"><Discretize field=\"x\"/></DerivedField>", true},
        {"<DerivedField name=\"d\" optype=\"continuous\" dataType=\"double\"><MapValues outputColumn=\"out\">"
         "<FieldColumnPair field=\"c\" column=\"in\"/><FieldColumnPair field=\"c\" column=\"in2\"/><InlineTable><row><in>u</in>"
         "<out>1</out></row></InlineTable></MapValues></DerivedField>", true},
        {"<DerivedField name=\"d\" optype=\"continuous\" dataType=\"double\"><MapValues outputColumn=\"out\">"
         "<FieldColumnPair field=\"c\" column=\"in\"/><InlineTable><row><in>u</in>"
         "<out>1</out></row></InlineTable></MapValues></DerivedField>", false},
    };
    for (const auto& c : cases) {
        ParsedDocument document(
            "<PMML version=\"4.1\"><DataDictionary><DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
            "<DataField name=\"c\" optype=\"categorical\" dataType=\"string\"><Value value=\"u\"/></DataField>"
            "</DataDictionary><TransformationDictionary>" + std::string(c.field) + "</TransformationDictionary></PMML>");
        PMMLTranslator translator("UTF-8");
        std::unique_ptr<ScoreDictionary> data(
            translator.ParseDictionary(BaseTranslator::GetChildByTag(document.Root(), "DataDictionary"), false));
        bool refused = false;
        try {
            std::unique_ptr<TransformationDictionary> derived(translator.HandleTransformationDictionary(
                BaseTranslator::GetChildByTag(document.Root(), "TransformationDictionary"), data.get()));
        } catch (const VlmException&) {
            refused = true;
        }
        EXPECT_EQ(refused, c.refused) << c.field;
    }
}

} // namespace data_dictionary_scale_test
