// Association and sequence lattices through the generic score parser: the committed Titanic
// lattice answers a table of baskets and options as the association plug-in answers them
// itself, and the committed sequence lattice predicts every customer prefix as the sequence
// core did on the dictionary that wrote it (rules/seqbase/tests/data/seqbase_predictions.txt).
#include "pmmlscorer/ScoringVarNames.h"
#include "pmmlscorer/ScoringValueRecord.h"
#include "pmmlscorer/ScoringVelmoraParser.h"
#include "pmmlscorer/ScoringVelmoraScorer.h"

#include "scorehub/vocab/AkScoringTags.h"

#include "assoceval/AssociationLatticeModel.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"

#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace lattice_scoring_test {

using namespace AkScoring_820;
using AkCommon_820::IAkScore;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;
using AkXML_820::AkSettings;
using AkXML_820::AkVarList;
namespace Core = AkVelmoraScore_820;

using OptionList = std::vector<std::pair<std::string, std::string>>;

// A file that won't open is a non-fatal failure, because a fatal ASSERT needs a function returning
// void; the caller then goes on with an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Builds a one-entry routing: the element name is both key and value of the nested "names"
// settings, filed under the model library attribute. The variable list goes in empty. Settings,
// list, parser and stream are locals, so callers use the scorer after these are gone. They also
// check the result for null before using it.
std::unique_ptr<IAkScore> Restore(const std::string& document, const char* library) {
    AkSettings settings;
    AkSettings names;
    names.AddNewSetting(library, library, std::string());
    settings.AddNewSetting(AkScoringTags::SCORING_ATT_MODELDLL, names, std::string());
    AkVarList list;
    ScoringVelmoraParser parser;
    std::istringstream in(document);
    return std::unique_ptr<IAkScore>(parser.RestoreScorer(settings, list, in));
}

const std::string kTitanic = std::string(AK_TESTDATA_DIR) + "/pmml/titanic_lattice.xml";
const std::string kSequences = std::string(AK_TESTDATA_DIR) + "/pmml/sequences_lattice.xml";

// Turns a list of numeric codes from the scorer into plain ints. A size of zero or below leaves
// the loop unentered and gives an empty vector.
std::vector<int> Codes(Value list) {
    std::vector<int> codes;
    for (int i = 0; i < list.Size(); ++i) codes.push_back(static_cast<int>(list[i].GetReal()));
    return codes;
}

// Same form for the plug-in's own item set, so antecedents and consequents of both sides can be
// compared with ==. That comparison covers the order of the codes as well as their values.
std::vector<int> Codes(const ASSOC_NAMESPACE_800::ItemSet& set) {
    std::vector<int> codes;
    for (int i = 0; i < set.getSize(); ++i) codes.push_back(set.getItemAt(i));
    return codes;
}

