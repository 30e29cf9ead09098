/*
 * Checks the chart data holders in three ways: their initial values, the XML elements they build
 * and the text they dump. A holder's fType picks the list that is used, 0 for integers, 1 for
 * reals and 2 for strings, whatever the other lists contain. Element tests flatten the result with
 * Flat, and dump tests keep a CaptureDisplay alive while Display runs and then read its text. Both
 * compare the whole text, so order, spacing and left-out parts are checked along with the values.
 */
#include "statbase/core/AkMV.h"
#include "statbase/pmml/AkVariateData.h"
#include "statbase/pmml/AkXMLCoordinates.h"
#include "statbase/pmml/AkXMLCoordinatesGroup.h"
#include "statbase/pmml/AkXMLCounts.h"
#include "statbase/pmml/AkXMLRecordInfo.h"

#include "TabrixTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ak_variate_data_test {

namespace ax = AkXML_820;
using tabrixtest::CaptureDisplay;
using tabrixtest::Flat;

// The missing-value marker. A count equal to it is left out of elements and dumps, and a real
// equal to it is dumped as "miss".
const double M = AkCommon_820::AkMV::kMissing;

// Frame of one coordinates dump. Both strings end in a blank, which the exact comparisons need.
const char kCoordStart[] = "\n Coordinates display start: ";
const char kCoordEnd[] = "\n Coordinates display end. ";

// ---------------------------------------------------------------- initial state

TEST(AkChartData, HoldersStartEmptyWithMissingCountsAndNoType) {
    // A fresh count is missing and not zero, so a count that was never set can be told from a true
    // zero.
    ax::AkXMLCounts c;
    EXPECT_EQ(c.fTotalFreq, M);
    EXPECT_EQ(c.fMissingFreq, M);
    EXPECT_EQ(c.fInvalidFreq, M);
    EXPECT_EQ(c.fCardinality, M);
    // The value -1 lies outside the types 0 to 2, so a holder whose type was never set chooses no
    // list.
    EXPECT_EQ(ax::AkXMLCoordinates().fType, -1);
    EXPECT_EQ(ax::AkXMLRecordInfo().fType, -1);
    EXPECT_TRUE(ax::AkVariateData().fStatIsText);
}

// ---------------------------------------------------------------- elements

TEST(AkChartData, DefaultCoordinatesGiveNoElement) {
    // The result is a null pointer and not an empty element, so a caller has to test it before
    // use.
    EXPECT_EQ(ax::AkXMLCoordinates().GetCoordinates(), nullptr);
}

// The integer list is filled as well to show that the type alone decides. The statistic is left
// empty and gives no attribute.
TEST(AkChartData, RealCoordinatesGiveFeatureFieldAndRealArray) {
    ax::AkXMLCoordinates c;
    c.fType = 1;
    c.fField = "x";
    c.fFeature = "observed";
    c.fDoubleValues = {1.5, 2.5};
    c.fIntValues = {9};  // not the holder's type: not written
    EXPECT_EQ(Flat(c.GetCoordinates()),
              "<Coordinates feature=\"observed\" field=\"x\">"
              "<Array type=\"real\" n=\"2\">1.5 2.5</Array></Coordinates>");
}

