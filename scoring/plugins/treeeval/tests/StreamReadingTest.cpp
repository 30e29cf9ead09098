// A tree document read while it is parsed gives the model the whole reading gives: the same
// answers for the same records, the same node identifiers; a document it does not read that way
// (a defect, a refusal, a form it leaves to the whole reading) is answered null, so that the
// factory reads it whole and refuses it as before.
#include "ArmedAllocationCounter.h"
#include "FactoryFixture.h"
#include "LargeDocumentForms.h"
#include "ThrownMessage.h"
#include "TreeFixture.h"

#include "treeeval/SkTreePMMLTranslator.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreParserFactory.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmException.h"
#include "pmmlcore/XercesWrapper.h"

#include <xercesc/framework/MemBufInputSource.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace stream_reading_test {

using namespace AkVelmoraScore_820;
using treetest::FactoryReading;
using treetest::NodeIDOf;
using treetest::PredictionText;
using largedocs::ManyFields;
using largedocs::WideTree;

const char kHead[] =
    "<PMML version=\"4.1\"><DataDictionary><DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"c\" optype=\"categorical\" dataType=\"string\"><Value value=\"u\"/><Value value=\"v\"/>"
    "<Value value=\"w\"/></DataField>";
const char kClassTarget[] =
    "<DataField name=\"t\" optype=\"categorical\" dataType=\"string\"><Value value=\"a\"/><Value value=\"b\"/>"
    "<Value value=\"d\"/></DataField></DataDictionary>";
const char kRegTarget[] = "<DataField name=\"t\" optype=\"continuous\" dataType=\"double\"/></DataDictionary>";
const char kSchema[] = "<MiningSchema><MiningField name=\"x\"/><MiningField name=\"c\"/>"
                       "<MiningField name=\"t\" usageType=\"predicted\"/></MiningSchema>";

std::string Dist(int a, int b, int d) {
    return "<ScoreDistribution value=\"a\" recordCount=\"" + std::to_string(a) + "\"/><ScoreDistribution value=\"b\" "
           "recordCount=\"" + std::to_string(b) + "\"/><ScoreDistribution value=\"d\" recordCount=\"" +
           std::to_string(d) + "\"/>";
}

// Three levels, distributions, nodes without identifiers, a set predicate and a compound one
// with a surrogate.
std::string Classification(const std::string& strategy, const std::string& defect = "") {
    return std::string(kHead) + kClassTarget + "<TreeModel functionName=\"classification\" missingValueStrategy=\"" +
           strategy + "\">" + kSchema + "<Node score=\"a\"><True/>" + Dist(6, 3, 3) +
           "<Node score=\"a\"><SimplePredicate field=\"x\" operator=\"lessThan\" value=\"2\"/>" + Dist(4, 1, 1) +
           "<Node id=\"L\" score=\"a\"><SimpleSetPredicate field=\"c\" booleanOperator=\"isIn\"><Array n=\"2\" "
           "type=\"string\">u v</Array></SimpleSetPredicate>" + Dist(3, 0, 1) + "</Node>"
           "<Node score=\"d\"><SimpleSetPredicate field=\"c\" booleanOperator=\"isNotIn\"><Array n=\"2\" "
           "type=\"string\">u v</Array></SimpleSetPredicate>" + Dist(1, 1, 0) + "</Node></Node>"
           "<Node score=\"b\"><CompoundPredicate booleanOperator=\"surrogate\"><SimplePredicate field=\"x\" "
           "operator=\"greaterOrEqual\" value=\"2\"/><SimplePredicate field=\"c\" operator=\"equal\" value=\"w\"/>"
           "<False/></CompoundPredicate>" + Dist(2, 2, 2) + defect + "</Node></Node></TreeModel></PMML>";
}

