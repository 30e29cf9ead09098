// Documents from outside through the header pass: external entities to a local file, an external
// DTD and entities over http to a local listening socket, entity bombs. The entities sit where the
// pass copies text (the DataDictionary), so anything read would show in the record. Each is
// refused with warning 260003 or read without the entity; the secret file's text appears nowhere,
// nobody connects and memory stays small. The pass streams: a bomb stopped at the expansion limit
// leaves the text expanded until then in the record, bounded by that limit.
#include "scorehub/ScoringStatus.h"
#include "scorehub/scorer/ScoringOutputField.h"
#include "scorehub/xml/ScoringModelAttr.h"
#include "scorehub/xml/ScoringPMMLSAX2Handler.h"

#include <gtest/gtest.h>

#include "HostileInputs.h"

#include "xmlparse/AkXSafeParser.h"

#include <sstream>
#include <string>
#include <vector>

using namespace AkScoring_820;

namespace {

using hostile::kMarker;
using hostile::kMaxGrowthKiB;
using hostile::Laughs;
using hostile::Listener;
using hostile::PeakKiB;
using hostile::SecretFile;

// Everything the pass collected, back to back.
std::string RecordText(const ScoringModelAttr& record) {
    std::string text = record.GetVersion() + record.GetModel() + record.GetAppName() + record.GetDataDict()->str();
    for (const std::vector<std::string>* list : {&record.GetDataFields(), &record.GetTransDerivedFields(),
                                                 &record.GetPredictors(), &record.GetTargets()})
        for (const std::string& item : *list) text += item;
    if (record.GetAdjustedPropensity() != nullptr) text += record.GetAdjustedPropensity()->str();
    return text;
}

std::string Doc(const std::string& doctype, const std::string& dictionaryBody) {
    return "<?xml version=\"1.0\"?>\n" + doctype + "\n<PMML version=\"4.1\"><DataDictionary>" + dictionaryBody +
           "</DataDictionary><TreeModel functionName=\"regression\"><MiningSchema><MiningField name=\"a\"/>"
           "</MiningSchema></TreeModel></PMML>";
}

// What a stopped bomb may leave in the record: the expanded text the limits allow, in UTF-8.
constexpr size_t kMaxCopiedBytes = 3 * AkXML_820::kAkXExpandedTextLimit + 65536;

struct HostileCase {
    const char* name;
    std::string xml;
    bool mayParse; // read without the entity is an acceptable answer; else it must be refused
};

} // namespace

TEST(HostileHeaderPass, NothingOutsideTheDocumentIsReadOrReached) {
    SecretFile secret;
    Listener listener;
    const std::string file = secret.Path();
    const std::string laughs = Laughs(9, 10);
    const std::vector<HostileCase> cases = {
        {"file entity in copied text",
         Doc("<!DOCTYPE PMML [<!ENTITY s SYSTEM \"file://" + file + "\">]>", "<DataField name=\"a\">&s;</DataField>"),
         true},
        {"bare path entity in copied text",
         Doc("<!DOCTYPE PMML [<!ENTITY s SYSTEM \"" + file + "\">]>", "<DataField name=\"a\">&s;</DataField>"), true},
        {"external entity in a field name",
         Doc("<!DOCTYPE PMML [<!ENTITY s SYSTEM \"" + file + "\">]>", "<DataField name=\"&s;\"/>"), false},
        {"parameter entity to a file",
         Doc("<!DOCTYPE PMML [<!ENTITY % p SYSTEM \"file://" + file + "\"> %p;]>", "<DataField name=\"a\"/>"), true},
        {"external DTD over http", Doc("<!DOCTYPE PMML SYSTEM \"" + listener.Url("x.dtd") + "\">", "<DataField name=\"a\"/>"),
         true},
        {"public id with an http system id",
         Doc("<!DOCTYPE PMML PUBLIC \"-//X//Y//EN\" \"" + listener.Url("y.dtd") + "\">", "<DataField name=\"a\"/>"), true},
        {"parameter entity over http",
         Doc("<!DOCTYPE PMML [<!ENTITY % p SYSTEM \"" + listener.Url("p.ent") + "\"> %p;]>", "<DataField name=\"a\"/>"),
         true},
        {"general entity over http",
         Doc("<!DOCTYPE PMML [<!ENTITY g SYSTEM \"" + listener.Url("g.ent") + "\">]>", "<DataField name=\"a\">&g;</DataField>"),
         true},
        {"billion laughs in copied text", Doc(laughs, "<DataField name=\"a\">&l9;</DataField>"), false},
        {"billion laughs in a field name", Doc(laughs, "<DataField name=\"&l9;\"/>"), false},
        {"billion laughs deep inside", Doc(laughs, "<A><B><C>&l8;</C></B></A>"), false},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const long peakBefore = PeakKiB();
        std::istringstream in(c.xml);
        ScoringModelAttr record;
        const AkCommon_820::AkStatus status = RunHeaderPass(in, {"TreeModel"}, record, "UTF-8");
        EXPECT_LT(PeakKiB() - peakBefore, kMaxGrowthKiB);
        const std::string text = RecordText(record);
        EXPECT_EQ(text.find(kMarker), std::string::npos) << text;
        if (status.IsOK()) {
            EXPECT_EQ(text.find("lollol"), std::string::npos) << text.substr(0, 200);
            EXPECT_TRUE(c.mayParse) << text;
            EXPECT_EQ(record.GetModel(), "TreeModel") << "read without the entity, the rest is all there";
        } else {
            EXPECT_TRUE(status.IsWarning());
            EXPECT_EQ(status.GetErrorCode(), ScoringStatus::kHeaderPassIncomplete);
            // A bomb is stopped at the expansion limit; the text copied until then stays in the
            // record (the pass streams), bounded by that limit.
            EXPECT_LT(text.size(), kMaxCopiedBytes);
        }
    }
    EXPECT_EQ(listener.Connections(), 0);
}

TEST(HostileHeaderPass, DeepNestingEndsThePassWithTheWarning) {
    std::string xml = "<PMML version=\"4.1\"><DataDictionary>";
    for (int i = 0; i < 20000; ++i) xml += "<a>";
    std::istringstream in(xml);
    ScoringModelAttr record;
    const AkCommon_820::AkStatus status = RunHeaderPass(in, {"TreeModel"}, record, "UTF-8");
    EXPECT_TRUE(status.IsWarning());
    EXPECT_EQ(status.GetErrorCode(), ScoringStatus::kHeaderPassIncomplete);
    EXPECT_EQ(record.GetVersion(), "4.1");
}
