// The component protocol as a builder implements it: a small two-pass builder (mean and
// standard deviation of the first field) over a host's record source, driven by the host's
// progress listener and cancel object, with the cancel holder and the iteration report of the
// statistics helpers.

#include "statbase/xml/AkApplicInfo4XML.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/protocol/AkIterationReporter.h"
#include "statbase/core/AkMV.h"
#include "statbase/pmml/AkPMMLExporter.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/settings/AkSettings.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/AkStatusCodes.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/protocol/IAkAlgorithm.h"
#include "statbase/protocol/IAkFactory.h"
#include "statbase/protocol/IAkScoreParser.h"
#include "statbase/protocol/ProgressListener.h"
#include "statbase/core/Record.h"
#include "statbase/core/RecordIterator.h"
#include "statbase/xml/XMLWriter.h"

// The score-parser header declares the XML parser's DOM classes itself.
#if defined(XERCES_CPP_NAMESPACE_BEGIN)
#error "statbase/IAkScoreParser.h must not include the XML parser's headers"
#endif

#include "DisplayCapture.h"
#include "VectorRecordSource.h"

#include "CancelPollers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace component_protocol_test {

using AkCommon_820::AkApplicInfo4XML;
using AkCommon_820::AkQueryCancel;
using AkCommon_820::AkStatus;
using AkCommon_820::IAkAlgorithm;
using AkCommon_820::MultiPassRawRecordIter;
using AkCommon_820::MultiPassRecordIter;
using AkCommon_820::ProgressListener;
using AkCommon_820::ProgressReport;
using AkCommon_820::ProgressReportVect;
using AkCommon_820::RawRecord;
using AkCommon_820::Record;
using ReVero_820::AkCancelInfo;
using ReVero_820::AkIterationReporter;

// Runs a two-pass builder through the calls a host makes: a factory creates it, the host binds a
// listener and a cancel object, BuildModel reads the source, and then Score and ExportModel
// answer. The records are reduced to a pair of estimates, which reaches the listener through the
// iteration report after each pass. Build and export share the host's cancel object, so poll
// counts add up over both. BuildModel must succeed before Score or ExportModel gives a result. The
// last tests exercise the cancel holder and the iteration report on their own.
const double M = AkCommon_820::AkMV::kMissing;

// A host's cancel object that answers true from the given poll of GetCancel on (0: never) and
// counts the calls of both questions.
class ScriptedCancel : public AkQueryCancel {
public:
    explicit ScriptedCancel(int trueFrom = 0) : fTrueFrom(trueFrom) {}
    bool GetCancel() override {
        ++getCalls;
        // The count is raised before the comparison, so polls are numbered from 1: with 3 the
        // answers are false, false, true, and they stay true after that.
        return fTrueFrom > 0 && getCalls >= fTrueFrom;
    }
    // The question is const, so its counter has to be mutable. Its answer is set by the test and
    // does not follow the script of GetCancel, which lets a test make the two questions disagree.
    bool CheckCancel() const override {
        ++checkCalls;
        return checkAnswer;
    }
    int getCalls = 0;
    mutable int checkCalls = 0;
    bool checkAnswer = false;

private:
    int fTrueFrom;
};

// A host's record source over a table of one-field rows.
aktest::VectorRecordSource TableSource(const std::vector<double>& values) {
    // An empty table gives a source without records, which the empty-source test relies on.
    aktest::VectorRecordSource source;
    for (double v : values) source.Add({v});
    return source;
}

// Keeps what the builder reported after each pass.
class RecordingListener : public ProgressListener {
public:
    int OnProgress(ProgressReport* report) override {
        iterations.push_back(report->DiscreteMeasure("iterNum"));
        objectives.push_back(report->ScaleMeasure("loglik"));
        // Vector measures belong to the derived report type. A report without them, or without
        // this vector, is recorded as an empty vector, so the three lists keep the same length and
        // one index means one pass in all of them.
        auto* vect = dynamic_cast<ProgressReportVect*>(report);
        const std::vector<double>* estimates = vect ? vect->VectorMeasure("paramEstim") : nullptr;
        // The values are copied because the report hands out a pointer to the builder's own
        // vector, which the next pass overwrites. The local pointer hides the member of the same
        // name, hence this->.
        this->estimates.push_back(estimates ? *estimates : std::vector<double>());
        return 0;
    }
    std::vector<int> iterations;
    std::vector<double> objectives;
    std::vector<std::vector<double>> estimates;
};

