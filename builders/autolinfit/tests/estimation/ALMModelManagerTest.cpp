#include "autolinfit/estimation/ALMModelManager.h"

#include "ALMModelRecords.h"
#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace alm_model_manager_test {

using AkALM_820::ALMANOVA;
using AkALM_820::ALMModelInfo;
using AkALM_820::ALMModelManager;
using almtest::Bits;
using almtest::Record;
using almtest::Text;
namespace C = ALMConst_820;

// How a model is offered to a manager.
enum class Form { kArguments, kRecord };

struct Offer {
    double value;
    const char* effects;
    const char* exclusion;
    Form form;
    int answer; // what AddModel answers
};

// (criterion value, effects) of each model, in index order after Sort.
using Models = std::vector<std::pair<double, std::string>>;

Models Held(ALMModelManager& manager) {
    if (manager.IsTopN())
        manager.Sort();
    Models held;
    for (int i = 0; i < manager.GetNModels(); ++i) {
        const ALMModelInfo* m = manager.GetModelInfo(i);
        held.emplace_back(m->GetCriterionValue(), Text(m->GetEffects()));
    }
    return held;
}

int Add(ALMModelManager& manager, double value, const std::string& effects,
        const std::string& exclusion, Form form) {
    if (form == Form::kArguments)
        return manager.AddModel(Bits(effects), {}, value, 0.5, ALMANOVA(), Bits(exclusion), 0.0);
    ALMModelInfo record = Record(value, effects, exclusion);
    return manager.AddModel(record);
}

// A list-mode manager holding one model per value (effects differ from model to model).
ALMModelManager ListOf(const std::vector<double>& values) {
    ALMModelManager manager;
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::string effects(values.size(), '0');
        effects[i] = '1';
        // The intercept is in; each effect's one parameter is out when the effect is.
        std::string exclusion(values.size() + 1, '1');
        exclusion[0] = '0';
        exclusion[i + 1] = '0';
        manager.AddModel(Bits(effects), {}, values[i], 0.5, ALMANOVA(), Bits(exclusion), 0.0);
    }
    return manager;
}

TEST(ALMModelManagerTest, RecordsAndRanksModelsInEitherMode) {
    const Form A = Form::kArguments;
    const Form R = Form::kRecord;
    struct Case {
        const char* what;
        bool topN;
        C::SelectCriterion criterion;
        int n;
        std::vector<Offer> offers;
        Models held;
        int best;
        const char* probe; // HasModel
        bool found;
    };
    const Case cases[] = {
        {"list: an equal effect set is refused with -1", false, C::kAICC, 0,
         {{3, "10", "001", A, 1}, {2, "01", "010", A, 2}, {1, "10", "001", A, -1}},
         {{3, "10"}, {2, "01"}}, 1, "10", true},
        {"list: an equal effect set is refused with 0 as a record", false, C::kAICC, 0,
         {{3, "10", "001", R, 1}, {1, "10", "001", R, 0}, {2, "11", "000", R, 2}},
         {{3, "10"}, {2, "11"}}, 1, "01", false},
        {"top 3 of 5, 4, 3, 2 ascending", true, C::kAICC, 3,
         {{5, "1000", "00111", A, 1}, {4, "0100", "01011", A, 2}, {3, "0010", "01101", A, 3},
          {2, "0001", "01110", A, 3}},
         {{2, "0001"}, {3, "0010"}, {4, "0100"}}, 0, "1000", false},
        {"equal values ascending: fewer parameters in the model first", true, C::kASE, 2,
         {{1, "11", "000", R, 1}, {1, "10", "001", R, 2}, {1, "01", "010", R, 2}},
         {{1, "10"}, {1, "01"}}, 0, "10", false},
        {"equal values descending: fewer parameters in the model first", true, C::kARS, 2,
         {{1, "11", "000", R, 1}, {1, "10", "001", R, 2}, {1, "01", "010", R, 2}},
         {{1, "10"}, {1, "01"}}, 0, "10", false},
        {"equal values with the argument form, descending", true, C::kARS, 1,
         {{1, "01", "010", A, 1}, {1, "11", "000", A, 1}, {1, "10", "001", A, 1}},
         {{1, "10"}}, 0, "10", false},
        {"a model offered twice as a record is kept once", true, C::kAICC, 3,
         {{2, "10", "001", R, 1}, {1, "10", "001", R, 1}, {3, "01", "010", R, 2}},
         {{2, "10"}, {3, "01"}}, 0, "10", false},
        {"empty top-N manager", true, C::kAICC, 3, {}, {}, -1, "10", false},
        {"empty list", false, C::kAICC, 3, {}, {}, -1, "10", false},
    };
    for (const Case& c : cases) {
        ALMModelManager manager;
        if (c.topN)
            manager.SetForTopNModels(c.criterion, c.n);
        for (const Offer& o : c.offers)
            EXPECT_EQ(Add(manager, o.value, o.effects, o.exclusion, o.form), o.answer)
                << c.what << ": " << o.value << " " << o.effects;
        EXPECT_EQ(Held(manager), c.held) << c.what;
        EXPECT_EQ(manager.SelectBestModel(), c.best) << c.what;
        EXPECT_EQ(manager.HasModel(Bits(c.probe)), c.found) << c.what;
    }
}

