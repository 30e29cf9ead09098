#ifndef TREECACHE_TREEDUMP_H
#define TREECACHE_TREEDUMP_H

#include <ostream>

#include "treesettings/NodeImp.h"
#include "treesettings/SplitRuleImp.h"
#include "treesettings/TreeAlgorithm.h"

// A grown tree as indented plain text: every node in prefix order with its sizes, class counts
// or target statistics, competitor and surrogate splits, then the risk of the tree for the
// training data and for the settings' validation type. A null stream is the display stream
// (standard output unless the host points it elsewhere).

std::ostream& StreamOut(std::ostream* s);
void PrintTabs(int n, std::ostream& out);
void VisitTree(const tree_800::TreeAlgorithmBase* algorithm, std::ostream* s);
void VisitTree(const tree_800::Node* root, std::ostream* s);
void VisitNode(const tree_800::Node* node, int depth, int index, std::ostream& out);
void VisitNodeTable(const tree_800::Node* node, int depth, std::ostream& out);
void VisitSplitRule(const tree_800::SplitRuleImp* rule, int depth, std::ostream& out);
void VisitSplitStatistics(const tree_800::SplitRuleImp* rule, int depth, std::ostream& out);
void VisitDiscreteSet(const tree_800::ValueSet* set, std::ostream& out);
void VisitContinuousSet(const tree_800::ValueSet* set, std::ostream& out);
void PrintTreeStatistics(const tree_800::TreeAlgorithmBase* algorithm, std::ostream* s);
void PrintTreeStatistics(const tree_800::TreeAlgorithmBase* algorithm, tree_800::ValidationType type,
                         std::ostream& out);

#endif