// Status codes of the test builder and its factory, in a range of their own.
constexpr long kEmptyTrainingSource = 1001;  // the training source holds no record
constexpr long kNoSecondPass = 1002;         // the training source could not start a new pass
constexpr long kNotOneVariable = 1003;       // the factory was given other than one variable
constexpr long kNotBuilt = 6;                // scoring or export before the model is built

// The builder: pass 1 sums the first field, pass 2 the squared deviations from the mean. It
// polls its cancel holder before each record and once before writing each element of its
// export.
class MeanBuilder : public IAkAlgorithm {
public:
    // Pass 1 needs the whole source before pass 2 can start, since the deviations are taken from
    // the final mean. For 2, 4, 4, 4, 5, 5, 7, 9 pass 1 gives sum 40 and n 8, so mean 5; pass 2
    // adds 9+1+1+1+0+0+4+16 = 32. Every return after the first check stores its status in fStatus
    // too, so GetStatus agrees with the returned value.
    AkStatus BuildModel(MultiPassRecordIter& training, MultiPassRecordIter* /*second*/) override {
        fvWarnings.clear();
        // An error is sticky: after a failed or cancelled build, a further call returns the same
        // status without touching the source.
        if (fStatus.IsError()) return fStatus;
        // Cleared before the source is looked at, so a rebuild that fails leaves the builder not
        // built, and the estimates of the earlier build can no longer be reached through Score.
        fBuilt = false;
        // Without a record n would stay 0 and the mean would be 0/0.
        if (!training.HasMore()) return fStatus = AkStatus(kEmptyTrainingSource, false);
        double sum = 0.0;
        double n = 0.0;
        double squares = 0.0;
        for (int pass = 1; pass <= 2; ++pass) {
            // The first pass starts wherever the source stands; NewPass is called for the second
            // pass alone, and a non-zero answer ends the build.
            if (pass > 1 && training.NewPass() != 0) return fStatus = AkStatus(kNoSecondPass, false);
            while (Record* r = training.Next()) {
                // Polled once for each record fetched and not at the end of a pass, so three
                // records cost six polls in two passes. The record just fetched is dropped when
                // the answer is true.
                if (fCancel.IsCancel()) return fStatus = AkStatus(AkCommon_820::AkStatusCodes::kCancelled, false);
                if (pass == 1) {
                    sum += (*r)[0];
                    n += 1.0;
                } else {
                    // sum and n are left alone in pass 2, so this quotient is the same mean for
                    // each record.
                    const double d = (*r)[0] - sum / n;
                    squares += d * d;
                }
            }
            // The deviation divides by n - 1. It is M after pass 1, when no squares exist yet, and
            // also for a single record, where the quotient would be 0/0.
            fvEstimates = {sum / n, pass == 2 && n > 1 ? std::sqrt(squares / (n - 1)) : M};
            if (fpListener != nullptr) {
                // The report receives the address of the member vector, not of a local, so the
                // pointer stays valid after the call. The record count n goes in the place that
                // the listener reads as "loglik".
                fReport.SetInfo(&fvEstimates, pass, 0, n, 0.0);
                fpListener->OnProgress(&fReport);
            }
        }
        // Set after both passes, so a cancel or a failed NewPass in between leaves the builder not
        // built.
        fBuilt = true;
        return fStatus = AkStatus();
    }
    bool IsModelBuilt() const override { return fBuilt; }
    // Returns the distance from the mean in standard deviations. On a builder that is not built,
    // both output arguments are left as they were.
    AkStatus Score(const Record& record, std::vector<double>& values,
                   std::vector<std::vector<double>>& valueLists) const override {
        if (!fBuilt) return AkStatus(kNotBuilt, false);
        values = {(record[0] - fvEstimates[0]) / fvEstimates[1]};
        valueLists.clear();
        return AkStatus();
    }
    // The tree is completed in memory and written as the last step, so an error on the way, a
    // cancel included, leaves the stream untouched.
    AkStatus ExportModel(std::ostream& out, AkApplicInfo4XML* application) const override {
        if (!fBuilt) return AkStatus(kNotBuilt, false);
        AkXML_820::AkVarList variables;
        variables.AddContVar("x", "", AkXML_820::IAkVariable::InputRole);
        // The exporter gets the host's object itself, not the holder, so its polls are counted by
        // the host's object. The pointer is null when no host object was bound, and the export
        // runs then too.
        AkCommon_820::AkPMMLExporter exporter(fCancel.GetCancelPtr());
        std::unique_ptr<AkXML_820::XMLElement> root(exporter.ExportPMMLElement());
        AkXML_820::XMLElement* part = nullptr;
        exporter.ExportHeader(application, "", false, part);
        root->AddElement(part);
        const AkStatus status = exporter.ExportDataDictionary(variables, {}, part);
        if (status.IsError()) return status;
        root->AddElement(part);
        AkXML_820::WriteTree(out, nullptr, root.get(), true);
        return AkStatus();
    }
    AkStatus GetStatus() const override { return fStatus; }
    // Null is ignored, so a listener can be replaced but not detached. The builder keeps a plain
    // pointer; the listener must live as long as builds may report to it.
    void SetProgressListener(ProgressListener* listener) override {
        if (listener != nullptr) fpListener = listener;
    }
    // Follows the same rule as the listener: null keeps the bound object, and the caller keeps
    // ownership and must keep the object alive while the builder can still ask it.
    void SetCancelPtr(AkQueryCancel* cancel) override {
        if (cancel != nullptr) fCancel.SetCancelPtr(cancel);
    }
    // Sets the holder's own mark, which works without a host object. Nothing in this class clears
    // it, so a later BuildModel on a source with records is cancelled at its first record.
    void Cancel() override { fCancel.SetCancel(); }
    std::string GetComponentVersion() const override { return "MeanBuilder 1.0"; }
    const std::vector<AkStatus>& GetWarnings() const override { return fvWarnings; }
    void Display(std::ostream& out) const override { out << "MeanBuilder"; }

private:
    AkStatus fStatus;
    bool fBuilt = false;
    // Holds the mean and then the standard deviation; fReport keeps a pointer to this vector
    // between passes.
    std::vector<double> fvEstimates;
    std::vector<AkStatus> fvWarnings;
    ProgressListener* fpListener = nullptr;
    AkCancelInfo fCancel;
    AkIterationReporter fReport;
};