// A regression tree over a local derived field.
std::string Regression() {
    return std::string(kHead) + kRegTarget +
           "<TreeModel functionName=\"regression\" noTrueChildStrategy=\"returnLastPrediction\">" + kSchema +
           "<LocalTransformations><DerivedField name=\"x2\" optype=\"continuous\" dataType=\"double\">"
           "<Apply function=\"*\"><FieldRef field=\"x\"/><Constant>2</Constant></Apply></DerivedField>"
           "</LocalTransformations><Node score=\"10\" recordCount=\"9\"><True/>"
           "<Node score=\"4\" recordCount=\"3\"><SimplePredicate field=\"x2\" operator=\"lessThan\" value=\"3\"/></Node>"
           "<Node score=\"7\" recordCount=\"6\"><SimplePredicate field=\"x2\" operator=\"greaterOrEqual\" value=\"3\"/>"
           "<Node score=\"8\"><SimplePredicate field=\"c\" operator=\"equal\" value=\"u\"/></Node></Node>"
           "</Node></TreeModel></PMML>";
}

class StreamReading : public FactoryReading {
protected:
    // The model of the whole reading: the document parsed whole, then translated.
    static std::unique_ptr<ScoreModel> Whole(const std::string& text) {
        XercesWrapper scope;
        std::unique_ptr<ScoreDOMParser> parser(ScoreParserFactory::MakeDOMParser());
        XERCES_CPP_NAMESPACE::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(),
                                                       "whole");
        parser->parse(source);
        SkTreePMMLTranslator translator;
        return std::unique_ptr<ScoreModel>(translator.ParseFromTree(parser->getDocument(), "UTF-8"));
    }
    static std::unique_ptr<ScoreModel> Streamed(const std::string& text) {
        XercesWrapper scope;
        std::istringstream in(text);
        SkTreePMMLTranslator translator;
        return std::unique_ptr<ScoreModel>(translator.ParseFromTree(in, "UTF-8"));
    }
    // The wide tree of the memory tests and the bound on the live heap's peak while the factory
    // reads it (AWideTreeIsReadWithoutItsWholeDocumentInMemory tells where the bound comes from).
    static constexpr int kWideLeaves = 20000;
    static constexpr long long kWideTreeHeapBound = 30LL << 20;
    // The factory reads text within the bound, into a model that answers as the whole reading of
    // plain does.
    static void ExpectReadInLittleHeap(const std::string& text, const std::string& plain) {
        std::istringstream in(text);
        long long peak = 0;
        std::unique_ptr<ScoreModel> model;
        {
            AllocationCounting::ArmedCounter counter;
            model.reset(ModelFactory::MakeModelFromXML(in, {"TreeModel"}, "UTF-8"));
            peak = counter.PeakLiveBytes();
        }
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(Answer(*model, "0.5", ""), Answer(*Whole(plain), "0.5", ""));
        EXPECT_LT(peak, kWideTreeHeapBound) << peak << " bytes of live heap at most for " << text.size()
                                            << " bytes of text";
    }
    // Prediction, confidence and node of a record (x blank for missing).
    static std::string Answer(ScoreModel& model, const std::string& x, const std::string& c) {
        CaseRecord record;
        record.Add("x", new NumericValue(0.0));
        if (x.empty()) {
            record.SetMissingValue("x");
        } else {
            record.SetValue("x", std::stod(x));
        }
        record.Add("c", new StringValue(c));
        ScoreResult* result = nullptr;
        const bool ok = model.GetScore(&record, result, false).IsOK();
        std::unique_ptr<ScoreResult> owned(result);
        std::ostringstream out;
        out << ok << " " << PredictionText(result) << " " << (result != nullptr ? result->GetConfidence() : -1.0) << " "
            << NodeIDOf(result);
        return out.str();
    }
};

TEST_F(StreamReading, BothReadingsGiveTheSameModel) {
    const std::string documents[] = {Classification("defaultChild"), Classification("weightedConfidence"),
                                     Classification("aggregateNodes"), Classification("lastPrediction"), Regression()};
    const std::pair<const char*, const char*> records[] = {{"1", "u"}, {"1", "w"}, {"5", "u"}, {"", "w"},
                                                           {"", "v"},  {"", ""},   {"1.5", "v"}};
    for (const std::string& text : documents) {
        std::unique_ptr<ScoreModel> whole = Whole(text);
        std::unique_ptr<ScoreModel> streamed = Streamed(text);
        ASSERT_NE(whole, nullptr);
        ASSERT_NE(streamed, nullptr) << text;
        for (const auto& [x, c] : records) {
            EXPECT_EQ(Answer(*streamed, x, c), Answer(*whole, x, c)) << x << "," << c << " " << text;
        }
    }
}

