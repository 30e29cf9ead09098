// The Cox regression readers of the translator: base points, the baseline cumulative hazard
// tables in the vendor extension form and the PMML form, stratified and not, and the check that
// hands the baseline to the model.
#include "ArmedElementVisitCounter.h"
#include "GenRegReadingFixture.h"
#include "ThrownMessage.h"
#include "genregeval/CoxRegResult.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace translator_cox_readers_test {

using namespace AkVelmoraScore_820;
using genregtest::Ext;
using genregtest::Fragment;

// std::to_string writes six decimals, so 0.0005 becomes 0.000500 and anything finer would be
// rounded away. Times and hazards in these tests have to stay within that.
std::string Cell(const char* tag, double time, double hazard) {
    return std::string("<") + tag + " time=\"" + std::to_string(time) + "\" cumHazard=\"" + std::to_string(hazard) +
           "\"/>";
}
// The two forms carry the same attributes on a cell and differ just in the tag, so the same
// numbers can be written in either.
std::string Vendor(double time, double hazard) { return Cell("X-Baseline", time, hazard); }
std::string Pmml(double time, double hazard) { return Cell("BaselineCell", time, hazard); }

// Holds either a table and its maximum time directly, for an unstratified baseline, or a series of
// strata that each hold their own.
std::string VendorTables(const std::string& content) {
    return "<Extension extender=\"x\" name=\"X-BaseCumHazardTables\">" + content + "</Extension>";
}
std::string VendorTable(const std::string& cells) {
    return "<X-BaseCumHazardTable>" + cells + "</X-BaseCumHazardTable>";
}
// In the vendor form the maximum time is an element beside the table; the PMML form carries it as
// the maxTime attribute.
std::string VendorMax(double value) { return "<X-BaseMaxTime value=\"" + std::to_string(value) + "\"/>"; }
// The variable name is an attribute of the stratum itself here, so callers pass varName along with
// value, or leave it out.
std::string VendorStratum(const std::string& attributes, const std::string& content) {
    return "<X-Stratum " + attributes + ">" + content + "</X-Stratum>";
}

// An out-of-order table with a repeated time: 5, 1, 2, then 1 again with another hazard.
const std::string kVendorCells = Vendor(5, 0.6) + Vendor(1, 0.1) + Vendor(2, 0.3) + Vendor(1, 0.9);
// The same four cells in the other tag, so both forms must end in identical tables.
const std::string kPmmlCells = Pmml(5, 0.6) + Pmml(1, 0.1) + Pmml(2, 0.3) + Pmml(1, 0.9);

// Steps 13, 14 and the baseline check of step 20.
std::string ReadBaseline(Fragment& f) {
    // The readers collect into f.reading, and the check comes last because it passes what they
    // gathered to the model. An exception in any step skips the rest, so after a reading error the
    // model has received nothing.
    return thrown::Outcome([&] {
        f.translator.ReadLeadingExtensions(f.reading);
        f.translator.ReadBaseCumHazardTables(f.reading);
        f.translator.CheckCoxBaseline(f.reading);
    });
}

// What the model received, for comparing the two document forms.
struct Received {
    // Tables, categories, minimum times and maximum times run in parallel, one entry per stratum.
    // Without strata there is one table and the categories stay empty.
    std::vector<CoxRegModel::HazardTable> tables;
    std::vector<std::string> categories;
    std::string stratumVariable;
    std::vector<double> minTimes, maxTimes;
    // Maximum time by stratum value, such as "1" to 4 and "2" to 7. An unstratified baseline has
    // the single key No_StratumVariable_.
    std::map<std::string, double> maxMap;

    explicit Received(const CoxRegModel& m)
        : tables(m.GetCumHazardTables()), categories(m.GetStratumCategs()), stratumVariable(m.GetStratumVariableName()),
          minTimes(m.GetMinTimes()), maxTimes(m.GetMaxTimes()), maxMap(m.GetStratumCatValMaxMap()) {}
    // The doubles are compared exactly. That is sound because both documents are built from the
    // same numbers, with the times and hazards written by the same helper.
    bool operator==(const Received& o) const {
        return tables == o.tables && categories == o.categories && stratumVariable == o.stratumVariable &&
               minTimes == o.minTimes && maxTimes == o.maxTimes && maxMap == o.maxMap;
    }
};

