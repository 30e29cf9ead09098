#ifndef CARMAFIT_HOSTINTERFACES_H
#define CARMAFIT_HOSTINTERFACES_H

// What the host implements for the association builders: its transactions, a source that can be
// read more than once, and (CARMA) the support schedule.
namespace ASSOC_NAMESPACE_800 {

/// One transaction: distinct non-negative item ids chosen by the host.
class Transaction {
public:
    virtual ~Transaction() = default;
    virtual int GetItem(int index) const = 0;
    /// Not called by the builders; the host's to define.
    virtual int GetId() const { return 0; }
    virtual int GetNumItems() const = 0;
};

/// The host's transactions. A transaction handed out is used only until the next Next; the
/// builders never delete the source or its transactions.
class MultiPassTransIter {
public:
    virtual ~MultiPassTransIter() = default;
    virtual bool HasMore() = 0;
    /// Null when there is none.
    virtual Transaction* Next() = 0;
    /// Not called by the builders; the host's to define.
    virtual int GetPassNumber() const { return 0; }
    virtual int GetTransactionNumber() const { return 0; }
    virtual void Close() {}
    /// Rewinds to the first transaction: 0 on success.
    virtual int NewPass() = 0;
};

/// The support schedule of CARMA's first phase: the minimum support (a fraction of the
/// transactions) wanted at the 1-based transaction number n.
class SupportSource {
public:
    virtual double GetSupport(int n) = 0;
    virtual ~SupportSource() = default;
};

/// A schedule of one support for every transaction.
class ConstantSupport : public SupportSource {
public:
    explicit ConstantSupport(double support) : fSupport(support) {}
    double GetSupport(int) override { return fSupport; }

private:
    double fSupport;
};

} // namespace ASSOC_NAMESPACE_800

#endif
