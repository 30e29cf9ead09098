// The adjusted propensity against numpy's values, the array splitting, the Vantrel scorer, and
// the solo, multi and split models over small test scorers.
#include "scorehub/ScoringStatus.h"
#include "scorehub/model/ScoringAdjustedPropensity.h"
#include "scorehub/model/ScoringModel.h"
#include "scorehub/model/ScoringVantrelScorer.h"
#include "scorehub/scorer/ScoringBaseScorer.h"
#include "scorehub/xml/ScoringModelAttr.h"
#include "fieldxform/AkTransformation.h"
#include "statbase/variables/AkCatVar.h"
#include "xmlparse/AkXPlatformInit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace scoring_models_test {

using namespace AkScoring_820;
using AkCommon_820::AkStatus;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;
using AkXML_820::AkSettings;
using AkXML_820::AkVarList;
using AkXML_820::IAkVariable;

// A variable list whose first target is the flag "t" with categories "no", "yes" ("yes" true),
// or numeric categories 0, 1 (1 true).
AkVarList FlagList(bool numeric, bool flag = true) {
    AkVarList list;
    // AddCatVar returns the index of the new variable. It is kept so that GetVarAt can fetch that
    // variable below, where the flag setters are called through AkCatVar.
    int i = numeric ? list.AddCatVar("t", "t", std::vector<double>{0.0, 1.0}, IAkVariable::TargetResponseRole)
                    : list.AddCatVar("t", "t", std::vector<std::string>{"no", "yes"}, IAkVariable::TargetResponseRole);
    auto* var = dynamic_cast<AkXML_820::AkCatVar*>(list.GetVarAt(i));
    // With `flag` false the target keeps its two categories but is not marked as a flag. The "not
    // a flag" case needs exactly this: a binary-looking target that must still be refused.
    var->SetFlagVariable(flag);
    // The 1 picks the true category by its position, not its value: "yes" in the string list, 1.0
    // in the numeric one. Reordering the categories above would swap which prediction counts as
    // true.
    var->SetBinaryFlag(true, 1);
    list.AddContVar("x", "x", IAkVariable::InputRole);
    return list;
}

// An empty `networks` is allowed and yields a well-formed Extension with nothing inside, which the
// "no network" case relies on.
std::string Extension(const std::string& networks) {
    return "<Extension extender=\"x\" name=\"adjustedPropensity\">" + networks + "</Extension>";
}

// Builds one network with a single hidden layer. The hidden weights `hw` go as they stand into one
// array, one weight per hidden unit, while each entry of `ow` gets an Array of its own. Nothing is
// escaped or checked here, so the tests can pass malformed number lists straight through.
std::string Network(const std::string& description, const std::string& hw, const std::string& hb,
                    const std::vector<std::string>& ow, const std::string& bias) {
    // An empty description leaves the attribute out altogether instead of writing an empty one, so
    // a case can test a network that carries no description.
    std::string s = "<AdjustedPropensityByNN" + (description.empty() ? std::string() : " description=\"" + description + "\"") +
                    "><HiddenLayer><Matrix><Array type=\"real\">" + hw + "</Array></Matrix><Array>" + hb +
                    "</Array></HiddenLayer><OutputLayer><Matrix>";
    for (const std::string& w : ow) s += "<Array>" + w + "</Array>";
    return s + "</Matrix><Array>" + bias + "</Array></OutputLayer></AdjustedPropensityByNN>";
}

// Splits with getline, which keeps empty items in the middle but gives none after a trailing
// separator: "a;;b" gives three items, "a;" only one. A data line whose last field is empty would
// therefore come out one field short.
std::vector<std::string> Fields(const std::string& line, char separator) {
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(line);
    while (std::getline(in, item, separator)) out.push_back(item);
    return out;
}

// Holding the platform object as a member starts the XML platform before each test body and ends
// it afterwards. Tests that parse documents derive from this fixture; the plain TESTs below build
// their models without reading XML.
class XmlStarted : public ::testing::Test {
protected:
    AkXML_820::AkXPlatformInit fPlatform;
};

// ---- Adjusted propensity ----

