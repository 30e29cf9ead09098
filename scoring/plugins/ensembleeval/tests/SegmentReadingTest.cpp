// The segments of a MiningModel are read while the document is parsed, each taken out of the
// document once read: each segment's model gets a document of its own, built from its elements,
// and the factory reads that document as it stands. Each segment used to be written out as text,
// pre-scanned and parsed again, which cost more than reading the segment's tree as a document of
// its own, and the whole document stood in memory. Counted in allocations (the XML library's
// parser and DOM make every reader, buffer, node and attribute with one) and in the live heap.
// Both readings, while parsed and whole, give the same answers.
#include "EnsembleDocuments.h"

#include "ArmedAllocationCounter.h"
#include "ArmedDynamicCastCounter.h"
#include "ParsedDocument.h"
#include "ThrownMessage.h"

#include "ensembleeval/MiningModelResults.h"
#include "ensembleeval/MiningTranslator.h"

#include "xmlparse/AkXPlatformInit.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ScoreParserFactory.h"
#include "pmmlcore/ScoreSax2Parser.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/StringValue.h"

#include "xmlparse/AkXDOMUtil.h"
#include "xmlparse/AkXInputSource.h"

#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>

#include <cstdio>

using namespace AkVelmoraScore_820;

namespace ensembletest {
namespace segment_reading_test {

const char* const kDictionary =
    "<DataDictionary numberOfFields=\"3\"><DataField name=\"x0\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"x1\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"y\" optype=\"categorical\" dataType=\"string\"><Value value=\"a\"/><Value value=\"b\"/>"
    "<Value value=\"c\"/></DataField></DataDictionary>";
const char* const kSchema = "<MiningSchema><MiningField name=\"x0\"/><MiningField name=\"x1\"/>"
                            "<MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>";

// A tree of seven nodes as a forest's member is written; cut moves its splits. A leaf counts 6
// records of its score's class and 2 and 1 of the others.
std::string Tree(int cut) {
    const std::string at = std::to_string(cut);
    auto leaf = [&](const char* score, const char* op) {
        const int first = score[0] - 'a';
        std::string counts;
        for (int k = 0; k < 3; ++k) {
            counts += std::string("<ScoreDistribution value=\"") + static_cast<char>('a' + k) + "\" recordCount=\"" +
                      std::to_string(k == first ? 6 : k == (first + 1) % 3 ? 2 : 1) + "\"/>";
        }
        return std::string("<Node score=\"") + score + "\" recordCount=\"9\"><SimplePredicate field=\"x1\" operator=\"" + op +
               "\" value=\"" + at + "\"/>" + counts + "</Node>";
    };
    auto inner = [&](const char* score, const char* op, const char* left, const char* right) {
        return std::string("<Node score=\"") + score + "\" recordCount=\"18\"><SimplePredicate field=\"x0\" operator=\"" + op +
               "\" value=\"" + at + "\"/>" + leaf(left, "lessThan") + leaf(right, "greaterOrEqual") + "</Node>";
    };
    return "<TreeModel functionName=\"classification\">" + std::string(kSchema) + "<Node score=\"a\"><True/>" +
           inner("a", "lessThan", "a", "b") + inner("c", "greaterOrEqual", "c", "b") + "</Node></TreeModel>";
}

// A majority vote of the trees, followed inside the MiningModel by tail (an Extension there
// sends the document to the whole reading).
std::string Ensemble(int segments, const std::string& tail = "") {
    std::string text = "<PMML version=\"4.1\"><Header/>" + std::string(kDictionary) +
                       "<MiningModel functionName=\"classification\">" + kSchema +
                       "<Segmentation multipleModelMethod=\"majorityVote\">";
    for (int s = 0; s < segments; ++s) text += "<Segment id=\"" + std::to_string(s + 1) + "\"><True/>" + Tree(s % 7) + "</Segment>";
    return text + "</Segmentation>" + tail + "</MiningModel></PMML>";
}

const char* const kWholeReading = "<Extension name=\"after the segments\"/>";

class SegmentReading : public FactoryReading {
protected:
    static long AllocationsOf(const std::string& document, const std::vector<std::string>& names) {
        AllocationCounting::ArmedCounter counter;
        std::istringstream in(document);
        std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(in, names, "UTF-8"));
        EXPECT_NE(model, nullptr);
        return counter.Count();
    }
    // The peak of the live heap while the factory reads the document.
    static double PeakOf(const std::string& document) {
        AllocationCounting::ArmedCounter counter;
        std::istringstream in(document);
        std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(in, kModelNames, "UTF-8"));
        EXPECT_NE(model, nullptr);
        return static_cast<double>(counter.PeakLiveBytes());
    }
};