// Its status describes the latest creation: each call resets it first, so a refused request does
// not spoil the next one.
class MeanFactory : public AkCommon_820::IAkFactory {
public:
    // Answers null and an error status unless exactly one variable is given. The caller owns the
    // returned builder.
    IAkAlgorithm* CreateAkAlgorithm(AkXML_820::AkSettings& /*settings*/,
                                    AkXML_820::AkVarList& variables) override {
        fStatus = AkStatus();
        if (variables.Size() != 1) {
            fStatus = AkStatus(kNotOneVariable, false);
            return nullptr;
        }
        return new MeanBuilder;
    }
    AkStatus GetStatus() const override { return fStatus; }

private:
    AkStatus fStatus;
};

// The factory, settings and variable list die on return, so a builder made this way must not refer
// to them; MeanBuilder is given none of them.
std::unique_ptr<IAkAlgorithm> NewBuilder() {
    MeanFactory factory;
    AkXML_820::AkSettings settings;
    AkXML_820::AkVarList variables;
    variables.AddContVar("x", "", AkXML_820::IAkVariable::InputRole);
    std::unique_ptr<IAkAlgorithm> builder(factory.CreateAkAlgorithm(settings, variables));
    // An expectation rather than an assertion, because googletest's fatal assertions need a
    // function returning void. Callers check the pointer where they need to.
    EXPECT_TRUE(factory.GetStatus().IsOK());
    return builder;
}