TEST_F(XmlStarted, PropensitiesEqualNumpyOverAGrid) {
    std::ifstream in(std::string(AK_SCOREHUB_TESTDATA) + "/propensity_numpy.txt");
    ASSERT_TRUE(in.is_open());
    std::string line;
    // Counts the lines actually compared. Without the check at the end, a data file holding
    // nothing but comments and blank lines would pass.
    int cases = 0;
    AkSettings settings;
    const AkVarList list = FlagList(false);
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = Fields(line, ';');
        // The eight fields are hidden weights, hidden biases, output weights, output bias,
        // probability, a 1 when "yes" is predicted, then the expected raw and adjusted
        // propensities.
        ASSERT_EQ(f.size(), 8u) << line;
        // The output weights are split on blanks because Network writes one Array per weight. The
        // hidden weights and biases stay blank-separated text, which the scorer splits itself.
        std::vector<std::string> outputs = Fields(f[2], ' ');
        std::stringstream doc(Extension(Network("standalone", f[0], f[1], outputs, f[3])));
        ScoringAdjustedPropensity propensity(settings, list);
        ASSERT_TRUE(propensity.InitAdjustedTransformation(&doc)) << line;
        ValueRecord record;
        record.Add("prediction", Value(f[5] == "1" ? "yes" : "no"));
        record.Add("probability", Value(std::stod(f[4])));
        record.Add("adjustedpropensity", Value());
        ASSERT_TRUE(propensity.ComputeAdjustedPropensity(record).IsOK()) << line;
        // rawpropensity was not added to the record above, so it is there only if
        // ComputeAdjustedPropensity also stores the raw value. The tolerance is absolute and just
        // a few rounding steps wide for values near 1, so the data file needs its numbers at full
        // double precision, about 17 significant digits.
        EXPECT_NEAR(record.Get("rawpropensity").GetReal(), std::stod(f[6]), 1e-15) << line;
        EXPECT_NEAR(record.Get("adjustedpropensity").GetReal(), std::stod(f[7]), 1e-15) << line;
        ++cases;
    }
    EXPECT_GT(cases, 0);
}

// Calls ComputeRawPropensity without reading a network first, so the raw value must depend on the
// target list and the record alone. The probability is kept when the predicted category is the
// true one and becomes its complement otherwise: "no" at 0.8 gives about 0.2.
TEST_F(XmlStarted, RawPropensityAndItsFailures) {
    AkSettings settings;
    struct Case {
        const char* what;
        AkVarList list;
        std::vector<std::pair<std::string, Value>> record;
        long code;  // 0: OK
        double raw;
    };
    AkVarList noTarget;
    noTarget.AddContVar("x", "x", IAkVariable::InputRole);
    AkVarList continuous;
    continuous.AddContVar("t", "t", IAkVariable::TargetResponseRole);
    const std::vector<Case> cases = {
        {"true category predicted", FlagList(false), {{"prediction", Value("yes")}, {"probability", Value(0.8)}}, 0, 0.8},
        {"other category predicted", FlagList(false), {{"prediction", Value("no")}, {"probability", Value(0.8)}}, 0, 1 - 0.8},
        {"numeric categories", FlagList(true), {{"prediction", Value(0.0)}, {"probability", Value(0.3)}}, 0, 1 - 0.3},
        {"unknown category", FlagList(false), {{"prediction", Value("maybe")}, {"probability", Value(0.8)}}, 260082, 0},
        {"no probability", FlagList(false), {{"prediction", Value("yes")}}, 260082, 0},
        {"no prediction", FlagList(false), {{"probability", Value(0.8)}}, 260082, 0},
        {"no target", noTarget, {{"prediction", Value("yes")}, {"probability", Value(0.8)}}, 260082, 0},
        {"continuous target", continuous, {{"prediction", Value(1.0)}, {"probability", Value(0.8)}}, 260082, 0},
        {"not a flag", FlagList(false, false), {{"prediction", Value("yes")}, {"probability", Value(0.8)}}, 260082, 0},
    };
    for (const Case& c : cases) {
        ScoringAdjustedPropensity propensity(settings, c.list);
        ValueRecord record;
        // A field that a case leaves out is absent from the record, not present with a null value.
        for (const auto& v : c.record) record.Add(v.first, v.second);
        const AkStatus status = propensity.ComputeRawPropensity(record);
        if (c.code == 0) {
            ASSERT_TRUE(status.IsOK()) << c.what;
            // This comparison is exact, which is why the table writes 1 - 0.8 and not 0.2: in
            // doubles the two differ in the last digits, and the expected value has to go through
            // the same subtraction.
            EXPECT_EQ(record.Get("rawpropensity").GetReal(), c.raw) << c.what;
        } else {
            EXPECT_TRUE(status.IsError()) << c.what;
            EXPECT_EQ(status.GetErrorCode(), c.code) << c.what;
            // A failure must not leave a rawpropensity field behind, not even a null one.
            EXPECT_EQ(record.IndexOf("rawpropensity"), -1) << c.what;
        }
    }
}

