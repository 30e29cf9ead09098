// MiningModel documents in the standard Segmentation form, read through the model factory:
// scikit-learn forests written as sklearn2pmml-style exporters write them
// (tools/refgen/ensembleeval_segmentation.py) under every combination method, against numpy
// formulas over the trees' own answers; an R randomForest written as R's pmml exporter writes
// it (tools/refgen/ensembleeval_randomforest_votes.R) against randomForest's vote shares;
// select first, predicates and model chains worked by hand; refusals of what cannot be scored; and nested
// segmentations bounded so that reading stays within a 512 KB host thread.
#include "EnsembleDocuments.h"

#include "ensembleeval/EnsembleStatus.h"
#include "ensembleeval/MiningModelResults.h"
#include "ensembleeval/MiningTranslator.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"

#include "ArmedAllocationCounter.h"
#include "QuotedCsv.h"
#include "SmallStackThread.h"
#include "ThrownMessage.h"

#include <algorithm>
#include <cmath>

using namespace AkVelmoraScore_820;

namespace ensembletest {
namespace segmentation_test {

// The order here is the contract between the data and the record: Rows returns each row's values
// in this order, and the tests then pair kIris[f] with iris[r][f]. The names serve both as CSV
// headers and as record fields, so an entry must match the data file and the models alike.
const std::vector<std::string> kIris{"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"};
const std::vector<std::string> kCars{"cyl", "disp", "hp", "drat", "wt", "qsec"};
// The order matches the share columns of the golden files: class k is read from column 3 + k in
// segments_iris.csv and from column 1 + k in segments_iris_randomforest.csv. Reordering the array
// would compare one class with another's share.
const char* const kClasses[] = {"setosa", "versicolor", "virginica"};

// Takes the document by value, so a caller can derive one variant per method from the same
// original. Only the first match is rewritten.
std::string WithMethod(std::string text, const std::string& method) {
    const std::string from = "multipleModelMethod=\"average\"";
    const std::size_t at = text.find(from);
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value. The check below then skips the replacement, since replace at npos would
    // throw; the test is already marked failed and the text goes back unchanged.
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) text.replace(at, from.size(), "multipleModelMethod=\"" + method + "\"");
    return text;
}

// The data file's columns in the order of names, one vector per row.
std::vector<std::vector<double>> Rows(const char* file, const std::vector<std::string>& names) {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(file);
    std::vector<std::vector<double>> rows;
    for (const quotedcsv::CsvRow& row : table.rows) {
        std::vector<double> values;
        // Columns are found by header name, so the file may hold others or order them differently.
        // The cells arrive as text and are parsed one by one, which leaves the callers with plain
        // doubles indexed [row][name].
        for (const std::string& name : names) values.push_back(quotedcsv::ParseNumber(row[static_cast<std::size_t>(table.Column(name))].text));
        rows.push_back(values);
    }
    return rows;
}

// Adds nothing to FactoryReading; the empty subclass gives these tests a suite name of their own.
class Segmentation : public FactoryReading {};

// Each golden line holds the method, the row of iris it belongs to, the expected class and the
// three class shares. The model is read anew for each method from an edited copy of one forest, so
// the trees stay the same and only the way their answers are combined changes.
TEST_F(Segmentation, ForestClassifierScoresByEveryMethod) {
    const std::string forest = ReadFile(AK_SOURCE_TESTS_DIR "/data/segments_iris.xml");
    const quotedcsv::CsvTable golden = quotedcsv::ReadCsvFile(AK_SOURCE_TESTS_DIR "/data/segments_iris.csv");
    const std::vector<std::vector<double>> iris = Rows(AK_TESTDATA_DIR "/iris.csv", kIris);
    for (const char* method : {"average", "weightedAverage", "median", "max", "majorityVote", "weightedMajorityVote"}) {
        SCOPED_TRACE(method);
        auto model = Read(WithMethod(forest, method));
        ASSERT_NE(model, nullptr);
        ASSERT_EQ(model->GetSegmentModels().size(), 5u);
        CaseRecord record;
        // The fields are added once with placeholder zeros; the row loop then only calls SetValue
        // under the same names. One record thus serves all rows of a method.
        for (const std::string& name : kIris) record.Add(name, new NumericValue(0.0));
        // Starts null and is handed to each call again, so the first call has to supply the object
        // and later ones get it back. The test owns it and deletes it after the last row.
        ScoreResult* result = nullptr;
        long allocations = 0;
        std::size_t checked = 0;
        for (const quotedcsv::CsvRow& expected : golden.rows) {
            if (expected[0].text != method) continue;
            // The index counts from zero: it is used directly as a subscript into iris, whose
            // first entry is the first data row after the header.
            const std::size_t r = static_cast<std::size_t>(std::stoi(expected[1].text));
            for (std::size_t f = 0; f < kIris.size(); ++f) record.SetValue(kIris[f], iris[r][f]);
            AkScore::AkStatus status;
            {
                // The counter lives in a block of its own around GetScore, so the strings, casts
                // and assertion messages that follow are not counted. status is declared outside
                // the block because it is checked after the counter is gone.
                AllocationCounting::ArmedCounter counter;
                status = model->GetScore(&record, result, false);
                // The first scored row is left out of the sum, since that call starts from a null
                // result and has to create one. From the second row on, record and result are both
                // reused, and the total must stay at 0.
                if (checked > 0) allocations += counter.Count();
            }
            ASSERT_TRUE(status.IsOK()) << "row " << r << " status " << status.GetErrorCode();
            const auto* answer = dynamic_cast<const MiningClsResult*>(result);
            ASSERT_NE(answer, nullptr);
            ASSERT_NE(answer->GetPrediction(), nullptr);
            EXPECT_EQ(answer->GetPrediction()->GetString(), expected[2].text) << "row " << r;
            for (int k = 0; k < 3; ++k) {
                const StringValue category(kClasses[k]);
                EXPECT_NEAR(answer->GetPercent(&category), quotedcsv::ParseNumber(expected[3 + static_cast<std::size_t>(k)].text), 1e-12)
                    << "row " << r << " " << kClasses[k];
            }
            ++checked;
        }
        // The loop skips lines of other methods, so a method absent from the golden file would
        // otherwise pass without a single comparison. Requiring one checked line per data row also
        // catches a file that is cut short.
        EXPECT_EQ(checked, iris.size());
        EXPECT_EQ(allocations, 0);
        delete result;
    }
}

// sklearn2pmml writes the fields a tree reads as float copies in the tree's LocalTransformations:
// the first tree of the forest reads Petal.Width so, and the forest still averages as sklearn.
TEST_F(Segmentation, SegmentTreesReadTheirLocalTransformations) {
    // The forest is edited in memory: one segment is cut out, changed and put back, while the
    // remaining segments go on reading Petal.Width directly. Since the derived field only copies
    // its source, the golden averages of the unedited forest still apply.
    std::string forest = ReadFile(AK_SOURCE_TESTS_DIR "/data/segments_iris.xml");
    const std::size_t from = forest.find("<Segment id=\"1\"");
    const std::size_t to = forest.find("</Segment>", from);
    ASSERT_NE(from, std::string::npos);
    std::string first = forest.substr(from, to - from);
    const std::string field = "field=\"Petal.Width\"";
    // Makes sure the first tree tests Petal.Width at all. Without a match the loop below would
    // change nothing, and the test would pass without any tree reading the derived field.
    ASSERT_NE(first.find("<SimplePredicate " + field), std::string::npos);
    for (std::size_t at = first.find("<SimplePredicate " + field); at != std::string::npos;
         at = first.find("<SimplePredicate " + field, at + 1)) {
        // 17 is the length of "<SimplePredicate " with its trailing space, so the replacement
        // starts exactly at field=. The new text no longer matches the search string, so
        // continuing from at + 1 can't find the same predicate twice, even though the string has
        // grown.
        first.replace(at + 17, field.size(), "field=\"float(Petal.Width)\"");
    }
    const std::string schemaEnd = "</MiningSchema>";
    // The search runs in the cut-out segment, so the first schema end found is the one inside that
    // segment. PMML expects LocalTransformations after the MiningSchema and before the nodes,
    // which is where this puts them.
    first.insert(first.find(schemaEnd) + schemaEnd.size(),
                 "<LocalTransformations><DerivedField name=\"float(Petal.Width)\" optype=\"continuous\" dataType=\"float\">"
                 "<FieldRef field=\"Petal.Width\"/></DerivedField></LocalTransformations>");
    // from and to were measured on the forest before any edit, and only the copy in first has
    // changed since, so they still bound the old segment. The closing tag lies outside the range
    // and stays in place.
    forest.replace(from, to - from, first);
    auto model = Read(forest);
    ASSERT_NE(model, nullptr);
    const quotedcsv::CsvTable golden = quotedcsv::ReadCsvFile(AK_SOURCE_TESTS_DIR "/data/segments_iris.csv");
    const std::vector<std::vector<double>> iris = Rows(AK_TESTDATA_DIR "/iris.csv", kIris);
    CaseRecord record;
    for (const std::string& name : kIris) record.Add(name, new NumericValue(0.0));
    ScoreResult* result = nullptr;
    for (const quotedcsv::CsvRow& expected : golden.rows) {
        if (expected[0].text != "average") continue;
        const std::size_t r = static_cast<std::size_t>(std::stoi(expected[1].text));
        for (std::size_t f = 0; f < kIris.size(); ++f) record.SetValue(kIris[f], iris[r][f]);
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK()) << "row " << r;
        EXPECT_EQ(result->GetPrediction()->GetString(), expected[2].text) << "row " << r;
        for (int k = 0; k < 3; ++k) {
            const StringValue category(kClasses[k]);
            EXPECT_NEAR(dynamic_cast<const MiningClsResult*>(result)->GetPercent(&category),
                        quotedcsv::ParseNumber(expected[3 + static_cast<std::size_t>(k)].text), 1e-12)
                << "row " << r;
        }
    }
    delete result;
}