TEST(ComponentProtocol, BuilderAnswersNotBuiltBeforeBuildModel) {
    std::unique_ptr<IAkAlgorithm> builder = NewBuilder();
    ASSERT_NE(builder, nullptr);
    EXPECT_FALSE(builder->IsModelBuilt());
    std::vector<double> values;
    std::vector<std::vector<double>> lists;
    AkStatus s = builder->Score(Record(1), values, lists);
    EXPECT_TRUE(s.IsError());
    EXPECT_EQ(s.GetErrorCode(), kNotBuilt);
    std::ostringstream out;
    s = builder->ExportModel(out, nullptr);
    EXPECT_TRUE(s.IsError());
    EXPECT_EQ(s.GetErrorCode(), kNotBuilt);
    EXPECT_TRUE(out.str().empty());
}

// Also shows that a null listener does not detach the first one: the recorded passes below would
// be missing otherwise.
TEST(ComponentProtocol, BuildMakesTwoPassesAndReportsEachThroughTheListener) {
    std::unique_ptr<IAkAlgorithm> builder = NewBuilder();
    RecordingListener listener;
    builder->SetProgressListener(&listener);
    builder->SetProgressListener(nullptr);  // ignored: the listener stays
    auto source = TableSource({2, 4, 4, 4, 5, 5, 7, 9});
    ASSERT_TRUE(builder->BuildModel(source, nullptr).IsOK());
    EXPECT_TRUE(builder->IsModelBuilt());
    EXPECT_EQ(source.PassCount(), 1);  // NewPass before the second pass only

    // Mean 5; sum of squared deviations 32 over 7 degrees of freedom.
    ASSERT_EQ(listener.iterations, (std::vector<int>{1, 2}));
    // The objective is the record count, which pass 2 does not raise, hence 8 both times.
    EXPECT_EQ(listener.objectives, (std::vector<double>{8, 8}));
    ASSERT_EQ(listener.estimates.size(), 2u);
    // After pass 1 the mean is known and the deviation is still M. The comparison is exact, which
    // works because M equals itself, as a NaN would not.
    EXPECT_EQ(listener.estimates[0], (std::vector<double>{5, M}));
    EXPECT_DOUBLE_EQ(listener.estimates[1][1], std::sqrt(32.0 / 7.0));

    std::vector<double> values;
    std::vector<std::vector<double>> lists;
    Record r(1);
    // One standard deviation above the mean, so the score must come out as 1.
    r[0] = 5 + std::sqrt(32.0 / 7.0);
    ASSERT_TRUE(builder->Score(r, values, lists).IsOK());
    ASSERT_EQ(values.size(), 1u);
    EXPECT_DOUBLE_EQ(values[0], 1.0);
}

TEST(ComponentProtocol, EmptyTrainingSourceIsAnErrorAndBuildsNothing) {
    std::unique_ptr<IAkAlgorithm> builder = NewBuilder();
    auto empty = TableSource({});
    const AkStatus s = builder->BuildModel(empty, nullptr);
    EXPECT_TRUE(s.IsError());
    EXPECT_EQ(s.GetErrorCode(), kEmptyTrainingSource);
    // The returned status and the stored one must be the same, since a host may ask for either.
    EXPECT_EQ(builder->GetStatus(), s);
    EXPECT_FALSE(builder->IsModelBuilt());
}

TEST(ComponentProtocol, HostCancelStopsTheBuildWithErrorOneAndStaysCancelled) {
    std::unique_ptr<IAkAlgorithm> builder = NewBuilder();
    ScriptedCancel cancel(3);  // true at the third poll, during the first pass
    builder->SetCancelPtr(&cancel);
    builder->SetCancelPtr(nullptr);  // ignored: the cancel object stays
    auto source = TableSource({1, 2, 3, 4, 5});
    AkStatus s = builder->BuildModel(source, nullptr);
    EXPECT_TRUE(s.IsError());
    EXPECT_EQ(s.GetErrorCode(), 1);
    // The loop ends at the first true answer: the values 1 and 2 were summed, the third record was
    // fetched and dropped, and nobody polled again.
    EXPECT_EQ(cancel.getCalls, 3);
    EXPECT_FALSE(builder->IsModelBuilt());
    std::vector<double> values;
    std::vector<std::vector<double>> lists;
    EXPECT_EQ(builder->Score(Record(1), values, lists).GetErrorCode(), kNotBuilt);
}

