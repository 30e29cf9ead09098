// The NormContinuous and NormDiscrete readers: small documents read through the transformation
// dictionary into the points, segments, outlier treatment, value pairs, recode settings and
// input-field labels they record, or refused with their exact message; then documents read and
// evaluated on case records (at the points, between them, outside them under each outlier
// treatment; the indicator's 1, 0 and missing).
#include "DerivedFieldDocument.h"

#include "pmmlcore/StringValue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace norm_reader_test {

using namespace AkVelmoraScore_820;
using namespace deriveddoc;

// x, y: continuous numbers; s: string with categories A and B and the missing value "?";
// u: string without categories; n: integer with categories 1 and 2 and the missing value 9.
const std::string kData =
    "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"s\" optype=\"categorical\" dataType=\"string\"><Value value=\"A\"/><Value value=\"B\"/>"
    "<Value value=\"?\" property=\"missing\"/></DataField>"
    "<DataField name=\"u\" optype=\"categorical\" dataType=\"string\"/>"
    "<DataField name=\"n\" optype=\"categorical\" dataType=\"integer\"><Value value=\"1\"/><Value value=\"2\"/>"
    "<Value value=\"9\" property=\"missing\"/></DataField>";

std::string Field(const std::string& name, const std::string& expression, const std::string& dataType = "double",
                  const std::string& optype = "continuous") {
    return "<DerivedField name=\"" + name + "\" optype=\"" + optype + "\" dataType=\"" + dataType + "\">" +
           expression + "</DerivedField>";
}

std::string NC(const std::string& attrs, const std::string& points) {
    return Field("d", "<NormContinuous" + attrs + ">" + points + "</NormContinuous>");
}

std::string LN(const std::string& orig, const std::string& norm) {
    return "<LinearNorm orig=\"" + orig + "\" norm=\"" + norm + "\"/>";
}

std::string ND(const std::string& attrs, const std::string& dataType = "double") {
    return Field("d", "<NormDiscrete" + attrs + "/>", dataType, "categorical");
}