// Content the model needs after the Node tree: misclassification costs in an Extension that
// closes the TreeModel. The factory's answer (read while parsed or whole) is the whole
// reading's, costs applied. By hand, with the cost 10 of predicting a for an actual d (every
// other error 1): node L (3, 0, 1 of a, b, d) gives p = (0.75, 0, 0.25) and the expected costs
// a 0.25 * 10 = 2.5, b 0.75 + 0.25 = 1, d 0.75: d, where the distribution alone says a.
TEST_F(StreamReading, CostsAfterTheNodeTreeGiveTheWholeReadingsAnswer) {
    const std::string costs =
        "<Extension><X-MisclassificationCost><X-PredictedValue type=\"A\">a</X-PredictedValue>"
        "<X-ActualValue type=\"A\">d</X-ActualValue><X-Cost>10</X-Cost></X-MisclassificationCost></Extension>";
    std::string text = Classification("defaultChild");
    text.insert(text.rfind("</TreeModel>"), costs);
    std::unique_ptr<ScoreModel> whole = Whole(text);
    ASSERT_NE(whole, nullptr);
    std::unique_ptr<SkTreePMMLModel> factory = Read(text);
    ASSERT_NE(factory, nullptr);
    const std::string costly = Answer(*whole, "1", "u");
    EXPECT_EQ(costly.substr(0, 4), "1 d ") << costly;
    EXPECT_EQ(costly.substr(costly.size() - 1), "L") << costly;
    const std::pair<const char*, const char*> records[] = {{"1", "u"}, {"1", "w"}, {"5", "u"}, {"", "w"},
                                                           {"", "v"},  {"", ""},   {"1.5", "v"}};
    for (const auto& [x, c] : records) EXPECT_EQ(Answer(*factory, x, c), Answer(*whole, x, c)) << x << "," << c;
    // Read while parsed, the document is either declined (and read whole) or read alike.
    if (std::unique_ptr<ScoreModel> streamed = Streamed(text)) {
        for (const auto& [x, c] : records) EXPECT_EQ(Answer(*streamed, x, c), Answer(*whole, x, c)) << x << "," << c;
    }
}

TEST_F(StreamReading, WhatItDoesNotReadIsLeftToTheWholeReading) {
    const std::string bad = "<Node score=\"a\"><SimplePredicate field=\"x\" operator=\"near\" value=\"1\"/></Node>";
    const std::string badArray = "<Node score=\"a\"><SimpleSetPredicate field=\"c\" booleanOperator=\"isIn\">"
                                 "<Array n=\"5\" type=\"string\">u</Array></SimpleSetPredicate></Node>";
    const std::string cases[] = {
        Classification("defaultChild", bad),                  // a refusal in a Node
        Classification("defaultChild", badArray),             // a check defect in a Node
        Classification("defaultChild", bad + badArray),       // two defects in different Nodes
        Classification("noSuchStrategy"),                     // a refusal before the Nodes
        Classification("defaultChild").substr(0, 600),        // a document cut short
    };
    for (const std::string& text : cases) EXPECT_EQ(Streamed(text), nullptr) << text;
}