// Each case reads one document and then scores a "yes" at probability 0.5, so the number that
// comes out shows which network was used, if any.
TEST_F(XmlStarted, NetworkReading) {
    struct Case {
        const char* what;
        std::string method;  // empty: the key is absent
        std::string document;
        bool read;
        double adjustedAtHalf;  // for a "yes" prediction of probability 0.5
    };
    // With the raw propensity at 0.5 the hidden unit gets 2 * 0.5 - 1 = 0, tanh 0 is 0, and the
    // output is 0.5 * 0 + 0.1 = 0.1. The result is then the output bias alone, so a different bias
    // in another case identifies its network.
    const std::string one = Network("standalone", "2", "-1", {"0.5"}, "0.1");
    // In the refused cases mostly one thing is wrong. "1  2" splits into three items, matching its
    // three biases, so the empty item must cause the refusal and not the count. A document without
    // a matching network still counts as read and yields 0. Where two networks match, using the
    // second would give tanh(1.5) + 9, about 9.9, in place of 0.1.
    const std::vector<Case> cases = {
        {"the example: tanh 0 is 0", "", Extension(one), true, 0.1},
        {"three weights, two biases", "", Extension(Network("standalone", "1 2 3", "1 2", {"1", "1", "1"}, "0")), false, 0},
        {"an empty item is refused", "", Extension(Network("standalone", "1  2", "1 2 3", {"1", "1", "1"}, "0")), false, 0},
        {"a non-numeric item is refused", "", Extension(Network("standalone", "1 x", "1 2", {"1", "1"}, "0")), false, 0},
        {"an escaped blank joins two texts into one bad item", "", Extension(Network("standalone", "1\\ 2", "1", {"1"}, "0")), false, 0},
        {"a backslash before a digit drops the array", "", Extension(Network("standalone", "\\2", "-1", {"0.5"}, "0.1")), false, 0},
        {"another method's network is skipped", "average",
         Extension(Network("majorityVote", "5", "5", {"5"}, "5") + one), true, 0.1},
        {"the method's own network", "average", Extension(Network("average", "2", "-1", {"0.5"}, "0.7")), true, 0.7},
        {"no description does not match \"standalone\": no units, bias 0", "", Extension(Network("", "2", "-1", {"0.5"}, "0.2")), true, 0.0},
        {"no description, empty method setting", "<empty>", Extension(Network("", "2", "-1", {"0.5"}, "0.2")), true, 0.2},
        {"the first matching network only", "", Extension(one + Network("standalone", "1", "1", {"1"}, "9")), true, 0.1},
        {"another root", "", "<PMML/>", false, 0},
        {"not XML", "", "<Extension>", false, 0},
        {"no network: the output bias alone", "", Extension(""), true, 0.0},
    };
    const AkVarList list = FlagList(false);
    for (const Case& c : cases) {
        AkSettings settings;
        // An empty `method` already means that the setting is absent, so the marker "<empty>"
        // stands for a setting that is present with an empty value. The two behave differently:
        // only the present but empty one matches a network without a description.
        if (!c.method.empty())
            settings.AddSetting("scoring_multipleModelMethod", c.method == "<empty>" ? std::string() : c.method, true);
        ScoringAdjustedPropensity propensity(settings, list);
        std::stringstream doc(c.document);
        EXPECT_EQ(propensity.InitAdjustedTransformation(&doc), c.read) << c.what;
        EXPECT_EQ(propensity.IsAdjustedPropensity(), c.read) << c.what;
        ValueRecord record;
        record.Add("prediction", Value("yes"));
        record.Add("probability", Value(0.5));
        // The record is valid in every case, so where reading failed the error 260085 comes from
        // the lack of a network and not from the prediction or the probability.
        const AkStatus status = propensity.ComputeAdjustedPropensity(record);
        if (c.read) {
            ASSERT_TRUE(status.IsOK()) << c.what;
            EXPECT_DOUBLE_EQ(record.Get("adjustedpropensity").GetReal(), c.adjustedAtHalf) << c.what;
        } else {
            EXPECT_EQ(status.GetErrorCode(), 260085) << c.what;
        }
    }
    // A stream read to its end is rewound; a null stream reads nothing.
    AkSettings settings;
    ScoringAdjustedPropensity propensity(settings, list);
    std::stringstream doc(Extension(one));
    // Reading past the end sets failbit as well as eofbit. The stream's state must therefore be
    // cleared as well as its position reset before the document can be read again.
    while (doc.get() != std::char_traits<char>::eof()) {
    }
    EXPECT_TRUE(doc.eof());
    EXPECT_TRUE(propensity.InitAdjustedTransformation(&doc));
    // The same object held a network a moment ago. A failed read has to drop it, so
    // IsAdjustedPropensity turns false again instead of reporting the earlier success.
    EXPECT_FALSE(propensity.InitAdjustedTransformation(nullptr));
    EXPECT_FALSE(propensity.IsAdjustedPropensity());
}