// Same scheme as the classifier test, with a single expected number in column 2. The votes are
// left out because a regression refuses them, and sum takes their place;
// WhatCannotBeScoredIsRefusedAtLoad holds the refusals.
TEST_F(Segmentation, ForestRegressorScoresByEveryMethod) {
    const std::string forest = ReadFile(AK_SOURCE_TESTS_DIR "/data/segments_mtcars.xml");
    const quotedcsv::CsvTable golden = quotedcsv::ReadCsvFile(AK_SOURCE_TESTS_DIR "/data/segments_mtcars.csv");
    const std::vector<std::vector<double>> cars = Rows(AK_TESTDATA_DIR "/mtcars.csv", kCars);
    for (const char* method : {"average", "weightedAverage", "median", "sum", "max"}) {
        SCOPED_TRACE(method);
        auto model = Read(WithMethod(forest, method));
        ASSERT_NE(model, nullptr);
        CaseRecord record;
        for (const std::string& name : kCars) record.Add(name, new NumericValue(0.0));
        ScoreResult* result = nullptr;
        std::size_t checked = 0;
        for (const quotedcsv::CsvRow& expected : golden.rows) {
            if (expected[0].text != method) continue;
            const std::size_t r = static_cast<std::size_t>(std::stoi(expected[1].text));
            for (std::size_t f = 0; f < kCars.size(); ++f) record.SetValue(kCars[f], cars[r][f]);
            ASSERT_TRUE(model->GetScore(&record, result, false).IsOK()) << "row " << r;
            ASSERT_NE(dynamic_cast<MiningRegResult*>(result), nullptr);
            const double want = quotedcsv::ParseNumber(expected[2].text);
            // The tolerance is relative, because sum gives far larger answers than average over
            // the same trees. An expected 20 allows a difference of 2e-11, an expected 200 allows
            // 2e-10, and an expected 0 would demand equality.
            EXPECT_NEAR(result->GetPrediction()->GetDouble(), want, 1e-12 * std::fabs(want)) << "row " << r;
            ++checked;
        }
        EXPECT_EQ(checked, cars.size());
        delete result;
    }
}

