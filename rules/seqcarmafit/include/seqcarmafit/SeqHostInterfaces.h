#ifndef SEQCARMAFIT_SEQHOSTINTERFACES_H
#define SEQCARMAFIT_SEQHOSTINTERFACES_H

// What the host implements for the sequence builder: its customer sequences, read in one or more
// passes, and the support schedule of the first phase.
namespace SEQUENCE_NAMESPACE_800 {

class Sequence;

/// The host's customer sequences. A sequence handed out is used only until the next Next; the
/// builder never deletes the source or its sequences.
class SequenceIterator {
public:
    virtual ~SequenceIterator() = default;
    virtual bool HasMore() = 0;
    /// Not called by the builder; the host's to define.
    virtual int GetPassNumber() const { return 0; }
    virtual int GetSequenceNumber() const { return 0; }
    /// The next customer sequence; null is passed over (it is not counted as a customer).
    virtual Sequence* Next() = 0;
    /// Not called by the builder; the host's to define.
    virtual void Close() {}
    /// Rewinds to the first customer; the answer is not examined.
    virtual int NewPass() = 0;
};

/// The minimum support (a fraction of the customers) wanted at the 1-based customer number n of
/// the first phase.
class SequenceSupportSource {
public:
    virtual double GetSupport(int n) = 0;
    virtual ~SequenceSupportSource() = default;
};

/// A schedule of one support for every customer.
class ConstantSequenceSupport : public SequenceSupportSource {
public:
    explicit ConstantSequenceSupport(double support) : fSupport(support) {}
    double GetSupport(int) override { return fSupport; }

private:
    double fSupport;
};

} // namespace SEQUENCE_NAMESPACE_800

#endif
