#ifndef HOSTUTIL_AKPEER_H
#define HOSTUTIL_AKPEER_H

#include "hostutil/ContextInfo.h"
#include "hostutil/DataModelParser.h"

#include "hostservices/DataHelper.h"
#include "hostservices/HostXML.h"
#include "hostservices/TbHost.h"

#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/protocol/IAkTempFileStorageFactory.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace AkTb_820 {

class AkPeer;

/// The peer's cancel flag as the components' cancel object.
class ComponentPeerCancel : public AkCommon_820::AkQueryCancel {
public:
    explicit ComponentPeerCancel(const AkPeer& peer) : fPeer(peer) {}
    bool GetCancel() override;
    bool CheckCancel() const override;

private:
    const AkPeer& fPeer;
};

/// What the host tells of itself.
struct AkPeerHostInfo {
    std::string appName;
    std::string appVersion;
    std::string legalNotice;
    std::string vendorName;
    std::string installationPath;
};

/// The base of a component peer: the object through which the host framework drives one
/// analytic component. It answers every call the host may make with a default, reads the host's
/// context, host-information, parameter and data-model documents, keeps the cancel flag the
/// component polls (set from the host's thread) and collects diagnostics into an error-detail
/// document the host fetches as text.
///
/// Text answers follow one convention: *needed receives the text's size with its terminating
/// zero; a buffer smaller than that gets nothing and the answer 13.
class AkPeer {
public:
    /// The severity of a diagnostic; other values are written as unknown.
    enum MsgType : int { Information = 1, Warning = 2, Error = 3, Fatal = 4 };

    /// Over the host's context and handle (neither owned; both may be null).
    AkPeer(TbContext* context, TbHost* host);
    virtual ~AkPeer();
    AkPeer(const AkPeer&) = delete;
    AkPeer& operator=(const AkPeer&) = delete;

    // The host's calls, in the host's order. The two pure calls without a fixed form are the
    // derived peer's own start and run.
    virtual int Initialize(int* status) = 0;
    /// 3: not provided by the base.
    virtual int GetDataModel(int index, char* buffer, unsigned long size, unsigned long* needed, int* status);
    /// 6 without execution requirements; else their text (0 or 13). status untouched.
    virtual int GetExecutionRequirements(char* buffer, unsigned long size, unsigned long* needed, int* status);
    /// 2 without a context or for a negative index; else the context's input-iterator entry
    /// (index as 64 bits, with the status).
    virtual int GetInputIterator(int index, TbIterator** iterator, int* status);
    virtual int Execute(int* status) = 0;
    /// 16 with a progress object, 2 without; status the same.
    virtual int BeginExecution(const std::vector<TbIterator*>& inputs, TbProgress* progress, int* status);
    /// Forgets the data helper; 0.
    virtual int EndExecution(int* status);
    /// Sets the cancel flag and cancels the first data-model reader; may come from the host's
    /// thread. 0; status untouched.
    virtual int CancelExecution(int* status);
    virtual int NextRecord(int* status);
    virtual int GetRecordValue(unsigned long index, void** value, unsigned long* size, int* status);
    /// The diagnostics collected since the last fetch, as text; each is handed out once.
    /// 5 without a host helper; status the result.
    virtual int GetErrorDetail(char* buffer, unsigned long size, unsigned long* needed, int* status);
    virtual int GetPSMControlInformation(char* buffer, unsigned long size, unsigned long* needed, int* status);
    virtual int PSMMerge(int* status);
    virtual int GetWorkerTask(TbWorker* worker, char* task, unsigned long taskSize, unsigned long* taskNeeded,
                              char* data, unsigned long dataSize, unsigned long* dataNeeded, int* status);
    virtual int GetWorkerDataModel(TbWorker* worker, unsigned long index, char* buffer, unsigned long size,
                                   unsigned long* needed, int* status);
    virtual int GetWorkerIterator(TbWorker* worker, unsigned long index, TbIterator** iterator, int* status);
    virtual int ReadWorkerInputContainer(TbWorker* worker, const char* name, TbContainerFile** file, int* status);
    virtual int FollowOnTaskStartExe(TbWorker* worker, int* status);
    virtual int FollowOnTaskEndExe(TbWorker* worker, int* status);
    /// count 1 and a one-element array {1} the peer owns (the previous one is freed); extra 0.
    virtual int GetIteratorRequirements(long long* count, long long** requirements, long long* extra, int* status);
    virtual int GetInputFieldsFixed(long long* value, int* status);
    virtual int GetRecordSynchronizedProcessing(long long* value, int* status);
    virtual int GetWorkerTaskNumber(long long* value, int* status);
    /// The host's parameter document, handed over by ScanParameters.
    virtual int ProcessParameters(TbCppHelperV1::XMLDocument& parameters, int* status) = 0;