// One lattice document is restored twice, once through the parser and once straight through the
// core's model factory. Both get the same options for every case, and their answers are compared
// with exact equality, without a tolerance.
TEST(LatticeScoring, AssociationLatticeAnswersAsThePlugin) {
    std::unique_ptr<IAkScore> scorer = Restore(ReadFile(kTitanic), "AssociationModelLattice");
    ASSERT_NE(scorer, nullptr);
    EXPECT_EQ(scorer->GetType(), "ASSOCIATION");
    ValueRecord out;
    ASSERT_TRUE(scorer->Scorable(out).IsOK());
    ASSERT_GE(out.IndexOf("assoc-associationrule"), 0);
    ASSERT_GE(out.IndexOf("assoc-consequentdescriptor"), 0);

    // The plug-in itself, on case records holding the same options.
    Core::VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR);
    std::istringstream document(ReadFile(kTitanic));
    std::unique_ptr<Core::ScoreModel> model(
        Core::ModelFactory::MakeModelFromXML(document, {"AssociationModelLattice"}, "UTF-8"));
    ASSERT_NE(model, nullptr);
    // Starts null and is passed by reference to each GetScore call, so one result pointer serves
    // all cases; the test deletes it after the loop.
    Core::ScoreResult* own = nullptr;

    // The order of the cases matters, since "out" is reused throughout: an answer of one kind has
    // to clear the field left by the other kind. Adding a case or moving one may remove such a
    // switch.
    const std::vector<OptionList> cases = {
        {},
        {{"antIn", "1"}},
        {{"antIn", "2,5"}, {"maxNumResult", "3"}},
        {{"antIn", "1,4,9"}},
        {{"antIn", "3"}, {"returnType", "itemSpecials"}, {"minConf", "0.3"}, {"orderBy", "Lift"}},
        {{"antIn", "2,6"}, {"returnType", "itemSpecials"}, {"minSupp", "0.05"}, {"antMaxLen", "-1"}},
        {{"returnType", "rules"}, {"minConf", "0.8"}, {"redundant", "0"}},
        {{"antIn", "1,2,6"}, {"returnType", "rules"}, {"minLift", "1.1"}, {"orderBy", "S"}, {"conMaxLen", "1"}},
        {{"antHas", "4"}, {"returnType", "rules"}, {"minConf", "0.9"}, {"maxConf", "0.5"}, {"maxNumResult", "5"}},
        // A rules answer after items, and items after rules: the field of the other kind is emptied.
        {{"antIn", "7"}},
    };
    // The options are joined into a label for failure messages: the third case reads "antIn=2,5
    // maxNumResult=3 ", and the first, without options, is blank.
    for (const OptionList& options : cases) {
        std::string where;
        for (const auto& [name, value] : options) where += name + "=" + value + " ";
        // Both input records are new for every case, so no option carries over from the case
        // before.
        ScoringValueRecord in(0);
        Core::CaseRecord record;
        for (const auto& [name, value] : options) {
            // Each record gets a StringValue of its own; the two sides do not share one object.
            in.Add(name, new Core::StringValue(value), nullptr);
            record.Add(name, new Core::StringValue(value));
        }
        ASSERT_TRUE(scorer->Score(in, out).IsOK()) << where;
        ASSERT_TRUE(model->GetScore(&record, own, false).IsOK()) << where;
        Value rules = out.Get("assoc-associationrule");
        Value items = out.Get("assoc-consequentdescriptor");
        // The branch follows the type of the plug-in's prediction, not the "returnType" that was
        // asked for. A prediction that is neither rules nor items, or is null, fails at the check
        // in the else branch.
        if (const auto* expected = dynamic_cast<const Core::AssociationModel::RuleVector*>(own->GetPrediction())) {
            const auto& all = expected->GetElements();
            EXPECT_LE(items.Size(), 0) << where;  // no value
            // Fatal on purpose: the loop runs to the scorer's count but indexes the plug-in's
            // vector, and a longer answer would read past its end.
            ASSERT_EQ(rules.Size(), static_cast<int>(all.size())) << where;
            // An empty answer on both sides would compare nothing, so every case has to yield
            // something, even the one whose minConf of 0.9 lies above its maxConf of 0.5.
            ASSERT_FALSE(all.empty()) << where;
            for (int i = 0; i < rules.Size(); ++i) {
                const auto& rule = all[static_cast<size_t>(i)];
                Value& got = rules[i];
                EXPECT_EQ(got[std::string("assoc-support")].GetReal(), rule.getSupport()) << where << i;
                EXPECT_EQ(got[std::string("assoc-confidence")].GetReal(), rule.getConfidence()) << where << i;
                EXPECT_EQ(got[std::string("assoc-lift")].GetReal(), rule.getLift()) << where << i;
                EXPECT_EQ(Codes(got[std::string("assoc-antecedent")]), Codes(rule.getAntecedent())) << where << i;
                EXPECT_EQ(Codes(got[std::string("assoc-consequent")]), Codes(rule.getConsequent())) << where << i;
            }
        } else {
            const auto* held = dynamic_cast<const Core::AssociationModel::ItemVector*>(own->GetPrediction());
            ASSERT_NE(held, nullptr) << where;
            const auto& all = held->GetElements();
            EXPECT_LE(rules.Size(), 0) << where;  // no value
            ASSERT_EQ(items.Size(), static_cast<int>(all.size())) << where;
            ASSERT_FALSE(all.empty()) << where;
            for (int i = 0; i < items.Size(); ++i) {
                const auto& item = all[static_cast<size_t>(i)];
                Value& got = items[i];
                EXPECT_EQ(got[std::string("assoc-item")].GetReal(), item.getItem()) << where << i;
                EXPECT_EQ(got[std::string("assoc-support")].GetReal(), item.getSupport()) << where << i;
                EXPECT_EQ(got[std::string("assoc-confidence")].GetReal(), item.getConfidence()) << where << i;
                EXPECT_EQ(got[std::string("assoc-lift")].GetReal(), item.getLift()) << where << i;
            }
        }
    }
    delete own;
}

