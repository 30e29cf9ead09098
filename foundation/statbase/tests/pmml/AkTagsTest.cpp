/*
 * Builds one table per tag vocabulary by including its .def file under a local AK_TAG macro, then
 * checks how many constants there are, which texts they hold and that no two in a table share an
 * address. The tables are filled during static initialisation and store pointers, so the tests
 * read the constants themselves and not copies. Counting and address tests walk the tables, while
 * the text tests name the constants directly and cover a selection. One string is joined from
 * three vocabularies at load time, so a later test can see what the constants held then.
 */
#include "statbase/variables/AkDataModelTags.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/pmml/AkTabrixTags.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace ak_tags_test {

// The name is the constant's identifier as spelled in the table, made by the macro's # operator,
// and serves for grouping and failure messages. The value is the address of the constant, so
// identity can be checked as well as text.
struct Entry {
    const char* name;
    const std::string* value;
};

// Every member of each vocabulary, listed from its table.
#define AK_TAG(name, value) {#name, &AkPMMLTags::name},
// Each AK_TAG line of the included file becomes one braced entry ending in a comma. The macro
// ignores its second argument, so a text is always read through the constant and never taken from
// the table.
const std::vector<Entry> kPmml = {
#include "statbase/pmml/AkPMMLTags.def"
};
#undef AK_TAG

// The same macro name now points into another namespace. It has to be undefined between two
// tables, because redefining a macro with a different body is an error.
#define AK_TAG(name, value) {#name, &AkDataModelTags::name},
const std::vector<Entry> kDataModel = {
#include "statbase/variables/AkDataModelTags.def"
};
#undef AK_TAG

// The qualified name matters here: the vocabularies share identifiers such as XML_VAL_HEADRIGHT,
// which AkPMMLTags and AkTabrixTags both have.
#define AK_TAG(name, value) {#name, &AkTabrixTags::name},
const std::vector<Entry> kTabrix = {
#include "statbase/pmml/AkTabrixTags.def"
};
#undef AK_TAG

// Read during this binary's own static initialisation, after statbase was loaded.
const std::string gReadAtLoad = AkPMMLTags::XML_ELE_PMMLMODEL + "|" + AkTabrixTags::XML_ELE_TABRIX +
                                "|" + AkDataModelTags::XML_ELE_DATAMODEL;

// Groups by the first eight characters of the identifier: "XML_ATT_NAME" counts under "XML_ATT_".
// A name shorter than eight characters would count under its whole self, as substr stops at the
// end of the string.
std::map<std::string, int> CountByKind(const std::vector<Entry>& table) {
    std::map<std::string, int> counts;
    for (const Entry& e : table) {
        std::string name(e.name);
        std::string kind = name.substr(0, 8);  // "XML_ELE_", "XML_ATT_", ...
        // A kind seen for the first time starts at zero, so the size of the map is the number of
        // different prefixes.
        ++counts[kind];
    }
    return counts;
}

// The constant is held by reference, so the comparison reads the object itself. The reference
// member also means that an entry can be built and copied but not assigned.
struct Expected {
    const std::string& constant;
    const char* text;
};

// EXPECT rather than ASSERT lets the remaining rows run after a mismatch. The message gives the
// row counted from zero, since the identifier is not stored: "case 2" is the third row of the
// caller's list.
void ExpectTexts(const std::vector<Expected>& cases) {
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].constant, cases[i].text) << "case " << i;
    }
}

// The totals are fixed numbers, so an entry added to or removed from a .def file needs its number
// changed here too. For Tabrix the kinds must add up: 50 + 62 + 60 = 172.
TEST(AkTags, CountsOfEachVocabulary) {
    EXPECT_EQ(kPmml.size(), 324u);
    EXPECT_EQ(kDataModel.size(), 27u);
    EXPECT_EQ(kTabrix.size(), 172u);

    std::map<std::string, int> tabrix = CountByKind(kTabrix);
    EXPECT_EQ(tabrix["XML_ELE_"], 50);
    EXPECT_EQ(tabrix["XML_ATT_"], 62);
    EXPECT_EQ(tabrix["XML_VAL_"], 60);
    // Looking up an absent prefix would insert it with zero, but the counts above would then have
    // failed already. A size of three therefore means that no fourth prefix is in use.
    EXPECT_EQ(tabrix.size(), 3u);

    std::map<std::string, int> pmml = CountByKind(kPmml);
    EXPECT_EQ(pmml["XML_EXT_"], 2);
    EXPECT_EQ(pmml.size(), 4u);  // only the four documented prefixes
}

// The two halves look at different moments: the joined string shows the constants as they were at
// load, the loop shows them as they are now. Constants filled in later would pass the loop and
// still fail the first check.
TEST(AkTags, EveryConstantHoldsTextAtLoad) {
    EXPECT_EQ(gReadAtLoad, "PMML|Tabrix|DataModel");
    for (const auto* table : {&kPmml, &kDataModel, &kTabrix}) {
        // The set is new for each table, so addresses are compared within one vocabulary only.
        std::set<const std::string*> addresses;
        for (const Entry& e : *table) {
            EXPECT_FALSE(e.value->empty()) << e.name;
            addresses.insert(e.value);
        }
        EXPECT_EQ(addresses.size(), table->size());  // distinct constants, also with equal texts
    }
}

