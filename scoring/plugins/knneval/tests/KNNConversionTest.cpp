// The conversion of a NearestNeighborModel document into the builder's settings document and
// training-data file: the documents' forms, the reader's refusals and the temporary files.
#include "knneval/KNNSax2Reader.h"
#include "knneval/KNNTempFile.h"
#include "knneval/KnnParserHandlers.h"

#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/XercesWrapper.h"

#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/xml/XMLUtil.h"

#include "KNNTestFiles.h"
#include "ThrownMessage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace knn_conversion_test {

using namespace AkVelmoraScore_820;

using knntest::ReadAll;

// Changes the first occurrence only. A missing search text fails the test, so a case cannot
// quietly run on an unchanged document after the fixture has been edited.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Has to be defined before kInline, which is built from it at start-up. The line break before the
// second field and the escaped ampersand in the third are there to be found again in the copied
// output.
const std::string kDictionary =
    R"(<DataDictionary numberOfFields="3"><DataField name="x" optype="continuous" dataType="double">)"
    R"(<Interval closure="closedClosed" leftMargin="0" rightMargin="10"/></DataField>)"
    "\n  " R"(<DataField name="y" optype="continuous" dataType="double"/>)"
    R"(<DataField name="s" optype="categorical" dataType="string"><Value value="a&amp;b"/><Value value="c"/></DataField>)"
    R"(</DataDictionary>)";

// PMML 4.1 without a build task: three rows with a case identifier "ID" that is no field.
const std::string kInline =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    "\n" R"(<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1"><Header copyright="x"><Application name="a"/></Header>)" +
    kDictionary +
    R"(<NearestNeighborModel modelName="m" functionName="classification" numberOfNeighbors="2" continuousScoringMethod="median">)"
    R"(<MiningSchema><MiningField name="x"/><MiningField name="y"/><MiningField name="s" usageType="predicted"/></MiningSchema>)"
    R"(<TrainingInstances><InstanceFields><InstanceField field="ID" column="ID"/><InstanceField field="x" column="x"/>)"
    R"(<InstanceField field="y" column="y"/><InstanceField field="s" column="s"/></InstanceFields><InlineTable>)"
    R"(<row><ID>1</ID><x>1.5</x><y>2</y><s>a&amp;b</s></row>)"
    R"(<row><ID>2</ID><x>3</x><s>c</s></row>)"
    R"(<row><ID>3</ID><x>a;b\c</x><y/><s>c</s></row>)"
    R"(</InlineTable></TrainingInstances><ComparisonMeasure kind="distance"><euclidean/></ComparisonMeasure>)"
    R"(</NearestNeighborModel></PMML>)";

// What the settings start with for every source version: the root and the Header are written from
// constants, so 4.1, 4.2 and 4.0 documents all get this text.
std::string Head() {
    using namespace AkPMMLTags;
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PMML version=\"3.2\" xmlns=\"") +
           XML_VAL_PMMLNAMESPACE + "\" xmlns:xsi=\"" + XML_VAL_SCHEMAINSTANCE + "\" xsi:schemaLocation=\"" +
           XML_VAL_SCHEMAFILE + "\">\n<Header copyright=\"" + AkXML_820::XMLUtil::Escape(XML_VAL_HEADRIGHT) + "\"/>\n";
}