// R's randomForest on iris as R's pmml exporter writes it: trees with their own mining schema,
// scores on the leaves only, no distributions, majority vote.
TEST_F(Segmentation, RandomForestVoteSharesAsR) {
    auto model = Read(ReadFile(AK_SOURCE_TESTS_DIR "/data/segments_iris_randomforest.xml"));
    ASSERT_NE(model, nullptr);
    const quotedcsv::CsvTable golden = quotedcsv::ReadCsvFile(AK_SOURCE_TESTS_DIR "/data/segments_iris_randomforest.csv");
    const std::vector<std::vector<double>> iris = Rows(AK_TESTDATA_DIR "/iris.csv", kIris);
    // This golden file has no method or row number to look up: line r belongs to row r of iris.
    // Equal sizes are therefore a precondition for indexing golden.rows[r] in the loop.
    ASSERT_EQ(golden.rows.size(), iris.size());
    CaseRecord record;
    for (const std::string& name : kIris) record.Add(name, new NumericValue(0.0));
    ScoreResult* result = nullptr;
    for (std::size_t r = 0; r < iris.size(); ++r) {
        for (std::size_t f = 0; f < kIris.size(); ++f) record.SetValue(kIris[f], iris[r][f]);
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK()) << "row " << r;
        const auto* answer = dynamic_cast<const MiningClsResult*>(result);
        ASSERT_NE(answer, nullptr);
        double shares[3];
        for (int k = 0; k < 3; ++k) {
            const StringValue category(kClasses[k]);
            shares[k] = quotedcsv::ParseNumber(golden.rows[r][1 + static_cast<std::size_t>(k)].text);
            EXPECT_NEAR(answer->GetPercent(&category), shares[k], 1e-15) << "row " << r;
        }
        // randomForest breaks a tie at random: the class is checked where one share leads.
        const int lead = static_cast<int>(std::max_element(shares, shares + 3) - shares);
        // Counts how many classes share the highest value. Shares of 0.4, 0.4, 0.2 count 2 and
        // skip the class check; 0.6, 0.2, 0.2 count 1, since a tie among the losers doesn't
        // matter. Exact comparison serves here because equal shares written alike parse to the
        // same double.
        if (std::count(shares, shares + 3, shares[lead]) == 1) {
            EXPECT_EQ(answer->GetPrediction()->GetString(), kClasses[lead]) << "row " << r;
        }
    }
    delete result;
}

