// The two-step and anomaly detection models against an independent implementation of their
// formulas in numpy (tools/refgen/clustereval_twostep_anomaly.py): 500 random cases with missing
// values and unknown categories, over fixtures of 4 clusters with 3 continuous and 2 categorical
// fields. Numbers to 1e-12 relative (sums of a few dozen logarithms), winners, predictions,
// statuses, reason orders and texts exactly. The same fixtures written as ClusteringModel
// documents by that script and read through the model factory give the same answers.
#include "ClusterTestModels.h"
#include "FactoryRead.h"
#include "GoldenLines.h"

#include "clustereval/AnomalyDetectionModel.h"
#include "clustereval/TwoStepClusterModel.h"

#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/ScoreCatStringEncoder.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace two_step_anomaly_reference_test {

using namespace clustertest;

using Lines = TaggedLines;

// The reference files write a missing number as the word NA, and only this exact spelling counts.
bool IsNA(const std::string& text) { return text == "NA"; }
// NA becomes the system-missing number, while a word such as 2.5 is parsed. Any word that does not
// start with a number makes std::stod throw and ends the test.
double Num(const std::string& text) { return IsNA(text) ? kSysmis : std::stod(text); }

// Reads the words from position from up to, but not including, from + count, so Take<int>(f, 7, 5)
// gives words 7 to 11. Whole numbers pass through double, which is exact for counts of this kind.
// A line that is too short throws in at() and is not read past its end.
template <typename T>
std::vector<T> Take(const std::vector<std::string>& words, size_t from, size_t count) {
    std::vector<T> out;
    for (size_t i = from; i < from + count; ++i) out.push_back(static_cast<T>(std::stod(words.at(i))));
    return out;
}

// An expected NA asks for exactly the system-missing number. Otherwise the tolerance grows with
// the expected value: 250 allows 2.5e-10. The added 1e-300 only matters at or near zero, where the
// relative part vanishes.
void ExpectNumber(double actual, const std::string& expected, const std::string& what) {
    if (IsNA(expected)) {
        EXPECT_EQ(actual, kSysmis) << what;
    } else {
        const double e = std::stod(expected);
        EXPECT_NEAR(actual, e, 1e-12 * std::fabs(e) + 1e-300) << what;
    }
}

// The case of an X line, every field in its slot (the models fix the slots on the first record):
// NA numbers and "-" categories empty slots (absent values) or, with missingAsSysmis, numbers
// given as the system-missing number.
CaseRecord CaseOf(const std::vector<std::string>& x, bool missingAsSysmis) {
    CaseRecord record;
    // Word 0 of an X line is skipped; words 1 to 3 hold x1 to x3, and words 4 and 5 hold c1 and
    // c2.
    for (int j = 0; j < 3; ++j) {
        const std::string name = "x" + std::to_string(j + 1);
        const std::string& text = x.at(static_cast<size_t>(1 + j));
        record.Add(name, new NumericValue(Num(text)));
        // An NA was added just above as the system-missing number. With missingAsSysmis it stays
        // so, as the two-step tests want it; without it the value is taken out again, as the
        // anomaly tests want it.
        if (IsNA(text) && !missingAsSysmis) record.Remove(name);
    }
    // The flag has no effect on categories: a "-" is removed in both modes. Unknown categories
    // stay in the record as ordinary strings.
    for (const auto& field : {std::make_pair("c1", x.at(4)), std::make_pair("c2", x.at(5))}) {
        record.Add(field.first, new StringValue(field.second));
        if (field.second == "-") record.Remove(field.first);
    }
    return record;
}

DictVar* Category(const std::string& name, const std::vector<std::string>& categories) {
    DictVar* var = Categorical(name, categories);
    var->SetEncoder(new ScoreCatStringEncoder(categories));
    return var;
}