TEST(SplitString, Table) {
    struct Case {
        std::string text;
        bool ok;
        std::vector<std::string> items;
    };
    const std::vector<Case> cases = {
        {"", true, {}},
        {"a b c", true, {"a", "b", "c"}},
        {"a  b", true, {"a", "", "b"}},
        {" a", true, {"", "a"}},
        {"a ", true, {"a"}},
        {"a\\ b c", true, {"a b", "c"}},
        {"a\\\\ b", true, {"a\\", "b"}},
        {"a b\\ ", true, {"a", "b "}},
        {"a\\b", false, {}},
        {"a\\", false, {}},
    };
    for (const Case& c : cases) {
        // The leftover item shows that SplitString clears its output first: for empty text the
        // result must be an empty list, not "stale".
        std::vector<std::string> out{"stale"};
        EXPECT_EQ(ScoringAdjustedPropensity::SplitString(out, c.text, ' ', '\\'), c.ok) << c.text;
        // After a failure the content of `out` is not checked, so callers should not rely on it.
        if (c.ok) {
            EXPECT_EQ(out, c.items) << c.text;
        }
    }
}

// ---- Vantrel ----

TEST_F(XmlStarted, VantrelScorer) {
    struct Case {
        const char* what;
        std::string document;
        std::string target;  // empty: none added
        std::string appName;
        std::string appVersion;
    };
    const std::string header = "<Header><Application name=\"Forecaster\" version=\"2.1\"/></Header>";
    // The kind of model decides, not its place in the document: exponential smoothing wins over
    // ARIMA, and ARIMA over Croston. The second case also nests the models one level down.
    // Application name and version are taken separately, so an empty name keeps "old" while the
    // version still becomes "3".
    const std::vector<Case> cases = {
        {"exponential smoothing before an earlier ARIMA",
         "<Vantrel>" + header + "<ARIMAModel variableID=\"a\"/><ExpSmoothingModel variableID=\"sales\"/></Vantrel>",
         "sales", "Forecaster", "2.1"},
        {"ARIMA before Croston", "<Vantrel><M><CrostonModel variableID=\"c\"/><ARIMAModel variableID=\"arima\"/></M></Vantrel>",
         "arima", "old", "1.0"},
        {"Croston", "<Vantrel><CrostonModel variableID=\"c\"/></Vantrel>", "c", "old", "1.0"},
        {"an empty variableID adds nothing",
         "<Vantrel><Header><Application name=\"\" version=\"3\"/></Header><ExpSmoothingModel variableID=\"\"/></Vantrel>", "",
         "old", "3"},
        {"another root", "<PMML><ExpSmoothingModel variableID=\"s\"/></PMML>", "", "old", "1.0"},
        {"not XML", "<Vantrel>", "", "old", "1.0"},
    };
    for (const Case& c : cases) {
        AkSettings settings;
        AkVarList list;
        ScoringModelAttr record;
        // These starting values reveal what the scorer leaves alone: they must survive when the
        // document has no header, has another root or cannot be parsed.
        record.SetAppName("old");
        record.SetAppVersion("1.0");
        std::stringstream doc(c.document);
        // Leaves the stream positioned at its end, so the scorer has to rewind it before parsing.
        // Reading through the buffer iterator does not set the stream's state flags, unlike the
        // get() loop in NetworkReading.
        std::string all((std::istreambuf_iterator<char>(doc)), std::istreambuf_iterator<char>());
        // The constructor does all the reading: it adds the target to the caller's `list` and
        // updates `record`, which is why both can be checked straight away.
        ScoringVantrelScorer scorer(settings, list, "Vantrel", doc, record);
        if (c.target.empty()) {
            EXPECT_EQ(list.Size(), 0) << c.what;
        } else {
            ASSERT_EQ(list.Size(), 1) << c.what;
            EXPECT_EQ(list.GetVarAt(0)->GetVariableName(), c.target) << c.what;
            EXPECT_EQ(list.GetVarAt(0)->GetMeasureLevel(), IAkVariable::ContinuousLevel) << c.what;
            EXPECT_EQ(list.GetVarAt(0)->GetVariableRole(), IAkVariable::TargetResponseRole) << c.what;
        }
        EXPECT_EQ(record.GetAppName(), c.appName) << c.what;
        EXPECT_EQ(record.GetAppVersion(), c.appVersion) << c.what;
        // The scorer reports itself ready even for a document it could not use, so IsReady says
        // nothing about whether a target was found.
        EXPECT_TRUE(scorer.IsReady());
        EXPECT_EQ(scorer.GetType(), "Vantrel_XML");
        ValueRecord output;
        EXPECT_TRUE(scorer.Scorable(output).IsOK());
        EXPECT_EQ(output.Names(true), (std::vector<std::string>{"prediction", "timeseries-lowerconfidence",
                                                               "timeseries-upperconfidence", "timeseries-noiseresiduals"}));
        ValueRecord input;
        // Scorable declares four output fields, yet Score answers 260085 for every document here
        // and must leave those fields null.
        EXPECT_EQ(scorer.Score(input, output).GetErrorCode(), 260085);
        for (int i = 0; i < output.Size(); ++i) EXPECT_TRUE(output.Get(i).IsNull());
    }
}

