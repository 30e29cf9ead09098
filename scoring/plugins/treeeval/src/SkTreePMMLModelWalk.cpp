// The predicate walk of a PMML tree: encoding the predictors, choosing children by their
// predicates and surrogates, the missing-value and no-true-child strategies, weighted
// confidence, node aggregation, a node's answer with costs, and the Output fields.
#include "treeeval/SkTreePMMLModel.h"

#include "TreeModelParts.h"

#include "treeeval/TreeClsResult.h"
#include "treeeval/TreeRegResult.h"

#include "pmmlcore/CompoundPredicate.h"
#include "pmmlcore/FieldPrecision.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ResultVar.h"
#include "pmmlcore/ScoreEncoder.h"
#include "pmmlcore/ScorePredicate.h"
#include "pmmlcore/ScoreSplitVar.h"
#include "pmmlcore/SharedFieldValues.h"
#include "pmmlcore/SimplePredicate.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace AkVelmoraScore_820 {

namespace {

// The encoded value of a predictor that has none yet, and of a missing categorical predictor.
constexpr double kUnsetCode = -1.0;
// Must differ from kUnsetCode: -1 also stands for a valid category without an encoder, while -2
// marks a categorical value as missing.
constexpr double kMissingCategoryCode = -2.0;

// The number of children whose predicate slot exists.
int PredicateSlots(const TreeNode* node) {
    // Keeps a slot index valid in both lists; 3 predicates with 2 children give 2 slots.
    return std::min(static_cast<int>(node->GetPredicates().size()), node->GetChildCount());
}

// The predicate as a surrogate compound predicate; null when it is not one.
const CompoundPredicate* AsSurrogate(const ScorePredicate* predicate) {
    if (predicate == nullptr || predicate->GetPredType() != ScorePredicate::kCompoundPredicate) return nullptr;
    const auto* compound = dynamic_cast<const CompoundPredicate*>(predicate);
    return compound != nullptr && compound->GetBoolOperator() == ScorePredicate::kSurrogate ? compound : nullptr;
}

// A number that holds no value: NaN is a missing value like the system-missing one.
bool IsNaN(const ScoreValue* value) {
    // The type is tested first so that GetDouble() is read only from a numeric value.
    return value->GetType() == ScoreValue::NUMERIC && std::isnan(value->GetDouble());
}

// Encodes a predictor's value: its category code or number (kUnsetCode for a valid category
// without encoder); false, encoded to be replaced by the missing code of the predictor's kind,
// when it is missing (absent, a missing value of the field, NaN, or no category of it).
bool EncodeValue(const ScoreDictVar& predictor, const ScoreValue* value, double& encoded) {
    // Set before the early returns, so a null or NaN value leaves kUnsetCode in encoded rather
    // than an undefined number.
    encoded = kUnsetCode;
    if (value == nullptr || IsNaN(value)) return false;
    const ScoreEncoder* encoder = predictor.GetEncoder();
    if (encoder != nullptr) encoded = static_cast<double>(encoder->EncodeConst(value));
    if (predictor.GetMLevel() == ScoreDictVar::NOMINAL) {
        // With an encoder, the code -1 means the value is no known category, so it is missing.
        // Without one there is no code to test; the field's own validity check decides, and a
        // valid value keeps the code -1.
        return encoder != nullptr ? !(encoded == kUnsetCode || predictor.IsMissingValue(value))
                                  : predictor.IsValidValue(value);
    }
    if (predictor.IsMissingValue(value)) return false;
    // A float field's number is the single-precision number it holds.
    if (encoder == nullptr || predictor.GetVarType() == ScoreDictVar::kNUMERIC_VAR) {
        // For a numeric field this replaces the encoder's code with the number itself. A
        // non-numeric field that has an encoder keeps its code.
        encoded = AsFieldNumber(predictor, value->GetDouble());
    }
    return true;
}

// Reads a predictor from the records into encoded, as EncodeValue; a missing value is
// replaced by the field's missing-value replacement when it has one.
bool Encode(const ScoreDictVar& predictor, const ScoreValue* replacement, const ScoreCaseRecord* record,
            const ScoreCaseRecord* derived, double& encoded) {
    // The replacement is tried only after the record's value turned out missing. It passes through
    // the same checks, so a replacement that is itself missing still returns false.
    if (EncodeValue(predictor, TreeParts::FindValue(predictor, record, derived), encoded)) return true;
    return replacement != nullptr && EncodeValue(predictor, replacement, encoded);
}

} // namespace