// Each further segment costs well under reading its tree as a document of its own (about 0.4 of
// it): the old road read each segment that way besides copying it and writing it out (1.1). The
// XML library is held initialised throughout, as the factory holds it while it reads segments.
TEST_F(SegmentReading, ASegmentCostsLessThanADocumentOfItsTree) {
    const AkXML_820::AkXPlatformInit platform;
    const std::string treeDocument = "<PMML version=\"4.1\"><Header/>" + std::string(kDictionary) + Tree(3) + "</PMML>";
    long alone = 0;
    for (int pass = 0; pass < 2; ++pass) alone = AllocationsOf(treeDocument, {"TreeModel"});
    ASSERT_GT(alone, 0) << "the test binary does not count allocations";
    const long few = AllocationsOf(Ensemble(20), kModelNames);
    const long many = AllocationsOf(Ensemble(60), kModelNames);
    const double perSegment = static_cast<double>(many - few) / 40.0;
    EXPECT_LT(perSegment, 0.6 * static_cast<double>(alone))
        << perSegment << " allocations a segment, " << alone << " to read one segment's tree alone";
}

// The parse of a document alone, every Segment taken out and released once it ends: the DOM
// work any reading of its segments while parsed asks of the XML library.
class SegmentsReleased : public AkXML_820::AkXElementHook {
public:
    void ElementStarted(XERCES_CPP_NAMESPACE::DOMElement*) override {}
    bool ElementEnded(XERCES_CPP_NAMESPACE::DOMElement* element) override {
        return AkXML_820::XStrEqualsUTF8Str(element->getTagName(), "Segment");
    }
};

long long CastsOfTheParse(const std::string& document) {
    std::unique_ptr<ScoreDOMParser> parser(ScoreParserFactory::MakeDOMParser());
    SegmentsReleased hook;
    parser->SetElementHook(&hook);
    std::istringstream in(document);
    AkXML_820::AkXInputSource source(in);
    return DynamicCastCounting::CastsOf([&]() { parser->parse(source); });
}

long long CastsOfTheReading(const std::string& document, const std::vector<std::string>& names) {
    std::unique_ptr<ScoreModel> model;
    const long long casts = DynamicCastCounting::CastsOf([&]() {
        std::istringstream in(document);
        model.reset(ModelFactory::MakeModelFromXML(in, names, "UTF-8"));
    });
    EXPECT_NE(model, nullptr);
    return casts;
}

// The XML library's DOM reaches a node's parent, an attribute's value or a child's part
// through a dynamic cast, which compares the names of its classes' types: building and releasing
// a segment's elements takes hundreds of them, and they were half of the time of a reading. The
// readers ask the library for little more than that: a segment's reading makes about 1.1 times
// the casts of its parse (1.3 when the readers asked the library for each attribute's value and
// each element's parent).
TEST_F(SegmentReading, ASegmentAsksLittleOfTheDOMBeyondItsParse) {
    const AkXML_820::AkXPlatformInit platform;
    const double parse = static_cast<double>(CastsOfTheParse(Ensemble(60)) - CastsOfTheParse(Ensemble(20))) / 40.0;
    const double reading =
        static_cast<double>(CastsOfTheReading(Ensemble(60), kModelNames) - CastsOfTheReading(Ensemble(20), kModelNames)) / 40.0;
    ASSERT_GT(parse, 0.0) << "the test binary does not count dynamic casts";
    EXPECT_LT(reading / parse, 1.2) << reading << " casts a segment read, " << parse << " parsed";
}

