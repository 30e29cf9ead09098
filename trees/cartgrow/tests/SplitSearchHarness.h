#ifndef CARTGROW_TESTS_SPLITSEARCHHARNESS_H
#define CARTGROW_TESTS_SPLITSEARCHHARNESS_H

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "QuotedCsv.h"
#include "cartgrow/CatSearch.h"
#include "cartgrow/OrdSearch.h"

namespace carttest {

using statcom_800::StatPredictor;

// A node's records: the target (class code or value) and the predictors by index, each
// nominal (category codes 0, 1, ...) or ordered.
struct Records {
    std::vector<std::string> names;
    std::vector<bool> nominal;
    std::vector<double> target;
    std::vector<std::vector<double>> x;
    // Case weights of the records, empty when every record weighs 1 (the predictors see them;
    // a classification tree's root counts do not).
    std::vector<double> weight;

    int NumPredictors() const { return static_cast<int>(names.size()); }
    int Find(const std::string& name) const {
        const auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? -1 : static_cast<int>(it - names.begin());
    }
};

// The labels of a text column coded 0, 1, ... in the order given, or ascending when none is.
inline std::vector<double> CodeLabels(const quotedcsv::CsvTable& t, int column, std::vector<std::string> levels) {
    if (levels.empty()) {
        for (const auto& row : t.rows) levels.push_back(row[static_cast<std::size_t>(column)].text);
        std::sort(levels.begin(), levels.end());
        levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    }
    std::vector<double> codes;
    for (const auto& row : t.rows) {
        const auto it = std::find(levels.begin(), levels.end(), row[static_cast<std::size_t>(column)].text);
        EXPECT_NE(it, levels.end()) << row[static_cast<std::size_t>(column)].text;
        codes.push_back(static_cast<double>(it - levels.begin()));
    }
    return codes;
}

inline bool IsNumber(const std::string& s) {
    double x = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), x);
    return error == std::errc() && end == s.data() + s.size();
}

// Every column but the target becomes a predictor; text columns are nominal, coded by the
// levels given for them (ascending labels otherwise). A text target is coded ascending.
inline Records LoadCsv(const std::string& path, const std::string& target,
                       const std::map<std::string, std::vector<std::string>>& levels) {
    const quotedcsv::CsvTable t = quotedcsv::ReadCsvFile(path);
    Records r;
    std::vector<std::vector<double>> columns;
    for (std::size_t c = 0; c < t.header.size(); ++c) {
        const bool text = !t.rows.empty() && (t.rows[0][c].quoted || !IsNumber(t.rows[0][c].text));
        std::vector<double> v;
        if (text) {
            const auto it = levels.find(t.header[c]);
            v = CodeLabels(t, static_cast<int>(c), it == levels.end() ? std::vector<std::string>() : it->second);
        } else {
            for (const auto& row : t.rows) v.push_back(quotedcsv::ParseNumber(row[c].text));
        }
        if (t.header[c] == target) {
            r.target = v;
            continue;
        }
        r.names.push_back(t.header[c]);
        r.nominal.push_back(text);
        columns.push_back(v);
    }
    r.x.assign(r.target.size(), std::vector<double>(columns.size()));
    for (std::size_t i = 0; i < r.target.size(); ++i) {
        for (std::size_t p = 0; p < columns.size(); ++p) r.x[i][p] = columns[p][i];
    }
    return r;
}

