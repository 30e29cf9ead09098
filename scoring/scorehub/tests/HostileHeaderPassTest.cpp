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

namespace hostile_header_pass_test {

using namespace AkScoring_820;

using hostile::kMarker;
using hostile::kMaxGrowthKiB;
using hostile::Listener;
using hostile::PeakKiB;
using hostile::HostileCase;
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

TEST(HostileHeaderPass, NothingOutsideTheDocumentIsReadOrReached) {
    SecretFile secret;
    Listener listener;
    // The entities are used in a DataField, which the pass copies and whose name it keeps.
    const std::vector<HostileCase> cases = hostile::ExternalReferenceCases(
        secret, listener, [](const std::string& use) { return "<DataField name=\"a\">" + use + "</DataField>"; },
        [](const std::string& use) { return "<DataField name=\"" + use + "\"/>"; }, "<DataField name=\"a\"/>");
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const long peakBefore = PeakKiB();
        std::istringstream in(Doc(c.doctype, c.element));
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

}  // namespace hostile_header_pass_test