// The holder has both a series and a group, so the three kinds can be told apart: univariate and
// bivariate data leave the group out, multivariate data writes it before the series.
TEST(AkChartData, GroupAndDataElementsRepeatWithoutChangingTheHolder) {
    ax::AkVariateData d;
    d.fDescription = "age";
    ax::AkXMLCounts counts;
    counts.fTotalFreq = 12;
    d.fCounts = {counts};
    ax::AkXMLCoordinates x;
    x.fType = 0;
    x.fFeature = "observed";
    x.fIntValues = {1, 2};
    d.fCoordinates = {x};
    ax::AkXMLCoordinatesGroup g;
    g.fDescription = "grp";
    g.fCoordinates = {x};
    d.fCoordinatesGroups = {g};

    const std::string coord =
        "<Coordinates feature=\"observed\"><Array type=\"int\" n=\"2\">1 2</Array></Coordinates>";
    EXPECT_EQ(Flat(g.GetCoordinatesGroup()),
              "<CoordinatesGroup description=\"grp\">" + coord + "</CoordinatesGroup>");
    const std::string uni = Flat(d.GetUnivariateDataElem());
    EXPECT_EQ(uni, "<UnivariateData description=\"age\"><Counts totalFreq=\"12\"/>" + coord +
                       "</UnivariateData>");
    // Building the same element a second time must give the same text, which shows that the first
    // call took nothing out of the holder.
    EXPECT_EQ(Flat(d.GetUnivariateDataElem()), uni);
    EXPECT_EQ(Flat(d.GetBivariateDataElem()),
              "<BivariateData description=\"age\"><Counts totalFreq=\"12\"/>" + coord +
                  "</BivariateData>");
    EXPECT_EQ(Flat(d.GetMultiVariateDataElem()),
              "<MultivariateData description=\"age\"><Counts totalFreq=\"12\"/>"
              "<CoordinatesGroup description=\"grp\">" + coord + "</CoordinatesGroup>" + coord +
                  "</MultivariateData>");
}

// fStatIsText is still true, so the names are paired with fStatTexts, which is empty. A name
// without a partner is dropped altogether and not written without a value.
TEST(AkChartData, NamesWithoutTextsWriteNoStatistic) {
    ax::AkVariateData d;
    d.fStatNames = {"mean", "sd"};
    EXPECT_EQ(Flat(d.GetUnivariateDataElem()), "<UnivariateData/>");
}

TEST(AkChartData, HoldersCopyIntoIndependentValues) {
    std::vector<ax::AkVariateData> all(1);
    all[0].fCoordinates.resize(1);
    all[0].fCoordinates[0].fStringValues = {"a"};
    // Growing the vector may move its storage, so the first holder has to come through a move or
    // copy with its nested vectors intact.
    all.resize(3);  // moves or copies the first holder
    ax::AkVariateData copy = all[0];
    copy.fCoordinates[0].fStringValues[0] = "b";
    // Changing the nested string of the copy must not reach the original, so a copied holder
    // shares no values with its source.
    EXPECT_EQ(all[0].fCoordinates[0].fStringValues[0], "a");
}

// ---------------------------------------------------------------- dumps

TEST(AkChartData, DefaultCoordinatesDumpOnlyStartAndEnd) {
    // The capture has to exist before Display is called, and its text is read while it is still
    // alive.
    CaptureDisplay out;
    ax::AkXMLCoordinates().Display();
    EXPECT_EQ(out.Text(), std::string(kCoordStart) + kCoordEnd);
}

