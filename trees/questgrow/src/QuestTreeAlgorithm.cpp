#include "questgrow/QuestTreeAlgorithm.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "treecache/AlgSettingsUtil.h"
#include "treecache/CacheData.h"
#include "treecache/SettingsValidation.h"
#include "treecommon/TreeStatusCodes.h"

namespace quest_800 {

namespace codes = AkTree_800::TreeStatusCodes;
using AkTree_800::AkStatus;
using statcom_800::AlgSettingsUtil;
using statcom_800::StatNodeImp;
using tree_800::kLearningSample;

namespace {

bool Continues(int s) { return s == 0 || s == codes::kGrownWithWarning; }

// Each predictor's place among the view's predictors, as InitializeState finds it; -1 for none.
std::vector<int> PredictorPositions(const skg_800::ViewTemplate& t, int numPredictors) {
    std::vector<int> positions(static_cast<std::size_t>(numPredictors), -1);
    for (int v = 0; v < t.GetNumPredictors(); ++v) {
        const int index = t.GetPredictorPosition(v) - 1;
        if (index >= 0 && index < numPredictors && positions[static_cast<std::size_t>(index)] < 0)
            positions[static_cast<std::size_t>(index)] = v;
    }
    return positions;
}

// The node a record reaches from a node (the dummy child of a node whose split cannot route it);
// with a stop node only records reaching it; null for none. where gets the node the drop stopped
// at when given.
QuestNode* Reached(const tree_800::NodeImp& from, const skg_800::Observation& o, const StatNodeImp* stop,
                   const tree_800::NodeImp** where = nullptr) {
    const tree_800::NodeImp* reached = from.DropObservationThroughTree(o.GetPredictorValues(), stop);
    if (where != nullptr) *where = reached;
    if (reached != nullptr && reached->GetNumChildren() > 0) reached = reached->GetChild(2);
    return const_cast<QuestNode*>(static_cast<const QuestNode*>(reached));
}

bool RootGoesOn(int s) {
    return s == 0 || s == codes::kClassesAdjusted || s == codes::kGrownWithWarning || s == codes::kPriorsAdjusted ||
           s == codes::kRecordsDroppedForWeight;
}
constexpr double kMaxCategoryCode = 65535.0;

} // namespace

QuestTreeAlgorithm::~QuestTreeAlgorithm() = default;

const AkTree_800::AkVersionImp* QuestTreeAlgorithm::GetVersion() const {
    static const AkTree_800::AkVersionImp questVer(0, 3, 0, 411, "Thu Jun 11 22:22:15 2015");
    return &questVer;
}

AkStatus QuestTreeAlgorithm::Init(const tree_800::AlgSettings& settings, RecordSource& learning, RecordSource* test,
                                  const AkTree_800::EnvironmentSettings* env) {
    AkStatus status = CommonTreeAlgorithm::Init(settings, learning, test, env);
    if (!status.IsOK() || status.IsWarning()) return status;
    if (!AlgSettingsUtil::IsForClassificationTree(&settings) || settings.GetCoreSettings().GetCaseWeightFlag())
        return AkStatus(codes::kInvalidArgument, false);
    const auto* quest = dynamic_cast<const tree_800::QuestSettingsImp*>(&settings);
    if (quest == nullptr) return AkStatus(codes::kInvalidArgument, false);
    try {
        GetNodeData().SetSettings(new tree_800::QuestSettingsImp(*quest));
    } catch (...) {
        return AkStatus(codes::kInvalidArgument, false);
    }
    fQuestData.SetMatrixSize(static_cast<std::size_t>(settings.GetCoreSettings().GetNumPredictors()));
    return AkStatus();
}

bool QuestTreeAlgorithm::AcceptRecord(const AkTree_800::TRecord<double>& record, int* code) const {
    const tree_800::AlgSettings& s = *GetNodeData().GetSettings();
    if (!statcom_800::InputRecordValidator::ValidateRecord(s, record)) return false;
    const tree_800::CoreSettings& core = s.GetCoreSettings();
    if (record[0] > kMaxQuestClassCode) {
        *code = codes::kTooManyClasses;
        return false;
    }
    for (int i = 0; i < core.GetNumPredictors(); ++i) {
        const tree_800::VariableSettings* var = core.GetPredictorSettings(i);
        const double v = record[static_cast<std::size_t>(i) + 1];
        if (var->GetMeasureLevel() == global_800::kNominal && v != var->GetMissingValueCode() && v > kMaxCategoryCode)
            return false;
    }
    return true;
}

int QuestTreeAlgorithm::FirstDataPass(QuestNode* root) {
    skg_800::NodeDataSource* source = root->GetDataSource();
    skg_800::NodeDataSource* cv = GetCacheData()->GetCVRootNode();
    RecordSource* records = GetLearningRecords();
    const tree_800::CoreSettings& core = GetNodeData().GetSettings()->GetCoreSettings();
    const int n = core.GetNumPredictors();
    std::vector<char> valid(static_cast<std::size_t>(n), 0);
    std::vector<double> missing(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) missing[static_cast<std::size_t>(i)] = core.GetPredictorSettings(i)->GetMissingValueCode();
    source->OpenIteration(skg_800::kOpenWrite);
    if (cv != nullptr) cv->OpenIteration(skg_800::kOpenWrite);
    // The root's predictors that defer to the columns are updated from the records' values kept
    // here, in the records' order, once the records are read.
    const skg_800::ViewTemplate* t = source->GetNodeDataViews().empty() ? nullptr : &source->GetNodeDataViews()[0]->GetTemplate();
    const std::vector<int> positions = t != nullptr ? PredictorPositions(*t, n) : std::vector<int>();
    bool columns = t != nullptr && std::find(positions.begin(), positions.end(), -1) == positions.end();
    const bool weighted = t != nullptr && t->GetFreqWeightPosition() >= 0;
    std::vector<std::vector<double>> values(columns ? static_cast<std::size_t>(n) : 0);
    fvSurrRows.clear();
    fvTargets.clear();
    fvClassOf.clear();
    fvSurrWeights.clear();
    fNumClassesSeen = 0;
    const std::size_t maxColumnRows = QuestSortedColumns::MaxRows(static_cast<std::size_t>(n));
    if (columns) root->BeginColumnPass(0, *t);
    // Sweeps the values kept so far; the records after them (past the most the columns hold)
    // update the root record by record.
    auto sweepKept = [&]() {
        if (!columns) return;
        QuestSortedColumns kept;
        if (kept.Build(std::move(values))) SweepColumns(kept, {root}, *t, 0, weighted);
        root->EndColumnPass();
        fvSurrRows.clear();
        columns = false;
    };
    int status = 0;
    try {
        while (status == 0 && records->HasMore() == 0) {
            const AkTree_800::TRecord<double>* record = records->Next();
            if (record == nullptr) continue;
            PreprocessRecord(*record);
            if (DropsForWeight(*record)) continue;
            int refused = 0;
            if (!AcceptRecord(*record, &refused)) {
                status = refused;
                continue;
            }
            if (cv != nullptr) cv->AddRecord(*record);
            const skg_800::Observation& o = *source->AddRecord(*record)[0];
            for (int i = 0; i < n; ++i)
                valid[static_cast<std::size_t>(i)] = (*record)[static_cast<std::size_t>(i) + 1] != missing[static_cast<std::size_t>(i)];
            fQuestData.AddRecord(static_cast<std::size_t>(o.GetTarget()), valid, o.GetFreqWeight());
            if (columns && fvTargets.size() + 1 >= maxColumnRows) sweepKept();
            if (columns && &o.GetViewTemplate() == t) {
                int child = -1;
                root->UpdateColumnRecord(o, &child);
                for (int i = 0; i < n; ++i) values[static_cast<std::size_t>(i)].push_back(o.GetPredictorByIndex(positions[static_cast<std::size_t>(i)]));
                SurrRow row;
                row.slot = 0;
                fvSurrRows.push_back(row);
                const double y = o.GetTarget();
                fvTargets.push_back(y);
                const bool cls = IsValidClassCode(y);
                fvClassOf.push_back(cls ? static_cast<std::int32_t>(y) : -1);
                if (cls && static_cast<std::size_t>(y) >= fNumClassesSeen) fNumClassesSeen = static_cast<std::size_t>(y) + 1;
                if (weighted) fvSurrWeights.push_back(o.GetFreqWeight());
            } else {
                root->Update(o);
            }
        }
    } catch (const AkStatus& thrown) {
        status = static_cast<int>(thrown.GetErrorCode());
    }
    sweepKept();
    if (GetTestRecords() == records) SetFlags(kTestRecordsRead);
    source->CloseIteration();
    if (cv != nullptr) cv->CloseIteration();
    if (records->GetFailReason() == 2) return codes::kCancelled;
    if (status != 0) return status;
    return WithDroppedWeightWarning(CheckRoot(root));
}

int QuestTreeAlgorithm::CheckRoot(QuestNode* root) {
    const int critical = CheckRootCriticalStop();
    if (critical != 0) return critical;
    tree_800::AlgSettings* s = GetNodeData().GetSettings();
    const statcom_800::StatClsInfoImp* info = root->GetStatClsInfoImp(kLearningSample);
    const int k = info->GetNumClasses();
    int m = 0;
    std::vector<double> counts(static_cast<std::size_t>(k), 0.0);
    for (int c = 0; c < k; ++c) {
        counts[static_cast<std::size_t>(c)] = info->GetClassCount(c);
        if (counts[static_cast<std::size_t>(c)] >= 1.0) ++m;
    }
    tree_800::CostImp* cost = AlgSettingsUtil::GetCost(s);
    tree_800::PriorsImp* priors = AlgSettingsUtil::GetPriors(s);
    const bool corrected = statcom_800::ValidateTargetClasses(s, k, true) || !statcom_800::ValidateCost(cost, k, true);
    const long r = statcom_800::ValidatePriors(priors, k, m, true, counts.data(), nullptr);
    int result = corrected ? static_cast<int>(codes::kClassesAdjusted) : static_cast<int>(r);
    if (priors != nullptr && priors->GetAltered()) {
        if (priors->ComputeAltered(*cost))
            cost->SetDefault(1, k);
        else
            result = codes::kAlteredPriorsFailed;
    }
    s->GetCoreSettings().GetTargetSettings()->SetNumValues(k);
    return result;
}

int QuestTreeAlgorithm::CreateRootImp() {
    auto* root = new QuestNode(GetNodeData(), &fQuestData);
    SetRoot(root);
    fSortedColumns.Clear();
    fpColumnsSource = nullptr;
    fvStopSerials.clear();
    fRecordFieldsKept = false;
    root->SetDataSource(GetCacheData()->GetRootNode(), true);
    int s = 0;
    if (root->PreparePass(nullptr, QuestNode::kCompetitorPass)) {
        s = FirstDataPass(root);
        if (!RootGoesOn(s)) return s;
        const int r = root->GrowCompetitors(&GetCanceler(), GetProgressListener(), GetProgressReport(), nullptr);
        if (r != 0) s = r;
    }
    if (root->PreparePass(nullptr, QuestNode::kLevenePass)) {
        ColumnDataPass();
        const int r = root->GrowCompetitors(&GetCanceler(), GetProgressListener(), GetProgressReport(), nullptr);
        if (r != 0) s = r;
        if (!RootGoesOn(s)) return s;
    }
    return s;
}

void QuestTreeAlgorithm::RootDataPass(const StatNodeImp* stop) {
    StatNodeImp* root = GetRootImp();
    skg_800::NodeDataSource* source = root->GetDataSource();
    if (source == nullptr || source->GetNodeDataViews().empty()) return;
    skg_800::NodeDataView& view = *source->GetNodeDataViews()[0];
    {
        std::unique_ptr<skg_800::NodeDataViewIterator> it(view.GetObservations());
        while (it->HasMore() == 0) {
            if (GetCanceler().CheckCancel()) break;
            const skg_800::Observation* o = it->Next();
            if (o == nullptr) continue;
            if (QuestNode* reached = Reached(*root, *o, stop)) reached->Update(*o);
        }
    }
    source->CloseFilesIteration(0);
}

void QuestTreeAlgorithm::ColumnDataPass() {
    StatNodeImp* root = GetRootImp();
    skg_800::NodeDataSource* source = root->GetDataSource();
    if (source == nullptr || source->GetNodeDataViews().empty()) return;
    skg_800::NodeDataView& view = *source->GetNodeDataViews()[0];
    const skg_800::ViewTemplate& t = view.GetTemplate();
    const int numPredictors = root->GetNumPredictors();
    if (!fSortedColumns.IsBuilt() || fpColumnsSource != source) {
        const bool built = fSortedColumns.Build(view, PredictorPositions(t, numPredictors));
        source->CloseFilesIteration(0);
        fpColumnsSource = built ? source : nullptr;
        fRecordFieldsKept = false;
        if (!built) {
            RootDataPass(nullptr);
            return;
        }
    }
    const std::size_t n = fSortedColumns.GetNumRows();
    fvSurrRows.assign(n, SurrRow());
    fNumClassesSeen = 0;
    const bool weighted = t.GetFreqWeightPosition() >= 0;
    // Once a pass has read every record of the view, the records' own fields (target and
    // weights) and the columns make each record's row: the passes after it read no view, and a
    // record that stays in a node taking no part in the pass is not read at all. (No pass reads
    // a record's id.)
    std::vector<const double*> sources;
    const bool fromColumns = fRecordFieldsKept && RowSources(t, sources);
    if (!fromColumns) {
        fvTargets.assign(n, 0.0);
        fvClassOf.assign(n, -1);
        if (weighted) fvSurrWeights.assign(n, 0.0);
        fvCaseWeights.assign(t.GetCaseWeightPosition() >= 0 ? n : 0, 0.0);
    }
    fRecordFieldsKept = false;
    // Every node a record reaches takes the next slot; a cancelled pass leaves the rest of the
    // records in none, and the sweeps below count what the records seen until then give.
    std::vector<QuestNode*> slotted;
    std::size_t numClasses = 0;
    // A record starts at the node its last drop stopped at while that node is in the tree: a
    // node's split and surrogates stay as they are once it has children (the merge of the dummy
    // child only routes the records that stopped at it), so the drop from there ends where the
    // drop from the root would. A node removed since, or a record never dropped, starts at the
    // root.
    MarkNodes(t);
    if (fvStopSerials.size() != n) fvStopSerials.assign(n, 0);
    auto startOf = [&](std::size_t i) -> const tree_800::NodeImp* {
        const std::uint32_t serial = i < n ? fvStopSerials[i] : 0;
        if (serial != 0 && serial < fvBySerial.size() && fvBySerial[serial] != nullptr) return fvBySerial[serial];
        return root;
    };
    // The node record i reaches from the node it starts at; null for none.
    auto reach = [&](std::size_t i, const skg_800::Observation& o, const tree_800::NodeImp* from) -> QuestNode* {
        if (from->GetNumChildren() == 0) return const_cast<QuestNode*>(static_cast<const QuestNode*>(from));
        const tree_800::NodeImp* where = nullptr;
        QuestNode* node = Reached(*from, o, nullptr, &where);
        if (i < n) fvStopSerials[i] = static_cast<const QuestNode*>(where)->GetSerial();
        return node;
    };
    // Record i, with its fields kept, in the node it reached.
    auto count = [&](std::size_t i, const skg_800::Observation& o, QuestNode* node) {
        if (fvClassOf[i] >= 0 && static_cast<std::size_t>(fvClassOf[i]) >= fNumClassesSeen)
            fNumClassesSeen = static_cast<std::size_t>(fvClassOf[i]) + 1;
        // A node that takes no part in the pass counts nothing of its records.
        if (fvTakesPart[node->GetSerial()] == 0) return;
        if (node->GetColumnSlot() < 0) {
            node->BeginColumnPass(static_cast<int>(slotted.size()), t);
            slotted.push_back(node);
        }
        int child = -1;
        node->UpdateColumnRecord(o, &child);
        SurrRow& row = fvSurrRows[i];
        row.slot = static_cast<std::uint32_t>(node->GetColumnSlot());
        if (child < 0 || fvClassOf[i] < 0) return;
        row.cls = static_cast<std::uint16_t>(fvClassOf[i]);
        row.child = child == 1 ? 1 : 0;
        if (row.cls >= numClasses) numClasses = std::size_t{row.cls} + 1;
    };
    if (fromColumns) {
        skg_800::Observation o(t);
        double* buffer = o.getBuffer();
        const std::size_t width = sources.size();
        // A column no counting reads is never filled: it holds a NaN, not what the memory held.
        std::fill(buffer, buffer + width, std::numeric_limits<double>::quiet_NaN());
        // A split rule routes by values[p] of the predictor values that follow the target (and
        // id): read here from the columns those values are made from.
        const std::size_t first = t.HasId() ? 2 : 1;
        const std::vector<const double*> values(sources.begin() + static_cast<std::ptrdiff_t>(std::min(first, width)),
                                                sources.end());
        bool complete = true;
        for (std::size_t i = 0; i < n; ++i) {
            if (GetCanceler().CheckCancel()) {
                complete = false;
                break;
            }
            const tree_800::NodeImp* from = startOf(i);
            QuestNode* node = nullptr;
            if (from->GetNumChildren() == 0) {
                node = const_cast<QuestNode*>(static_cast<const QuestNode*>(from));
            } else {
                const tree_800::NodeImp* where = DropRecord(*from, values, i);
                if (where == nullptr) {
                    // A rule of a predictor beyond the row's: the drop of the whole row.
                    for (std::size_t c = 0; c < width; ++c)
                        if (sources[c] != nullptr) buffer[c] = sources[c][i];
                    node = reach(i, o, from);
                } else {
                    fvStopSerials[i] = static_cast<const QuestNode*>(where)->GetSerial();
                    node = const_cast<QuestNode*>(static_cast<const QuestNode*>(
                        where->GetNumChildren() > 0 ? where->GetChild(2) : where));
                }
            }
            if (node == nullptr) continue;
            // Only the columns the node's counting reads are made.
            if (fvTakesPart[node->GetSerial()] != 0)
                for (int c : fvRowColumns[node->GetSerial()]) buffer[c] = sources[static_cast<std::size_t>(c)][i];
            count(i, o, node);
        }
        fRecordFieldsKept = complete;
    } else {
        std::unique_ptr<skg_800::NodeDataViewIterator> it(view.GetObservations());
        std::size_t seen = 0;
        bool complete = true;
        bool beyond = false;  // a record beyond the columns' rows
        for (std::size_t i = 0; it->HasMore() == 0; ++i) {
            if (GetCanceler().CheckCancel()) {
                complete = false;
                break;
            }
            const skg_800::Observation* o = it->Next();
            if (o == nullptr) {
                complete = false;
                continue;
            }
            if (i < n) {
                ++seen;
                const double y = o->GetTarget();
                fvTargets[i] = y;
                fvClassOf[i] = IsValidClassCode(y) ? static_cast<std::int32_t>(y) : -1;
                if (weighted) fvSurrWeights[i] = o->GetFreqWeight();
                if (!fvCaseWeights.empty()) fvCaseWeights[i] = o->GetCaseWeight();
            }
            QuestNode* node = reach(i, *o, startOf(i));
            if (node == nullptr) continue;
            if (i >= n) {
                beyond = true;
                node->Update(*o);
                continue;
            }
            count(i, *o, node);
        }
        fRecordFieldsKept = complete && seen == n && !beyond;
    }
    source->CloseFilesIteration(0);
    SweepColumns(fSortedColumns, slotted, t, numClasses, weighted);
    for (QuestNode* node : slotted) node->EndColumnPass();
}

bool QuestTreeAlgorithm::RowSources(const skg_800::ViewTemplate& t, std::vector<const double*>& sources) const {
    const std::size_t n = fSortedColumns.GetNumRows();
    const std::size_t width = static_cast<std::size_t>(t.GetNumColumns());
    sources.assign(width, nullptr);
    auto take = [&](int column, const std::vector<double>& values) {
        if (column < 0) return true;
        if (static_cast<std::size_t>(column) >= width || values.size() != n || sources[static_cast<std::size_t>(column)] != nullptr)
            return false;
        sources[static_cast<std::size_t>(column)] = values.data();
        return true;
    };
    if (fvTargets.size() != n || !take(t.GetTargetPosition(), fvTargets) ||
        !take(t.GetFreqWeightPosition(), fvSurrWeights) || !take(t.GetCaseWeightPosition(), fvCaseWeights))
        return false;
    // Each predictor's column holds the values of the view's first predictor of its code: only
    // a view whose predictors are each the first of their code is made from the columns.
    const int numPredictors = GetRootImp()->GetNumPredictors();
    const std::vector<int> positions = PredictorPositions(t, numPredictors);
    for (int v = 0; v < t.GetNumPredictors(); ++v) {
        const int p = t.GetPredictorPosition(v) - 1;
        const std::size_t column = static_cast<std::size_t>(t.GetPredictorLocalIndex(v));
        if (p < 0 || p >= numPredictors || positions[static_cast<std::size_t>(p)] != v || column >= width ||
            sources[column] != nullptr)
            return false;
        sources[column] = fSortedColumns.GetValues(p);
        if (sources[column] == nullptr) return false;
    }
    for (std::size_t c = 0; c < width; ++c)
        if (sources[c] == nullptr && static_cast<int>(c) != t.GetIDPosition()) return false;
    return true;
}

void QuestTreeAlgorithm::MarkNodes(const skg_800::ViewTemplate& t) {
    fvBySerial.assign(fNextSerial, nullptr);
    fvTakesPart.assign(fNextSerial, 0);
    // Parents come before their children.
    tree_800::PrefixNodeIterator it(GetRootImp());
    while (const tree_800::Node* visited = it.Next()) {
        auto* node = const_cast<QuestNode*>(static_cast<const QuestNode*>(visited));
        // Where the node sits: its parent's serial and its place among the parent's children.
        // A node moved since it took its serial (siblings reordered) is reached by other records
        // than the ones that stopped in it, and so is every node below it: they take new serials,
        // and their records start at the root.
        const auto* parent = static_cast<const QuestNode*>(node->GetParent());
        NodePlace place;
        if (parent != nullptr) {
            place.parent = parent->GetSerial();
            while (place.child < parent->GetNumChildren() && parent->GetChild(place.child) != node) ++place.child;
        }
        if (node->GetSerial() == 0 || fvPlaces[node->GetSerial()].parent != place.parent ||
            fvPlaces[node->GetSerial()].child != place.child) {
            node->SetSerial(fNextSerial++);
            fvBySerial.push_back(nullptr);
            fvTakesPart.push_back(0);
            fvPlaces.push_back(place);
        }
        fvBySerial[node->GetSerial()] = node;
        fvTakesPart[node->GetSerial()] = node->TakesPart(t) ? 1 : 0;
    }
    fvRowColumns.resize(fNextSerial);
    for (std::uint32_t serial = 1; serial < fNextSerial; ++serial) {
        std::vector<int>& columns = fvRowColumns[serial];
        columns.clear();
        QuestNode* node = fvBySerial[serial];
        if (node == nullptr || fvTakesPart[serial] == 0) continue;
        // What a node's counting of a record reads of its row (UpdateColumnRecord): the target
        // and weights for the node table, the primary split's predictor for the child, and
        // the predictor of each predictor the record is handed to.
        for (int c : {t.GetTargetPosition(), t.GetFreqWeightPosition(), t.GetCaseWeightPosition()})
            if (c >= 0) columns.push_back(c);
        const int first = t.HasId() ? 2 : 1;
        if (node->GetNumCompetitors() > 0) {
            const int p = node->GetCompetitorImp(0)->GetPredictorIndex();
            if (p >= 0 && first + p < t.GetNumColumns()) columns.push_back(first + p);
        }
        for (statcom_800::StatPredictor* p : node->GetPredictors()) {
            if (!p->IsRegisteredWithTemplate(&t) || static_cast<QuestPredictor*>(p)->DefersToColumns()) continue;
            const int v = p->GetViewPosition();
            if (v >= 0 && v < t.GetNumPredictors()) columns.push_back(t.GetPredictorLocalIndex(v));
        }
    }
}

const tree_800::NodeImp* QuestTreeAlgorithm::DropRecord(const tree_800::NodeImp& from,
                                                        const std::vector<const double*>& values, std::size_t i) {
    // As NodeImp::DropObservationThroughTree and Classify: the primary split, then the
    // surrogates in turn, then the default child.
    const std::size_t numValues = values.size();
    auto route = [&](const tree_800::SplitRuleImp& rule, int* child) {
        const int p = rule.GetPredictorIndex();
        if (p < 0 || static_cast<std::size_t>(p) >= numValues) return false;
        *child = rule.RouteOne(values[static_cast<std::size_t>(p)][i]);
        return true;
    };
    const tree_800::NodeImp* node = &from;
    while (node->GetNumChildren() > 0) {
        if (node->GetNumCompetitors() == 0) break;
        const tree_800::SplitRuleImp& primary = *node->GetCompetitorImp(0);
        int child = -1;
        if (!route(primary, &child)) return nullptr;
        for (unsigned s = 0; child < 0 && s < node->GetNumSurrogates(); ++s)
            if (!route(*node->GetSurrogateImp(s), &child)) return nullptr;
        if (child < 0) {
            const int fallback = primary.GetDefaultChild();
            child = fallback >= 0 && static_cast<unsigned>(fallback) < node->GetNumChildren() ? fallback : -1;
        }
        if (child < 0 || static_cast<unsigned>(child) >= node->GetNumChildren()) break;
        node = node->GetChild(static_cast<unsigned>(child));
    }
    return node;
}

void QuestTreeAlgorithm::SweepColumns(QuestSortedColumns& columns, const std::vector<QuestNode*>& slotted,
                                      const skg_800::ViewTemplate& t, std::size_t numClasses, bool weighted) {
    if (slotted.empty()) return;
    const int numPredictors = slotted[0]->GetNumPredictors();
    const double* weights = weighted ? fvSurrWeights.data() : nullptr;
    std::vector<SurrDataStore*> stores(slotted.size());
    std::vector<NomSweep> nominal(slotted.size());
    std::vector<char> missingSeen;
    // The ordered predictors wait for a group to fill (as many as fit the flat table), then are
    // swept together; each node's statistics of a predictor still see its records in order.
    const std::size_t tableRow = std::max<std::size_t>(1, slotted.size() * fNumClassesSeen);
    const std::size_t groupSize = std::max<std::size_t>(1, std::min(kOrdGroup, kMaxFlatSums / tableRow));
    std::vector<OrdColumn> group;
    std::vector<std::vector<char>> groupMissing;
    std::vector<std::uint32_t> slotOf;  // by record: its slot, made for the first nominal sweep
    auto sweepGroup = [&]() {
        if (group.empty()) return;
        SweepOrdered(group, weights, groupMissing);
        for (std::size_t g = 0; g < group.size(); ++g)
            for (std::size_t s = 0; s < slotted.size(); ++s)
                if (groupMissing[g][s] != 0)
                    slotted[s]->GetPredictor(group[g].predictor)->AddState(statcom_800::StatPredictor::kHasMissing);
        group.clear();
    };
    for (int p = 0; p < numPredictors; ++p) {
        bool anyStore = false;
        bool anyStats = false;
        bool anyNominal = false;
        OrdColumn ordered;
        ordered.predictor = p;
        ordered.sweeps.assign(slotted.size(), OrdSweep());
        for (std::size_t s = 0; s < slotted.size(); ++s) {
            QuestPredictor* predictor = slotted[s]->GetQuestPredictor(p);
            stores[s] = nullptr;
            nominal[s] = NomSweep();
            // As Update, only a predictor registered with the records' view counts them (or
            // marks a missing value).
            if (!predictor->IsRegisteredWithTemplate(&t)) continue;
            stores[s] = predictor->GetDeferredStore();
            anyStore = anyStore || stores[s] != nullptr;
            if (auto* ord = dynamic_cast<QuestOrdPredictor*>(predictor)) {
                OrdSweep& sweep = ordered.sweeps[s];
                sweep.stats = ord->GetDeferredStats(&sweep.levene, &sweep.ordinal);
                sweep.missing = ord->GetMissingValue();
                anyStats = anyStats || sweep.stats != nullptr;
            } else if (auto* nom = dynamic_cast<QuestNomPredictor*>(predictor)) {
                if (nom->DefersStats()) {
                    nominal[s].predictor = nom;
                    nominal[s].missing = nom->GetMissingValue();
                    anyNominal = true;
                }
            }
        }
        if (anyStore) {
            columns.Sort(p);
            columns.CountCells(p, fvSurrRows.data(), weights, slotted[0]->GetPredictor(p)->GetMissingValue(),
                               numClasses, stores, missingSeen);
            for (std::size_t s = 0; s < slotted.size(); ++s)
                if (missingSeen[s] != 0) slotted[s]->GetPredictor(p)->AddState(statcom_800::StatPredictor::kHasMissing);
        }
        if (anyStats) {
            ordered.x = columns.GetValues(p);
            group.push_back(std::move(ordered));
            if (group.size() >= groupSize) sweepGroup();
        }
        if (anyNominal) {
            if (slotOf.size() != fvSurrRows.size()) {
                slotOf.resize(fvSurrRows.size());
                for (std::size_t i = 0; i < slotOf.size(); ++i) slotOf[i] = fvSurrRows[i].slot;
            }
            SweepNominal(columns.GetValues(p), weights, slotOf, nominal);
        }
    }
    sweepGroup();
}

void QuestTreeAlgorithm::SweepNominal(const double* x, const double* weights, const std::vector<std::uint32_t>& slotOf,
                                      const std::vector<NomSweep>& sweeps) const {
    // Nodes whose statistics are empty and whose records are whole codes are counted by code in
    // tables and handed over at the end; the others go record by record.
    const std::size_t slots = sweeps.size();
    std::vector<double> missing(slots, 0.0);
    std::vector<char> included(slots, 0);
    for (std::size_t s = 0; s < slots; ++s) {
        if (sweeps[s].predictor == nullptr || !sweeps[s].predictor->IsEmpty()) continue;
        included[s] = 1;
        missing[s] = sweeps[s].missing;
    }
    std::vector<char> byRecord;
    std::vector<NominalCounts> counts;
    CountNominalColumn(slotOf.data(), fvTargets.data(), x, weights, slotOf.size(), missing, included, byRecord, counts);
    bool anyByRecord = false;
    for (std::size_t s = 0; s < slots; ++s)
        if (sweeps[s].predictor != nullptr && (included[s] == 0 || byRecord[s] != 0)) anyByRecord = true;
    for (std::size_t i = 0; anyByRecord && i < fvSurrRows.size(); ++i) {
        const std::uint32_t slot = fvSurrRows[i].slot;
        if (slot >= slots || sweeps[slot].predictor == nullptr || (included[slot] != 0 && byRecord[slot] == 0)) continue;
        sweeps[slot].predictor->UpdateFromColumn(fvTargets[i], x[i], weights != nullptr ? weights[i] : 1.0,
                                                 x[i] == sweeps[slot].missing);
    }
    for (std::size_t s = 0; s < slots; ++s)
        if (included[s] != 0 && byRecord[s] == 0) sweeps[s].predictor->SetFromColumnCounts(counts[s]);
}

void QuestTreeAlgorithm::SweepOrdered(const std::vector<OrdColumn>& group, const double* weights,
                                      std::vector<std::vector<char>>& missingSeen) {
    // Each node's statistics see its records in the records' order, as record by record. A
    // continuous predictor's ANOVA sums of a pass that began empty are counted in one flat
    // table of every predictor of the group, slot and class (a few cache lines for every node)
    // and set at the end; the others are updated record by record, predictor by predictor.
    const std::size_t numColumns = group.size();
    const std::size_t slots = numColumns > 0 ? group[0].sweeps.size() : 0;
    const std::size_t k = fNumClassesSeen;
    const std::size_t cells = numColumns * slots;
    const bool flat = k > 0 && cells * k <= kMaxFlatSums;
    const std::size_t n = fvSurrRows.size();
    missingSeen.resize(numColumns);
    for (std::vector<char>& seen : missingSeen) seen.assign(slots, 0);
    fvSums.assign(flat ? cells * k : 0, AnovaSums());
    fvSumsSeen.assign(flat ? cells * k : 0, 0);
    fvRanges.assign(2 * cells, 0.0);
    // How predictor g counts slot s, at g * slots + s: not at all, in the table or record by record.
    enum : char { kNone = 0, kInTable = 1, kByRecord = 2 };
    std::vector<char> how(cells, kNone);
    std::vector<double> missing(cells, 0.0);
    bool anyTable = false;
    for (std::size_t g = 0; g < numColumns; ++g) {
        bool anyByRecord = false;
        for (std::size_t s = 0; s < slots; ++s) {
            const OrdSweep& sweep = group[g].sweeps[s];
            if (sweep.stats == nullptr) continue;
            const std::size_t at = g * slots + s;
            missing[at] = sweep.missing;
            if (flat && !sweep.levene && !sweep.ordinal && sweep.stats->IsEmpty()) {
                how[at] = kInTable;
                anyTable = true;
                fvRanges[2 * at] = sweep.stats->GetPredStats()->fMinimum;
                fvRanges[2 * at + 1] = sweep.stats->GetPredStats()->fMaximum;
            } else {
                how[at] = kByRecord;
                anyByRecord = true;
            }
        }
        if (!anyByRecord) continue;
        const double* x = group[g].x;
        const char* howOf = how.data() + g * slots;
        const double* missingOf = missing.data() + g * slots;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t slot = fvSurrRows[i].slot;
            if (slot >= slots || howOf[slot] != kByRecord) continue;
            const double v = x[i];
            if (v == missingOf[slot]) {
                missingSeen[g][slot] = 1;
                continue;
            }
            const double w = weights != nullptr ? weights[i] : 1.0;
            const OrdSweep& sweep = group[g].sweeps[slot];
            if (sweep.levene)
                sweep.stats->UpdateLevineFStats(fvTargets[i], v, w);
            else
                sweep.stats->UpdateANOVAFStats(fvTargets[i], v, w, sweep.ordinal);
        }
    }
    if (!anyTable) return;
    const double* xs[kOrdGroup] = {};
    const std::size_t together = std::min(numColumns, kOrdGroup);
    for (std::size_t g = 0; g < together; ++g) xs[g] = group[g].x;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t slot = fvSurrRows[i].slot;
        if (slot >= slots) continue;
        const std::int32_t c = fvClassOf[i];
        const double w = weights != nullptr ? weights[i] : 1.0;
        for (std::size_t g = 0; g < together; ++g) {
            const std::size_t at = g * slots + slot;
            if (how[at] != kInTable) continue;
            const double v = xs[g][i];
            if (v == missing[at]) {
                missingSeen[g][slot] = 1;
                continue;
            }
            // As UpdateANOVAFStats: a record without a class counts nowhere.
            if (c < 0) continue;
            double& low = fvRanges[2 * at];
            double& high = fvRanges[2 * at + 1];
            if (v < low) low = v;
            if (v > high) high = v;
            const std::size_t cell = at * k + static_cast<std::size_t>(c);
            fvSumsSeen[cell] = 1;
            AnovaSums& sums = fvSums[cell];
            AddAnovaRecord(sums.weight, sums.mean, sums.square, v, w);
        }
    }
    for (std::size_t at = 0; at < cells; ++at)
        if (how[at] == kInTable)
            group[at / slots].sweeps[at % slots].stats->SetAnovaSums(fvSums.data() + at * k, fvSumsSeen.data() + at * k, k,
                                                                     fvRanges[2 * at], fvRanges[2 * at + 1]);
}

