#ifndef ENSEMBLESCORER_SCORINGMININGSCORER_H
#define ENSEMBLESCORER_SCORINGMININGSCORER_H

#include "scorehub/scorer/ScoringBaseScorer.h"
#include "scorehub/vocab/AkScoringConst.h"

#include "statbase/core/AkStatus.h"
#include "statbase/core/Value.h"
#include "statbase/core/ValueRecord.h"

#include <iosfwd>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace AkScoring_820 {

class ScoringPredicate;

/// The scorer of a segmented ensemble: one scorer and one predicate per segment (built by the
/// ensemble score parser), optionally a reference model's scorer. A record is scored by every
/// segment whose predicate is true, and the results are combined by the multiple-model method.
/// On request each segment's and the reference model's results are written beside the combined
/// one, keyed by model identifiers. Owns every document, scorer and predicate it is given.
class ScoringMiningScorer : public ScoringBaseScorer {
public:
    /// The caller's settings (read at every call for the three output switches; must outlive the
    /// scorer) and a copy of the variable list, whose target is the ensemble's target.
    ScoringMiningScorer(AkXML_820::AkSettings& settings, AkXML_820::AkVarList& varList);
    ~ScoringMiningScorer() override;

    /// True when at least one segment scorer is held.
    bool IsReady() override;
    /// Scores the segments whose predicates hold and combines them. 260033 without a target,
    /// 260084 when nothing is scored or the method gives no result for the target's kind.
    AkCommon_820::AkStatus Score(const AkCommon_820::ValueRecord& input, AkCommon_820::ValueRecord& output) override;
    /// Declares "prediction" and, by the target's kind, "probability", "confidence",
    /// "probcategory" or "stddev"; as maps by model identifier when "isBaseModels" or
    /// "isReferenceModel" is on. 260033 without a target.
    AkCommon_820::AkStatus Scorable(AkCommon_820::ValueRecord& output) override;
    /// The first segment scorer's type when ready, else "UNKNOWN".
    std::string GetType() override;
    /// Takes a new variable list; the target and its categories are worked out again.
    void SetVarList(const AkXML_820::AkVarList& variables) override;

    /// Marks a document whose MiningModel has Output fields, derived fields of its own or a
    /// rescaling Target: the combination here cannot answer them, the scoring core can.
    void SetNeedsScoringCore(bool needs) { fNeedsScoringCore = needs; }
    bool NeedsScoringCore() const { return fNeedsScoringCore; }
    void SetTransDict(bool has) { fHasTransDict = has; }
    bool HasTransDict() const { return fHasTransDict; }
    void SetMultiModelMethod(AkScoringConst::MultipleModelMethod method) { fMethod = method; }
    AkScoringConst::MultipleModelMethod GetMultiModelMethod() const { return fMethod; }

    /// Takes the document of one segment model and its element name; answers its index.
    int AddBaseModel(std::stringstream* stream, const std::string& name);
    const std::vector<std::stringstream*>& GetBaseModels() const { return fvBaseModels; }
    const std::vector<std::string>& GetBaseModelNames() const { return fvBaseModelNames; }
    /// Grow the list to index + 1 entries (empty identifier, weight 0), then set the entry.
    void SetBaseModelID(int index, const std::string& id);
    void SetBaseModelWeight(int index, double weight);
    const std::vector<std::string>& GetBaseModelIDs() const { return fvBaseModelIDs; }
    const std::vector<double>& GetBaseModelWeights() const { return fvBaseModelWeights; }

    /// Takes the reference model's document, deleting one held before.
    void SetRefModel(std::stringstream* stream);
    std::stringstream* GetRefModel() const { return fpRefModel; }
    void SetRefModelName(const std::string& name) { fRefModelName = name; }
    const std::string& GetRefModelName() const { return fRefModelName; }
    void SetMiningModelID(const std::string& id) { fMiningModelID = id; }
    const std::string& GetMiningModelID() const { return fMiningModelID; }
    void SetRefModelID(const std::string& id) { fRefModelID = id; }
    const std::string& GetRefModelID() const { return fRefModelID; }
    void SetActiveModelID(const std::string& id) { fActiveModelID = id; }
    const std::string& GetActiveModelID() const { return fActiveModelID; }
    void SetVersion(const std::string& version) { fVersion = version; }
    const std::string& GetVersion() const { return fVersion; }

