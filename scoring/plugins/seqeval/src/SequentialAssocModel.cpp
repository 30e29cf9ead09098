// The sequence model: current or future items of a record's sequence over the lattice of a
// sequence lattice document.
#include "seqeval/SequentialAssocModel.h"

#include "seqbase/SeqExceptions.h"

#include "pmmlcore/DictVar.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreCaseRecord.h"

#include <cctype>
#include <vector>

namespace AkVelmoraScore_820 {

using SEQUENCE_NAMESPACE_800::SeqConsequentDescriptor;
using SEQUENCE_NAMESPACE_800::Sequence;
using SEQUENCE_NAMESPACE_800::TimedItemSet;

namespace {

// Answers a record's query for the items that join or follow its sequence. GetScore reads the
// options from the record by name, turns the sequence text into a Sequence with GetSequence, asks
// the dictionary and moves the answer into a SequentialResult that it creates or refills. Options
// that are absent or empty fall back to defaults, and a dictionary failure becomes an empty list,
// so the status stays OK. A default-constructed model has no dictionary, which is why Display and
// GetScore test for null.
constexpr char kSequence[] = "sequence";
constexpr char kReturnType[] = "returnType";
constexpr char kMaxReturn[] = "maxReturn";
constexpr char kFromCurrent[] = "fromCurrent";
constexpr char kCurrentItems[] = "currentItems";
constexpr char kFutureItems[] = "futureItems";
// Used when "maxReturn" is absent, empty or negative; a 0 is passed on as it is.
constexpr int kDefaultMaxReturn = 20;
// The type code of the result's target variable.
constexpr int kTargetVarType = 2;
// The sizes of the levels that Display lists at most.
constexpr int kDisplayLast = 20;

// The option's value when its text is not empty; null otherwise.
const ScoreValue* Given(const ScoreCaseRecord* record, const char* name) {
    const ScoreValue* v = record != nullptr ? record->Get(name) : nullptr;
    return v != nullptr && !v->GetString().empty() ? v : nullptr;
}

} // namespace

SequentialResult::SequentialResult()
    : fpTarget(std::make_unique<DictVar>(kCurrentItems, static_cast<ScoreDictVar::VariableType>(kTargetVarType))) {}

SequentialResult::~SequentialResult() { delete fpPrediction; }

void SequentialResult::SetPrediction(ScoreValue* value) {
    // Without the test, setting the held value again would delete it and keep a dangling pointer.
    if (value != fpPrediction) delete fpPrediction;
    fpPrediction = value;
}

void SequentialResult::SetTargetVarName(const std::string& name) {
    if (fpTarget != nullptr) fpTarget->SetName(name);
}

SequentialAssocModel::SequentialAssocModel() = default;

// Levels run from 0 to lengthLimit, hence one more table than the limit.
SequentialAssocModel::SequentialAssocModel(SEQUENCE_NAMESPACE_800::HashtableSQPair** levels, int lengthLimit)
    : fpDictionary(std::make_unique<SEQUENCE_NAMESPACE_800::SequenceDictionary>(levels, lengthLimit + 1)),
      fLengthLimit(lengthLimit) {}

SequentialAssocModel::~SequentialAssocModel() = default;

void SequentialAssocModel::Display(std::ostream& out) const {
    if (fpDictionary == nullptr) return;
    for (int i = 0; i <= fLengthLimit; ++i) fpDictionary->displaySize(i, kDisplayLast, out);
}

Sequence SequentialAssocModel::GetSequence(const std::string& text) {
    Sequence sequence;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        if (text[i] != '(') {
            ++i;
            continue;
        }
        ++i;
        TimedItemSet set;
        while (i < n && text[i] != ')') {
            const char ch = text[i];
            if (std::isdigit(static_cast<unsigned char>(ch))) {
                long long code = 0;
                while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) {
                    // The code stops growing once it is past INT32_MAX, so the long long cannot
                    // overflow, while the rest of the digits are still consumed. 2147483648 is
                    // thus dropped as a whole and its tail does not become another item.
                    if (code <= INT32_MAX) code = code * 10 + (text[i] - '0');
                    ++i;
                }
                if (code <= INT32_MAX) set.AddItem(static_cast<int>(code));
            } else if (ch == '[') {
                std::string time;
                for (++i; i < n && text[i] != ']'; ++i)
                    if (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.') time += text[i];
                // Steps over the "]" if there is one. A time without digits or points leaves the
                // set's time alone.
                if (i < n) ++i;
                if (!time.empty()) set.SetTime(NumericValue(time).GetDouble());
            } else {
                ++i;
            }
        }
        // Steps over the ")" if there is one; a set cut off by the end of the text is still added.
        if (i < n) ++i;
        sequence.AddTimedItemSet(&set);
    }
    return sequence;
}

AkScore::AkStatus SequentialAssocModel::GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool) {
    // Makes the static_cast below valid: a result of another kind is deleted and replaced, and
    // deleting null does nothing.
    if (result == nullptr || result->GetScoreResultType() != ScoreResult::RT_SEQUENTIAL) {
        delete result;
        result = new SequentialResult();
    }
    auto& answerTo = static_cast<SequentialResult&>(*result);

    const ScoreValue* text = Given(record, kSequence);
    const Sequence input = text != nullptr ? GetSequence(text->GetString()) : fEmpty;
    const ScoreValue* type = Given(record, kReturnType);
    // Any other return type, even an unknown one, asks for current items.
    const bool future = type != nullptr && type->GetString() == kFutureItems;
    int maxReturn = kDefaultMaxReturn;
    if (const ScoreValue* v = Given(record, kMaxReturn)) maxReturn = v->GetInt();
    if (maxReturn < 0) maxReturn = kDefaultMaxReturn;
    // The field's presence alone counts; its text is not looked at, unlike that of the other
    // options.
    const bool fromCurrent = record != nullptr && record->Get(kFromCurrent) != nullptr;

    std::vector<SeqConsequentDescriptor> items;
    if (fpDictionary != nullptr) {
        try {
            // The query's status is not passed on.
            if (future) {
                fpDictionary->GetFutureItems(items, &input, maxReturn, !fromCurrent);
            } else {
                fpDictionary->GetCurrentItems(items, &input, maxReturn);
            }
        } catch (const SeqExceptions::DictionaryFailure&) {
            // Drops what the query may have added before it failed.
            items.clear();
        }
    }
    if (auto* held = dynamic_cast<ItemVector*>(answerTo.GetPrediction())) {
        // The held vector object stays in place and only its elements change; the previous ones
        // are freed with items at the end of the call.
        held->GetElements().swap(items);
    } else {
        answerTo.SetPrediction(new ItemVector(std::move(items)));
    }
    answerTo.SetTargetVarName(future ? kFutureItems : kCurrentItems);
    return AkScore::AkStatus();
}

} // namespace AkVelmoraScore_820