// Fills fEncodedValues, which the predicates, ChooseChild and FlatDescend read instead of the
// record. It has to run for a record before any of them, or they would judge it by the values of
// the previous one.
void SkTreePMMLModel::EncodePredictors(const ScoreCaseRecord* record, const ScoreCaseRecord* derived) {
    SharedFieldValues* shared = fvSharedReads.empty() ? nullptr : GetSharedFieldValues();
    // The shared numbers are used only when they are being shared for this very record; otherwise
    // the model reads its predictors itself.
    const bool sharing = shared != nullptr && shared->IsSharing(record);
    if (sharing) {
        // The ensemble read the plain numbers once for all its members; the rest are this
        // model's own.
        const double* numbers = shared->Values();
        for (const SharedRead& read : fvSharedReads) {
            const double number = numbers[read.position];
            // NaN is how the shared array marks a missing number; the predicates get the
            // system-missing value instead, the same code that a missing number gets below.
            fEncodedValues[read.predictor] = std::isnan(number) ? NumericValue::GetSysmisValue() : number;
        }
    } else {
        // Clears the values of the previous record. The sharing path has no such reset, so
        // fvSharedReads and fvOwnReads must together cover the predictors that the predicates
        // read.
        std::fill(fEncodedValues.begin(), fEncodedValues.end(), kUnsetCode);
    }
    const bool replacing = GetMissingValuePolicy() == kMVPolicyReplace;
    for (size_t i : sharing ? fvOwnReads : fvAllReads) {
        double encoded;
        // Replacements are handed over only under kMVPolicyReplace. The other policies pass null,
        // so a missing value stays missing and gets the code for its kind.
        if (!Encode(*fPredictors[i], replacing ? fvReplacements[i] : nullptr, record, derived, encoded)) {
            encoded = fCategoricalPredictor[i] ? kMissingCategoryCode : NumericValue::GetSysmisValue();
        }
        fEncodedValues[i] = encoded;
    }
}