// The cells come as 5, 1, 2, 1 and must be stored as 1, 2, 5, with hazard 0.1 for time 1 and the
// later 0.9 dropped. The upper bound 6 is the declared maximum, not the largest time in the table.
TEST(TranslatorCoxReadersTest, UnstratifiedFormsReadToTheSameBaseline) {
    Fragment vendor(kGenRegCox, kGenRegVersion3, "", VendorTables(VendorTable(kVendorCells) + VendorMax(6)));
    ASSERT_EQ(ReadBaseline(vendor), "ok");
    Fragment pmml(kGenRegCoxExtended, kGenRegVersion4, "",
                  "<BaseCumHazardTables maxTime=\"6\">" + kPmmlCells + "</BaseCumHazardTables>");
    ASSERT_EQ(ReadBaseline(pmml), "ok");

    // The expected values are spelled out for the vendor form; the PMML form is then compared with
    // it as a whole.
    const Received read(vendor.As<CoxRegModel>());
    // A repeated time keeps its first hazard; the lower bound is the smallest time, not the first.
    const CoxRegModel::HazardTable expected{{1.0, 0.1}, {2.0, 0.3}, {5.0, 0.6}};
    ASSERT_EQ(read.tables.size(), 1u);
    EXPECT_EQ(read.tables[0], expected);
    EXPECT_EQ(read.minTimes, std::vector<double>{1.0});
    EXPECT_EQ(read.maxTimes, std::vector<double>{6.0});
    EXPECT_TRUE(read.categories.empty());
    EXPECT_EQ(read.stratumVariable, "");
    EXPECT_EQ(read.maxMap, (std::map<std::string, double>{{"No_StratumVariable_", 6.0}}));
    EXPECT_TRUE(read == Received(pmml.As<CoxRegModel>()));
}