// A one-leaf tree document body scoring value (regression).
std::string ConstantSegment(const std::string& predicate, double value, const std::string& attributes = "") {
    // attributes is pasted directly behind the tag name, so it must bring its own leading space,
    // as in \" weight=\\\"-1\\\"\". The single node's predicate is True, so whether the segment
    // answers depends on the segment's predicate alone.
    std::ostringstream out;
    out << "<Segment" << attributes << ">" << predicate << "<TreeModel functionName=\"regression\"><MiningSchema>"
        << "<MiningField name=\"x\"/></MiningSchema><Node score=\"" << value << "\"><True/></Node></TreeModel></Segment>";
    return out.str();
}

std::string Segmented(const std::string& function, const std::string& method, const std::string& segments) {
    // The segments are pasted in unchecked, which lets the refusal cases build a Segmentation with
    // no content or with a Segment that lacks a model.
    return Document(function, "segmented", "<Segmentation multipleModelMethod=\"" + method + "\">" + segments + "</Segmentation>");
}

// Scores x (NaN leaves it out) and answers the status code (0 for OK) and the prediction.
std::pair<long, double> ScoreX(MiningModel& model, double x) {
    CaseRecord record;
    if (!std::isnan(x)) record.Add("x", new NumericValue(x));
    ScoreResult* result = nullptr;
    const AkScore::AkStatus status = model.GetScore(&record, result, false);
    // The prediction is read before the result is deleted. NAN stands for no prediction, and as
    // NaN equals nothing, not even itself, callers that expect a failure compare only the first
    // member of the pair.
    const double value = result != nullptr && result->GetPrediction() != nullptr ? result->GetPrediction()->GetDouble() : NAN;
    delete result;
    return {status.IsOK() ? 0 : status.GetErrorCode(), value};
}

// Worked by hand: select first answers with the first segment whose predicate holds (x < 0:
// 7, else x <= 10: 8, else 9); a missing x makes the first two unknown, which do not hold.
// Average over the segments that hold: x = -1 averages 7, 8, 9; x = 5 averages 8 and 9.
TEST_F(Segmentation, PredicatesChooseTheSegments) {
    const std::string segments =
        ConstantSegment("<SimplePredicate field=\"x\" operator=\"lessThan\" value=\"0\"/>", 7) +
        ConstantSegment("<SimplePredicate field=\"x\" operator=\"lessOrEqual\" value=\"10\"/>", 8) +
        ConstantSegment("<True/>", 9);
    auto first = Read(Segmented("regression", "selectFirst", segments));
    ASSERT_NE(first, nullptr);
    // 0L rather than 0: make_pair would otherwise deduce an int, and the pair would no longer have
    // the type ScoreX returns.
    EXPECT_EQ(ScoreX(*first, -1), std::make_pair(0L, 7.0));
    EXPECT_EQ(ScoreX(*first, 5), std::make_pair(0L, 8.0));
    EXPECT_EQ(ScoreX(*first, 11), std::make_pair(0L, 9.0));
    EXPECT_EQ(ScoreX(*first, NAN), std::make_pair(0L, 9.0));
    auto average = Read(Segmented("regression", "average", segments));
    ASSERT_NE(average, nullptr);
    EXPECT_EQ(ScoreX(*average, -1), std::make_pair(0L, 8.0));
    // A segment that does not hold drops out of the divisor as well as the sum: 17 / 2 = 8.5,
    // where dividing by all three segments would give about 5.67.
    EXPECT_EQ(ScoreX(*average, 5), std::make_pair(0L, 8.5));
    // No segment holds: no answer rather than an empty one.
    auto none = Read(Segmented("regression", "average", ConstantSegment("<False/>", 1)));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(ScoreX(*none, 1).first, EnsembleStatus::kNoAnswer);
    // Here the predicate is known and false, with no True segment behind it to fall back on.
    // Select first runs out of segments and must report the same status as an average over none.
    auto noneFirst = Read(Segmented("regression", "selectFirst",
                                    ConstantSegment("<SimplePredicate field=\"x\" operator=\"greaterThan\" value=\"0\"/>", 1)));
    ASSERT_NE(noneFirst, nullptr);
    EXPECT_EQ(ScoreX(*noneFirst, -1).first, EnsembleStatus::kNoAnswer);
}