// The root node of a tree over the records: settings (nominal predictors nominal, the others
// continuous; missing code -1), root counts, an engine for classification or the root's
// regression information, and one view holding the target and every predictor. Drives one
// predictor through its passes as the node growth does: the first pass over the view, then
// the competitor or surrogate pass with the records ascending by the predictor's value for an
// ordered predictor.
class RootNode {
public:
    // priors empty: regression.
    RootNode(const Records& recs, const std::vector<double>& priors, std::unique_ptr<cart_800::ClsEngine> engine = nullptr)
        : fRecs(recs), fPriors(priors), fpEngine(std::move(engine)), fView(Codes(recs), -1, 0) {
        const bool classification = !priors.empty();
        if (classification) {
            fpSettings = std::make_unique<tree_800::CCartSettings>();
        } else {
            fpSettings = std::make_unique<tree_800::RCartSettings>();
        }
        tree_800::CoreSettings& core = fpSettings->GetCoreSettings();
        for (int p = 0; p < recs.NumPredictors(); ++p) {
            tree_800::VariableSettings* s = core.AddPredictorSettings();
            s->SetMissingValueCode(-1);
            s->SetMeasureLevel(recs.nominal[static_cast<std::size_t>(p)] ? global_800::kNominal
                                                                         : global_800::kContinuous);
        }
        if (classification) {
            fRoot.Init(core);
            for (std::size_t i = 0; i < recs.target.size(); ++i) {
                std::vector<double> v{recs.target[i]};
                v.insert(v.end(), recs.x[i].begin(), recs.x[i].end());
                AkTree_800::TRecord<double> rec(v.data(), static_cast<int>(v.size()), false);
                fRoot.Update(rec);
            }
            fRoot.ResizeToFit(static_cast<int>(priors.size()) - 1);
            if (!fpEngine) fpEngine = std::make_unique<cart_800::GiniEngine>();
            fpEngine->SetPriors(fPriors.data(), static_cast<int>(fPriors.size()));
        } else {
            fRegRoot.Init(10, false, false, false, false);
            for (std::size_t i = 0; i < recs.target.size(); ++i) fRegRoot.UpdateStatistics(recs.target[i], 1, WeightOf(i));
        }
    }

    bool IsClassification() const { return !fPriors.empty(); }
    double RootWeight() const {
        return IsClassification() ? static_cast<double>(fRecs.target.size()) : fRegRoot.GetTWeightedCount();
    }
    tree_800::AlgSettings& Settings() { return *fpSettings; }
    // On: nominal predictors made from here on search every partition of their categories.
    void SetExhaustiveSearch(bool on) { fExhaustive = on; }

    // A fresh predictor p of the kind its level and the target call for.
    std::unique_ptr<cart_800::CartPredictor> MakePredictor(int p) {
        std::unique_ptr<cart_800::CartPredictor> pred;
        const bool nominal = fRecs.nominal[static_cast<std::size_t>(p)];
        if (IsClassification()) {
            pred.reset(nominal ? static_cast<cart_800::CartPredictor*>(new cart_800::ClsCatPredictor)
                               : new cart_800::ClsOrdPredictor);
        } else {
            pred.reset(nominal ? static_cast<cart_800::CartPredictor*>(new cart_800::RegCatPredictor(&fRegRoot))
                               : new cart_800::RegOrdPredictor(&fRegRoot));
        }
        pred->SetGlobData(p, fpSettings.get());
        pred->SetMissingValue(-1);
        pred->Init(nullptr);
        pred->SetRootCounts(&fRoot);
        pred->SetComputationEngine(fpEngine.get());
        if (nominal) static_cast<cart_800::CatPredictor*>(pred.get())->SetExhaustiveSearch(fExhaustive);
        return pred;
    }

    // The best competitor split of predictor p (null when none).
    std::unique_ptr<tree_800::SplitRuleImp> Competitor(int p, const tree_800::SplitRuleImp* rule = nullptr) {
        auto pred = MakePredictor(p);
        return Search(*pred, StatPredictor::kUpdate2, rule, false);
    }

    // The best surrogate of predictor p for the primary split (null when none); primaryMissing:
    // the primary leaves some records unplaced.
    std::unique_ptr<tree_800::SplitRuleImp> Surrogate(int p, const tree_800::SplitRuleImp& primary,
                                                      bool primaryMissing = false) {
        auto pred = MakePredictor(p);
        return Surrogate(*pred, primary, primaryMissing);
    }

    // The same on a predictor made by MakePredictor (its counters stay readable).
    std::unique_ptr<tree_800::SplitRuleImp> Surrogate(cart_800::CartPredictor& pred, const tree_800::SplitRuleImp& primary,
                                                      bool primaryMissing = false) {
        if (fRecs.nominal[static_cast<std::size_t>(pred.GetIndex())]) {
            // The first pass of a nominal predictor is its competitor pass.
            Search(pred, StatPredictor::kUpdate2, nullptr, false);
        }
        return Search(pred, StatPredictor::kUpdate4, &primary, primaryMissing);
    }

    // Runs the competitor pass of a predictor made by MakePredictor (its flags stay readable).
    std::unique_ptr<tree_800::SplitRuleImp> Competitor(cart_800::CartPredictor& pred) {
        return Search(pred, StatPredictor::kUpdate2, nullptr, false);
    }

