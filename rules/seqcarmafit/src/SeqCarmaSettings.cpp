/*
 * Saves and restores the settings of a sequence mining run as tagged binary or as XML. Both
 * readers fill a local Saved record first and hand it to Accept, which checks the ranges and only
 * then assigns the fields, so refused input leaves the object as it was. Values carry no names in
 * the binary form, so the writer and reader must keep one order: four doubles, five ints, three
 * flags.
 */
#include "seqcarmafit/SeqCarmaSettings.h"

#include "carmafit/BinaryIO.h"
#include "seqbase/SeqExceptions.h"
#include "statbase/xml/SaveXML.h"

#include <cstring>
#include <iostream>

namespace SEQUENCE_NAMESPACE_800 {

namespace BinaryIO = ASSOC_NAMESPACE_800::BinaryIO;

namespace {

// Throws a pointer, so a handler must catch IOException by pointer. Being noreturn, it lets
// callers go on as if their check had passed.
[[noreturn]] void Refuse() {
    std::cerr << "Error reading SeqCarmaSettings!\n";
    throw new SeqExceptions::IOException();
}

} // namespace

int SeqCarmaSettings::WriteObject(std::ostream& out) const {
    out.write("SC", 2);
    BinaryIO::Write(out, fMinGap);
    BinaryIO::Write(out, fMaxGap);
    BinaryIO::Write(out, fSlidingWindow);
    BinaryIO::Write(out, fMaxWindow);
    BinaryIO::Write(out, fMaxNumSigmaChunks);
    BinaryIO::Write(out, fProgressFrequency);
    BinaryIO::Write(out, fMaxSequenceSize);
    BinaryIO::Write(out, fPruneFrequency);
    BinaryIO::Write(out, fMaxItems);
    BinaryIO::Write(out, fTimeStatistics);
    BinaryIO::Write(out, fLastGapStats);
    BinaryIO::Write(out, fContiguous);
    out.flush();
    // Bytes written: tag 2, four doubles 32, five ints 20, three one-byte flags 3, together 57. A
    // new field changes this total and the one in ReadObject.
    return 57;
}

void SeqCarmaSettings::Accept(const Saved& v) {
    const int chunks = v.ints[0], progress = v.ints[1], size = v.ints[2], prune = v.ints[3], items = v.ints[4];
    // All limits are inclusive: a chunk count of 1 or of kMaxChunkLimit passes, 0 is refused. This
    // must stay ahead of the assignments, or a refusal would leave the settings half replaced.
    if (chunks < 1 || chunks > kMaxChunkLimit || progress < 1 || prune < 1 || size < 1 || size > kMaxSizeLimit ||
        items < 1 || items > kMaxSizeLimit)
        Refuse();
    fMinGap = v.gapsAndWindows[0];
    fMaxGap = v.gapsAndWindows[1];
    fSlidingWindow = v.gapsAndWindows[2];
    fMaxWindow = v.gapsAndWindows[3];
    fMaxNumSigmaChunks = chunks;
    fProgressFrequency = progress;
    fMaxSequenceSize = size;
    fPruneFrequency = prune;
    fMaxItems = items;
    fTimeStatistics = v.flags[0];
    fLastGapStats = v.flags[1];
    fContiguous = v.flags[2];
}

int SeqCarmaSettings::ReadObject(std::istream& in) {
    if (!BinaryIO::ReadTag(in, "SC", 2)) Refuse();
    Saved v{};
    bool ok = true;
    // Once a read fails, ok stays false and && skips the remaining reads; the single test after
    // the loops then covers them all.
    for (double& x : v.gapsAndWindows) ok = ok && BinaryIO::Read(in, x);
    for (int& x : v.ints) ok = ok && BinaryIO::Read(in, x);
    // Flags are single bytes; any byte but 0 reads as true.
    for (bool& flag : v.flags) {
        char byte = 0;
        ok = ok && static_cast<bool>(in.get(byte));
        flag = byte != 0;
    }
    if (!ok) Refuse();
    Accept(v);
    return 57;
}

int SeqCarmaSettings::WriteObjectXML(std::ostream& out) const {
    const AkXML_820::XMLObj obj("SeqCarmaSettings", 1);
    obj.StartObj(out);
    obj.WriteSubElement(out, fMinGap);
    obj.WriteSubElement(out, fMaxGap);
    obj.WriteSubElement(out, fSlidingWindow);
    obj.WriteSubElement(out, fMaxWindow);
    obj.WriteSubElement(out, fMaxNumSigmaChunks);
    obj.WriteSubElement(out, fProgressFrequency);
    obj.WriteSubElement(out, fMaxSequenceSize);
    obj.WriteSubElement(out, fPruneFrequency);
    obj.WriteSubElement(out, fMaxItems);
    obj.WriteSubElement(out, fTimeStatistics ? 1 : 0);
    obj.WriteSubElement(out, fLastGapStats ? 1 : 0);
    obj.WriteSubElement(out, fContiguous ? 1 : 0);
    obj.EndObj(out);
    return 14;
}

int SeqCarmaSettings::ReadObjectXML(std::istream& in) { return ReadObjectXML(in, "1.2"); }

// Only the exact text "1.0" selects the older layout; null or any other version is read as the
// current one.
int SeqCarmaSettings::ReadObjectXML(std::istream& in, const char* version) {
    const bool old = version != nullptr && std::strcmp(version, "1.0") == 0;
    Saved v{};
    int flags[3] = {0, 0, 0};
    int ignored = 0;
    bool ok = AkXML_820::ParseStartObj(in, "SeqCarmaSettings");
    for (double& x : v.gapsAndWindows) ok = ok && AkXML_820::ParseValue(in, x);
    for (int& x : v.ints) ok = ok && AkXML_820::ParseValue(in, x);
    ok = ok && AkXML_820::ParseValue(in, flags[0]) && AkXML_820::ParseValue(in, flags[1]);
    // The older layout has one more value between the second and third flags. It must be consumed
    // here, or it would be taken for fContiguous.
    if (old) ok = ok && AkXML_820::ParseValue(in, ignored);
    ok = ok && AkXML_820::ParseValue(in, flags[2]) && AkXML_820::ParseEndObj(in);
    if (!ok) Refuse();
    // A flag is set only by the value 1.
    for (int i = 0; i < 3; ++i) v.flags[i] = flags[i] == 1;
    Accept(v);
    return old ? 14 : 13;
}

} // namespace SEQUENCE_NAMESPACE_800