TEST(ComponentProtocol, CancelMarksTheBuilderWithoutAskingTheHost) {
    std::unique_ptr<IAkAlgorithm> builder = NewBuilder();
    ScriptedCancel never;
    builder->SetCancelPtr(&never);
    builder->Cancel();
    auto source = TableSource({1, 2, 3});
    const AkStatus s = builder->BuildModel(source, nullptr);
    EXPECT_EQ(s.GetErrorCode(), 1);
    EXPECT_TRUE(s.IsError());
    // The mark is set before the build, so the holder answers from it and the host object is never
    // polled.
    EXPECT_EQ(never.getCalls, 0);
}

// Counts polls across two calls on one cancel object. The build uses polls 1 to 6, the export gets
// false at poll 7 and true at poll 8, so the cancel arrives after the field has been handled but
// before anything is written.
TEST(ComponentProtocol, ExportWritesThePMMLDocumentAndStopsWhenCancelled) {
    std::unique_ptr<IAkAlgorithm> builder = NewBuilder();
    ScriptedCancel cancel(8);  // the build polls six times, the export before its field and after
    builder->SetCancelPtr(&cancel);
    auto source = TableSource({1, 2, 3});
    ASSERT_TRUE(builder->BuildModel(source, nullptr).IsOK());
    ASSERT_EQ(cancel.getCalls, 6);  // one poll per record and pass
    std::ostringstream out;
    const AkStatus s = builder->ExportModel(out, nullptr);
    EXPECT_EQ(s.GetErrorCode(), 1);
    EXPECT_TRUE(out.str().empty());

    std::unique_ptr<IAkAlgorithm> other = NewBuilder();
    // A fresh source is needed because BuildModel does not rewind before its first pass.
    auto again = TableSource({1, 2, 3});
    ASSERT_TRUE(other->BuildModel(again, nullptr).IsOK());
    AkApplicInfo4XML info;
    info.fAppName = "host";
    ASSERT_TRUE(other->ExportModel(out, &info).IsOK());
    // The cancelled export wrote nothing, so the same stream can be searched for the second
    // document.
    EXPECT_NE(out.str().find("<Application name=\"host\"/>"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"),
              std::string::npos)
        << out.str();
}

// A raw source also has to pass as a source of encoded records; there it must answer null and keep
// its raw record for NextRawRecord.
TEST(ComponentProtocol, RawSourcesDeliverNoEncodedRecords) {
    class OneRaw : public MultiPassRawRecordIter {
    public:
        bool HasMore() const override { return !fDone; }
        int GetFailReason() const override { return fDone ? 1 : 0; }
        int NewPass() override {
            fDone = false;
            return 0;
        }
        RawRecord* NextRawRecord() override {
            if (fDone) return nullptr;
            fDone = true;
            // The record is a member of the source, so the pointer is valid only while the source
            // lives.
            return &fRaw;
        }

    private:
        bool fDone = false;
        RawRecord fRaw{2};
    } source;
    // The call goes through the base type, which is how a builder written for encoded records
    // would see this source.
    MultiPassRecordIter& asEncoded = source;
    EXPECT_EQ(asEncoded.Next(), nullptr);
    EXPECT_TRUE(source.HasMore());  // Next consumed nothing
    RawRecord* raw = source.NextRawRecord();
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->Size(), 2);
    EXPECT_EQ(source.NextRawRecord(), nullptr);
    EXPECT_EQ(source.GetFailReason(), 1);
}

// --- cancel holder -------------------------------------------------------------------------