int QuestTreeAlgorithm::GrowImp(StatNodeImp* node, bool all) {
    std::vector<StatNodeImp*> leaves;
    AddLeafNodes(node, &leaves, all);
    if (leaves.empty()) return codes::kNothingGrown;
    int s = 0;
    if (AlgSettingsUtil::GetMaxNumSurrogates(GetNodeData().GetSettings()) >= 1) {
        s = GrowSurrogates(leaves);
        if (!Continues(s)) return s;
    }
    CreateChildrenNodes(leaves);
    for (int reason = QuestNode::kCompetitorPass; reason <= QuestNode::kLevenePass; ++reason) {
        bool needed = false;
        for (StatNodeImp* leaf : leaves)
            for (unsigned c = 0; c < leaf->GetNumChildren(); ++c)
                if (static_cast<QuestNode*>(leaf->GetStatChild(static_cast<int>(c)))
                        ->PreparePass(nullptr, static_cast<QuestNode::DataPassReason>(reason)))
                    needed = true;
        if (needed) s = GrowChildrenCompetitors(leaves, all);
    }
    return s;
}

int QuestTreeAlgorithm::GrowSurrogates(const std::vector<StatNodeImp*>& leaves) {
    bool needed = false;
    for (StatNodeImp* leaf : leaves)
        if (static_cast<QuestNode*>(leaf)->PreparePass(nullptr, QuestNode::kSurrogatePass)) needed = true;
    if (!needed) return 0;
    ColumnDataPass();
    int r = 0;
    for (StatNodeImp* leaf : leaves) {
        r = static_cast<QuestNode*>(leaf)->GrowSurrogates(&GetCanceler(), GetProgressListener(), GetProgressReport());
        if (r == codes::kCancelled) RemoveBranch(leaf);
    }
    return r;
}