// Lays the tree under fRoot out in two arrays for FlatDescend, level by level. Each flat node owns
// a run of consecutive entries in fvFlatTests, starting at firstTest and testCount long. A
// testCount of -1 marks a leaf or a node that could not be laid out. The layout copies node
// pointers and tests, so it has to be rebuilt when the tree or the predictors change.
void SkTreePMMLModel::BuildFlatTree() {
    fvFlatNodes.clear();
    fvFlatTests.clear();
    // Leaves both arrays empty, which GetTreeScore takes as the sign to use the ordinary walk from
    // the start.
    if (fRoot == nullptr) return;
    std::vector<FlatTest> tests;
    fvFlatNodes.push_back({fRoot, 0, -1});
    // fvFlatNodes is the output and the work queue at once: children appended in the body are
    // visited by later rounds, so the size is read anew each time. Entries are reached by index
    // because push_back may move them.
    for (size_t n = 0; n < fvFlatNodes.size(); ++n) {
        TreeNode* node = fvFlatNodes[n].node;
        if (node->IsLeaf()) continue;
        // The tests of the children ChooseChild looks at, in its order; it skips a slot without
        // predicate or child, and so do they. Only a node whose every such predicate is a
        // one-range test of one of this model's own predictors at its own position is laid
        // out; ChooseChild answers for it exactly what the first true test answers.
        const std::vector<ScorePredicate*>& predicates = node->GetPredicates();
        const int slots = PredicateSlots(node);
        tests.clear();
        bool flat = true;
        for (int i = 0; flat && i < slots; ++i) {
            const ScorePredicate* predicate = predicates[static_cast<size_t>(i)];
            if (predicate == nullptr || node->GetChildAt(i) == nullptr) continue;
            const auto* simple = predicate->GetPredType() == ScorePredicate::kSimplePredicate
                                     ? dynamic_cast<const SimplePredicate*>(predicate)
                                     : nullptr;
            FlatTest test{};
            // The range check and the comparison of the split variable both matter: an index that
            // fits the array could still belong to another field, and the test would then read the
            // wrong value.
            flat = simple != nullptr && simple->GetEncodedTest(fEncodedValues.size(), test.test) &&
                   fPredictors[static_cast<size_t>(test.test.index)] == simple->GetSplit()->GetSplitVar();
            // For now child holds the position under the node; it becomes an index into
            // fvFlatNodes once the whole node has proved flat.
            test.child = static_cast<size_t>(i);
            if (flat) tests.push_back(test);
        }
        // The node keeps testCount = -1 and its children are not queued, so the fast descent ends
        // here and the ordinary walk takes over. Tests gathered before the failure are dropped
        // with the local list.
        if (!flat) continue;
        fvFlatNodes[n].firstTest = fvFlatTests.size();
        fvFlatNodes[n].testCount = static_cast<int>(tests.size());
        for (FlatTest& test : tests) {
            TreeNode* child = node->GetChildAt(static_cast<int>(test.child));
            // The index is taken just before the child is appended. For a root with two tests the
            // children get 1 and 2; if child 1 also has two tests, these start at firstTest = 2
            // and lead to 3 and 4.
            test.child = fvFlatNodes.size();
            fvFlatNodes.push_back({child, 0, -1});
            fvFlatTests.push_back(test);
        }
    }
}

// Follows the first true test of each laid-out node and returns the node where this ends. That may
// be a leaf, a node that was not laid out or one without a true test, so the caller has to
// continue the walk from it. fvFlatNodes must not be empty, since entry 0 is read at once.
TreeNode* SkTreePMMLModel::FlatDescend() const {
    const double* encoded = fEncodedValues.data();
    const FlatTest* tests = fvFlatTests.data();
    size_t n = 0;
    for (;;) {
        const FlatNode& flat = fvFlatNodes[n];
        if (flat.testCount < 0) return flat.node;
        const FlatTest* test = tests + flat.firstTest;
        const FlatTest* end = test + flat.testCount;
        while (test != end && SimplePredicate::EvaluateEncoded(test->test, encoded) != ScorePredicate::kPredTrue) ++test;
        // No test is true, but whether they were false or unknown is not recorded. ChooseChild
        // evaluates this node again to find out, since the strategies depend on it.
        if (test == end) return flat.node;
        n = test->child;
    }
}