TEST_F(StreamReading, TheFactoryRefusesAsTheWholeReadingDoes) {
    // The check's defect comes before the translator's refusal, wherever they stand.
    const std::string bad = "<Node score=\"a\"><SimplePredicate field=\"x\" operator=\"near\" value=\"1\"/></Node>";
    const std::string badArray = "<Node score=\"a\"><SimpleSetPredicate field=\"c\" booleanOperator=\"isIn\">"
                                 "<Array n=\"5\" type=\"string\">u</Array></SimpleSetPredicate></Node>";
    for (const std::string& text : {Classification("defaultChild", bad), Classification("defaultChild", bad + badArray)}) {
        std::istringstream in(text);
        try {
            std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(in, {"TreeModel"}, "UTF-8"));
            ADD_FAILURE() << "accepted";
        } catch (const VlmException& e) {
            const std::string message = e.what();
            if (text.find("n=\"5\"") != std::string::npos) {
                EXPECT_NE(message.find("5"), std::string::npos) << message;
            } else {
                EXPECT_NE(message.find("near"), std::string::npos) << message;
            }
        }
    }
}

// What follows the Node tree has the factory read the document whole: the defects there are
// refused as the whole reading refuses them, a defect of the check before one of the translator
// in a Node.
TEST_F(StreamReading, ADefectAfterTheNodeTreeIsRefusedAsTheWholeReadingDoes) {
    const std::string bad = "<Node score=\"a\"><SimplePredicate field=\"x\" operator=\"near\" value=\"1\"/></Node>";
    const std::string badArray = "<Extension><Array n=\"5\" type=\"string\">u</Array></Extension>";
    const std::string unknownField = "<Extension><MiningSchema><MiningField name=\"zz\"/></MiningSchema></Extension>";
    const std::string arrayCount = "E260241(5;n;1)";
    const std::string unknownName = "E260124(zz;DataDictionary)";
    const struct {
        std::string defect;
        bool inTree;  // the defect closes the TreeModel, else follows it
        std::string nodeDefect;
        std::string message;
    } cases[] = {
        {badArray, true, "", arrayCount},
        {badArray, false, "", arrayCount},
        {unknownField, true, "", unknownName},
        {unknownField, false, "", unknownName},
        {badArray, true, bad, arrayCount},  // the check's defect first, though after the translator's
    };
    for (const auto& c : cases) {
        std::string text = Classification("defaultChild", c.nodeDefect);
        const std::string close = "</TreeModel>";
        const size_t end = text.rfind(close);
        text.replace(end, close.size(), c.inTree ? c.defect + close : close + c.defect);
        const std::string outcome = thrown::Outcome([&] {
            std::istringstream in(text);
            std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(in, {"TreeModel"}, "UTF-8"));
        });
        EXPECT_EQ(outcome, c.message) << text;
    }
}

TEST_F(StreamReading, AWideTreeIsReadWithoutItsWholeDocumentInMemory) {
    // The whole reading holds the XML library's whole document beside the model: 20,000 leaves
    // (2 MB of text) peaked at 52 MB of live heap, the document about 1,500 bytes a leaf of it.
    // Read while parsed, each Node's part of the document is given back once it is read, which
    // leaves the model and a small rest of the document: 21 MB. The bound of 30 MB leaves room
    // for a busier allocator and lies far below the whole reading.
    const std::string text = WideTree(kWideLeaves);
    ExpectReadInLittleHeap(text, text);
}

