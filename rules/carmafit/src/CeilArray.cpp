/*
 * Keeps a run-length record of the ceilings of successive transactions as a non-increasing list of
 * chunks, each a count and a value, together with their average. Each addValue call stands for one
 * transaction and extends the last chunk, raises smaller ones or opens a new one. The first
 * fChunks slots of fvCounts and fvValues are in use, and their counts add up to fTotal. Each
 * writer and its reader share one field order; the readers collect into locals and hand them to
 * Accept, which alone stores restored state.
 */
#include "carmafit/CeilArray.h"

#include "carmafit/BinaryIO.h"

#include "statbase/xml/SaveXML.h"

#include <iostream>

namespace ASSOC_NAMESPACE_800 {

namespace {
const char* const kReadMessage = "Failure reading CeilArray!\n";
}

CeilArray::CeilArray(int capacity) : CeilArray(capacity, kReadMessage) {}

// The slots are allocated up front and addValue never grows them. A capacity below 1 becomes 1
// because addValue writes slot 0 without a check.
CeilArray::CeilArray(int capacity, const char* xmlReadMessage)
    : fvCounts(static_cast<size_t>(capacity < 1 ? 1 : capacity), 0),
      fvValues(static_cast<size_t>(capacity < 1 ? 1 : capacity), 0.0), fpXmlReadMessage(xmlReadMessage) {}

double CeilArray::Sum() const {
    double sum = 0.0;
    for (int i = 0; i < fChunks; ++i) sum += fvCounts[static_cast<size_t>(i)] * fvValues[static_cast<size_t>(i)];
    return sum;
}

void CeilArray::addValue(double x) {
    if (fChunks == 0) {
        fvCounts[0] = 1;
        fvValues[0] = x;
        fChunks = 1;
        fTotal = 1;
        fAverage = x;
        return;
    }
    const size_t last = static_cast<size_t>(fChunks - 1);
    const double v = fvValues[last];
    if (x == v) {
        ++fvCounts[last];
        ++fTotal;
        fAverage += (x - fAverage) / fTotal;
    } else if (x > v) {
        ++fTotal;
        ++fvCounts[last];
        // A larger ceiling lifts every smaller one before it, which keeps the values
        // non-increasing. With 2 x 0.5 and 1 x 0.3, adding 0.4 gives 2 x 0.5 and 2 x 0.4.
        for (int i = 0; i < fChunks; ++i) {
            if (fvValues[static_cast<size_t>(i)] < x) fvValues[static_cast<size_t>(i)] = x;
        }
        // Earlier values may have changed, so a running update would be wrong: the example above
        // needs 1.8 / 4 = 0.45.
        fAverage = Sum() / fTotal;
    } else {
        ++fTotal;
        bool merged = false;
        if (fChunks == getCapacity()) {
            if (fChunks == 1) {
                // One chunk of room: the ceiling of this transaction is raised to the chunk's.
                ++fvCounts[0];
                fAverage = Sum() / fTotal;
                return;
            }
            // Full: the last two chunks become one at the larger (earlier) ceiling.
            fvCounts[last - 1] += fvCounts[last];
            --fChunks;
            merged = true;
        }
        // After a merge this is the slot just freed. With room for two chunks, 2 x 0.5 and 1 x 0.3
        // followed by 0.2 become 3 x 0.5 and 1 x 0.2, an average of 1.7 / 4.
        fvCounts[static_cast<size_t>(fChunks)] = 1;
        fvValues[static_cast<size_t>(fChunks)] = x;
        ++fChunks;
        fAverage = merged ? Sum() / fTotal : fAverage + (x - fAverage) / fTotal;
    }
}

// Checks everything before the first write, so a refusal leaves the array as it was. Empty input
// passes only with a total of 0. The values must be at least as many as the counts.
bool CeilArray::Accept(double average, int total, const std::vector<int>& counts, const std::vector<double>& values) {
    if (counts.size() > fvCounts.size()) return false;
    // Ceilings are supports: fractions.
    const auto support = [](double v) { return v >= 0.0 && v <= 1.0; };
    if (!support(average)) return false;
    // Wider than int, so large counts cannot wrap round to a matching total.
    long long sum = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] < 1 || !support(values[i])) return false;
        if (i > 0 && !(values[i] <= values[i - 1])) return false;
        sum += counts[i];
    }
    if (sum != total) return false;
    for (size_t i = 0; i < counts.size(); ++i) {
        fvCounts[i] = counts[i];
        fvValues[i] = values[i];
    }
    fChunks = static_cast<int>(counts.size());
    fTotal = total;
    fAverage = average;
    return true;
}

