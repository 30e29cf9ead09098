#ifndef TREEUTIL_SKUTILS_H
#define TREEUTIL_SKUTILS_H

#include <string>

// Temporary names, files and folders, and number and date texts of the tree family.
namespace skg_800 {

// ---- Temporary names, files and folders ---------------------------------------------------
// Names are: the folder (none when null or empty) followed by "/" unless it ends with "/" or
// "\", the prefix, the process id and a process-wide counter in lower-case hexadecimal
// ("%x%x"), then "." and the extension when one is given. One process-wide mutex serialises
// the making of names and the folder checks.

// A name that no file had when it was made: the counter advances past names of files that can
// be opened for reading or that may not be accessed. Two calls without creating the file in
// between answer the same name. Empty when the name would exceed 1023 characters. For callers
// that only want a name; every file the tree family makes goes through CreateTempFile.
std::string GenerateTempName(const char* dir, const char* prefix, const char* ext);

// Creates a new file of that form, mode 0600, refusing to follow or reuse anything already
// there (a planted symbolic link counts as taken): each name taken moves on to the next
// counter, a bounded number of times. Answers the name; with `fd` set the open read-write
// descriptor is handed over to the caller, otherwise it is closed. Throws
// SkUtilsException("Error opening file") when no file can be created.
std::string CreateTempFile(const char* dir, const char* prefix, const char* ext, int* fd = nullptr);

// Creates a new private folder (mode 0700) named from the prefix and the process id in `dir`
// when IsValidDirectory accepts it, else in the working folder, and answers its name; empty
// when no folder can be created.
std::string CreateTempSubDirectory(const std::string& dir, const char* prefix = "skd");

// True when the name is an existing folder the process may enter.
bool IsValidDirectory(const std::string& dir);

// Removes the folder when it is empty: 0 on success, -1 otherwise.
int RemoveFolder(const std::string& dir);

// The working folder; empty when it cannot be read or is 1024 characters or longer.
std::string GetCurrentFolder();

// A file descriptor, or -1. Mode "wb" opens for reading and appending, creating the file with
// mode 0600 when missing; any other mode opens read-only. Never follows a symbolic link at the
// name; the descriptor is closed on exec.
int OpenFile(const std::string& name, const std::string& mode);

// The process's limit on open files.
long GetMaxOpenFiles();

// ---- Numbers and dates ------------------------------------------------------------------------

double GetInfinity();

// The number printed through the printf format (null: "%.15g"). With useLocale the process's
// current locale applies; without it the text is made in the classic "C" locale (decimal point
// "."), for the calling thread only. A format must hold one conversion of a double (the
// foundation's format check); another is treated as "%.15g".
std::string Format(double x, bool useLocale, const char* format);
// "%.15g" of the value converted to double, classic locale.
std::string Format(long n);
// The shortest text that reads back to the same double, with the current locale's decimal
// separator when useLocale; infinities and NaN as Format writes them. For values a reader
// compares with: "%.15g" can move a value at a bin's end across it.
std::string FormatExact(double x, bool useLocale);
// ","
std::string GetListSeparator();
// The current locale's decimal point.
std::string GetDecimalCharacter();
// "%.15g"
std::string GetDefaultNumericFormat();

// With asDate and a value >= 0: the value as seconds since 14 October 1582 00:00, written
// "DD-MON-YYYY HH:MM:SS" (whole seconds truncated, the year without padding). Otherwise the
// value as "%.15g" in the classic locale.
std::string FormatRulesDate(double value, bool asDate);

} // namespace skg_800

// The value formatted in the classic "C" locale; format null means "%.15g". The process locale
// is never switched.
std::string ReplaceSep(double x, const char* format);

// The Gregorian date of day trunc(value / 86400) after 14 October 1582. False for a negative,
// not-a-number or absurdly large value (beyond a billion days).
bool vornConvertVORNDate(int* day, int* month, int* year, double value);
// Whole days, hours and minutes of the value in seconds, and the seconds within the minute
// (fractional). False as vornConvertVORNDate.
bool vornConvertVORNTime(long* days, int* hours, int* minutes, double* seconds, double value);

#endif