// The generated build task, character for character, including its indentation in steps of four
// and the blank before the slash that target values have and input values do not.
std::string BuildTask(const std::string& metric, const std::string& function, const std::string& k,
                      const std::string& target, const std::vector<std::string>& inputs) {
    const std::string p = "             <Parameter name=\"";
    std::string t = " <MiningBuildTask>\n     <Extension extender=\"" +
                    AkXML_820::XMLUtil::Escape(PMMLModelTags::XML_VAL_EXTENSION_EXTENDER) +
                    "\" name=\"VORN Model Settings\">\n         <Parameters>\n";
    t += p + "CaseIDVar\" type=\"fieldName\" value=\"$CNT_Index\" />\n";
    t += p + "FocalVar\" type=\"fieldName\" value=\"$CNT_Index\" />\n";
    t += p + "RescaleMethod\" type=\"enum\" value=\"true\" />\n";
    t += p + "DistMetric\" type=\"enum\" value=\"" + metric + "\" />\n";
    t += p + "ComputePredValFunc\" type=\"enum\" value=\"" + function + "\" />\n";
    // These six flags stand in the order in which the handlers write them; the comparison is of
    // whole texts, so the order counts.
    for (const char* flag : {"use_caselabels", "IsFeatureImportance", "IsFeatureSelection", "IsAutoFeatureSelection",
                             "IsFeatureWeight", "IsAutoKSelection"})
        t += p + flag + "\" type=\"boolean\" value=\"false\" />\n";
    t += p + "NSpecifiedFeatures\" type=\"integer\" value=\"0\" />\n";
    t += p + "SpecifiedK\" type=\"integer\" value=\"" + k + "\" />\n";
    t += p + "VFoldValue\" type=\"integer\" value=\"10\" />\n";
    t += p + "SpecifiedErrRange\" type=\"double\" value=\"0.01\" />\n";
    t += p + "TempFileDir\" type=\"string\" value=\".\\temp\" />\n";
    t += "             <Parameter name=\"target\">\n                 <ListValue>\n                     <Value value=\"" +
         target + "\" />\n                 </ListValue>\n             </Parameter>\n";
    t += "             <Parameter name=\"inputs\">\n                 <ListValue>\n";
    for (const std::string& input : inputs) t += "                     <Value value=\"" + input + "\"/>\n";
    t += "                 </ListValue>\n             </Parameter>\n         </Parameters>\n     </Extension>\n"
         " </MiningBuildTask>\n";
    return t;
}

const std::string kIndexLine =
    "    <DataField name=\"$CNT_Index\" displayName=\"$CNT_Index\" optype=\"continuous\" dataType=\"integer\"/>\n";

// Gives each test one reader and removes its two files afterwards, also when an assertion has
// ended the test early.
class Conversion : public ::testing::Test {
protected:
    void TearDown() override {
        KNNRemoveTempFile(fReader.GetXmlFileName());
        KNNRemoveTempFile(fReader.GetDataFileName());
    }
    bool Open(const std::string& document, const std::string& prefix = std::string()) {
        std::istringstream in(document);
        return fReader.open(in, "UTF-8", prefix);
    }
    // Members are built in this order and destroyed in reverse, so Xerces is initialised before
    // the reader exists and still there when it goes.
    XercesWrapper fScope;
    KNNScoreParser::KNNSax2Reader fReader;
};

// The base case, with a build task generated from the model's attributes and schema: median
// scoring, two neighbours, target s and inputs x and y.
TEST_F(Conversion, InlineRowsWithoutBuildTask) {
    ASSERT_TRUE(Open(kInline));
    EXPECT_EQ(kIndexLine.size(), 99u); // 98 characters and the line end
    // Against the source, the field count goes from 3 to 4, the index line comes first, empty
    // elements become pairs of tags and the model itself is absent. The layout between the fields
    // is kept.
    const std::string expected =
        Head() + BuildTask("Euclidean", "Median", "2", "s", {"x", "y"}) + R"(<DataDictionary numberOfFields="4">)" +
        kIndexLine +
        R"(<DataField name="x" optype="continuous" dataType="double"><Interval closure="closedClosed" leftMargin="0" rightMargin="10"></Interval></DataField>)"
        "\n  " R"(<DataField name="y" optype="continuous" dataType="double"></DataField>)"
        R"(<DataField name="s" optype="categorical" dataType="string"><Value value="a&amp;b"></Value><Value value="c"></Value></DataField>)"
        R"(</DataDictionary>)"
        "\n</PMML>";
    EXPECT_EQ(ReadAll(fReader.GetXmlFileName()), expected);
    // A missing or empty value is "."; ";" and "\" are escaped; every column is reset per row.
    EXPECT_EQ(ReadAll(fReader.GetDataFileName()), "1;1.5;2;a&b\n2;3;.;c\n3;a\\;b\\\\c;.;c\n");
    // The index field takes the first place, and ID is missing because the dictionary does not
    // declare it.
    EXPECT_EQ(fReader.GetVarNames(), (std::vector<std::string>{"$CNT_Index", "x", "y", "s"}));
    EXPECT_EQ(fReader.GetVarNum(), 4);
    EXPECT_EQ(fReader.GetPredictedVar(), "s");
    EXPECT_EQ(fReader.GetPredictorVars(), (std::vector<std::string>{"x", "y"}));
}