long CeilArray::writeObject(std::ostream& out) const {
    out.write("CA", 2);
    BinaryIO::Write(out, fAverage);
    BinaryIO::Write(out, fTotal);
    BinaryIO::Write(out, fChunks);
    // The tag counts as a field, so a full write gives 4 plus 3 per chunk, the figure readObject
    // returns on success.
    long fields = 4;
    for (int i = 0; i < fChunks && out; ++i) {
        BinaryIO::Write(out, i);
        BinaryIO::Write(out, fvCounts[static_cast<size_t>(i)]);
        BinaryIO::Write(out, fvValues[static_cast<size_t>(i)]);
        fields += 3;
    }
    return fields;
}

long CeilArray::readObject(std::istream& in) {
    char tag[2] = {0, 0};
    double average = 0.0;
    int total = 0;
    int chunks = 0;
    // The chunk count is bounded here, before the loop relies on it.
    bool ok = in.read(tag, 2) && tag[0] == 'C' && tag[1] == 'A' && BinaryIO::Read(in, average) &&
              BinaryIO::Read(in, total) && BinaryIO::Read(in, chunks) && chunks >= 0 && chunks <= getCapacity();
    std::vector<int> counts;
    std::vector<double> values;
    for (int i = 0; ok && i < chunks; ++i) {
        int index = -1;
        int count = 0;
        double value = 0.0;
        ok = BinaryIO::Read(in, index) && index == i && BinaryIO::Read(in, count) && BinaryIO::Read(in, value);
        counts.push_back(count);
        values.push_back(value);
    }
    if (!ok || !Accept(average, total, counts, values)) {
        std::cerr << kReadMessage;
        return 0;
    }
    return 4 + 3L * chunks;
}

long CeilArray::writeObjectXML(std::ostream& out) const {
    const AkXML_820::XMLObj obj("CeilArray", 1);
    obj.StartObj(out);
    obj.WriteSubElement(out, fAverage);
    obj.WriteSubElement(out, fTotal);
    obj.WriteSubElement(out, fChunks);
    long fields = 3;
    for (int i = 0; i < fChunks && out; ++i) {
        obj.WriteSubElement(out, i);
        obj.WriteSubElement(out, fvCounts[static_cast<size_t>(i)]);
        obj.WriteSubElement(out, fvValues[static_cast<size_t>(i)]);
        fields += 3;
    }
    obj.EndObj(out);
    return fields;
}

long CeilArray::readObjectXML(std::istream& in) {
    double average = 0.0;
    int total = 0;
    int chunks = 0;
    bool ok = AkXML_820::ParseStartObj(in, "CeilArray") && AkXML_820::ParseValue(in, average) &&
              AkXML_820::ParseValue(in, total) && AkXML_820::ParseCount(in, chunks) && chunks <= getCapacity();
    std::vector<int> counts;
    std::vector<double> values;
    for (int i = 0; ok && i < chunks; ++i) {
        int index = -1;
        int count = 0;
        double value = 0.0;
        ok = AkXML_820::ParseValue(in, index) && index == i && AkXML_820::ParseValue(in, count) &&
             AkXML_820::ParseValue(in, value);
        counts.push_back(count);
        values.push_back(value);
    }
    // The end of the object must parse before Accept stores anything.
    ok = ok && AkXML_820::ParseEndObj(in);
    if (!ok || !Accept(average, total, counts, values)) {
        std::cerr << fpXmlReadMessage;
        return 0;
    }
    return 3 + 3L * chunks;
}

} // namespace ASSOC_NAMESPACE_800