// Scores the cases of the T lines of one configuration; returns how many were checked.
int CheckTwoStep(TwoStepClusterModel& model, Lines& golden, int config, const std::vector<CaseRecord>& records) {
    model.SetOutputDist(true);
    model.SetOutputProbs(true);
    // One result pointer serves all cases. It starts as null, is handed to GetScore again for each
    // record and is deleted once after the loop, which the early break also reaches.
    ScoreResult* result = nullptr;
    int checked = 0;
    for (const auto& t : golden["T"]) {
        // The T lines of all configurations share one list. Word 1 is the index into records,
        // followed by the error code, the quoted prediction, the distance and four probabilities.
        if (std::stoi(t[0]) != config) continue;
        const size_t i = static_cast<size_t>(std::stoi(t[1]));
        const std::string what = "config " + std::to_string(config) + " case " + t[1];
        const AkScore::AkStatus status = model.GetScore(&records[i], result, false);
        EXPECT_EQ(status.GetErrorCode(), std::stol(t[2])) << what;
        auto* clustering = dynamic_cast<ClusteringResult*>(result);
        if (clustering == nullptr) {
            ADD_FAILURE() << what << ": no clustering result";
            break;
        }
        // The reference text carries quotation marks, so they are added here before comparing; an
        // empty prediction compares as a bare pair of quotes.
        EXPECT_EQ("\"" + clustering->GetPrediction()->GetString() + "\"", t[3]) << what;
        ExpectNumber(clustering->GetDistance(), t[4], what + " distance");
        const auto& pairs = clustering->GetAllValuePercent();
        EXPECT_EQ(pairs.size(), 4u) << what;
        // The second bound keeps a list of the wrong length from being read past its end, as the
        // size check above only records the failure.
        for (size_t k = 0; k < 4 && k < pairs.size(); ++k)
            ExpectNumber(pairs[k].second, t[5 + k], what + " probability " + std::to_string(k));
        ++checked;
    }
    delete result;
    return checked;
}

// Keeps the order of the X lines, because the T lines refer to a case by its position.
std::vector<CaseRecord> TwoStepCases(Lines& golden) {
    std::vector<CaseRecord> records;
    for (const auto& x : golden["X"]) records.push_back(CaseOf(x, true));
    return records;
}

TEST(TwoStepAnomalyReference, TwoStepMatchesTheFormulas) {
    Lines golden = ReadTagged("twostep_python.txt");
    ASSERT_EQ(golden["G"].size(), 5u);
    ASSERT_EQ(golden["X"].size(), 500u);
    const std::vector<double> sd = Take<double>(golden["S"].at(0), 0, 3);
    std::vector<int> counts;
    std::vector<std::vector<double>> means, variances;
    std::vector<std::vector<int>> categories, contValid, catValid;
    std::vector<double> thresholds;
    // One line for each cluster: size, three means, three variances, five category counts (three
    // of c1, then two of c2), the valid counts of three continuous and two categorical fields, and
    // the threshold in word 17.
    for (const auto& f : golden["F"]) {
        counts.push_back(std::stoi(f[0]));
        means.push_back(Take<double>(f, 1, 3));
        variances.push_back(Take<double>(f, 4, 3));
        categories.push_back(Take<int>(f, 7, 5));
        contValid.push_back(Take<int>(f, 12, 3));
        catValid.push_back(Take<int>(f, 15, 2));
        thresholds.push_back(std::stod(f[17]));
    }
    const std::vector<CaseRecord> records = TwoStepCases(golden);

    int checked = 0;
    for (const auto& g : golden["G"]) {
        const int config = std::stoi(g[0]);
        // Each configuration gets a new model, so an adjustment or noise setting of one cannot
        // carry over to the next, where NA means that the setter is not called.
        TwoStepClusterModel model;
        if (!IsNA(g[2])) model.SetAdjustment(std::stod(g[2]));
        model.SetDistMeasure(g[1] == "1");
        std::vector<DictVar*> vars;
        for (int j = 0; j < 3; ++j) {
            vars.push_back(Continuous("x" + std::to_string(j + 1), new VarStats(-1e300, 1e300, 0.0, sd[static_cast<size_t>(j)])));
        }
        vars.push_back(Category("c1", {"a", "b", "c"}));
        vars.push_back(Category("c2", {"p", "q"}));
        Configure(model, vars, 4);
        model.SetClusterStats(counts, means, variances, categories, thresholds, contValid, catValid);
        // Running ends of the categorical fields in the five counts: c1 takes positions 0 to 2 and
        // ends at 3, c2 takes 3 and 4 and ends at 3 + 2 = 5. Another category or another field
        // order changes these numbers.
        model.SetCatVarCntIndex({3, 5});
        model.SetOutlierThreshold(std::stod(g[3]));
        if (!IsNA(g[4])) {
            model.SetHandleNoise(true);
            model.SetNoiseVolume(std::stod(g[4]));
        }
        model.Finish();
        checked += CheckTwoStep(model, golden, config, records);
    }
    // Five configurations of 500 cases. The count catches missing T lines and a loop that broke
    // off early.
    EXPECT_EQ(checked, 2500);
}

