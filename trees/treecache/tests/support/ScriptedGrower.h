#ifndef TREECACHE_TESTS_SUPPORT_SCRIPTEDGROWER_H
#define TREECACHE_TESTS_SUPPORT_SCRIPTEDGROWER_H

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "treecache/CacheData.h"
#include "treecache/CommonTreeAlgorithm.h"
#include "treecache/StatNodeImp.h"
#include "treecache/StatPredictor.h"
#include "treecommon/AkVersionImp.h"

// A tree grower whose split search is a script: per node path ("" the root, "0" its first
// child, "1.0" the first child of the second child, ...) the candidate rules, the best first.
// Everything else is what a real grower does: the root reads the learning records into the
// cache, a level is grown by collecting leaves, making their children, routing every cached
// row with Classify, filling the children's views and tables, applying the stop rules and
// growing the children's competitors. Hooks make a chosen call return a code, throw or cancel.
namespace treetest {

using Rules = std::vector<std::shared_ptr<const tree_800::SplitRuleImp>>;

// A rule on an ordered predictor: values <= cut go to child 0 (a competitor found by the
// search, property 1, with its improvement).
std::shared_ptr<const tree_800::SplitRuleImp> Cut(int predictor, double cut, double improvement,
                                                  int missingChild = -1);
// A rule on a nominal predictor: category codes to children.
std::shared_ptr<const tree_800::SplitRuleImp> Cats(int predictor, const std::map<int, int>& map, int children,
                                                   double improvement, int missingChild = -1);

// The path of a node: child positions from the root joined by ".".
std::string PathOf(const tree_800::Node* node);

class ScriptedPredictor : public statcom_800::StatPredictor {
public:
    bool IsValueInRange(double) const override { return true; }
    StatPredictor* ChildClone() const override { return new ScriptedPredictor(); }
    tree_800::SplitRuleImp* GetBestSplit() override { return nullptr; }
    // The categories a nominal predictor lists (none: no list).
    std::vector<double> fValues;
    bool GetNumValues(int* n) const override;
    bool GetValues(double* values, int n) const override;
};

struct Script {
    std::map<std::string, Rules> fRules;
};

class ScriptedNode : public statcom_800::StatNodeImp {
public:
    ScriptedNode(statcom_800::CommonNodeData& data, const Script* script) : StatNodeImp(data), fpScript(script) {}
    ScriptedNode(const ScriptedNode& other) : StatNodeImp(other), fpScript(other.fpScript) {}
    StatNodeImp* ChildClone() const override { return new ScriptedNode(*this); }
    // The script's rules of this node's path, best first, truncated to the maximum.
    int GrowCompetitors(skg_800::Canceler* canceler, AkTree_800::ProgressListener* listener,
                        statcom_800::TreeProgressReport& report, const tree_800::SplitRuleImp* rule) override;

private:
    const Script* fpScript;
};

// A base view of every predictor (with the record id) and one view per ordered predictor,
// sorted by it.
class ScriptedCacheData : public statcom_800::CacheData {
public:
    std::vector<skg_800::ViewTemplate*> CreateViewTemplates(const tree_800::AlgSettings& settings,
                                                            bool forCV) const override;
};

class ScriptedAlgorithm : public statcom_800::CommonTreeAlgorithm {
public:
    enum class Action { kReturn, kThrow, kCancel };
    struct Hook {
        Action fAction;
        long fCode;
    };

    ScriptedAlgorithm() = default;
    ~ScriptedAlgorithm() override = default;

    AkTree_800::AkStatus Init(const tree_800::AlgSettings& settings, RecordSource& learning, RecordSource* test,
                              const AkTree_800::EnvironmentSettings* env) override;
    const AkTree_800::AkVersionImp* GetVersion() const override { return &fVersion; }

    Script& GetScript() { return fScript; }
    // The n-th call (from 1) of "CreateRootImp", "GrowImp" or "GrowImpRule" does the action:
    // kReturn answers the code after its work, kThrow throws before the work, kCancel cancels
    // before the work (which stops at its first check).
    void SetHook(const std::string& call, int n, Action action, long code = 0);
    int GetCalls(const std::string& call) const;
    // The root of the n-th fold tree (from 0) of a cross-validation does the action.
    void SetFoldHook(int fold, Action action, long code = 0) { fFoldHooks[fold] = Hook{action, code}; }
    // Fold trees made so far.
    int GetFolds() const { return fClones; }
    // Cancels through Cancel() once that many rows were routed by a growth step.
    void CancelAfterRows(long rows) { fCancelAfterRows = rows; }
    // Rows routed to children so far (read from any thread).
    long GetRowsRouted() const { return fRowsRouted.load(); }

protected:
    int CreateRootImp() override;
    int GrowImp(statcom_800::StatNodeImp* node, bool flag) override;
    int GrowImp(const tree_800::SplitRuleImp& rule, statcom_800::StatNodeImp* node) override;
    statcom_800::CacheData* CreateCacheData() const override { return new ScriptedCacheData(); }
    // A fold tree replays the same script.
    statcom_800::CommonTreeAlgorithm* EmptyClone() const override;

private:
    // Runs the hook of this call before (cancel) the work; the answer is the hook's code
    // after it, or `result` when no hook is set.
    const Hook* Enter(const std::string& call);
    int Leave(const Hook* hook, int result);
    // Splits the node's cached rows among its children; 1 when cancelled (children removed).
    int SplitNode(statcom_800::StatNodeImp* node);
    void FinishChild(statcom_800::StatNodeImp* child);
    void GivePredictors(statcom_800::StatNodeImp* node, const statcom_800::StatNodeImp* parent);

    Script fScript;
    std::map<std::string, std::map<int, Hook>> fHooks;
    std::map<std::string, int> fCalls;
    std::map<int, Hook> fFoldHooks;
    mutable int fClones = 0;
    long fCancelAfterRows = -1;
    std::atomic<long> fRowsRouted{0};
    AkTree_800::AkVersionImp fVersion{1, 0, 0, 0, "test"};
};

} // namespace treetest

#endif
