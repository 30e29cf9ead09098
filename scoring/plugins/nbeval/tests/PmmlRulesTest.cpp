// The plain model read as PMML 4.1 reads a NaiveBayesModel: the closure of a discretized input's
// intervals decides the bin of a value on a cut point; the threshold stands in for a
// probability of 0 (and may be 0 itself); the priors are the target counts' shares; a
// continuous input of PMML 4.2's vocabulary is refused. Expected values by hand.
#include "NbTestSupport.h"

#include "pmmlcore/ScoreStatusCodes.h"
#include "pmmlcore/VlmException.h"

namespace pmml_rules_test {

using namespace nbtest;

using NbPmmlRules = NbPluginTest;

constexpr double kExact = 1e-15;

// The probabilities of one record of a document, and whether it scored.
struct Scored {
    bool ok = false;
    std::string prediction;
    std::vector<double> p;
};

Scored Score(ScoreModel& model, const std::vector<std::pair<std::string, std::string>>& values) {
    Scored scored;
    auto record = Record(values);
    ScoreResult* result = nullptr;
    scored.ok = model.GetScore(record.get(), result, false).IsOK();
    if (scored.ok && result != nullptr) {
        scored.prediction = result->GetPrediction()->GetString();
        scored.p = Percents(result);
    }
    delete result;
    return scored;
}

// nb_closure.xml: bins [0,1) low and [1,inf) high (closedOpen), low counts A 9 B 1, high A 1
// B 9, target counts 10 and 10. Age 1 is high: L(A) = 10·1/10 = 1, L(B) = 10·9/10 = 9, so
// P(B) = 0.9; age 0.5 is low, P(A) = 0.9.
TEST_F(NbPmmlRules, AValueOnACutPointGoesToTheBinItsClosureNames) {
    std::unique_ptr<NaiveBayesModel> model = Build<NaiveBayesModel>(ReadTestDocument("nb_closure.xml"));
    ASSERT_TRUE(model);
    const Scored one = Score(*model, {{"age", "#1"}});
    ASSERT_TRUE(one.ok);
    EXPECT_EQ(one.prediction, "B");
    ASSERT_EQ(one.p.size(), 2u);
    EXPECT_NEAR(one.p[0], 0.1, kExact);
    EXPECT_NEAR(one.p[1], 0.9, kExact);
    const Scored half = Score(*model, {{"age", "#0.5"}});
    ASSERT_TRUE(half.ok);
    EXPECT_EQ(half.prediction, "A");
    EXPECT_NEAR(half.p[0], 0.9, kExact);
}

// Three bins cut at 10 and 20 with the closures of a table: the bin of 10 and of 20 follows the
// interval that holds the cut point (the lower one when both do); a cut point that no interval
// holds is in no bin, and the input drops out (the priors, 0.5 and 0.5). Rows lo (A 8, B 2),
// mid (A 3, B 7), hi (A 1, B 7), target counts 10 and 10; the input's counts of A sum to 12 and
// of B to 16, which divide: lo gives P(A) = (8/12) / (8/12 + 2/16) = 16/19, mid 4/11 and hi
// 4/25 (L(A) = 10·1/12, L(B) = 10·7/16).
TEST_F(NbPmmlRules, EveryClosureDecidesTheBinOfItsCutPoints) {
    constexpr double kLo = 16.0 / 19.0;
    constexpr double kMid = 4.0 / 11.0;
    constexpr double kHi = 4.0 / 25.0;
    struct Case {
        const char* closures[3];
        double pAt10;
        double pAt20;
    };
    const Case cases[] = {
        {{"openClosed", "openClosed", "openClosed"}, kLo, kMid},
        {{"closedOpen", "closedOpen", "closedOpen"}, kMid, kHi},
        {{"closedClosed", "closedClosed", "closedClosed"}, kLo, kMid},
        {{"openOpen", "closedOpen", "openClosed"}, kMid, 0.5},
        {{"openOpen", "openOpen", "openOpen"}, 0.5, 0.5},
        {{"closedOpen", "openClosed", "closedClosed"}, 0.5, kMid},
        {{"closedOpen", "openOpen", "openOpen"}, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        const std::string trace = std::string(c.closures[0]) + " " + c.closures[1] + " " + c.closures[2];
        SCOPED_TRACE(trace);
        const char* margins[3][2] = {{"0", "10"}, {"10", "20"}, {"20", ""}};
        const char* labels[3] = {"lo", "mid", "hi"};
        std::string bins;
        for (int k = 0; k < 3; ++k) {
            bins += std::string("<DiscretizeBin binValue=\"") + labels[k] + "\"><Interval closure=\"" + c.closures[k] +
                    "\" leftMargin=\"" + margins[k][0] + "\"" +
                    (margins[k][1][0] != 0 ? std::string(" rightMargin=\"") + margins[k][1] + "\"" : std::string()) +
                    "/></DiscretizeBin>";
        }
        SmallDocument doc;
        doc.modelAttributes = "threshold=\"0.001\"";
        doc.miningSchema = "<MiningSchema><MiningField name=\"x\"/><MiningField name=\"y\" usageType=\"predicted\"/>"
                           "</MiningSchema>";
        doc.inputs = "<BayesInputs><BayesInput fieldName=\"x\"><DerivedField optype=\"categorical\" "
                     "dataType=\"string\"><Discretize field=\"x\">" +
                     bins + "</Discretize></DerivedField>" + Pair("lo", 8, 2) + Pair("mid", 3, 7) + Pair("hi", 1, 7) +
                     "</BayesInput></BayesInputs>";
        doc.output = "<BayesOutput fieldName=\"y\"><TargetValueCounts><TargetValueCount value=\"a\" count=\"10\"/>"
                     "<TargetValueCount value=\"b\" count=\"10\"/></TargetValueCounts></BayesOutput>";
        std::unique_ptr<NaiveBayesModel> model = Build<NaiveBayesModel>(doc.Text());
        ASSERT_TRUE(model);
        const Scored at10 = Score(*model, {{"x", "#10"}});
        const Scored at20 = Score(*model, {{"x", "#20"}});
        ASSERT_TRUE(at10.ok && at20.ok);
        EXPECT_NEAR(at10.p[0], c.pAt10, kExact);
        EXPECT_NEAR(at20.p[0], c.pAt20, kExact);
        // Values off the cut points are not affected by the closures.
        EXPECT_NEAR(Score(*model, {{"x", "#15"}}).p[0], kMid, kExact);
        EXPECT_NEAR(Score(*model, {{"x", "#25"}}).p[0], kHi, kExact);
    }
}

// nb_threshold.xml (threshold 0.01): g = m has counts A 0 and B 50, target counts A 50 and
// B 100. The zero probability of m given A is replaced by the threshold: L(A) = 50·0.01 = 0.5,
// L(B) = 100·50/100 = 50, P(A) = 0.5/50.5. For g = f: L(A) = 50·50/50 = 50, L(B) = 50, P 0.5.
// Without the input the priors are 50/150 and 100/150.
TEST_F(NbPmmlRules, TheThresholdReplacesAZeroProbability) {
    std::unique_ptr<NaiveBayesModel> model = Build<NaiveBayesModel>(ReadTestDocument("nb_threshold.xml"));
    ASSERT_TRUE(model);
    const Scored m = Score(*model, {{"g", "m"}});
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(m.prediction, "B");
    EXPECT_NEAR(m.p[0], 0.5 / 50.5, kExact);
    EXPECT_NEAR(m.p[1], 50.0 / 50.5, kExact);
    const Scored f = Score(*model, {{"g", "f"}});
    EXPECT_NEAR(f.p[0], 0.5, kExact);
    EXPECT_NEAR(f.p[1], 0.5, kExact);
    const Scored none = Score(*model, {{"g", "x"}});
    ASSERT_TRUE(none.ok);
    EXPECT_NEAR(none.p[0], 1.0 / 3.0, kExact);
    EXPECT_NEAR(none.p[1], 2.0 / 3.0, kExact);
    EXPECT_EQ(none.prediction, "B");
}

std::string WithThreshold(const std::string& document, const std::string& threshold) {
    std::string changed = document;
    const std::string from = "threshold=\"0.01\"";
    changed.replace(changed.find(from), from.size(), "threshold=\"" + threshold + "\"");
    return changed;
}

// A threshold of 0 is read: a zero count makes its category impossible (P(A) = 0 for g = m).
// When every category is impossible (a count row of zeros) no probability can be computed,
// and the record is refused rather than answered.
TEST_F(NbPmmlRules, AThresholdOfZeroIsValid) {
    const std::string document = WithThreshold(ReadTestDocument("nb_threshold.xml"), "0");
    std::unique_ptr<NaiveBayesModel> model = Build<NaiveBayesModel>(document);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetThreshold(), 0.0);
    const Scored m = Score(*model, {{"g", "m"}});
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(m.prediction, "B");
    EXPECT_EQ(m.p[0], 0.0);
    EXPECT_NEAR(m.p[1], 1.0, kExact);

    std::string empty = document;
    const std::string row = "<TargetValueCount value=\"B\" count=\"50\"/></TargetValueCounts></PairCounts>\n"
                            "    <PairCounts value=\"f\">";
    ASSERT_NE(empty.find(row), std::string::npos);
    empty.replace(empty.find(row), row.size(),
                  "<TargetValueCount value=\"B\" count=\"0\"/></TargetValueCounts></PairCounts>\n"
                  "    <PairCounts value=\"f\">");
    std::unique_ptr<NaiveBayesModel> impossible = Build<NaiveBayesModel>(empty);
    ASSERT_TRUE(impossible);
    auto record = Record({{"g", "m"}});
    ScoreResult* result = nullptr;
    const AkScore::AkStatus status = impossible->GetScore(record.get(), result, false);
    EXPECT_TRUE(status.IsError());
    EXPECT_EQ(status.GetErrorCode(), ScoreStatus::kNoPredictedCategory);
    delete result;
    // Another value still scores.
    EXPECT_TRUE(Score(*impossible, {{"g", "f"}}).ok);
}

// The refusals of the threshold and of PMML 4.2's continuous inputs.
TEST_F(NbPmmlRules, RefusedThresholdsAndLaterVocabulary) {
    const std::string document = ReadTestDocument("nb_threshold.xml");
    // A TargetValueStats input of a PMML 4.2 document: the version message, whichever way the
    // field is declared; in a document that calls itself 4.1, the element that has no place.
    std::string stats = document;
    const std::string pairs = stats.substr(stats.find("<PairCounts value=\"m\">"),
                                           stats.find("</BayesInput>") - stats.find("<PairCounts value=\"m\">"));
    stats.replace(stats.find(pairs), pairs.size(),
                  "<TargetValueStats><TargetValueStat value=\"A\"><GaussianDistribution mean=\"1\" variance=\"1\"/>"
                  "</TargetValueStat></TargetValueStats>");
    std::string later = stats;
    later.replace(later.find("version=\"4.1\""), 13, "version=\"4.2\"");
    later.replace(later.find("PMML-4_1"), 8, "PMML-4_2");
    std::string continuous = later;
    continuous.replace(continuous.find("<DataField name=\"g\" optype=\"categorical\" dataType=\"string\">"
                                       "<Value value=\"m\"/><Value value=\"f\"/></DataField>"),
                       std::string("<DataField name=\"g\" optype=\"categorical\" dataType=\"string\">"
                                   "<Value value=\"m\"/><Value value=\"f\"/></DataField>")
                           .size(),
                       "<DataField name=\"g\" optype=\"continuous\" dataType=\"double\"/>");
    struct Case {
        const char* label;
        std::string text;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {"4.2 categorical", later, 260303, "Unsupported value '4.2' of attribute 'version'."},
        {"4.2 continuous", continuous, 260303, "Unsupported value '4.2' of attribute 'version'."},
        {"4.1", stats, 260178, "Invalid node 'TargetValueStats', expect 'PairCounts' in 'BayesInput'."},
        {"negative threshold", WithThreshold(document, "-0.01"), 260182,
         "The value : '-0.01' of attribute 'threshold' should be greater than 0."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            BuildAny(c.text);
            ADD_FAILURE() << "read";
        } catch (const VlmException& e) {
            EXPECT_EQ(e.GetErrorCode(), c.code) << e.ConstructMessage();
            if (!c.message.empty()) {
                EXPECT_EQ(e.ConstructMessage(), c.message);
            }
        }
    }
}


// Three classes and two inputs whose counts of a class sum to less than the BayesOutput's where
// training had missing values: P(value | class) divides by the input's own count of the class.
// Target counts A 10, B 20, C 30; g (u, v): A 4 4 (8), B 5 15 (20), C 0 25 (25); h (p, q, r):
// A 2 3 5 (10), B 10 0 6 (16), C 6 12 12 (30); threshold 0.001 in place of a zero count. By hand:
// g = u, h = q: L = 10·4/8·3/10 = 1.5, 20·5/20·0.001 = 0.005, 30·0.001·12/30 = 0.012;
// g = v, h = r: 10·4/8·5/10 = 2.5, 20·15/20·6/16 = 5.625, 30·25/25·12/30 = 12;
// h = p alone (g missing): 10·2/10 = 2, 20·10/16 = 12.5, 30·6/30 = 6.
TEST_F(NbPmmlRules, EachInputDividesByItsOwnCountOfTheClass) {
    auto counts = [](const char* value, const char* a, const char* b, const char* c) {
        return std::string("<PairCounts value=\"") + value + "\"><TargetValueCounts><TargetValueCount value=\"A\" count=\"" +
               a + "\"/><TargetValueCount value=\"B\" count=\"" + b + "\"/><TargetValueCount value=\"C\" count=\"" + c +
               "\"/></TargetValueCounts></PairCounts>";
    };
    SmallDocument doc;
    doc.modelAttributes = "threshold=\"0.001\"";
    doc.dataFields = "<DataField name=\"g\" optype=\"categorical\" dataType=\"string\"><Value value=\"u\"/>"
                     "<Value value=\"v\"/></DataField><DataField name=\"h\" optype=\"categorical\" dataType=\"string\">"
                     "<Value value=\"p\"/><Value value=\"q\"/><Value value=\"r\"/></DataField>";
    doc.target = "<DataField name=\"y\" optype=\"categorical\" dataType=\"string\"><Value value=\"A\"/>"
                 "<Value value=\"B\"/><Value value=\"C\"/></DataField>";
    doc.miningSchema = "<MiningSchema><MiningField name=\"g\"/><MiningField name=\"h\"/>"
                       "<MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>";
    doc.inputs = "<BayesInputs><BayesInput fieldName=\"g\">" + counts("u", "4", "5", "0") + counts("v", "4", "15", "25") +
                 "</BayesInput><BayesInput fieldName=\"h\">" + counts("p", "2", "10", "6") + counts("q", "3", "0", "12") +
                 counts("r", "5", "6", "12") + "</BayesInput></BayesInputs>";
    doc.output = "<BayesOutput fieldName=\"y\"><TargetValueCounts><TargetValueCount value=\"A\" count=\"10\"/>"
                 "<TargetValueCount value=\"B\" count=\"20\"/><TargetValueCount value=\"C\" count=\"30\"/>"
                 "</TargetValueCounts></BayesOutput>";
    std::unique_ptr<NaiveBayesModel> model = Build<NaiveBayesModel>(doc.Text());
    ASSERT_TRUE(model);
    const struct {
        std::vector<std::pair<std::string, std::string>> values;
        double l[3];
        const char* predicted;
    } cases[] = {
        {{{"g", "u"}, {"h", "q"}}, {1.5, 0.005, 0.012}, "A"},
        {{{"g", "v"}, {"h", "r"}}, {2.5, 5.625, 12.0}, "C"},
        {{{"g", "#-1.7976931348623157e308"}, {"h", "p"}}, {2.0, 12.5, 6.0}, "B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.predicted);
        const Scored scored = Score(*model, c.values);
        ASSERT_TRUE(scored.ok);
        EXPECT_EQ(scored.prediction, c.predicted);
        ASSERT_EQ(scored.p.size(), 3u);
        const double sum = c.l[0] + c.l[1] + c.l[2];
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(scored.p[static_cast<size_t>(k)], c.l[k] / sum, kExact) << k;
    }
}

} // namespace pmml_rules_test