// The prefix is put directly before "knn" in the file names, so a directory has to be passed with
// its closing slash.
TEST_F(Conversion, FilesArePrivateAndNamedAfterThePrefix) {
    char dir[] = "/tmp/knnconvXXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string prefix = std::string(dir) + "/";
    ASSERT_TRUE(Open(kInline, prefix));
    for (const std::string& name : {fReader.GetXmlFileName(), fReader.GetDataFileName()}) {
        struct stat info;
        // Looks at the entry itself and does not follow a symbolic link, so the mode checked is
        // that of the file the reader created.
        ASSERT_EQ(::lstat(name.c_str(), &info), 0) << name;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
        EXPECT_EQ(name.compare(0, prefix.size() + 3, prefix + "knn"), 0) << name;
    }
    EXPECT_NE(fReader.GetXmlFileName(), fReader.GetDataFileName());
    // Removed here and not left to TearDown, because a directory must be empty before rmdir can
    // delete it.
    KNNRemoveTempFile(fReader.GetXmlFileName());
    KNNRemoveTempFile(fReader.GetDataFileName());
    ::rmdir(dir);
}

TEST_F(Conversion, AQuoteInAFieldNameCannotInjectParameters) {
    std::string document = kInline;
    // Only the first pass changes the document. The search starts at MiningSchema so that the
    // DataField of the same name stays as it is; 8 is the length of the text being replaced.
    for (int i = 0; i < 2; ++i) {
        const size_t at = document.find("name=\"x\"", document.find("<MiningSchema>"));
        if (i == 0) document.replace(at, 8, "name=\"x&quot; type=&quot;string\"");
    }
    ASSERT_TRUE(Open(document));
    const std::string settings = ReadAll(fReader.GetXmlFileName());
    // The parser turns the entities into real quotes, so the name must be escaped again on output
    // and stay a single input value.
    EXPECT_NE(settings.find("<Value value=\"x&quot; type=&quot;string\"/>"), std::string::npos) << settings;
}

// Each case changes the valid document in one respect and names the start of the expected message,
// with its inserted values in brackets.
TEST_F(Conversion, ReaderRefusals) {
    struct Case {
        const char* what;
        std::string document;
        const char* expected;
    };
    const std::string d = kInline;
    // Some cases need two replacements to reach one fault: for "no input", x is removed and y made
    // supplementary, so no active field is left. The line break is given as a character reference,
    // which the parser turns into a real line feed inside the value. In the entity case each level
    // repeats the one before many times, so a short document would expand to a huge text.
    const Case cases[] = {
        {"not scorable", Replace(d, "modelName=\"m\"", "modelName=\"m\" isScorable=\"FALSE\""),
         "E260281(isScorable;PMML)"},
        {"two targets", Replace(d, "<MiningField name=\"x\"/>", "<MiningField name=\"x\" usageType=\"predicted\"/>"),
         "E260272(predicted;MiningField)"},
        {"no input",
         Replace(Replace(d, "<MiningField name=\"x\"/>", ""), "<MiningField name=\"y\"/>",
                 "<MiningField name=\"y\" usageType=\"supplementary\"/>"),
         "E260134()"},
        {"other measure", Replace(d, "<euclidean/>", "<chebychev/>"), "E260153(chebychev;name;ComparisonMeasure)"},
        {"measure without metric", Replace(d, "<euclidean/>", ""), "E260283(ComparisonMeasure)"},
        {"weighted average", Replace(d, "continuousScoringMethod=\"median\"", "continuousScoringMethod=\"weightedAverage\""),
         "E260153(weightedAverage;continuousScoringMethod;NearestNeighborModel)"},
        {"weighted vote", Replace(d, "modelName=\"m\"", "modelName=\"m\" categoricalScoringMethod=\"weightedMajorityVote\""),
         "E260153(weightedMajorityVote;categoricalScoringMethod;NearestNeighborModel)"},
        {"no model",
         Replace(Replace(d, "<NearestNeighborModel ", "<NearestNeighbourModel "), "</NearestNeighborModel>",
                 "</NearestNeighbourModel>"),
         "E260114(NearestNeighborModel)"},
        {"no version", Replace(d, "<PMML version=\"4.1\"", "<PMML"), "E260120(version;PMML)"},
        {"bad version", Replace(d, "<PMML version=\"4.1\"", "<PMML version=\"four\""), "E260303(four;version)"},
        {"version of one number", Replace(d, "<PMML version=\"4.1\"", "<PMML version=\"4\""), "E260303(4;version)"},
        {"version of four numbers", Replace(d, "<PMML version=\"4.1\"", "<PMML version=\"4.4.1.1\""),
         "E260303(4.4.1.1;version)"},
        {"root not PMML", Replace(Replace(d, "<PMML ", "<PMMX "), "</PMML>", "</PMMX>"), "E260160(PMMX;PMML)"},
        {"line break in a value", Replace(d, "<x>3</x>", "<x>3&#10;4</x>"), "E260156(3\n4;x)"},
        {"entity bomb",
         Replace(Replace(d, "<PMML ",
                         "<!DOCTYPE PMML [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
                         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                         "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                         "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]><PMML "),
                 "<x>3</x>", "<x>&e;</x>"),
         "E260109"},
    };
    for (const Case& c : cases) {
        // A new reader for each case, so no flags, names or messages carry over from the previous
        // refusal.
        KNNScoreParser::KNNSax2Reader reader;
        const std::string outcome = thrown::Outcome([&] {
            std::istringstream in(c.document);
            reader.open(in, "UTF-8", std::string());
        });
        // Compares only as many characters as the expectation has, so text after it in the message
        // does not matter.
        EXPECT_EQ(outcome.compare(0, std::string(c.expected).size(), c.expected), 0) << c.what << ": " << outcome;
        // TearDown knows only the fixture's reader, so the files of these readers are removed
        // here.
        KNNRemoveTempFile(reader.GetXmlFileName());
        KNNRemoveTempFile(reader.GetDataFileName());
    }
}