    TbCppHelperV1::DataHelper* GetDataHelper() const { return fpDataHelper; }
    void SetDataHelper(TbCppHelperV1::DataHelper* helper) { fpDataHelper = helper; }
    TbCppHelperV1::XMLDocument GetExeRequirements() const { return fExeRequirements; }
    void SetExeRequirements(TbCppHelperV1::XMLDocument requirements) { fExeRequirements = requirements; }
    TbContext* GetTbContextHandle() const { return fpContext; }
    bool WasCancelled() const { return fCancelled.load(); }
    /// As CancelExecution.
    void Cancel();
    /// The components' cancel object over this peer's flag.
    ComponentPeerCancel* GetCancelObject() const { return fpCancel.get(); }

    /// Reads data models 0 to count-1 into readers: 0 when read (nothing for a count below 1);
    /// the host's answer when a text could not be fetched; 1 when a text does not parse, the
    /// peer was cancelled (status 1) or a reader refused its model (the reader's status).
    /// Reading model 0 replaces every reader.
    int ParseDataModel(int* status, bool wideRange, int count);
    /// The readers, in the order read (owned by the peer).
    const std::vector<std::unique_ptr<DataModelParser>>& GetDataModelParsers() const { return fvReaders; }
    /// Fetches the parameter document and hands it to ProcessParameters: its answer, the
    /// host's answer when the text could not be fetched, 5 when it does not parse.
    int ScanParameters(int* status);
    /// Fetches the context document into info (its answer, the host's, or 5).
    int GetContextInformation(ContextInfo& info, int* status);
    /// 0, or 5 when the host has no information or it cannot be read.
    int GetHostInformation(AkPeerHostInfo& info, int* status);
    /// The model library list beside the installation: the library path cut four times before
    /// its last "/", then "/config/modeldll.txt". 5 (path empty) when it cannot be read.
    int GetModelDllTxtFilePath(std::string& path, int* status);
    /// Not provided by the base: 16.
    int GetFilePath(std::string name, std::string& path, int* status);
    /// The host's temporary storages (made on first use, owned by the peer); status 0, or -1
    /// and null without a context.
    AkCommon_820::IAkTempFileStorageFactory* GetTempFileStorageFactory(int* status);

    /// Appends a diagnostic to the error-detail document: 0, or 5 without a host helper.
    int CollectMsgs(MsgType type, int code, int* status);
    int CollectMsgs(MsgType type, int code, const std::vector<std::string>& parameters, int* status);
    /// The same with severity Warning.
    int SendWarningMessage(int code, int* status);
    int SendWarningMessage(int code, const std::vector<std::string>& parameters, int* status);
    /// Sends one diagnostic with its message at once through the progress object's message
    /// entry (its answer); 1 without a host helper, 2 without a progress object.
    int reportMsgInTime(MsgType type, int code, const std::string& message, int* status);
    int reportMsgInTime(MsgType type, int code, const std::string& message, const std::vector<std::string>& parameters,
                        int* status);
    /// The progress object's progress entry (its answer); 2 without one, when total is below
    /// done or either is not a number.
    int Report_Progress(double done, double total, int* status, int value);

    /// True when no byte is a control character other than tab, line feed, carriage return or
    /// the terminating zero.
    static bool ValidateXMLChars(const std::string& text);
    /// A test aid: appends a fixed field-formats example to a valid document.
    static void TestParseFieldFormats(TbCppHelperV1::XMLDocument& document);
    /// The number-format and date-format (with its time format) examples of that test aid,
    /// appended to a valid element; nothing for an invalid one.
    static void AppendFormatExamples(TbCppHelperV1::XMLElement& parent);

protected:
    /// Derived peers hand over the host's progress object here.
    void SetProgress(TbProgress* progress) { fpProgress = progress; }
    TbProgress* GetProgress() const { return fpProgress; }

private:
    using TextEntry = int (*)(void* handle, char* buffer, int size, int* needed);
    // Fetches a host text: an 8,192-byte buffer, grown once to the needed size on 13.
    template <typename Call>
    int FetchText(Call call, std::string& text);
    int FetchDocument(TextEntry entry, TbCppHelperV1::XMLDocument& document, int unreadable);
    int AddDiagnostic(const char* severity, int code, const std::vector<std::string>& parameters, int* status);

    std::unique_ptr<long long[]> fpIteratorRequirements;
    TbContext* fpContext;
    [[maybe_unused]] TbHost* fpHost;
    TbProgress* fpProgress = nullptr;
    TbCppHelperV1::XMLDocument fExeRequirements;
    TbCppHelperV1::XMLDocument fSecondDocument;
    TbCppHelperV1::XMLDocument fErrorDetail;
    TbCppHelperV1::DataHelper* fpDataHelper = nullptr;
    std::unique_ptr<TbCppHelperV1::HostHelper> fpHostHelper;
    [[maybe_unused]] long long fPeerWord = 0;
    // Set from the host's thread while the component polls it.
    std::atomic<bool> fCancelled{false};
    DataModelParser* fpFirstReader = nullptr;
    std::unique_ptr<ComponentPeerCancel> fpCancel;
    std::vector<std::unique_ptr<DataModelParser>> fvReaders;
    std::unique_ptr<AkCommon_820::IAkTempFileStorageFactory> fpTempFactory;
};

} // namespace AkTb_820

#endif
