#include "hostservices/FakeHost.h"

#include "HostInternals.h"

#include <cstring>

namespace TbCppHelperV1 {

struct FakeHost::State {
    std::string contextInformation;
    std::string parameters;
    std::vector<std::string> dataModels;
    std::vector<std::unique_ptr<TbIterator>> sources;
    TbHost host;
};

namespace {

FakeHost::State& StateOf(void* handle) { return *static_cast<FakeHost::State*>(handle); }

// Copies text into the caller's buffer, or answers TB_BUFFER_TOO_SMALL with the size needed.
int Serve(const std::string& text, char* buffer, int size, int* needed) {
    const int required = static_cast<int>(text.size()) + 1;
    if (needed != nullptr) *needed = required;
    if (buffer == nullptr || size < required) return TB_BUFFER_TOO_SMALL;
    std::memcpy(buffer, text.c_str(), static_cast<size_t>(required));
    return 0;
}

int ContextInformation(void* handle, char* buffer, int size, int* needed) {
    return Serve(StateOf(handle).contextInformation, buffer, size, needed);
}

int Parameters(void* handle, char* buffer, int size, int* needed) {
    return Serve(StateOf(handle).parameters, buffer, size, needed);
}

// An index without a data model answers 1.
int DataModel(void* handle, int index, char* buffer, int size, int* needed) {
    const FakeHost::State& state = StateOf(handle);
    if (index < 0 || static_cast<size_t>(index) >= state.dataModels.size()) return 1;
    return Serve(state.dataModels[static_cast<size_t>(index)], buffer, size, needed);
}

// An index without a record source answers 1 and a null iterator.
int InputIterator(void* handle, int index, TbIterator** iterator) {
    FakeHost::State& state = StateOf(handle);
    if (iterator == nullptr) return 1;
    *iterator = nullptr;
    if (index < 0 || static_cast<size_t>(index) >= state.sources.size()) return 1;
    *iterator = state.sources[static_cast<size_t>(index)].get();
    return 0;
}

} // namespace

FakeHost::FakeHost() : fpState(std::make_unique<State>()) {
    fContext.handle = fpState.get();
    fContext.contextInformation = &ContextInformation;
    fContext.parameters = &Parameters;
    fContext.dataModel = &DataModel;
    fContext.inputIterator = &InputIterator;
}

FakeHost::~FakeHost() = default;

void FakeHost::SetContextInformation(const std::string& text) { fpState->contextInformation = text; }
void FakeHost::SetParameters(const std::string& text) { fpState->parameters = text; }

int FakeHost::AddDataModel(const std::string& text) {
    fpState->dataModels.push_back(text);
    return static_cast<int>(fpState->dataModels.size()) - 1;
}

int FakeHost::AddRecordSource(const std::vector<std::vector<std::string>>& rows) {
    auto source = std::make_unique<TbIterator>();
    source->rows = rows;
    fpState->sources.push_back(std::move(source));
    return static_cast<int>(fpState->sources.size()) - 1;
}

void FakeHost::SetHostInformation(const std::string& text) {
    fpState->host.hasInformation = true;
    fpState->host.information = text;
}

TbContext* FakeHost::Context() { return &fContext; }
TbHost* FakeHost::Host() { return &fpState->host; }

} // namespace TbCppHelperV1