// Picks the child to follow, or -1 when none is chosen. A plainly true predicate comes first, then
// the first one true through a surrogate, then the deeper surrogate chains. surrogateSteps grows
// by at most one per call. unknown tells the caller, after a -1, whether some predicate was left
// undecided.
int SkTreePMMLModel::ChooseChild(const TreeNode* node, int& surrogateSteps, bool& unknown) const {
    const std::vector<ScorePredicate*>& predicates = node->GetPredicates();
    const int slots = PredicateSlots(node);
    int bySurrogate = -1;
    unknown = false;
    for (int i = 0; i < slots; ++i) {
        const ScorePredicate* predicate = predicates[static_cast<size_t>(i)];
        if (predicate == nullptr || node->GetChildAt(i) == nullptr) continue;
        const int answer = predicate->Evaluate(fEncodedValues);
        // Wins even over an earlier slot that held through a surrogate: if child 0 is
        // surrogate-true and child 1 is true, child 1 is returned and no surrogate step is
        // counted. That is why bySurrogate is only remembered until the loop ends.
        if (answer == ScorePredicate::kPredTrue) return i;
        if (answer == ScorePredicate::kPredSurrogateTrue && bySurrogate < 0) bySurrogate = i;
        if (answer == ScorePredicate::kPredUnknown) unknown = true;
    }
    if (bySurrogate >= 0) {
        ++surrogateSteps;
        return bySurrogate;
    }
    // Deeper surrogates: the chains from member d on, depth by depth.
    const CompoundPredicate* first = slots > 0 ? AsSurrogate(predicates[0]) : nullptr;
    // Slot 0 stands for the whole node here: when its predicate is no surrogate compound, no
    // deeper chain is tried for any child, and its member count limits the depth.
    if (first == nullptr) return -1;
    // With a count of 3 the depths 1 and 2 are tried. A whole depth is finished over all slots
    // before the next one starts, so a shallower surrogate of a later child beats a deeper one of
    // an earlier child.
    for (int depth = 1; depth < first->GetCount(); ++depth) {
        for (int i = 0; i < slots; ++i) {
            const CompoundPredicate* chain = AsSurrogate(predicates[static_cast<size_t>(i)]);
            if (chain == nullptr || node->GetChildAt(i) == nullptr) continue;
            const int answer = chain->EvaluateSurrogate(fEncodedValues, depth);
            if (answer == ScorePredicate::kPredTrue) {
                // Unlike the first pass, a true answer also costs a step here, because a surrogate
                // member gave it.
                ++surrogateSteps;
                return i;
            }
            if (answer == ScorePredicate::kPredSurrogateTrue && bySurrogate < 0) bySurrogate = i;
            if (answer == ScorePredicate::kPredUnknown) unknown = true;
        }
        if (bySurrogate >= 0) {
            ++surrogateSteps;
            return bySurrogate;
        }
    }
    return -1;
}

// Encodes the record, descends by predicates and turns the place where the walk stops into an
// answer. A node without a chosen child goes to the missing-value strategy or to NoTrueChild; some
// strategies move on to another child and the loop continues. The two step counters travel along
// so that NodeAnswer can lower the confidence.
AkScore::AkStatus SkTreePMMLModel::GetTreeScore(TreeNode* node, const ScoreCaseRecord* record, ScoreResult*& result,
                                                const ScoreCaseRecord* derived) {
    if (node == nullptr) return NullAnswer(result, true);
    EncodePredictors(record, derived);
    // The flat layout exists only for fRoot, so further trees start the ordinary walk at their own
    // root. The skipped part followed only plainly true tests, so both counters rightly begin at
    // zero.
    if (node == fRoot && !fvFlatNodes.empty()) node = FlatDescend();
    int surrogateSteps = 0;
    int defaultSteps = 0;
    while (!node->IsLeaf()) {
        bool unknown = false;
        const int chosen = ChooseChild(node, surrogateSteps, unknown);
        if (chosen >= 0) {
            node = node->GetChildAt(chosen);
            continue;
        }
        // The missing-value strategy answers for a predicate left unknown by a missing value;
        // children whose predicates are all false are the no-true-child strategy's.
        if (!unknown && fMissingValueStrategy >= kLastPrediction && fMissingValueStrategy <= kNoStrategy) {
            // A strategy outside this range does not come here: its nodes with only false children
            // go to the default case below, like those with unknown ones.
            return NoTrueChild(node, record, result, surrogateSteps, defaultSteps);
        }
        switch (fMissingValueStrategy) {
        case kLastPrediction: return NodeAnswer(node, record, result, surrogateSteps, defaultSteps);
        case kNullPrediction: return NullAnswer(result, true);
        case kDefaultChild: {
            const ScoreNodeStats* stats = node->GetNodeStats();
            TreeNode* next = nullptr;
            for (int i = 0; stats != nullptr && next == nullptr && i < node->GetChildCount(); ++i) {
                TreeNode* child = node->GetChildAt(i);
                const ScoreNodeStats* childStats = child != nullptr ? child->GetNodeStats() : nullptr;
                // The default child is stored as a node ID, not as a position, so the children are
                // searched for it.
                if (childStats != nullptr && childStats->GetNodeID() == stats->GetDefaultChild()) next = child;
            }
            if (next == nullptr) return NoTrueChild(node, record, result, surrogateSteps, defaultSteps);
            // Counted apart from surrogateSteps because NodeAnswer charges fMissingValuePenalty
            // for it instead of kSurrogateFactor.
            ++defaultSteps;
            node = next;
            continue;
        }
        case kWeightedConfidence:
            // The weighted and aggregated answers are built from class statistics, so a regression
            // tree falls back to its no-true-child strategy.
            if (IsClassification()) return WeightedConfidence(node, result);
            return NoTrueChild(node, record, result, surrogateSteps, defaultSteps);
        case kAggregateNodes:
            if (IsClassification()) return AggregateScore(node, result);
            return NoTrueChild(node, record, result, surrogateSteps, defaultSteps);
        case kNoStrategy: return NoTrueChild(node, record, result, surrogateSteps, defaultSteps);
        default: {
            // Null handling comes before the C5 spread and the biggest child, so neither is tried
            // for such a record in a single tree.
            if (fNullHandling && !fMultiTree) return NullAnswer(result, false);
            if (fCFive) {
                AkScore::AkStatus status;
                C5Distribution(node, record, result, true, status, 0);
                return status;
            }
            const ScoreNodeStats* stats = node->GetNodeStats();
            TreeNode* biggest = stats != nullptr ? node->GetChildAt(stats->GetBiggestChild()) : nullptr;
            if (biggest == nullptr) return NoTrueChild(node, record, result, surrogateSteps, defaultSteps);
            // Following the biggest child is charged like a surrogate, as in the old-format walk.
            ++surrogateSteps;
            node = biggest;
            continue;
        }
        }
    }
    return NodeAnswer(node, record, result, surrogateSteps, defaultSteps);
}

