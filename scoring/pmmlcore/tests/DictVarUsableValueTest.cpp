// DictVar::IsUsableValue, the one-call check the scoring plug-ins use for a plain dictionary
// variable: it must answer exactly "not missing and valid" for every kind of variable and value,
// including the continuous variables without missing values or labels that it decides by the
// value's kind alone.
#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/MissingValueSet.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/Range.h"
#include "pmmlcore/StringValue.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace dict_var_usable_value_test {

using namespace AkVelmoraScore_820;

struct Variable {
    std::string name;
    std::unique_ptr<DictVar> var;
};

std::vector<Variable> Variables() {
    std::vector<Variable> out;
    auto add = [&out](const std::string& name, DictVar* var) { out.push_back({name, std::unique_ptr<DictVar>(var)}); };

    add("plain numeric", new DictVar("x", ScoreDictVar::kNUMERIC_VAR));
    add("plain string", new DictVar("s", ScoreDictVar::STRING_VAR));
    add("plain date-time", new DictVar("d", ScoreDictVar::DATE_TIME_VAR));

    auto* ranged = new DictVar("r", ScoreDictVar::kNUMERIC_VAR);
    auto* missing = new MissingValueSet();
    missing->Add(new Range(90.0, 99.0, true, true));
    ranged->SetMissingValues(missing);
    add("numeric with a missing range", ranged);

    auto* nominal = new DictVar("n", ScoreDictVar::kNUMERIC_VAR);
    nominal->SetMLevel(ScoreDictVar::NOMINAL);
    nominal->AddScoreValueLabel(new NumericValue(1.0), "one");
    nominal->AddScoreValueLabel(new NumericValue(95.0), "ninety-five");
    auto* nominalMissing = new MissingValueSet();
    nominalMissing->Add(new Range(90.0, 99.0, true, true));
    nominal->SetMissingValues(nominalMissing);
    add("numeric nominal, labelled value inside the missing range", nominal);

    auto* labelledContinuous = new DictVar("c", ScoreDictVar::kNUMERIC_VAR);
    labelledContinuous->AddScoreValueLabel(new NumericValue(1.0), "one");
    add("continuous with a label", labelledContinuous);

    auto* textNominal = new DictVar("t", ScoreDictVar::STRING_VAR);
    textNominal->SetMLevel(ScoreDictVar::NOMINAL);
    textNominal->AddScoreValueLabel(new StringValue("a"), "a");
    add("string nominal", textNominal);

    // A type code without a name: only the numeric and date-time types treat the system-missing
    // value as missing.
    add("unnamed type code", new DictVar("o", static_cast<ScoreDictVar::VariableType>(2)));
    return out;
}

TEST(DictVarUsableValue, AnswersNotMissingAndValidForEveryVariableAndValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const NumericValue one(1.0), two(2.0), ninetyFive(95.0), ninetyTwo(92.0), sysmis(NumericValue::gSysmisValue),
        notANumber(nan), infinite(std::numeric_limits<double>::infinity());
    const DateTimeValue date(0.0, ScoreDictVar::DT_DATE_DAYS_SINCE_1970), missingDate;
    const StringValue a("a"), empty(""), digits("1");
    const std::vector<std::pair<const char*, const ScoreValue*>> values = {
        {"null", nullptr},      {"1", &one},           {"2", &two},         {"95", &ninetyFive},
        {"92", &ninetyTwo},     {"sysmis", &sysmis},   {"NaN", &notANumber}, {"inf", &infinite},
        {"date", &date},        {"missing date", &missingDate}, {"text a", &a}, {"empty text", &empty},
        {"text 1", &digits},
    };
    for (const Variable& v : Variables()) {
        for (const auto& [label, value] : values) {
            SCOPED_TRACE(v.name + ", value " + label);
            const bool expected = !v.var->IsMissingValue(value) && v.var->IsValidValue(value);
            EXPECT_EQ(v.var->IsUsableValue(value), expected);
        }
    }
}

TEST(DictVarUsableValue, FollowsMissingValuesAndLabelsSetLater) {
    // The fast path is chosen per call, so a variable that gains a missing range or labels
    // after a first check is judged by them at once.
    DictVar x("x", ScoreDictVar::kNUMERIC_VAR);
    const NumericValue ninetyTwo(92.0), one(1.0);
    EXPECT_TRUE(x.IsUsableValue(&ninetyTwo));
    auto* missing = new MissingValueSet();
    missing->Add(new Range(90.0, 99.0, true, true));
    x.SetMissingValues(missing);
    EXPECT_FALSE(x.IsUsableValue(&ninetyTwo));
    x.SetMLevel(ScoreDictVar::NOMINAL);
    x.AddScoreValueLabel(new NumericValue(2.0), "two");
    EXPECT_FALSE(x.IsUsableValue(&one));
}

}  // namespace dict_var_usable_value_test