// Identifier and text often differ: XML_ATT_MININGFIELDUSE holds "usageType" and
// XML_ATT_MISSREPVALUE holds "mapMissingTo". A text can't be derived from its name, so the pairs
// are spelled out.
TEST(AkTags, PmmlTexts) {
    using namespace AkPMMLTags;
    ExpectTexts({
        {XML_ELE_PMMLMODEL, "PMML"},
        {XML_VAL_PMMLVERSION, "3.2"},
        {XML_VAL_PMMLVERSION40, "4.0"},
        {XML_VAL_PMMLVERSION41, "4.1"},
        {XML_VAL_PMMLNAMESPACE, "http://www.dmg.org/PMML-3_2"},
        {XML_VAL_PMMLNAMESPACE40, "http://www.dmg.org/PMML-4_0"},
        {XML_VAL_PMMLNAMESPACE41, "http://www.dmg.org/PMML-4_1"},
        {XML_ATT_XMLNSXSI, "xmlns:xsi"},
        {XML_VAL_SCHEMAINSTANCE, "http://www.w3.org/2001/XMLSchema-instance"},
        {XML_ATT_SCHEMALOC, "xsi:schemaLocation"},
        {XML_VAL_SCHEMAFILE, "http://www.dmg.org/PMML-3_2 pmml-3-2.xsd"},
        {XML_VAL_SCHEMAFILE40, "http://www.dmg.org/PMML-4_0 pmml-4-0.xsd"},
        {XML_VAL_SCHEMAFILE41, "http://www.dmg.org/PMML-4_1 pmml-4-1.xsd"},
        {XML_ATT_HEADRIGHT, "copyright"},
        {XML_VAL_DATEDAYSINCE1970, "dateDaysSince[1970]"},
        {XML_VAL_DATETIMESECONDSINCE1970, "dateTimeSecondsSince[1970]"},
        {XML_ATT_STORAGETYPE, "x-storageType"},
        {XML_EXT_XMEASURE, "x-measure"},
        {XML_VAL_NAME_MSLO, "invalidRangeLower"},
        {XML_VAL_FLAGTYPE, "flagTypeTrueValue"},
        {XML_ATT_RSQUARED, "r-squared"},
        {XML_ATT_AICC, "AICc"},
        {XML_ELE_BOUNDARYMEANVALUES, "BoundaryValueMeans"},
        {XML_ELE_NORMCONTINUOUS, "NormContinuous"},
        {XML_VAL_OPENCLOSED, "openClosed"},
        {XML_ELE_NEARESTNEIGHBORMODEL, "NearestNeighborModel"},
        {XML_ATT_IS_SCORABLE, "isScorable"},
        {XML_ATT_MININGFIELDUSE, "usageType"},
        {XML_ATT_DESENDING, "descending"},
        {XML_ATT_DEGREEESOFREEDOM, "degreesOfFreedom"},
        {XML_ATT_MEANSOFSQUARES, "meanOfSquares"},
        {XML_ELE_PREDICTIVEMODEQUALITY, "PredictiveModelQuality"},
        {XML_ELE_MODELANOVA, "Anova"},
        {XML_ATT_MISSREPVALUE, "mapMissingTo"},
        {XML_ATT_UPPER_N, "N"},
        {XML_ATT_STDDEV, "standardDeviation"},
        {XML_VAL_COXREGRESSION, "CoxRegression"},
        {XML_ATT_KOHONENDEMX, "x-kohonenXDimension"},
        {XML_VAL_GAUSS, "Gauss"},
        {XML_VAL_ELLIOTT, "Elliott"},
        {XML_ELE_ROW, "row"},
        {XML_ELE_PREDICATE, "SimplePredicate"},
        {XML_ELE_SETPREDICATE, "SimpleSetPredicate"},
        {XML_VAL_GREATEROREQUAL, "greaterOrEqual"},
    });
}

// Two identifiers may carry the same text in different roles, such as an attribute name and a
// value. They must remain two objects, because the address check above counts on one address per
// table entry.
TEST(AkTags, SharedTextsStayDistinctConstants) {
    using namespace AkPMMLTags;
    struct Pair {
        const std::string& a;
        const std::string& b;
        const char* text;
    };
    // The using directive covers AkPMMLTags only, so constants from the other two vocabularies
    // need their namespace in front.
    const Pair pairs[] = {
        {XML_ATT_NAME, XML_ATT_MININGFIELDNAME, "name"},
        {XML_ATT_LOWER_N, XML_ATT_N, "n"},
        {XML_VAL_MEDIAN, XML_ATT_MEDIAN, "median"},
        {XML_ATT_THRESHOLD, XML_VAL_THRESHOLD, "threshold"},
        {XML_ATT_TARGETFIELD, XML_VAL_TARGETFIELD, "targetField"},
        {AkPMMLTags::XML_VAL_ORDINAL, AkDataModelTags::XML_VAL_ORDINAL, "ordinal"},
        {AkTabrixTags::XML_ELE_MULTIVARIATEDATE, AkTabrixTags::XML_ELE_MULTIVARIATEDATA,
         "MultivariateData"},
        {AkTabrixTags::XML_ATT_STATISTIC, AkTabrixTags::XML_VAL_STATISTIC, "statistic"},
    };
    for (const Pair& p : pairs) {
        // The addresses are compared first; comparing the strings themselves would find them
        // equal, as the next two checks require.
        EXPECT_NE(&p.a, &p.b) << p.text;
        EXPECT_EQ(p.a, p.text);
        EXPECT_EQ(p.b, p.text);
    }
}