    /// Takes the segment scorers (one per base model, same order) while none are held.
    void SetScorer(const std::vector<AkCommon_820::IAkScore*>& scorers);
    const std::vector<AkCommon_820::IAkScore*>& GetScorer() const { return fvScorers; }
    int GetBaseModelSize() const { return static_cast<int>(fvScorers.size()); }
    /// Takes the reference model's scorer.
    void SetRefScorer(AkCommon_820::IAkScore* scorer);
    AkCommon_820::IAkScore* GetRefScorer() const { return fpRefScorer; }
    /// Takes one predicate document; answers its index.
    int AddPredicateStream(std::stringstream* stream);
    const std::vector<std::stringstream*>& GetPredicateStreams() const { return fvPredicateStreams; }
    /// Takes the predicates (predicate i belongs to scorer i; null never holds) while none are held.
    void SetPredicates(const std::vector<ScoringPredicate*>& predicates);
    const std::vector<ScoringPredicate*>& GetPredicates() const { return fvPredicates; }

    /// Marks the ensemble as a random forest when the text, in lower case, holds both "random"
    /// and "forest"; never cleared.
    void CheckRandomForest(const std::string& text);
    bool IsRandomForest() const { return fRandomForest; }

    /// Creates an empty entry in `v` for the ensemble identifier, each base model identifier and
    /// the reference identifier, as asked.
    void AddOutputResult(AkCommon_820::Value& v, bool ensemble, bool base, bool reference) const;

private:
    struct Switches {
        bool ensemble = true;
        bool base = false;
        bool reference = false;
    };
    /// What one scored segment contributes to the combination.
    struct SegmentResult {
        int index = 0;
        double weight = 0.0;
        AkCommon_820::Value prediction;
        AkCommon_820::Value stddev;
        double probability = 0.0;
        double confidence = 0.0;
        int predicted = -1;                ///< the category the prediction equals, -1 for none
        bool predictedProbMissing = false; ///< no probability for the category it predicts
        std::vector<double> probs;         ///< by category, absent or missing as 0
        AkCommon_820::Value entries[5];    ///< the working record's five entries (base output)
    };

    Switches ReadSwitches() const;
    const AkXML_820::IAkVariable* TargetVar() const;
    void PrepareCategories(const AkXML_820::IAkVariable* target);
    void PrepareWorkRecord(AkCommon_820::ValueRecord& record, bool continuous) const;
    void KeepSegment(SegmentResult& result, const AkCommon_820::ValueRecord& work, bool continuous, bool keepEntries);
    bool CombineCategorical(int& winner);
    bool CombineContinuous(double& combined, bool& hasStdDev, AkCommon_820::Value& stddev);
    void WriteEntry(AkCommon_820::ValueRecord& output, const char* name, const std::string& id, bool keyed,
                    const AkCommon_820::Value& value) const;

    bool fHasTransDict = false;
    bool fNeedsScoringCore = false;
    AkScoringConst::MultipleModelMethod fMethod = AkScoringConst::kMethodNone;
    std::vector<std::stringstream*> fvBaseModels;
    std::vector<std::string> fvBaseModelNames;
    std::vector<std::string> fvBaseModelIDs;
    std::vector<double> fvBaseModelWeights;
    std::stringstream* fpRefModel = nullptr;
    std::string fRefModelName;
    std::string fMiningModelID;
    std::string fRefModelID;
    std::string fActiveModelID;
    std::string fVersion;
    std::vector<AkCommon_820::IAkScore*> fvScorers;
    AkCommon_820::IAkScore* fpRefScorer = nullptr;
    std::vector<std::stringstream*> fvPredicateStreams;
    std::vector<ScoringPredicate*> fvPredicates;
    bool fRandomForest = false;

    // Worked out at the first call and kept: the target's categories and their texts, the
    // working records the segments and the reference model score into (their values cleared,
    // names kept, before each use), and room for the scored segments' results.
    bool fPrepared = false;
    std::vector<AkCommon_820::Value> fvCategories;
    std::vector<std::string> fvCategoryTexts;
    AkCommon_820::ValueRecord fWork;
    AkCommon_820::ValueRecord fRefWork;
    std::vector<SegmentResult> fvResults;
    int fScored = 0;
    std::vector<double> fvCombined;
    std::vector<std::pair<double, double>> fvSorted;
    std::vector<double> fvColumn;
    const AkXML_820::IAkVariable* fpTarget = nullptr;
};

} // namespace AkScoring_820

#endif