TEST(AkCancelInfo, WithoutHostObjectOnlySetCancelCancels) {
    AkCancelInfo info;
    EXPECT_EQ(info.GetCancelPtr(), nullptr);
    EXPECT_FALSE(info.IsCancel());
    EXPECT_FALSE(info.WillCancel());
    info.SetCancel();
    EXPECT_TRUE(info.IsCancel());
    EXPECT_TRUE(info.WillCancel());
}

TEST(AkCancelInfo, KeepsATrueAnswerWithoutAskingAgain) {
    ScriptedCancel host(2);  // false, then true, then true ...
    AkCancelInfo info(&host);
    EXPECT_FALSE(info.IsCancel());
    EXPECT_TRUE(info.IsCancel());
    EXPECT_EQ(host.getCalls, 2);
    // The host would still answer true, but it is not asked again; a host that changed its mind
    // would not be heard either.
    EXPECT_TRUE(info.IsCancel());
    EXPECT_TRUE(info.WillCancel());
    EXPECT_EQ(host.getCalls, 2);
    // WillCancel found the kept mark and had no reason to ask CheckCancel either.
    EXPECT_EQ(host.checkCalls, 0);

    // Rebinding keeps the mark.
    ScriptedCancel never;
    info.SetCancelPtr(&never);
    EXPECT_EQ(info.GetCancelPtr(), &never);
    EXPECT_TRUE(info.IsCancel());
    EXPECT_EQ(never.getCalls, 0);
}

TEST(AkCancelInfo, WillCancelPeeksWithoutRemembering) {
    ScriptedCancel host;  // GetCancel always false
    host.checkAnswer = true;
    AkCancelInfo info(&host);
    EXPECT_TRUE(info.WillCancel());
    EXPECT_EQ(host.checkCalls, 1);
    EXPECT_FALSE(info.IsCancel());  // the peek was not kept: GetCancel is asked and answers false
    EXPECT_EQ(host.getCalls, 1);
    host.checkAnswer = false;
    // Once the host answers false, so does WillCancel: neither the earlier peek nor the false
    // GetCancel left a mark.
    EXPECT_FALSE(info.WillCancel());
}

// The host's thread sets the mark while pollers on other threads keep asking a host object that
// answers false: every poller sees the cancel, and no false answer undoes the mark.
TEST(AkCancelInfo, MarkSetFromAnotherThreadReachesEveryPoller) {
    aktest::NeverCancel host;
    AkCancelInfo info(&host);
    // Four pollers, each reporting 1 when it saw the cancel.
    EXPECT_EQ(aktest::PollersThatSawACancelFromAnotherThread(info), std::vector<char>(4, 1));
    EXPECT_TRUE(info.IsCancel());
}

// --- iteration report -----------------------------------------------------------------------

TEST(AkIterationReporter, AnswersItsNamedMeasures) {
    AkIterationReporter r;
    const std::vector<double> a{1.5, -2.0};
    r.SetInfo(&a, 7, 3, -123.25, 0.5);
    struct Discrete {
        const char* name;
        int expected;
    };
    // Names are matched exactly: another case, a trailing blank or the name of a measure of
    // another kind gives -1.
    for (const Discrete& c : {Discrete{"iterNum", 7}, Discrete{"stepHalving", 3},
                              Discrete{"IterNum", -1}, Discrete{"iterNum ", -1},
                              Discrete{"loglik", -1}, Discrete{"", -1}}) {
        EXPECT_EQ(r.DiscreteMeasure(c.name), c.expected) << c.name;
    }
    struct Scale {
        const char* name;
        double expected;
    };
    // An unknown name answers M here, where the discrete form answers -1.
    for (const Scale& c : {Scale{"loglik", -123.25}, Scale{"time", 0.5}, Scale{"Time", M},
                           Scale{"iterNum", M}, Scale{"", M}}) {
        EXPECT_EQ(r.ScaleMeasure(c.name), c.expected) << c.name;
    }
    // The very pointer passed in comes back, not a copy, so the vector must outlive the report's
    // use.
    EXPECT_EQ(r.VectorMeasure("paramEstim"), &a);
    EXPECT_EQ(r.VectorMeasure("paramEstim2"), nullptr);
    EXPECT_EQ(r.VectorMeasure("paramEstim3"), nullptr);
    EXPECT_EQ(r.VectorMeasure("paramestim"), nullptr);
    EXPECT_EQ(r.VectorMeasure(""), nullptr);
}

