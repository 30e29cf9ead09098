#ifndef CLUSTEREVAL_TESTS_CLUSTERTESTMODELS_H
#define CLUSTEREVAL_TESTS_CLUSTERTESTMODELS_H

// Builders of small clustering models for the tests: dictionary variables, the cluster-ID target
// variable, the encodings the translator derives from the value labels, normalisations from
// LinearNorm points, and the set-up calls in the translator's order (dictionaries, field names,
// SetupCVL, target, centres, normalisation, encodings).

#include "clustereval/ClusteringModel.h"
#include "clustereval/ClusteringResult.h"

#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/NumericCategoryKey.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/ValueLabelSet.h"
#include "pmmlcore/ValueLbl.h"
#include "pmmlcore/VlmException.h"
#include "pmmlcore/VarStats.h"

#include <string>
#include <utility>
#include <vector>

namespace clustertest {

using namespace AkVelmoraScore_820;

constexpr double kSysmis = NumericValue::gSysmisValue;
constexpr const char* kClusterField = "cluster";

inline DictVar* Continuous(const std::string& name, VarStats* stats = nullptr) {
    auto* var = new DictVar(name, ScoreDictVar::kNUMERIC_VAR);
    if (stats != nullptr) var->SetVarStats(stats);
    return var;
}

// A categorical field with the categories in that order: texts, or numbers written as texts.
inline DictVar* Categorical(const std::string& name, const std::vector<std::string>& categories, bool text = true,
                            bool flag = false) {
    auto* var = new DictVar(name, text ? ScoreDictVar::STRING_VAR : ScoreDictVar::kNUMERIC_VAR);
    var->SetMLevel(ScoreDictVar::NOMINAL);
    for (const std::string& c : categories) {
        ScoreValue* value = text ? static_cast<ScoreValue*>(new StringValue(c)) : new NumericValue(c);
        var->AddScoreValueLabel(value, c);
    }
    if (flag) var->SetFlagVariable(true);
    return var;
}

// The cluster-ID variable the translator adds: a text field labelled c0, c1, ...
inline DictVar* ClusterIdVar(int clusters) {
    auto* var = new DictVar(kClusterField, ScoreDictVar::STRING_VAR);
    for (int k = 0; k < clusters; ++k) var->AddScoreValueLabel(new StringValue(std::to_string(k)), "c" + std::to_string(k));
    return var;
}

// The slopes and intercepts of the segments between LinearNorm points (orig, norm).
struct Norm {
    std::vector<double> slopes, intercepts, breakPoints;
};
inline Norm NormOf(const std::vector<std::pair<double, double>>& points) {
    Norm n;
    for (size_t k = 0; k < points.size(); ++k) {
        n.breakPoints.push_back(points[k].first);
        if (k + 1 == points.size()) break;
        const double o0 = points[k].first, o1 = points[k + 1].first;
        const double n0 = points[k].second, n1 = points[k + 1].second;
        if (o1 == o0) {
            n.slopes.push_back(1.0);
            n.intercepts.push_back(0.0);
        } else {
            n.slopes.push_back((n1 - n0) / (o1 - o0));
            n.intercepts.push_back((n0 * o1 - n1 * o0) / (o1 - o0));
        }
    }
    return n;
}

inline void SetNorms(ClusteringModel& model, const std::vector<Norm>& norms,
                     const ClusteringModel::OutlierMethods& outliers) {
    std::vector<std::vector<double>> s, i, b;
    for (const Norm& n : norms) {
        s.push_back(n.slopes);
        i.push_back(n.intercepts);
        b.push_back(n.breakPoints);
    }
    model.SetNormInfo(s, i, b, outliers);
}

// Gives model a data dictionary of vars plus the cluster-ID variable, the field names of vars,
// SetupCVL, the target and the encodings of the categorical fields (each label's value text to
// its position), as the translator does.
template <typename Model>
void Configure(Model& model, const std::vector<DictVar*>& vars, int clusters) {
    auto* data = new BaseDictionary();
    std::vector<std::string> names;
    ClusteringModel::EncodingMap encodings;
    ClusteringModel::StringCategories strings;
    for (DictVar* var : vars) {
        data->AddVar(var->GetName(), var);
        names.push_back(var->GetName());
    }
    DictVar* target = ClusterIdVar(clusters);
    data->AddVar(kClusterField, target);
    model.SetScoreDictionary(data);
    for (DictVar* var : vars) {
        model.SetVarRole(var->GetName(), ScoreModel::kRolePredictor);
        if (var->GetMLevel() == ScoreDictVar::CONTINUOUS || var->GetValueLabels() == nullptr) continue;
        int position = 0;
        for (const ScoreValueLabel* label : var->GetValueLabels()->GetAllValueLabels()) {
            encodings[var->GetName()][CategoryKey(*label->GetValue())] = position++;
        }
        if (var->IsString()) strings[var->GetName()] = var->GetValueLabels();
    }
    model.SetVarRole(kClusterField, ScoreModel::kRoleTarget);
    model.SetFieldNames(names);
    model.SetupCVL();
    model.SetTargetVar(target);
    model.SetEncodingMap(encodings);
    model.SetStringVarCategories(strings);
}

inline std::vector<std::vector<double>> ZeroCentres(int clusters, int length) {
    return std::vector<std::vector<double>>(static_cast<size_t>(clusters), std::vector<double>(static_cast<size_t>(length), 0.0));
}

// A record of named numbers (kSysmis for a system-missing one).
inline CaseRecord Numbers(const std::vector<std::pair<std::string, double>>& values) {
    CaseRecord record;
    for (const auto& v : values) record.Add(v.first, new NumericValue(v.second));
    return record;
}

} // namespace clustertest

#endif