TEST(NormReader, NormContinuousRecordsOrRefuses) {
    struct Case {
        const char* what;
        std::string derived;
        std::string expected;
    };
    const std::string line = LN("0", "0") + LN("10", "1");
    const Case cases[] = {
        // Segments by hand: slope (y2 - y1) / (x2 - x1), intercept
        // (x2 y1 - x1 y2) / (x2 - x1), the points in ascending order of orig; two points at
        // one orig make no line.
        {"two points", NC(" field=\"x\"", line), "x/2 points{(0,0)(10,1)} segs{(0.1,0)} | -"},
        {"intercept", NC(" field=\"x\"", LN("1", "2") + LN("4", "11")), "x/2 points{(1,2)(4,11)} segs{(3,-1)} | -"},
        {"equal origs", NC(" field=\"x\"", LN("0", "0") + LN("5", "0.5") + LN("5", "0.7") + LN("10", "1")),
         "E260157(x)"},
        {"equal origs apart", NC(" field=\"x\"", LN("5", "0") + LN("0", "1") + LN("5", "2")), "E260157(x)"},
        {"points put in order of orig", NC(" field=\"x\"", LN("10", "1") + LN("0", "2") + LN("4", "4")),
         "x/2 points{(0,2)(4,4)(10,1)} segs{(0.5,2)(-0.5,6)} | -"},
        {"descending points", NC(" field=\"x\"", LN("0", "1") + LN("-2", "0")),
         "x/2 points{(-2,0)(0,1)} segs{(0.5,1)} | -"},
        {"one point", NC(" field=\"x\"", LN("0", "0")), "E260176(LinearNorm;DerivedField)"},
        {"points counted at any depth",
         NC(" field=\"x\"", LN("0", "0") + "<Extension>" + LN("1", "1") + "</Extension>"),
         "E260120(orig;Extension)"},
        {"every child is a point", NC(" field=\"x\"", line + "<Extension name=\"a\"/>"), "E260120(orig;Extension)"},
        {"point without norm", NC(" field=\"x\"", line + "<LinearNorm orig=\"3\"/>"), "E260120(norm;LinearNorm)"},
        {"orig no number", NC(" field=\"x\"", LN("zero", "0") + LN("1", "1")), "E260151(zero;double)"},
        {"no field", NC("", line), "E260120(field;NormContinuous)"},
        {"unknown field", NC(" field=\"zz\"", line), "E260125(zz;DataDictionary;TransformationDictionary)"},
        {"categorical field", NC(" field=\"s\"", line), "E260180(continuous;optype;s)"},
        {"earlier derived field",
         Field("e", "<FieldRef field=\"x\"/>") + NC(" field=\"e\" outliers=\"asMissingValues\"", line),
         "e/2 points{(0,0)(10,1)} segs{(0.1,0)} outliers=1 | -"},
        {"extreme values and missing replacement",
         NC(" field=\"x\" outliers=\"asExtremeValues\" mapMissingTo=\"7\"", line),
         "x/2 points{(0,0)(10,1)} segs{(0.1,0)} outliers=2 miss=7 | -"},
        {"unknown outlier treatment", NC(" field=\"x\" outliers=\"sideways\"", line),
         "E260153(sideways;outliers;NormContinuous)"},
        {"missing replacement no number", NC(" field=\"x\" mapMissingTo=\"seven\"", line), "E260151(seven;double)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadDocument(kData, c.derived).Summary(), c.expected) << c.what;
    }
}

// NormDiscrete records the pair (value, 1) and the default 0.
TEST(NormReader, NormDiscreteRecordsOrRefuses) {
    struct Case {
        const char* what;
        std::string derived;
        std::string expected;
    };
    const Case cases[] = {
        {"indicator", ND(" field=\"s\" value=\"A\" method=\"indicator\""), "s/3 pairs{'A'>1;} def=0 | {'A'=A;'B'=B;}"},
        {"string indicator", ND(" field=\"s\" value=\"B\"", "string"), "s/3 pairs{'B'>'1';} def='0' | {'A'=A;'B'=B;}"},
        {"numeric input", ND(" field=\"n\" value=\"2\" mapMissingTo=\"-1\""),
         "n/3 pairs{2>1;} miss=-1 def=0 | {1=1;2=2;}"},
        {"numeric input, value no number", ND(" field=\"n\" value=\"two\""), "E260151(two;double)"},
        {"field without categories gains the value", ND(" field=\"u\" value=\"P\""),
         "u/3 pairs{'P'>1;} def=0 | {'P'=P;}"},
        {"empty value", ND(" field=\"s\" value=\"\""), "s/3 | {'A'=A;'B'=B;}"},
        {"no value", ND(" field=\"s\""), "E260120(value;NormDiscrete)"},
        {"no field", ND(" value=\"A\""), "E260120(field;NormDiscrete)"},
        {"unknown field", ND(" field=\"zz\" value=\"A\""), "E260125(zz;DataDictionary;TransformationDictionary)"},
        {"continuous field", ND(" field=\"x\" value=\"1\""), "E260214(continuous;optype;x;NormDiscrete;name;x)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadDocument(kData, c.derived).Summary(), c.expected) << c.what;
    }
}

// Points (0, 0), (10, 1), (20, 5) under each outlier treatment; the missing-values field has the
// missing replacement 42. Expected values by hand: inside, linear interpolation between the
// neighbouring points; below 0 "asIs" extends the first segment (y = x / 10) and above 20 the
// last (y = 0.4 x - 3); "asExtremeValues" gives the norm of the nearer end point. Each result is
// x * slope + intercept with both rounded once, so 1e-12 bounds the difference.
TEST(NormReader, EvaluatesNormContinuousUnderEachOutlierTreatment) {
    const std::string points = LN("0", "0") + LN("10", "1") + LN("20", "5");
    const std::string derived =
        Field("asIs", "<NormContinuous field=\"x\">" + points + "</NormContinuous>") +
        Field("asMissing",
              "<NormContinuous field=\"x\" outliers=\"asMissingValues\" mapMissingTo=\"42\">" + points +
                  "</NormContinuous>") +
        Field("asExtreme", "<NormContinuous field=\"x\" outliers=\"asExtremeValues\">" + points + "</NormContinuous>");
    const Read read = ReadDocument(kData, derived);
    ASSERT_EQ(read.outcome, "ok");
    constexpr double kTolerance = 1e-12;
    const double S = NumericValue::GetSysmisValue();
    struct Case {
        double x;
        double asIs;
        double asMissing;
        double asExtreme;
    };
    const Case cases[] = {
        {0, 0, 0, 0},          {10, 1, 1, 1},          {20, 5, 5, 5},       {5, 0.5, 0.5, 0.5},
        {15, 3, 3, 3},         {2.5, 0.25, 0.25, 0.25}, {-10, -1, 42, 0},    {30, 9, 42, 5},
        {S, S, 42, S},
    };
    CaseRecord record;
    record.Add("x", new NumericValue(0));
    for (const Case& c : cases) {
        ASSERT_TRUE(record.SetValue("x", c.x));
        read.derived->GetValuesForDerivedVars(&record, read.data.get());
        EXPECT_NEAR(read.derived->GetVarValue("asIs")->GetDouble(), c.asIs, kTolerance) << c.x;
        EXPECT_NEAR(read.derived->GetVarValue("asMissing")->GetDouble(), c.asMissing, kTolerance) << c.x;
        EXPECT_NEAR(read.derived->GetVarValue("asExtreme")->GetDouble(), c.asExtreme, kTolerance) << c.x;
    }
}

// The tables of tools/refgen/pmmlcore_norm.py, each read as NormContinuous fields under the three
// outlier treatments and evaluated at the script's inputs: inside the points the values of
// numpy.interp, outside them scipy's interp1d extended end segments ("asIs"), numpy.interp's end
// values ("asExtremeValues") and the missing replacement ("asMissingValues"). Both sides round
// differently (x * slope + intercept against interpolation from the segment's start); the values
// stay below 40 in magnitude, so 1e-12 absolute bounds the difference.
TEST(NormReader, EvaluatesNormContinuousLikeNumpyAndScipy) {
    constexpr double kTolerance = 1e-12;
    constexpr double kMissingReplacement = -99;
    std::ifstream in(AK_SOURCE_TESTS_DIR "/data/norm_continuous_scipy.txt");
    ASSERT_TRUE(in.good());
    struct Input {
        double x;
        double asIs;
        double asExtreme;
    };
    std::map<int, std::vector<std::pair<std::string, std::string>>> tables;
    std::map<int, std::vector<Input>> inputs;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        std::string kind;
        int table = 0;
        fields >> kind >> table;
        if (kind == "T") {
            std::string orig;
            std::string norm;
            while (fields >> orig >> norm) tables[table].emplace_back(orig, norm);
        } else if (kind == "X") {
            Input input{};
            fields >> input.x >> input.asIs >> input.asExtreme;
            ASSERT_FALSE(fields.fail()) << line;
            inputs[table].push_back(input);
        }
    }
    ASSERT_EQ(tables.size(), 3u);
    for (const auto& [table, points] : tables) {
        std::string linearNorms;
        for (const auto& point : points) linearNorms += LN(point.first, point.second);
        const std::string derived =
            Field("asIs", "<NormContinuous field=\"x\" outliers=\"asIs\">" + linearNorms + "</NormContinuous>") +
            Field("asMissing", "<NormContinuous field=\"x\" outliers=\"asMissingValues\" mapMissingTo=\"-99\">" +
                                   linearNorms + "</NormContinuous>") +
            Field("asExtreme",
                  "<NormContinuous field=\"x\" outliers=\"asExtremeValues\">" + linearNorms + "</NormContinuous>");
        const Read read = ReadDocument(kData, derived);
        ASSERT_EQ(read.outcome, "ok") << table;
        const std::vector<double>& origs = read.Field("asIs")->GetNormOrigs();
        ASSERT_EQ(origs.size(), points.size());
        CaseRecord record;
        record.Add("x", new NumericValue(0));
        ASSERT_FALSE(inputs[table].empty());
        for (const Input& c : inputs[table]) {
            ASSERT_TRUE(record.SetValue("x", c.x));
            read.derived->GetValuesForDerivedVars(&record, read.data.get());
            const bool outside = c.x < origs.front() || c.x > origs.back();
            EXPECT_NEAR(read.derived->GetVarValue("asIs")->GetDouble(), c.asIs, kTolerance) << table << " " << c.x;
            EXPECT_NEAR(read.derived->GetVarValue("asMissing")->GetDouble(), outside ? kMissingReplacement : c.asIs,
                        kTolerance)
                << table << " " << c.x;
            EXPECT_NEAR(read.derived->GetVarValue("asExtreme")->GetDouble(), c.asExtreme, kTolerance)
                << table << " " << c.x;
        }
    }
}

// The input equal to "value" gives 1, any other valid input 0, a missing input the missing
// replacement (S without one).
TEST(NormReader, EvaluatesNormDiscreteAsAnIndicator) {
    const std::string derived = Field("isA", "<NormDiscrete field=\"s\" value=\"A\"/>", "double", "categorical") +
                                Field("is2", "<NormDiscrete field=\"n\" value=\"2\" mapMissingTo=\"-1\"/>", "double",
                                      "categorical");
    const Read read = ReadDocument(kData, derived);
    ASSERT_EQ(read.outcome, "ok");
    const double S = NumericValue::GetSysmisValue();
    struct Case {
        const char* s;
        double n;
        double isA;
        double is2;
    };
    const Case cases[] = {{"A", 2, 1, 1}, {"B", 1, 0, 0}, {"C", 5, 0, 0}, {"?", 9, S, -1}, {"B", S, 0, -1}};
    CaseRecord record;
    record.Add("s", new StringValue("A"));
    record.Add("n", new NumericValue(0));
    for (const Case& c : cases) {
        ASSERT_TRUE(record.SetValue("s", std::string(c.s)));
        ASSERT_TRUE(record.SetValue("n", c.n));
        read.derived->GetValuesForDerivedVars(&record, read.data.get());
        EXPECT_EQ(read.derived->GetVarValue("isA")->GetDouble(), c.isA) << c.s;
        EXPECT_EQ(read.derived->GetVarValue("is2")->GetDouble(), c.is2) << c.n;
    }
}

}  // namespace norm_reader_test