// ---- Models ----

// Copies the inputs into the output and answers prediction "yes", probability from "p" (0.8
// without it); fails with `failCode` when set.
class EchoScorer : public ScoringBaseScorer {
public:
    EchoScorer(AkSettings& settings, const AkVarList& list, long failCode = 0)
        : ScoringBaseScorer(settings, list), fFailCode(failCode) {}
    bool IsReady() override { return true; }
    AkStatus Score(const ValueRecord& input, ValueRecord& output) override {
        // Fails before touching `output`, so whatever the caller had put there stays.
        if (fFailCode != 0) return ScoringStatus::Error(fFailCode);
        // Only names already present in `output` are copied, so a test must declare a field there
        // first to see what reached the scorer. The derived field x2 is observed this way.
        for (int i = 0; i < input.Size(); ++i)
            if (output.IndexOf(input.GetName(i)) >= 0) output.Add(input.GetName(i), input.Get(i));
        output.Add("prediction", Value("yes"));
        const int p = input.IndexOf("p");
        output.Add("probability", p >= 0 ? input.Get(p) : Value(0.8));
        return AkStatus();
    }
    AkStatus Scorable(ValueRecord& output) override {
        // The fields are declared before the fail code is returned, so a failing part still makes
        // its output names known.
        output.Add("prediction", Value());
        output.Add("probability", Value());
        return fFailCode != 0 ? ScoringStatus::Error(fFailCode) : AkStatus();
    }
    std::string GetType() override { return "echo"; }

private:
    long fFailCode;
};

// Returns a model the caller must own: tests put it in a unique_ptr or hand it to AddModel. The
// scorer gets the model's own settings because the local `settings` object ends with this
// function.
ScoringSoloModel* Solo(const AkVarList& list, long failCode = 0) {
    AkSettings settings;
    auto* model = new ScoringSoloModel(settings, list);
    model->SetScorer(new EchoScorer(model->GetSettings(), list, failCode));
    return model;
}

