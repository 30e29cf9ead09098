#ifndef NEURALFIT_NNBINARYIO_H
#define NEURALFIT_NNBINARYIO_H

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

// The binary record format of the builder's saved training states: raw ASCII tags without
// terminator, 4-byte signed integers, 8-byte integers and 8-byte IEEE doubles in the machine's
// byte order, bools as 4-byte 0 or 1 (read back as true only when 1), and texts as a 4-byte
// length followed by that many bytes.
//
// The plain readers do not look at the stream state: a short read gives 0. Everything that
// sizes storage from the stream (counts, text lengths) goes through ReadCount or ReadText,
// which refuse a value below 0 or one that the rest of the stream cannot hold, so a damaged
// record can never ask for a large allocation.
namespace AkNeural_820 {
namespace NNBinaryIO {

constexpr int kIntBytes = 4;
constexpr int kLongBytes = 8;
constexpr int kDoubleBytes = 8;
// The smallest stored text: its length alone.
constexpr int kMinTextBytes = kIntBytes;

/// The tag's characters without terminator; the number of bytes written.
int WriteTag(std::ostream& out, const char* tag);
int WriteInt(std::ostream& out, std::int32_t value);
int WriteLong(std::ostream& out, std::int64_t value);
int WriteDouble(std::ostream& out, double value);
/// 1 or 0 as a 4-byte integer.
int WriteBool(std::ostream& out, bool value);
/// The byte length, then the bytes; 4 + length.
int WriteText(std::ostream& out, const std::string& value);

/// Reads as many bytes as the tag has and answers whether they are the tag.
bool ReadTag(std::istream& in, const char* tag);
std::int32_t ReadInt(std::istream& in);
std::int64_t ReadLong(std::istream& in);
double ReadDouble(std::istream& in);
/// True only when the stored integer is 1.
bool ReadBool(std::istream& in);

/// Bytes between the read position and the end of the stream; -1 when the stream cannot
/// tell (it is failed or not seekable).
std::int64_t RemainingBytes(std::istream& in);

/// Whether the rest of the stream can hold count items of at least minItemBytes each (a
/// negative count never fits). When the stream cannot tell its size, at most 2^20 items fit.
bool CountFits(std::istream& in, std::int64_t count, int minItemBytes);

/// Reads a count of items of at least minItemBytes each; false (count unchanged) when the
/// stream cannot deliver it, or the stored count is below 0 or the rest of the stream cannot
/// hold that many items. When the
/// stream cannot tell its size, at most 2^20 items are accepted.
bool ReadCount(std::istream& in, int& count, int minItemBytes);

/// Reads a text; false (text unchanged) when the stream cannot deliver the length, or the
/// length is below 0, larger than the rest of the stream, or the bytes cannot all be read.
bool ReadText(std::istream& in, std::string& value);

/// Writes "Error reading <className>!" and a line end to the standard error stream and throws
/// a new IOException by pointer.
[[noreturn]] void ThrowReadError(const char* className);

/// Writes "Failure reading <className>!" and a line end to the standard error stream and
/// throws a new IOException by pointer.
[[noreturn]] void ThrowXMLReadFailure(const char* className);

} // namespace NNBinaryIO
} // namespace AkNeural_820

#endif
