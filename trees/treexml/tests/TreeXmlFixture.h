#ifndef TREEXML_TESTS_TREEXMLFIXTURE_H
#define TREEXML_TESTS_TREEXMLFIXTURE_H

// The fixture trees' documents as the writers make them.
#include "TreeFixture.h"
#include "treexml/PMMLOutputAdapter.h"
#include "treexml/XMLOutputAdapter.h"

#include <sstream>
#include <string>

namespace treexmltest {

inline std::string Pmml(const treetest::TreeFixture& f, TreeOut_800::PMMLOutputAdapter& adapter,
                        tree_800::DataSample sample = tree_800::kLearningSample) {
    std::ostringstream out;
    adapter.GeneratePMML(out, *f.tree, f.meta.get(), sample);
    return out.str();
}

inline std::string Pmml(const treetest::TreeFixture& f, tree_800::DataSample sample = tree_800::kLearningSample) {
    TreeOut_800::PMMLOutputAdapter adapter;
    adapter.SetAlgorithmName("C&RT");
    adapter.SetApplicationName("treexml tests");
    adapter.SetApplicationVersion("1.0");
    return Pmml(f, adapter, sample);
}

inline std::string TreeXml(const treetest::TreeFixture& f) {
    std::ostringstream out;
    TreeOut_800::XMLOutputAdapter writer;
    writer.GenerateXML(out, *f.tree, f.meta.get());
    return out.str();
}

} // namespace treexmltest

#endif