// Worked by hand. The median of an even number of segments is the mean of the two middle
// answers: 7, 1, 9, 4 sort to 1, 4, 7, 9: (4 + 7) / 2 = 5.5; with the first segment (x < 0)
// not holding, 1, 9, 4 give 4. Classification over four trees with P(A) 0.9, 0.2, 0.7, 0.4:
// A's median (0.4 + 0.7) / 2 = 0.55, B's (0.3 + 0.6) / 2 = 0.45, so A.
TEST_F(Segmentation, MedianOfAnEvenNumberOfSegments) {
    const std::string segments = ConstantSegment("<SimplePredicate field=\"x\" operator=\"lessThan\" value=\"0\"/>", 7) +
                                 ConstantSegment("<True/>", 1) + ConstantSegment("<True/>", 9) +
                                 ConstantSegment("<True/>", 4);
    auto median = Read(Segmented("regression", "median", segments));
    ASSERT_NE(median, nullptr);
    EXPECT_EQ(ScoreX(*median, -1), std::make_pair(0L, 5.5));
    EXPECT_EQ(ScoreX(*median, 1), std::make_pair(0L, 4.0));

    std::string trees;
    // Each tree is one leaf whose counts out of 10 give the probabilities: 0.9 becomes 9 for A and
    // 1 for B. The stream prints six significant digits by default, so a rounding error in 10 - 10
    // * a doesn't reach the document. The leaf's score follows the larger count.
    for (double a : {0.9, 0.2, 0.7, 0.4}) {
        std::ostringstream tree;
        tree << "<Segment><True/><TreeModel functionName=\"classification\"><MiningSchema><MiningField name=\"x\"/>"
             << "<MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema><Node score=\"" << (a >= 0.5 ? "A" : "B")
             << "\" recordCount=\"10\"><True/><ScoreDistribution value=\"A\" recordCount=\"" << 10 * a
             << "\"/><ScoreDistribution value=\"B\" recordCount=\"" << 10 - 10 * a << "\"/></Node></TreeModel></Segment>";
        trees += tree.str();
    }
    auto votes = Read(Segmented("classification", "median", trees));
    ASSERT_NE(votes, nullptr);
    CaseRecord record;
    record.Add("x", new NumericValue(1.0));
    ScoreResult* result = nullptr;
    ASSERT_TRUE(votes->GetScore(&record, result, false).IsOK());
    // Takes over the result so that the assertions below can leave the test early without leaking
    // it. The raw pointer stays usable for the cast because owned lives to the end of the test.
    std::unique_ptr<ScoreResult> owned(result);
    const auto* answer = dynamic_cast<const MiningClsResult*>(result);
    ASSERT_NE(answer, nullptr);
    ASSERT_NE(answer->GetPrediction(), nullptr);
    EXPECT_EQ(answer->GetPrediction()->GetString(), "A");
    const StringValue a("A");
    const StringValue b("B");
    EXPECT_NEAR(answer->GetPercent(&a), 0.55, 1e-15);
    EXPECT_NEAR(answer->GetPercent(&b), 0.45, 1e-15);
}

// Worked by hand. A segment whose predicate is a surrogate holds as its first member that is
// known: x < 0, else z > 5. Select first over (surrogate: 7) and (True: 9); a surrogate ending
// in True holds whenever its first member is unknown.
TEST_F(Segmentation, SurrogateSegmentPredicates) {
    const std::string surrogate = "<CompoundPredicate booleanOperator=\"surrogate\">"
                                  "<SimplePredicate field=\"x\" operator=\"lessThan\" value=\"0\"/>"
                                  "<SimplePredicate field=\"z\" operator=\"greaterThan\" value=\"5\"/></CompoundPredicate>";
    // The segment predicates read z, so the outer schema declares it beside x and the target. The
    // constant trees list only x; z matters solely for choosing the segment.
    const std::string schema = "<MiningField name=\"x\"/><MiningField name=\"z\"/><MiningField name=\"y\" usageType=\"predicted\"/>";
    const auto document = [&](const std::string& predicate) {
        return Document("regression", "segmented",
                        "<Segmentation multipleModelMethod=\"selectFirst\">" + ConstantSegment(predicate, 7) +
                            ConstantSegment("<True/>", 9) + "</Segmentation>",
                        "", schema);
    };
    auto model = Read(document(surrogate));
    ASSERT_NE(model, nullptr);
    // The z values are picked to tell a surrogate from its neighbours. In the first row z > 5 is
    // false, so an \"and\" would answer 9 instead of 7; in the second it is true, so an \"or\"
    // would answer 7 instead of 9.
    const struct {
        double x, z;  // NaN: left out of the record
        double expected;
    } rows[] = {
        {-1, 0, 7},     // x < 0 decides
        {1, 9, 9},      // x known and false: z is not asked
        {NAN, 9, 7},    // x unknown: z > 5
        {NAN, 1, 9},    // x unknown, z false
        {NAN, NAN, 9},  // both unknown: the segment does not hold
    };
    for (const auto& row : rows) {
        CaseRecord record;
        // An unknown value is modelled by leaving the field out of the record, not by storing a
        // NaN in it.
        if (!std::isnan(row.x)) record.Add("x", new NumericValue(row.x));
        if (!std::isnan(row.z)) record.Add("z", new NumericValue(row.z));
        ScoreResult* result = nullptr;
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK()) << row.x << " " << row.z;
        std::unique_ptr<ScoreResult> owned(result);
        ASSERT_NE(result->GetPrediction(), nullptr);
        EXPECT_EQ(result->GetPrediction()->GetDouble(), row.expected) << row.x << " " << row.z;
    }
    auto lastTrue = Read(document("<CompoundPredicate booleanOperator=\"surrogate\">"
                                  "<SimplePredicate field=\"x\" operator=\"lessThan\" value=\"0\"/><True/></CompoundPredicate>"));
    ASSERT_NE(lastTrue, nullptr);
    EXPECT_EQ(ScoreX(*lastTrue, NAN), std::make_pair(0L, 7.0));
    // x = 2 makes the first member known and false, and that settles the surrogate: the closing
    // True is not reached, so the second segment answers 9. True stands in only for an unknown, as
    // in the line above.
    EXPECT_EQ(ScoreX(*lastTrue, 2), std::make_pair(0L, 9.0));
}