// Document types, empty or declaring what the suite's tree builders declare (attributes of the
// TreeModel, the Nodes and the DataFields), an entity and identifiers, change nothing: the
// document is read while parsed, answers as the whole reading does, and leaves as little of
// itself in memory as the same document without one. Each used to send the document to the
// whole reading, which holds the whole document beside the model.
TEST_F(StreamReading, ADocumentTypeKeepsTheReadingWhileParsed) {
    const char* const documentTypes[] = {
        "<!DOCTYPE PMML>",
        "<!DOCTYPE PMML SYSTEM \"pmml.dtd\" [<!ATTLIST TreeModel x-risk CDATA #IMPLIED>"
        "<!ATTLIST Node x-nodeId CDATA #IMPLIED><!ATTLIST DataField x-storageType (numeric|string|date) #IMPLIED>]>",
        "<!DOCTYPE PMML [<!ENTITY vendor 'Example &amp; Co'><!ATTLIST Node id ID #IMPLIED>"
        "<!ATTLIST SimplePredicate operator CDATA 'lessThan'>]>",
    };
    // The document type after the XML declaration, if there is one.
    auto typed = [](const std::string& text, const char* documentType) {
        const size_t declaration = text.find("?>");
        if (declaration == std::string::npos) return documentType + text;
        return text.substr(0, declaration + 2) + documentType + text.substr(declaration + 2);
    };
    const std::pair<const char*, const char*> records[] = {{"1", "u"}, {"1", "w"}, {"5", "u"}, {"", "w"}, {"1.5", "v"}};
    const std::string small = Classification("aggregateNodes");
    std::unique_ptr<ScoreModel> whole = Whole(small);
    ASSERT_NE(whole, nullptr);
    const std::string wide = WideTree(kWideLeaves);
    for (const char* documentType : documentTypes) {
        SCOPED_TRACE(documentType);
        std::unique_ptr<ScoreModel> streamed = Streamed(typed(small, documentType));
        ASSERT_NE(streamed, nullptr);
        for (const auto& [x, c] : records) EXPECT_EQ(Answer(*streamed, x, c), Answer(*whole, x, c)) << x << "," << c;

        // Within the bound of the same document without a document type.
        ExpectReadInLittleHeap(typed(wide, documentType), wide);
    }
}

// A dictionary of every kind of field a scoring tool writes (an Extension of the dictionary
// between them; labels, missing and invalid categories, an interval, the field extensions,
// a date) before the tree of Classification, with numberOfFields given.
std::string WithManyKinds(const std::string& fieldDefect = "", const std::string& count = "9") {
    std::string text = Classification("defaultChild");
    const std::string fields =
        "<DataField name=\"o\" optype=\"ordinal\" dataType=\"integer\" displayName=\"an order\"><Value value=\"1\" "
        "displayName=\"low\"/><Value value=\"2\"/><Value value=\"3\"/><Value value=\"9\" property=\"missing\"/></DataField>"
        "<Extension name=\"written by\" value=\"a tool\"/>"
        "<DataField name=\"r\" optype=\"continuous\" dataType=\"double\"><Interval closure=\"closedOpen\" "
        "leftMargin=\"0\" rightMargin=\"100\"/><Value value=\"-1\" property=\"missing\"/></DataField>"
        "<DataField name=\"s\" optype=\"categorical\" dataType=\"string\"><Extension name=\"noSpaceTrim\" value=\"true\"/>"
        "<Value value=\"p\"/><Value value=\"q\"/><Value value=\"zz\" property=\"invalid\"/></DataField>"
        "<DataField name=\"f\" optype=\"categorical\" dataType=\"string\"><Extension name=\"x-measure\" value=\"flag\"/>"
        "<Extension name=\"flagTypeTrueValue\" value=\"Y\"/><Value value=\"N\"/><Value value=\"Y\"/></DataField>"
        "<DataField name=\"d\" optype=\"continuous\" dataType=\"date\"/>"
        "<DataField name=\"w\" optype=\"continuous\" dataType=\"float\"><Extension name=\"x-measure\" value=\"scale\"/>"
        "</DataField>" + fieldDefect;
    const std::string open = "<DataDictionary>";
    text.replace(text.find(open), open.size(), "<DataDictionary numberOfFields=\"" + count + "\">" + fields);
    return text;
}

// The document with an Extension after its TreeModel, which the factory reads whole.
std::string SentToTheWholeReading(std::string text) {
    const std::string close = "</TreeModel>";
    return text.replace(text.find(close), close.size(), close + "<Extension name=\"after the tree\"/>");
}

// The fields of a model's dictionary as the dictionary describes them, in its order.
std::string DictionaryText(const ScoreModel& model) {
    std::ostringstream out;
    const ScoreDictionary* dictionary = model.GetDictionary();
    if (dictionary == nullptr) return "no dictionary";
    for (const std::string& name : dictionary->GetVarNames()) out << name << " ";
    dictionary->Display(out);
    return out.str();
}

