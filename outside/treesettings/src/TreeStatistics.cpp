/*
 * Carries a tree's risk and standard error as given, and tallies predicted against actual classes
 * over the leaves. A leaf's prediction comes from the learning sample, while its counts come from
 * the test sample under test-sample validation. Cross-validation builds no table, so its lookups
 * return the system-missing value.
 */
#include "treesettings/TreeStatistics.h"

#include "treecommon/SystemMissing.h"

namespace tree_800 {

double TreeStatistics::GetMisclassification(int predicted, int actual) const {
    if (fType == kValidationCross || predicted < 0 || actual < 0 || predicted >= fNumClasses ||
        actual >= fNumClasses) {
        return systemMissingValue();
    }
    return fCounts[static_cast<std::size_t>(predicted * fNumClasses + actual)];
}

TreeStatisticsImp::TreeStatisticsImp(const Node* root, double risk, double stdError, ValidationType type) {
    fRisk = risk;
    fStdError = stdError;
    fType = type;
    if (root == nullptr || type == kValidationCross) return;
    const DataSample sample = type == kValidationTestSample ? kTestSample : kLearningSample;
    const ClsInfoImp* rootInfo = root->GetClsInfo(kLearningSample);
    if (rootInfo == nullptr) return;
    fNumClasses = rootInfo->GetNumClasses();
    fCounts.assign(static_cast<std::size_t>(fNumClasses * fNumClasses), 0.0);
    PrefixNodeIterator it(root);
    while (it.HasMore() == 0) {
        const Node* node = it.Next();
        // Inner nodes are skipped, since the leaves below them hold the same records and would
        // count them twice.
        if (node == nullptr || node->GetNumChildren() > 0) continue;
        const ClsInfoImp* learning = node->GetClsInfo(kLearningSample);
        const ClsInfoImp* info = node->GetClsInfo(sample);
        if (learning == nullptr || info == nullptr) continue;
        const int predicted = learning->GetPrediction();
        if (predicted < 0 || predicted >= fNumClasses) continue;
        // The leaf may know fewer classes than the root, so both limits apply.
        for (int actual = 0; actual < fNumClasses && actual < info->GetNumClasses(); ++actual) {
            fCounts[static_cast<std::size_t>(predicted * fNumClasses + actual)] += info->GetClassCount(actual);
        }
    }
}

} // namespace tree_800