// Ends the walk at a node where no child could be followed: with the node's own answer, a null
// answer or, by default, the model's handling of missing values.
AkScore::AkStatus SkTreePMMLModel::NoTrueChild(TreeNode* node, const ScoreCaseRecord* record, ScoreResult*& result,
                                               int surrogateSteps, int defaultSteps) {
    switch (fNoTrueChildStrategy) {
    case kReturnLastPrediction: return NodeAnswer(node, record, result, surrogateSteps, defaultSteps);
    case kReturnNullPrediction: return NullAnswer(result, true);
    default:
        // Node ID and percentages are cleared first, so a result that has been used before keeps
        // no details from an earlier answer.
        if (auto* stats = dynamic_cast<ScoreNodeStats*>(result)) stats->SetNodeID(TreeParts::NoNodeID());
        if (auto* cls = dynamic_cast<TreeClsResult*>(result)) cls->RemoveValuePercent();
        return Traced(HandleMissingValue(result));
    }
}

// Writes the answer of the node where the walk ended. An embedded model replaces it entirely: its
// result is returned as it is, without the step penalties or the Output fields set here.
AkScore::AkStatus SkTreePMMLModel::NodeAnswer(TreeNode* node, const ScoreCaseRecord* record, ScoreResult*& result,
                                              int surrogateSteps, int defaultSteps) {
    if (ScoreModel* embedded = node->GetEmbeddedModel()) return embedded->GetScore(record, result, false);
    if (!IsClassification()) {
        auto* answer = TreeParts::CastTo<TreeRegResult>(result);
        const TreeRegResult* stats = TreeParts::RegStats(node);
        if (answer == nullptr || stats == nullptr) return NullAnswer(result, true);
        answer->SetPrediction(stats->GetPrediction());
        answer->SetStdDev(stats->GetStdDev());
        answer->SetNodeID(stats->GetNodeID());
    } else {
        auto* answer = TreeParts::CastTo<TreeClsResult>(result);
        TreeClsResult* stats = TreeParts::ClsStats(node);
        if (answer == nullptr || stats == nullptr) return NullAnswer(result, true);
        // Cleared before new pairs are added, so percentages of an earlier record do not mix with
        // this one's.
        answer->RemoveValuePercent();
        const double confidence = stats->GetConfidence();
        double scaled = confidence;
        if (confidence == 0.0 && stats->GetTotalRecord() == 0.0) {
            // A node that saw no records has no confidence to report. GetMultiTreeScore recognizes
            // the system-missing value and gives such a tree no vote, whereas a plain 0 would be
            // counted.
            scaled = NumericValue::GetSysmisValue();
        } else if (surrogateSteps > 0 || defaultSteps > 0) {
            // The two penalties multiply. With confidence 0.8, one surrogate step, two default
            // steps and a penalty of 0.5, the result is 0.8 * kSurrogateFactor * 0.25.
            scaled = confidence * std::pow(kSurrogateFactor, surrogateSteps) * std::pow(fMissingValuePenalty, defaultSteps);
        }
        ScoreValue* prediction = stats->GetPrediction();
        if (!fMisclassificationCost.empty()) {
            stats->ComputeAllConfidences();
            const int cheapest = ComputeMisclassificationScore(stats->AllConfidences());
            if (cheapest < 0) return NullAnswer(result, true);
            prediction = fCategories[static_cast<size_t>(cheapest)];
        }
        answer->SetPrediction(prediction);
        answer->SetConfidence(scaled);
        if (!fMultiTree) answer->SetNodeID(stats->GetNodeID());
        if (!fPredictionOnly && !fMultiTree) {
            const std::vector<ScoreClsResult::ValuePercent>& pairs = stats->GetAllValuePercent();
            if (!pairs.empty()) {
                for (const ScoreClsResult::ValuePercent& pair : pairs) answer->AddValuePercent(pair.first, pair.second);
            } else {
                // A node without stored percentages still lists every category, each with a
                // system-missing percentage, so the result has an entry for each class.
                for (ScoreValue* category : fCategories) answer->AddValuePercent(category, NumericValue::GetSysmisValue());
            }
        }
    }
    // Must come last, because the Output fields are derived from the prediction, confidence and
    // percentages written above.
    SetOutputFields(result);
    return AkScore::AkStatus();
}