// While parsed, the document's segments do not stand in memory together: the live heap grows
// by what each segment's model holds, about 9 bytes per byte of the segment's text; read whole,
// by 25, the document's DOM with it.
TEST_F(SegmentReading, TheSegmentsAreTakenOutOnceRead) {
    const AkXML_820::AkXPlatformInit platform;
    const double segmentText = static_cast<double>(Ensemble(60).size() - Ensemble(20).size()) / 40.0;
    const double whilePerByte = (PeakOf(Ensemble(60)) - PeakOf(Ensemble(20))) / 40.0 / segmentText;
    const double wholePerByte = (PeakOf(Ensemble(60, kWholeReading)) - PeakOf(Ensemble(20, kWholeReading))) / 40.0 / segmentText;
    ASSERT_GT(wholePerByte, 0.0) << "the test binary does not count allocations";
    EXPECT_LT(whilePerByte, 12.0) << "read while parsed: " << whilePerByte << " bytes per byte; whole: " << wholePerByte;
    EXPECT_GT(wholePerByte, 18.0) << "read whole: " << wholePerByte << " bytes per byte";
}

// The answers of a model: per record its prediction, confidence and category percents, as text.
std::string Answers(ScoreModel& model, const std::vector<std::vector<std::pair<std::string, double>>>& records) {
    std::string text;
    for (const auto& fields : records) {
        CaseRecord record;
        for (const auto& field : fields) record.Add(field.first, new NumericValue(field.second));
        ScoreResult* raw = nullptr;
        const AkScore::AkStatus status = model.GetScore(&record, raw, false);
        std::unique_ptr<ScoreResult> result(raw);
        char line[96];
        std::snprintf(line, sizeof line, "[%ld] ", static_cast<long>(status.GetErrorCode()));
        text += line;
        if (result == nullptr) continue;
        if (const ScoreValue* prediction = result->GetPrediction()) text += prediction->GetString();
        std::snprintf(line, sizeof line, " %.17g", result->GetConfidence());
        text += line;
        if (const auto* categories = dynamic_cast<const ScoreClsResult*>(result.get())) {
            for (const ScoreClsResult::ValuePercent& pair : categories->GetAllValuePercent()) {
                std::snprintf(line, sizeof line, " %s=%.17g", pair.first->GetString().c_str(), pair.second);
                text += line;
            }
        }
        text += "\n";
    }
    return text;
}

