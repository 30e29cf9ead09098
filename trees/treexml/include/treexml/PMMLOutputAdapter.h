#ifndef TREEXML_PMMLOUTPUTADAPTER_H
#define TREEXML_PMMLOUTPUTADAPTER_H

#include "treecommon/RefCount.h"
#include "treemeta/ModelMetadata.h"
#include "treesettings/TreeAlgorithm.h"
#include "treesettings/TreeTypes.h"
#include "treexml/TreeOutput.h"

#include <map>
#include <ostream>
#include <string>

namespace TreeOut_800 {

class PMMLOutputAdapterImp;

// Writes a grown tree and its metadata (the metadata the tree was grown from) as a PMML 4.1
// TreeModel document, and as the short statistical-output document a host shows beside it.
// The tree and the metadata are only read, and only during a call.
class PMMLOutputAdapter {
public:
    PMMLOutputAdapter();
    virtual ~PMMLOutputAdapter();
    PMMLOutputAdapter(const PMMLOutputAdapter&) = delete;
    PMMLOutputAdapter& operator=(const PMMLOutputAdapter&) = delete;

    // The node statistics come from the sample given (0 training, 1 test). A tree without a
    // root gives the bare PMML element.
    virtual void GeneratePMML(std::ostream& out, const tree_800::TreeAlgorithmBase& tree,
                              const mdt_800::ModelMetadata* meta, tree_800::DataSample sample);
    // The build settings are echoed in key order; the predictor count is that of the last
    // GeneratePMML of this adapter. The tree must have a root.
    virtual void GenerateTabrix(std::ostream& out, const tree_800::TreeAlgorithmBase& tree,
                                const mdt_800::ModelMetadata* meta,
                                const std::map<std::string, std::string>& buildSettings);

    // The model identifier (12345 until set); once set, the PMML document carries it.
    void SetRandomNumber(long id);
    // Converts the documents' text before it is written (null: written as UTF-8). Borrowed.
    void UseTranscoder(const AkTree_800::Transcoder* transcoder);
    void SetAlgorithmName(const std::string& name);
    void SetApplicationName(const std::string& name);
    void SetApplicationVersion(const std::string& version);
    // The header's rights text (without a call, the suite's own notice).
    void SetCopyRight(const std::string& text);
    std::string GetAlgorithmName() const;
    std::string GetApplicationName() const;
    std::string GetApplicationVersion() const;
    std::string GetCopyRight() const;

private:
    PMMLOutputAdapterImp* fpImp;
};

} // namespace TreeOut_800

#endif