// Each document is expected to fail while being read, before any record is scored. The expected
// text is the message code followed by its arguments, running from the offending item to the
// element that holds it: an unusable value names value, attribute and element, a missing child
// names child and parent.
TEST_F(Segmentation, WhatCannotBeScoredIsRefusedAtLoad) {
    const std::string tree = ConstantSegment("<True/>", 1);
    const struct {
        const char* what;
        std::string document;
        const char* message;
    } cases[] = {
        {"a chain passing on a residual",
         Segmented("regression", "modelChain",
                   "<Segment><True/><TreeModel functionName=\"regression\"><MiningSchema><MiningField name=\"x\"/></MiningSchema>"
                   "<Output><OutputField name=\"r\" feature=\"residual\"/></Output><Node score=\"1\"><True/></Node></TreeModel></Segment>"),
         "E260153(residual;feature;OutputField)"},
        {"select all", Segmented("regression", "selectAll", tree), "E260153(selectAll;multipleModelMethod;Segmentation)"},
        {"a vote for a regression", Segmented("regression", "majorityVote", tree),
         "E260153(majorityVote;multipleModelMethod;Segmentation)"},
        {"a sum for a classification", Segmented("classification", "sum", ConstantTree(0.7)),
         "E260153(sum;multipleModelMethod;Segmentation)"},
        {"no method", Document("regression", "segmented", "<Segmentation>" + tree + "</Segmentation>"),
         "E260120(multipleModelMethod;Segmentation)"},
        {"no segment", Segmented("regression", "average", ""), "E260115(Segment;Segmentation)"},
        {"a segment without model", Segmented("regression", "average", "<Segment><True/></Segment>"), "E260115(model;Segment)"},
        {"a negative weight", Segmented("regression", "weightedAverage", ConstantSegment("<True/>", 1, " weight=\"-1\"")),
         "E260153(-1;weight;Segment)"},
        {"neither segments nor members", Document("regression", "segmented", ""), "E260115(Segmentation;MiningModel)"},
    };
    for (const auto& c : cases) {
        // Declared outside the lambda so that it can be checked afterwards. A refusal throws
        // before reset is reached, so the pointer must still be null.
        std::unique_ptr<ScoreModel> model;
        EXPECT_EQ(thrown::Outcome([&] {
                      std::istringstream in(c.document);
                      model.reset(ModelFactory::MakeModelFromXML(in, kModelNames, "UTF-8"));
                  }),
                  c.message)
            << c.what;
        EXPECT_EQ(model, nullptr) << c.what;
    }
    // A classification target without categories has nothing to combine over.
    std::string noValues = Segmented("classification", "average", "<Segment><True/>" + ConstantTree(0.7) + "</Segment>");
    const std::string values = "<Value value=\"A\"/><Value value=\"B\"/>";
    // If the pair of values were no longer spelled this way, find would give npos and erase would
    // throw, so the test can't go on with an unaltered document.
    noValues.erase(noValues.find(values), values.size());
    EXPECT_EQ(thrown::Outcome([&] {
                  std::istringstream in(noValues);
                  // Should the document be read after all, the model is deleted at once, and the
                  // outcome then differs from the expected message.
                  delete ModelFactory::MakeModelFromXML(in, kModelNames, "UTF-8");
              }),
              "E260126(y)");
}

