/*
 * Turns a list of lift rows into an XML tree for a lift chart. One pass splits the rows into four
 * parallel lists, one per field, so position i in each list belongs to row i. Each list becomes an
 * Array element inside its own named wrapper under a single graph element, and the caller gets the
 * enclosing root.
 */
#include "statbase/pmml/AkPMMLLiftGraph.h"

#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/pmml/AkTabrixUtil.h"

#include <string>
#include <utility>

namespace AkCommon_820 {

using AkXML_820::AkTabrixUtil;
using AkXML_820::XMLElement;
namespace P = AkPMMLTags;

XMLElement* ExportModelLiftGraph(const std::vector<ReVero_820::LiftInfo>& rows) {
    std::vector<int> counts;
    std::vector<double> responses, lowest, means;
    counts.reserve(rows.size());
    responses.reserve(rows.size());
    lowest.reserve(rows.size());
    means.reserve(rows.size());
    for (const ReVero_820::LiftInfo& row : rows) {
        counts.push_back(row.cumulativeCount);
        responses.push_back(row.response);
        lowest.push_back(row.lowestScore);
        means.push_back(row.meanScore);
    }
    XMLElement* modelGraph = XMLElement::Create(P::XML_ELE_MODELLIFTGRAPH);
    XMLElement* graph = XMLElement::Create(P::XML_ELE_LIFTGRAPH);
    modelGraph->AddElement(graph);
    // The table order is the child order under the graph. Empty input still yields all four
    // wrappers, each Array with a count of 0.
    const std::pair<const std::string*, XMLElement*> parts[] = {
        {&P::XML_ELE_XCOORDINATES, AkTabrixUtil::CreateElemArray(counts)},
        {&P::XML_ELE_YCOORDINATES, AkTabrixUtil::CreateElemArray(responses)},
        {&P::XML_ELE_BOUNDARYVALUES, AkTabrixUtil::CreateElemArray(lowest)},
        {&P::XML_ELE_BOUNDARYMEANVALUES, AkTabrixUtil::CreateElemArray(means)}};
    for (const auto& part : parts) {
        XMLElement* element = XMLElement::Create(*part.first);
        element->AddElement(part.second);
        graph->AddElement(element);
    }
    return modelGraph;
}

} // namespace AkCommon_820