// Defines x2 as x * 2, so the rows 1.5, 4 and -3 in the test below must give 3, 8 and -6.
const std::string kTransformDocument =
    "<PMML version=\"4.1\"><DataDictionary numberOfFields=\"1\">"
    "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
    "</DataDictionary><TransformationDictionary>"
    "<DerivedField name=\"x2\" optype=\"continuous\" dataType=\"double\"><Apply function=\"*\">"
    "<FieldRef field=\"x\"/><Constant>2</Constant></Apply></DerivedField>"
    "</TransformationDictionary></PMML>";

TEST_F(XmlStarted, SoloModelDerivesFieldsOnEveryFreshRecord) {
    for (bool needDerived : {false, true}) {
        std::unique_ptr<ScoringSoloModel> model(Solo(FlagList(false)));
        auto* transformation = new AkTransformNS_8_0_0::AkTransformation();
        std::istringstream doc(kTransformDocument);
        ASSERT_TRUE(transformation->AddPMML(doc, false).IsOK());
        // The transformation is handed over as a raw pointer and not deleted here; the same goes
        // for the propensity object in the next test.
        model->SetTransformation(transformation);
        model->SetDerivedFields({"x2"});
        model->SetNeedDerivedPredictor(needDerived);
        // One model scores all three rows, each with new records. Anything kept from the first row
        // would show up as 3 again on the second, where 8 is expected.
        for (double x : {1.5, 4.0, -3.0}) {
            ValueRecord input;  // a new record per row, as hosts and the encoded mode pass them
            input.Add("x", Value(x));
            ValueRecord output;
            // EchoScorer fills x2 only if it is declared here and present in the record it
            // receives, so a correct value shows that the model derived the field before calling
            // its scorer.
            output.Add("x2", Value());
            ASSERT_TRUE(model->Score(input, output).IsOK());
            EXPECT_DOUBLE_EQ(output.Get("x2").GetReal(), 2 * x) << "need derived " << needDerived;
        }
    }
}

TEST_F(XmlStarted, SoloModelPropensitiesAndStatus) {
    std::unique_ptr<ScoringSoloModel> model(Solo(FlagList(false)));
    ValueRecord output;
    ASSERT_TRUE(model->Scorable(output).IsOK());
    EXPECT_EQ(output.IndexOf("rawpropensity"), -1);  // no propensity object

    // Built from the model's own variable list, so the propensity sees the same flag target "t"
    // that the model has.
    auto* propensity = new ScoringAdjustedPropensity(model->GetSettings(), model->GetVarList());
    std::stringstream doc(Extension(Network("standalone", "2", "-1", {"0.5"}, "0.1")));
    ASSERT_TRUE(propensity->InitAdjustedTransformation(&doc));
    model->SetAdjustedPropensity(propensity);
    ValueRecord declared;
    ASSERT_TRUE(model->Scorable(declared).IsOK());
    // Attaching the propensity object makes Scorable declare two more fields, placed after those
    // of the scorer.
    EXPECT_EQ(declared.Names(true),
              (std::vector<std::string>{"prediction", "probability", "rawpropensity", "adjustedpropensity"}));
    ValueRecord input;
    // EchoScorer passes p on as the probability of a "yes", so the raw propensity is 0.5 and the
    // network turns it into tanh(2 * 0.5 - 1) * 0.5 + 0.1 = 0.1.
    input.Add("p", Value(0.5));
    ASSERT_TRUE(model->Score(input, declared).IsOK());
    EXPECT_DOUBLE_EQ(declared.Get("rawpropensity").GetReal(), 0.5);
    EXPECT_DOUBLE_EQ(declared.Get("adjustedpropensity").GetReal(), 0.1);

    // A scorer's own error code must come through the model unchanged.
    std::unique_ptr<ScoringSoloModel> failing(Solo(FlagList(false), 260037));
    EXPECT_EQ(failing->Score(input, declared).GetErrorCode(), 260037);
    AkSettings settings;
    // A model without a scorer can still be constructed; Score and Scorable then answer 260081,
    // and the type is "UNKNOWN".
    ScoringSoloModel empty(settings, AkVarList());
    EXPECT_EQ(empty.Score(input, declared).GetErrorCode(), 260081);
    EXPECT_EQ(empty.Scorable(declared).GetErrorCode(), 260081);
    EXPECT_EQ(empty.GetModelType(), "UNKNOWN");
}