// Puts a marker text in a file and refers to that file through an external entity inside a row
// value.
TEST_F(Conversion, AnExternalEntityIsNeverLoaded) {
    char path[] = "/tmp/knnsecretXXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "SECRET", 6), 6);
    ::close(fd);
    const std::string document =
        Replace(Replace(kInline, "<PMML ", std::string("<!DOCTYPE PMML [<!ENTITY e SYSTEM \"file://") + path + "\">]><PMML "),
                "<x>3</x>", "<x>&e;</x>");
    std::istringstream in(document);
    // The outcome is deliberately not compared: the reader may refuse the document or go on
    // without the entity. What counts is that the marker reaches neither output file.
    const std::string outcome = thrown::Outcome([&] { fReader.open(in, "UTF-8", std::string()); });
    ::unlink(path);
    EXPECT_EQ(ReadAll(fReader.GetDataFileName()).find("SECRET"), std::string::npos);
    EXPECT_EQ(ReadAll(fReader.GetXmlFileName()).find("SECRET"), std::string::npos);
}

// A 4.0 document: nothing generated, the dictionaries copied unchanged, the rows not read.
TEST_F(Conversion, OlderVersionCopiesTheDictionaries) {
    std::string document = Replace(kInline, "version=\"4.1\"", "version=\"4.0\"");
    // The task is placed after the dictionary and has to appear there in the output too, since
    // copying follows the order of the source.
    document = Replace(document, "<NearestNeighborModel ", "<MiningBuildTask><Extension><Parameters/></Extension></MiningBuildTask><NearestNeighborModel ");
    ASSERT_TRUE(Open(document));
    // There is no PMML end tag: it is written when training data begins, and in a 4.0 document the
    // NearestNeighborModel element is not entered, so that moment never comes.
    const std::string expected =
        Head() + R"(<DataDictionary numberOfFields="3"><DataField name="x" optype="continuous" dataType="double"><Interval closure="closedClosed" leftMargin="0" rightMargin="10"></Interval></DataField>)"
        "\n  " R"(<DataField name="y" optype="continuous" dataType="double"></DataField>)"
        R"(<DataField name="s" optype="categorical" dataType="string"><Value value="a&amp;b"></Value><Value value="c"></Value></DataField>)"
        R"(</DataDictionary><MiningBuildTask><Extension><Parameters></Parameters></Extension></MiningBuildTask>)";
    EXPECT_EQ(ReadAll(fReader.GetXmlFileName()), expected);
    EXPECT_EQ(ReadAll(fReader.GetDataFileName()), "");
}

