#ifndef HOSTSERVICES_FAKEHOST_H
#define HOSTSERVICES_FAKEHOST_H

// A host in memory for the tests and the examples: a TbContext whose entries 1, 2, 3 and 12
// serve documents and record sources held here, and a TbHost with a host-information
// document. Record sources are rows of texts: an empty cell is a missing value.

#include "hostservices/TbHost.h"

#include <memory>
#include <string>
#include <vector>

namespace TbCppHelperV1 {

class FakeHost {
public:
    FakeHost();
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    void SetContextInformation(const std::string& text);
    void SetParameters(const std::string& text);
    // Data models are served by index in the order added; returns the index.
    int AddDataModel(const std::string& text);
    // Record sources are served by index in the order added; returns the index.
    int AddRecordSource(const std::vector<std::vector<std::string>>& rows);
    // Without one, the host answers the host-information call with a nonzero status.
    void SetHostInformation(const std::string& text);

    TbContext* Context();
    TbHost* Host();

    struct State;

private:
    std::unique_ptr<State> fpState;
    TbContext fContext{};
};

} // namespace TbCppHelperV1

#endif
