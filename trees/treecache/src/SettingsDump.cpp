/*
 * Writes tree settings to a stream as readable text, one labelled value per line.
 * DumpCCartSettings walks the nested settings from the general to the special, and each Dump
 * function prints a heading, then its own values indented by a tab, and passes inner objects to
 * their own Dump function. Enumerations are turned into words by the ToStream functions, which
 * share one bounds-checked lookup. Every function hands the stream back, so calls can be chained
 * or returned directly.
 */
#include "treecache/SettingsDump.h"

namespace {

const char* Bool(bool b) { return b ? "TRUE" : "FALSE"; }

// Picks the word by the numeric value of an enumerator, so each table must list its words in the
// order of the enumeration. With three words, 1 gives the second one, while -1 or 3 prints the
// unknown marker instead of reading outside the table.
std::ostream& Word(std::ostream& out, int value, const char* const* words, int count) {
    return out << (value >= 0 && value < count ? words[value] : "?unknown?");
}

} // namespace

namespace statcom_800 {

using namespace tree_800;

std::ostream& DumpSettings(const CCartSettings& s, std::ostream& out) { return DumpCCartSettings(s, out); }

std::ostream& DumpCCartSettings(const CCartSettings& s, std::ostream& out) {
    // The algorithm and CART parts print their own headings and nested blocks first, so the
    // classification heading covers just the split criterion, the costs and the priors after it.
    DumpAlgSettings(s, out);
    DumpCartSettings(s, out);
    out << "Classification Cart Settings : " << std::endl;
    out << "\tSplit criteria = ";
    // The label goes out in a statement of its own because SCToStream writes to the stream itself;
    // the label is thus sure to come before the word. The other enumerations are printed the same
    // way.
    SCToStream(s.GetSplitCriteria(), out) << std::endl;
    DumpCost(s.GetCost(), out);
    return DumpPriors(s.GetPriors(), out);
}

std::ostream& DumpAlgSettings(const AlgSettings& s, std::ostream& out) {
    out << "Algorithm Settings : " << std::endl;
    out << "\tThe maximum number of competitors = " << s.GetMaxCompetitors() << std::endl;
    out << "\tThe maximum number of categories that a predictor may have = " << s.GetMaxCategories()
        << std::endl;
    DumpCoreSettings(s.GetCoreSettings(), out);
    DumpValidationSpecs(s.GetValidationSpec(), out);
    return DumpStoppingRules(s.GetStopRule(), out);
}

std::ostream& DumpCoreSettings(const CoreSettings& s, std::ostream& out) {
    out << "Target :" << std::endl;
    // Target and predictor settings come back as pointers and are dereferenced unchecked, so the
    // target must be set and each index below GetNumPredictors must have settings.
    DumpVariableSettings(*s.GetTargetSettings(), out);
    // Predictors are numbered from 0 in the output, matching the index that GetPredictorSettings
    // takes. With no predictors the weight flags follow the target directly.
    for (int i = 0; i < s.GetNumPredictors(); ++i) {
        out << "Predictor index " << i << " : " << std::endl;
        DumpVariableSettings(*s.GetPredictorSettings(i), out);
    }
    out << "Has Frequency Weight = " << Bool(s.GetFreqWeightFlag()) << std::endl;
    out << "Has Case Weight = " << Bool(s.GetCaseWeightFlag()) << std::endl;
    return out;
}

std::ostream& DumpVariableSettings(const VariableSettings& s, std::ostream& out) {
    out << "\tMeasurement Level = ";
    MLToStream(s.GetMeasureLevel(), out) << std::endl;
    out << "\tMissing Value = " << s.GetMissingValueCode() << std::endl;
    out << "\tMerge Flag = " << Bool(s.GetMergeFlag()) << std::endl;
    out << "\tNumber of Values = " << s.GetNumValues() << std::endl;
    return out;
}

std::ostream& DumpValidationSpecs(const ValidationSpec& s, std::ostream& out) {
    out << "Validation Specifications : " << std::endl;
    out << "\tValidation Type = ";
    VTToStream(s.GetValidationType(), out) << std::endl;
    out << "\tNumber of Crossvalidation folds = " << s.GetNumFolds() << std::endl;
    out << "\tSeed = " << s.GetSeed() << std::endl;
    return out;
}

std::ostream& DumpStoppingRules(const StopRule& s, std::ostream& out) {
    out << "Stopping Rules : " << std::endl;
    out << "\tMinimum acceptable impurity measure change = " << s.GetMinImpurityChange() << std::endl;
    // This node size is the minimum for a parent node; the child minimum has its own line further
    // down.
    out << "\tMinimum node size = " << s.GetMinParentSize() << std::endl;
    out << "\tMinimum percentage of cases in a parent node = " << s.GetMinParentPercent() << std::endl;
    out << "\tMinimum number of cases in child nodes = " << s.GetMinChildSize() << std::endl;
    out << "\tMinimum percentage of cases in child nodes = " << s.GetMinChildPercent() << std::endl;
    out << "\tMaximum depth of the tree = " << s.GetMaxDepth() << std::endl;
    return out;
}

std::ostream& DumpCartSettings(const CartSettings& s, std::ostream& out) {
    out << "Cart Settings : " << std::endl;
    out << "\tThe maximum number of surrogates = " << s.GetMaxSurrogates() << std::endl;
    return DumpPruningSpec(s.GetPruningSpec(), out);
}

std::ostream& DumpPruningSpec(const PruningSpec& s, std::ostream& out) {
    out << "Pruning Specifications : " << std::endl;
    out << "\tIs Minimum risk tree used = " << Bool(s.GetMinRiskFlag()) << std::endl;
    out << "\tStandard-error rule factor = " << s.GetSEFactor() << std::endl;
    return out;
}

std::ostream& DumpCost(const Cost& s, std::ostream& out) {
    out << "The Misclassification Cost Matrix : " << std::endl;
    // Any nonzero matrix type prints as custom. The single costs are not printed, so two different
    // custom matrices of the same size can give the same text.
    out << "\tThe type of the cost matrix = " << (s.GetMatrixType() != 0 ? "Custom" : "Equal for all")
        << std::endl;
    out << "\tNumber of target classes = " << s.GetNumClasses() << std::endl;
    out << "\tWhether the cost matrix indicates default cost = " << Bool(s.IsDefault()) << std::endl;
    return out;
}

std::ostream& DumpPriors(const Priors& s, std::ostream& out) {
    out << "Priors : " << std::endl;
    out << "\tPriorType = ";
    PTToStream(s.GetPriorType(), out) << std::endl;
    out << "\tWhether the altered priors were requested = " << Bool(s.GetAltered()) << std::endl;
    // As with the costs, just the number of classes is shown and not the prior of each class.
    out << "\tNumber of target classes = " << s.GetNumClasses() << std::endl;
    return out;
}

std::ostream& MLToStream(MeasurementLevel level, std::ostream& out) {
    // A new measurement level needs its word here and a higher count in the call below; until both
    // are there it prints as unknown.
    static const char* const kWords[] = {"NOMINAL", "ORDINAL", "CONTINUOUS"};
    return Word(out, static_cast<int>(level), kWords, 3);
}

std::ostream& VTToStream(ValidationType type, std::ostream& out) {
    static const char* const kWords[] = {"NONE", "TEST_SAMPLE", "CROSSVALIDATION"};
    return Word(out, static_cast<int>(type), kWords, 3);
}

} // namespace statcom_800

// PTToStream and SCToStream live in the global namespace, unlike the other writers. The calls
// inside statcom_800 find them through the enclosing scope, which works as long as no function of
// the same name is declared in statcom_800 itself.
std::ostream& PTToStream(tree_800::PriorType type, std::ostream& out) {
    static const char* const kWords[] = {"EQUAL", "EMPIRICAL", "CUSTOM"};
    return Word(out, static_cast<int>(type), kWords, 3);
}

std::ostream& SCToStream(tree_800::CartSplitCriteria criteria, std::ostream& out) {
    static const char* const kWords[] = {"GINI", "TWOING", "ORDERED TWOING"};
    return Word(out, static_cast<int>(criteria), kWords, 3);
}
