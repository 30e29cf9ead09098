// The scoring road's PMML reader over a data dictionary of many fields: it asks the XML
// library for no list of descendants per field (the library searches all the lists of a
// document at every request, so one list per field took the square of the fields' number), and
// still reads the Extensions below each field.
#include "RecordingFormater.h"
#include "scorehub/xml/ScoringPMMLParser.h"
#include "statbase/variables/AkVarList.h"

#include "ArmedNodeListCounter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace dictionary_scale_test {

using namespace AkScoring_820;

// n categorical fields, each with a flag measure and its true value in Extensions, the second
// nested in another Extension.
std::string Dictionary(int n) {
    std::string text = "<DataDictionary>";
    for (int i = 0; i < n; ++i) {
        text += "<DataField name=\"f" + std::to_string(i) + "\" optype=\"categorical\" dataType=\"string\">"
                "<Extension name=\"x-measure\" value=\"flag\"/><Extension name=\"outer\"><Extension "
                "name=\"flagTypeTrueValue\" value=\"Y\"/></Extension><Value value=\"N\"/><Value value=\"Y\"/></DataField>";
    }
    return text + "</DataDictionary>";
}

TEST(ScoringDictionaryScale, ListRequestsDoNotGrowWithTheFields) {
    long long requests[2] = {0, 0};
    const int sizes[2] = {300, 1200};
    for (int k = 0; k < 2; ++k) {
        RecordingFormater formater;
        ScoreContext::Context context;
        context.errorFormater = &formater;
        ScoringPMMLParser parser;
        parser.SetContext(&context);
        AkXML_820::AkVarList list;
        const std::string text = Dictionary(sizes[k]);
        bool read = false;
        requests[k] = NodeListCounting::RequestsOf([&] {
            std::istringstream in(text);
            read = parser.FillVarList(list, in).IsOK();
        });
        ASSERT_TRUE(read) << sizes[k];
        ASSERT_EQ(list.Size(), sizes[k]);
        // The Extensions were read, the nested one too: the last field is a flag.
        EXPECT_TRUE(list.GetVarAt(sizes[k] - 1)->IsFlagVariable());
    }
    EXPECT_EQ(requests[1], requests[0]) << requests[0] << " list requests for " << sizes[0] << " fields, "
                                        << requests[1] << " for " << sizes[1];
}

} // namespace dictionary_scale_test