// A document type, empty or declaring an entity (referenced in the Header), attributes of the
// Nodes and the Segments' identifiers, keeps the segments taken out once read, as without one;
// it used to send the document to the whole reading. The answers are those of the document
// without a document type.
TEST_F(SegmentReading, ADocumentTypeKeepsTheSegmentsTakenOut) {
    const AkXML_820::AkXPlatformInit platform;
    auto model = [](const std::string& document) {
        std::istringstream in(document);
        return std::unique_ptr<ScoreModel>(ModelFactory::MakeModelFromXML(in, kModelNames, "UTF-8"));
    };
    const std::vector<std::vector<std::pair<std::string, double>>> records = {
        {{"x0", 0.5}, {"x1", 4.5}}, {{"x0", 2.5}, {"x1", 2.5}}, {{"x0", 4.5}, {"x1", 0.5}}, {{"x0", 1.0}}};
    const std::string plainAnswers = Answers(*model(Ensemble(20)), records);
    const struct {
        const char* documentType;
        const char* header;
    } cases[] = {
        {"<!DOCTYPE PMML>", "<Header/>"},
        {"<!DOCTYPE PMML [<!ENTITY vendor 'Example &amp; Co'><!ATTLIST Segment id ID #IMPLIED>"
         "<!ATTLIST Node x-nodeId CDATA #IMPLIED>]>",
         "<Header copyright=\"&vendor;\"/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.documentType);
        auto typed = [&](int segments) {
            std::string text = Ensemble(segments);
            text.replace(text.find("<Header/>"), 9, c.header);
            return c.documentType + text;
        };
        const double segmentText = static_cast<double>(typed(60).size() - typed(20).size()) / 40.0;
        const double whilePerByte = (PeakOf(typed(60)) - PeakOf(typed(20))) / 40.0 / segmentText;
        EXPECT_LT(whilePerByte, 12.0) << "read while parsed: " << whilePerByte << " bytes per byte";
        EXPECT_EQ(Answers(*model(typed(20)), records), plainAnswers);
    }
}

// Documents of several forms read while parsed and read whole (an Extension after the
// Segmentation) answer alike, to the last digit; both readings refuse a defect alike.
TEST_F(SegmentReading, BothReadingsAnswerAlike) {
    const std::string dictionary =
        "<DataDictionary><DataField name=\"x0\" optype=\"continuous\" dataType=\"double\"/>"
        "<DataField name=\"x1\" optype=\"continuous\" dataType=\"double\"/>"
        "<DataField name=\"y\" optype=\"categorical\" dataType=\"string\"><Value value=\"a\"/><Value value=\"b\"/>"
        "<Value value=\"c\"/></DataField><DataField name=\"v\" optype=\"continuous\" dataType=\"double\"/></DataDictionary>";
    const std::string regressionSchema = "<MiningSchema><MiningField name=\"x0\"/><MiningField name=\"x1\"/>"
                                         "<MiningField name=\"v\" usageType=\"predicted\"/></MiningSchema>";
    auto regressionTree = [](const char* field, double cut, double low, double high) {
        return std::string("<TreeModel functionName=\"regression\"><MiningSchema><MiningField name=\"") + field +
               "\"/></MiningSchema><Node score=\"0\"><True/><Node score=\"" + std::to_string(low) +
               "\"><SimplePredicate field=\"" + field + "\" operator=\"lessThan\" value=\"" + std::to_string(cut) +
               "\"/></Node><Node score=\"" + std::to_string(high) + "\"><True/></Node></Node></TreeModel>";
    };
    auto document = [&](const std::string& head, const std::string& method, const std::string& segments, const std::string& tail) {
        return "<PMML version=\"4.3\"><Header/>" + dictionary + head + "<Segmentation multipleModelMethod=\"" + method + "\">" +
               segments + "</Segmentation>" + tail + "</MiningModel></PMML>";
    };
    const std::string classification = "<MiningModel functionName=\"classification\">" + std::string(kSchema);
    const std::string regression = "<MiningModel functionName=\"regression\">" + regressionSchema;
    const struct {
        const char* what;
        std::string head, method, segments;
    } cases[] = {
        {"weighted vote behind predicates", classification, "weightedMajorityVote",
         "<Segment weight=\"2\"><SimplePredicate field=\"x0\" operator=\"lessThan\" value=\"3\"/>" + Tree(2) + "</Segment>"
         "<Segment weight=\"0.5\"><True/>" + Tree(4) + "</Segment><Segment><False/>" + Tree(1) + "</Segment>"
         "<Segment weight=\"1.5\"><CompoundPredicate booleanOperator=\"or\"><SimplePredicate field=\"x1\" operator=\"greaterThan\" "
         "value=\"1\"/><False/></CompoundPredicate>" + Tree(5) + "</Segment>"},
        {"average of probabilities", classification, "average",
         "<Segment><True/>" + Tree(1) + "</Segment><Segment><True/>" + Tree(3) + "</Segment><Segment><True/>" + Tree(6) + "</Segment>"},
        {"a nested MiningModel", classification, "selectFirst",
         "<Segment><SimplePredicate field=\"x0\" operator=\"greaterThan\" value=\"5\"/>" + Tree(0) + "</Segment>"
         "<Segment><Extension name=\"note\"/><True/><MiningModel functionName=\"classification\">" + std::string(kSchema) +
         "<Segmentation multipleModelMethod=\"majorityVote\"><Segment><True/>" + Tree(2) + "</Segment><Segment><True/>" + Tree(3) +
         "</Segment><Segment><True/>" + Tree(4) + "</Segment></Segmentation></MiningModel></Segment>"},
        {"a sum with the ensemble's Target and LocalTransformations",
         regression + "<Targets><Target field=\"v\" rescaleFactor=\"2\" rescaleConstant=\"1\"/></Targets>"
                      "<LocalTransformations><DerivedField name=\"s\" optype=\"continuous\" dataType=\"double\"><Apply function=\"+\">"
                      "<FieldRef field=\"x0\"/><FieldRef field=\"x1\"/></Apply></DerivedField></LocalTransformations>",
         "sum",
         "<Segment><True/>" + regressionTree("s", 4.0, 1.5, 2.25) + "</Segment><Segment><True/>" + regressionTree("x1", 2.0, -1.0, 0.5) +
         "</Segment>"},
        {"a chain passing an output on", regression, "modelChain",
         "<Segment><True/><RegressionModel functionName=\"regression\"><MiningSchema><MiningField name=\"x0\"/></MiningSchema>"
         "<Output><OutputField name=\"r\" feature=\"predictedValue\"/></Output><RegressionTable intercept=\"0.5\">"
         "<NumericPredictor name=\"x0\" coefficient=\"0.25\"/></RegressionTable></RegressionModel></Segment>"
         "<Segment><True/>" + regressionTree("r", 1.0, 10.0, 20.0) + "</Segment>"},
    };
    const std::vector<std::vector<std::pair<std::string, double>>> records = {
        {{"x0", 0.5}, {"x1", 4.5}}, {{"x0", 2.5}, {"x1", 2.5}}, {{"x0", 4.5}, {"x1", 0.5}}, {{"x0", 6.5}, {"x1", 1.5}}, {{"x0", 1.0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ScoreModel> whileParsed;
        std::unique_ptr<ScoreModel> whole;
        {
            std::istringstream in(document(c.head, c.method, c.segments, ""));
            whileParsed.reset(ModelFactory::MakeModelFromXML(in, kModelNames, "UTF-8"));
        }
        {
            std::istringstream in(document(c.head, c.method, c.segments, kWholeReading));
            whole.reset(ModelFactory::MakeModelFromXML(in, kModelNames, "UTF-8"));
        }
        ASSERT_NE(whileParsed, nullptr);
        ASSERT_NE(whole, nullptr);
        const std::string answers = Answers(*whileParsed, records);
        EXPECT_EQ(answers, Answers(*whole, records));
        EXPECT_EQ(answers.find("[0] \n"), std::string::npos) << answers;
    }
    // A defect of the third segment, a weight below 0, gets the whole reading's refusal.
    const std::string damaged = "<Segment><True/>" + Tree(1) + "</Segment><Segment><True/>" + Tree(2) + "</Segment>"
                                "<Segment weight=\"-1\"><True/>" + Tree(3) + "</Segment>";
    EXPECT_EQ(thrown::Outcome([&] {
                  std::istringstream in(document(classification, "majorityVote", damaged, ""));
                  std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(in, kModelNames, "UTF-8"));
              }),
              thrown::Outcome([&] {
                  std::istringstream in(document(classification, "majorityVote", damaged, kWholeReading));
                  std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(in, kModelNames, "UTF-8"));
              }));
}

// Each segment's model is read from the document itself, edited into the segment's document for
// the time of the reading: whether the reading succeeds or fails at a later segment, the
// document is left as it was found, and a second reading of it answers as the first.
TEST_F(SegmentReading, TheDocumentIsLeftAsItWasFound) {
    auto written = [](XERCES_CPP_NAMESPACE::DOMDocument* document) {
        using namespace XERCES_CPP_NAMESPACE;
        const XMLCh ls[] = {u'L', u'S', 0};
        DOMLSSerializer* writer = DOMImplementationRegistry::getDOMImplementation(ls)->createLSSerializer();
        XMLCh* text = writer->writeToString(document);
        const std::string answer = AkXML_820::ToUTF8(text);
        XMLString::release(&text);
        writer->release();
        return answer;
    };
    // A chain whose first segment declares an output and has no target, whose second reads the
    // output and the MiningModel's local field and leaves the target to the ensemble; the root
    // holds a MiningBuildTask and an Extension beside the model, the dictionary its count.
    auto document = [](const std::string& lastWeight) {
        return "<PMML version=\"4.3\"><Header copyright=\"c\"/><MiningBuildTask><Extension name=\"b\"/></MiningBuildTask>"
               "<DataDictionary numberOfFields=\"3\"><DataField name=\"x0\" optype=\"continuous\" dataType=\"double\"/>"
               "<DataField name=\"x1\" optype=\"continuous\" dataType=\"double\"/>"
               "<DataField name=\"v\" optype=\"continuous\" dataType=\"double\"/></DataDictionary>"
               "<TransformationDictionary><DerivedField name=\"d\" optype=\"continuous\" dataType=\"double\">"
               "<FieldRef field=\"x0\"/></DerivedField></TransformationDictionary>"
               "<MiningModel functionName=\"regression\"><MiningSchema><MiningField name=\"x0\"/><MiningField name=\"x1\"/>"
               "<MiningField name=\"v\" usageType=\"predicted\"/></MiningSchema><LocalTransformations>"
               "<DerivedField name=\"s\" optype=\"continuous\" dataType=\"double\"><Apply function=\"+\"><FieldRef field=\"d\"/>"
               "<FieldRef field=\"x1\"/></Apply></DerivedField></LocalTransformations><Segmentation multipleModelMethod=\"modelChain\">"
               "<Segment><True/><RegressionModel functionName=\"regression\"><MiningSchema><MiningField name=\"x0\"/></MiningSchema>"
               "<Output><OutputField name=\"r\" feature=\"predictedValue\"/></Output><RegressionTable intercept=\"0.5\">"
               "<NumericPredictor name=\"x0\" coefficient=\"0.25\"/></RegressionTable></RegressionModel></Segment>"
               "<Segment" + lastWeight + "><True/><TreeModel functionName=\"regression\"><MiningSchema><MiningField name=\"r\"/>"
               "<MiningField name=\"s\"/></MiningSchema><Node score=\"0\"><True/><Node score=\"10\"><SimplePredicate field=\"r\" "
               "operator=\"lessThan\" value=\"1\"/></Node><Node score=\"20\"><SimplePredicate field=\"s\" operator=\"greaterThan\" "
               "value=\"3\"/></Node></Node></TreeModel></Segment></Segmentation></MiningModel><Extension name=\"after\"/></PMML>";
    };
    for (const std::string weight : {"", " weight=\"-1\""}) {
        SCOPED_TRACE(weight.empty() ? "read" : "refused at the last segment");
        ParsedDocument parsed(document(weight));
        const std::string before = written(parsed.Get());
        ASSERT_NE(before.find("numberOfFields"), std::string::npos);
        ModelFactory::fModelNames = kModelNames;
        std::string answers[2];
        for (std::string& answer : answers) {
            MiningTranslator translator;
            std::string scores;
            const std::string outcome = thrown::Outcome([&] {
                std::unique_ptr<ScoreModel> model(translator.ParseFromTree(parsed.Get(), "UTF-8"));
                ASSERT_NE(model, nullptr);
                scores = Answers(*model, {{{"x0", 1.0}, {"x1", 4.0}}, {{"x0", 4.0}, {"x1", 1.0}}});
            });
            answer = outcome + "\n" + scores;
            EXPECT_EQ(written(parsed.Get()), before);
        }
        EXPECT_EQ(answers[0], answers[1]);
        // r = 0.75, then 1.5 and s = 5: the second tree answers 10, then 20.
        EXPECT_EQ(answers[0], weight.empty() ? "ok\n[0] 10 -1\n[0] 20 -1\n" : "E260153(-1;weight;Segment)\n");
    }
}

// The segments built from the parsed document answer as the trees do one by one: a majority of
// seven trees whose cuts move from 0 to 6 (a record goes left below the cut).
TEST_F(SegmentReading, TheSegmentsVoteAsTheirTrees) {
    const std::unique_ptr<MiningModel> model = Read(Ensemble(7));
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetSegmentModels().size(), 7u);
    const struct {
        double x0, x1;
        const char* vote;
    } cases[] = {
        // x0 = 2.5, x1 = 2.5: cuts 0-2 right, right (b); cuts 3-6 left, left (a).
        {2.5, 2.5, "a"},
        // x0 = 4.5, x1 = 0.5: cut 0 right, right (b); cuts 1-4 right, left (c); cuts 5-6 left, left (a).
        {4.5, 0.5, "c"},
        // x0 = 0.5, x1 = 4.5: cut 0 right, right (b); cuts 1-4 left, right (b); cuts 5-6 left, left (a).
        {0.5, 4.5, "b"},
    };
    for (const auto& c : cases) {
        CaseRecord record;
        record.Add("x0", new NumericValue(c.x0));
        record.Add("x1", new NumericValue(c.x1));
        ScoreResult* raw = nullptr;
        ASSERT_TRUE(model->GetScore(&record, raw, false).IsOK()) << c.x0 << " " << c.x1;
        std::unique_ptr<ScoreResult> result(raw);
        const auto* answer = dynamic_cast<const MiningClsResult*>(result.get());
        ASSERT_NE(answer, nullptr);
        ASSERT_NE(answer->GetPrediction(), nullptr);
        EXPECT_EQ(answer->GetPrediction()->GetString(), c.vote) << c.x0 << " " << c.x1;
    }
}