// Answers from the children that are not ruled out, blending their class percentages by record
// count. It looks one level down only and uses the children's own statistics even when they have
// children in turn; AggregateScore goes to the leaves instead.
AkScore::AkStatus SkTreePMMLModel::WeightedConfidence(const TreeNode* node, ScoreResult* result) {
    auto* answer = dynamic_cast<TreeClsResult*>(result);
    if (answer != nullptr) answer->RemoveValuePercent();
    if (answer == nullptr || fCategories.empty()) return NullAnswer(result, true);
    const TreeClsResult* stats = TreeParts::ClsStats(node);
    const double total = stats != nullptr ? stats->GetTotalRecord() : 0.0;
    std::fill(fvSums.begin(), fvSums.end(), 0.0);
    const std::vector<ScorePredicate*>& predicates = node->GetPredicates();
    for (int i = 0; i < PredicateSlots(node); ++i) {
        const ScorePredicate* predicate = predicates[static_cast<size_t>(i)];
        const TreeClsResult* child = TreeParts::ClsStats(node->GetChildAt(i));
        if (predicate == nullptr || child == nullptr) continue;
        // Only a false predicate excludes a child; an unknown one keeps it in, as it might have
        // held.
        if (predicate->Evaluate(fEncodedValues) == ScorePredicate::kPredFalse) continue;
        const double weight = child->GetTotalRecord() / total;
        for (size_t k = 0; k < fCategories.size(); ++k) {
            // A category the child does not list counts 0.
            const double percent = std::max(child->GetPercent(fCategories[k], k), 0.0);
            // The weight refers to all records of the node, so the sums are not scaled up when a
            // child drops out. With 100 records, children of 30 and 50 in play, one of 20 excluded
            // and percentages 0.8 and 0.4, the class gets 0.24 + 0.20 = 0.44.
            fvSums[k] += percent * weight;
        }
    }
    if (!fPredictionOnly && !fMultiTree) {
        for (size_t k = 0; k < fCategories.size(); ++k) answer->AddValuePercent(fCategories[k], fvSums[k]);
    }
    const int chosen = ChooseCategory(fvSums, 0.0);
    if (chosen < 0) return NullAnswer(result, true);
    answer->SetPrediction(fCategories[static_cast<size_t>(chosen)]);
    answer->SetConfidence(fvSums[static_cast<size_t>(chosen)]);
    // No single node gave this answer, so an ID left in the result must not remain.
    answer->SetNodeID(TreeParts::NoNodeID());
    return AkScore::AkStatus();
}

