#ifndef NEURALFIT_SRC_NNLAYERSHARED_H
#define NEURALFIT_SRC_NNLAYERSHARED_H

// What the perceptron and radial basis function layers share: sizing, block copies of their
// weights, the PMML connection element and the units of one target.

#include "neuralfit/xml/NNXMLTags.h"
#include "statbase/xml/XMLElement.h"

#include <cstddef>
#include <valarray>
#include <vector>

namespace AkNeural_820 {
namespace NNLayerShared {

inline void ResizeZero(std::valarray<double>& v, std::size_t n) {
    if (v.size() != n) v.resize(n);
    v = 0.0;
}

/// Copies v[start .. start + size) into block; the count, or 0 (nothing copied) when v is
/// too short.
inline int LoadBlock(std::valarray<double>& block, const std::valarray<double>& v, int start) {
    const int n = static_cast<int>(block.size());
    if (start < 0 || static_cast<std::size_t>(start) + n > v.size()) return 0;
    for (int i = 0; i < n; ++i) block[i] = v[start + i];
    return n;
}

/// Copies block into v[start..]; the count, or 0 when v is too short.
inline int StoreBlock(const std::valarray<double>& block, std::valarray<double>& v, int start) {
    const int n = static_cast<int>(block.size());
    if (start < 0 || static_cast<std::size_t>(start) + n > v.size()) return 0;
    for (int i = 0; i < n; ++i) v[start + i] = block[i];
    return n;
}

/// Appends a "Con" element from a unit id with its weight.
inline void AddConnection(AkXML_820::XMLElement& neuron, int from, double weight) {
    AkXML_820::XMLElement* con = AkXML_820::XMLElement::Create(NNXMLTags_820::XML_ELE_CON);
    con->AddAttribute(NNXMLTags_820::XML_ATT_CONFROM, static_cast<double>(from));
    con->AddAttribute(NNXMLTags_820::XML_ATT_CONWEIGHT, weight);
    neuron.AddElement(con);
}

/// The output units of target field `target`: they follow the units of the targets before it,
/// and the last target runs to the last unit. Without a valid target: all units.
inline void TargetUnits(const std::vector<int>& categories, int nUnits, int target, int& first, int& count) {
    first = 0;
    count = nUnits;
    const int nTargets = static_cast<int>(categories.size());
    if (target < 0 || target >= nTargets) return;
    for (int t = 0; t < target; ++t) first += categories[t];
    count = target + 1 == nTargets ? nUnits - first : categories[target];
}

} // namespace NNLayerShared
} // namespace AkNeural_820

#endif
