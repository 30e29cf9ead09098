#ifndef TREECACHE_SETTINGSDUMP_H
#define TREECACHE_SETTINGSDUMP_H

#include <ostream>

#include "treesettings/AlgSettings.h"

// A plain-text dump of the settings of a tree-growing run, one labelled value per line, each
// line flushed; for diagnostics. Numbers use the stream's current formatting, booleans are
// "TRUE" or "FALSE".
namespace statcom_800 {

std::ostream& DumpSettings(const tree_800::CCartSettings& s, std::ostream& out);
std::ostream& DumpCCartSettings(const tree_800::CCartSettings& s, std::ostream& out);
std::ostream& DumpAlgSettings(const tree_800::AlgSettings& s, std::ostream& out);
std::ostream& DumpCoreSettings(const tree_800::CoreSettings& s, std::ostream& out);
std::ostream& DumpVariableSettings(const tree_800::VariableSettings& s, std::ostream& out);
std::ostream& DumpValidationSpecs(const tree_800::ValidationSpec& s, std::ostream& out);
std::ostream& DumpStoppingRules(const tree_800::StopRule& s, std::ostream& out);
std::ostream& DumpCartSettings(const tree_800::CartSettings& s, std::ostream& out);
std::ostream& DumpPruningSpec(const tree_800::PruningSpec& s, std::ostream& out);
std::ostream& DumpCost(const tree_800::Cost& s, std::ostream& out);
std::ostream& DumpPriors(const tree_800::Priors& s, std::ostream& out);

// One word, no newline; "?unknown?" for a value outside the list.
std::ostream& MLToStream(tree_800::MeasurementLevel level, std::ostream& out);
std::ostream& VTToStream(tree_800::ValidationType type, std::ostream& out);

} // namespace statcom_800

std::ostream& PTToStream(tree_800::PriorType type, std::ostream& out);
std::ostream& SCToStream(tree_800::CartSplitCriteria criteria, std::ostream& out);

#endif