// Collects the record counts of the leaves the record could still reach below node and answers
// with their class shares. Large leaves therefore weigh more than small ones.
AkScore::AkStatus SkTreePMMLModel::AggregateScore(TreeNode* node, ScoreResult* result) {
    auto* answer = dynamic_cast<TreeClsResult*>(result);
    if (answer != nullptr) answer->RemoveValuePercent();
    if (answer == nullptr || fCategories.empty()) return NullAnswer(result, true);
    std::fill(fvSums.begin(), fvSums.end(), 0.0);
    AggregateNodes(node, 0, fvSums);
    const int chosen = ChooseCategory(fvSums, 0.0);
    if (chosen < 0) return NullAnswer(result, true);
    double all = 0.0;
    for (double sum : fvSums) all += sum;
    // The class probabilities are the summed record counts of the reached leaves over their
    // total; the confidence is the chosen class's.
    if (!fPredictionOnly && !fMultiTree) {
        // Leaves with counts {30, 10} and {5, 15} give sums {35, 25} and a total of 60, so the
        // probabilities are about 0.58 and 0.42.
        for (size_t k = 0; k < fCategories.size(); ++k) answer->AddValuePercent(fCategories[k], fvSums[k] / all);
    }
    answer->SetPrediction(fCategories[static_cast<size_t>(chosen)]);
    answer->SetConfidence(fvSums[static_cast<size_t>(chosen)] / all);
    answer->SetNodeID(TreeParts::NoNodeID());
    return AkScore::AkStatus();
}

// Adds the counts of the reachable leaves below node to sums, which the caller must have zeroed.
// GetLeafNode runs ahead through the nodes whose predicates are clear, and recursion branches only
// where one is undecided.
void SkTreePMMLModel::AggregateNodes(TreeNode* node, int start, std::vector<double>& sums) const {
    if (node == nullptr) return;
    if (node->IsLeaf()) {
        const TreeClsResult* stats = TreeParts::ClsStats(node);
        if (stats == nullptr) return;
        for (size_t k = 0; k < fCategories.size() && k < sums.size(); ++k) {
            // A category the leaf does not list counts 0.
            sums[k] += std::max(stats->GetRecordCount(fCategories[k]), 0.0);
        }
        return;
    }
    const std::vector<ScorePredicate*>& predicates = node->GetPredicates();
    // start is the slot where GetLeafNode met an undecided predicate. The slots before it were
    // false, so they need no second look.
    for (int j = std::max(start, 0); j < PredicateSlots(node); ++j) {
        const ScorePredicate* predicate = predicates[static_cast<size_t>(j)];
        TreeNode* child = node->GetChildAt(j);
        if (predicate == nullptr || child == nullptr) continue;
        if (predicate->Evaluate(fEncodedValues) == ScorePredicate::kPredFalse) continue;
        int index = 0;
        // For a child that is a leaf this returns the child itself with index 0, and the call
        // below adds its counts.
        TreeNode* reached = GetLeafNode(child, index);
        AggregateNodes(reached, index, sums);
    }
}

