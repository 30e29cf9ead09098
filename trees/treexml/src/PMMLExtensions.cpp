/*
 * Returns one fixed text, built from adjacent string literals that the language joins without
 * adding anything between them. Each literal therefore carries its own line break, and a new
 * declaration needs one too.
 */
#include "treexml/PMMLExtensions.h"

namespace TreeOut {

std::string PMMLExtensions::GetPMMLExtensions() {
    // Assigning, not appending, makes a second call give the same text again and not the subset
    // twice.
    fText =
        "\n"
        "[\n"
        "<!ELEMENT X-TreeModel (X-PredictorImportanceList, X-Priors?)>\n"
        "<!ATTLIST TreeModel\n"
        "    x-risk             CDATA            #REQUIRED\n"
        "    x-seOfRisk         CDATA            #REQUIRED\n"
        ">\n"
        "<!ELEMENT X-PredictorImportanceList (X-PredictorImportance*)>\n"
        "<!ELEMENT X-PredictorImportance EMPTY>\n"
        "<!ATTLIST X-PredictorImportance\n"
        "    predictorName      CDATA     #REQUIRED\n"
        "    importance         CDATA     #REQUIRED\n"
        ">\n"
        "<!ELEMENT X-Priors (X-Prior-Value+)>\n"
        "<!ELEMENT X-Prior-Value EMPTY>\n"
        "<!ATTLIST X-Prior-Value\n"
        "    targetCategory     CDATA            #REQUIRED\n"
        "    value              CDATA            #REQUIRED\n"
        ">\n"
        "<!ATTLIST Node\n"
        "    x-nodeId        CDATA              #REQUIRED\n"
        ">\n"
        "<!ELEMENT X-Node (X-RegInfo?)>\n"
        "<!ELEMENT X-RegInfo EMPTY>\n"
        "<!ATTLIST X-RegInfo\n"
        "    mean            CDATA               #IMPLIED\n"
        "    stdDev          CDATA               #IMPLIED\n"
        ">\n"
        "<!ATTLIST DataField\n"
        "    x-storageType     (numeric|string|date)    #REQUIRED\n"
        ">\n"
        "<!ELEMENT X-DataField (Interval*) >\n"
        "]\n"
        ">\n";
    // The caller gets its own copy, which stays valid after this object is gone or is called
    // again.
    return fText;
}

} // namespace TreeOut