// The fields are read one by one as they end and taken out of the document: the dictionary is
// the one the whole reading makes, field for field, and so are the answers.
TEST_F(StreamReading, AFieldReadAsItEndsIsTheFieldOfTheWholeReading) {
    const std::string text = WithManyKinds();
    std::unique_ptr<ScoreModel> whole = Whole(text);
    std::unique_ptr<ScoreModel> streamed = Streamed(text);
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(streamed, nullptr);
    EXPECT_EQ(DictionaryText(*streamed), DictionaryText(*whole));
    EXPECT_NE(DictionaryText(*whole).find("an order"), std::string::npos) << DictionaryText(*whole);
    for (const auto& [x, c] : std::vector<std::pair<std::string, std::string>>{{"1", "u"}, {"5", "w"}, {"", "v"}}) {
        EXPECT_EQ(Answer(*streamed, x, c), Answer(*whole, x, c)) << x << "," << c;
    }
}

// A defect of a field, or of the dictionary's count, is left to the whole reading, which
// refuses it as before: the factory's refusal names it.
TEST_F(StreamReading, ADefectOfTheDictionaryIsRefusedAsTheWholeReadingDoes) {
    const struct {
        std::string defect;
        std::string count;
        std::string inMessage;
    } cases[] = {
        {"<DataField name=\"o\" optype=\"continuous\" dataType=\"double\"/>", "10", "260202"},   // a second "o"
        {"", "8", "numberOfFields"},                                                            // the count
        {"<DataField optype=\"continuous\" dataType=\"double\"/>", "10", "name"},               // no name
        {"<MiningField name=\"o\"/>", "9", "MiningField"},                                      // not a field
        {"<DataField name=\"e\" optype=\"continuous\" dataType=\"double\"><Interval closure=\"openOpen\" "
         "leftMargin=\"one\"/></DataField>", "10", "one"},                                      // a margin
    };
    auto outcomeOf = [](const std::string& text) {
        return thrown::Outcome([&] {
            std::istringstream in(text);
            std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(in, {"TreeModel"}, "UTF-8"));
        });
    };
    for (const auto& c : cases) {
        const std::string text = WithManyKinds(c.defect, c.count);
        EXPECT_EQ(Streamed(text), nullptr) << text;
        const std::string outcome = outcomeOf(text);
        EXPECT_NE(outcome.find(c.inMessage), std::string::npos) << outcome << " for " << c.defect;
        EXPECT_EQ(outcome, outcomeOf(SentToTheWholeReading(text))) << c.defect;
    }
}

TEST_F(StreamReading, ADictionaryOfManyFieldsIsReadWithoutItsWholeDocumentInMemory) {
    // Read whole, the XML library's document of the fields stands beside the dictionary: about
    // 19 bytes of live heap for each byte of field text. Read while parsed, each DataField's
    // part of the document is given back once the field is read, which leaves the dictionary
    // and a small rest of the document: about 7. Counted between two sizes, so that what does
    // not grow with the fields drops out; an Extension after the TreeModel sends the document to
    // the whole reading.
    auto peakOf = [](const std::string& text) {
        std::istringstream in(text);
        AllocationCounting::ArmedCounter counter;
        std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(in, {"TreeModel"}, "UTF-8"));
        EXPECT_NE(model, nullptr);
        return static_cast<double>(counter.PeakLiveBytes());
    };
    const std::string few = ManyFields(2000);
    const std::string many = ManyFields(6000);
    const double fieldText = static_cast<double>(many.size() - few.size());
    const double whilePerByte = (peakOf(many) - peakOf(few)) / fieldText;
    const double wholePerByte = (peakOf(SentToTheWholeReading(many)) - peakOf(SentToTheWholeReading(few))) / fieldText;
    ASSERT_GT(wholePerByte, 0.0) << "the test binary does not count allocations";
    EXPECT_LT(whilePerByte, 10.0) << "read while parsed: " << whilePerByte << " bytes per byte; whole: " << wholePerByte;
    EXPECT_GT(wholePerByte, 14.0) << "read whole: " << wholePerByte << " bytes per byte";
}

} // namespace stream_reading_test