// A regression tree document body over field on the cut points: field <= cut answers low,
// else high; the Output declares the given output fields.
std::string StepTree(const std::string& field, double cut, double low, double high, const std::string& output = "",
                     const std::string& function = "regression") {
    // The root carries low too, but its two children split the known values between them without a
    // gap, so one of them decides. The cut itself belongs to low: with cut 0, x = 0 answers low.
    // output goes between schema and nodes, where PMML expects it.
    std::ostringstream out;
    out << "<TreeModel functionName=\"" << function << "\"><MiningSchema><MiningField name=\"" << field << "\"/></MiningSchema>"
        << output << "<Node score=\"" << low << "\"><True/><Node score=\"" << low << "\"><SimplePredicate field=\"" << field
        << "\" operator=\"lessOrEqual\" value=\"" << cut << "\"/></Node><Node score=\"" << high << "\"><SimplePredicate field=\""
        << field << "\" operator=\"greaterThan\" value=\"" << cut << "\"/></Node></Node></TreeModel>";
    return out.str();
}

// Worked by hand. A regression chain: t1 = (x <= 0 ? 1 : 5), then (t1 <= 2 ? 100 : 200); a
// third segment that never holds does not answer.
TEST_F(Segmentation, ChainedSegmentsReadTheOutputsOfThoseBefore) {
    // x = -1 gives t1 = 1, which is at most 2, so 100; x = 1 gives t1 = 5, so 200. The second tree
    // never reads x, so the right answer proves that t1 was passed on. The closing segment would
    // answer 7, and must not displace the answer before it.
    const std::string segments =
        "<Segment><True/>" + StepTree("x", 0, 1, 5, "<Output><OutputField name=\"t1\" feature=\"predictedValue\"/></Output>") +
        "</Segment><Segment><True/>" + StepTree("t1", 2, 100, 200) + "</Segment>" + ConstantSegment("<False/>", 7);
    auto chain = Read(Segmented("regression", "modelChain", segments));
    ASSERT_NE(chain, nullptr);
    // The second round returns to x = -1 after x = 1 on the same model. A t1 of 5 kept in the
    // model from the previous call would turn the expected 100 into 200.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(ScoreX(*chain, -1), std::make_pair(0L, 100.0));
        EXPECT_EQ(ScoreX(*chain, 1), std::make_pair(0L, 200.0));
    }
}

// A boosted classifier as sklearn2pmml-style exporters write it: a regression MiningModel
// without target summing two trees over x ((x <= 0 ? 1 : 2) + (x <= 5 ? 1 : 3)) passes its sum
// f on; a classification tree over f answers A (0.9) for f <= 2.5, else B (0.8). Scored with
// one record and result as a caller scoring a file would: x = -1 gives f = 2, A; x = 1 gives
// f = 3, B; x = 6 gives f = 5, B.
TEST_F(Segmentation, BoostedChainPassesItsSumOn) {
    // The Output belongs to the inner MiningModel and not to its trees, so f is the combined sum:
    // x = 1 gives 2 from the first tree and 1 from the second, hence 3.
    const std::string sum =
        "<MiningModel functionName=\"regression\"><MiningSchema><MiningField name=\"x\"/></MiningSchema>"
        "<Output><OutputField name=\"f\" optype=\"continuous\" dataType=\"double\" feature=\"predictedValue\"/></Output>"
        "<Segmentation multipleModelMethod=\"sum\"><Segment><True/>" + StepTree("x", 0, 1, 2) + "</Segment><Segment><True/>" +
        StepTree("x", 5, 1, 3) + "</Segment></Segmentation></MiningModel>";
    // The cut of 2.5 lies between the sums 2 and 3, so crossing x = 0 changes the class. Each leaf
    // counts 10 records, which makes the probability of B 1 / 10 on the low side and 8 / 10 on the
    // high side.
    const std::string classes =
        "<TreeModel functionName=\"classification\"><MiningSchema><MiningField name=\"f\"/></MiningSchema>"
        "<Node score=\"A\" recordCount=\"10\"><True/>"
        "<Node score=\"A\" recordCount=\"10\"><SimplePredicate field=\"f\" operator=\"lessOrEqual\" value=\"2.5\"/>"
        "<ScoreDistribution value=\"A\" recordCount=\"9\"/><ScoreDistribution value=\"B\" recordCount=\"1\"/></Node>"
        "<Node score=\"B\" recordCount=\"10\"><SimplePredicate field=\"f\" operator=\"greaterThan\" value=\"2.5\"/>"
        "<ScoreDistribution value=\"A\" recordCount=\"2\"/><ScoreDistribution value=\"B\" recordCount=\"8\"/></Node></Node></TreeModel>";
    auto boosted = Read(Segmented("classification", "modelChain",
                                  "<Segment><True/>" + sum + "</Segment><Segment><True/>" + classes + "</Segment>"));
    ASSERT_NE(boosted, nullptr);
    CaseRecord record;
    record.Add("x", new NumericValue(0.0));
    ScoreResult* result = nullptr;
    // The last row repeats the first after f has been 5. As record and result are shared by all
    // rows, an f left over from the row before would answer B here instead of A.
    const struct {
        double x;
        double f;
        const char* predicted;
        double probabilityOfB;
    } cases[] = {{-1, 2, "A", 0.1}, {1, 3, "B", 0.8}, {6, 5, "B", 0.8}, {-1, 2, "A", 0.1}};
    for (const auto& c : cases) {
        record.SetValue("x", c.x);
        ASSERT_TRUE(boosted->GetScore(&record, result, false).IsOK()) << c.x;
        ASSERT_NE(result, nullptr);
        ASSERT_NE(result->GetPrediction(), nullptr);
        EXPECT_EQ(result->GetPrediction()->GetString(), c.predicted) << c.x;
        const auto* classified = dynamic_cast<const ScoreClsResult*>(result);
        ASSERT_NE(classified, nullptr);
        const StringValue b("B");
        EXPECT_DOUBLE_EQ(classified->GetPercent(&b), c.probabilityOfB) << c.x;
        // Only x was added to the record, so f can be found here only because scoring put it
        // there. The caller's record thus gains the chain's intermediate field, and its value has
        // to be renewed on each call.
        ASSERT_NE(record.Get("f"), nullptr);
        EXPECT_EQ(record.Get("f")->GetDouble(), c.f) << c.x;
    }
    delete result;
}