int QuestTreeAlgorithm::GrowChildrenCompetitors(const std::vector<StatNodeImp*>& leaves, bool all) {
    ColumnDataPass();
    // A pass cut short by a cancellation leaves the children's counts partial: nothing may be
    // decided on them (the child-size rules would remove the children as if too small).
    if (GetCanceler().GetState() != skg_800::Canceler::kRunning) {
        for (StatNodeImp* leaf : leaves)
            if (leaf->GetNumChildren() > 0) leaf->RemoveChildren(true);
        return codes::kCancelled;
    }
    if (leaves.empty()) return codes::kNothingGrown;
    int status = 0;
    std::size_t removed = 0;
    for (StatNodeImp* leaf : leaves) {
        auto* node = static_cast<QuestNode*>(leaf);
        if (node->GetNumChildren() == 0) {
            ++removed;
            continue;
        }
        node->ComputeDumbRule();
        const int fired = node->CheckChildSizeStopRules();
        if (!all && fired != 0) {
            node->RemoveChildren(true);
            ++removed;
            continue;
        }
        for (unsigned c = 0; c < node->GetNumChildren(); ++c) {
            status = node->GetStatChild(static_cast<int>(c))
                         ->GrowCompetitors(&GetCanceler(), GetProgressListener(), GetProgressReport(), nullptr);
            if (status == codes::kCancelled) {
                node->RemoveChildren(true);
                break;
            }
            if (GetProgressListener() != nullptr) {
                GetProgressReport().IncreaseNumberOfNodes();
                GetProgressListener()->Progress(&GetProgressReport());
            }
        }
    }
    if (status != 0) return status;
    return removed == leaves.size() ? static_cast<int>(codes::kNothingGrown) : 0;
}

