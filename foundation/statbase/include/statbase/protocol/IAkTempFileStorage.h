#ifndef STATBASE_IAKTEMPFILESTORAGE_H
#define STATBASE_IAKTEMPFILESTORAGE_H

namespace AkCommon_820 {

/// One temporary file of a component: opened for writing ("wb", which empties it) or for reading
/// ("rb", from its start), read and written in byte blocks with seeks, closed and opened again
/// as often as the component needs. The answers follow the C stream calls: 0 or -1 for open,
/// close, seek and flush; the bytes moved for read and write; the position for tell; non-zero at
/// end of file. Every operation writes the failure's code to *error, 0 on success. Used by one
/// thread at a time.
class IAkTempFileStorage {
public:
    virtual ~IAkTempFileStorage() = default;

    virtual int Open(char* mode, int* error) = 0;
    /// Open with a size hint in bytes.
    virtual int OpenAdj(char* mode, unsigned long size, int* error) = 0;
    virtual bool IsReadOpen() const = 0;
    virtual bool IsWriteOpen() const = 0;
    virtual int Close(int* error) = 0;
    /// Non-zero while the storage is open.
    virtual int IsOpen(int* error) = 0;
    /// Clears the end-of-file and error marks.
    virtual int Clear(int* error) = 0;
    /// Non-zero while open with neither end of file nor an error.
    virtual int Good(int* error) = 0;
    virtual unsigned long Read(void* buffer, unsigned long length, int* error) = 0;
    virtual unsigned long Write(void* buffer, unsigned long length, int* error) = 0;
    /// whence 0, 1, 2 as SEEK_SET, SEEK_CUR, SEEK_END.
    virtual int Seek(long long offset, unsigned long whence, int* error) = 0;
    virtual int EndOfFile(int* error) = 0;
    virtual int Flush(int* error) = 0;
    virtual long long Tell(int* error) = 0;
};

} // namespace AkCommon_820

#endif