// The factory's pre-scan of an ensemble it can read while parsed stops where the first Segment
// starts: the segments are the reading's to see, and the scan reads a small part of the text.
// Names that do not choose the MiningModel, and a scan asked to go on, read it all.
TEST_F(SegmentReading, ThePreScanStopsAtTheFirstSegment) {
    const AkXML_820::AkXPlatformInit platform;
    const std::string document = Ensemble(400);
    const double size = static_cast<double>(document.size());
    auto scanned = [&](bool stop, const std::vector<std::string>& names, ScoreDocumentScan& scan) {
        std::istringstream in(document);
        scan = ScoreSax2Parser::ScanDocument("NearestNeighborModel", names, in, stop);
        in.clear();
        return static_cast<double>(in.tellg());
    };
    ScoreDocumentScan scan;
    EXPECT_LT(scanned(true, kModelNames, scan), 0.1 * size);
    EXPECT_TRUE(scan.stoppedAtSegments && scan.streamableEnsemble && !scan.found && !scan.streamableTree);
    EXPECT_EQ(scanned(false, kModelNames, scan), size);
    EXPECT_TRUE(!scan.stoppedAtSegments && scan.streamableEnsemble);
    EXPECT_EQ(scanned(true, {"RegressionModel", "TreeModel"}, scan), size);
    EXPECT_TRUE(!scan.stoppedAtSegments && !scan.streamableEnsemble);
}