TEST(ALMModelManagerTest, ConstructionAndSwitchingChooseNAndTheDirection) {
    struct Case {
        C::SelectCriterion criterion;
        int n;
        int kept;
        bool ascending;
    };
    const Case cases[] = {
        {C::kARS, 0, 10, false}, {C::kAICC, 101, 10, true}, {C::kASE, 1, 1, true},
        {C::kFStats, 100, 100, true}, {C::kARS, -3, 10, false},
    };
    for (const Case& c : cases) {
        ALMModelManager switched;
        switched.SetForTopNModels(c.criterion, c.n);
        const ALMModelManager built(c.criterion, true, c.n);
        for (const ALMModelManager* m : {static_cast<const ALMModelManager*>(&switched), &built}) {
            EXPECT_TRUE(m->IsTopN());
            EXPECT_EQ(m->GetN(), c.kept) << c.n;
            EXPECT_EQ(m->IsAscending(), c.ascending) << c.criterion;
        }
    }
    const ALMModelManager list(C::kARS, false, 7);
    EXPECT_FALSE(list.IsTopN());
    EXPECT_TRUE(list.IsAscending());
    EXPECT_EQ(list.GetN(), 7);
    EXPECT_EQ(ALMModelManager().GetN(), 20);

    // Under kARS with n = 0 the ten largest of twelve values are kept, largest first.
    ALMModelManager ars;
    ars.SetForTopNModels(C::kARS, 0);
    for (int i = 1; i <= 12; ++i) {
        std::string effects(12, '0');
        effects[static_cast<std::size_t>(i - 1)] = '1';
        Add(ars, i, effects, "", Form::kArguments);
    }
    const Models held = Held(ars);
    ASSERT_EQ(held.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(held[static_cast<std::size_t>(i)].first, 12 - i);
}

TEST(ALMModelManagerTest, SwitchingToTopNReoffersTheKeptAndTheListedModels) {
    ALMModelManager manager = ListOf({4, 1, 3, 2});
    manager.SetForTopNModels(C::kAICC, 3);
    EXPECT_EQ(Held(manager), (Models{{1, "0100"}, {2, "0001"}, {3, "0010"}}));
    // The list stays and is still what HasModel searches.
    EXPECT_TRUE(manager.HasModel(Bits("1000")));

    // A second switch offers the old keeper's models and the list's again; a model already
    // kept is not kept twice.
    manager.SetForTopNModels(C::kAICC, 2);
    EXPECT_EQ(Held(manager), (Models{{1, "0100"}, {2, "0001"}}));
}

TEST(ALMModelManagerTest, ListedModelsTakeTheDirectionOfTheKeeper) {
    // Recorded ascending in list mode; equal values must still rank the smaller model first
    // once the keeper descends.
    ALMModelManager manager;
    Add(manager, 1, "11", "000", Form::kRecord);
    Add(manager, 1, "10", "001", Form::kRecord);
    Add(manager, 1, "01", "010", Form::kRecord);
    manager.SetForTopNModels(C::kARS, 2);
    EXPECT_EQ(Held(manager), (Models{{1, "10"}, {1, "01"}}));
    for (int i = 0; i < manager.GetNModels(); ++i)
        EXPECT_FALSE(manager.GetModelInfo(i)->IsAscending());
}

TEST(ALMModelManagerTest, MergeOffersEachOfTheOtherModelsInOrder) {
    ALMModelManager list = ListOf({5, 6});
    ALMModelManager other;
    Add(other, 7, "01", "010", Form::kRecord);  // equal effect set to list's second model
    Add(other, 8, "11", "000", Form::kRecord);
    EXPECT_EQ(list.Merge(other), 2);
    EXPECT_EQ(Held(list), (Models{{5, "10"}, {6, "01"}, {8, "11"}}));

    ALMModelManager top;
    top.SetForTopNModels(C::kAICC, 2);
    Add(top, 3, "10", "001", Form::kRecord);
    ALMModelManager partial;
    partial.SetForTopNModels(C::kAICC, 2);
    Add(partial, 1, "01", "010", Form::kRecord);
    Add(partial, 9, "11", "000", Form::kRecord);
    Add(partial, 2, "10", "001", Form::kRecord);
    EXPECT_EQ(top.Merge(partial), 2);
    // The model of effect set "10" is already kept: the other's better copy is not offered.
    EXPECT_EQ(Held(top), (Models{{1, "01"}, {3, "10"}}));
}

TEST(ALMModelManagerTest, AssignmentCopiesTheKeeperDeeply) {
    ALMModelManager source;
    source.SetForTopNModels(C::kARS, 2);
    Add(source, 1, "10", "001", Form::kRecord);

    ALMModelManager copy = ListOf({4});
    copy = source;
    EXPECT_TRUE(copy.IsTopN());
    EXPECT_FALSE(copy.IsAscending());
    EXPECT_EQ(copy.GetN(), 2);
    Add(copy, 2, "01", "010", Form::kRecord);
    copy.GetModelInfo(0)->SetRSquare(0.25);
    EXPECT_EQ(Held(source), (Models{{1, "10"}}));
    EXPECT_EQ(source.GetModelInfo(0)->GetRSquare(), AkCommon_820::AkMV::kMissing);
    EXPECT_EQ(Held(copy), (Models{{2, "01"}, {1, "10"}}));

    // Assigning a list-mode manager drops the keeper.
    copy = ListOf({4, 5});
    EXPECT_FALSE(copy.IsTopN());
    EXPECT_EQ(Held(copy), (Models{{4, "10"}, {5, "01"}}));
    EXPECT_EQ(copy.GetN(), 20);
}

TEST(ALMModelManagerTest, AccessOutsideTheModelsAnswersNull) {
    ALMModelManager empty;
    EXPECT_EQ(empty.GetLastModel(), nullptr);
    EXPECT_EQ(empty.GetModelInfo(0), nullptr);

    ALMModelManager list = ListOf({3, 1});
    const ALMModelManager& constList = list;
    for (int i : {-1, 2})
        EXPECT_EQ(constList.GetModelInfo(i), nullptr) << i;
    EXPECT_EQ(list.GetLastModel()->GetCriterionValue(), 1);

    ALMModelManager top;
    top.SetForTopNModels(C::kAICC, 3);
    EXPECT_EQ(top.GetLastModel(), nullptr);
    Add(top, 3, "10", "001", Form::kRecord);
    Add(top, 1, "01", "010", Form::kRecord);
    // Below capacity the keeper's storage is the order offered.
    EXPECT_EQ(top.GetLastModel()->GetCriterionValue(), 1);
    for (int i : {-1, 2})
        EXPECT_EQ(top.GetModelInfo(i), nullptr) << i;
}

TEST(ALMModelManagerTest, DisplayShowsTheKeptModelsBestFirstAndKeepsRanking) {
    ALMModelManager manager;
    manager.SetForTopNModels(C::kAICC, 2);
    Add(manager, 0.75, "10", "001", Form::kRecord);
    Add(manager, 0.25, "01", "010", Form::kRecord);
    const std::string text = displaytest::Captured([&] { manager.Display(); });
    displaytest::ExpectInOrder(text, {"Start display of ALMModelManager.", "Criterion value = 0.25",
                                      "Criterion value = 0.75", "End display of ALMModelManager"});
    // The display sorted the keeper; a better model still replaces the worst one.
    Add(manager, 0.5, "11", "000", Form::kRecord);
    EXPECT_EQ(Held(manager), (Models{{0.25, "01"}, {0.5, "11"}}));
}

TEST(ALMModelManagerTest, CanKeepValueTurnsAwayOnlyValuesNoRecordCouldBringIn) {
    // List mode keeps every new effect set whatever its value.
    EXPECT_TRUE(ListOf({1.0, 2.0}).CanKeepValue(1e300));
    // Top-N under AICC (smaller is better) and adjusted R-square (larger is better), full at
    // two models: a value beyond the last kept one is turned away, a tie is not (its record
    // decides), and WouldAdd agrees on the record of a value turned away.
    for (C::SelectCriterion c : {C::kAICC, C::kARS}) {
        ALMModelManager manager(c, true, 2);
        EXPECT_TRUE(manager.CanKeepValue(c == C::kARS ? -1e300 : 1e300));
        manager.AddModel(Bits("100"), {}, 1.0, 0.5, ALMANOVA(), Bits("0011"), 0.0);
        manager.AddModel(Bits("010"), {}, 2.0, 0.5, ALMANOVA(), Bits("0101"), 0.0);
        const double last = c == C::kARS ? 1.0 : 2.0;
        const double worse = c == C::kARS ? 0.5 : 3.0;
        EXPECT_FALSE(manager.CanKeepValue(worse)) << c;
        EXPECT_TRUE(manager.CanKeepValue(last)) << c;
        EXPECT_TRUE(manager.CanKeepValue(1.5)) << c;
        ALMModelInfo record = Record(worse, "001", "0110");
        EXPECT_FALSE(manager.WouldAdd(record)) << c;
    }
}

TEST(ALMModelManagerTest, LastRankedValueAndItsBoundSlots) {
    ALMModelManager manager(C::kAICC, true, 2);
    double last = -7.0;
    // Every value can be kept below capacity, and in list mode.
    EXPECT_FALSE(manager.GetLastRankedValue(last));
    EXPECT_FALSE(ListOf({1.0, 2.0}).GetLastRankedValue(last));
    EXPECT_EQ(last, -7.0);
    manager.AddModel(Bits("100"), {}, 1.0, 0.5, ALMANOVA(), Bits("0011"), 0.0);
    manager.AddModel(Bits("010"), {}, 2.0, 0.5, ALMANOVA(), Bits("0101"), 0.0);
    ASSERT_TRUE(manager.GetLastRankedValue(last));
    EXPECT_EQ(last, 2.0);

    // Slots hold what was stored while the last-ranked value stays; a new one unsets them all.
    EXPECT_EQ(manager.BoundSlot(3, last), ALMModelManager::kBoundUnset);
    manager.BoundSlot(3, last) = 0.25;
    manager.BoundSlot(0, last) = 0.5;
    EXPECT_EQ(manager.BoundSlot(3, last), 0.25);
    EXPECT_EQ(manager.BoundSlot(7, last), ALMModelManager::kBoundUnset); // grown on demand
    EXPECT_EQ(manager.BoundSlot(3, last), 0.25);
    manager.AddModel(Bits("001"), {}, 1.5, 0.5, ALMANOVA(), Bits("0110"), 0.0);
    ASSERT_TRUE(manager.GetLastRankedValue(last));
    EXPECT_EQ(last, 1.5);
    EXPECT_EQ(manager.BoundSlot(3, last), ALMModelManager::kBoundUnset);
    EXPECT_EQ(manager.BoundSlot(0, last), ALMModelManager::kBoundUnset);

    // A sorted keeper keeps every value until the next offer.
    manager.Sort();
    EXPECT_FALSE(manager.GetLastRankedValue(last));
}

}  // namespace alm_model_manager_test
