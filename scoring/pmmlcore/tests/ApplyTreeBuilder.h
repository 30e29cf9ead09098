#ifndef PMMLCORE_TESTS_APPLYTREEBUILDER_H
#define PMMLCORE_TESTS_APPLYTREEBUILDER_H

// Apply trees built as the translator builds them: every node with its own identifier,
// arguments in order. Nodes are owned by their parent; the root goes to a derived field.
#include "pmmlcore/ApplyNodeStats.h"
#include "pmmlcore/FunctionTreeImp.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace applytree {

using AkVelmoraScore_820::ApplyNodeStats;
using AkVelmoraScore_820::FunctionTree;
using AkVelmoraScore_820::FunctionTreeImp;
using AkVelmoraScore_820::ScoreValue;
using TF = AkVelmoraScore_820::TransformFunctionCodes;

inline std::string NextId() {
    static int count = 0;
    return "n" + std::to_string(++count);
}

inline FunctionTree* Node(bool allowsChildren, ApplyNodeStats stats) {
    auto* node = new FunctionTreeImp(allowsChildren);
    stats.SetNodeID(NextId());
    node->SetNodeStats(stats);
    return node;
}

// An Apply node of function f over children, with the node's replacement for a missing result
// and its arrays (those of "imputeCatFieldMissingAgainstConTarget").
inline FunctionTree* Apply(TF::TransformFunction f, std::initializer_list<FunctionTree*> children,
                           ScoreValue* mapMissingTo = nullptr, const std::vector<std::vector<double>>& arrays = {}) {
    ApplyNodeStats stats;
    stats.SetTransformFunction(f);
    stats.SetRecodeMissValueTo(mapMissingTo);
    for (const auto& array : arrays) stats.AddArray(array);
    FunctionTree* node = Node(true, stats);
    for (FunctionTree* child : children) node->Add(child);
    return node;
}

// A field reference with its replacement for a missing field value.
inline FunctionTree* Field(const std::string& name, ScoreValue* fieldrefMapMissingTo = nullptr) {
    ApplyNodeStats stats;
    stats.SetParameterName(name);
    stats.SetFieldrefRecodeMissValueTo(fieldrefMapMissingTo);
    return Node(false, stats);
}

// A constant; the node takes the value over.
inline FunctionTree* Const(ScoreValue* value) {
    ApplyNodeStats stats;
    stats.SetConstNode(true);
    stats.SetValue(value);
    return Node(false, stats);
}

inline FunctionTree* Num(double x) { return Const(new AkVelmoraScore_820::NumericValue(x)); }
inline FunctionTree* Str(const std::string& text) { return Const(new AkVelmoraScore_820::StringValue(text)); }

} // namespace applytree

#endif
