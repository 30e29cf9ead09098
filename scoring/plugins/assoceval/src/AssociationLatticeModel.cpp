// The association lattice model: one item or rule query per record over the lattice of an
// association lattice document, its options read by name from the record.
#include "assoceval/AssociationLatticeModel.h"

#include "assoceval/AssociationCaseVarName.h"

#include "pmmlcore/DictVar.h"
#include "pmmlcore/ScoreCaseRecord.h"

#include <algorithm>
#include <cctype>

namespace AkVelmoraScore_820 {

using ASSOC_NAMESPACE_800::AssociationRule;
using ASSOC_NAMESPACE_800::ConsequentDescriptor;
using ASSOC_NAMESPACE_800::ItemSet;

namespace {

namespace Names = AssociationCaseVarName;

// Serves both as the default and as the cap: a requested number of results below 1 or above 1000
// becomes 1000, so 0 and 5000 both ask for 1000.
constexpr int kMaxResults = 1000;
constexpr double kDefaultMinConf = 0.0001;
constexpr int kDefaultMaxLen = 10000;
// What a negative maximum length becomes (not the default).
constexpr int kNegativeMaxLen = 1000;
// The type code of the result's target variable.
constexpr int kTargetVarType = 2;

// A null record reads as a record without options, so the readers below fall back to their
// defaults and GetScore needs no null check of its own.
const ScoreValue* Option(const ScoreCaseRecord* record, const char* name) {
    return record != nullptr ? record->Get(name) : nullptr;
}

// The option's text; empty when the record has no such value.
std::string TextOf(const ScoreCaseRecord* record, const char* name) {
    const ScoreValue* v = Option(record, name);
    return v != nullptr ? v->GetString() : std::string();
}

// The fallback stands in only for an absent value. A value that is present but out of range comes
// back as it is, and GetScore brings it into range.
double RealOf(const ScoreCaseRecord* record, const char* name, double fallback) {
    const ScoreValue* v = Option(record, name);
    return v != nullptr ? v->GetDouble() : fallback;
}

int IntOf(const ScoreCaseRecord* record, const char* name, int fallback) {
    const ScoreValue* v = Option(record, name);
    return v != nullptr ? v->GetInt() : fallback;
}

// An option that counts only when its text is not empty.
const ScoreValue* Given(const ScoreCaseRecord* record, const char* name) {
    // For options where an empty text has to mean "no limit given": without this check the number
    // converted from an empty text would replace the default.
    const ScoreValue* v = Option(record, name);
    return v != nullptr && !v->GetString().empty() ? v : nullptr;
}

// The item set of an item-code list option; null when the option is absent or empty.
std::unique_ptr<ItemSet> SetOption(const ScoreCaseRecord* record, const char* name, std::vector<int>& codes) {
    // The caller's buffer is overwritten on each call that finds a text, so GetScore can use one
    // vector for all of its list options. A text that is not empty but holds no number gives an
    // empty set, not null.
    const std::string text = TextOf(record, name);
    if (text.empty()) return nullptr;
    AssociationModel::GetSet(text, codes);
    return std::make_unique<ItemSet>(codes.data(), static_cast<int>(codes.size()));
}

// Stores the answer in the result: the vector held is refilled when it is of the answer's
// kind, else a new vector replaces the prediction.
template <typename Vector, typename T>
void Store(ScoreResult& result, std::vector<T>& answer) {
    // The cast also fails for a null prediction, so a fresh result takes the path below. After the
    // swap the caller's vector holds the elements of the previous answer and has to be cleared
    // before it is used again.
    if (auto* held = dynamic_cast<Vector*>(result.GetPrediction())) {
        held->GetElements().swap(answer);
        return;
    }
    // SetPrediction deletes a prediction of the other kind, for example the item vector left from
    // the record before when this one asks for rules.
    result.SetPrediction(new Vector(std::move(answer)));
}

} // namespace

// The target variable exists from the start, so SetTargetVar only has to rename it for each
// answer.
AssociationResult::AssociationResult()
    : fpTarget(std::make_unique<DictVar>(Names::ReturnType_Items, static_cast<ScoreDictVar::VariableType>(kTargetVarType))) {}

AssociationResult::~AssociationResult() { delete fpPrediction; }

// Takes ownership of the value. Setting the pointer already held must not delete it, or the result
// would keep a dangling pointer.
void AssociationResult::SetPrediction(ScoreValue* value) {
    if (value != fpPrediction) delete fpPrediction;
    fpPrediction = value;
}

void AssociationResult::SetTargetVar(const std::string& name) { fpTarget->SetName(name); }

// A model without a lattice can still be scored: GetScore then gives an empty answer of the kind
// asked for.
AssociationModel::AssociationModel() = default;

AssociationModel::AssociationModel(ASSOC_NAMESPACE_800::HashtablePair** levels, int numberOfSets, int lengthLimit,
                                   bool carma)
    : fpLattice(std::make_unique<ASSOC_NAMESPACE_800::SetDictionary>(levels, numberOfSets, lengthLimit, carma)) {}

AssociationModel::~AssociationModel() = default;

// The stream passed in is not used, since DisplayTables takes none.
void AssociationModel::Display(std::ostream&) const {
    if (fpLattice != nullptr) fpLattice->DisplayTables();
}

// Any character that is not a digit ends a number, so the separators are free: "12, 7 12" gives 7
// and 12. The codes come out ascending and each once, whatever the order in the text.
void AssociationModel::GetSet(const std::string& text, std::vector<int>& codes) {
    codes.clear();
    long long current = 0;
    bool digits = false;
    for (char ch : text) {
        if (std::isdigit(static_cast<unsigned char>(ch))) {
            // Digits stop being added once the value is past INT32_MAX, which keeps the 64-bit
            // value from overflowing however long the number is. Such a number is then dropped
            // whole: "5 99999999999" gives only 5.
            if (current <= INT32_MAX) current = current * 10 + (ch - '0');
            digits = true;
        } else {
            if (digits && current <= INT32_MAX) codes.push_back(static_cast<int>(current));
            current = 0;
            digits = false;
        }
    }
    // A number at the very end of the text has no separator after it to store it in the loop.
    if (digits && current <= INT32_MAX) codes.push_back(static_cast<int>(current));
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
}

// Reads the options, puts each into its range, runs one of three lattice queries and stores the
// answer. The result is in and out: one of the right kind is reused, so a caller can pass the same
// pointer for record after record. The status returned is a default one in every case.
AkScore::AkStatus AssociationModel::GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool) {
    // This check is what makes the static_cast below valid. A result of another kind is deleted
    // and replaced, so the caller must not keep a second pointer to it.
    if (result == nullptr || result->GetScoreResultType() != ScoreResult::RT_ASSOCIATION) {
        delete result;
        result = new AssociationResult();
    }
    auto& answerTo = static_cast<AssociationResult&>(*result);

    std::string returnType = Option(record, Names::VarName_ReturnType) != nullptr
                                 ? TextOf(record, Names::VarName_ReturnType)
                                 : std::string(Names::ReturnType_Items);
    double minSupp = RealOf(record, Names::VarName_MinSupp, 0.0);
    if (minSupp < 0.0 || minSupp > 1.0) minSupp = 0.0;
    int maxResults = IntOf(record, Names::VarName_MaxNumResult, kMaxResults);
    if (maxResults < 1 || maxResults > kMaxResults) maxResults = kMaxResults;
    // An absent antIn stays null, whereas an absent antHas or conHas is passed as the empty set
    // further down.
    std::unique_ptr<ItemSet> antIn = SetOption(record, Names::VarName_antIn, fvCodes);

    const bool rules = returnType == Names::ReturnType_Rules;
    const bool specials = returnType == Names::ReturnType_ItemSpecials;
    // An unknown return type is answered as a plain item query, and the name is changed too
    // because it becomes the name of the target variable.
    if (!rules && !specials) returnType = Names::ReturnType_Items;

    // Refilled in place: the result's vector and this one trade buffers, so that scoring one
    // record after another allocates nothing for the items.
    std::vector<ConsequentDescriptor>& items = fvItems;
    // The vector may still hold elements that the last Store swapped into it.
    items.clear();
    std::vector<AssociationRule> found;
    if (fpLattice != nullptr) {
        AkCommon_820::AkStatus* status = nullptr;
        try {
            if (!rules && !specials) {
                // The plain query takes only antIn and the number of results. The support,
                // confidence, lift and length limits go to the two special queries.
                status = fpLattice->GetItems(antIn.get(), maxResults, items);
            } else {
                double minConf = RealOf(record, Names::VarName_MinConf, kDefaultMinConf);
                if (minConf < 0.0 || minConf > 1.0) minConf = kDefaultMinConf;
                double minLift = RealOf(record, Names::VarName_minLift, 0.0);
                if (minLift < 0.0) minLift = 0.0;
                double maxSupp = 1.0;
                // An absent or empty maximum means no upper limit, so 1.0 stays.
                if (const ScoreValue* v = Given(record, Names::VarName_maxSupp)) maxSupp = v->GetDouble();
                if (maxSupp < 0.0 || maxSupp > 1.0) maxSupp = 1.0;
                double maxConf = 1.0;
                if (const ScoreValue* v = Given(record, Names::VarName_MaxConf)) maxConf = v->GetDouble();
                if (maxConf < 0.0 || maxConf > 1.0) maxConf = 1.0;
                // Crossed limits drop the lower one: a minimum of 0.8 with a maximum of 0.5
                // searches from 0 to 0.5.
                if (minConf > maxConf) minConf = 0.0;
                int antMinLen = IntOf(record, Names::VarName_antMinLen, 0);
                if (antMinLen < 0) antMinLen = 0;
                int antMaxLen = kDefaultMaxLen;
                if (const ScoreValue* v = Given(record, Names::VarName_antMaxLen)) antMaxLen = v->GetInt();
                // An absent limit leaves 10000, a negative one gives 1000, and 0 is kept as it is.
                if (antMaxLen < 0) antMaxLen = kNegativeMaxLen;
                int conMinLen = 1;
                int conMaxLen = kDefaultMaxLen;
                if (rules) {
                    conMinLen = IntOf(record, Names::VarName_conMinLen, 1);
                    if (conMinLen < 1) conMinLen = 1;
                    if (const ScoreValue* v = Given(record, Names::VarName_conMaxLen)) conMaxLen = v->GetInt();
                    // Unlike for the antecedent, 0 is replaced as well, because the least length
                    // of a consequent is 1.
                    if (conMaxLen < 1) conMaxLen = kNegativeMaxLen;
                }
                std::unique_ptr<ItemSet> antHas = SetOption(record, Names::VarName_antHas, fvCodes);
                std::unique_ptr<ItemSet> conIn = SetOption(record, Names::VarName_conIn, fvCodes);
                std::unique_ptr<ItemSet> conHas = rules ? SetOption(record, Names::VarName_conHas, fvCodes) : nullptr;
                bool redundant = true;
                // Redundant answers are kept unless the option is given and converts to 0.
                if (const ScoreValue* v = Given(record, Names::VarName_redundant)) redundant = v->GetInt() != 0;
                char orderBy = Names::OrderBy_C[0];
                const std::string order = TextOf(record, Names::VarName_OrderBy);
                // Only the first character of the text selects the order, and it is passed on
                // without a check.
                if (!order.empty()) orderBy = order[0];
                ItemSet* antHasSet = antHas != nullptr ? antHas.get() : &fEmptySet;
                if (rules) {
                    status = fpLattice->GetRulesSpecial(minConf, maxConf, minSupp, maxSupp, minLift, orderBy, antHasSet,
                                                        antIn.get(), antMinLen, antMaxLen,
                                                        conHas != nullptr ? conHas.get() : &fEmptySet, conIn.get(),
                                                        conMinLen, conMaxLen, maxResults, redundant, found, nullptr);
                } else {
                    status = fpLattice->GetItemsSpecial(minConf, maxConf, minSupp, maxSupp, minLift, orderBy, antHasSet,
                                                        antIn.get(), antMinLen, antMaxLen, conIn.get(), maxResults,
                                                        items, nullptr);
                }
            }
        } catch (const ASSOC_NAMESPACE_800::DictionaryFailure&) {
            // A failed query gives an empty answer, not a partial one. The status is still null
            // then, as the throwing call never assigned it.
            items.clear();
            found.clear();
        }
        // The query's status is not passed on; a status other than OK is the caller's.
        if (status != fpLattice->GetOkStatus()) delete status;
    }
    if (rules) {
        // The local vector takes the elements of the previous answer in the swap and frees them
        // when the method returns.
        Store<RuleVector>(answerTo, found);
    } else {
        Store<ItemVector>(answerTo, items);
    }
    fLastKindRules = rules;
    answerTo.SetTargetVar(returnType);
    return AkScore::AkStatus();
}

} // namespace AkVelmoraScore_820