// The three lists are filled with different contents, so the dump tells which one was taken. The
// field name stays empty and gets no line.
TEST(AkChartData, CoordinatesDumpShowsNamesAndTheValuesOfItsType) {
    ax::AkXMLCoordinates c;
    c.fFeature = "observed";
    c.fStatistic = "mean";
    c.fIntValues = {1, 2};
    c.fDoubleValues = {0.5, M};
    c.fStringValues = {"a"};
    struct Case {
        int type;
        const char* values;
    };
    // Types 0 to 2 print their list and type 3 prints an error line. Types 4 and -1 print no
    // values part at all, but the names and the frame remain.
    const Case cases[] = {
        {0, "\nvalues  (size = 2)\n  1 2"},
        {1, "\nvalues  (size = 2)\n  0.5 miss"},
        {2, "\nvalues  (size = 1)\n  \"a\""},
        {3, "\nError"},
        {4, ""},
        {-1, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        c.fType = k.type;
        // Declared inside the loop, so one case's text does not run into the next.
        CaptureDisplay out;
        c.Display();
        EXPECT_EQ(out.Text(), std::string(kCoordStart) + "\nfeature = observed" +
                                  "\nstatistic = mean" + k.values + kCoordEnd);
    }
}

TEST(AkChartData, GroupDumpFramesItsSeries) {
    ax::AkXMLCoordinatesGroup g;
    // Two default series: each adds just its start and end lines between those of the group. The
    // group has no description, so that line is missing too.
    g.fCoordinates.resize(2);
    {
        // The block ends this capture before the second one is set up below.
        CaptureDisplay out;
        g.Display();
        EXPECT_EQ(out.Text(), std::string("\n CoordinatesGroup display start: ") + kCoordStart +
                                  kCoordEnd + kCoordStart + kCoordEnd +
                                  "\n CoordinatesGroup display end. ");
    }
    g.fDescription = "by sex";
    g.fCoordinates.clear();
    CaptureDisplay out;
    g.Display();
    EXPECT_EQ(out.Text(), "\n CoordinatesGroup display start: \nDescription = by sex"
                          "\n CoordinatesGroup display end. ");
}

// The label line appears although the label is empty, unlike the names in a coordinates dump,
// which are skipped when empty.
TEST(AkChartData, RecordInfoDumpAlwaysShowsIdentifierAndLabel) {
    ax::AkXMLRecordInfo r;
    r.fRecordId = "r1";
    r.fIntValues = {{3, 4}};
    r.fDoubleValues = {{0.5}, {}};
    struct Case {
        int type;
        const char* values;
    };
    const Case cases[] = {
        {0, "\nvalue \nvec[0] (size = 2)\n  3 4"},
        {1, "\nvalue \nvec[0] (size = 1)\n  0.5\nvec[1] (size = 0)"},
        {2, "\nvalue  <none>"},
        {3, "\nError"},
        {-1, ""},
        {7, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        r.fType = k.type;
        CaptureDisplay out;
        r.Display();
        EXPECT_EQ(out.Text(), std::string("\n RecordInfo display start: \nRecordID  = r1"
                                          "\nRecordLable  = ") +
                                  k.values + "\n RecordInfo display end. ");
    }
}

// The missing and invalid counts keep the marker and get no line. The headings for statistics and
// coordinates appear even with nothing below them, while the one for record information does not.
TEST(AkChartData, VariateDataDumpShowsOnlyPresentCounts) {
    ax::AkVariateData d;
    ax::AkXMLCounts c;
    c.fTotalFreq = 10;
    c.fCardinality = 4;  // never shown
    d.fCounts = {c};
    CaptureDisplay out;
    d.Display();
    EXPECT_EQ(out.Text(),
              "\n AkVariateData display start: "
              "\n Description  = "
              "\n Counts: "
              "\n fTotalFreq  = 10"
              "\n Statistics: "
              "\n Names  (size = 0)"
              "\n Values  (size = 0)"
              "\n Coordinates: "
              "\n AkVariateData display end. ");
}

TEST(AkChartData, VariateDataDumpWalksEveryPart) {
    ax::AkVariateData d;
    d.fDescription = "x";
    ax::AkXMLCounts c;
    c.fMissingFreq = 2;
    // Zero is a real count, so it is shown.
    c.fInvalidFreq = 0;
    d.fCounts = {c};
    // Switches the dump from fStatTexts to fStatValues. The texts set below must then not appear.
    d.fStatIsText = false;
    d.fStatNames = {"mean"};
    d.fStatValues = {1.25};
    d.fStatTexts = {"not shown"};
    d.fCoordinates.resize(1);
    // Groups have no heading of their own in the dump: they follow the series under "Coordinates".
    d.fCoordinatesGroups.resize(1);
    d.fRecordInfos.resize(1);
    d.fRecordInfos[0].fRecordId = "7";
    CaptureDisplay out;
    d.Display();
    EXPECT_EQ(out.Text(),
              std::string("\n AkVariateData display start: "
                          "\n Description  = x"
                          "\n Counts: "
                          "\n fMissingFreq  = 2"
                          "\n fInvalidFreq  = 0"
                          "\n Statistics: "
                          "\n Names  (size = 1)"
                          "\n  \"mean\""
                          "\n Values  (size = 1)"
                          "\n  1.25"
                          "\n Coordinates: ") +
                  kCoordStart + kCoordEnd +
                  "\n CoordinatesGroup display start: \n CoordinatesGroup display end. "
                  "\n RecordInfo: "
                  "\n RecordInfo display start: \nRecordID  = 7\nRecordLable  = "
                  "\n RecordInfo display end. "
                  "\n AkVariateData display end. ");
}

}  // namespace ak_variate_data_test