// What follows the first Segment, which the pre-scan no longer sees, still chooses the road: a
// nearest-neighbour model inside the MiningModel (a segment's model or in its Extension), which
// an ensemble cannot hold, is refused naming it and the MiningModel (listed or not); one after
// the MiningModel sends the document to that model's plug-in; content after the Segmentation or
// the MiningModel goes to the whole reading. Each answer is the one of the road the whole
// pre-scan chose (a model, or the reason of its refusal).
TEST_F(SegmentReading, WhatFollowsTheFirstSegmentStillChoosesTheRoad) {
    const std::string neighbours =
        "<NearestNeighborModel functionName=\"classification\" numberOfNeighbors=\"1\"><MiningSchema>"
        "<MiningField name=\"x0\"/><MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema></NearestNeighborModel>";
    const std::string regression =
        "<RegressionModel functionName=\"regression\"><MiningSchema><MiningField name=\"x0\"/></MiningSchema>"
        "<RegressionTable intercept=\"1\"/></RegressionModel>";
    const struct {
        const char* what;
        const char* anchor;  // inserted after the first occurrence
        std::string text;
        std::pair<bool, long> unlisted;  // built, error code: the names without the nearest-neighbour model
        std::pair<bool, long> listed;    // the names with it
    } cases[] = {
        {"nearest neighbours in the third segment's Extension", "<Segment id=\"3\">",
         "<Extension name=\"copy\">" + neighbours + "</Extension>", {false, 260302}, {false, 260302}},
        {"nearest neighbours as the third segment's model", "<Segment id=\"3\"><True/>", neighbours, {false, 260302},
         {false, 260302}},
        {"nearest neighbours after the MiningModel", "</MiningModel>", neighbours, {false, 260113}, {false, 260304}},
        {"a regression after the MiningModel", "</MiningModel>", regression, {true, 0}, {true, 0}},
        {"a second MiningModel", "</MiningModel>", "<MiningModel functionName=\"classification\"/>", {true, 0}, {true, 0}},
        {"an Extension after the Segmentation", "</Segmentation>", "<Extension name=\"x\"/>", {true, 0}, {true, 0}},
        {"nothing", "</PMML>", "", {true, 0}, {true, 0}},
    };
    std::vector<std::string> withNeighbours = kModelNames;
    withNeighbours.push_back("NearestNeighborModel");
    for (const auto& c : cases) {
        std::string text = Ensemble(5);
        const size_t at = text.find(c.anchor);
        ASSERT_NE(at, std::string::npos) << c.anchor;
        text.insert(at + std::string(c.anchor).size(), c.text);
        for (const bool listed : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (listed ? ", listed" : ", not listed"));
            std::istringstream in(text);
            std::unique_ptr<ScoreModel> model;
            long code = 0;
            try {
                model.reset(ModelFactory::MakeModelFromXML(in, listed ? withNeighbours : kModelNames, "UTF-8"));
            } catch (const VlmException& e) {
                code = e.GetErrorCode();
            }
            EXPECT_EQ(std::make_pair(model != nullptr, code), listed ? c.listed : c.unlisted);
            if (model != nullptr && c.text.empty()) {
                EXPECT_NE(dynamic_cast<MiningModel*>(model.get()), nullptr);
            }
        }
    }
}

} // namespace segment_reading_test
} // namespace ensembletest