TEST(MultiModel, OutputsBecomeMapsById) {
    struct Case {
        const char* what;
        std::vector<long> parts;  // fail code per part, 0 scores
        long status;
        std::vector<std::string> ids;  // ids present in "prediction"
    };
    // One scoring part is enough for an OK status, wherever it stands, so a failure must not end
    // the loop over the parts. An error is returned only when none of them scores.
    const std::vector<Case> cases = {
        {"all parts score", {0, 0, 0}, 0, {"a", "b", "c"}},
        {"a failed part contributes nothing", {0, 260037, 0}, 0, {"a", "c"}},
        {"only the last part scores", {260037, 260084, 0}, 0, {"c"}},
        {"every part fails: the first part's error", {260037, 260084, 260037}, 260037, {}},
    };
    for (const Case& c : cases) {
        ScoringMultiModel multi;
        const char* ids[] = {"a", "b", "c"};
        for (std::size_t i = 0; i < c.parts.size(); ++i) multi.AddModel(ids[i], Solo(FlagList(false), c.parts[i]));
        ValueRecord output;
        // Must succeed even when every part is set to fail: the multi model still declares its
        // outputs although EchoScorer's Scorable returns an error.
        ASSERT_TRUE(multi.Scorable(output).IsOK());
        ValueRecord input;
        input.Add("p", Value(0.25));
        const AkStatus status = multi.Score(input, output);
        EXPECT_EQ(status.IsOK() ? 0 : status.GetErrorCode(), c.status) << c.what;
        // Scorable declared every id; a part that failed leaves its entry null.
        Value prediction = output.Get("prediction");
        Value probability = output.Get("probability");
        for (std::size_t i = 0; i < c.parts.size(); ++i) {
            const bool scored = std::find(c.ids.begin(), c.ids.end(), ids[i]) != c.ids.end();
            EXPECT_EQ(prediction[ids[i]], scored ? Value("yes") : Value()) << c.what << " " << ids[i];
            EXPECT_EQ(probability[ids[i]], scored ? Value(0.25) : Value()) << c.what << " " << ids[i];
        }
    }
    ScoringMultiModel empty;
    ValueRecord input, output;
    EXPECT_EQ(empty.Score(input, output).GetErrorCode(), 260081);
}

TEST(SplitModel, ChoosesByKeyAndWrapsSingleTargets) {
    // Two single-target parts and one two-target part, split by "region".
    AkVarList twoTargets = FlagList(false);
    // The second target is all that sets this part apart: with more than one target its output is
    // passed on without wrapping.
    twoTargets.AddContVar("t2", "t2", IAkVariable::TargetResponseRole);
    ScoringSplitModel split;
    // Names the input field whose value selects the part. There is one split field, so each key
    // given to AddModel holds one value.
    split.SetSplitFields({"region"});
    ASSERT_TRUE(split.AddModel({Value("north")}, Solo(FlagList(false))));
    ASSERT_TRUE(split.AddModel({Value("south")}, Solo(FlagList(false), 260037)));
    ASSERT_TRUE(split.AddModel({Value("west")}, Solo(twoTargets)));
    // A refused model stays with the caller, so it is kept in a unique_ptr and the same pointer
    // can be offered three times. The keys are refused for being a duplicate, a missing value and
    // a null in turn.
    std::unique_ptr<ScoringModel> refused(Solo(FlagList(false)));
    EXPECT_FALSE(split.AddModel({Value("north")}, refused.get()));
    EXPECT_FALSE(split.AddModel({Value(Value::SYSMISVALUE)}, refused.get()));
    EXPECT_FALSE(split.AddModel({Value()}, refused.get()));

    ValueRecord output;
    ASSERT_TRUE(split.Scorable(output).IsOK());
    struct Case {
        const char* what;
        Value region;
        long status;
        bool wrapped;
    };
    const std::vector<Case> cases = {
        {"a single-target part is wrapped under its target", Value("north"), 0, true},
        {"the two-target part is not", Value("west"), 0, false},
        {"a part's error comes through", Value("south"), 260037, false},
        {"no part for the value: cleared output", Value("east"), 260081, false},
        {"a missing split value: no lookup", Value(Value::SYSMISVALUE), 260081, false},
        {"a null split value", Value(), 260081, false},
    };
    for (const Case& c : cases) {
        ValueRecord input;
        input.Add("p", Value(0.6));
        input.Add("region", c.region);
        // Clearing and declaring again gives each case the same starting fields, since `output` is
        // shared by the whole loop.
        output.Clear();
        ASSERT_TRUE(split.Scorable(output).IsOK());
        // The old value proves that the cases without a matching part reset the output: "stale"
        // must have become null there.
        output.Add("prediction", Value("stale"));
        const AkStatus status = split.Score(input, output);
        EXPECT_EQ(status.IsOK() ? 0 : status.GetErrorCode(), c.status) << c.what;
        // Only the cases without a matching part promise a cleared output. For a part's own error
        // just the status is checked, not what the record holds.
        if (c.status == 260081) {
            for (int i = 0; i < output.Size(); ++i) EXPECT_TRUE(output.Get(i).IsNull()) << c.what;
        } else if (c.status != 0) {
        } else if (c.wrapped) {
            // A wrapped prediction is a map keyed by the target's name, so the "yes" of the north
            // part is found under "t" and not directly in the field.
            Value prediction = output.Get("prediction");
            EXPECT_EQ(prediction["t"], Value("yes")) << c.what;
        } else {
            EXPECT_EQ(output.Get("prediction"), Value("yes")) << c.what;
        }
    }
    // A record that lacks the split field altogether gives 260084, unlike a null or missing value
    // in that field, which gives 260081.
    ValueRecord noField;
    EXPECT_EQ(split.Score(noField, output).GetErrorCode(), 260084);
}