// The same configurations as two-step documents (twostep_<config>.xml): the translator hands
// the model the statistics the direct test sets.
TEST(TwoStepAnomalyReference, TwoStepDocumentsMatchTheFormulas) {
    Lines golden = ReadTagged("twostep_python.txt");
    ASSERT_EQ(golden["G"].size(), 5u);
    const std::vector<CaseRecord> records = TwoStepCases(golden);
    int checked = 0;
    for (const auto& g : golden["G"]) {
        // CheckTwoStep names only the configuration and the case, so the trace adds the document
        // to its failures.
        SCOPED_TRACE("twostep_" + g[0] + ".xml");
        std::unique_ptr<ScoreModel> read = ReadDocumentFile("twostep_" + g[0] + ".xml");
        // The cast pointer only borrows the model; read owns it and has to outlive the checks.
        auto* model = dynamic_cast<TwoStepClusterModel*>(read.get());
        ASSERT_NE(model, nullptr);
        checked += CheckTwoStep(*model, golden, std::stoi(g[0]), records);
    }
    EXPECT_EQ(checked, 2500);
}

// Scores every Y line's case; returns how many were checked.
int CheckAnomaly(AnomalyDetectionModel& model, Lines& golden) {
    model.SetNumberOfReason(3);
    std::map<int, std::vector<std::string>> gdis;
    // Only some cases have a D line: the case number, then one deviation for each of the four
    // clusters.
    for (const auto& d : golden["D"]) gdis[std::stoi(d[0])] = d;
    ScoreResult* result = nullptr;
    int checked = 0;
    for (const auto& y : golden["Y"]) {
        const int i = std::stoi(y[0]);
        const std::string what = "case " + y[0];
        const CaseRecord record = CaseOf(golden["X"].at(static_cast<size_t>(i)), false);
        const AkScore::AkStatus status = model.GetScore(&record, result, false);
        EXPECT_EQ(status.GetErrorCode(), std::stol(y[1])) << what;
        EXPECT_EQ(status.IsWarning(), y[2] == "1") << what;
        auto* anomaly = dynamic_cast<AnomalyDetectionResult*>(result);
        if (anomaly == nullptr) {
            ADD_FAILURE() << what << ": no anomaly result";
            break;
        }
        EXPECT_EQ(anomaly->GetClusterID(), y[3]) << what;
        EXPECT_EQ(anomaly->GetClusterSize(), std::stoi(y[4])) << what;
        ExpectNumber(anomaly->GetClusterSizeProportion(), y[5], what + " proportion");
        ExpectNumber(anomaly->GetPrediction()->GetDouble(), y[6], what + " index");
        const auto& reasons = anomaly->GetAnomalousVariableInfo();
        // Words 0 to 6 are fixed and each further word is one reason, so a line of 10 words
        // expects 3 reasons.
        EXPECT_EQ(reasons.size(), y.size() - 7) << what;
        for (size_t r = 0; r < reasons.size() && 7 + r < y.size(); ++r) {
            // A reason is written as name|value|norm|impact. Splitting at the bar keeps an empty
            // part as an empty string, so the later parts do not move up.
            std::istringstream parts(y[7 + r]);
            std::string name, value, norm, impact;
            std::getline(parts, name, '|');
            std::getline(parts, value, '|');
            std::getline(parts, norm, '|');
            std::getline(parts, impact, '|');
            EXPECT_EQ(reasons[r].varName, name) << what << " reason " << r;
            EXPECT_EQ(reasons[r].varValue, value) << what << " reason " << r;
            EXPECT_EQ(reasons[r].normValue, norm) << what << " reason " << r;
            ExpectNumber(reasons[r].varImpact, impact, what + " impact " + std::to_string(r));
        }
        auto expected = gdis.find(i);
        if (expected != gdis.end()) {
            EXPECT_EQ(model.GetGroupDeviations().size(), 4u) << what;
            for (size_t k = 0; k < 4 && k < model.GetGroupDeviations().size(); ++k)
                ExpectNumber(model.GetGroupDeviations()[k], expected->second[1 + k], what + " gdi");
        } else {
            // A case without a D line must leave the deviations empty, so values kept from the
            // case before would be noticed.
            EXPECT_TRUE(model.GetGroupDeviations().empty()) << what;
        }
        ++checked;
    }
    delete result;
    return checked;
}