TEST(TranslatorCoxReadersTest, StratifiedFormsReadToTheSameBaseline) {
    // The variable name stands in the first stratum alone and holds for both. In the second
    // stratum the maximum time precedes the table, which must make no difference to the result.
    Fragment vendor(kGenRegCox, kGenRegVersion3, "",
                    VendorTables(VendorStratum("varName=\"s\" value=\"1\"",
                                               VendorTable(Vendor(3, 0.5) + Vendor(1, 0.2)) + VendorMax(4)) +
                                 VendorStratum("value=\"2\"", VendorMax(7) + VendorTable(Vendor(2, 0.4)))));
    ASSERT_EQ(ReadBaseline(vendor), "ok");
    // The PMML form names the stratum variable in the model element when no stratum does.
    Fragment pmml(kGenRegCox, kGenRegVersion4, "baselineStrataVariable=\"s\"",
                  "<BaseCumHazardTables>"
                  "<BaselineStratum value=\"1\" maxTime=\"4\">" +
                      Pmml(3, 0.5) + Pmml(1, 0.2) +
                      "</BaselineStratum>"
                      "<BaselineStratum value=\"2\" maxTime=\"7\">" +
                      Pmml(2, 0.4) + "</BaselineStratum></BaseCumHazardTables>");
    ASSERT_EQ(ReadBaseline(pmml), "ok");

    const Received read(vendor.As<CoxRegModel>());
    EXPECT_EQ(read.tables, (std::vector<CoxRegModel::HazardTable>{{{1.0, 0.2}, {3.0, 0.5}}, {{2.0, 0.4}}}));
    EXPECT_EQ(read.categories, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(read.stratumVariable, "s");
    EXPECT_EQ(read.minTimes, (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(read.maxTimes, (std::vector<double>{4.0, 7.0}));
    EXPECT_EQ(read.maxMap, (std::map<std::string, double>{{"1", 4.0}, {"2", 7.0}}));
    EXPECT_TRUE(read == Received(pmml.As<CoxRegModel>()));
    // Reading a stratified baseline also changes the variable's role in the model, so the role is
    // checked for both forms and not just the name.
    for (Fragment* f : {&vendor, &pmml}) {
        EXPECT_EQ(f->Model().GetVarRole("s"), RegressionModel::kRoleStratum);
        EXPECT_EQ(f->As<CoxRegModel>().GetStratumVarName(), "s");
    }
}

// With no cells there is no smallest time, and the bound that remains depends on the form: a
// vendor stratum gives the most negative double, while an unstratified vendor table and a PMML
// table give the largest. The handlers are called directly because the bounds are wanted as read,
// before any check.
TEST(TranslatorCoxReadersTest, LowerBoundsOfTablesWithoutCells) {
    // Shared by the three calls, each of which appends one entry. The expected vector therefore
    // lists the bounds in the order of the calls.
    CoxBaselineData baseline;
    Fragment vendor(kGenRegCox, kGenRegVersion3, "",
                    VendorTables(VendorStratum("value=\"a\"", VendorTable("") + VendorMax(1))));
    vendor.translator.HandleStratumElements(vendor.Child("Extension"), baseline);
    Fragment unstratified(kGenRegCox, kGenRegVersion3, "", VendorTables(VendorTable("") + VendorMax(1)));
    unstratified.translator.HandleStratumElements(unstratified.Child("Extension"), baseline);
    Fragment pmml(kGenRegCox, kGenRegVersion4, "", "<BaseCumHazardTables maxTime=\"1\"/>");
    pmml.translator.HandleStratumElementsEx(pmml.Child("BaseCumHazardTables"), baseline);
    const double largest = std::numeric_limits<double>::max();
    EXPECT_EQ(baseline.minTimes, (std::vector<double>{-largest, largest, largest}));
    EXPECT_EQ(baseline.tables.size(), 3u);
}

// The first stratum decides: it names no variable, so the name s in the second is not taken up.
// Both tables still reach the model, but s keeps its predictor role instead of becoming the
// stratum variable.
TEST(TranslatorCoxReadersTest, AStratumWithoutVariableNameIsUnstratified) {
    Fragment f(kGenRegCox, kGenRegVersion3, "",
               VendorTables(VendorStratum("value=\"1\"", VendorTable(Vendor(1, 0.1)) + VendorMax(2)) +
                            VendorStratum("varName=\"s\" value=\"2\"", VendorTable(Vendor(1, 0.2)) + VendorMax(2))));
    ASSERT_EQ(ReadBaseline(f), "ok");
    EXPECT_EQ(f.As<CoxRegModel>().GetStratumVariableName(), "");
    EXPECT_EQ(f.As<CoxRegModel>().GetCumHazardTables().size(), 2u);
    EXPECT_EQ(f.Model().GetVarRole("s"), ScoreModel::kRolePredictor);
}

TEST(TranslatorCoxReadersTest, BaselinesThatDoNotLineUpAreRefused) {
    // This table and the PMML one below are sound in themselves, so the E260304 cases built from
    // them fail because of what stands beside them or is absent, not because of a bad cell.
    const std::string table = VendorTable(Vendor(1, 0.1));
    const std::string pmmlUnstratified = "<BaseCumHazardTables maxTime=\"3\">" + Pmml(1, 0.1) + "</BaseCumHazardTables>";
    struct Case {
        const char* what;
        std::string attributes, content, expected;
    };
    // E260304 covers parts that do not match up. In the case of the stratum without its table, two
    // stratum values and two maximum times face a single table. The other codes point to one
    // element or name, and the last case shows their precedence: its table also lacks a maximum
    // time, yet the unreadable time x is what gets reported.
    const Case cases[] = {
        {"aligned", "", VendorTables(table + VendorMax(3)), "ok"},
        {"two maximum times", "", VendorTables(table + VendorMax(3) + VendorMax(4)), "E260304()"},
        {"no maximum time", "", VendorTables(table), "E260304()"},
        {"a stratum without its table", "",
         VendorTables(VendorStratum("varName=\"s\" value=\"1\"", table + VendorMax(3)) +
                      VendorStratum("value=\"2\"", VendorMax(3))),
         "E260304()"},
        {"a stratum with two tables", "",
         VendorTables(VendorStratum("varName=\"s\" value=\"1\"", table + VendorMax(3)) +
                      VendorStratum("value=\"2\"", table + table + VendorMax(3))),
         "E260304()"},
        {"a stratum with two maximum times", "",
         VendorTables(VendorStratum("varName=\"s\" value=\"1\"", table + VendorMax(3)) +
                      VendorStratum("value=\"2\"", table + VendorMax(3) + VendorMax(4))),
         "E260304()"},
        {"a stratum value twice", "",
         VendorTables(VendorStratum("varName=\"s\" value=\"1\"", table + VendorMax(3)) +
                      VendorStratum("value=\"1\"", table + VendorMax(3))),
         "E260304()"},
        {"both forms", "", VendorTables(table + VendorMax(3)) + pmmlUnstratified, "E260304()"},
        {"a stratum variable without strata", "baselineStrataVariable=\"s\"", pmmlUnstratified, "E260304()"},
        {"unknown stratum variable", "",
         VendorTables(VendorStratum("varName=\"q\" value=\"1\"", table + VendorMax(3))),
         "E260125(q;DataDictionary;TransformationDictionary)"},
        {"a cell without hazard", "", VendorTables(VendorTable("<X-Baseline time=\"1\"/>") + VendorMax(3)),
         "E260120(cumHazard;X-Baseline)"},
        {"a stratum without maximum time", "",
         "<BaseCumHazardTables><BaselineStratum value=\"1\">" + Pmml(1, 0.1) + "</BaselineStratum></BaseCumHazardTables>",
         "E260120(maxTime;BaselineStratum)"},
        {"a time that is no number", "", VendorTables(VendorTable("<X-Baseline time=\"x\" cumHazard=\"1\"/>")),
         "E260151(x;double)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases use the same kind and version, vendor extensions included, so a differing
        // outcome comes from the attributes and content alone.
        Fragment f(kGenRegCox, kGenRegVersion4, c.attributes, c.content);
        EXPECT_EQ(ReadBaseline(f), c.expected);
        // A refused baseline never reaches the model.
        if (c.expected != "ok") {
            EXPECT_TRUE(f.As<CoxRegModel>().GetCumHazardTables().empty());
        }
    }
}

TEST(TranslatorCoxReadersTest, NoTableLeavesTheRefusalToTheMissingTablesCheck) {
    // Two unstratified vendor tables append none; with nothing read the check hands nothing over.
    Fragment f(kGenRegCox, kGenRegVersion3, "", VendorTables(VendorTable("") + VendorTable("")));
    // An empty baseline is no error at this point, unlike a lone table without a maximum time,
    // which is refused with E260304.
    EXPECT_EQ(ReadBaseline(f), "ok");
    EXPECT_TRUE(f.reading.coxBaseline.tables.empty());
    EXPECT_TRUE(f.As<CoxRegModel>().GetCumHazardTables().empty());
    Fragment none(kGenRegCox, kGenRegVersion3, "", "");
    EXPECT_EQ(ReadBaseline(none), "ok");
}

// An entry is added just when its name is new. For p1 the value 3 stays and the later 9 is
// dropped; p0 was in the map before the extension was read, so its -1 outlasts the 4 in the
// document.
TEST(TranslatorCoxReadersTest, BasePointsKeepTheFirstValueOfAName) {
    Fragment f(kGenRegCox, kGenRegVersion3, "",
               "<Extension extender=\"x\" name=\"referencePoint\"><X-BasePoint parameterName=\"p1\" value=\"3\"/>"
               "<X-BasePoint parameterName=\"p2\" value=\"1.5\"/><X-BasePoint parameterName=\"p1\" value=\"9\"/>"
               "<X-BasePoint parameterName=\"p0\" value=\"4\"/></Extension>");
    f.reading.basePoints["p0"] = -1.0; // read before, from a parameter's own attribute
    ASSERT_EQ(ReadBaseline(f), "ok");
    EXPECT_EQ(f.reading.basePoints, (std::map<std::string, double>{{"p0", -1.0}, {"p1", 3.0}, {"p2", 1.5}}));

    // A base point must have its value: a missing attribute is refused, not taken as zero.
    Fragment bad(kGenRegCox, kGenRegVersion3, "",
                 "<Extension name=\"referencePoint\"><X-BasePoint parameterName=\"p1\"/></Extension>");
    EXPECT_EQ(ReadBaseline(bad), "E260120(value;X-BasePoint)");
}

// The model set up before the baseline is handed over (the translation's order) scores from the
// tables the check handed it: the out-of-order table's lower bound is its smallest time.
TEST(TranslatorCoxReadersTest, TheHandedBaselineScores) {
    Fragment f(kGenRegCox, kGenRegVersion3, "",
               Ext("endTimeVariable", "t") + VendorTables(VendorTable(kVendorCells) + VendorMax(6)));
    // The leading extensions alone bring in the vendor tables and the end time variable, so the
    // reader of the PMML form is not called. They are read before Setup, and the tables are handed
    // over between Setup and FinishSetup.
    f.translator.ReadLeadingExtensions(f.reading);
    CoxRegModel& model = f.As<CoxRegModel>();
    ASSERT_TRUE(model.Setup());
    ASSERT_EQ(thrown::Outcome([&] { f.translator.CheckCoxBaseline(f.reading); }), "ok");
    ASSERT_TRUE(model.FinishSetup());

    // The hazard is a step function: each time takes the hazard of the last cell at or before it.
    // Time 3 lies between the cells at 2 and 5 and gets 0.3, time 0.5 lies below the smallest cell
    // and gets 0, and 5.5 and 6 keep the 0.6 of the last cell.
    const struct {
        double t, hazard;
    } cases[] = {{0.5, 0.0}, {1.0, 0.1}, {3.0, 0.3}, {5.5, 0.6}, {6.0, 0.6}};
    // One result pointer serves all the calls and is deleted after the loop.
    ScoreResult* result = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        CaseRecord record;
        record.Add("t", new NumericValue(c.t));
        ASSERT_TRUE(model.GetScore(&record, result, false).IsOK());
        auto* cox = dynamic_cast<CoxRegResult*>(result);
        ASSERT_NE(cox, nullptr);
        EXPECT_DOUBLE_EQ(cox->GetCumHazardValue(), c.hazard);
        // The prediction is the survival probability exp(-hazard): a hazard of 0 gives 1, and 0.3
        // gives about 0.741.
        EXPECT_DOUBLE_EQ(cox->GetPrediction()->GetDouble(), std::exp(-c.hazard));
    }
    delete result;
}

// An unstratified table of n cells at times 1, 2, ..., n - 1 and, last, 0.5.
std::string ManyCells(int n) {
    std::string cells;
    // Runs to n - 1, and the cell at 0.5 makes the count n: for 2000 that is 1999 cells plus one.
    // Placing the smallest time last means a reader that stops one cell early reports a lower
    // bound of 1 instead of 0.5.
    for (int k = 1; k < n; ++k) cells += Pmml(k, 0.001 * k);
    return "<BaseCumHazardTables maxTime=\"" + std::to_string(n) + "\">" + cells + Pmml(0.5, 0.0005) +
           "</BaseCumHazardTables>";
}

// Every cell is read, the last one too (it holds the smallest time), and four times the cells
// make about four times the element visits; reading the length of the table's list of cells for
// each cell (a walk of the table each time) made it sixteen.
TEST(TranslatorCoxReadersTest, ATableOfManyCellsIsWalkedOnce) {
    const std::string small = ManyCells(2000);
    const std::string large = ManyCells(8000);
    {
        Fragment f(kGenRegCoxExtended, kGenRegVersion4, "", large);
        ASSERT_EQ(ReadBaseline(f), "ok");
        const Received read(f.As<CoxRegModel>());
        ASSERT_EQ(read.tables.size(), 1u);
        EXPECT_EQ(read.tables[0].size(), 8000u);
        EXPECT_EQ(read.minTimes, std::vector<double>{0.5});
    }
    // Each count covers building the fragment and reading its baseline, so a fixed share of the
    // visits does not grow with the table.
    auto visits = [](const std::string& tables) {
        return ElementVisitCounting::VisitsOf([&] {
            Fragment f(kGenRegCoxExtended, kGenRegVersion4, "", tables);
            EXPECT_EQ(ReadBaseline(f), "ok");
        });
    };
    const long long a = visits(small);
    const long long b = visits(large);
    // Without this a counter that never runs would give zero for both sizes, and the comparison
    // below would pass as 0 <= 0.
    ASSERT_GT(a, 0) << "the test binary does not count the XML library's element visits";
    // The factor 5 leaves some room above the fourfold growth of a single walk and stays well
    // below the sixteenfold growth of a walk per cell.
    EXPECT_LE(b, 5 * a) << a << " visits for 2,000 cells, " << b << " for 8,000";
}

}  // namespace translator_cox_readers_test