    // The primary's child of record i.
    int ChildOf(const tree_800::SplitRuleImp& primary, std::size_t i) const { return primary.Route(fRecs.x[i].data()); }

    // The records' weights routed by a rule: [child 0, child 1].
    std::vector<double> RoutedWeights(const tree_800::SplitRuleImp& rule) const {
        std::vector<double> w(2, 0.0);
        for (std::size_t i = 0; i < fRecs.x.size(); ++i) {
            const int c = rule.Route(fRecs.x[i].data());
            if (c == 0 || c == 1) w[static_cast<std::size_t>(c)] += 1;
        }
        return w;
    }

private:
    static std::vector<int> Codes(const Records& recs) {
        std::vector<int> c(static_cast<std::size_t>(recs.NumPredictors()) + 1);
        std::iota(c.begin(), c.end(), 0);
        if (!recs.weight.empty()) c.push_back(skg_800::ViewTemplate::kCaseWeight);
        return c;
    }

    double WeightOf(std::size_t i) const { return fRecs.weight.empty() ? 1.0 : fRecs.weight[i]; }

    void Feed(cart_800::CartPredictor& pred, const std::vector<std::size_t>& order,
              const tree_800::SplitRuleImp* primary) {
        skg_800::Observation o(fView);
        for (std::size_t i : order) {
            o.SetTarget(fRecs.target[i]);
            o.SetCaseWeight(WeightOf(i));
            for (int p = 0; p < fRecs.NumPredictors(); ++p) o.SetPredictorByIndex(fRecs.x[i][static_cast<std::size_t>(p)], p);
            pred.Update(o, primary != nullptr ? ChildOf(*primary, i) : 0);
        }
    }

    std::unique_ptr<tree_800::SplitRuleImp> Search(cart_800::CartPredictor& pred, StatPredictor::UpdateFlags mode,
                                                    const tree_800::SplitRuleImp* rule, bool primaryMissing) {
        const int p = pred.GetIndex();
        std::vector<std::size_t> order(fRecs.x.size());
        std::iota(order.begin(), order.end(), 0);
        if (!fRecs.nominal[static_cast<std::size_t>(p)] && !pred.Performed(StatPredictor::kUpdate1)) {
            EXPECT_TRUE(pred.InitializeState(&fView, StatPredictor::kUpdate1, nullptr, false));
            Feed(pred, order, nullptr);
            pred.Compact(&fView);
        }
        if (!fRecs.nominal[static_cast<std::size_t>(p)]) {
            std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                return fRecs.x[a][static_cast<std::size_t>(p)] < fRecs.x[b][static_cast<std::size_t>(p)];
            });
        }
        if (!pred.InitializeState(&fView, mode, rule, primaryMissing)) return nullptr;
        Feed(pred, order, mode == StatPredictor::kUpdate4 ? rule : nullptr);
        std::unique_ptr<tree_800::SplitRuleImp> best(pred.GetBestSplit());
        pred.Compact(&fView);
        return best;
    }

    const Records& fRecs;
    std::vector<double> fPriors;
    std::unique_ptr<cart_800::ClsEngine> fpEngine;
    skg_800::ViewTemplate fView;
    std::unique_ptr<tree_800::AlgSettings> fpSettings;
    cart_800::RootCounts fRoot;
    statcom_800::StatRegInfoImp fRegRoot;
    bool fExhaustive = false;
};

// The whitespace-separated tokens of the lines of a golden file under tests/data.
inline std::vector<std::vector<std::string>> GoldenTokens(const std::string& file) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR "/data/") + file);
    EXPECT_TRUE(in.good()) << file;
    std::vector<std::vector<std::string>> lines;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::vector<std::string> tokens;
        std::string t;
        while (s >> t) tokens.push_back(t);
        if (!tokens.empty()) lines.push_back(tokens);
    }
    return lines;
}

inline double Number(const std::string& s) { return quotedcsv::ParseNumber(s); }

inline double StatisticOf(const tree_800::SplitRuleImp& r, tree_800::StatisticFlag flag) {
    double g = -1;
    r.GetStatistic(flag, &g);
    return g;
}

} // namespace carttest

#endif
