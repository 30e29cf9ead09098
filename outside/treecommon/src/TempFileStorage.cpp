/*
 * Answers each storage operation without keeping any data: Open, Seek, Close and RestHandle report
 * success, while Read and Write report 0 bytes. A derived class that overrides only some
 * operations gets these answers for the others, such as null from Clone and GetNewObj.
 */
#include "treecommon/TempFileStorage.h"

bool TempFileStorage::Open(const std::string&, int, AkTree_800::EnvironmentSettings::CompressionLevel) {
    return true;
}
int TempFileStorage::Read(char*, int) { return 0; }
int TempFileStorage::Write(const char*, int) { return 0; }
bool TempFileStorage::Seek(long) { return true; }
bool TempFileStorage::Close() { return true; }
void TempFileStorage::Remove() {}
std::string TempFileStorage::GetFileName() const { return "abc"; }
void TempFileStorage::SetFileName(const std::string&) {}
int TempFileStorage::GetSeqId() const { return -1; }
void TempFileStorage::SetSeqId(const int&) {}
TempFileStorage* TempFileStorage::Clone() { return nullptr; }
void* TempFileStorage::GetFileHandle() { return nullptr; }
bool TempFileStorage::RestHandle() { return true; }
void* TempFileStorage::GetContextHand() { return nullptr; }
TempFileStorage* TempFileStorage::GetNewObj() { return nullptr; }