// The form with three vectors has no step-halving count and the form with one vector leaves the
// second and third alone. Switching between them therefore shows values from an earlier call.
TEST(AkIterationReporter, EachSetInfoFormKeepsWhatItDoesNotSet) {
    AkIterationReporter r;
    const std::vector<double> a{1}, b{2}, c{3}, d{4};
    r.SetInfo(&a, &b, &c, 2, 10.0, 1.0);
    EXPECT_EQ(r.DiscreteMeasure("stepHalving"), 0);  // a new reporter's count
    r.SetInfo(&d, 3, 4, 9.0, 2.0);
    EXPECT_EQ(r.VectorMeasure("paramEstim"), &d);
    EXPECT_EQ(r.VectorMeasure("paramEstim2"), &b);
    EXPECT_EQ(r.VectorMeasure("paramEstim3"), &c);
    // Null is a value like any other in this form: it clears the second vector, while the count of
    // 4 from the previous call stays.
    r.SetInfo(&a, nullptr, &b, 5, 8.0, 3.0);
    EXPECT_EQ(r.DiscreteMeasure("stepHalving"), 4);
    EXPECT_EQ(r.DiscreteMeasure("iterNum"), 5);
    EXPECT_EQ(r.VectorMeasure("paramEstim2"), nullptr);
    EXPECT_EQ(r.ScaleMeasure("loglik"), 8.0);

    r.Reset();
    EXPECT_EQ(r.DiscreteMeasure("iterNum"), 0);
    EXPECT_EQ(r.DiscreteMeasure("stepHalving"), 0);
    EXPECT_EQ(r.ScaleMeasure("loglik"), 0.0);
    EXPECT_EQ(r.ScaleMeasure("time"), 0.0);
    EXPECT_EQ(r.VectorMeasure("paramEstim"), nullptr);
    EXPECT_EQ(r.VectorMeasure("paramEstim3"), nullptr);
}

TEST(AkIterationReporter, DisplayNamesEveryValueAndOnlyTheVectorsThatAreSet) {
    AkIterationReporter r;
    const std::vector<double> a{0.25, 4};
    r.SetInfo(nullptr, 3, 1, 12.5, 0.75);
    const std::string bare = displaytest::Captured([&] { r.Display(); });
    // rfind with start position 0 can match at the very beginning only, so this checks a prefix
    // without searching the rest.
    EXPECT_EQ(bare.rfind("\n\nAkIterationReporter display start\nIteration number = 3"
                         "\nNumber of step halving = 1\nPseudo -2 log-likelihood = 12.5"
                         "\nElapsed time in sec = 0.75\nParameter estimates pointer is 0",
                         0),
              0u)
        << bare;
    EXPECT_EQ(bare.find("second vector"), std::string::npos);
    // The closing text is 32 characters long, its leading line break included, so nothing may
    // follow it.
    EXPECT_EQ(bare.substr(bare.size() - 32), "\nAkIterationReporter display end");

    r.SetInfo(&a, nullptr, &a, 3, 12.5, 0.75);
    const std::string full = displaytest::Captured([&] { r.Display(); });
    EXPECT_EQ(full.find("pointer is 0"), std::string::npos);
    const std::size_t first = full.find("\nParameter estimates");
    const std::size_t third = full.find("\nParameter estimates, third vector");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(third, std::string::npos);
    // The search text for the first heading is also the beginning of the third one. If only the
    // third were printed, both positions would be equal and this would fail.
    EXPECT_LT(first, third);
    EXPECT_EQ(full.find("second vector"), std::string::npos);
    EXPECT_NE(full.find("0.25"), std::string::npos);
}

}  // namespace component_protocol_test