TEST(SplitModel, MergedVariableListAndDerivedFields) {
    // The two lists overlap on purpose: "t" has different categories in each, "x" has different
    // roles, and "g" exists only in the second. The merged list must hold each name once, three
    // variables in all.
    AkVarList first;
    first.AddCatVar("t", "t", std::vector<std::string>{"no", "yes"}, IAkVariable::TargetResponseRole);
    first.AddContVar("x", "x", IAkVariable::UnusedRole);
    AkVarList second;
    second.AddCatVar("t", "t", std::vector<std::string>{"yes", "maybe"}, IAkVariable::TargetResponseRole);
    second.AddContVar("x", "x", IAkVariable::InputRole);
    second.AddCatVar("g", "g", std::vector<double>{1.0, 2.0}, IAkVariable::InputRole);
    ScoringSplitModel split;
    ScoringSoloModel* a = Solo(first);
    ScoringSoloModel* b = Solo(second);
    // Both parts name the same derived field, which shows below that the split model joins the
    // parts' lists without removing duplicates.
    a->SetDerivedFields({"d"});
    b->SetDerivedFields({"d"});
    ASSERT_TRUE(split.AddModel({Value(1)}, a));
    ASSERT_TRUE(split.AddModel({Value(2)}, b));
    const AkVarList& merged = split.GetVarList();
    ASSERT_EQ(merged.Size(), 3);
    const IAkVariable* t = merged.GetVariable("t");
    ASSERT_NE(t, nullptr);
    // Categories are merged in the order first seen: "no" and "yes" from the first part, then
    // "maybe". The second part's own list puts "yes" at 0 while the merged one has it at 1, so
    // category indexes of a part and of the merged list are not interchangeable.
    ASSERT_EQ(t->GetEncoder()->GetNumberOfCategories(), 3);
    EXPECT_EQ(t->GetEncoder()->Decode(0), "no");
    EXPECT_EQ(t->GetEncoder()->Decode(1), "yes");
    EXPECT_EQ(t->GetEncoder()->Decode(2), "maybe");
    // The first part marks x as unused, but being an input in one part is enough to make it an
    // input in the merged list.
    EXPECT_EQ(merged.GetVariable("x")->GetVariableRole(), IAkVariable::InputRole);
    EXPECT_EQ(merged.GetVariable("g")->GetMeasureLevel(), IAkVariable::NumericCategoricalLevel);
    EXPECT_EQ(split.GetDerivedFields(), (std::vector<std::string>{"d", "d"}));
}

}  // namespace scoring_models_test
