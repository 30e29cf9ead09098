// The process mutex, the scoring exception and the message collector.
#include "RecordingFormater.h"
#include "scorehub/diag/MessageCollector.h"
#include "scorehub/diag/ScoringException.h"
#include "scorehub/diag/ScoringMutex.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace diagnostics_test {

using AkScoring_820::MessageCollector;
using AkScoring_820::ScoringException;
using AkScoring_820::ScoringMutex;
using AkScoring_820::ScoringMutexContainer;
using AkScoring_820::ScoringMutexLock;


TEST(ScoringMutexTest, ALockLeftByAnExceptionIsFree) {
    ScoringMutex* mutex = ScoringMutexContainer::GetMutex();
    ASSERT_NE(mutex, nullptr);
    // Both calls must give the same mutex, since callers exclude each other only when they share
    // one.
    EXPECT_EQ(mutex, ScoringMutexContainer::GetMutex());
    try {
        // Unwinding destroys the guard before the catch block runs, and its destructor has to
        // release the mutex.
        ScoringMutexLock lock(mutex);
        throw std::runtime_error("thrown while holding the lock");
    } catch (const std::runtime_error&) {
    }
    // The mutex is not recursive: were it still held, this lock would never return.
    EXPECT_EQ(mutex->lock(), 0);
    EXPECT_EQ(mutex->unlock(), 0);
}

// A default exception carries kNone and an empty message; a thrown one must bring its code and
// text through the catch unchanged.
TEST(ScoringExceptionTest, CodesAndMessages) {
    const ScoringException none;
    EXPECT_EQ(none.GetErrorCode(), ScoringException::kNone);
    EXPECT_EQ(none.GetErrorMessage(), "");
    try {
        throw ScoringException(ScoringException::kArraySizeMismatch, "Number of Elements doesn't match with array size!");
    } catch (const ScoringException& e) {
        // The bare number pins the value of kArraySizeMismatch, so renumbering the codes fails
        // here.
        EXPECT_EQ(e.GetErrorCode(), 12);
        EXPECT_EQ(e.GetErrorMessage(), "Number of Elements doesn't match with array size!");
    }
}

TEST(MessageCollectorTest, TextsReachTheFormatterAndNothingIsSentWithoutOne) {
    RecordingFormater formatter;
    ScoreContext::Context context;
    context.errorFormater = &formatter;
    MessageCollector collector;
    collector.CollectMsgs(260006, "ignored.xml"); // no context yet: nothing
    collector.SetContext(&context);
    EXPECT_EQ(collector.GetContext(), &context);
    collector.CollectMsgs(260003);
    collector.CollectMsgs(260006, std::string("model.xml"));
    // A pointer variable, literals and a std::string are mixed on purpose: each must reach the
    // formatter as the same text.
    const char* name = "NeuralLayer";
    collector.CollectMsgs(260036, name, "NeuralNetwork");
    collector.CollectMsgs(260057, "1", "f", "2", "NormDiscrete"); // more texts than placeholders
    // Only the four calls made while a formatter was set appear, in call order; the first 260006,
    // sent without a context, is absent.
    const std::vector<int> ids = {260003, 260006, 260036, 260057};
    EXPECT_EQ(formatter.fIds, ids);
    // The last call passed four texts, and the list expected for it ends after three.
    const std::vector<std::vector<std::string>> params = {
        {}, {"model.xml"}, {"NeuralLayer", "NeuralNetwork"}, {"1", "f", "2"}};
    EXPECT_EQ(formatter.fParams, params);

    // Two ways to have no formatter are tried, a null context and a context whose errorFormater
    // was never set. The count staying at 4 shows that neither call reached the earlier formatter.
    collector.SetContext(nullptr);
    collector.CollectMsgs(260007, "scoringDll");
    ScoreContext::Context withoutFormatter;
    collector.SetContext(&withoutFormatter);
    collector.CollectMsgs(260007, "modelDll");
    EXPECT_EQ(formatter.fIds.size(), 4u);
}

}  // namespace diagnostics_test
