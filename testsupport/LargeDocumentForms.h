#ifndef TESTSUPPORT_LARGEDOCUMENTFORMS_H
#define TESTSUPPORT_LARGEDOCUMENTFORMS_H

// Large ordinary tree documents of the forms of fuzz/large_documents.py, for the tests and the
// benchmark of the readings against the memory and time limits.
#include <string>

namespace largedocs {

// A TreeModel whose root has n children, each of a score, a count and a comparison, as a scoring
// tool writes a wide tree (about 100 bytes a leaf).
inline std::string WideTree(int n) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PMML version=\"4.1\"><DataDictionary numberOfFields=\"2\">"
                       "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
                       "<DataField name=\"y\" optype=\"categorical\" dataType=\"string\"><Value value=\"a\"/><Value value=\"b\"/></DataField>"
                       "</DataDictionary><TreeModel functionName=\"classification\"><MiningSchema><MiningField name=\"x\"/>"
                       "<MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema><Node score=\"a\" recordCount=\"" +
                       std::to_string(n) + "\"><True/>";
    for (int i = 0; i < n; ++i) {
        text += std::string("<Node score=\"") + "ab"[i % 2] + "\" recordCount=\"1\"><SimplePredicate field=\"x\" "
                "operator=\"lessThan\" value=\"" + std::to_string(i + 1) + "\"/></Node>";
    }
    return text + "</Node></TreeModel></PMML>\n";
}

// A TreeModel over a dictionary of n fields, each with an Extension, as a data tool writes a wide
// table (about 110 bytes a field).
inline std::string ManyFields(int n) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PMML version=\"4.1\"><DataDictionary numberOfFields=\"" +
                       std::to_string(n + 1) + "\">";
    for (int i = 0; i < n; ++i) {
        text += "<DataField name=\"f" + std::to_string(i) +
                "\" optype=\"continuous\" dataType=\"double\"><Extension name=\"x-measure\" value=\"scale\"/></DataField>";
    }
    return text + "<DataField name=\"y\" optype=\"categorical\" dataType=\"string\"><Value value=\"a\"/><Value value=\"b\"/>"
                  "</DataField></DataDictionary><TreeModel functionName=\"classification\"><MiningSchema>"
                  "<MiningField name=\"f0\"/><MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>"
                  "<Node score=\"a\"><True/><Node score=\"a\"><SimplePredicate field=\"f0\" operator=\"lessThan\" "
                  "value=\"1\"/></Node><Node score=\"b\"><SimplePredicate field=\"f0\" operator=\"greaterOrEqual\" "
                  "value=\"1\"/></Node></Node></TreeModel></PMML>\n";
}

} // namespace largedocs

#endif