int QuestTreeAlgorithm::GrowImp(const tree_800::SplitRuleImp& rule, StatNodeImp* node) {
    auto* quest = static_cast<QuestNode*>(node);
    if (tree_800::SplitRuleImp* match = node->FindMatchingCompetitor(rule)) {
        node->AddCompetitor(match, true);
        return GrowImp(node, true);
    }
    if (rule.GetNumChildren() > 0) {
        tree_800::SplitRuleImp* copy = rule.Clone();
        copy->SetProperty(tree_800::kRuleCustom, true);
        node->AddCompetitor(copy, true);
        return GrowImp(node, true);
    }
    int s = 0;
    for (int reason = QuestNode::kCompetitorPass; reason <= QuestNode::kLevenePass && Continues(s); ++reason) {
        if (quest->PreparePass(&rule, static_cast<QuestNode::DataPassReason>(reason))) {
            RootDataPass(node);
            s = quest->GrowCompetitors(&GetCanceler(), GetProgressListener(), GetProgressReport(), &rule);
        }
    }
    if (s == codes::kGrownWithWarning) {
        const int r = GrowImp(node, true);
        return r != 0 ? r : static_cast<int>(codes::kGrownWithWarning);
    }
    if (s != 0) return s;
    return GrowImp(node, true);
}

tree_800::CoreSettings* AlgorithmFactory::CreateCoreSettings() { return new tree_800::CoreSettings(); }

tree_800::AlgSettings* AlgorithmFactory::CreateAlgSettings(const tree_800::CoreSettings& core) {
    if (core.GetCaseWeightFlag() || core.GetNumPredictors() <= 0 ||
        core.GetTargetSettings()->GetMeasureLevel() != global_800::kNominal)
        return nullptr;
    auto* s = new tree_800::QuestSettingsImp();
    s->SetCoreSettings(core);
    return s;
}

statcom_800::CommonTreeAlgorithm* AlgorithmFactory::CreateTree(
    const tree_800::AlgSettings& settings, AkTree_800::AIterator<AkTree_800::TRecord<double>>& records,
    AkTree_800::AIterator<AkTree_800::TRecord<double>>* testRecords, const AkTree_800::EnvironmentSettings* env) {
    auto tree = std::make_unique<QuestTreeAlgorithm>();
    const AkStatus status = tree->Init(settings, records, testRecords, env);
    if (status.IsError()) return nullptr;
    return tree.release();
}

} // namespace quest_800