// Version 4.2 counts as 4.1 or later in both passes.
TEST_F(Conversion, LaterVersionIsReadAs41) {
    ASSERT_TRUE(Open(Replace(kInline, "version=\"4.1\"", "version=\"4.2\"")));
    EXPECT_NE(ReadAll(fReader.GetXmlFileName()).find(" <MiningBuildTask>\n"), std::string::npos);
    EXPECT_EQ(ReadAll(fReader.GetDataFileName()), "1;1.5;2;a&b\n2;3;.;c\n3;a\\;b\\\\c;.;c\n");
}

// A 4.1 document with its own build task: the task is copied, no index field is added and the
// rows hold the values only; only the first model's rows are written.
TEST_F(Conversion, CopiedBuildTaskAndSecondModel) {
    // This task has a Parameters element, which is what makes it complete enough to be copied.
    const std::string task =
        R"(<MiningBuildTask><Extension name="s"><Parameters><Parameter name="CaseIDVar" value="x"/></Parameters></Extension></MiningBuildTask>)";
    std::string document = Replace(kInline, "<DataDictionary ", task + "<DataDictionary ");
    const size_t model = document.find("<NearestNeighborModel ");
    const size_t end = document.find("</NearestNeighborModel>") + std::string("</NearestNeighborModel>").size();
    // Puts a full copy of the model right behind the first, with the same fields and rows.
    document.insert(end, document.substr(model, end - model));
    ASSERT_TRUE(Open(document));
    const std::string settings = ReadAll(fReader.GetXmlFileName());
    EXPECT_EQ(settings.find("$CNT_Index"), std::string::npos);
    // The field count stays 3 because no index field is added.
    EXPECT_NE(settings.find(R"(<MiningBuildTask><Extension name="s"><Parameters><Parameter name="CaseIDVar" value="x"></Parameter></Parameters></Extension></MiningBuildTask><DataDictionary numberOfFields="3">)"),
              std::string::npos)
        << settings;
    // Three lines without a row number in front; rows from the second model would have made six.
    EXPECT_EQ(ReadAll(fReader.GetDataFileName()), "1.5;2;a&b\n3;.;c\na\\;b\\\\c;.;c\n");
    // The second model lists the same fields again, yet each name appears once.
    EXPECT_EQ(fReader.GetVarNames(), (std::vector<std::string>{"x", "y", "s"}));
}

// A build task without Parameters is replaced: its tags go, its text stays.
TEST_F(Conversion, IncompleteBuildTaskIsReplaced) {
    ASSERT_TRUE(Open(Replace(kInline, "<DataDictionary ", "<MiningBuildTask>\n<Extension/>\n</MiningBuildTask><DataDictionary ")));
    const std::string settings = ReadAll(fReader.GetXmlFileName());
    // Three line ends stand before the dictionary: one closes the generated task and two are the
    // text that surrounded the dropped Extension tag.
    EXPECT_NE(settings.find(" </MiningBuildTask>\n\n\n<DataDictionary numberOfFields=\"4\">"), std::string::npos) << settings;
    // The task was generated, so the rows are numbered again.
    EXPECT_EQ(ReadAll(fReader.GetDataFileName()).substr(0, 2), "1;");
}

// The builder's raw-data table: the case identifier column and value go, escaped values stay
// escaped, indentation around the texts is trimmed, and text split by the parser is joined.
TEST_F(Conversion, RawDataTable) {
    // The third row is cut by a CDATA section, so 3;5 and .5;6;c arrive separately and must join
    // to 3;5.5;6;c. In the second row the escapes are part of the data and must pass unchanged.
    const std::string document =
        R"(<?xml version="1.0"?><PMML version="3.2"><Header/>)" + kDictionary +
        R"(<Extension name="VORN Models"><NearestNeighborModels><SimpleTable name="originalData"><RowNames/>)"
        "<ColumnNames>ID;x;y;s\t\t</ColumnNames>\n"
        "<Row>1;1.5;2;a&amp;b</Row>\n\t<Row>2;3;4;c\\;d\\\\e\t\t</Row>\n<Row>3;5<![CDATA[.5;6;c]]></Row>"
        R"(</SimpleTable></NearestNeighborModels></Extension></PMML>)";
    ASSERT_TRUE(Open(document));
    EXPECT_EQ(ReadAll(fReader.GetDataFileName()), "1.5;2;a&b\n3;4;c\\;d\\\\e\n5.5;6;c\n");
    EXPECT_EQ(fReader.GetVarNames(), (std::vector<std::string>{"x", "y", "s"}));
    // The last 8 characters are the line feed and the end tag, written when the first Row is met.
    EXPECT_EQ(ReadAll(fReader.GetXmlFileName()).substr(ReadAll(fReader.GetXmlFileName()).size() - 8), "\n</PMML>");
}