// Follows true predicates down from node until it meets a leaf, an undecided predicate or a node
// where nothing holds. index is the slot from which AggregateNodes must go on, and it is 0 except
// when an undecided predicate stopped the walk.
TreeNode* SkTreePMMLModel::GetLeafNode(TreeNode* node, int& index) const {
    index = 0;
    while (!node->IsLeaf()) {
        const std::vector<ScorePredicate*>& predicates = node->GetPredicates();
        TreeNode* next = nullptr;
        for (int i = 0; next == nullptr && i < PredicateSlots(node); ++i) {
            const ScorePredicate* predicate = predicates[static_cast<size_t>(i)];
            if (predicate == nullptr) continue;
            const int answer = predicate->Evaluate(fEncodedValues);
            if (answer == ScorePredicate::kPredTrue) {
                next = node->GetChildAt(i);
            } else if (answer != ScorePredicate::kPredFalse) {
                // Stops at the first undecided slot even if a later one is true. With slots false,
                // unknown, true the node is returned with index 1, and AggregateNodes then follows
                // both slot 1 and slot 2.
                index = i;
                return node;
            }
        }
        // When all predicates are false, AggregateNodes finds no child to follow and this branch
        // adds nothing.
        if (next == nullptr) return node;
        node = next;
    }
    return node;
}

// Derives the requested Output fields from a finished answer, so the prediction, confidence and
// percentages must already be in result. A result that is neither of the two tree result types
// gets none.
void SkTreePMMLModel::SetOutputFields(ScoreResult* result) const {
    if (fvOutputFields.empty()) return;
    auto* cls = dynamic_cast<TreeClsResult*>(result);
    auto* reg = dynamic_cast<TreeRegResult*>(result);
    // The cast gives both arms of the conditional one common type; reg may be null, which the next
    // line catches.
    ScoreResultField* fields = cls != nullptr ? static_cast<ScoreResultField*>(cls) : reg;
    if (fields == nullptr) return;
    constexpr double kNotApplicable = -1.0;
    const bool classification = IsClassification();
    for (const OutputField& output : fvOutputFields) {
        const std::string& name = output.field->GetName();
        const ScoreValue* own = output.field->GetDefValue();
        switch (output.feature) {
        case ScoreResultField::RF_PREDICTED_VALUE:
            // Without a prediction the field is left as it was, rather than set to a null value.
            if (result->GetPrediction() != nullptr) fields->SetResultValue(name, result->GetPrediction());
            break;
        case ScoreResultField::RF_PREDICTED_DISPLAY_VALUE:
            if (own != nullptr) {
                // The field's own default value serves as display text; without one the field gets
                // an empty string.
                fields->SetResultValue(name, own);
            } else {
                fields->SetResultValue(name, std::string());
            }
            break;
        case ScoreResultField::RF_PROBABILITY:
            // A field with its own value asks for the probability of that class, otherwise the
            // predicted class is used. With classes yes 0.7 and no 0.3 and yes predicted, a field
            // holding no gets 0.3 and a field without a value gets 0.7. Regression gives -1.
            fields->SetResultValue(name, classification && cls != nullptr
                                             ? cls->GetPercent(own != nullptr ? own : result->GetPrediction())
                                             : kNotApplicable);
            break;
        case ScoreResultField::RF_STANDARD_ERROR:
            // For classification this feature carries the confidence, including any step penalty
            // NodeAnswer applied.
            fields->SetResultValue(name, classification ? result->GetConfidence() : kNotApplicable);
            break;
        case ScoreResultField::RF_STANDARD_DEVIATION:
            // The counterpart of the case above: only a regression result has a standard
            // deviation, so classification gives -1.
            fields->SetResultValue(name, !classification && reg != nullptr ? reg->GetStdDev() : kNotApplicable);
            break;
        // Other features are passed over without an error, and their fields stay unset here.
        default: break;
        }
    }
}

} // namespace AkVelmoraScore_820