// A sequence model's record holds the four text slots under the exported names, in order.
TEST(LatticeScoring, SequenceSlotsCarryTheExportedNames) {
    const std::vector<std::string> sequence(SequenceVarName, SequenceVarName + kSequenceVarNameCount);
    EXPECT_EQ(sequence, (std::vector<std::string>{"sequence", "returnType", "maxReturn", "fromCurrent"}));
    EXPECT_STREQ(SequenceVariableNames::VarValue_CurrentItems, "currentItems");
    EXPECT_STREQ(SequenceVariableNames::VarValue_FutureItems, "futureItems");
    std::unique_ptr<IAkScore> scorer = Restore(ReadFile(kSequences), "SeqAssociationLattice");
    ASSERT_NE(scorer, nullptr);
    ValueRecord out;
    ASSERT_TRUE(scorer->Scorable(out).IsOK());
    // The caller owns the record handed out, hence the unique_ptr.
    std::unique_ptr<ValueRecord> record(scorer->GetValueRecord(0));
    ASSERT_NE(record, nullptr);
    auto* own = dynamic_cast<ScoringValueRecord*>(record.get());
    ASSERT_NE(own, nullptr);
    const std::vector<std::string> names = own->Names(true);
    // Keeps the iterator arithmetic below valid: with fewer names than slots, end() minus four
    // would point before the start.
    ASSERT_GE(names.size(), sequence.size());
    // Compares just the last four names, so other fields may come before the sequence slots.
    EXPECT_EQ(std::vector<std::string>(names.end() - static_cast<long>(sequence.size()), names.end()), sequence);
}

// The predictions file is read in blocks of four lines: an "input" line with customer and
// sequence, then one line each for "current", "future-end" and "future-all". After its kind, a
// line holds groups of four numbers: item, support, confidence and cause.
TEST(LatticeScoring, SequenceLatticePredictsEveryPrefixAsTheCore) {
    std::unique_ptr<IAkScore> scorer = Restore(ReadFile(kSequences), "SeqAssociationLattice");
    ASSERT_NE(scorer, nullptr);
    EXPECT_EQ(scorer->GetType(), "SEQUENTIAL");
    ValueRecord out;
    ASSERT_TRUE(scorer->Scorable(out).IsOK());
    ASSERT_GE(out.IndexOf("sequential-seqconsequentdescriptor"), 0);

    std::ifstream in(std::string(AK_TESTDATA_DIR) + "/../rules/seqbase/tests/data/seqbase_predictions.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int inputs = 0;
    while (std::getline(in, line)) {
        std::istringstream head(line);
        std::string word, text;
        int customer = 0;
        // The customer number is read to get past it to the sequence text and is not used
        // afterwards.
        head >> word >> customer >> text;
        ASSERT_EQ(word, "input");
        // "1,4|2" is the sequence (1 4)(2).
        std::string sequence = "(";
        for (char ch : text) sequence += ch == '|' ? std::string(")(") : ch == ',' ? std::string(" ") : std::string(1, ch);
        sequence += ")";
        for (const char* kind : {"current", "future-end", "future-all"}) {
            // The line is read and its kind checked even for the kind skipped below; otherwise the
            // next read would be one line behind.
            ASSERT_TRUE(std::getline(in, line));
            std::istringstream fields(line);
            fields >> word;
            ASSERT_EQ(word, kind);
            // The scorer's record always holds a "fromCurrent" slot, and the plug-in reads the
            // option by its presence: future items through the parser are those from every
            // point of the sequence.
            if (word == "future-end") continue;
            ValueRecord record;
            record.Add("sequence", Value(sequence));
            record.Add("maxReturn", Value("8"));
            // With "future-end" skipped, the second choice stands for "future-all".
            record.Add("returnType", Value(word == "current" ? "currentItems" : "futureItems"));
            ASSERT_TRUE(scorer->Score(record, out).IsOK()) << sequence;
            Value got = out.Get("sequential-seqconsequentdescriptor");
            int item = 0, n = 0;
            double support = 0, confidence = 0, cause = 0;
            // Ends when no full group of four is left: eight numbers after the kind make two
            // expected predictions. The position in the line is the expected position in the
            // answer.
            while (fields >> item >> support >> confidence >> cause) {
                ASSERT_LT(n, got.Size()) << sequence << " " << kind;
                Value& element = got[n++];
                EXPECT_EQ(element[std::string("sequential-item")].GetReal(), item) << sequence << " " << kind;
                // The expected figures come from decimal text, so they get a small tolerance,
                // while the item code must match exactly.
                EXPECT_NEAR(element[std::string("sequential-support")].GetReal(), support, 1e-12);
                EXPECT_NEAR(element[std::string("sequential-confidence")].GetReal(), confidence, 1e-12);
                EXPECT_NEAR(element[std::string("sequential-cause")].GetReal(), cause, 1e-12);
            }
            // Catches predictions beyond those listed. A line without any needs a size of exactly
            // 0, where the association test accepts any size up to 0.
            EXPECT_EQ(got.Size(), n) << sequence << " " << kind;
        }
        ++inputs;
    }
    // A truncated or empty file would pass the loop with little or nothing compared; at least 1001
    // inputs are required.
    EXPECT_GT(inputs, 1000);
}

}  // namespace lattice_scoring_test