TEST(TwoStepAnomalyReference, AnomalyDetectionMatchesTheFormulas) {
    Lines golden = ReadTagged("anomaly_python.txt");
    ASSERT_EQ(golden["A"].size(), 4u);
    const std::vector<double> overall = Take<double>(golden["O"].at(0), 0, 4);
    AnomalyDetectionModel model;
    model.SetMissPropVar("missProp");
    model.SetOverallVariances({{"x1", overall[0]}, {"x2", overall[1]}, {"x3", overall[2]}, {"missProp", overall[3]}});
    // Only x2 and c2 are given a replacement for missing values; x1, x3 and c1 have none, so the
    // cases cover fields of both kinds.
    auto* x2Stats = new VarStats();
    const NumericValue x2Replacement(std::stod(golden["P"].at(0)[0]));
    x2Stats->SetMissingReplacement(&x2Replacement);
    DictVar* c2 = Category("c2", {"p", "q"});
    auto* c2Stats = new VarStats();
    const StringValue c2Replacement(golden["P"].at(0)[1]);
    c2Stats->SetMissingReplacement(&c2Replacement);
    c2->SetVarStats(c2Stats);
    Configure(model, {Continuous("x1"), Continuous("x2", x2Stats), Continuous("x3"), Category("c1", {"a", "b", "c"}), c2}, 4);
    std::vector<int> counts;
    std::vector<std::vector<double>> means, variances;
    std::vector<std::vector<int>> categories;
    std::vector<double> meanDistances;
    // Means and variances have four entries, not three, because missProp follows x1 to x3. The
    // five category counts start at word 9 and the mean distance is word 14.
    for (const auto& a : golden["A"]) {
        counts.push_back(std::stoi(a[0]));
        means.push_back(Take<double>(a, 1, 4));
        variances.push_back(Take<double>(a, 5, 4));
        categories.push_back(Take<int>(a, 9, 5));
        meanDistances.push_back(std::stod(a[14]));
    }
    model.SetMeanClusterDistance(meanDistances);
    model.SetClusterStats(counts, means, variances, categories);

    EXPECT_EQ(CheckAnomaly(model, golden), 500);
}

// The same fixture as an anomaly detection document (anomaly.xml).
TEST(TwoStepAnomalyReference, AnomalyDocumentMatchesTheFormulas) {
    Lines golden = ReadTagged("anomaly_python.txt");
    std::unique_ptr<ScoreModel> read = ReadDocumentFile("anomaly.xml");
    auto* model = dynamic_cast<AnomalyDetectionModel*>(read.get());
    ASSERT_NE(model, nullptr);
    // The number of reasons is set inside CheckAnomaly, so both the model built by hand and the
    // one read from the document are asked for three.
    EXPECT_EQ(CheckAnomaly(*model, golden), 500);
}

}  // namespace two_step_anomaly_reference_test