TEST(AkTags, VendorTexts) {
    // The one extender value of the whole suite.
    EXPECT_EQ(AkPMMLTags::XML_VAL_VORNCOM, "AkSuite");
    // Only the agreement of the two vocabularies is checked here, not the text they share.
    EXPECT_EQ(AkPMMLTags::XML_VAL_HEADRIGHT, AkTabrixTags::XML_VAL_HEADRIGHT);
    // The schema location is the namespace followed directly by the schema file name.
    const std::string& ns = AkTabrixTags::XML_VAL_XMLNS;
    // A result of zero from compare over the first seven characters is a prefix test.
    EXPECT_EQ(ns.compare(0, 7, "http://"), 0) << ns;
    EXPECT_EQ(AkTabrixTags::XML_VAL_SCHEMALOCATION, ns + "/Tabrix_7.0.xsd");
    // With no blank in the namespace, the schema location built from it above is a single token
    // too.
    EXPECT_EQ(ns.find(' '), std::string::npos);
}

// The texts are in camel case while the identifiers are in capitals, so letter case is part of
// what is checked: "freqWeight", not "freqweight".
TEST(AkTags, DataModelTexts) {
    using namespace AkDataModelTags;
    ExpectTexts({
        {XML_ELE_DATAMODEL, "DataModel"},
        {XML_ATT_DISPLAYLABEL, "displayLabel"},
        {XML_VAL_TYPELESS, "typeless"},
        {XML_VAL_TIMESTAMP, "timestamp"},
        {XML_VAL_FREQWEIGHT, "freqWeight"},
        {XML_VAL_RECORDID, "recordId"},
        {XML_VAL_NONE, "none"},
    });
}

// Go by the text column and not by the identifier: XML_ELE_UNIVARIATEDATE holds "UnivariateData"
// and XML_ATT_BLOCKNUM holds "block". The comparison is exact, letter by letter.
TEST(AkTags, TabrixTexts) {
    using namespace AkTabrixTags;
    ExpectTexts({
        {XML_ELE_XMLMODEL, "xml"},
        {XML_ELE_TABRIX, "Tabrix"},
        {XML_VAL_XMLVERSION, "1.0"},
        {XML_ELE_PMMLMODEL, "PMMLModel"},
        {XML_ATT_SEGMENTID, "segmentID"},
        {XML_VAL_DATAUSAGE_VERIFICATING, "verificating"},
        {XML_ELE_PM_COUNTS, "pm:Counts"},
        {XML_ATT_BADWEIGHTCOUNT, "badWeightCount"},
        {XML_VAL_TYPEIII, "III"},
        {XML_ATT_BLOCKNUM, "block"},
        {XML_ATT_CONFINTERVALLOWER, "confIntervalLower"},
        {XML_VAL_LOWERCIPARTIALETASQUARED, "lowerCIPartialEtaSquared"},
        {XML_VAL_frequency, "frequency"},
        {XML_ELE_UNIVARIATEDATE, "UnivariateData"},
        {XML_ELE_BIVARIATEDATE, "BivariateData"},
        {XML_ELE_STRUCTUREDDATE, "StructuredData"},
        {XML_ELE_PRINTABLEVLIST, "PrintableVList"},
        {XML_ATT_HEXADECIMAL, "hexadecimal"},
        {XML_ELE_REGRESSIONPARAM, "RegressionParameter"},
        {XML_ATT_DIMENTION, "dimension"},
        {XML_ELE_SEGMETNTDATA, "SegmentData"},
        {XML_ATT_MAPNAME, "name"},
        {XML_ELE_DESMODEL, "DescriptiveModel"},
        {XML_ELE_BIVARSUMMS, "BivariateSummaries"},
        {XML_ELE_BIVARSUMM, "BivariateSummarie"},
        {XML_VAL_ONEWAYAVOFT, "oneWayAnovaFTest"},
        {XML_VAL_STATSEACHCAT, "statisticWithinEachCategory"},
        {XML_VAL_SPEARMANCORRELATION, "spearmanCorrelationh"},
        {XML_VAL_CHITEST, "ChiTest"},
        {XML_VAL_Crosstabulation, "Crosstabulation"},
    });
}

}  // namespace ak_tags_test