// Each thread fills its own vector, so no lock is needed, and the vectors are read only after both
// threads have been joined.
TEST(KNNTempFile, TwoThreadsGetDistinctPrivateFiles) {
    std::vector<std::string> names[2];
    auto make = [](std::vector<std::string>& out) {
        for (int i = 0; i < 50; ++i) {
            std::string name;
            std::FILE* file = KNNMakeTempFile(std::string(), "knn", "dat", name);
            if (file != nullptr) std::fclose(file);
            out.push_back(name);
        }
    };
    std::thread a(make, std::ref(names[0])), b(make, std::ref(names[1]));
    a.join();
    b.join();
    std::set<std::string> all;
    for (const auto& list : names)
        for (const std::string& name : list) {
            EXPECT_FALSE(name.empty());
            struct stat info;
            // Files are deleted only in this loop, after all have been created, so a name cannot
            // have become free and been used twice.
            EXPECT_EQ(::lstat(name.c_str(), &info), 0);
            EXPECT_TRUE(S_ISREG(info.st_mode));
            EXPECT_EQ(info.st_mode & 0777, 0600u);
            all.insert(name);
            KNNRemoveTempFile(name);
        }
    // Two threads with 50 files each; a repeated or empty name would make the set smaller.
    EXPECT_EQ(all.size(), 100u);
    std::string name;
    // A directory that does not exist makes creation fail, which must show as a null file and an
    // empty name, so that nobody uses the name of a file that is not there.
    EXPECT_EQ(KNNMakeTempFile("/nonexistent-dir/", "knn", "dat", name), nullptr);
    EXPECT_EQ(name, "");
}

// A fault that only the namespace-aware SAX pass sees: false with the handlers' report, level 0.
TEST_F(Conversion, SaxOnlyFailureIsAnsweredFalse) {
    // The prefix q is not declared, which is an error only to a parser that handles namespaces.
    // open answers false here, unlike the refusals above, which throw.
    EXPECT_FALSE(Open(Replace(kInline, "<InlineTable>", "<InlineTable><q:row/>")));
    ASSERT_NE(fReader.GetErrorMessage(), nullptr);
    const std::string message = fReader.GetErrorMessage();
    EXPECT_EQ(message.rfind("\nFatal Error at file ", 0), 0u) << message;
    EXPECT_NE(message.find(", line 3, char "), std::string::npos) << message;
    EXPECT_EQ(fReader.GetErrorLevel(), 0);
    // Both files existed before the parse failed, so the name is still reported and TearDown can
    // remove them.
    EXPECT_FALSE(fReader.GetXmlFileName().empty());
}

// An encoding the transcoding service does not know fails before any file exists.
TEST(KNNReader, UnknownEncodingCreatesNoFile) {
    // This test does not use the fixture, so it has to initialise Xerces itself before it makes
    // the reader.
    XercesWrapper scope;
    KNNScoreParser::KNNSax2Reader reader;
    std::istringstream in(kInline);
    EXPECT_FALSE(reader.open(in, "NO-SUCH-ENCODING", std::string()));
    ASSERT_NE(reader.GetErrorMessage(), nullptr);
    EXPECT_EQ(std::string(reader.GetErrorMessage()).rfind("\nAn error occurred\n  Error: ", 0), 0u);
    // Empty names show that the reader stopped before creating files, so there is nothing to
    // remove.
    EXPECT_EQ(reader.GetXmlFileName(), "");
    EXPECT_EQ(reader.GetDataFileName(), "");
}

}  // namespace knn_conversion_test