// A segmentation whose only segment holds a segmentation, depth MiningModels in all, around a
// one-leaf regression tree answering 4.
std::string NestedSegmentations(int depth) {
    // Built from the inside out: the tree comes first and each pass wraps what exists so far, so
    // depth 0 would be the bare tree. An average over one segment passes its answer through, which
    // keeps the expected value at 4 for each depth.
    std::string model = "<TreeModel functionName=\"regression\"><MiningSchema><MiningField name=\"x\"/>"
                        "<MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema><Node score=\"4\"><True/></Node></TreeModel>";
    for (int d = 0; d < depth; ++d) {
        model = "<MiningModel functionName=\"regression\"><MiningSchema><MiningField name=\"x\"/>"
                "<MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema><Segmentation multipleModelMethod=\"average\">"
                "<Segment><True/>" + model + "</Segment></Segmentation></MiningModel>";
    }
    return "<PMML version=\"4.1\"><Header/><DataDictionary><DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
           "<DataField name=\"y\" optype=\"continuous\" dataType=\"double\"/></DataDictionary>" + model + "</PMML>";
}

TEST_F(Segmentation, NestedSegmentationsAreBoundedOnAHostThread) {
    // The limit is tested from both sides: the deepest allowed nesting must still be read and
    // scored, and one level more must be refused. Depth 200 shows that reading stops with the same
    // message far beyond the limit rather than running down the small stack.
    const struct {
        int depth;
        const char* outcome;
        double value;
    } cases[] = {
        {MiningTranslator::kMaxSegmentationDepth, "ok", 4.0},
        {MiningTranslator::kMaxSegmentationDepth + 1, "E260221(Segmentation)", NAN},
        {200, "E260221(Segmentation)", NAN},
    };
    for (const auto& c : cases) {
        const std::string document = NestedSegmentations(c.depth);
        // A starting text that matches no expected outcome, so a body that never ran can't pass as
        // a success or as a refusal.
        std::string outcome = "not run";
        double value = NAN;
        // Reading, scoring and destroying the model all happen on the small stack, because the
        // model is local to this lambda. The document is built beforehand and the outcomes are
        // compared afterwards, both on the test's own thread.
        ASSERT_TRUE(smallstack::RunWithStack(smallstack::kHostStackBytes, [&] {
            std::unique_ptr<ScoreModel> model;
            outcome = thrown::Outcome([&] {
                std::istringstream in(document);
                model.reset(ModelFactory::MakeModelFromXML(in, kModelNames, "UTF-8"));
            });
            // After a refusal the model is null, the cast gives null as well, and value keeps its
            // NAN.
            if (auto* mining = dynamic_cast<MiningModel*>(model.get())) value = ScoreX(*mining, 1).second;
        }));
        EXPECT_EQ(outcome, c.outcome) << c.depth;
        // NaN compares unequal to itself, so the refused cases need a check of their own instead
        // of EXPECT_EQ.
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(value)) << c.depth;
        } else {
            EXPECT_EQ(value, c.value) << c.depth;
        }
    }
}

}  // namespace segmentation_test
} // namespace ensembletest
